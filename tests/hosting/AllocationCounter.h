#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Counts heap traffic in this process by standing in for the C allocator (operator
// new and the framework's buffers both end up there), including calls made from
// inside dlopen'ed plug-ins. Linked only into test binaries that measure it.
namespace allocations
{
// Blocks allocated and not yet freed, all threads together.
std::int64_t liveBlocks() noexcept;

// One place the allocator was called from, with how often.
struct CallSite
{
    std::vector<void*> stack; // innermost first
    std::int64_t calls = 0;
};

// Counts allocations and frees made on the constructing thread from construction
// until stop(), and remembers the distinct call stacks. Use it on that thread only.
class ThreadCounter
{
public:
    ThreadCounter() noexcept;
    ~ThreadCounter();

    void stop() noexcept;

    std::int64_t allocations() const noexcept;
    std::int64_t frees() const noexcept;
    std::vector<CallSite> callSites() const; // call after stop(): it allocates

    ThreadCounter (const ThreadCounter&) = delete;
    ThreadCounter& operator= (const ThreadCounter&) = delete;
};

// Function names for the frames of a stack, via the binaries' symbol tables
// (addr2line); "??" where a frame cannot be named.
std::vector<std::string> functionNames (const std::vector<void*>& stack);
} // namespace allocations
