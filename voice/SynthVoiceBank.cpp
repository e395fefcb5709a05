/*
 * Renders the active voices in groups of up to eight lanes. render() cuts the block into pieces no
 * longer than the oscillator bank's rows, renders voices with gliding settings on their own, and
 * hands the rest to renderGroup(). renderGroup() copies each voice's oscillator into the shared
 * OscillatorBank, fills its control through the ControlBank or voice by voice, runs the
 * oscillators, then sends each four-lane part either through a BandPassBank and the shared
 * FinishRows or through the voice's own finishFromBank(). At the end every state is written back
 * into its voice. Each stage reads the rows the one before it wrote, so this order of stages must
 * hold.
 */
#include "SynthVoiceBank.h"

#include "common/DspHelpers.h"

#include <algorithm>

// Groups split into parts of BandPassBank::lanes, so the oscillator lanes must divide evenly, and
// a filter run must hold a whole piece of oscillator samples.
static_assert (OscillatorBank::lanes % BandPassBank::lanes == 0 && BandPassBank::maxRun >= OscillatorBank::maxSamples);
// FinishRows is indexed across the whole group (part × 4 + lane), so it must be as wide as the
// oscillator bank.
static_assert (FinishRows::lanes == OscillatorBank::lanes);

void SynthVoiceBank::render (gin::SynthesiserVoice* const* activeVoices, int count, juce::AudioBuffer<float>& buffer,
                             int startSample, int numSamples) noexcept
{
    constexpr auto lanes = OscillatorBank::lanes;
    const auto end = startSample + numSamples;

    // In pieces the bank's rows hold; a voice that fell silent in one piece is left out of the next.
    for (auto start = startSample; start < end; start += OscillatorBank::maxSamples)
    {
        // A block of 2.5 × maxSamples, for example, gives two full pieces and a last half piece.
        const auto length = std::min (OscillatorBank::maxSamples, end - start);
        SynthVoiceMPE* group[lanes] {};
        int filled = 0;

        for (int v = 0; v < count; ++v)
        {
            auto* voice = static_cast<SynthVoiceMPE*> (activeVoices[v]);

            // Checked anew each piece, so a voice cleared at the end of the previous piece's
            // renderGroup() is skipped here.
            if (! voice->isActive())
                continue;

            // A gliding setting or note gain moves sample by sample: that voice renders alone.
            if (voice->settingsAreGliding())
            {
                // It renders straight into the buffer at the same start, so its output lands where
                // the grouped voices' output does.
                voice->renderNextBlock (buffer, start, length);
                continue;
            }

            group[filled++] = voice;

            // A full group is rendered at once and the array reused from lane 0.
            if (filled == lanes)
            {
                renderGroup (group, filled, buffer, start, length);
                filled = 0;
            }
        }

        // The leftover voices, fewer than a full group.
        if (filled > 0)
            renderGroup (group, filled, buffer, start, length);
    }
}

