// Random sounds held at several block sizes, oversampled and not: does anything run away, turn
// into not-a-number, sit at full scale or depend on the host's block size? Not part of the test
// run (about half an hour for the full sweep); the test suite plays a few of the same sets.
//
//   tarnowick_stability_sweep [--sets 300] [--seconds 6] [--seed 1] [--blocks 16,32,64,512]
//
// Prints one line per set that fails, then the totals; the exit status is 1 when any failed.

#include "engine/PlainSynthAudioProcessor.h"
#include "support/RandomSound.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
struct Options
{
    int sets = 300;
    double seconds = 6.0;
    int seed = 1;
    std::vector<int> blocks { 16, 32, 64, 512 };
};

Options parse (int argc, char** argv)
{
    Options options;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String name (argv[i]), value (argv[i + 1]);

        if (name == "--sets")
            options.sets = value.getIntValue();
        else if (name == "--seconds")
            options.seconds = value.getDoubleValue();
        else if (name == "--seed")
            options.seed = value.getIntValue();
        else if (name == "--blocks")
        {
            options.blocks.clear();

            for (const auto& block : juce::StringArray::fromTokens (value, ",", ""))
                options.blocks.push_back (block.getIntValue());
        }
    }

    return options;
}

juce::String describe (const randomSound::Sound& sound)
{
    juce::String text;

    for (size_t i = 0; i < sound.values.size(); ++i)
        text << " --set " << parameterTable[i].id << "=" << juce::String (sound.values[i], 6);

    return text;
}
} // namespace

int main (int argc, char** argv)
{
    // A home of its own: the instrument fills an empty preset folder when it starts.
    const auto home = juce::File::createTempFile ("tarnowick-sweep-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const juce::ScopedJuceInitialiser_GUI initialiser;
    const auto options = parse (argc, argv);
    int failed = 0, renders = 0;
    float worstGrowth = -1000.0f;
    int longestRun = 0;

    for (int set = 0; set < options.sets; ++set)
    {
        const auto sound = randomSound::make (options.seed * 100003 + set, set % 2 == 1);

        for (const auto oversampled : { false, true })
        {
            std::vector<float> firstRender;

            for (const auto block : options.blocks)
            {
                const auto measured = randomSound::playHeldChord (sound, oversampled, block, options.seconds, firstRender);
                ++renders;
                // what the checks judge: runs where the sound itself stays below full scale, growth
                // where a steady note should be steady
                if (measured.firstSecondPeak < 1.0f)
                    longestRun = std::max (longestRun, measured.longestFullScaleRun);

                if (measured.growthMeaningful)
                    worstGrowth = std::max (worstGrowth, measured.growthDecibels);

                if (const auto fault = measured.fault(); fault.isNotEmpty())
                {
                    ++failed;
                    std::printf ("set %d, oversampled %d, block %d: %s\n  %s\n", set, oversampled ? 1 : 0, block,
                                 fault.toRawUTF8(), describe (sound).toRawUTF8());
                }
            }
        }
    }

    std::printf ("%d renders of %d sets: %d failed; longest full-scale run %d samples, worst growth %.2f dB (where judged)\n",
                 renders, options.sets, failed, longestRun, static_cast<double> (worstGrowth));
    home.deleteRecursively();
    return failed > 0 ? 1 : 0;
}
