/*
 * Plays MPE notes on a set of voices, either through a group renderer that takes all active voices
 * at once or voice by voice. In poly mode a new note goes to a free voice, and once the sounding
 * count reaches numVoices an existing voice is stolen. Mono mode keeps a stack of held notes on
 * voice 0, so releasing the newest note returns to the one before it as a legato retrigger. Every
 * voice-list change, render and note event runs under voicesLock. A sample-rate change stops the
 * voices first so that locks are always taken in one order.
 */
#include "Synthesiser.h"

#include <algorithm>

namespace gin
{
Synthesiser::Synthesiser()
{
    // Enough for every key of a keyboard held at once, so mono mode never allocates.
    noteStack.reserve (128);
}

Synthesiser::~Synthesiser() = default;

// The scratch lists are reserved to the new voice count, so that rendering and stealing can fill
// them without allocating; each released pointer is handed to addVoice.
void Synthesiser::replaceVoices (std::vector<std::unique_ptr<SynthesiserVoice>> newVoices)
{
    const juce::ScopedLock sl (voicesLock);

    clearVoices();
    stealCandidates.clear();
    stealCandidates.reserve (newVoices.size());
    activeVoices.clear();
    activeVoices.reserve (newVoices.size());

    for (auto& voice : newVoices)
        addVoice (voice.release());
}

void Synthesiser::setGroupRenderer (std::unique_ptr<GroupRenderer> renderer)
{
    const juce::ScopedLock sl (voicesLock);
    groupRenderer = std::move (renderer);
}

void Synthesiser::renderNextSubBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    renderedUpTo = startSample + numSamples;
    const juce::ScopedLock sl (voicesLock);
    activeVoices.clear();

    // Voices added one by one, past the reserved room, render one by one rather than allocate.
    if (groupRenderer == nullptr || activeVoices.capacity() < static_cast<size_t> (voices.size()))
    {
        for (int i = 0; i < voices.size(); ++i)
            if (voiceAt (i)->isActive())
                voiceAt (i)->renderNextBlock (buffer, startSample, numSamples);

        return;
    }

    // Active voices are gathered into the reserved list and passed to the group renderer as one
    // array.
    for (int i = 0; i < voices.size(); ++i)
        if (voiceAt (i)->isActive())
            activeVoices.push_back (voiceAt (i));

    groupRenderer->render (activeVoices.data(), static_cast<int> (activeVoices.size()), buffer, startSample, numSamples);
}

int Synthesiser::countSoundingVoices() const noexcept
{
    int count = 0;

    // Voices already marked fastKill have been stolen and are only fading, so they do not count
    // toward numVoices.
    for (int i = 0; i < voices.size(); ++i)
        if (voiceAt (i)->isActive() && ! voiceAt (i)->fastKill)
            ++count;

    return count;
}

// An active voice takes the new note as a legato retrigger, keeping its envelope running rather
// than starting from silence.
void Synthesiser::startOrRetrigger (SynthesiserVoice& voice, juce::MPENote note)
{
    if (voice.isActive())
    {
        voice.setCurrentlyPlayingNote (note);
        voice.legatoRetrigger();
    }
    else
    {
        startVoice (&voice, note);
    }
}

void Synthesiser::noteAdded (juce::MPENote newNote)
{
    const juce::ScopedLock sl (voicesLock);

    if (voices.isEmpty())
        return;

    if (mono)
    {
        // When the stack is full (128 held), the oldest note is dropped so the vector never grows.
        // For example, a 129th held key drops the first.
        if (noteStack.size() == noteStack.capacity())
            noteStack.erase (noteStack.begin());

        noteStack.push_back (newNote);
        startOrRetrigger (*voiceAt (0), newNote);
        return;
    }

    // A free voice is looked up before stealing, and the new note plays only if one was found;
    // stealing marks a voice fastKill and releases it with a tail.
    auto* freeVoice = findFreeVoice (newNote, false);

    if (countSoundingVoices() >= numVoices)
    {
        if (auto* stolen = static_cast<SynthesiserVoice*> (findVoiceToSteal (newNote)))
        {
            stolen->fastKill = true;
            stolen->noteStopped (true);
        }
    }

    if (freeVoice != nullptr)
        startVoice (freeVoice, newNote);
}

