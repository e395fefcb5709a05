// Renders MIDI through the instrument to a WAV file, headless; see renderUsage() for the options.
#include "RenderCommand.h"

#include <iostream>

#include <unistd.h>

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    return runRenderCommand (arguments, std::cout, std::cerr, isatty (STDERR_FILENO) != 0);
}
