#pragma once

// Counts what the audio thread must never do: allocate or free memory, take a
// mutex, or do file I/O. Linking RealtimeCounters.cpp into a test binary
// interposes the C library's entry points for that whole binary; counting only
// happens on a thread inside a ScopedRealtimeCheck.
namespace realtime
{
struct Counts
{
    long allocations = 0;
    long deallocations = 0;
    long locks = 0;
    long io = 0;

    long total() const noexcept { return allocations + deallocations + locks + io; }
};

class ScopedRealtimeCheck
{
public:
    ScopedRealtimeCheck() noexcept;
    ~ScopedRealtimeCheck();
    ScopedRealtimeCheck (const ScopedRealtimeCheck&) = delete;
    ScopedRealtimeCheck& operator= (const ScopedRealtimeCheck&) = delete;

    Counts counts() const noexcept;
};
} // namespace realtime
