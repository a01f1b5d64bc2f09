/*
 * Puts two component classes on the "Trees" page with a single RegisterComponents call. Both
 * derive directly from TComponent and only pass the owner on, so neither is an ancestor of the
 * other.
 */
#include "Classes.h"
#include "Modules.h"

namespace Corpusdcr {
class TVirtualStringTree : public Classes::TComponent {
    CCL_CLASS(TVirtualStringTree, Classes::TComponent)
public:
    explicit TVirtualStringTree(Classes::TComponent* owner) : TComponent(owner) {}
};
class TVirtualDrawTree : public Classes::TComponent {
    CCL_CLASS(TVirtualDrawTree, Classes::TComponent)
public:
    explicit TVirtualDrawTree(Classes::TComponent* owner) : TComponent(owner) {}
};
}  // namespace Corpusdcr

CCL_REGISTER_PROC(Trees) {
    Classes::RegisterComponents("Trees", {Corpusdcr::TVirtualStringTree::StaticClass(),
                                          Corpusdcr::TVirtualDrawTree::StaticClass()});
}
