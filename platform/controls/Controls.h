// Controls: the base classes of visual controls (the controls layer builds on these).
#pragma once

#include <cstdint>
#include <vector>

#include "Classes.h"

namespace Controls {

using Classes::TComponent;

// A mouse cursor: the platform's own are the negative numbers; a package's start at 1.
using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
// The old name of crSizeAll; crSizeAll is what is written.
inline constexpr TCursor crSize = crSizeAll;

// The identifiers of the cursors above, for cursor properties:
//     Property("Cursor", &T::Cursor, &T::Cursor, crDefault).Idents(Controls::CursorIdents());
[[nodiscard]] const Classes::TIdentMap& CursorIdents();

class TWinControl;

class TControl : public TComponent {
    CCL_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* owner) : TComponent(owner) {}
    ~TControl() override;

    [[nodiscard]] TWinControl* Parent() const noexcept { return FParent; }
    // Moves the control into another parent's list of child controls (nullptr: none).
    virtual void SetParent(TWinControl* parent);

    [[nodiscard]] TComponent* GetParentComponent() const override;
    [[nodiscard]] bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* value) override;
    void BeforeDestruction() override;

private:
    TWinControl* FParent = nullptr;
    friend class TWinControl;
};

class TWinControl : public TControl {
    CCL_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner) : TControl(owner) {}
    ~TWinControl() override;

    [[nodiscard]] int ControlCount() const noexcept { return static_cast<int>(FControls.size()); }
    [[nodiscard]] TControl* Controls(int index) const;
    [[nodiscard]] bool ContainsControl(const TControl* c) const;
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override;
    void BeforeDestruction() override;

private:
    std::vector<TControl*> FControls;
};

}  // namespace Controls
