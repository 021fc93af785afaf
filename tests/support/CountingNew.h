// Heap allocations of this test binary (its global operator new counts them), so that a test can
// show that a hot path allocates nothing. CMake adds the definitions (CountingNew.cpp) to every
// test binary with a source that includes this header; they stay apart from the tests, so that
// the compiler never sees a replaced new and delete inlined around a string.
#pragma once

#include <cstdint>

namespace testsupport {

std::uint64_t HeapAllocations();

}  // namespace testsupport
