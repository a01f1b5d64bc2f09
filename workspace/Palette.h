// Palette: the component palette of the design workspace, one tab per page of the registry.
#pragma once

#include <vector>

#include "ImgList.h"
#include "PageCtrl.h"
#include "ToolWin.h"

namespace Workspace {

// Size of a palette button and of the images on it (the registry's bitmaps are 24 x 24).
inline constexpr int PaletteImageSize = 24;
inline constexpr int PaletteButtonSize = 28;
// The height the palette needs: the tabs, a row of buttons, the frame.
inline constexpr int PaletteHeight = Comctrls::TabRowHeight + PaletteButtonSize + 2 * Comctrls::SheetMargin + 4;

// The palette: a page control whose sheets are the registry's pages (in the registry's order;
// a page whose classes are all no-icon classes has no tab). Each sheet holds a tool bar: the
// arrow button, then one button per class registered on the page, in registration order, with
// the class's palette bitmap (the registry's, so a class without one of its own shows its
// ancestor's) and the class name as its hint. No-icon classes have no button.
//
// A click on a class button chooses the class through the designer manager's class selection
// (SetComponentClass, with SetMultiCreate(false)); with Shift held it chooses it for several
// creations in a row (SetMultiCreate(true)). The arrow button clears the choice. The buttons
// show the manager's choice, whoever made it (ComponentClassChanged), and the palette builds
// itself again when the registry's classes change (PaletteChanged): the palette is a client
// of the designer manager from construction to destruction.
class TComponentPalette : public Comctrls::TPageControl {
    CCL_CLASS(TComponentPalette, Comctrls::TPageControl)
public:
    explicit TComponentPalette(Classes::TComponent* owner);
    ~TComponentPalette() override;

    // Builds the sheets and buttons again from the registry (the page shown stays when it is
    // still there).
    void Rebuild();
    // Puts the buttons down or up as the manager's choice is.
    void ShowChoice();

    // The button of a class (nullptr when the palette shows none), the arrow button of a sheet.
    [[nodiscard]] Toolwin::TToolButton* ButtonOf(TClass cls) const;
    [[nodiscard]] Toolwin::TToolButton* ArrowOf(const Comctrls::TTabSheet* sheet) const;
    // The class a button chooses (nullptr for an arrow button or a button of no class).
    [[nodiscard]] TClass ClassOf(const Toolwin::TToolButton* button) const;
    [[nodiscard]] Imglist::TCustomImageList* Images() const noexcept { return FImages; }
    // How often the palette was built (tests see PaletteChanged arrive).
    [[nodiscard]] int BuildCount() const noexcept { return FBuildCount; }

    void SetBounds(int left, int top, int width, int height) override;

private:
    class TSelector;
    struct TEntry {
        Toolwin::TToolButton* Button;
        TClass Class;  // nullptr: the arrow
    };
    void Choose(TClass cls, bool several);
    void PlaceBars();
    // The image for a class's bitmap (an image list's cell; a neutral one for an empty bitmap).
    int AddImage(const Graphics::TBitmap* bitmap);

    Imglist::TCustomImageList* FImages;
    std::vector<TEntry> FEntries;
    std::vector<Toolwin::TToolBar*> FBars;
    IntfPtr<IUnknown> FSelector;
    Controls::TShiftState FPressShift;  // the keys held when the last button went down
    int FBuildCount = 0;
};

// Puts the platform's menu components (TMainMenu, TPopupMenu) on the registry's Standard page,
// each with a bitmap drawn here, unless a package registered them already; the palettes hear
// PaletteChanged. A host whose packages bring no menu component calls it, so that a person can
// put a menu on a form. Nothing without a registry.
void RegisterMenuComponents();

}  // namespace Workspace
