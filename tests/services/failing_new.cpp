// The replaced allocation functions of the test program (every library of the process uses
// them). The aligned forms stay the standard ones.
#include <cstdlib>
#include <new>

#include "FailingNew.h"

namespace failing_new {
namespace {
long countdown = 0;
}  // namespace

void FailAllocation(long n) noexcept { countdown = n; }

}  // namespace failing_new

namespace {

void* Allocate(std::size_t size) {
    if (failing_new::countdown > 0 && --failing_new::countdown == 0) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
