#include "SharedPixels.h"

#include <memory>
#include <utility>

namespace Graphics {

namespace {
const std::vector<TColor> kNoPixels;
}  // namespace

TSharedPixels::TSharedPixels(const TSharedPixels& other) noexcept : FBlock(other.FBlock) {
    if (FBlock) FBlock->Refs.fetch_add(1, std::memory_order_relaxed);
}

TSharedPixels::TSharedPixels(TSharedPixels&& other) noexcept : FBlock(std::exchange(other.FBlock, nullptr)) {}

TSharedPixels& TSharedPixels::operator=(const TSharedPixels& other) noexcept {
    if (FBlock != other.FBlock) {
        TSharedPixels copy(other);
        std::swap(FBlock, copy.FBlock);
    }
    return *this;
}

TSharedPixels& TSharedPixels::operator=(TSharedPixels&& other) noexcept {
    if (this != &other) {
        Release();
        FBlock = std::exchange(other.FBlock, nullptr);
    }
    return *this;
}

TSharedPixels::~TSharedPixels() { Release(); }

TSharedPixels& TSharedPixels::operator=(std::vector<TColor>&& pixels) {
    if (pixels.empty()) {
        Release();
    } else if (FBlock && FBlock->Refs.load(std::memory_order_acquire) == 1) {
        FBlock->Pixels = std::move(pixels);  // ours alone: no new block
    } else {
        auto block = std::make_unique<TBlock>();
        block->Pixels = std::move(pixels);
        Release();
        FBlock = block.release();
    }
    return *this;
}

const std::vector<TColor>& TSharedPixels::Get() const noexcept { return FBlock ? FBlock->Pixels : kNoPixels; }

void TSharedPixels::clear() noexcept { Release(); }

TColor* TSharedPixels::Write() {
    if (!FBlock) return nullptr;
    // Acquire: the holder that let go last may have read the pixels (copying them) just before.
    if (FBlock->Refs.load(std::memory_order_acquire) != 1) {
        auto own = std::make_unique<TBlock>();
        own->Pixels = FBlock->Pixels;
        Release();
        FBlock = own.release();
    }
    return FBlock->Pixels.data();
}

void TSharedPixels::Release() noexcept {
    TBlock* block = std::exchange(FBlock, nullptr);
    if (block && block->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
}

}  // namespace Graphics
