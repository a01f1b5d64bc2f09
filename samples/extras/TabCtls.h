// TabCtls: the platform's page control on a page of the sample palette. Sheets are made by the
// page control's designer, not dropped from the palette, so they are registered without a
// palette icon.
#pragma once

#include "PageCtrl.h"
