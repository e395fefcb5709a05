#pragma once

#include "BandPassBank.h"
#include "ControlBank.h"
#include "FinishRows.h"
#include "OscillatorBank.h"
#include "SynthVoiceMPE.h"
#include "Synthesiser.h"

/** Renders the active voices eight at a time, their oscillators stepped together in an
    OscillatorBank, their control side by side in a ControlBank while the LFO moves them and,
    with the 2B filter fully in, four at a time their filter inputs, band-pass pairs
    (BandPassBank) and the end of the chain together; envelope and LFO stay with each voice. The voices sound exactly as
    rendered one by one. All voices must be SynthVoiceMPE objects. */
class SynthVoiceBank : public gin::Synthesiser::GroupRenderer
{
public:
    void render (gin::SynthesiserVoice* const* activeVoices, int count, juce::AudioBuffer<float>& buffer,
                 int startSample, int numSamples) noexcept override;

    /** 8, 4 (where the processor can) or 2 lanes a step, as OscillatorBank::setLanesPerStep(). */
    void setLanesPerStep (int lanesAtOnce) noexcept { bank.setLanesPerStep (lanesAtOnce); }

private:
    void renderGroup (SynthVoiceMPE* const* group, int count, juce::AudioBuffer<float>& buffer,
                      int startSample, int numSamples) noexcept;

    static bool filtersCanShare (SynthVoiceMPE* const* group, int count) noexcept;
    // Four voices' filter inputs (from the oscillator bank's lane firstLane on) into the filter
    // bank of their part of the group, and the end of their chain from its output.
    void prepareFilters (SynthVoiceMPE* const* group, int count, int firstLane, const int* played, int longest,
                         int part) noexcept;
    void filterInputsTogether (SynthVoiceMPE* const* group, int count, int firstLane, const int* played, int longest,
                               int part) noexcept;
    void loadFinish (SynthVoiceMPE* const* group, int count, const int* played, int part) noexcept;
    void storeFinish (SynthVoiceMPE* const* group, int count, int part) noexcept;

    OscillatorBank bank;
    ControlBank controlBank;
    BandPassBank filterBanks[OscillatorBank::lanes / BandPassBank::lanes];
    float ampsOf[OscillatorBank::lanes / BandPassBank::lanes][BandPassBank::maxRun * BandPassBank::lanes] {};
    FinishRows finish {};   // the filters' inputs before their gain, [sample × lanes + lane]
};
