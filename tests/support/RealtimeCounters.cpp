#include "RealtimeCounters.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>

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
thread_local bool counting = false;
thread_local realtime::Counts threadCounts;

template <typename Function>
Function next (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

using LockFunction = int (*) (pthread_mutex_t*);
using WriteFunction = ssize_t (*) (int, const void*, size_t);
using ReadFunction = ssize_t (*) (int, void*, size_t);
using OpenFunction = int (*) (const char*, int, ...);
using FopenFunction = FILE* (*) (const char*, const char*);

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
    static const RealFunctions functions;
    return functions;
}

const bool resolvedEarly = (real(), true);
} // namespace

namespace realtime
{
ScopedRealtimeCheck::ScopedRealtimeCheck() noexcept
{
    (void) resolvedEarly;
    threadCounts = {};
    counting = true;
}

ScopedRealtimeCheck::~ScopedRealtimeCheck() { counting = false; }

Counts ScopedRealtimeCheck::counts() const noexcept { return threadCounts; }
} // namespace realtime

extern "C"
{
    void* malloc (size_t size)
    {
        if (counting)
            ++threadCounts.allocations;
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        if (counting)
            ++threadCounts.allocations;
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        if (counting)
            ++threadCounts.allocations;
        return __libc_realloc (pointer, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        if (counting)
            ++threadCounts.allocations;
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        if (counting)
            ++threadCounts.allocations;
        *result = __libc_memalign (alignment, size);
        return *result == nullptr && size != 0 ? 12 /* ENOMEM */ : 0;
    }

    void free (void* pointer)
    {
        if (counting && pointer != nullptr)
            ++threadCounts.deallocations;
        __libc_free (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (counting)
            ++threadCounts.locks;
        return real().lock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        if (counting)
            ++threadCounts.locks;
        return real().tryLock (mutex);
    }

    ssize_t write (int fd, const void* data, size_t size)
    {
        if (counting)
            ++threadCounts.io;
        return real().write (fd, data, size);
    }

    ssize_t read (int fd, void* data, size_t size)
    {
        if (counting)
            ++threadCounts.io;
        return real().read (fd, data, size);
    }

    int open (const char* path, int flags, ...)
    {
        if (counting)
            ++threadCounts.io;
        int mode = 0;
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
        if (counting)
            ++threadCounts.io;
        return real().fopen (path, mode);
    }
}
