// Test entry point: JUCE initialised on this (message) thread, and HOME pointed at a fresh
// temporary folder so no test reads or writes the user's real data, preset or plug-in folders.
#include "support/ReferenceWriters.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
int writeReferences()
{
    int failures = 0;
    for (const auto& [name, write] : referenceWriters::all())
    {
        const auto written = write();
        std::cout << (written ? "wrote " : "FAILED to write ") << name << " references\n";
        failures += written ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("tarnowick-test-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_MUSIC_DIR");

    ::testing::InitGoogleTest (&argc, argv);
    const auto writing = argc > 1 && std::strcmp (argv[1], "--write-references") == 0;

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = writing ? writeReferences() : RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
