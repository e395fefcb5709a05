// Voices rendered together in the bank give, sample for sample, what each gives rendered alone:
// full and part-filled groups, the 2B filter in every mode, the saturator switched on and off,
// the LFO on every target, the three tracking modes, and voices that fall silent at different
// samples within a piece.
#include "voice/SynthVoiceBank.h"

#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int voiceCount = 11;  // a full group of eight and one of three
constexpr int blockSize = 300;  // pieces of the bank's length and shorter ones
constexpr int blocks = 48;

struct Case
{
    const char* what;
    int filterMode;
    bool saturation;
    int lfoWave;
    int trackingMode = 1;
    bool staggered = false;   // voice v starts at block v, while the others already play
};

VoiceSettings settingsFor (const Case& c)
{
    VoiceSettings s;

    for (size_t i = 0; i < s.keyGainTable.size(); ++i)
        s.keyGainTable[i] = 1.0f - static_cast<float> (i) / 127.0f;

    s.filterMode = c.filterMode;
    s.saturation = c.saturation;
    s.voiceGain = 2.0f;   // loud enough for the saturator to bend it
    s.lfoWave = c.lfoWave;
    s.trackingMode = c.trackingMode;
    s.lfoRate = 5.0f;
    s.pitchDepth = 0.3f;
    s.depth2 = 0.25f;
    s.mixDepth = 0.3f;
    s.baseMix = 0.2f;
    s.gainDepth = 0.25f;
    s.shiftDepth = 0.5f;
    s.release = 0.01f;
    return s;
}

using Voices = std::array<std::unique_ptr<SynthVoiceMPE>, voiceCount>;

Voices makeVoices (const VoiceSettings& settings)
{
    Voices voices;

    for (auto& voice : voices)
    {
        voice = std::make_unique<SynthVoiceMPE>();
        voice->prepareVoice (rate, blockSize, 2, false);
        voice->applySettings (settings);
    }

    return voices;
}

void startNote (SynthVoiceMPE& voice, int v)
{
    voice.setCurrentlyPlayingNote (juce::MPENote (1, 36 + 7 * v, juce::MPEValue::from7BitInt (60 + 6 * v),
                                                  juce::MPEValue::centreValue(), juce::MPEValue::centreValue(),
                                                  juce::MPEValue::centreValue()));
    voice.noteStarted();
}

/** Both channels of every block, rendered by the bank or one voice at a time; voice v is
    released before block 10 + 3v, so they end at different samples. The saturator is switched
    over from block 6 on: each voice takes it at its own next downward zero crossing; the
    filters' shift moves from block 8 on. */
std::vector<float> render (Voices& voices, VoiceSettings settings, bool staggered, bool together, int lanesAtOnce = 4)
{
    SynthVoiceBank bank;
    bank.setLanesPerStep (lanesAtOnce);
    std::vector<float> out;

    for (int block = 0; block < blocks; ++block)
    {
        std::vector<gin::SynthesiserVoice*> active;

        if (block == 6)
            settings.saturation = ! settings.saturation;

        if (block == 8)
            settings.shiftRatio = 1.5f;   // the filters' shift glides for a while

        for (int v = 0; v < voiceCount; ++v)
        {
            auto& voice = *voices[static_cast<size_t> (v)];
            voice.applySettings (settings);

            if (block == (staggered ? v : 0))
                startNote (voice, v);

            if (block == 10 + 3 * v)
                voice.noteStopped (true);

            if (voice.isActive())
                active.push_back (&voice);
        }

        juce::AudioBuffer<float> buffer (2, blockSize + 17);
        buffer.clear();

        // from a sample inside the buffer, as between two events
        if (together)
            bank.render (active.data(), static_cast<int> (active.size()), buffer, 17, blockSize);
        else
            for (auto* voice : active)
                voice->renderNextBlock (buffer, 17, blockSize);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto part = measure::samples (buffer, channel);
            out.insert (out.end(), part.begin(), part.end());
        }
    }

    return out;
}
} // namespace

TEST (SynthVoiceBank, VoicesSoundAsRenderedOneByOne)
{
    const Case cases[] = {
        { "no filter, LFO sine", 0, false, 1 },
        { "filter mode 1, saturator, LFO triangle", 1, true, 2 },
        { "filter mode 2, LFO square", 2, false, 3 },
        { "filter mode 3, saturator, LFO sine", 3, true, 1 },
        { "filter mode 1, LFO off", 1, false, 0 },
        { "pulse clock at a fixed rate, LFO triangle", 0, false, 2, 0 },
        { "pulse clock by the ratio table, filter mode 2, LFO sine", 2, false, 1, 2 },
        { "notes started one after another, filter mode 1, LFO sine", 1, false, 1, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto settings = settingsFor (c);
        auto alone = makeVoices (settings);
        const auto expected = render (alone, settings, c.staggered, false);
        EXPECT_GT (measure::rms (expected), 0.01);   // they played

        // eight lanes a step (where the processor has AVX-512), four (with AVX2) and two
        for (const auto lanesAtOnce : { 8, 4, 2 })
        {
            SCOPED_TRACE (testing::Message() << lanesAtOnce << " lanes a step");
            auto banked = makeVoices (settings);
            const auto got = render (banked, settings, c.staggered, true, lanesAtOnce);

            ASSERT_EQ (got.size(), expected.size());
            EXPECT_TRUE (got == expected) << "largest difference " << measure::differenceDb (got, expected) << " dB";

            for (const auto& voice : banked)
                EXPECT_FALSE (voice->isActive());   // and all fell silent within the render
        }
    }
}
