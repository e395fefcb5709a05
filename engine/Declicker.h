#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Takes the step out of the output where the whole sound changes at once under held notes
    (a preset load): from the block that starts the new sound, the output moves from the last
    sample played before it into the new sound along a raised-cosine crossfade, per channel.
    Between changes it only remembers the last sample of each block, and leaves the audio as is. */
class Declicker
{
public:
    static constexpr int maxChannels = 2;

    /** fadeSeconds: length of the crossfade into the new sound. */
    void prepare (double sampleRate, double fadeSeconds = defaultFadeSeconds) noexcept;

    /** Forgets what was played: a change before the next block starts from silence, with no fade. */
    void reset() noexcept;

    /** soundChanged: this block is the first to carry (some of) the new sound. A change during a
        running fade starts again from where the output is. */
    void process (juce::AudioBuffer<float>& buffer, bool soundChanged) noexcept;

    bool isFading() const noexcept { return fadePosition < fadeLength; }

    static constexpr double defaultFadeSeconds = 0.03;

private:
    std::array<float, maxChannels> lastOutput {}, held {};
    int fadeLength = 0;
    int fadePosition = 0;
    bool hasPlayed = false;
};
