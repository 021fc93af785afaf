// Counts every heap allocation of the benchmark program, so a benchmark can report allocations per
// operation. The global operator new/delete of qv_bench are defined once, in CountingAllocator.cpp;
// no other bench file may define them. That file also holds the program's main().
#pragma once

#include <cstdint>
#include <string>

namespace bench {

/// Heap allocations made by the whole program since it started (all threads).
std::uint64_t AllocationCount();

/// Adds a line that main() prints after every benchmark has run (ratios between peer figures).
/// A benchmark that adds one should run a fixed number of iterations, so it runs only once.
void AddSummaryLine(std::string line);

/// Adds a "FAILED: " summary line and makes the program exit with status 1: a benchmark whose
/// answers are wrong must not pass as a figure.
void ReportFailure(std::string line);

}  // namespace bench
