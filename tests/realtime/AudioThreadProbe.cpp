// Replaces the process's memory, mutex and sleep functions with counting ones that forward to
// the C library's through dlsym (RTLD_NEXT). Built only into the real-time safety test.
#include "AudioThreadProbe.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace audioThreadProbe
{
// Counters add, the overflow flag ORs, and each lock and attribution entry goes through addLock or
// attribute, so entries for the same mutex combine instead of appearing twice.
Tally& Tally::operator+= (const Tally& other) noexcept
{
    allocations += other.allocations;
    frees += other.frees;
    waits += other.waits;
    locks += other.locks;
    tooManyLocks = tooManyLocks || other.tooManyLocks;

    for (int i = 0; i < other.distinctLocks; ++i)
        addLock (other.lockUses[static_cast<size_t> (i)].mutex, other.lockUses[static_cast<size_t> (i)].count);

    for (int i = 0; i < other.distinctAttributions; ++i)
    {
        const auto& entry = other.attributions[static_cast<size_t> (i)];
        attribute (entry.innermostLock, entry.allocations, entry.frees);
    }

    return *this;
}

// Adds the counts to the entry keyed by the innermost held lock, nullptr meaning none, found by a
// linear search of the fixed array; an unseen key takes the next slot, and once all maximumLocks
// slots are used the counts are dropped and tooManyLocks is set. Fixed arrays matter here: this
// runs inside the malloc hook, where allocating would re-enter it.
void Tally::attribute (const void* innermostLock, std::int64_t allocationCount, std::int64_t freeCount) noexcept
{
    for (int i = 0; i < distinctAttributions; ++i)
    {
        auto& entry = attributions[static_cast<size_t> (i)];

        if (entry.innermostLock == innermostLock)
        {
            entry.allocations += allocationCount;
            entry.frees += freeCount;
            return;
        }
    }

    if (distinctAttributions == maximumLocks)
    {
        tooManyLocks = true;
        return;
    }

    attributions[static_cast<size_t> (distinctAttributions++)] = { innermostLock, allocationCount, freeCount };
}

// Zero when the mutex has no entry; nullptr asks for what happened with no lock held.
std::int64_t Tally::allocationsUnder (const void* mutex) const noexcept
{
    for (int i = 0; i < distinctAttributions; ++i)
        if (attributions[static_cast<size_t> (i)].innermostLock == mutex)
            return attributions[static_cast<size_t> (i)].allocations;

    return 0;
}

std::int64_t Tally::freesUnder (const void* mutex) const noexcept
{
    for (int i = 0; i < distinctAttributions; ++i)
        if (attributions[static_cast<size_t> (i)].innermostLock == mutex)
            return attributions[static_cast<size_t> (i)].frees;

    return 0;
}

// Same scheme as attribute, keyed by every mutex locked rather than by the innermost held one.
void Tally::addLock (const void* mutex, std::int64_t count) noexcept
{
    for (int i = 0; i < distinctLocks; ++i)
    {
        if (lockUses[static_cast<size_t> (i)].mutex == mutex)
        {
            lockUses[static_cast<size_t> (i)].count += count;
            return;
        }
    }

    if (distinctLocks == maximumLocks)
    {
        tooManyLocks = true;
        return;
    }

    lockUses[static_cast<size_t> (distinctLocks++)] = { mutex, count };
}
} // namespace audioThreadProbe

