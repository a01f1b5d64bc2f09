// DsnCtrl: the designer manager that connects the host's designers and tool windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Classes.h"
#include "Dsgnintf.h"
#include "Forms.h"
#include "System.h"
#include "Windows.h"

namespace Dsnctrl {

using Dsgnintf::IDesignerNotify;
using Dsgnintf::IFormDesigner;
using Dsgnintf::IPersistent;
using Forms::IDesigner;

// What a tool window hears from the manager besides the designer events.
struct IDesignIDEEvents : IUnknown {
    CCL_IID("{C436A460-1B3D-11D8-BE6E-00022EF07264}");
    virtual void ActiveDesignerChanged() = 0;
    virtual bool GetGlobalComponents(const IntfPtr<IDesigner>& designer, Classes::TList* list) = 0;
    virtual void KeyDown(const IntfPtr<IDesigner>& designer, std::uint16_t& key, Classes::TShiftState shift) = 0;
    virtual void KeyPress(const IntfPtr<IDesigner>& designer, char& key) = 0;
    virtual bool GetWorkspaceOrigin(Windows::TPoint& origin) = 0;
};

// What a palette hears from the manager.
struct IClassSelector : IUnknown {
    CCL_IID("{8F7F31E0-0E06-11D8-BE6E-00022EF07264}");
    virtual void ComponentClassChanged() = 0;
    virtual void PaletteChanged() = 0;
};

class TDesignerManager : public TInterfacedObject, public IDesignerNotify {
    CCL_CLASS(TDesignerManager, TInterfacedObject, IDesignerNotify)
public:
    TDesignerManager();
    ~TDesignerManager() override;

    // The manager lives by its unit, not by references: counting does nothing.
    std::int32_t ObjAddRef() override { return -1; }
    std::int32_t ObjRelease() override { return -1; }

    void AddClient(const IntfPtr<IUnknown>& client);
    void RemoveClient(const IntfPtr<IUnknown>& client);
    [[nodiscard]] int ClientCount() const;

    void SetActiveDesigner(const IntfPtr<IFormDesigner>& designer);
    [[nodiscard]] const IntfPtr<IFormDesigner>& ActiveDesigner() const noexcept { return FActiveDesigner; }

    // IDesignerNotify: each event goes to every client that supports IDesignerNotify.
    void ItemDeleted(const IntfPtr<IPersistent>& item) override;
    void ItemInserted(const IntfPtr<IPersistent>& item) override;
    void ItemsModified(const IntfPtr<IUnknown>& designer) override;
    void SelectionChanged(const IntfPtr<Dsgnintf::IDesignerSelections>& selection) override;
    void DesignerInitialized(const IntfPtr<IUnknown>& designer) override;
    void DesignerClosed(const IntfPtr<IUnknown>& designer) override;

    // The palette's choice.
    void SetComponentClass(TClass cls);
    void SetMultiCreate(bool value);
    void ResetCmpClass();
    void NotifyClsChanged();
    void PaletteChanged();
    [[nodiscard]] TClass ComponentClass() const noexcept { return FComponentClass; }
    [[nodiscard]] bool MultiCreate() const noexcept { return FMultiCreate; }

    // Designer input and queries.
    void KeyDown(const IntfPtr<IDesigner>& designer, std::uint16_t& key, Classes::TShiftState shift);
    void KeyPress(const IntfPtr<IDesigner>& designer, char& key);
    void GetGlobalComponents(const IntfPtr<IDesigner>& designer, Classes::TList* list);
    [[nodiscard]] Windows::TPoint GetWorkspaceOrigin();

private:
    // One notification pass over the clients that support I; `call` gets each supporting
    // client's interface and answers true to end the pass.
    template <class I, class Call>
    [[gnu::always_inline]] inline void Notify(Call&& call);
    template <class I, class Call>
    [[gnu::noinline]] void NotifyAfter(std::uint64_t serial, std::uint64_t limit, Call& call);

    // The interfaces a pass asks for, each with its place in TClient::Found.
    template <class I>
    static constexpr std::size_t kSlot = std::is_same_v<I, IDesignerNotify> ? 0
                                         : std::is_same_v<I, IDesignIDEEvents> ? 1
                                                                                : 2;
    // One registration. The serial grows with every AddClient; the serials let a pass find its
    // place again when clients come or go while it runs. Known: the client is one of the
    // platform's objects whose query answers by its class's table (TObject::QueriesByTable),
    // and Found holds the table's answers for the pass's three interfaces (nullptr: not
    // supported), read once when it is added. Otherwise the client is queried.
    struct TClient {
        IntfPtr<IUnknown> Ref;
        std::uint64_t Serial;
        void* Found[3];
        bool Known;
    };
    // Counts the passes running; the last one to end releases the clients removed meanwhile.
    // Passes nest strictly, so each one puts back the depth it found rather than counting down:
    // back-to-back passes then do not wait for each other's count in memory.
    struct TPassScope {
        explicit TPassScope(TDesignerManager& m) noexcept : Manager(m), Outer(m.FPassDepth) { m.FPassDepth = Outer + 1; }
        ~TPassScope() {
            Manager.FPassDepth = Outer;
            if (Outer == 0 && !Manager.FRemovedInPass.empty()) Manager.ReleaseRemovedInPass();
        }
        TPassScope(const TPassScope&) = delete;
        TPassScope& operator=(const TPassScope&) = delete;
        TDesignerManager& Manager;
        const int Outer;  // the passes running when this one started
    };
    // Releases the clients removed while passes ran (when the last of them ends).
    void ReleaseRemovedInPass() noexcept;
    // Asks one client for I and calls it when it supports I; true when `call` ends the pass.
    template <class I, class Call>
    [[gnu::always_inline]] inline bool Ask(const TClient& client, Call& call);

    std::vector<TClient> FClients;
    // References of clients removed while a pass ran: a pass calls its clients through the
    // list's references without taking its own.
    std::vector<IntfPtr<IUnknown>> FRemovedInPass;
    int FPassDepth = 0;
    std::uint64_t FNextSerial = 0;
    std::uint64_t FChanges = 0;  // counts the clients added and removed
    IntfPtr<IFormDesigner> FActiveDesigner;
    TClass FComponentClass = nullptr;
    bool FMultiCreate = false;
};

// The one manager, created by the unit's start-up and freed by its shut-down.
extern TDesignerManager* DsnManager;

extern System::TUnit UnitInfo;

}  // namespace Dsnctrl
