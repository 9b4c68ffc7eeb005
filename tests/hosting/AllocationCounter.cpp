/*
 * Replaces the C allocation functions, forwarding each to glibc's own entry point and noting the
 * result. A process-wide atomic tracks live blocks on every thread at all times. Per-thread state
 * counts allocations and frees, and keeps up to sixteen distinct call stacks, but only while a
 * ThreadCounter on that thread is counting. The constructor resets and arms that state, stop()
 * disarms it, and callSites() copies the stacks out afterwards. functionNames turns stack
 * addresses into names with one addr2line run per loaded binary.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

// glibc's own entry points, which the replacements below forward to.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
// Relaxed ordering: only the total is read, and no other memory depends on it.
std::atomic<std::int64_t> live{ 0 };

constexpr int maxFrames = 40;
constexpr int maxSites = 16;

struct Site
{
    void* stack[maxFrames] = {};
    int depth = 0;
    std::int64_t calls = 0;
};

// Per thread and fixed in size: the bookkeeping itself must not allocate.
struct ThreadState
{
    bool counting = false;
    bool inside = false; // backtrace may call the allocator the first time
    std::int64_t allocations = 0, frees = 0;
    Site sites[maxSites];
    int numSites = 0;
};

// Thread-local, so each thread counts only its own calls and needs no lock.
thread_local ThreadState state;

// A stack of equal depth and equal frames adds to its existing site. A new stack takes a slot only
// while fewer than maxSites are used. Beyond that it is dropped, though the caller has already
// counted the call.
void rememberCallSite()
{
    void* stack[maxFrames];
    const int depth = backtrace (stack, maxFrames);

    for (int i = 0; i < state.numSites; ++i)
    {
        auto& site = state.sites[i];

        if (site.depth == depth && std::equal (stack, stack + depth, site.stack))
        {
            ++site.calls;
            return;
        }
    }

    if (state.numSites < maxSites)
    {
        auto& site = state.sites[state.numSites++];
        std::copy (stack, stack + depth, site.stack);
        site.depth = depth;
        site.calls = 1;
    }
}

void countOnThisThread (std::int64_t& counter) noexcept
{
    // backtrace inside rememberCallSite may allocate and re-enter malloc. `inside` makes that
    // nested call uncounted, which prevents endless recursion and double counts.
    if (!state.counting || state.inside)
        return;

    ++counter;
    state.inside = true;
    rememberCallSite();
    state.inside = false;
}

void noteAllocation (void* block) noexcept
{
    if (block == nullptr)
        return;

    live.fetch_add (1, std::memory_order_relaxed);
    countOnThisThread (state.allocations);
}

void noteFree (void* block) noexcept
{
    if (block == nullptr)
        return;

    live.fetch_sub (1, std::memory_order_relaxed);
    countOnThisThread (state.frees);
}
} // namespace

extern "C"
{
    void* malloc (size_t size)
    {
        auto* block = __libc_malloc (size);
        noteAllocation (block);
        return block;
    }

    void* calloc (size_t count, size_t size)
    {
        auto* block = __libc_calloc (count, size);
        noteAllocation (block);
        return block;
    }

    void* realloc (void* previous, size_t size)
    {
        auto* block = __libc_realloc (previous, size);

        // With no previous block this acts as malloc. With size 0 it is noted as a free, so live
        // drops by one. Otherwise one block replaces another: live stays the same, and a
        // successful call is still counted as an allocation.
        if (previous == nullptr)
            noteAllocation (block);
        else if (size == 0)
            noteFree (previous);
        else if (block != nullptr)
            countOnThisThread (state.allocations); // no new block, but a call into the allocator

        return block;
    }

    void free (void* block)
    {
        // A null pointer is ignored by noteFree, so free(nullptr) changes no counts.
        noteFree (block);
        __libc_free (block);
    }

    void* memalign (size_t alignment, size_t size)
    {
        auto* block = __libc_memalign (alignment, size);
        noteAllocation (block);
        return block;
    }

    // These variants all go through memalign, so each is counted exactly once.
    void* aligned_alloc (size_t alignment, size_t size) { return memalign (alignment, size); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        auto* block = memalign (alignment, size);

        // On failure *result is left untouched, and the error is returned instead of being set in
        // errno.
        if (block == nullptr)
            return ENOMEM;

        *result = block;
        return 0;
    }

    void* valloc (size_t size) { return memalign (static_cast<size_t> (sysconf (_SC_PAGESIZE)), size); }
}

namespace allocations
{
std::int64_t liveBlocks() noexcept { return live.load (std::memory_order_relaxed); }

ThreadCounter::ThreadCounter() noexcept
{
    // backtrace loads its unwinder on first use; do that before counting starts.
    void* frames[2];
    backtrace (frames, 2);

    // Counting is switched on last, after the counts and sites are cleared.
    state.allocations = state.frees = 0;
    state.numSites = 0;
    state.counting = true;
}

ThreadCounter::~ThreadCounter() { stop(); }

void ThreadCounter::stop() noexcept { state.counting = false; }

std::int64_t ThreadCounter::allocations() const noexcept { return state.allocations; }

std::int64_t ThreadCounter::frees() const noexcept { return state.frees; }

std::vector<CallSite> ThreadCounter::callSites() const
{
    // This vector allocates, so calling it before stop() would count its own allocations.
    std::vector<CallSite> result;

    for (int i = 0; i < state.numSites; ++i)
    {
        const auto& site = state.sites[i];
        result.push_back ({ std::vector<void*> (site.stack, site.stack + site.depth), site.calls });
    }

    return result;
}

std::vector<std::string> functionNames (const std::vector<void*>& stack)
{
    std::vector<std::string> names (stack.size(), "??");
    std::map<std::string, std::vector<size_t>> framesByBinary;

    for (size_t i = 0; i < stack.size(); ++i)
    {
        Dl_info info;

        if (dladdr (stack[i], &info) != 0 && info.dli_fname != nullptr)
            framesByBinary[info.dli_fname].push_back (i);
    }

    for (const auto& [binary, frames] : framesByBinary)
    {
        std::string command = "addr2line -f -C -e '" + binary + "'";

        for (auto i : frames)
        {
            Dl_info info;
            dladdr (stack[i], &info);
            // A return address points after its call instruction.
            const auto offset = reinterpret_cast<std::uintptr_t> (stack[i]) - reinterpret_cast<std::uintptr_t> (info.dli_fbase) - 1;
            char hex[32];
            std::snprintf (hex, sizeof (hex), " 0x%zx", static_cast<size_t> (offset));
            command += hex;
        }

        if (auto* pipe = popen ((command + " 2>/dev/null").c_str(), "r"))
        {
            char line[4096];

            for (size_t n = 0; n < frames.size() && std::fgets (line, sizeof (line), pipe) != nullptr; ++n)
            {
                names[frames[n]] = std::string (line, std::strcspn (line, "\n"));

                if (std::fgets (line, sizeof (line), pipe) == nullptr) // the file:line answer
                    break;
            }

            pclose (pipe);
        }
    }

    return names;
}
} // namespace allocations
