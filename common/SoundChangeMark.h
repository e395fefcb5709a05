#pragma once

#include <atomic>
#include <cstdint>

/** Tells the audio thread that the whole sound is being replaced (a preset load, a host state
    restore) without a lock: the count is odd while the parameters are being written and moves
    on by two with every replacement. Written on the message thread, read on the audio thread. */
class SoundChangeMark
{
public:
    /** Held around the writing of the new parameter values. */
    class Scope
    {
    public:
        explicit Scope (SoundChangeMark& markToMove) noexcept : mark (markToMove) { mark.count.fetch_add (1); }
        ~Scope() { mark.count.fetch_add (1); }

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        SoundChangeMark& mark;
    };

    /** Read after the block's parameter values: the fence makes a new value seen there imply
        the mark that was set before it was written. */
    std::uint32_t read() const noexcept
    {
        std::atomic_thread_fence (std::memory_order_acquire);
        return count.load();
    }

    static bool isChanging (std::uint32_t value) noexcept { return (value & 1u) != 0; }

private:
    std::atomic<std::uint32_t> count { 0 };
};
