#include "Arpeggiator.h"

#include "common/TempoDivision.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** Largest step the clocks use; keeps the sample counter far from overflow. */
constexpr double longestStep = static_cast<double> (std::numeric_limits<int>::max() / 4);

/** The swing arrives as a float: a length within a thousandth of a whole sample count is
    taken as that count, so rounding up or down does not add or lose a sample. */
double snappedToWhole (double samples) noexcept
{
    const auto whole = std::round (samples);
    return std::abs (samples - whole) < 1.0e-3 ? whole : samples;
}

/** A step length that rounds to nothing would stall the clock and divide by zero: at least one sample. */
int wholeStepSamples (double samples) noexcept
{
    if (! (samples >= 1.0))
        return 1;

    return static_cast<int> (std::min (samples, longestStep));
}

int wrapIndex (int index, int size) noexcept
{
    return ((index % size) + size) % size;
}

void addNoteMessage (juce::MidiBuffer& out, int status, int note, int velocity, int samplePosition)
{
    const juce::uint8 bytes[] { static_cast<juce::uint8> (status),
                                static_cast<juce::uint8> (note & 0x7F),
                                static_cast<juce::uint8> (velocity & 0x7F) };
    out.addEvent (bytes, 3, samplePosition);
}
} // namespace

//==============================================================================
Arpeggiator::Settings Arpeggiator::Settings::fromParameters (const std::array<std::atomic<float>*, Param::count>& rawValue) noexcept
{
    const auto v = [&rawValue] (Param::Index i) { return rawValue[static_cast<size_t> (i)]->load (std::memory_order_relaxed); };

    Settings s;
    s.on = v (Param::arpon) > 0.0f;
    s.mode = std::clamp (static_cast<int> (v (Param::arpmode)), static_cast<int> (up), static_cast<int> (chord));
    s.velocityPattern = std::clamp (static_cast<int> (v (Param::arpVelo)), static_cast<int> (velocityOff), static_cast<int> (velocityRandom));
    s.multiplier = std::max (1.0f, v (Param::arpmult));
    s.shift = v (Param::arpshift) / 10000.0f;
    s.jump = juce::roundToInt (v (Param::arpjump));
    s.stepLength = 16.0 * tempoDivisionLength (v (Param::arprate)) / static_cast<double> (s.multiplier);
    return s;
}

//==============================================================================
Arpeggiator::Arpeggiator()
{
    // At most one entry per note number, so this is the most it ever holds.
    heldNotes.reserve (128);
}

void Arpeggiator::prepare (double sampleRate)
{
    if (sampleRate > 0.0 && std::isfinite (sampleRate))
        hostRate = sampleRate;

    heldNotes.clear();
    stepIndex = 0;
    pendingNote = -1;
    stepCounter = 0;
    swingToggle = 0;
    sounding.fill (false);
    lastHostStep.reset();

    // The same "random" steps at every prepare: a song bounced twice gives the same notes.
    random.setSeed (0x41727021);
}

int Arpeggiator::foldIntoRange (int note) noexcept
{
    if (note > 127)
        return note - 12 * ((note - 127 + 11) / 12);

    if (note < 0)
        return note + 12 * ((-note + 11) / 12);

    return note;
}

//==============================================================================
void Arpeggiator::processBlock (juce::MidiBuffer& midi, int numSamples, const Transport& transport) noexcept
{
    updateHeldNotes (midi, transport.hostIsPlaying);
    midi.clear();

    if (numSamples <= 0)
        return;

    if (transport.hostIsPlaying)
    {
        runHostClock (midi, numSamples, transport);
    }
    else
    {
        lastHostStep.reset();
        runInternalClock (midi, numSamples, transport.internalBpm);
    }
}

void Arpeggiator::updateHeldNotes (const juce::MidiBuffer& midi, bool hostIsPlaying) noexcept
{
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        if (message.isNoteOn())
        {
            const auto note = message.getNoteNumber();
            const auto place = std::lower_bound (heldNotes.begin(), heldNotes.end(), note);

            if (place == heldNotes.end() || *place != note)
                heldNotes.insert (place, note);

            // A key press restarts the internal clock: its first step comes one step later.
            if (! hostIsPlaying)
                stepCounter = 0;
        }
        else if (message.isNoteOff())
        {
            const auto note = message.getNoteNumber();
            const auto place = std::lower_bound (heldNotes.begin(), heldNotes.end(), note);

            if (place != heldNotes.end() && *place == note)
                heldNotes.erase (place);
        }
    }
}

double Arpeggiator::samplesPerSixteenth (double bpm) const noexcept
{
    return hostRate * 60.0 / (bpm * 4.0);
}

