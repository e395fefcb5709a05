// What an open editor costs while it sits on screen: the instrument's editor beside the
// framework's generic editor of the same processor, in one run. Each case shows the editor in
// a desktop window, runs the audio in real time on a thread of its own (blocks of 512 at
// 48 kHz, paced by the clock) and pumps the message loop for the given time. The figure is the
// process's CPU time outside the audio thread, as a percentage of one core: the editor's
// timers, painting and whatever the framework does for them.
//
//   xvfb-run -a tarnowick_editor_bench [--seconds 30] [--case idle|playing|hidden]
//
// Cases: idle (the audio runs, no note), playing (a held chord with the LFO moving, so the
// meter and the LFO lights move) and hidden (playing, with the window hidden).
#include "BareDisplay.h"
#include "BenchSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <iostream>
#include <thread>
#include <time.h>

namespace juce
{
// The framework's own step of its dispatch loop; its public loops need modal loops enabled.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
double cpuSeconds (clockid_t clock)
{
    timespec now {};
    clock_gettime (clock, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

/** Plays the processor in real time on its own thread, and counts its own CPU time. */
class RealTimeAudio
{
public:
    RealTimeAudio (PlainSynthAudioProcessor& processorToRun, bool holdChord)
        : processor (processorToRun), chord (holdChord), thread ([this] { run(); })
    {
    }

    ~RealTimeAudio()
    {
        stop = true;
        thread.join();
    }

    double cpuSecondsSoFar() const { return audioCpuSeconds.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, bench::blockSize);
        const auto blockDuration = std::chrono::duration<double> (bench::blockSize / bench::sampleRate);
        auto nextBlock = std::chrono::steady_clock::now();
        auto midi = chord ? bench::chord (4) : juce::MidiBuffer();

        while (! stop)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();
            audioCpuSeconds = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);

            nextBlock += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockDuration);
            std::this_thread::sleep_until (nextBlock);
        }
    }

    PlainSynthAudioProcessor& processor;
    bool chord;
    std::atomic<bool> stop { false };
    std::atomic<double> audioCpuSeconds { 0.0 };
    std::thread thread;
};

/** Runs the message loop as an application's would: asleep until a message comes. A slow
    heartbeat wakes it to see the time; polling instead would cost more than an idle editor. */
void pumpMessages (double seconds)
{
    struct Heartbeat : juce::Timer
    {
        void timerCallback() override {}
    } heartbeat;

    heartbeat.startTimer (100);
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

enum class Case
{
    idle,
    playing,
    hidden
};

const char* caseName (Case which)
{
    switch (which)
    {
        case Case::idle:    return "idle";
        case Case::playing: return "playing";
        case Case::hidden:  return "hidden";
    }

    return "";
}

/** Percentage of one core spent outside the audio thread while the editor was open. */
double measure (bool ownEditor, Case which, double seconds)
{
    PlainSynthAudioProcessor processor;
    processor.prepareToPlay (bench::sampleRate, bench::blockSize);

    if (which != Case::idle)
    {
        bench::setParameter (processor, Param::lfowave, 0.5f);
        bench::setParameter (processor, Param::lforate, 0.5f);
        bench::setParameter (processor, Param::lfoend, 0.2f);
        bench::setParameter (processor, Param::lfomix, 0.5f);
        bench::setParameter (processor, Param::lfovolume, 0.5f);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (ownEditor ? processor.createEditorIfNeeded()
                                                                  : new juce::GenericAudioProcessorEditor (processor));
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessages (1.0); // first paints and settling are not what an open window costs

    if (which == Case::hidden)
    {
        editor->setVisible (false);
        pumpMessages (0.2);
    }

    double spent = 0.0;
    {
        RealTimeAudio audio (processor, which != Case::idle);
        pumpMessages (0.5);
        const auto processBefore = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
        const auto audioBefore = audio.cpuSecondsSoFar();
        pumpMessages (seconds);
        spent = (cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processBefore) - (audio.cpuSecondsSoFar() - audioBefore);
    }

    if (ownEditor)
        processor.editorBeingDeleted (editor.get());

    editor.reset();
    processor.releaseResources();
    return 100.0 * spent / seconds;
}
} // namespace

int main (int argc, char* argv[])
{
    double seconds = 30.0;
    juce::String onlyCase;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument == "--seconds" && i + 1 < argc)
            seconds = juce::jmax (1.0, juce::String (argv[++i]).getDoubleValue());
        else if (argument == "--case" && i + 1 < argc)
            onlyCase = argv[++i];
        else
        {
            std::cerr << "usage: tarnowick_editor_bench [--seconds 30] [--case idle|playing|hidden]   (needs a display: xvfb-run -a)\n";
            return 2;
        }
    }

    const BareDisplayAtoms atoms;
    const juce::ScopedJuceInitialiser_GUI gui;

    if (! atoms.displayAvailable())
    {
        std::cerr << "tarnowick_editor_bench: no display; run it under xvfb-run -a\n";
        return 1;
    }

    std::cout << "CPU outside the audio thread, % of one core, over " << seconds << " s a case\n";
    std::cout << "case       ours    generic  ours/generic\n";

    for (const auto which : { Case::idle, Case::playing, Case::hidden })
    {
        if (onlyCase.isNotEmpty() && onlyCase != caseName (which))
            continue;
        std::cerr << caseName (which) << "...\n";
        const auto reference = measure (false, which, seconds);
        const auto ours = measure (true, which, seconds);
        std::cout << juce::String (caseName (which)).paddedRight (' ', 9)
                  << juce::String (ours, 2).paddedLeft (' ', 6) << "  "
                  << juce::String (reference, 2).paddedLeft (' ', 8) << "  "
                  << juce::String (reference > 0.0 ? ours / reference : 0.0, 2).paddedLeft (' ', 12) << "\n";
    }

    return 0;
}
