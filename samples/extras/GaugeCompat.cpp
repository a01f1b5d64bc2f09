// GaugeCompat: the gauge of the package's first release, kept so that forms saved with it
// still read. It carries the old class name TGauge, which the current gauge of unit Gauges has
// taken, so registering it for streaming fails: loading this package shows the failed
// registration of this unit and goes on with the next unit.
#include "Classes.h"
#include "Controls.h"
#include "Modules.h"

namespace Gaugecompat {

class TGauge : public Controls::TControl {
    CCL_CLASS(TGauge, Controls::TControl)
public:
    explicit TGauge(Classes::TComponent* owner) : TControl(owner) {}
    // The first release had a percentage only.
    int Percent = 0;
};

CCL_REGISTER_PROC(GaugeCompat) {
    Classes::RegisterClass(TGauge::StaticClass());
}

}  // namespace Gaugecompat
