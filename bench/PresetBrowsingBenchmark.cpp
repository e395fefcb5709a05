// Browsing the library as a user does, with the toolbar and the open browser following every
// step: the worst single step through 1,000 presets with next and previous, and the worst
// opening of the browser on 5,000 presets. Goal: no step or opening above 50 ms.
#include "BenchSupport.h"
#include "PresetLibrary.h"

#include "presets/ui/PresetsToolbar.h"

#include <chrono>

#include <time.h>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** CPU time of this thread: on a shared machine the wall clock also counts other processes. */
double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1000.0 + static_cast<double> (now.tv_nsec) / 1.0e6;
}

/** A window with the toolbar at its bottom, over a library of the given size. */
struct BrowsingWindow
{
    explicit BrowsingWindow (int presetCount)
        : manager (processor.parameterTree, { bench::libraryOf (presetCount), {} }),
          toolbar (manager, &processor.undoManager)
    {
        manager.rescan();
        window.setSize (1165, 559);
        window.addAndMakeVisible (toolbar);
        toolbar.setBounds (470, 439, 688, 35);
    }

    /** Draws what a screen would show after the change, into one buffer kept as a window's is. */
    void paint()
    {
        juce::Graphics g (screen);
        window.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (screen.getPixelAt (0, 0));
    }

    PlainSynthAudioProcessor processor;
    kestrune::PresetManager manager;
    juce::Component window;
    kestrune::PresetsToolbar toolbar;
    juce::Image screen { juce::Image::ARGB, 1165, 559, true };
};

void stepThroughPresets (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    BrowsingWindow browsing (1000);
    browsing.toolbar.getPresetsPanel().togglePanel(); // the table follows each step
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    double worst = 0.0, worstCpu = 0.0;
    int worstCpuStep = 0;
    std::vector<double> steps;

    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
        {
            const auto start = Clock::now();
            const auto startCpu = threadCpuMilliseconds();

            if (i % 4 == 3)
                browsing.manager.selectPrevious();
            else
                browsing.manager.selectNext();

            browsing.paint();
            steps.push_back (millisecondsSince (start));
            worst = std::max (worst, steps.back());
            if (const auto cpu = threadCpuMilliseconds() - startCpu; cpu > worstCpu)
            {
                worstCpu = cpu;
                worstCpuStep = i;
            }
        }
    }

    // The worst step on a busy machine is often another process's time: the 99th percentile
    // shows whether the slow steps are ours.
    std::sort (steps.begin(), steps.end());
    state.counters["worst_step_ms"] = worst;
    state.counters["worst_step_cpu_ms"] = worstCpu;
    state.counters["worst_cpu_step"] = worstCpuStep;
    state.counters["p99_step_ms"] = steps[steps.size() * 99 / 100];
    state.counters["median_step_ms"] = steps[steps.size() / 2];
}

void openBrowser (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    BrowsingWindow browsing (static_cast<int> (state.range (0)));
    auto& panel = browsing.toolbar.getPresetsPanel();
    double worst = 0.0, worstCpu = 0.0;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        const auto startCpu = threadCpuMilliseconds();
        panel.togglePanel();
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
        browsing.paint();
        worst = std::max (worst, millisecondsSince (start));
        worstCpu = std::max (worstCpu, threadCpuMilliseconds() - startCpu);

        panel.togglePanel();
    }

    state.counters["worst_opening_ms"] = worst;
    state.counters["worst_opening_cpu_ms"] = worstCpu;
}
} // namespace

BENCHMARK (stepThroughPresets)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (openBrowser)->ArgName ("files")->Arg (5000)->Unit (benchmark::kMillisecond)->Iterations (20);