void Arpeggiator::runInternalClock (juce::MidiBuffer& out, int numSamples, double bpm)
{
    // Swing lengthens or shortens every second step; the other steps keep the plain length.
    auto length = settings.stepLength;

    if (swingToggle == 1)
        length *= 1.0 + 100.0 * static_cast<double> (settings.shift);

    const auto stepSamples = wholeStepSamples (std::ceil (snappedToWhole (samplesPerSixteenth (bpm) * length)));
    lastStepSamples = stepSamples;

    if (stepCounter + numSamples >= stepSamples)
    {
        makeArpEvents (std::clamp (stepSamples - stepCounter, 0, numSamples - 1), out);
        swingToggle = 1 - swingToggle;
    }

    stepCounter = static_cast<int> ((static_cast<juce::int64> (stepCounter) + numSamples) % stepSamples);
}

void Arpeggiator::runHostClock (juce::MidiBuffer& out, int numSamples, const Transport& transport)
{
    // Every second eighth (scaled by the multiplier) of the host's bar is shifted by the swing.
    const auto w = 2.0 * transport.hostPpq * static_cast<double> (settings.multiplier);
    auto swing = 0.0;

    if (std::abs (w) < 1.0e15 && w != std::floor (w))
    {
        const auto period = 8 * static_cast<int> (std::clamp (settings.multiplier, 1.0f, 1000.0f));

        if (static_cast<juce::int64> (w) % period % 2 != 0)
            swing = static_cast<double> (settings.shift);
    }

    const auto stepSamples = wholeStepSamples (snappedToWhole ((1.0 + swing) * settings.stepLength * samplesPerSixteenth (transport.hostBpm)));
    lastStepSamples = stepSamples;

    // The step's start lies r samples before this block: play it at the block's first sample,
    // the nearest the block can still reach.
    const auto time = transport.hostTimeInSamples;
    const auto r = time % stepSamples;
    // A block that starts again where the last one did (some hosts report the first position
    // of a transport start twice) does not play the step that block already played.
    const auto repeated = lastHostStep.has_value() && *lastHostStep == time - r && time >= lastHostBlockTime;
    lastHostBlockTime = time;

    if (r >= 0 && r < numSamples && ! repeated)
    {
        lastHostStep = time - r;
        makeArpEvents (0, out);
    }
}

//==============================================================================
void Arpeggiator::releaseSoundingNotes (int samplePosition, juce::MidiBuffer& out)
{
    for (size_t note = 0; note < sounding.size(); ++note)
    {
        if (sounding[note])
        {
            addNoteMessage (out, 0x80, static_cast<int> (note), 0, samplePosition);
            sounding[note] = false;
        }
    }

    pendingNote = -1;
}

void Arpeggiator::sendNoteOn (int note, int velocity, int samplePosition, juce::MidiBuffer& out)
{
    addNoteMessage (out, 0x90, note, std::min (velocity, 127), samplePosition);
    sounding[static_cast<size_t> (note)] = true;
}

int Arpeggiator::velocityFor (int step, int numHeld)
{
    switch (settings.velocityPattern)
    {
        case velocityFirst:
            return step == 0 ? accentVelocity : plainVelocity;
        case velocityOdd:
            return step % 2 == 0 ? accentVelocity : plainVelocity;
        case velocityEven:
            return step % 2 != 0 ? accentVelocity : plainVelocity;
        case velocityRandom:
            return step == random.nextInt (numHeld) ? accentVelocity : plainVelocity;
        default:
            return accentVelocity;
    }
}

void Arpeggiator::makeArpEvents (int samplePosition, juce::MidiBuffer& out)
{
    releaseSoundingNotes (samplePosition, out);

    const auto numHeld = static_cast<int> (heldNotes.size());

    if (numHeld == 0)
        return;

    const auto step = stepIndex;
    const auto velocity = velocityFor (step, numHeld);
    jumpOffset = jumpToggle ? settings.jump : 0;

    const auto mode = settings.mode;
    const auto goingDown = mode == down
                           || (mode == upAndDown && jumpToggle)
                           || (mode == downAndUp && ! jumpToggle);
    int note;

    if (mode == randomOrder)
    {
        stepIndex = random.nextInt (numHeld);
        note = heldNotes[static_cast<size_t> (stepIndex)];
    }
    else if (goingDown)
    {
        // The index may be left over from more keys than are now held: wrap it, never below 0.
        note = heldNotes[static_cast<size_t> (wrapIndex (numHeld - step + 1, numHeld))];
        stepIndex = wrapIndex (step + 1, numHeld);
    }
    else
    {
        stepIndex = wrapIndex (step + 1, numHeld);
        note = heldNotes[static_cast<size_t> (stepIndex)];
    }

    if (mode == chord)
    {
        for (const auto heldNote : heldNotes)
            sendNoteOn (heldNote, velocity, samplePosition, out);

        return;
    }

    if (stepIndex >= numHeld - 1)
        jumpToggle = ! jumpToggle;

    // A jump past either end of the keyboard keeps the note's pitch class: folded back by octaves.
    pendingNote = foldIntoRange (note + jumpOffset);
    sendNoteOn (pendingNote, velocity, samplePosition, out);
}
