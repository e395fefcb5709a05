#pragma once

#include <juce_core/juce_core.h>

/** Collects what is written to the JUCE log while it is alive. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous;
};

/** Removes DISPLAY while alive, as on a headless machine. */
class NoDisplay
{
public:
    NoDisplay()
        : display (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {})),
          wayland (juce::SystemStats::getEnvironmentVariable ("WAYLAND_DISPLAY", {}))
    {
        unsetenv ("DISPLAY");
        unsetenv ("WAYLAND_DISPLAY");
    }

    ~NoDisplay()
    {
        if (display.isNotEmpty())
            setenv ("DISPLAY", display.toRawUTF8(), 1);
        if (wayland.isNotEmpty())
            setenv ("WAYLAND_DISPLAY", wayland.toRawUTF8(), 1);
    }

private:
    juce::String display, wayland;
};
