// Clipbrd: the process's clipboard, headless: formats and their bytes, text and components.
#pragma once

#include <string>
#include <vector>

#include "Classes.h"
#include "Windows.h"

namespace Clipbrd {

using Classes::TComponent;
using Windows::UINT;

inline constexpr UINT CF_TEXT = 1;

// The id of a named format; the same name (ignoring case) always gives the same id.
[[nodiscard]] UINT RegisterClipboardFormat(const AnsiString& name);
// The platform's component format: one or more components, each a binary form stream
// ('TPF0', the component, its children) written one after the other.
[[nodiscard]] UINT ComponentFormat();

class TClipboard : public Classes::TPersistent {
    CCL_PLATFORM_CLASS(TClipboard, Classes::TPersistent)
public:
    TClipboard() = default;

    // Between Open and Close the formats set are added to one another; outside, setting a
    // format replaces what the clipboard held.
    void Open();
    void Close();
    void Clear();

    [[nodiscard]] bool HasFormat(UINT format) const;
    [[nodiscard]] int FormatCount() const noexcept { return static_cast<int>(FData.size()); }
    [[nodiscard]] UINT Formats(int index) const;
    void SetBuffer(UINT format, const void* data, std::size_t size);
    // The bytes of a format; empty when the clipboard does not hold it.
    [[nodiscard]] std::string GetBuffer(UINT format) const;

    [[nodiscard]] AnsiString AsText() const { return GetBuffer(CF_TEXT); }
    void SetAsText(const AnsiString& text) { SetBuffer(CF_TEXT, text.data(), text.size()); }

    // Components in the component format, with their children. References and events are
    // written as seen from `root`, the component that owns them.
    void SetComponents(TComponent* root, const std::vector<TComponent*>& components);
    void SetComponent(TComponent* component) { SetComponents(component->Owner(), {component}); }
    // Creates the clipboard's components with `owner` under `parent` and gives the
    // top-level ones. A name already taken in the owner is changed by onSetName, or, by
    // default, to the first free one of the same stem ("Button1" -> "Button2"). Nothing
    // is created when the data is broken (EReadError).
    std::vector<TComponent*> GetComponents(TComponent* owner, TComponent* parent,
                                           const Classes::TSetNameEvent& onSetName = {});
    // The first of them; nullptr when the clipboard holds no components.
    TComponent* GetComponent(TComponent* owner, TComponent* parent);

private:
    void Adding();
    std::vector<std::pair<UINT, std::string>> FData;
    int FOpenCount = 0;
};

// The process's clipboard.
[[nodiscard]] TClipboard* Clipboard();

// A name for a component joining `owner`: `name` itself when no other component of the
// owner holds it, else its stem (without trailing digits) and the first free number.
[[nodiscard]] AnsiString UniqueComponentName(TComponent* owner, const AnsiString& name, const TComponent* self = nullptr);

}  // namespace Clipbrd