void SynthVoiceBank::renderGroup (SynthVoiceMPE* const* group, int count, juce::AudioBuffer<float>& buffer,
                                  int startSample, int numSamples) noexcept
{
    // The first voice's mode, oversampling and lowpass serve as the group's reference.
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
            // Every voice of the group renders by itself; the banks are not touched.
            for (int v = 0; v < count; ++v)
                group[v]->renderNextBlock (buffer, startSample, numSamples);

            return;
        }
    }

    // Samples each lane sounds in this piece; zero for lanes without a voice, so they never set
    // longest.
    int played[OscillatorBank::lanes] {};
    int longest = 0;

    // Lanes without a voice that the run steps all the same are cleared to silence.
    for (int lane = 0; lane < bank.lanesRunFor (count); ++lane)
    {
        if (lane < count)
        {
            // beginBlock() runs before the voice's oscillator state is copied into its lane.
            group[lane]->beginBlock();
            bank.load (lane, group[lane]->oscillator);
        }
        else
        {
            bank.clearLane (lane, numSamples);
        }
    }

    // The voices whose LFO moves them side by side; the rest (a note still sweeping, say) one by one.
    bool takes[ControlBank::lanes] {};

    // choose() marks in takes the voices the control bank handles and returns their count; its run
    // fills played for those lanes and returns their longest.
    if (ControlBank::choose (group, count, takes) > 0)
        longest = controlBank.run (group, count, takes, bank, numSamples, played);

    for (int lane = 0; lane < count; ++lane)
    {
        if (! takes[lane])
        {
            // Each voice left out fills its own lane's control and reports how many samples it
            // plays.
            played[lane] = group[lane]->controlIntoBank (bank, lane, numSamples);
            longest = std::max (longest, played[lane]);
        }
    }

    // One run steps all lanes for longest samples with the group's shared mode, oversampling and
    // lowpass.
    bank.run (longest, followsNote, oversampled, lowpassCoef, count);

    // The rest of the chain in parts of four lanes: the filter inputs of each part whose voices
    // share their filters, those filters run (two parts side by side where they can), then each
    // part finished in lane order, so the voices' output is added as one by one.
    constexpr auto parts = OscillatorBank::lanes / BandPassBank::lanes;
    bool together[parts] {};
    int longestOf[parts] {};

    // With six voices, q runs 0 and 1: part 0 is lanes 0–3, part 1 lanes 4–5 (size 2); with three
    // voices only part 0 runs.
    for (int q = 0; q * BandPassBank::lanes < count; ++q)
    {
        const auto from = q * BandPassBank::lanes;
        const auto size = std::min (BandPassBank::lanes, count - from);
        longestOf[q] = *std::max_element (played + from, played + from + size);
        // A part with one voice never shares, so its voice goes the one-by-one way.
        together[q] = size > 1 && filtersCanShare (group + from, size);

        if (together[q])
            prepareFilters (group + from, size, from, played + from, longestOf[q], q);
    }

    static_assert (parts == 2);

    // Both parts sharing run as a pair to the longer of their lengths; a part that does not share
    // runs no filter bank here.
    if (together[0] && together[1])
        BandPassBank::runPair (filterBanks[0], filterBanks[1], std::max (longestOf[0], longestOf[1]));
    else if (together[0] || together[1])
        filterBanks[together[0] ? 0 : 1].run (longestOf[together[0] ? 0 : 1]);

    // The finish rows write into the buffer's channels directly, from startSample on.
    finish.channels = buffer.getArrayOfWritePointers();
    finish.numChannels = buffer.getNumChannels();
    finish.startSample = startSample;
    finish.count = count;
    // A function-local static: the processor is asked once, on the first call.
    static const bool avx2 = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx2") != 0; }();
    const auto bothAtOnce = avx2 && together[0] && together[1];

    for (int q = 0; q * BandPassBank::lanes < count; ++q)
    {
        const auto from = q * BandPassBank::lanes;
        const auto size = std::min (BandPassBank::lanes, count - from);

        if (together[q])
        {
            // Under bothAtOnce part 0 is only loaded here; both parts are finished together on the
            // pass for part 1, once its rows are loaded too.
            loadFinish (group + from, size, played + from, q);

            if (! bothAtOnce)
                finishPartPlain (finish, from, longestOf[q]);
            else if (q == 1)
                finishBothPartsAvx2 (finish, std::max (longestOf[0], longestOf[1]));

            // Each voice's filter state goes back for the samples it played.
            for (int lane = 0; lane < size; ++lane)
                filterBanks[q].store (lane, group[from + lane]->filters, played[from + lane]);
        }
        else
        {
            // A part that does not share finishes each voice from the oscillator bank itself, in
            // lane order.
            for (int lane = from; lane < from + size; ++lane)
                group[lane]->finishFromBank (bank, lane, played[lane], buffer, startSample);
        }
    }

    // Written back only after all finishing, as under bothAtOnce part 0's rows are final only
    // after the pass for part 1.
    for (int q = 0; q * BandPassBank::lanes < count; ++q)
        if (together[q])
            storeFinish (group + q * BandPassBank::lanes, std::min (BandPassBank::lanes, count - q * BandPassBank::lanes), q);

    for (int lane = 0; lane < count; ++lane)
    {
        auto& voice = *group[lane];
        // The oscillator state stepped in the bank goes back into the voice.
        bank.store (lane, voice.oscillator);

        // Fell silent within the piece: as the voice would clear itself at its next sample.
        if (played[lane] < numSamples)
            voice.clearCurrentNote();

        voice.silenceIfNotFinite();
    }
}

