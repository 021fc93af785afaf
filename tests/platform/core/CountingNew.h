// Heap allocations of this test binary (its global operator new counts them), so that a test can
// show that a hot path allocates nothing. Defined apart from the tests, so that the compiler
// never sees a replaced new and delete inlined around a string.
#pragma once

#include <cstdint>

namespace testsupport {

std::uint64_t HeapAllocations();

}  // namespace testsupport
