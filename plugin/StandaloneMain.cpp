// The Standalone's entry point: answers --help and --version on the terminal, then starts the
// framework's standalone application (window, audio and MIDI devices) as usual.
#include "common/ProductInfo.h"

#include <juce_events/juce_events.h>

#include <CLI/CLI.hpp>

#include <iostream>

// Made by the framework's standalone wrapper: its application with the instrument's window.
juce::JUCEApplicationBase* juce_CreateApplication();

int main (int argc, char* argv[])
{
    CLI::App commandLine ("Tarnowick, a polyphonic pad synthesiser, as a program of its own: it plays the notes of a "
                          "MIDI keyboard, or of the keyboard at the bottom of its window, through the sound card.\n"
                          "The Options button at the top of the window chooses the audio system (JACK or ALSA), "
                          "the output device, the sample rate, the buffer size and the MIDI inputs; those choices "
                          "are kept in ~/.config/Tarnowick.settings.",
                          "tarnowick");
    commandLine.set_version_flag ("--version", std::string (productName) + " " + productVersion);
    // Whatever else the command line holds is left to the framework's application.
    commandLine.allow_extras();

    try
    {
        commandLine.parse (argc, argv);
    }
    catch (const CLI::ParseError& answered)
    {
        return commandLine.exit (answered);
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
