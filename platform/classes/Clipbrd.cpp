/*
 * Keeps clipboard contents in process memory as an ordered list of format ids with their bytes.
 * Text and components both pass through SetBuffer and GetBuffer, and components are streamed to
 * bytes on the way in and rebuilt on the way out. The open count decides whether a stored format
 * joins the others or replaces them all. Nothing here locks the shared list or the format names.
 */
#include "Clipbrd.h"

#include <memory>

namespace Clipbrd {

using Sysutils::Format;

namespace {
std::vector<AnsiString>& FormatNames() {
    static std::vector<AnsiString> names;
    return names;
}
// Registered formats take ids from here, clear of the standard ones.
constexpr UINT kFirstRegistered = 0xC000;
}  // namespace

// An id is the name's position plus kFirstRegistered, so the first name gets 0xC000 and the second
// 0xC001. Removing or reordering names would change ids already handed out.
UINT RegisterClipboardFormat(const AnsiString& name) {
    auto& names = FormatNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (Sysutils::SameText(names[i], name)) return kFirstRegistered + static_cast<UINT>(i);
    names.push_back(name);
    return kFirstRegistered + static_cast<UINT>(names.size() - 1);
}

UINT ComponentFormat() {
    static const UINT id = RegisterClipboardFormat("Component Stream");
    return id;
}

void TClipboard::Open() { ++FOpenCount; }

void TClipboard::Close() {
    // A surplus Close leaves the count at zero, so a later Open still takes effect.
    if (FOpenCount > 0) --FOpenCount;
}

void TClipboard::Clear() { FData.clear(); }

void TClipboard::Adding() {
    if (FOpenCount == 0) Clear();
}

bool TClipboard::HasFormat(UINT format) const {
    for (const auto& [f, bytes] : FData)
        if (f == format) return true;
    return false;
}

UINT TClipboard::Formats(int index) const {
    if (index < 0 || index >= FormatCount()) Classes::ListIndexError(index);
    return FData[static_cast<std::size_t>(index)].first;
}

void TClipboard::SetBuffer(UINT format, const void* data, std::size_t size) {
    // The bytes are copied before Adding, which may clear FData and with it the storage that data
    // points into.
    std::string bytes(static_cast<const char*>(data), size);
    Adding();
    for (auto& [f, b] : FData)
        if (f == format) {
            b = std::move(bytes);
            return;
        }
    FData.emplace_back(format, std::move(bytes));
}

std::string TClipboard::GetBuffer(UINT format) const {
    for (const auto& [f, bytes] : FData)
        if (f == format) return bytes;
    // A format held with zero bytes gives the same result; HasFormat tells the two apart.
    return {};
}

void TClipboard::SetComponents(TComponent* root, const std::vector<TComponent*>& components) {
    Classes::TMemoryStream data;
    {
        Classes::TWriter writer(&data);
        writer.SetRoot(root);
        for (TComponent* c : components) {
            // Each component gets its own signature, so every one begins a complete stream.
            writer.WriteSignature();
            writer.WriteComponent(c);
        }
    }
    SetBuffer(ComponentFormat(), data.Memory(), static_cast<std::size_t>(data.Size()));
}

std::vector<TComponent*> TClipboard::GetComponents(TComponent* owner, TComponent* parent,
                                                   const Classes::TSetNameEvent& onSetName) {
    std::string bytes = GetBuffer(ComponentFormat());
    std::vector<TComponent*> result;
    if (bytes.empty()) return result;
    Classes::TReadOnlyMemoryStream data(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    Classes::TReader reader(&data);
    if (onSetName)
        reader.OnSetName = onSetName;
    else
        reader.OnSetName = [owner](Classes::TReader*, TComponent* c, AnsiString& name) {
            // Passing c keeps the component from counting as the holder of its own name.
            if (owner) name = UniqueComponentName(owner, name, c);
        };
    reader.ReadComponents(owner, parent, [&](TComponent* c) { result.push_back(c); });
    return result;
}

TComponent* TClipboard::GetComponent(TComponent* owner, TComponent* parent) {
    std::vector<TComponent*> list = GetComponents(owner, parent);
    return list.empty() ? nullptr : list.front();
}

TClipboard* Clipboard() {
    static const std::unique_ptr<TClipboard> clipboard = std::make_unique<TClipboard>();
    return clipboard.get();
}

AnsiString UniqueComponentName(TComponent* owner, const AnsiString& name, const TComponent* self) {
    if (name.empty() || !owner) return name;
    auto taken = [&](const AnsiString& n) {
        TComponent* c = owner->FindComponent(n);
        return c && c != self;
    };
    if (!taken(name)) return name;
    // Numbering restarts at 1 instead of continuing: a taken "Button7" becomes "Button1" if that
    // is free. A name made only of digits leaves an empty stem and yields a bare number.
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    AnsiString stem = name.substr(0, end);
    for (int n = 1;; ++n) {
        AnsiString candidate = stem + Sysutils::IntToStr(n);
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace Clipbrd

// The records of the classes and enumerations that Clipbrd.h declares: defined here, once for
// every library that uses them.
namespace Clipbrd {
CCL_DEFINE_CLASS(TClipboard);
}  // namespace Clipbrd
