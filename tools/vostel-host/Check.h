// The package check (--check) and the form check (--check-form) of the demo host.
#pragma once

#include <string>
#include <vector>

#include "PackageCheck.h"
#include "Palette.h"

namespace vostel_host {

// The findings for people: faults, then warnings, then the editors, package by package.
[[nodiscard]] std::string RenderCheckText(const Libreg::TPackageCheckReport& report);
// The same as one JSON document: findings, editors and the load errors.
[[nodiscard]] std::string RenderCheckJson(const Libreg::TPackageCheckReport& report, const std::vector<LoadError>& errors);

// Reads each form against the classes streaming knows now (the packages loaded); what fails is
// written to standard error as FILE:LINE:COLUMN: MESSAGE. A form whose root class is unknown is
// checked for the classes of its components only, with a note. True when no form failed.
bool CheckFormFiles(const std::vector<std::string>& forms);

}  // namespace vostel_host
