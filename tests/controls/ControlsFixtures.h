// Small controls and helpers shared by the forms, menus, actions and controls tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "ActnList.h"
#include "Classes.h"
#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "Resources.h"

namespace Ctltest {

using Classes::TComponent;

// A focusable control that records what happens to it, in one log shared by a test.
class TProbe : public Controls::TWinControl {
    CCL_CLASS(TProbe, Controls::TWinControl)
public:
    explicit TProbe(TComponent* owner) : TWinControl(owner) {}
    // What typing left for the control itself.
    std::string Typed;

protected:
    void KeyPressed(char key) override { Typed += key; }
};

// A button with an image: takes the action's ImageIndex as well.
class TImageButton : public Controls::TControl {
    CCL_CLASS(TImageButton, Controls::TControl)
public:
    explicit TImageButton(TComponent* owner) : TControl(owner) {}
    int ImageIndex = -1;

protected:
    void ActionChange(TObject* sender, bool checkDefaults) override {
        TControl::ActionChange(sender, checkDefaults);
        if (auto* a = System::DynCast<Actnlist::TCustomAction>(sender); a && (!checkDefaults || ImageIndex == -1))
            ImageIndex = a->ImageIndex();
    }
};

// Registers classes for streaming for the life of the object.
class ClassScope {
public:
    ClassScope(std::initializer_list<TClass> classes) : FClasses(classes) {
        for (TClass c : FClasses)
            if (!Classes::GetClass(c->ClassName())) {
                Classes::RegisterClass(c);
                FAdded.push_back(c);
            }
    }
    ~ClassScope() {
        for (TClass c : FAdded) Classes::UnRegisterClass(c);
    }

private:
    std::vector<TClass> FClasses;
    std::vector<TClass> FAdded;
};

// The RCDATA resources of the executable (module 0) for the life of the object.
class ExeResources {
public:
    void Add(const std::string& name, const std::string& data) {
        FData.push_back(data);
        FWriter.Add(Resources::RT_RCDATA, name,
                    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(FData.back().data()),
                                                  FData.back().size()));
    }
    void Attach() {
        FImage = FWriter.Image();
        Resources::AttachModuleResources(0, FImage.data(), FImage.size());
        FAttached = true;
    }
    ~ExeResources() {
        if (FAttached) Resources::DetachModuleResources(0);
    }

private:
    Resources::TResourceWriter FWriter;
    std::vector<std::string> FData;
    std::vector<std::uint8_t> FImage;
    bool FAttached = false;
};

// Frees, at the end of a test, every form the screen lists that the test made.
class ScreenGuard {
public:
    ScreenGuard() {
        for (int i = 0; i < Forms::Screen->FormCount(); ++i) FBefore.push_back(Forms::Screen->Forms(i));
    }
    ~ScreenGuard() {
        Forms::Application->ProcessMessages();
        for (int i = Forms::Screen->FormCount() - 1; i >= 0; --i) {
            Forms::TCustomForm* f = Forms::Screen->Forms(i);
            if (std::find(FBefore.begin(), FBefore.end(), f) == FBefore.end()) {
                delete f;
                i = Forms::Screen->FormCount();
            }
        }
    }

private:
    std::vector<Forms::TCustomForm*> FBefore;
};

}  // namespace Ctltest
