/*
 * Checks that the plug-in's editor can be opened, shown and deleted before processing starts,
 * while another thread processes audio, and after resources are released. It also makes 1000
 * random parameter changes with an editor open. BackgroundAudio starts its thread in its
 * constructor and joins it in its destructor, so the braces around it in checkEditor mark exactly
 * how long processing overlaps the editor work. openAndClose and the automation step both hand the
 * editor back through editorBeingDeleted before freeing it. The audio from the overlap must
 * contain no NaN, infinite or subnormal samples.
 */
#include "Check.h"
#include "Playing.h"

#include <atomic>
#include <thread>

namespace validate
{
namespace
{
/** Processes short blocks on its own thread until stopped, as a host's audio thread would. */
class BackgroundAudio
{
public:
    // The thread member is declared after processor and stop, and scan comes before all three, so
    // run only starts once everything it touches has been constructed.
    explicit BackgroundAudio (juce::AudioProcessor& processorToRun)
        : processor (processorToRun),
          thread ([this] { run(); })
    {
    }

    ~BackgroundAudio()
    {
        // The loop tests stop once per block, so the join waits for at most one more block plus
        // its 2 ms sleep.
        stop = true;
        thread.join();
    }

    // Written only by the background thread, once per processed block.
    SampleScan scan;

private:
    void run()
    {
        // The 256-sample block matches the prepareToPlay (48000, 256) that checkEditor makes
        // before starting this thread.
        juce::AudioBuffer<float> buffer (channelsFor (processor), 256);
        juce::MidiBuffer events;

        for (int call = 0; ! stop; ++call)
        {
            buffer.clear();
            events.clear();

            // Note 60 starts on calls 0, 100, 200… and stops on calls 50, 150…, so it sounds for
            // 50 blocks and rests for 50.
            if (call % 100 == 0)
                events.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (90)), 0);
            else if (call % 100 == 50)
                events.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

            processor.processBlock (buffer, events);
            scan.add (buffer, buffer.getNumSamples());
            // Without the sleep the thread would process blocks back to back and compete with the
            // message thread the editor needs.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** Opens the editor, lets it draw for a moment, and closes it again. */
juce::String openAndClose (juce::AudioProcessor& processor, const char* when)
{
    // The second round asks for a new editor after the first one was deleted, which exercises
    // recreation as well as creation.
    for (int round = 0; round < 2; ++round)
    {
        // The unique_ptr owns the editor here, so it must be released through editorBeingDeleted
        // and reset, in that order.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

        if (editor == nullptr)
            return juce::String ("no editor ") + when;

        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (150);
        // The processor is told before deletion so it stops pointing at this editor; otherwise the
        // next createEditorIfNeeded could hand back the freed one.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages (20);
    }

    // An empty string means success; each caller tests it with isNotEmpty.
    return {};
}
} // namespace

CheckResult checkEditor (const CheckContext& context)
{
    if (! context.displayAvailable)
        return CheckResult::skip ("no DISPLAY: run under xvfb-run to check the editor");

    // makeInstance throws CheckFailure instead of returning null, so instance is always usable
    // below.
    const auto instance = makeInstance (context.create);

    if (! instance->hasEditor())
        return CheckResult::fail ("the plug-in reports no editor");

    // At this point prepareToPlay has not been called yet.
    if (const auto fault = openAndClose (*instance, "before processing"); fault.isNotEmpty())
        return CheckResult::fail (fault);

    instance->prepareToPlay (48000.0, 256);

    {
        // Any return inside these braces still destroys audio, which stops and joins its thread.
        BackgroundAudio audio (*instance);

        if (const auto fault = openAndClose (*instance, "while processing"); fault.isNotEmpty())
            return CheckResult::fail (fault);

        // Automation while the editor is open and the audio runs.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());

        if (editor == nullptr)
            return CheckResult::fail ("no editor for the parameter changes");

        editor->addToDesktop (0);
        editor->setVisible (true);

        // The fixed seed replays the same 1000 changes on every run.
        juce::Random random (0xed);

        for (int change = 0; change < 1000; ++change)
        {
            // A row is drawn from the whole table, but numvoices is never changed, so that row's
            // turns do nothing.
            const auto row = random.nextInt (Param::count);

            if (auto* parameter = parameterAt (*instance, static_cast<Param::Index> (row)); parameter != nullptr && row != Param::numvoices)
                parameter->setValueNotifyingHost (random.nextFloat());

            // The message loop runs every 20 changes, 50 times in all, so the editor reacts while
            // changes keep arriving.
            if (change % 20 == 0)
                pumpMessages (5);
        }

        pumpMessages (100);
        // The editor is removed while the audio thread is still running; the thread only stops at
        // the closing brace.
        instance->editorBeingDeleted (editor.get());
        editor.reset();

        if (! audio.scan.clean())
            return CheckResult::fail ("audio while the editor was open: " + audio.scan.describe());
    }

    // The thread has been joined by now, so releasing resources cannot overlap a processBlock
    // call.
    instance->releaseResources();

    if (const auto fault = openAndClose (*instance, "after release"); fault.isNotEmpty())
        return CheckResult::fail (fault);

    return CheckResult::pass ("opened and closed before, while and after processing; 1000 parameter changes with it open");
}
} // namespace validate