void Synthesiser::noteReleased (juce::MPENote finishedNote)
{
    const juce::ScopedLock sl (voicesLock);

    if (mono && ! voices.isEmpty())
    {
        // Finds the released note in the stack by noteID, or -1 if mono never held it.
        const auto index = [this, &finishedNote]
        {
            for (size_t i = 0; i < noteStack.size(); ++i)
                if (noteStack[i].noteID == finishedNote.noteID)
                    return static_cast<int> (i);

            return -1;
        }();

        if (index >= 0)
        {
            const auto wasNewest = index == static_cast<int> (noteStack.size()) - 1;
            noteStack.erase (noteStack.begin() + index);
            auto& voice = *voiceAt (0);

            // Releasing the last held note stops the voice with a tail. Releasing the newest moves
            // the voice back to the previous note. Releasing an older one only removes it from the
            // stack.
            if (noteStack.empty())
            {
                if (voice.isActive())
                    stopVoice (&voice, finishedNote, true);
            }
            else if (wasNewest)
            {
                startOrRetrigger (voice, noteStack.back());
            }
        }
    }

    // Also runs in mono mode, and stops each active voice still playing the released noteID.
    for (int i = voices.size(); --i >= 0;)
    {
        auto* voice = voiceAt (i);

        if (voice->isActive() && voice->getCurrentlyPlayingNote().noteID == finishedNote.noteID)
            stopVoice (voice, finishedNote, true);
    }
}

juce::MPESynthesiserVoice* Synthesiser::findVoiceToSteal (juce::MPENote noteToStealVoiceFor) const
{
    const juce::ScopedLock sl (voicesLock);

    // Candidates oldest first; the scratch list was sized when the voices were built.
    stealCandidates.clear();

    for (int i = 0; i < voices.size(); ++i)
        if (voiceAt (i)->isActive() && ! voiceAt (i)->fastKill)
            stealCandidates.push_back (voiceAt (i));

    // Oldest note-on first, so each search below returns the oldest match.
    std::sort (stealCandidates.begin(), stealCandidates.end(),
               [] (const SynthesiserVoice* a, const SynthesiserVoice* b) { return a->noteOnTime < b->noteOnTime; });

    // The lowest and highest notes still held (not released) are protected.
    SynthesiserVoice* low = nullptr;
    SynthesiserVoice* high = nullptr;

    for (auto* voice : stealCandidates)
    {
        if (voice->getCurrentlyPlayingNote().keyState == juce::MPENote::off)
            continue;

        const auto note = voice->getCurrentlyPlayingNote().initialNote;

        if (low == nullptr || note < low->getCurrentlyPlayingNote().initialNote)
            low = voice;

        if (high == nullptr || note > high->getCurrentlyPlayingNote().initialNote)
            high = voice;
    }

    // With only one held note it counts as low, so it alone is protected.
    if (high == low)
        high = nullptr;

    const auto isProtected = [&] (const SynthesiserVoice* voice) { return voice == low || voice == high; };

    // Order of preference: the same key, then a released unprotected voice, then one not held down
    // (for example only sustained), then the oldest unprotected voice.
    if (noteToStealVoiceFor.isValid())
        for (auto* voice : stealCandidates)
            if (voice->getCurrentlyPlayingNote().initialNote == noteToStealVoiceFor.initialNote)
                return voice;

    for (auto* voice : stealCandidates)
        if (! isProtected (voice) && voice->getCurrentlyPlayingNote().keyState == juce::MPENote::off)
            return voice;

    for (auto* voice : stealCandidates)
    {
        const auto keyState = voice->getCurrentlyPlayingNote().keyState;

        if (! isProtected (voice) && keyState != juce::MPENote::keyDown && keyState != juce::MPENote::keyDownAndSustained)
            return voice;
    }

    for (auto* voice : stealCandidates)
        if (! isProtected (voice))
            return voice;

    // Only protected voices are left: the highest is given up before the lowest.
    return high != nullptr ? high : low;
}

void Synthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    if (wheelListener != nullptr)
    {
        if (message.isPitchWheel())
            wheelListener->pitchWheelMoved (message.getPitchWheelValue());
        else if (message.isController() && message.getControllerNumber() == 1)
            wheelListener->modWheelMoved (message.getControllerValue());
    }

    juce::MPESynthesiser::handleMidiEvent (message);

    // CC 123 and CC 120 turn every voice off with a tail after the base class has handled the
    // message, and also clear the mono stack.
    if (message.isController() && (message.getControllerNumber() == 123 || message.getControllerNumber() == 120))
        turnOffAllVoices (true);
}

void Synthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    // The framework's version stops the voices while it holds the voice lock, and stopping
    // takes the note list's lock; a note-on takes them the other way round. Stopping first
    // keeps one order everywhere: note list, then voices.
    turnOffAllVoices (false);
    juce::MPESynthesiserBase::setCurrentPlaybackSampleRate (newRate);

    const juce::ScopedLock sl (voicesLock);

    for (auto* voice : voices)
        voice->setCurrentSampleRate (newRate);
}

void Synthesiser::turnOffAllVoices (bool allowTailOff)
{
    juce::MPESynthesiser::turnOffAllVoices (allowTailOff);
    // Without this, a later release could retrigger a note that is no longer held.
    noteStack.clear();
}
} // namespace gin
