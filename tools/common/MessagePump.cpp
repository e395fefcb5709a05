#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own step of its dispatch loop; its public loops need modal loops enabled.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

void pumpMessages (int milliseconds)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    if (manager == nullptr || ! manager->isThisTheMessageThread())
        return;

    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
