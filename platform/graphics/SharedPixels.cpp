#include "SharedPixels.h"

#include <memory>
#include <utility>

namespace Graphics {

TSharedPixels::~TSharedPixels() { Release(); }

void TSharedPixels::ShareFrom(TSharedPixels& source) {
    if (&source == this || Shares(source)) return;
    if (!source.FBlock) {
        if (source.FOwn.empty()) {
            clear();
            return;
        }
        auto block = std::make_unique<TBlock>();  // the one step that can fail: nothing changed yet
        block->Pixels = std::move(source.FOwn);
        source.FOwn = {};
        source.FBlock = block.release();
    }
    source.FBlock->Refs.fetch_add(1, std::memory_order_relaxed);
    clear();
    FBlock = source.FBlock;
}

TSharedPixels& TSharedPixels::operator=(std::vector<TColor>&& pixels) noexcept {
    Release();
    FOwn = std::move(pixels);
    return *this;
}

void TSharedPixels::clear() noexcept {
    Release();
    FOwn = {};
}

TColor* TSharedPixels::Write() {
    if (!FBlock) return FOwn.data();
    // Acquire: a holder that let go of the block just before may have been reading it.
    if (FBlock->Refs.load(std::memory_order_acquire) != 1) {
        std::vector<TColor> own = FBlock->Pixels;
        Release();
        FOwn = std::move(own);
        return FOwn.data();
    }
    return FBlock->Pixels.data();  // shared no more: written in place
}

void TSharedPixels::Release() noexcept {
    TBlock* block = std::exchange(FBlock, nullptr);
    if (block && block->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
}

}  // namespace Graphics
