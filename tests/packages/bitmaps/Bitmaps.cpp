#include "Classes.h"
#include "Modules.h"

namespace Bitmaps {

#define BITMAPS_CLASS(Cls, Parent)                                              \
    class Cls : public Parent {                                                 \
        CCL_CLASS(Cls, Parent)                                                  \
    public:                                                                     \
        explicit Cls(Classes::TComponent* owner) : Parent(owner) {}             \
    }

BITMAPS_CLASS(TBmpOwn, Classes::TComponent);  // bitmap TBMPOWN
BITMAPS_CLASS(TBmpSecond, TBmpOwn);           // bitmap TBMPSECOND of its own
BITMAPS_CLASS(TBmpSameCall, TBmpOwn);         // none: the parent registered earlier in the call
BITMAPS_CLASS(TBmpBroken, TBmpOwn);           // TBMPBROKEN is broken: the parent's again
BITMAPS_CLASS(TBmpNone, Classes::TComponent); // none, and no registered ancestor
BITMAPS_CLASS(TBmpLater, TBmpOwn);            // none: the parent registered in an earlier call
BITMAPS_CLASS(TBmpUnregistered, TBmpOwn);     // never registered
BITMAPS_CLASS(TBmpDeep, TBmpUnregistered);    // none: the grandparent counts

}  // namespace Bitmaps

CCL_REGISTER_PROC(Bitmaps) {
    using namespace Bitmaps;
    Classes::RegisterComponents("Bitmaps", {TBmpOwn::StaticClass(), TBmpSecond::StaticClass(),
                                            TBmpSameCall::StaticClass(), TBmpBroken::StaticClass(),
                                            TBmpNone::StaticClass()});
    Classes::RegisterComponents("Bitmaps", {TBmpLater::StaticClass(), TBmpDeep::StaticClass()});
}
