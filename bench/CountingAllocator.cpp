// The one definition of the global allocation functions in qv_bench, counting each allocation,
// and the program's main(), which runs Google Benchmark and then prints the summary lines.
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace {

// Replaces the program's global operator new and delete with versions that add to one shared
// counter and then use malloc, aligned_alloc and free. Benchmarks read the counter before and
// after a piece of work and take the difference. They also queue text and a failure flag, which
// main() prints and turns into the exit status after the benchmarks have run. The counter is
// constant-initialized, so allocations made during static initialization are counted too.
std::atomic<std::uint64_t> gAllocations{0};

// Built on the first call, so a caller does not depend on the order in which globals are
// initialized.
std::vector<std::string>& SummaryLines() {
    static std::vector<std::string> lines;
    return lines;
}

void* Allocate(std::size_t size) {
    // Counted before malloc is tried, so a failed attempt counts as well. Relaxed order is enough:
    // the total must be exact, but it orders no other memory.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the test below would take for a failure.
    if (size == 0)
        size = 1;
    void* p = std::malloc(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    void* p = std::aligned_alloc(a, rounded);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

}  // namespace

namespace bench {

std::uint64_t AllocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}

void AddSummaryLine(std::string line) {
    SummaryLines().push_back(std::move(line));
}

bool& Failed() {
    static bool failed = false;
    return failed;
}

// The flag is what changes the exit status; the line only tells the reader why.
void ReportFailure(std::string line) {
    Failed() = true;
    AddSummaryLine("FAILED: " + std::move(line));
}

}  // namespace bench

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // This form must report failure as null, so the bad_alloc from Allocate is caught here.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}

// Frees are not counted, so the total never goes down. free() takes blocks from malloc and
// aligned_alloc alike, which is why each delete below can be the same.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

int main(int argc, char** argv) {
    // Removes the flags it knows from argv, so what the next check finds is unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& line : SummaryLines())
        std::printf("%s\n", line.c_str());
    return bench::Failed() ? 1 : 0;
}