bool SynthVoiceBank::filtersCanShare (SynthVoiceMPE* const* group, int count) noexcept
{
    // Every voice must hold its filter in and match the first voice's filters; lane 0 is compared
    // with itself.
    for (int lane = 0; lane < count; ++lane)
        if (! group[lane]->filterHeldIn() || ! BandPassBank::canShare (group[0]->filters, group[lane]->filters))
            return false;

    return true;
}

void SynthVoiceBank::prepareFilters (SynthVoiceMPE* const* group, int count, int firstLane, const int* played, int longest,
                                     int part) noexcept
{
    auto& filterBank = filterBanks[part];
    auto* amps = ampsOf[part];
    // Only when no shift ratio is smoothing do the inputs go side by side; otherwise each voice
    // fills its own lane and amplitudes.
    const auto together = std::none_of (group, group + count, [] (const SynthVoiceMPE* v) { return v->shiftRatio.isSmoothing(); });

    for (int lane = 0; lane < BandPassBank::lanes; ++lane)
    {
        // Lanes without a voice count as playing nothing.
        const auto filled = lane < count ? played[lane] : 0;

        if (lane >= count)
            filterBank.clearLane (lane);
        else if (together)
            filterBank.load (lane, group[lane]->filters);
        else
            group[lane]->filterIntoBank (bank, firstLane + lane, lane, filled, filterBank);

        if (! together)
        {
            // The lane is filled from its own played count up to longest, so the shared run steps
            // every lane the same length.
            filterBank.fillLane (lane, filled, longest);

            // Amplitudes are interleaved as [sample × lanes + lane], the layout
            // filterInputsTogether() writes too.
            for (int i = 0; i < filled; ++i)
                amps[i * BandPassBank::lanes + lane] = group[lane]->bankedAmps[i];
        }
    }

    // Runs after the loop, as the loop first loads every lane's filter state.
    if (together)
        filterInputsTogether (group, count, firstLane, played, longest, part);
}

void SynthVoiceBank::filterInputsTogether (SynthVoiceMPE* const* group, int count, int firstLane, const int* played,
                                           int longest, int part) noexcept
{
    // SynthVoiceMPE::filterInputsFromBank of four lanes side by side (the oscillator bank's from
    // firstLane on), the shift ratios at rest: each voice's amplitude and cutoffs, operation for
    // operation. Samples a lane does not play get harmless cutoffs and silence.
    auto& filterBank = filterBanks[part];
    auto* amps = ampsOf[part];
    using Floats = BandPassPair::Floats;
    typedef int Masks __attribute__ ((vector_size (16)));
    constexpr auto lanes = BandPassBank::lanes;

    Floats gain {}, noteGain {}, gainDepth {}, envelopeScale {}, lowFactor {}, highFactor {}, shift {}, shiftDepth {}, nyquist {};
    Masks squared {}, playedCount {};
    const SynthVoiceMPE::SampleControl* controls[lanes] {};

    for (int lane = 0; lane < lanes; ++lane)
    {
        const auto index = static_cast<decltype (sizeof (int))> (lane);
        // Empty lanes read lane 0's voice so every pointer and value is valid; their played count
        // of 0 masks them out.
        const auto& voice = *group[lane < count ? lane : 0];
        const auto plan = voice.cutoffPlan();
        controls[lane] = voice.bankedControl;
        playedCount[index] = lane < count ? played[lane] : 0;
        gain[index] = voice.settings.voiceGain;
        noteGain[index] = voice.noteGain;
        gainDepth[index] = voice.settings.gainDepth;
        envelopeScale[index] = plan.envelopeScale;
        // −1 sets every bit, so the vector condition in the cutoff selects the envelope for that
        // lane.
        squared[index] = plan.squared ? -1 : 0;
        lowFactor[index] = plan.lowFactor;
        highFactor[index] = plan.highFactor;
        shift[index] = voice.shiftRatio.getTargetValue();
        shiftDepth[index] = voice.settings.shiftDepth;
        // At a voice rate of 96000 this is 47990 Hz; limit() holds each cutoff between 20 Hz and
        // this.
        nyquist[index] = voice.voiceRate * 0.5f - 10.0f;
    }

    const Floats one = Floats {} + 1.0f, lowest = Floats {} + 20.0f, harmless = Floats {} + 1000.0f;
    const auto limit = [&] (Floats cutoff)
    {
        const auto below = nyquist < cutoff ? nyquist : cutoff;   // std::min (cutoff, nyquist)
        return below < lowest ? lowest : below;                   // std::max (below, 20)
    };

    for (int i = 0; i < longest; ++i)
    {
        // True in lanes still playing at sample i: a lane that plays 3 samples is active for i =
        // 0, 1, 2.
        const auto active = (Masks {} + i) < playedCount;
        const auto at = i * lanes;
        Floats out, envelope, lfo, frequency;

        for (int lane = 0; lane < lanes; ++lane)
        {
            const auto index = static_cast<decltype (sizeof (int))> (lane);
            // Empty lanes read lane 0's control rows; the active mask discards what they give.
            const auto& control = controls[lane][i];
            out[index] = bank.getOutput (firstLane + lane, i);
            envelope[index] = control.envOut;
            lfo[index] = control.lfoValue;
            frequency[index] = control.frequency;
        }

        const auto amp = out * envelope * gain * noteGain * (1.0f + lfo * gainDepth);
        // With envelope 0.5 and envelopeScale 2, squared gives frequency × 1.5, linear gives
        // frequency × 2.
        const auto base = frequency * (1.0f + envelopeScale * envelope * (squared ? envelope : one));
        const auto shiftNow = shift * (1.0f + lfo * shiftDepth);
        // Lanes past their played count get 1000 Hz cutoffs and, below, zero input, so their
        // filters stay quiet.
        const auto low = active ? limit (base * lowFactor * shiftNow) : harmless;
        const auto high = active ? limit (base * highFactor * shiftNow) : harmless;
        const auto input = active ? amp * 1.2f : Floats {};

        // The amplitude is stored before the 1.2 the filter input takes.
        __builtin_memcpy (amps + at, &amp, sizeof (amp));
        filterBank.setSamples (i, low, high, input);
    }
}

