// Controls, menus, views, tool bars and action lists are not told of every sibling's insert and
// removal; each still forgets a referenced component when that one goes, wherever the two
// live: owned together, by different owners, or one of them unowned.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ActnList.h"
#include "Classes.h"
#include "ComCtrls.h"
#include "ControlsFixtures.h"
#include "ImgList.h"
#include "Menus.h"
#include "ToolWin.h"

using Classes::TComponent;
using Ctltest::TProbe;

namespace {

// A referrer made by `make`, pointed at `target` by `refer`; `held` reads the reference back.
struct TReferrer {
    std::string Name;
    std::function<TComponent*(TComponent* owner)> Make;
    std::function<TComponent*(TComponent* owner)> MakeTarget;
    std::function<void(TComponent* self, TComponent* target)> Refer;
    std::function<TComponent*(TComponent* self)> Held;
};

template <class T>
TComponent* New(TComponent* owner) {
    return new T(owner);
}

std::vector<TReferrer> Referrers() {
    using namespace Controls;
    using Imglist::TCustomImageList;
    auto images = &New<Imglist::TImageList>;
    return {
        {"control popup menu", &New<TProbe>, &New<Menus::TPopupMenu>,
         [](TComponent* s, TComponent* t) { static_cast<TControl*>(s)->SetPopupMenu(static_cast<Menus::TPopupMenu*>(t)); },
         [](TComponent* s) -> TComponent* { return static_cast<TControl*>(s)->PopupMenu(); }},
        {"control action", &New<TProbe>, &New<Actnlist::TAction>,
         [](TComponent* s, TComponent* t) { static_cast<TControl*>(s)->SetAction(static_cast<Actnlist::TAction*>(t)); },
         [](TComponent* s) -> TComponent* { return static_cast<TControl*>(s)->Action(); }},
        {"menu item action", &New<Menus::TMenuItem>, &New<Actnlist::TAction>,
         [](TComponent* s, TComponent* t) {
             static_cast<Menus::TMenuItem*>(s)->SetAction(static_cast<Actnlist::TAction*>(t));
         },
         [](TComponent* s) -> TComponent* { return static_cast<Menus::TMenuItem*>(s)->Action(); }},
        {"menu images", &New<Menus::TPopupMenu>, images,
         [](TComponent* s, TComponent* t) { static_cast<Menus::TMenu*>(s)->SetImages(static_cast<TCustomImageList*>(t)); },
         [](TComponent* s) -> TComponent* { return static_cast<Menus::TMenu*>(s)->Images(); }},
        {"tree view images", &New<Comctrls::TTreeView>, images,
         [](TComponent* s, TComponent* t) {
             static_cast<Comctrls::TTreeView*>(s)->SetImages(static_cast<TCustomImageList*>(t));
         },
         [](TComponent* s) -> TComponent* { return static_cast<Comctrls::TTreeView*>(s)->Images(); }},
        {"list view images", &New<Comctrls::TListView>, images,
         [](TComponent* s, TComponent* t) {
             static_cast<Comctrls::TListView*>(s)->SetSmallImages(static_cast<TCustomImageList*>(t));
         },
         [](TComponent* s) -> TComponent* { return static_cast<Comctrls::TListView*>(s)->SmallImages(); }},
        {"tool bar images", &New<Toolwin::TToolBar>, images,
         [](TComponent* s, TComponent* t) { static_cast<Toolwin::TToolBar*>(s)->SetImages(static_cast<TCustomImageList*>(t)); },
         [](TComponent* s) -> TComponent* { return static_cast<Toolwin::TToolBar*>(s)->Images(); }},
        {"action list images", &New<Actnlist::TActionList>, images,
         [](TComponent* s, TComponent* t) {
             static_cast<Actnlist::TCustomActionList*>(s)->SetImages(static_cast<TCustomImageList*>(t));
         },
         [](TComponent* s) -> TComponent* { return static_cast<Actnlist::TCustomActionList*>(s)->Images(); }},
    };
}

}  // namespace

TEST(LinkedReferences, AFreedReferencedComponentIsForgottenWhereverItLives) {
    enum class TPlace { Siblings, OtherOwners, ReferrerUnowned, TargetUnowned, UnlinkedByTheOtherSide };
    for (const TReferrer& r : Referrers())
        for (TPlace place : {TPlace::Siblings, TPlace::OtherOwners, TPlace::ReferrerUnowned, TPlace::TargetUnowned,
                             TPlace::UnlinkedByTheOtherSide}) {
            SCOPED_TRACE(r.Name + " place " + std::to_string(static_cast<int>(place)));
            auto form = std::make_unique<TComponent>(nullptr);
            auto* other = new TComponent(form.get());  // a frame: owned by the form
            // Siblings that hear nothing, before and after, as on a real form.
            for (int i = 0; i < 3; ++i) new TProbe(form.get());
            TComponent* self = r.Make(place == TPlace::ReferrerUnowned ? nullptr : form.get());
            std::unique_ptr<TComponent> freeSelf(place == TPlace::ReferrerUnowned ? self : nullptr);
            TComponent* targetOwner = place == TPlace::Siblings || place == TPlace::ReferrerUnowned ? form.get()
                                      : place == TPlace::TargetUnowned                          ? nullptr
                                                                                                 : other;
            TComponent* target = r.MakeTarget(targetOwner);
            for (int i = 0; i < 3; ++i) new TProbe(form.get());
            r.Refer(self, target);
            ASSERT_EQ(r.Held(self), target);
            if (place == TPlace::UnlinkedByTheOtherSide) {
                // The target, inside the form, hears the referrer leave the form and undoes the
                // link; the referrer keeps its reference, then joins the target's owner.
                form->RemoveComponent(self);
                other->InsertComponent(self);
                ASSERT_EQ(r.Held(self), target);
            }
            delete target;
            EXPECT_EQ(r.Held(self), nullptr);
        }
}
