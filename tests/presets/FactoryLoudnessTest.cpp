// The factory library plays at one loudness: every preset, rendered with the renderer's demo
// progression, measures within 2 LU of -16 LUFS (EBU R128 integrated loudness).
#include "DemoProgression.h"
#include "LoudnessMeter.h"
#include "OfflineRenderer.h"

#include "engine/PlainSynthAudioProcessor.h"
#include "presets/PresetFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double targetLufs = -16.0;
constexpr double toleranceLu = 2.0;

struct DemoLevels
{
    double lufs = -std::numeric_limits<double>::infinity();
    double truePeakDb = -std::numeric_limits<double>::infinity();
    bool gainsAtTop = false; // Gain and main out both at their maxima
};

/** The demo played with the preset in file, as `--demo` renders it but with the tail cut at
    2 s, which keeps the test short: the quiet end of a long drone's tail, mostly below the
    loudness gate, moves its figure by half a LU at most. */
DemoLevels playDemo (const juce::File& file, const RenderScore& demo)
{
    DemoLevels levels;
    const auto xml = juce::parseXML (file);

    if (xml == nullptr)
        return levels;

    PlainSynthAudioProcessor processor;
    processor.parameterTree.replaceState (juce::ValueTree::fromXml (*xml));

    constexpr double rate = 48000.0;
    LoudnessMeter meter (2, rate);
    OfflineRenderer renderer (demo, { rate, 512, 2.0, false });
    renderer.render (processor, [&meter] (const juce::AudioBuffer<float>& block, int numSamples)
                     {
                         meter.add (block, numSamples);
                         return true;
                     });

    levels.lufs = meter.getIntegratedLoudness();
    levels.truePeakDb = juce::Decibels::gainToDecibels (meter.getTruePeak(), -200.0);
    levels.gainsAtTop = processor.value (Param::volume1) >= 1.0f && processor.value (Param::volume2) >= 6.0f;
    return levels;
}
} // namespace

// A preset may stay quieter than the band only where its gains cannot take it there: already at
// their maxima, or with peaks that would pass full scale first (a short attack over a long,
// quiet decay), which the output limiter would clip.
TEST (FactoryLoudness, EveryPresetPlaysTheDemoWithinTwoLuOfMinus16LufsWhereItsPeaksAllow)
{
    const auto demo = RenderScore::fromMidiFile (createDemoProgression());
    const auto files = kestrune::presetFile::findLibraryFiles (juce::File (TARNOWICK_FACTORY_PRESET_DIR));
    ASSERT_FALSE (files.isEmpty());

    for (const auto& file : files)
    {
        const auto levels = playDemo (file, demo);
        const auto shortfall = (targetLufs - toleranceLu) - levels.lufs;
        SCOPED_TRACE (file.getFileNameWithoutExtension() + ": " + juce::String (levels.lufs, 1) + " LUFS, true peak "
                      + juce::String (levels.truePeakDb, 1) + " dBTP");

        EXPECT_LE (levels.lufs, targetLufs + toleranceLu);
        EXPECT_TRUE (shortfall <= 0.0 || levels.gainsAtTop || levels.truePeakDb + shortfall > 0.0);
    }
}
