/*
 * Shows and edits the instrument's own tempo. The label displays the guarded value of the shared
 * atomic. An edit parses the typed number, stores it through the same guard, redisplays it and
 * then calls onTempoChanged.
 */
#include "TempoField.h"

#include "engine/TempoGuard.h"

TempoField::TempoField (std::atomic<float>& tempoToEdit)
    : juce::Label ("pluginbpm", {}), tempo (tempoToEdit)
{
    setEditable (false, true, false);
    setJustificationType (juce::Justification::centred);
    setTooltip ("Double click to edit the synth own BPM, used when host BPM is NONE");
    showTempo();
}

juce::String TempoField::textFor (double bpm)
{
    return "No sync: " + juce::String (bpm, 2);
}

void TempoField::showTempo()
{
    setText (textFor (usableTempo (tempo.load())), juce::dontSendNotification);
}

void TempoField::textWasEdited()
{
    // The leading number of the text; none reads as 0, which the guard turns into a tempo.
    auto typed = getText().trim();
    // Strips the displayed prefix, so accepting the shown text unchanged, such as "No sync:
    // 120.00", still reads 120.
    if (typed.startsWithIgnoreCase ("No sync:"))
        typed = typed.substring (8);
    tempo.store (static_cast<float> (usableTempo (typed.trim().getDoubleValue())));
    showTempo();
    onTempoChanged();
}
