// Allocation failure on demand: the test program replaces the global allocation functions so
// that a test can make one chosen allocation raise std::bad_alloc.
#pragma once

namespace failing_new {

// Makes the n-th call of operator new from now on raise std::bad_alloc (once); 0 turns it off.
void FailAllocation(long n) noexcept;

}  // namespace failing_new