namespace
{
// Plain data only: a thread-local with a constant initialiser needs no allocation to set up.
thread_local bool armed = false;
// Thread-local like armed, so only calls on the thread that armed the probe are counted.
thread_local audioThreadProbe::Tally tally;

// The mutexes this thread locked while armed and still holds, innermost last.
constexpr int maximumHeld = 16;
// A stack of held mutexes; heldCount can pass maximumHeld, and the locks beyond it are counted but
// not stored.
thread_local const void* heldLocks[maximumHeld] {};
thread_local int heldCount = 0;

const void* innermostHeldLock() noexcept
{
    // With 17 locks held heldCount is 17, past the array, so the innermost is unknown and
    // allocations then are charged to no lock.
    return heldCount > 0 && heldCount <= maximumHeld ? heldLocks[heldCount - 1] : nullptr;
}

void noteLocked (const void* mutex) noexcept
{
    if (heldCount < maximumHeld)
        heldLocks[heldCount] = mutex;

    ++heldCount;
}

// Searches from the innermost down and closes the gap, so unlocking out of order keeps the rest in
// order: holding A, B, C and unlocking B leaves A, C. A mutex not found, such as one locked before
// arming, leaves the stack unchanged.
void noteUnlocked (const void* mutex) noexcept
{
    for (int i = std::min (heldCount, maximumHeld) - 1; i >= 0; --i)
    {
        if (heldLocks[i] == mutex)
        {
            for (int j = i; j + 1 < std::min (heldCount, maximumHeld); ++j)
                heldLocks[j] = heldLocks[j + 1];

            --heldCount;
            return;
        }
    }
}

using MallocFunction = void* (*) (size_t);
using CallocFunction = void* (*) (size_t, size_t);
using ReallocFunction = void* (*) (void*, size_t);
using FreeFunction = void (*) (void*);
using PosixMemalignFunction = int (*) (void**, size_t, size_t);
using AlignedAllocFunction = void* (*) (size_t, size_t);
using MutexFunction = int (*) (pthread_mutex_t*);
using UnlockFunction = int (*) (pthread_mutex_t*);
using SemaphoreFunction = int (*) (sem_t*);
using NanosleepFunction = int (*) (const timespec*, timespec*);
using ClockNanosleepFunction = int (*) (clockid_t, int, const timespec*, timespec*);
using UsleepFunction = int (*) (useconds_t);
using SleepFunction = unsigned int (*) (unsigned int);
using YieldFunction = int (*)();

// The definitions the hooks forward to; each stays null until resolve stores the set.
struct RealFunctions
{
    MallocFunction malloc = nullptr;
    CallocFunction calloc = nullptr;
    ReallocFunction realloc = nullptr;
    FreeFunction free = nullptr;
    PosixMemalignFunction posixMemalign = nullptr;
    AlignedAllocFunction alignedAlloc = nullptr;
    AlignedAllocFunction memalign = nullptr;
    MutexFunction mutexLock = nullptr;
    MutexFunction mutexTryLock = nullptr;
    UnlockFunction mutexUnlock = nullptr;
    SemaphoreFunction semWait = nullptr;
    NanosleepFunction nanosleep = nullptr;
    ClockNanosleepFunction clockNanosleep = nullptr;
    UsleepFunction usleep = nullptr;
    SleepFunction sleep = nullptr;
    YieldFunction yield = nullptr;
};

RealFunctions real;
// Set while resolve runs: dlsym may call malloc or a mutex, which call resolve again, and this
// flag makes that inner call return at once so the caller falls back to the arena or skips the
// lock.
bool resolving = false;

// dlsym may allocate while it looks the real functions up: those few bytes come from here.
alignas (std::max_align_t) unsigned char bootstrapArena[16384];
// Only grows: arena blocks are never handed back, and rawFree ignores them.
size_t bootstrapUsed = 0;

bool inBootstrapArena (const void* pointer) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (pointer);
    return bytes >= bootstrapArena && bytes < bootstrapArena + sizeof (bootstrapArena);
}

void* bootstrapAllocate (size_t size) noexcept
{
    constexpr size_t alignment = alignof (std::max_align_t);
    // Rounds up to a multiple of the alignment: with 16, a request of 20 bytes takes 32. Returns
    // null once the arena would overflow.
    const auto rounded = (size + alignment - 1) / alignment * alignment;

    if (bootstrapUsed + rounded > sizeof (bootstrapArena))
        return nullptr;

    auto* result = bootstrapArena + bootstrapUsed;
    bootstrapUsed += rounded;
    return result;
}

template <typename Function>
Function lookUp (const char* name) noexcept
{
    // RTLD_NEXT finds the next definition after this executable's own, so the hooks reach the C
    // library's functions rather than themselves.
    void* symbol = dlsym (RTLD_NEXT, name);
    Function function = nullptr;
    // The object pointer from dlsym is copied bytewise into the function pointer; the assertion
    // checks the two have the same size.
    static_assert (sizeof (function) == sizeof (symbol));
    std::memcpy (&function, &symbol, sizeof (function));
    return function;
}

