// Eight oscillators stepped together in the bank give, sample for sample, what each gives alone,
// two lanes a step and, where the processor can, four (AVX2) and eight (AVX-512).
#include "voice/OscillatorBank.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One configuration run through every lane; mode goes to setTrackingMode, and run() only learns
// whether it equals 1.
struct Case
{
    const char* what;
    int mode;
    bool oversampled;
    float width, mix;
};

/** Four voices at different notes, widths and sweeps, so no two lanes run alike. */
void setUp (WaveModOscillator (&oscillators)[OscillatorBank::lanes], const Case& c)
{
    // Each lane gets its own pitch (0.2 + 0.1 × lane), beat and sweep start, so lane 3 has pitch
    // 0.5, beat 0.003 and sweep −12; restart comes after every setting.
    for (int lane = 0; lane < OscillatorBank::lanes; ++lane)
    {
        auto& osc = oscillators[lane];
        osc.setOversampled (c.oversampled);
        osc.setSampleRate (48000.0f);
        osc.setTrackingMode (c.mode);
        osc.setPitch (0.2f + 0.1f * static_cast<float> (lane));
        osc.setWidth (c.width);
        osc.setMix (c.mix);
        osc.setBeat (0.001f * static_cast<float> (lane));
        osc.setSweep (-4.0f * static_cast<float> (lane), 7.0f);
        osc.setSweepIncrement (1.0f / 3000.0f);
        osc.restart();
    }
}

// Bases are 110 × 1.5^lane: 110, 165, 247.5 and 371.25 Hz for lanes 0 to 3. Lane 2 rises by 0.02 %
// a sample for 700 samples, up to about 14 %, then drops back. The index is the absolute sample,
// so the glide carries on across pieces.
float noteHz (int lane, int i)
{
    // the third lane glides; the others hold their notes
    const auto base = 110.0f * std::pow (1.5f, static_cast<float> (lane));
    return lane == 2 ? base * (1.0f + 0.0002f * static_cast<float> (i % 700)) : base;
}
} // namespace

TEST (OscillatorBank, LanesMatchTheOscillatorAlone)
{
    const Case cases[] = {
        { "following the note, oversampled", 1, true, 0.3f, 0.2f },
        { "following the note", 1, false, 0.6f, 0.0f },
        { "fixed pulse, oversampled", 0, true, 0.1f, 0.5f },
        { "ratio pulse", 2, false, 0.4f, 0.3f },
    };

    constexpr auto lanes = OscillatorBank::lanes;

    // A width above what lanesPerStep() reports for this processor is skipped, not failed.
    for (const auto lanesAtOnce : { 2, 4, 8 })
    {
        if (lanesAtOnce > OscillatorBank::lanesPerStep())
            continue;

        for (const auto sinesLater : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + ", lanes a step " + std::to_string (lanesAtOnce)
                          + (sinesLater ? ", generator sines left for the bank from part-way" : ""));

            // Both sets are set up alike: alone ticks one sample at a time as the reference,
            // banked only feeds the bank.
            WaveModOscillator alone[lanes], banked[lanes];
            setUp (alone, c);
            setUp (banked, c);

            OscillatorBank bank;
            bank.setLanesPerStep (lanesAtOnce);
            float largest = 0.0f;
            int mismatches = 0;

            // pieces of uneven length, the states going back to the oscillators between them
            for (int done = 0, piece = 0; done < 6000; done += piece)
            {
                // Lengths stay within 1 .. maxSamples and vary from piece to piece, starting with
                // 1 and then 1 + 7 % maxSamples.
                piece = 1 + (done * 7) % OscillatorBank::maxSamples;

                for (int lane = 0; lane < lanes; ++lane)
                {
                    // Each piece loads the oscillator's state into its lane and stores it back
                    // after run(), so the next piece goes on from where this one ended.
                    bank.load (lane, banked[lane]);

                    // increments up to here, half steps from here on, a different place a lane
                    const auto laterFrom = sinesLater ? (lane * piece) / lanes : piece;

                    for (int i = 0; i < piece; ++i)
                    {
                        if (i == laterFrom)
                            banked[lane].setSinesLater (true);

                        banked[lane].setFrequency (noteHz (lane, done + i));
                        banked[lane].updatePitchAndWidth (0.2f + 0.1f * static_cast<float> (lane), c.width * (1.0f - 0.1f * static_cast<float> (lane)));
                        bank.setInputs (lane, i, banked[lane].nextStepInputs());
                    }

                    // The switch is undone before the next piece, and the bank turns the half
                    // steps from laterFrom to the end into increments.
                    if (laterFrom < piece)
                    {
                        banked[lane].setSinesLater (false);
                        bank.incrementsFromHalfSteps (lane, laterFrom, piece);
                    }
                }

                // All lanes share lane 0's lowpass coefficient.
                bank.run (piece, c.mode == 1, c.oversampled, banked[0].getLowpassCoef());

                for (int lane = 0; lane < lanes; ++lane)
                {
                    bank.store (lane, banked[lane]);

                    for (int i = 0; i < piece; ++i)
                    {
                        alone[lane].setFrequency (noteHz (lane, done + i));
                        alone[lane].updatePitchAndWidth (0.2f + 0.1f * static_cast<float> (lane), c.width * (1.0f - 0.1f * static_cast<float> (lane)));
                        // The reference is built with the same per-sample frequency, pitch and
                        // width calls as the banked side. Outputs are compared with !=, so any
                        // difference in the last bit counts as a mismatch.
                        const auto expected = alone[lane].tick();
                        const auto got = bank.getOutput (lane, i);
                        largest = std::max (largest, std::abs (expected));
                        mismatches += got != expected ? 1 : 0;
                    }
                }
            }

            EXPECT_EQ (mismatches, 0);
            // Without this, two silent outputs would match and pass.
            EXPECT_GT (largest, 0.1f);   // they played something
        }
    }
}

TEST (OscillatorBank, EmptyLanesStaySilentAndLeaveOthersAlone)
{
    WaveModOscillator alone, banked;

    for (auto* osc : { &alone, &banked })
    {
        osc->setSampleRate (48000.0f);
        osc->setTrackingMode (1);
        osc->restart();
    }

    OscillatorBank bank;
    // Only lane 0 holds an oscillator; lanes 1 to 3 are cleared for the same 32 samples that run()
    // covers.
    bank.load (0, banked);

    for (int lane = 1; lane < 4; ++lane)
        bank.clearLane (lane, 32);

    for (int i = 0; i < 32; ++i)
    {
        banked.setFrequency (440.0f);
        bank.setInputs (0, i, banked.nextStepInputs());
    }

    // Tracking mode 1 and no oversampling, matching the settings given to both oscillators.
    bank.run (32, true, false, banked.getLowpassCoef());

    for (int i = 0; i < 32; ++i)
    {
        alone.setFrequency (440.0f);
        EXPECT_EQ (bank.getOutput (0, i), alone.tick()) << i;

        for (int lane = 1; lane < 4; ++lane)
            EXPECT_EQ (bank.getOutput (lane, i), 0.0f) << lane;
    }
}
