/*
 * Shared settings and helpers for the benchmarks: a fixed 48 kHz rate and 512-sample block,
 * setting a processor parameter by its plain value, a chord of note-ons, and counters that turn
 * timed iterations into real-time figures.
 */
#pragma once

#include "engine/PlainSynthAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace bench
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;

inline void setParameter (PlainSynthAudioProcessor& processor, Param::Index index, float plainValue)
{
    auto* parameter = processor.getParameters()[index];
    // The host side takes normalised values, so the plain value is first mapped through the
    // parameter's own range.
    parameter->setValueNotifyingHost (static_cast<juce::RangedAudioParameter*> (parameter)->convertTo0to1 (plainValue));
}

inline juce::MidiBuffer chord (int numNotes)
{
    juce::MidiBuffer midi;

    for (int i = 0; i < numNotes; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, 0.8f), 0);

    return midi;
}

/** "x_realtime": seconds of audio per second of CPU; "cpu_per_audio_s": its inverse. */
inline void addRealTimeCounters (benchmark::State& state, int samplesPerIteration = blockSize)
{
    // 512 / 48000 ≈ 0.0107 s of audio per iteration; the rate counter multiplies this by the
    // iteration count and divides by the elapsed time.
    const auto audioSecondsPerIteration = samplesPerIteration / sampleRate;
    state.counters["x_realtime"] = benchmark::Counter (audioSecondsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cpu_per_audio_s"] = benchmark::Counter (audioSecondsPerIteration,
                                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace bench
