// Scanning and filtering a preset library of 1,000 and 5,000 files.
#include "BenchSupport.h"
#include "PresetLibrary.h"

#include "presets/PresetManager.h"

namespace
{
using namespace bench;

// Times a full rescan of a folder holding range(0) files, fixed at three iterations, since every
// rescan reads every file.
void scanLibrary (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto& folder = libraryOf (static_cast<int> (state.range (0)));
    PlainSynthAudioProcessor processor;
    kestrune::PresetManager manager (processor.parameterTree, { folder, {} });

    for (auto _ : state)
        manager.rescan();

    // Reports the file count as a counter beside the timings.
    state.counters["presets"] = static_cast<double> (state.range (0));
}

// Scans once before the timed loop, so the loop measures filtering alone.
void filterLibrary (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto& folder = libraryOf (static_cast<int> (state.range (0)));
    PlainSynthAudioProcessor processor;
    kestrune::PresetManager manager (processor.parameterTree, { folder, {} });
    manager.scanPresets();
    auto flip = false;

    for (auto _ : state)
    {
        kestrune::PresetFilter filter;
        // Alternates each iteration between a two-type filter and no type filter, so no two
        // consecutive setFilter calls receive the same filter.
        filter.types = (flip = ! flip) ? std::set<juce::String> { "Pad", "Bass" } : std::set<juce::String> {};
        filter.authors = { "Tomas Reed" };
        manager.setFilter (filter);
        // Reading the visible count keeps the filtered result from being optimised away.
        benchmark::DoNotOptimize (manager.getVisiblePresets().size());
    }
}
} // namespace

BENCHMARK (scanLibrary)->ArgName ("files")->Arg (1000)->Arg (5000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (filterLibrary)->ArgName ("files")->Arg (1000)->Arg (5000)->Unit (benchmark::kMillisecond);
