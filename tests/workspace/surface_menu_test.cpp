// The surface with the host package started: a menu's own component editor is what a double
// click or the right-click menu runs, and it opens the menu designer.
#include <utility>

#include "Exptintf.h"
#include "surface_fixture.h"

using namespace surface_test;

namespace {

// The forms of the application whose class is the menu designer's window.
std::vector<Forms::TCustomForm*> MenuDesignerWindows() {
    // Compared by class name, so the test needs no declaration of the window's class.
    std::vector<Forms::TCustomForm*> r;
    for (int i = 0; i < Forms::Screen->FormCount(); ++i)
        if (Forms::Screen->Forms(i)->ClassName() == "TMenuDsnWnd") r.push_back(Forms::Screen->Forms(i));
    return r;
}

TEST(SurfaceWithTheHost, DoubleClickingAMenusIconOpensTheMenuDesignerAndItsVerbsAreOffered) {
    // Loaded before anything is designed and unloaded only after the inner block has destroyed its
    // forms, since code the package supplies may run until then.
    HMODULE vostel = Sysutils::LoadPackage(std::string(VOSTEL_BIN_DIR) + "/libVostel.so");
    ASSERT_NE(vostel, 0u);
    ASSERT_NE(Dsnctrl::DsnManager, nullptr);
    {
        auto* form = new Forms::TForm(Forms::Application);
        form->SetName("Form1");
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        auto* menu = new Menus::TMainMenu(form);
        menu->SetName("MainMenu1");
        // The icon's corner is at 40,40, so the presses at 50,50 below land ten pixels inside it.
        menu->SetDesignInfo(40 | (40 << 16));
        IntfPtr<Dsgnintf::IFormDesigner> designer = Formdsgn::TFormDesigner::Create(form);
        auto* host = new Forms::TForm(nullptr);
        host->SetClientWidth(320);
        host->SetClientHeight(220);
        auto* surface = new Workspace::TFormSurface(host, form, designer);
        surface->SetParent(host);
        host->Show();

        // The right click offers the editor's verbs.
        host->HandleMouseDown(TMouseButton::mbRight, {}, 50, 50);
        host->HandleMouseUp(TMouseButton::mbRight, {}, 50, 50);
        ASSERT_NE(host->ShownPopup(), nullptr);
        ASSERT_GE(host->ShownPopup()->Items()->Count(), 1);
        EXPECT_EQ(host->ShownPopup()->Items()->Items(0)->Caption(), "Edit...");
        host->ClosePopupMenu();
        // Offering the verb must not run it. The menu is closed first, so the next press goes to
        // the surface and not to an open popup.
        EXPECT_TRUE(MenuDesignerWindows().empty());

        host->HandleMouseDown(TMouseButton::mbLeft, {}, 50, 50);
        host->HandleMouseUp(TMouseButton::mbLeft, {}, 50, 50);
        // A double click arrives as a full click followed by a second press that carries ssDouble.
        host->HandleMouseDown(TMouseButton::mbLeft, Shift({TShiftStateFlag::ssDouble}), 50, 50);
        host->HandleMouseUp(TMouseButton::mbLeft, {}, 50, 50);
        const std::vector<Forms::TCustomForm*> windows = MenuDesignerWindows();
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_NE(std::string(windows[0]->Caption()).find("MainMenu1"), std::string::npos) << windows[0]->Caption();

        // The designer windows go first, while the menu they edit still exists; messages still
        // waiting are then handled before the host, the designer and the form follow. The list is
        // a copy, so deleting a window does not disturb the loop.
        for (Forms::TCustomForm* w : windows) delete w;
        Forms::Application->ProcessMessages();
        delete host;
        Formdsgn::TFormDesigner::From(IntfPtr<IUnknown>(designer.get()))->Close();
        designer = nullptr;
        delete form;
    }
    Sysutils::UnloadPackage(vostel);
    // The global is set to null before the reference is released, so nothing can reach the object
    // through it during or after the release.
    if (Exptintf::ToolServices) std::exchange(Exptintf::ToolServices, nullptr)->Release();
}

}  // namespace
