/*
 * Replaces the C library's allocation functions, pthread_mutex_lock and trylock, read, write, open
 * and fopen with versions that count the call and then forward it. Allocations forward to glibc's
 * __libc_ entry points; the rest go to the next definition found with dlsym(RTLD_NEXT), resolved
 * once during static initialisation. Counting uses fixed-size thread_local state that
 * ScopedRealtimeCheck clears and switches on; each counted call also stores its backtrace among at
 * most 16 distinct sites. A global atomic tracks live heap blocks whether or not counting is on,
 * and functionNames turns stored stacks into names through addr2line.
 */
#include "RealtimeCounters.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

// glibc's own entry points, which the replacements below forward to.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
// Shared by every thread and updated with relaxed order, since only the total is read.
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
    realtime::Counts counts;
    Site sites[maxSites];
    int numSites = 0;
};

// Each thread has its own state, so a check on the audio thread ignores calls made by other
// threads.
thread_local ThreadState state;

// A call whose stack matches a stored site in depth and every frame adds to that site. Otherwise a
// new site is stored while fewer than 16 exist; after that the call is still counted, but its
// stack is dropped.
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

// The member pointer picks the counter. The inside flag stops the allocations or locks made by
// backtrace from recursing back into count.
void count (long realtime::Counts::*counter) noexcept
{
    if (!state.counting || state.inside)
        return;

    ++(state.counts.*counter);
    state.inside = true;
    rememberCallSite();
    state.inside = false;
}

void noteAllocation (void* block) noexcept
{
    // A null block (a failed allocation, or free(nullptr)) changes neither live nor the counts.
    if (block == nullptr)
        return;

    live.fetch_add (1, std::memory_order_relaxed);
    count (&realtime::Counts::allocations);
}

void noteFree (void* block) noexcept
{
    if (block == nullptr)
        return;

    live.fetch_sub (1, std::memory_order_relaxed);
    count (&realtime::Counts::deallocations);
}

template <typename Function>
Function next (const char* name)
{
    // RTLD_NEXT finds the next definition after this library in lookup order, which is the C
    // library's own.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

using LockFunction = int (*) (pthread_mutex_t*);
using WriteFunction = ssize_t (*) (int, const void*, size_t);
using ReadFunction = ssize_t (*) (int, void*, size_t);
using OpenFunction = int (*) (const char*, int, ...);
using FopenFunction = FILE* (*)(const char*, const char*);

// Resolved before main, so the lookups never run while counting.
struct RealFunctions
{
    LockFunction lock = next<LockFunction> ("pthread_mutex_lock");
    LockFunction tryLock = next<LockFunction> ("pthread_mutex_trylock");
    WriteFunction write = next<WriteFunction> ("write");
    ReadFunction read = next<ReadFunction> ("read");
    OpenFunction open = next<OpenFunction> ("open");
    FopenFunction fopen = next<FopenFunction> ("fopen");
};

const RealFunctions& real()
{
    // A function-local static, built once on the first call.
    static const RealFunctions functions;
    return functions;
}

// Initialising this namespace-scope bool calls real() during static initialisation; the
// constructor names it so it stays referenced.
const bool resolvedEarly = (real(), true);
} // namespace

namespace realtime
{
ScopedRealtimeCheck::ScopedRealtimeCheck() noexcept
{
    (void)resolvedEarly;
    // backtrace loads its unwinder on first use; do that before counting starts.
    void* frames[2];
    backtrace (frames, 2);

    // Counting is switched on last, after the previous check's counts and sites are cleared.
    state.counts = {};
    state.numSites = 0;
    state.counting = true;
}

ScopedRealtimeCheck::~ScopedRealtimeCheck() { stop(); }

// Only clears the flag, so counts and sites stay readable afterwards.
void ScopedRealtimeCheck::stop() noexcept { state.counting = false; }

Counts ScopedRealtimeCheck::counts() const noexcept { return state.counts; }

std::vector<CallSite> ScopedRealtimeCheck::callSites() const
{
    std::vector<CallSite> result;

    for (int i = 0; i < state.numSites; ++i)
    {
        const auto& site = state.sites[i];
        // Builds vectors, which allocate; called while counting, these would be counted too.
        result.push_back ({ std::vector<void*> (site.stack, site.stack + site.depth), site.calls });
    }

    return result;
}

std::int64_t liveBlocks() noexcept { return live.load (std::memory_order_relaxed); }

// Groups the frames by the binary dladdr finds for them and runs one addr2line per binary with all
// its offsets. addr2line answers two lines per address, the function name and then file:line, and
// only the first is kept.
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
} // namespace realtime

extern "C"
{
    void* malloc (size_t size)
    {
        auto* block = __libc_malloc (size);
        noteAllocation (block);
        return block;
    }

    void* calloc (size_t number, size_t size)
    {
        auto* block = __libc_calloc (number, size);
        noteAllocation (block);
        return block;
    }

    void* realloc (void* previous, size_t size)
    {
        auto* block = __libc_realloc (previous, size);

        // realloc(nullptr) makes a new block, and size 0 on a block counts as a free. Any other
        // successful resize counts as an allocation call but leaves live unchanged.
        if (previous == nullptr)
            noteAllocation (block);
        else if (size == 0)
            noteFree (previous);
        else if (block != nullptr)
            count (&realtime::Counts::allocations); // no new block, but a call into the allocator

        return block;
    }

    void free (void* block)
    {
        // The block is noted before it is freed.
        noteFree (block);
        __libc_free (block);
    }

    void* memalign (size_t alignment, size_t size)
    {
        auto* block = __libc_memalign (alignment, size);
        noteAllocation (block);
        return block;
    }

    // aligned_alloc, posix_memalign and valloc all go through memalign, so each is counted once.
    void* aligned_alloc (size_t alignment, size_t size) { return memalign (alignment, size); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        auto* block = memalign (alignment, size);

        // Failure is reported through the return value, and *result is left untouched.
        if (block == nullptr)
            return ENOMEM;

        *result = block;
        return 0;
    }

    void* valloc (size_t size) { return memalign (static_cast<size_t> (sysconf (_SC_PAGESIZE)), size); }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        // Counted before the real lock, so a lock that blocks is counted before it waits.
        count (&realtime::Counts::locks);
        return real().lock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        count (&realtime::Counts::locks);
        return real().tryLock (mutex);
    }

    ssize_t write (int fd, const void* data, size_t size)
    {
        count (&realtime::Counts::io);
        return real().write (fd, data, size);
    }

    ssize_t read (int fd, void* data, size_t size)
    {
        count (&realtime::Counts::io);
        return real().read (fd, data, size);
    }

    int open (const char* path, int flags, ...)
    {
        count (&realtime::Counts::io);
        int mode = 0;
        // open takes a mode argument only with O_CREAT or O_TMPFILE; otherwise 0 is passed on.
        if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        {
            va_list arguments;
            va_start (arguments, flags);
            mode = va_arg (arguments, int);
            va_end (arguments);
        }
        return real().open (path, flags, mode);
    }

    FILE* fopen (const char* path, const char* mode)
    {
        count (&realtime::Counts::io);
        return real().fopen (path, mode);
    }
}
