/*
 * Tests the declicker, which on a block flagged as changed fades from its last output into the new
 * audio over a fixed time. play feeds a signal in 256-sample stereo blocks at 48 kHz, with the
 * right channel inverted. It checks that both channels are treated alike and keeps the left one.
 * Exact comparisons then show that the signal is untouched without a change, that the fade has no
 * jump and is half done at its middle, that the input returns unchanged once the fade ends, and
 * that reset drops the last output.
 */
#include "engine/Declicker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

using Signal = std::function<float (int)>;

/** Plays signal through the declicker in blocks; changeAt lists the blocks flagged as changed. */
std::vector<float> play (Declicker& declicker, const Signal& signal, int numBlocks, std::initializer_list<int> changeAt)
{
    std::vector<float> out;
    juce::AudioBuffer<float> block (2, blockSize);

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
            for (int channel = 0; channel < 2; ++channel)
                block.setSample (channel, i, (channel == 0 ? 1.0f : -1.0f) * signal (b * blockSize + i));

        // A block counts as changed when its index appears in changeAt.
        declicker.process (block, std::find (changeAt.begin(), changeAt.end(), b) != changeAt.end());

        for (int i = 0; i < blockSize; ++i)
        {
            // The right input is the left negated, so this equality shows that the declicker gave
            // both channels the same treatment.
            EXPECT_EQ (block.getSample (1, i), -block.getSample (0, i)) << "channels faded apart at " << b * blockSize + i;
            out.push_back (block.getSample (0, i));
        }
    }

    return out;
}

// Largest absolute difference between neighbouring samples; 0 for fewer than two samples.
float largestStep (const std::vector<float>& x)
{
    float largest = 0.0f;

    for (size_t i = 1; i < x.size(); ++i)
        largest = std::max (largest, std::abs (x[i] - x[i - 1]));

    return largest;
}

float sine (int i, double hz, float level) { return level * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / rate)); }
} // namespace

TEST (Declicker, LeavesTheAudioAloneWithoutAChangeOrBeforeAnythingPlayed)
{
    const Signal tone = [] (int i) { return sine (i, 440.0, 0.8f); };

    // A change flagged in block 0 has no earlier output to fade from, so both runs must equal the
    // tone exactly.
    for (const bool changeFirst : { false, true })
    {
        Declicker declicker;
        declicker.prepare (rate);
        const auto out = play (declicker, tone, 20, changeFirst ? std::initializer_list<int> { 0 } : std::initializer_list<int> {});

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], tone (static_cast<int> (i))) << "sample " << i << (changeFirst ? " (change before any audio)" : "");
    }
}

TEST (Declicker, StepsIntoTheNewSoundWithoutAJumpAndThenPassesItUnchanged)
{
    // A quiet low tone that jumps to a loud one with an offset: the worst a load can do.
    struct Case
    {
        const char* name;
        std::initializer_list<int> changeAt; // blocks flagged as changed
        int secondStepBlock;                 // -1: the new sound arrives at once
    };

    const Case cases[] = {
        { "one block", { 4 }, -1 },
        { "seen across two blocks", { 4, 5 }, 5 },
        { "flagged again while fading", { 4, 5, 6 }, 6 },
    };

    for (const auto& c : cases)
    {
        const auto firstChange = 4 * blockSize;
        // With secondStepBlock -1 the sound jumps once, at sample 1024; otherwise it steps again
        // at that block's first sample.
        const auto secondChange = c.secondStepBlock < 0 ? firstChange : c.secondStepBlock * blockSize;
        const Signal sound = [&] (int i)
        {
            if (i < firstChange)
                return sine (i, 110.0, 0.1f);
            if (i < secondChange)
                return -0.4f + sine (i, 220.0, 0.3f);
            return 0.7f + sine (i, 220.0, 0.2f);
        };

        Declicker declicker;
        declicker.prepare (rate);
        const auto out = play (declicker, sound, 30, c.changeAt);

        // The tones' own steepest steps are about 0.01; a raised cosine over 30 ms moving 1.0 steps by 0.0011.
        EXPECT_LT (largestStep (out), 0.012f) << c.name;

        // The fade is timed from the last step. In the third case the flag at block 6 restarts the
        // fade at sample 1536, so it ends defaultFadeSeconds later than a fade from block 4 would.
        const auto fadeEnd = secondChange + static_cast<int> (rate * Declicker::defaultFadeSeconds);
        EXPECT_FALSE (declicker.isFading()) << c.name;

        for (auto i = static_cast<size_t> (fadeEnd + 1); i < out.size(); ++i)
            ASSERT_EQ (out[i], sound (static_cast<int> (i))) << c.name << ": still changed at " << i;

        // Halfway through the fade the new sound is half there.
        const auto middle = secondChange + (fadeEnd - secondChange) / 2;
        // Halfway through, the output should be the average of the last sample before the step and
        // the new sound, to within 0.02.
        EXPECT_NEAR (out[static_cast<size_t> (middle)], 0.5f * (out[static_cast<size_t> (secondChange - 1)] + sound (middle)), 0.02f) << c.name;
    }
}

TEST (Declicker, ResetForgetsTheLastOutput)
{
    Declicker declicker;
    declicker.prepare (rate);
    play (declicker, [] (int) { return 0.9f; }, 2, {});
    // After a constant 0.9, reset must leave nothing to fade from, so the flagged first block
    // starts exactly at -0.5.
    declicker.reset();

    const Signal next = [] (int) { return -0.5f; };
    const auto out = play (declicker, next, 2, { 0 });
    EXPECT_EQ (out.front(), -0.5f);
    EXPECT_FALSE (declicker.isFading());
}
