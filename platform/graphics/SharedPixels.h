// SharedPixels: a bitmap's pixel storage, shared between copies until one of them writes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Graphics {

// A colour as the platform stores it: 0x00BBGGRR.
using TColor = std::uint32_t;

// Copying shares the pixels; a writer first takes a copy of its own when another holder still
// shares them (Write), and handing it new pixels (assigning a vector) never touches the pixels
// another holder sees. Reading looks like reading a std::vector. Copies may live on different
// threads; one holder is used by one thread at a time, like any platform object.
class TSharedPixels {
public:
    TSharedPixels() noexcept = default;
    TSharedPixels(const TSharedPixels& other) noexcept;
    TSharedPixels(TSharedPixels&& other) noexcept;
    TSharedPixels& operator=(const TSharedPixels& other) noexcept;
    TSharedPixels& operator=(TSharedPixels&& other) noexcept;
    ~TSharedPixels();
    // New pixels of this holder's own; the ones shared so far stay with the other holders.
    TSharedPixels& operator=(std::vector<TColor>&& pixels);

    // The pixels as a vector: valid until this holder is next written, assigned or freed.
    [[nodiscard]] const std::vector<TColor>& Get() const noexcept;
    [[nodiscard]] std::size_t size() const noexcept { return Get().size(); }
    [[nodiscard]] bool empty() const noexcept { return !FBlock; }
    [[nodiscard]] std::vector<TColor>::const_iterator begin() const noexcept { return Get().begin(); }
    [[nodiscard]] std::vector<TColor>::const_iterator end() const noexcept { return Get().end(); }
    [[nodiscard]] TColor operator[](std::size_t i) const noexcept { return Get()[i]; }
    void clear() noexcept;

    // The pixels to change, this holder's own: copied first when shared, so that no other
    // holder sees the change. Null when empty. Valid until this holder is next copied (either
    // way), assigned or freed: a copy made later shares what is written through it.
    [[nodiscard]] TColor* Write();
    // Whether both hold the very same pixels (a copy that neither has written since).
    [[nodiscard]] bool Shares(const TSharedPixels& other) const noexcept { return FBlock && FBlock == other.FBlock; }

    friend bool operator==(const TSharedPixels& a, const TSharedPixels& b) noexcept {
        return a.FBlock == b.FBlock || a.Get() == b.Get();
    }

private:
    struct TBlock {
        std::atomic<std::size_t> Refs{1};
        std::vector<TColor> Pixels;
    };
    void Release() noexcept;
    TBlock* FBlock = nullptr;  // null: no pixels
};

}  // namespace Graphics
