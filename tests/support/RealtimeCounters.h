#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Counts what an audio thread must never do: allocate or free memory, take a
// mutex, or do file I/O. Linking the counters into a test binary interposes the C
// library's entry points for the whole process, plug-ins loaded with dlopen
// included (operator new and the framework's buffers end up in malloc too).
// Counting happens only on a thread inside a ScopedRealtimeCheck; the number of
// live heap blocks is kept for every thread, always.
namespace realtime
{
struct Counts
{
    long allocations = 0;
    long deallocations = 0;
    long locks = 0;
    long io = 0;

    long total() const noexcept { return allocations + deallocations + locks + io; }

    bool operator== (const Counts& other) const noexcept
    {
        return allocations == other.allocations && deallocations == other.deallocations && locks == other.locks && io == other.io;
    }
};

// For a failing test's message: each count by name.
inline std::ostream& operator<< (std::ostream& out, const Counts& counts)
{
    return out << counts.allocations << " allocations, " << counts.deallocations << " frees, " << counts.locks << " locks, " << counts.io
               << " file calls";
}

// One place the counted calls came from, with how often.
struct CallSite
{
    std::vector<void*> stack; // innermost first
    std::int64_t calls = 0;
};

class ScopedRealtimeCheck
{
public:
    ScopedRealtimeCheck() noexcept;
    ~ScopedRealtimeCheck();
    ScopedRealtimeCheck (const ScopedRealtimeCheck&) = delete;
    ScopedRealtimeCheck& operator= (const ScopedRealtimeCheck&) = delete;

    // Ends counting before the check goes out of scope.
    void stop() noexcept;

    Counts counts() const noexcept;
    // The distinct stacks of the counted calls (the first 16); call after stop(): it allocates.
    std::vector<CallSite> callSites() const;
};

// Heap blocks allocated and not yet freed, all threads together.
std::int64_t liveBlocks() noexcept;

// Function names for the frames of a stack, via the binaries' symbol tables
// (addr2line); "??" where a frame cannot be named.
std::vector<std::string> functionNames (const std::vector<void*>& stack);
} // namespace realtime