void resolve() noexcept
{
    // real is stored whole at the end, so a set real.free means an earlier call finished.
    if (resolving || real.free != nullptr)
        return;

    resolving = true;
    // Filled in a local and stored in one assignment, so hooks running during the lookups still
    // see null pointers and take their fallbacks.
    RealFunctions found;
    found.malloc = lookUp<MallocFunction> ("malloc");
    found.calloc = lookUp<CallocFunction> ("calloc");
    found.realloc = lookUp<ReallocFunction> ("realloc");
    found.posixMemalign = lookUp<PosixMemalignFunction> ("posix_memalign");
    found.alignedAlloc = lookUp<AlignedAllocFunction> ("aligned_alloc");
    found.memalign = lookUp<AlignedAllocFunction> ("memalign");
    found.mutexLock = lookUp<MutexFunction> ("pthread_mutex_lock");
    found.mutexTryLock = lookUp<MutexFunction> ("pthread_mutex_trylock");
    found.mutexUnlock = lookUp<UnlockFunction> ("pthread_mutex_unlock");
    found.semWait = lookUp<SemaphoreFunction> ("sem_wait");
    found.nanosleep = lookUp<NanosleepFunction> ("nanosleep");
    found.clockNanosleep = lookUp<ClockNanosleepFunction> ("clock_nanosleep");
    found.usleep = lookUp<UsleepFunction> ("usleep");
    found.sleep = lookUp<SleepFunction> ("sleep");
    found.yield = lookUp<YieldFunction> ("sched_yield");
    found.free = lookUp<FreeFunction> ("free");
    real = found;
    resolving = false;
}

// Resolved before any other constructor of this executable runs; calls made earlier resolve lazily.
__attribute__ ((constructor (101))) void resolveAtStart()
{
    // Priority 101 is the earliest a program may ask for; readTraceSetting, at 102, runs after it.
    resolve();
}

// With TARNOWICK_PROBE_TRACE set, every counted call prints its stack to stderr, to find it.
bool tracing = false;

__attribute__ ((constructor (102))) void readTraceSetting()
{
    tracing = std::getenv ("TARNOWICK_PROBE_TRACE") != nullptr;

    // backtrace loads its unwinder on first use: done here, not inside a counted call.
    void* frames[4];
    backtrace (frames, 4);
}

// Writes straight to file descriptor 2 with write and backtrace_symbols_fd, which bypass stdio
// buffers; backtrace_symbols_fd does not call malloc.
void trace (const char* what) noexcept
{
    if (! tracing)
        return;

    void* frames[24];
    const auto depth = backtrace (frames, 24);
    const auto length = std::strlen (what);
    [[maybe_unused]] const auto written = write (2, what, length);
    backtrace_symbols_fd (frames, depth, 2);
}

// Counted only while this thread is armed; each allocation is also charged to the innermost lock
// held, which hooksAreLive checks.
void countAllocation() noexcept
{
    if (armed)
    {
        ++tally.allocations;
        tally.attribute (innermostHeldLock(), 1, 0);
        trace ("== allocation on the audio thread\n");
    }
}

void countFree (const void* pointer) noexcept
{
    // Freeing null does nothing, so it is not counted either.
    if (armed && pointer != nullptr)
    {
        ++tally.frees;
        tally.attribute (innermostHeldLock(), 0, 1);
    }
}

void countWait() noexcept
{
    if (armed)
        ++tally.waits;
}

// Called before the real lock, so an attempt counts even when it blocks or, for trylock, fails.
void countLock (const void* mutex) noexcept
{
    if (armed)
    {
        ++tally.locks;
        tally.addLock (mutex, 1);
        trace ("== lock on the audio thread\n");
    }
}

void* rawAllocate (size_t size) noexcept
{
    // The bootstrap arena serves only while malloc has not yet been found, as during resolve's own
    // dlsym calls.
    if (real.malloc == nullptr)
    {
        resolve();

        if (real.malloc == nullptr)
            return bootstrapAllocate (size);
    }

    return real.malloc (size);
}

void rawFree (void* pointer) noexcept
{
    // Arena blocks never came from the C library, so they must not reach its free.
    if (pointer == nullptr || inBootstrapArena (pointer))
        return;

    if (real.free == nullptr)
        resolve();

    if (real.free != nullptr)
        real.free (pointer);
}

void* rawAlignedAllocate (size_t size, size_t alignment) noexcept
{
    if (real.posixMemalign == nullptr)
        resolve();

    void* result = nullptr;
    // posix_memalign needs an alignment that is a multiple of sizeof (void*): an alignment of 4
    // becomes 8 where pointers take 8 bytes. A zero size is raised to 1 for a distinct pointer.
    const auto usable = alignment < sizeof (void*) ? sizeof (void*) : alignment;

    if (real.posixMemalign == nullptr || real.posixMemalign (&result, usable, size == 0 ? 1 : size) != 0)
        return nullptr;

    return result;
}

void* newOrThrow (size_t size)
{
    countAllocation();

    // A zero-size new still returns a distinct, non-null pointer, so one byte is asked for;
    // failure throws bad_alloc as the throwing forms must.
    if (auto* result = rawAllocate (size == 0 ? 1 : size))
        return result;

    throw std::bad_alloc();
}

