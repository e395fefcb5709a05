#pragma once

#include <array>
#include <cstdint>

/** Counts what the audio thread must never do: allocate, free, wait or sleep, and which mutexes
    it locks. The memory, lock and sleep functions of the whole process are replaced in this
    test executable; they count only on a thread that armed the probe, so the message thread
    and the test's own bookkeeping are never counted. The hooks themselves never allocate. */
namespace audioThreadProbe
{
struct LockUse
{
    const void* mutex = nullptr;
    std::int64_t count = 0;
};

/** Allocations and frees made while a given mutex was the innermost one held (null: none). */
struct Attribution
{
    const void* innermostLock = nullptr;
    std::int64_t allocations = 0;
    std::int64_t frees = 0;
};

struct Tally
{
    std::int64_t allocations = 0; // malloc family and every operator new
    std::int64_t frees = 0;       // free and operator delete of a non-null pointer
    std::int64_t waits = 0;       // sleeps, yields and semaphore waits
    std::int64_t locks = 0;       // mutex lock and try-lock calls
    static constexpr int maximumLocks = 32;
    std::array<LockUse, maximumLocks> lockUses {};
    int distinctLocks = 0;
    bool tooManyLocks = false;    // more distinct mutexes than lockUses or attributions can hold
    std::array<Attribution, maximumLocks> attributions {};
    int distinctAttributions = 0;

    Tally& operator+= (const Tally& other) noexcept;
    void addLock (const void* mutex, std::int64_t count) noexcept;
    void attribute (const void* innermostLock, std::int64_t allocationCount, std::int64_t freeCount) noexcept;

    /** Allocations (or frees) made with this mutex as the innermost lock held. */
    std::int64_t allocationsUnder (const void* mutex) const noexcept;
    std::int64_t freesUnder (const void* mutex) const noexcept;
};

/** Counts on the calling thread for its lifetime; take() reads what was counted so far. */
class Armed
{
public:
    Armed() noexcept;
    ~Armed();

    Armed (const Armed&) = delete;
    Armed& operator= (const Armed&) = delete;

    Tally take() const noexcept;
};

/** False when the replaced functions are not the ones the process calls (a sanitizer runtime,
    for one, brings its own): then nothing would be counted. */
bool hooksAreLive();
} // namespace audioThreadProbe
