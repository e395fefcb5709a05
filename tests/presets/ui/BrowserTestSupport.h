#pragma once

#include "MessagePump.h"
#include "presets/PresetTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <stdexcept>

/** The first component below root (at any depth) of type Found that passes the check. */
template <typename Found, typename Check>
Found* findInside (juce::Component& root, Check check)
{
    for (auto* child : root.getChildren())
    {
        if (auto* found = dynamic_cast<Found*> (child); found != nullptr && check (*found))
            return found;

        if (auto* found = findInside<Found> (*child, check))
            return found;
    }

    return nullptr;
}

inline juce::Button& buttonWithText (juce::Component& root, const juce::String& text)
{
    if (auto* found = findInside<juce::Button> (root, [&] (juce::Button& b) { return b.getButtonText() == text; }))
        return *found;

    throw std::runtime_error ("no button " + text.toStdString());
}

inline juce::TextPropertyComponent& property (juce::Component& root, const juce::String& name)
{
    if (auto* found = findInside<juce::TextPropertyComponent> (root, [&] (juce::Component& c) { return c.getComponentID() == name; }))
        return *found;

    throw std::runtime_error ("no property " + name.toStdString());
}

/** Lets timers run until the check holds, for at most the given time (a loaded machine may
    hold a timer back); answers whether it holds. */
template <typename Check>
bool pumpUntil (Check check, int maxMilliseconds = 2000)
{
    for (int waited = 0; waited < maxMilliseconds && ! check(); waited += 20)
        pumpMessages (20);
    return check();
}

/** Clicks a button and lets the click arrive (buttons post it as a message). */
inline void click (juce::Button& button)
{
    button.triggerClick();
    pumpMessages (5);
}

/** Types into an editable label and presses return, as a user does. */
inline void typeInto (juce::Label& label, const juce::String& text)
{
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();

    if (editor == nullptr)
        throw std::runtime_error ("the label opened no editor");

    editor->setText (text, false);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (5); // the editor posts its return key as a message
}

inline void typeInto (juce::TextPropertyComponent& textProperty, const juce::String& text)
{
    auto* label = findInside<juce::Label> (textProperty, [] (juce::Label&) { return true; });

    if (label == nullptr)
        throw std::runtime_error ("the property has no text label");

    typeInto (*label, text);
}

/** Makes a folder refuse new files while alive: read-only, and (since root ignores that)
    with the file size limit at zero, so every write fails as on a full disk. */
class UnwritableFolder
{
public:
    explicit UnwritableFolder (const juce::File& folderToLock) : folder (folderToLock)
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit none = saved;
        none.rlim_cur = 0;
        setrlimit (RLIMIT_FSIZE, &none);
    }

    ~UnwritableFolder()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

private:
    juce::File folder;
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};

/** The library's presets as files below a test folder, scanned by a manager. */
struct BrowserSession
{
    explicit BrowserSession (std::initializer_list<PresetFileContent> contents)
    {
        int number = 1;

        for (const auto& content : contents)
            folder.writeUser (juce::String (number++).paddedLeft ('0', 2) + " " + content.name.value_or ("none") + ".xml", content);

        session = std::make_unique<PresetSession> (folder);
    }

    kestrune::PresetManager& manager() const { return session->manager; }
    juce::File file (const juce::String& fileName) const { return folder.user().getChildFile (fileName); }

    /** Changes a parameter as a knob would. */
    void turnKnob (const char* id, float normalised) const
    {
        session->processor.parameterTree.getParameter (id)->setValueNotifyingHost (normalised);
        // The tree takes parameter values on its timer or when its state is copied.
        static_cast<void> (session->processor.parameterTree.copyState());
    }

    PresetTestFolder folder;
    std::unique_ptr<PresetSession> session;
};