void* alignedNewOrThrow (size_t size, std::align_val_t alignment)
{
    countAllocation();

    if (auto* result = rawAlignedAllocate (size, static_cast<size_t> (alignment)))
        return result;

    throw std::bad_alloc();
}

// Every form of delete ends here; the size and alignment they carry are not needed, since free
// releases blocks from malloc and posix_memalign alike.
void countedDelete (void* pointer) noexcept
{
    countFree (pointer);
    rawFree (pointer);
}
} // namespace

namespace audioThreadProbe
{
Armed::Armed() noexcept
{
    // Clears the counts and the held-lock stack for this thread only, so locks already held when
    // arming are not on the stack.
    tally = Tally {};
    heldCount = 0;
    armed = true;
}

Armed::~Armed()
{
    // Leaves the thread disarmed whatever it was before the probe.
    armed = false;
}

Tally Armed::take() const noexcept
{
    // Restores the earlier armed state, so calls after take are still counted by the same probe.
    const auto wasArmed = armed;
    armed = false;
    auto copy = tally;
    armed = wasArmed;
    return copy;
}

// Checks that the hooks replaced the library's functions: with them live, one armed block with one
// lock gives exact expected counts.
bool hooksAreLive()
{
    // Through volatile pointers, so that the compiler cannot pair the calls away.
    void* (*volatile allocate) (size_t) = std::malloc;
    void (*volatile release) (void*) = std::free;
    int (*volatile lock) (pthread_mutex_t*) = pthread_mutex_lock;
    int (*volatile unlock) (pthread_mutex_t*) = pthread_mutex_unlock;
    pthread_mutex_t mutex;
    pthread_mutex_init (&mutex, nullptr);

    Tally seen;
    {
        const Armed probe;
        lock (&mutex);
        void* volatile block = allocate (24);
        unlock (&mutex);
        release (block);
        char* volatile bytes = new (std::nothrow) char[3];
        delete[] bytes;
        seen = probe.take();
    }

    pthread_mutex_destroy (&mutex);

    // Two allocations (malloc and new[]) and two frees (free and delete[]); the malloc ran under
    // the mutex, so one allocation is charged to it and the other to no lock, and both frees came
    // after the unlock, so both are charged to no lock. pthread_mutex_init and destroy are not
    // hooked and add nothing.
    return seen.allocations == 2 && seen.frees == 2 && seen.locks == 1 && seen.distinctLocks == 1
        && seen.lockUses[0].mutex == &mutex
        && seen.allocationsUnder (&mutex) == 1 && seen.freesUnder (&mutex) == 0
        && seen.allocationsUnder (nullptr) == 1 && seen.freesUnder (nullptr) == 2;
}
} // namespace audioThreadProbe

//==============================================================================
extern "C"
{
__attribute__ ((visibility ("default"))) void* malloc (size_t size) noexcept
{
    // Counted before forwarding, so a failed allocation still counts.
    countAllocation();
    return rawAllocate (size);
}

// Before the real calloc is known, a count times size that would wrap around size_t gives null
// instead of a too-small arena block.
__attribute__ ((visibility ("default"))) void* calloc (size_t count, size_t size) noexcept
{
    countAllocation();

    if (real.calloc == nullptr)
    {
        resolve();

        if (real.calloc == nullptr)
        {
            // The arena is static storage, so it starts zeroed and is never reused.
            return size != 0 && count > static_cast<size_t> (-1) / size ? nullptr : bootstrapAllocate (count * size);
        }
    }

    return real.calloc (count, size);
}

__attribute__ ((visibility ("default"))) void* realloc (void* pointer, size_t size) noexcept
{
    countAllocation();

    // An arena block moves to a real one; its size was not recorded, so the copy takes the
    // requested size or the rest of the arena, whichever is smaller, and the arena block stays
    // where it is.
    if (inBootstrapArena (pointer))
    {
        auto* moved = rawAllocate (size);
        const auto available = static_cast<size_t> (bootstrapArena + sizeof (bootstrapArena) - static_cast<unsigned char*> (pointer));

        if (moved != nullptr)
            std::memcpy (moved, pointer, size < available ? size : available);

        return moved;
    }

    // A null pointer is never in the arena, so realloc (nullptr, size) goes here and allocates as
    // malloc would.
    if (real.realloc == nullptr)
        resolve();

    return real.realloc (pointer, size);
}

__attribute__ ((visibility ("default"))) void free (void* pointer) noexcept
{
    countFree (pointer);
    rawFree (pointer);
}

__attribute__ ((visibility ("default"))) int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    countAllocation();

    if (real.posixMemalign == nullptr)
        resolve();

    return real.posixMemalign (result, alignment, size);
}

