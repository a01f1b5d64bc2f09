// SharedPixels: a bitmap's pixel storage, shared between copies until one of them writes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Graphics {

// A colour as the platform stores it: 0x00BBGGRR.
using TColor = std::uint32_t;

// Pixels held alone are a plain vector; the first copy moves them into a counted block that
// the holders share (so a bitmap that is never copied costs nothing more than its vector). A
// writer takes a copy of its own first when another holder still shares them (Write), and
// handing a holder new pixels never touches what the others see. Reading looks like reading a
// std::vector. Holders sharing pixels may live on different threads; one holder is used by one
// thread at a time, like any platform object.
class TSharedPixels {
public:
    TSharedPixels() noexcept = default;
    TSharedPixels(const TSharedPixels&) = delete;
    TSharedPixels& operator=(const TSharedPixels&) = delete;
    ~TSharedPixels();

    // Holds the pixels `source` holds, shared until either writes. `source` is changed only
    // in how it keeps them (the first copy moves them into a block).
    void ShareFrom(TSharedPixels& source);
    // New pixels of this holder's own; the ones shared so far stay with the other holders.
    TSharedPixels& operator=(std::vector<TColor>&& pixels) noexcept;
    void clear() noexcept;

    // The pixels as a vector: valid until this holder is next written, assigned or freed.
    [[nodiscard]] const std::vector<TColor>& Get() const noexcept { return FBlock ? FBlock->Pixels : FOwn; }
    [[nodiscard]] std::size_t size() const noexcept { return Get().size(); }
    [[nodiscard]] bool empty() const noexcept { return Get().empty(); }
    [[nodiscard]] std::vector<TColor>::const_iterator begin() const noexcept { return Get().begin(); }
    [[nodiscard]] std::vector<TColor>::const_iterator end() const noexcept { return Get().end(); }
    [[nodiscard]] TColor operator[](std::size_t i) const noexcept { return Get()[i]; }

    // The pixels to change, this holder's own: copied first when shared, so that no other
    // holder sees the change. Valid until this holder is next written, assigned, shared from
    // or freed: a holder that shares from this one later also sees what is written through it.
    [[nodiscard]] TColor* Write();
    // Whether both hold the very same pixels (shared, and written by neither since).
    [[nodiscard]] bool Shares(const TSharedPixels& other) const noexcept { return FBlock && FBlock == other.FBlock; }

    friend bool operator==(const TSharedPixels& a, const TSharedPixels& b) noexcept {
        return a.Shares(b) || a.Get() == b.Get();
    }

private:
    struct TBlock {
        std::atomic<std::size_t> Refs{1};
        std::vector<TColor> Pixels;
    };
    void Release() noexcept;
    std::vector<TColor> FOwn;  // the pixels while they are held alone and were never shared
    TBlock* FBlock = nullptr;  // else the pixels with their holders' count; FOwn is then empty
};

}  // namespace Graphics
