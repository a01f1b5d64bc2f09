// GapVector: a sequence of trivially copyable values (pointers) kept in one buffer with a gap
// at the place of the last insert or erase. Inserting or erasing there again costs nothing
// more than the move of the gap, that is the distance from the last edit: a run of edits at
// one place of a long sequence (the front of a menu of 100,000 items) no longer moves every
// later element each time. Indexing costs one comparison more than a vector's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

namespace System {

template <class T>
class TGapVector {
    static_assert(std::is_trivially_copyable_v<T>, "the elements are moved as bytes");

public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const TGapVector* v, std::size_t i) : FV(v), FI(i) {}
        reference operator*() const { return (*FV)[FI]; }
        const_iterator& operator++() { ++FI; return *this; }
        const_iterator operator++(int) { const_iterator r = *this; ++FI; return r; }
        const_iterator& operator--() { --FI; return *this; }
        const_iterator& operator+=(difference_type n) {
            FI = static_cast<std::size_t>(static_cast<difference_type>(FI) + n);
            return *this;
        }
        const_iterator operator+(difference_type n) const { const_iterator r = *this; return r += n; }
        const_iterator operator-(difference_type n) const { const_iterator r = *this; return r += -n; }
        difference_type operator-(const const_iterator& o) const {
            return static_cast<difference_type>(FI) - static_cast<difference_type>(o.FI);
        }
        bool operator==(const const_iterator& o) const { return FI == o.FI; }
        bool operator!=(const const_iterator& o) const { return FI != o.FI; }
        bool operator<(const const_iterator& o) const { return FI < o.FI; }
        [[nodiscard]] std::size_t Index() const noexcept { return FI; }

    private:
        const TGapVector* FV = nullptr;
        std::size_t FI = 0;
    };
    using iterator = const_iterator;

    [[nodiscard]] std::size_t size() const noexcept { return FBuf.size() - (FGapEnd - FGapBegin); }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    [[nodiscard]] std::size_t capacity() const noexcept { return FBuf.size(); }
    // How many elements an insert or erase at `at` moves first.
    [[nodiscard]] std::size_t MoveCost(std::size_t at) const noexcept {
        return at < FGapBegin ? FGapBegin - at : at - FGapBegin;
    }

    [[nodiscard]] const T& operator[](std::size_t i) const noexcept {
        return FBuf[i < FGapBegin ? i : i + (FGapEnd - FGapBegin)];
    }
    T& operator[](std::size_t i) noexcept { return FBuf[i < FGapBegin ? i : i + (FGapEnd - FGapBegin)]; }
    [[nodiscard]] const T& front() const noexcept { return (*this)[0]; }
    [[nodiscard]] const T& back() const noexcept { return (*this)[size() - 1]; }

    [[nodiscard]] const_iterator begin() const noexcept { return {this, 0}; }
    [[nodiscard]] const_iterator end() const noexcept { return {this, size()}; }

    // Room for n elements in all: an insert then allocates nothing.
    void reserve(std::size_t n) {
        if (n <= FBuf.size()) return;
        const std::size_t tail = FBuf.size() - FGapEnd;
        std::vector<T> grown(n);
        std::copy(FBuf.begin(), FBuf.begin() + static_cast<std::ptrdiff_t>(FGapBegin), grown.begin());
        const auto tailSize = static_cast<std::ptrdiff_t>(tail);
        std::copy(FBuf.end() - tailSize, FBuf.end(), grown.end() - tailSize);
        FBuf.swap(grown);
        FGapEnd = FBuf.size() - tail;
    }

    void insert(const_iterator at, const T& value) { insert(at.Index(), value); }
    void insert(std::size_t at, const T& value) {
        if (FGapBegin == FGapEnd) reserve(FBuf.size() * 2 + 16);
        MoveGap(at);
        FBuf[FGapBegin++] = value;
    }
    void push_back(const T& value) { insert(size(), value); }
    void pop_back() noexcept { erase(size() - 1, 1); }

    void erase(const_iterator at) noexcept { erase(at.Index(), 1); }
    void erase(const_iterator first, const_iterator last) noexcept {
        erase(first.Index(), last.Index() - first.Index());
    }
    void erase(std::size_t at, std::size_t count) noexcept {
        MoveGap(at);
        FGapEnd += count;
    }
    void clear() noexcept {
        FGapBegin = 0;
        FGapEnd = FBuf.size();
    }

private:
    // The gap starts at logical index `at` afterwards.
    void MoveGap(std::size_t at) noexcept {
        if (at < FGapBegin) {
            const std::size_t n = FGapBegin - at;
            std::memmove(FBuf.data() + FGapEnd - n, FBuf.data() + at, n * sizeof(T));
            FGapBegin -= n;
            FGapEnd -= n;
        } else if (at > FGapBegin) {
            const std::size_t n = at - FGapBegin;
            std::memmove(FBuf.data() + FGapBegin, FBuf.data() + FGapEnd, n * sizeof(T));
            FGapBegin += n;
            FGapEnd += n;
        }
    }

    std::vector<T> FBuf;
    std::size_t FGapBegin = 0;
    std::size_t FGapEnd = 0;
};

}  // namespace System