__attribute__ ((visibility ("default"))) void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    countAllocation();

    if (real.alignedAlloc == nullptr)
        resolve();

    return real.alignedAlloc (alignment, size);
}

__attribute__ ((visibility ("default"))) void* memalign (size_t alignment, size_t size) noexcept
{
    countAllocation();

    if (real.memalign == nullptr)
        resolve();

    return real.memalign (alignment, size);
}

__attribute__ ((visibility ("default"))) int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    countLock (mutex);

    if (real.mutexLock == nullptr)
        resolve();

    // Only while the look-up itself runs, with a single thread, is there nothing to call yet.
    const auto result = real.mutexLock != nullptr ? real.mutexLock (mutex) : 0;

    // Recorded as held only when the lock was taken, so a failed attempt leaves the stack as it
    // was.
    if (armed && result == 0)
        noteLocked (mutex);

    return result;
}

__attribute__ ((visibility ("default"))) int pthread_mutex_unlock (pthread_mutex_t* mutex) noexcept
{
    // Unlocking is not counted as a lock; it only pops the mutex from this thread's stack, before
    // the real unlock.
    if (armed)
        noteUnlocked (mutex);

    if (real.mutexUnlock == nullptr)
        resolve();

    return real.mutexUnlock != nullptr ? real.mutexUnlock (mutex) : 0;
}

__attribute__ ((visibility ("default"))) int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    countLock (mutex);

    if (real.mutexTryLock == nullptr)
        resolve();

    const auto result = real.mutexTryLock != nullptr ? real.mutexTryLock (mutex) : 0;

    if (armed && result == 0)
        noteLocked (mutex);

    return result;
}

__attribute__ ((visibility ("default"))) int sem_wait (sem_t* semaphore)
{
    // Blocking on a semaphore and each sleep or yield below count as one wait, with no attribution
    // or trace.
    countWait();

    if (real.semWait == nullptr)
        resolve();

    return real.semWait (semaphore);
}

__attribute__ ((visibility ("default"))) int nanosleep (const timespec* duration, timespec* remaining)
{
    countWait();

    if (real.nanosleep == nullptr)
        resolve();

    return real.nanosleep (duration, remaining);
}

__attribute__ ((visibility ("default"))) int clock_nanosleep (clockid_t clock, int flags, const timespec* duration, timespec* remaining)
{
    countWait();

    if (real.clockNanosleep == nullptr)
        resolve();

    return real.clockNanosleep (clock, flags, duration, remaining);
}

__attribute__ ((visibility ("default"))) int usleep (useconds_t microseconds)
{
    countWait();

    if (real.usleep == nullptr)
        resolve();

    return real.usleep (microseconds);
}

__attribute__ ((visibility ("default"))) unsigned int sleep (unsigned int seconds)
{
    countWait();

    if (real.sleep == nullptr)
        resolve();

    return real.sleep (seconds);
}

__attribute__ ((visibility ("default"))) int sched_yield() noexcept
{
    countWait();

    if (real.yield == nullptr)
        resolve();

    return real.yield();
}
} // extern "C"

//==============================================================================
// Every replaceable form of operator new and delete.
void* operator new (size_t size) { return newOrThrow (size); }
void* operator new[] (size_t size) { return newOrThrow (size); }
void* operator new (size_t size, std::align_val_t alignment) { return alignedNewOrThrow (size, alignment); }
void* operator new[] (size_t size, std::align_val_t alignment) { return alignedNewOrThrow (size, alignment); }

// The nothrow forms return null on failure instead of throwing; zero sizes still ask for one byte.
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return rawAllocate (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return rawAllocate (size == 0 ? 1 : size);
}

// The aligned nothrow forms return whatever rawAlignedAllocate gives, null included.
void* operator new (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    countAllocation();
    return rawAlignedAllocate (size, static_cast<size_t> (alignment));
}

void* operator new[] (size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    countAllocation();
    return rawAlignedAllocate (size, static_cast<size_t> (alignment));
}

void operator delete (void* pointer) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer) noexcept { countedDelete (pointer); }
void operator delete (void* pointer, size_t) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer, size_t) noexcept { countedDelete (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { countedDelete (pointer); }
void operator delete (void* pointer, size_t, std::align_val_t) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer, size_t, std::align_val_t) noexcept { countedDelete (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { countedDelete (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { countedDelete (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { countedDelete (pointer); }
