#include "SynthVoiceBank.h"

#include <algorithm>

static_assert (BandPassBank::lanes == OscillatorBank::lanes && BandPassBank::maxRun >= OscillatorBank::maxSamples);

void SynthVoiceBank::render (gin::SynthesiserVoice* const* activeVoices, int count, juce::AudioBuffer<float>& buffer,
                             int startSample, int numSamples) noexcept
{
    constexpr auto lanes = OscillatorBank::lanes;
    const auto end = startSample + numSamples;

    // In pieces the bank's rows hold; a voice that fell silent in one piece is left out of the next.
    for (auto start = startSample; start < end; start += OscillatorBank::maxSamples)
    {
        const auto length = std::min (OscillatorBank::maxSamples, end - start);
        SynthVoiceMPE* group[lanes] {};
        int filled = 0;

        for (int v = 0; v < count; ++v)
        {
            auto* voice = static_cast<SynthVoiceMPE*> (activeVoices[v]);

            if (! voice->isActive())
                continue;

            group[filled++] = voice;

            if (filled == lanes)
            {
                renderGroup (group, filled, buffer, start, length);
                filled = 0;
            }
        }

        if (filled > 0)
            renderGroup (group, filled, buffer, start, length);
    }
}

void SynthVoiceBank::renderGroup (SynthVoiceMPE* const* group, int count, juce::AudioBuffer<float>& buffer,
                                  int startSample, int numSamples) noexcept
{
    const auto& first = group[0]->oscillator;
    const auto followsNote = first.followsNote();
    const auto oversampled = first.isOversampled();
    const auto lowpassCoef = first.getLowpassCoef();

    // The lanes share mode, oversampling and lowpass; voices that differ (never, as all voices
    // take the same settings) would go one by one.
    for (int lane = 1; lane < count; ++lane)
    {
        const auto& other = group[lane]->oscillator;

        if (other.followsNote() != followsNote || other.isOversampled() != oversampled || other.getLowpassCoef() != lowpassCoef)
        {
            for (int v = 0; v < count; ++v)
                group[v]->renderNextBlock (buffer, startSample, numSamples);

            return;
        }
    }

    int played[OscillatorBank::lanes] {};
    int longest = 0;

    for (int lane = 0; lane < OscillatorBank::lanes; ++lane)
    {
        if (lane < count)
        {
            bank.load (lane, group[lane]->oscillator);
            played[lane] = group[lane]->controlIntoBank (bank, lane, numSamples);
            longest = std::max (longest, played[lane]);
        }
        else
        {
            bank.clearLane (lane, numSamples);
        }
    }

    bank.run (longest, followsNote, oversampled, lowpassCoef);

    const auto filtersTogether = count > 1 && filtersCanShare (group, count);

    if (filtersTogether)
        runFilters (group, count, played, longest);

    for (int lane = 0; lane < count; ++lane)
    {
        auto& voice = *group[lane];
        bank.store (lane, voice.oscillator);

        if (filtersTogether)
            voice.finishFromFilterBank (filterBank, lane, played[lane], buffer, startSample);
        else
            voice.finishFromBank (bank, lane, played[lane], buffer, startSample);

        // Fell silent within the piece: as the voice would clear itself at its next sample.
        if (played[lane] < numSamples)
            voice.clearCurrentNote();
    }
}

bool SynthVoiceBank::filtersCanShare (SynthVoiceMPE* const* group, int count) noexcept
{
    for (int lane = 0; lane < count; ++lane)
        if (! group[lane]->filterHeldIn() || ! BandPassBank::canShare (group[0]->filters, group[lane]->filters))
            return false;

    return true;
}

void SynthVoiceBank::runFilters (SynthVoiceMPE* const* group, int count, const int* played, int longest) noexcept
{
    for (int lane = 0; lane < BandPassBank::lanes; ++lane)
    {
        const auto filled = lane < count ? played[lane] : 0;

        if (lane < count)
            group[lane]->filterIntoBank (bank, lane, filled, filterBank);

        filterBank.fillLane (lane, filled, longest);
    }

    filterBank.run (longest);
}