void SynthVoiceBank::loadFinish (SynthVoiceMPE* const* group, int count, const int* played, int part) noexcept
{
    // SynthVoiceMPE::finishFilteredRun's state of a part's voices; lanes without a voice stay silent.
    for (int k = 0; k < BandPassBank::lanes; ++k)
    {
        // Part 1's third voice (k = 2) lands in lane 6.
        const auto lane = part * BandPassBank::lanes + k;
        const auto& voice = *group[k < count ? k : 0];
        finish.played[lane] = k < count ? played[k] : 0;
        finish.mix[lane] = voice.filterMix.getCurrentValue();
        finish.gain[lane] = voice.filterGain;
        finish.dcCoefficient[lane] = voice.dcCoefficient;
        finish.x1[lane] = voice.dcX1;
        finish.y1[lane] = voice.dcY1;
        finish.history0[lane] = voice.shapedHistory[0];
        finish.history1[lane] = voice.shapedHistory[1];
        // Flags become −1 or 0 masks for the vector finishing code.
        finish.saturationOn[lane] = voice.saturationOn ? -1 : 0;
        finish.wasPositive[lane] = voice.wasPositive ? -1 : 0;
        finish.saturation[lane] = voice.settings.saturation ? -1 : 0;
    }

    // The part's amplitudes and its filter bank's output, the two inputs the finishing code reads.
    finish.amps[part] = ampsOf[part];
    finish.filtered[part] = filterBanks[part].getOutputs();
}

void SynthVoiceBank::storeFinish (SynthVoiceMPE* const* group, int count, int part) noexcept
{
    // Only lanes with a voice are written back; what the empty lanes hold is dropped.
    for (int k = 0; k < count; ++k)
    {
        const auto lane = part * BandPassBank::lanes + k;
        auto& voice = *group[k];
        voice.dcX1 = finish.x1[lane];
        voice.dcY1 = finish.y1[lane];
        voice.shapedHistory[0] = finish.history0[lane];
        voice.shapedHistory[1] = finish.history1[lane];
        // A nonzero mask reads back as true.
        voice.saturationOn = finish.saturationOn[lane] != 0;
        voice.wasPositive = finish.wasPositive[lane] != 0;
    }
}
