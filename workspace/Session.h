// Session: the form a person designs in the workspace, its file and its undo history.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dsgnintf.h"
#include "FormDsgn.h"
#include "Forms.h"

namespace Workspace {

// How a form file is kept on disk: the text form, or the binary stream with the 16-bit
// resource header in front.
enum class TFormFileFormat { Text, Binary };

// The format a file name asks for when none is chosen: binary for a name ending in ".bin"
// (any case), text for every other (".dfm" files are written as text unless a person chooses
// binary, or the file was binary when it was opened).
[[nodiscard]] TFormFileFormat FormatForFileName(const std::string& fileName);

// One designed root: a form of a run-time class named as the file has it, the reference form
// designer on it (reporting to the designer manager), the file it came from and goes to, and
// its undo history.
//
// Every change of the designer reaches the session as the designer manager's ItemsModified for
// its designer (the form designer's Modified), or as ItemInserted and ItemDeleted of what the
// editors add and take away (those are taken when the change settles, once the editor has put
// the new component in its place). The session then writes the form to a binary
// stream; a stream that differs from the last one becomes a step: undo and redo read the steps
// back into the same root, so the windows that show it keep their root and designer. The form
// counts as modified while its stream differs from the one last read or saved.
class TDesignSession {
public:
    // A new form: Form1 of class TForm1, 400 x 300, not yet saved.
    TDesignSession();
    // The form of a text or binary form file. Raises Sysutils::Exception (the reader's error,
    // with its place) when the file cannot be read; nothing is left behind then.
    explicit TDesignSession(const std::string& fileName);
    ~TDesignSession();
    TDesignSession(const TDesignSession&) = delete;
    TDesignSession& operator=(const TDesignSession&) = delete;

    [[nodiscard]] Forms::TForm* Root() const noexcept { return FRoot.get(); }
    [[nodiscard]] const IntfPtr<Dsgnintf::IFormDesigner>& Designer() const noexcept { return FDesigner; }
    [[nodiscard]] Formdsgn::TFormDesigner* FormDesigner() const noexcept;

    // The file (empty for a form never saved), and the format it is written in.
    [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }
    [[nodiscard]] TFormFileFormat Format() const noexcept { return FFormat; }
    // A form that was named but does not exist yet (New with a name): Save writes there.
    void SetFileName(const std::string& fileName, TFormFileFormat format);
    // Whether the form differs from what was last read or saved.
    [[nodiscard]] bool Modified() const noexcept { return FCurrent != FSaved; }
    // The file's name without its folder (the root's name for a form never saved), with " *"
    // when modified: what a title bar shows.
    [[nodiscard]] std::string Title() const;

    // Writes the form whole or not at all (Filewrite); raises Filewrite::EFileWriteError
    // naming the file and the reason, and the form stays modified then. Save needs a name.
    void Save();
    void SaveAs(const std::string& fileName, TFormFileFormat format);
    // The form as text and as the bytes a save writes.
    [[nodiscard]] std::string FormText() const;
    [[nodiscard]] std::string FileBytes(TFormFileFormat format) const;

    // With grouping on, the changes reported until the next Settle are one step: one gesture
    // of a person (a creation that also names and captions, a drag) is undone at once. The
    // workspace settles between input events (the application's idle turn); off, each
    // reported change is a step of its own.
    void SetGrouping(bool value) noexcept { FGrouping = value; }
    // Ends the step being grouped; components inserted or deleted since by an editor that does
    // not call Modified (ItemInserted, ItemDeleted, or the root owning more or fewer) become a
    // step first.
    void Settle();

    [[nodiscard]] bool CanUndo() const noexcept { return !FUndo.empty(); }
    [[nodiscard]] bool CanRedo() const noexcept { return !FRedo.empty(); }
    [[nodiscard]] int UndoCount() const noexcept { return static_cast<int>(FUndo.size()); }
    // Read the step before (after) back into the root; the components selected before that
    // are selected again by name where they still exist. Nothing when there is none.
    void Undo();
    void Redo();

    // Called after every change of Modified, the undo history or the file name.
    std::function<void()> OnChange;

private:
    class TListener;
    friend class TListener;
    void Start(TClass rootClass);
    // Closes the designer and frees the root (the destructor, and a constructor that fails).
    void Stop() noexcept;
    void DesignerModified();
    // A change nobody reported joins the step shown (the first becomes a step of its own).
    void Amend();
    void Restore(const std::string& stream);
    [[nodiscard]] std::string Stream() const;
    void Changed() const {
        if (OnChange) OnChange();
    }

    std::unique_ptr<Forms::TForm> FRoot;
    IntfPtr<Dsgnintf::IFormDesigner> FDesigner;
    IntfPtr<Dsgnintf::IDesignerNotify> FListener;
    std::string FFileName;
    TFormFileFormat FFormat = TFormFileFormat::Text;
    std::string FCurrent;  // the root's stream as the last step left it
    std::string FSaved;    // the stream last read or saved
    std::vector<std::string> FUndo, FRedo;
    bool FRestoring = false;
    bool FGrouping = false;
    bool FGroupOpen = false;
    bool FPending = false;  // components came or went since the last step
    int FCountAtStep = 0;   // the components the root owned at the last step
};

}  // namespace Workspace
