// Two programs saving one file at once, as two instances saving their states do, while a third
// reads it: the shared tempo, the settings and a preset each go through the same replacement,
// every save succeeds, and the reader only ever finds one whole version, never a missing,
// empty or partial file.
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace
{
enum class Found
{
    missing,
    empty,
    whole,
    other
};

/** Reads the file as any program would, without the instrument's guards. */
Found readOnce (const juce::File& file, const std::string& first, const std::string& second)
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (descriptor < 0)
        return errno == ENOENT ? Found::missing : Found::other;

    std::string content;
    char buffer[4096];

    for (ssize_t got; (got = ::read (descriptor, buffer, sizeof (buffer))) > 0;)
        content.append (buffer, static_cast<size_t> (got));

    ::close (descriptor);

    if (content.empty())
        return Found::empty;

    return content == first || content == second ? Found::whole : Found::other;
}

std::string contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.toString().toStdString();
}

struct SavedFile
{
    const char* kind;
    const char* fileName;
    const char* firstValue;
    const char* secondValue;
};
} // namespace

TEST (ConcurrentSaves, TwoSaversAndAReaderNeverMeetAMissingEmptyOrMixedFile)
{
    const SavedFile cases[] = {
        { "tempo", "internalBPMShared.txt", "120", "95.5" },
        { "settings", "Settings.xml", "1165", "1400" },
        { "preset", "Race.xml", "Warm Pad", "Cold Lead" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        const auto folder = juce::File::createTempFile ("concurrent-saves");
        folder.createDirectory();
        const auto file = folder.getChildFile (c.fileName);

        // Settings take the data path text, which the file name is appended to.
        const auto path = juce::String (c.kind) == "settings" ? folder.getFullPathName() + "/" : file.getFullPathName();
        const auto saver = [&] (const char* value, double seconds)
        { return std::make_unique<ProgramRun> (TARNOWICK_FILE_SAVER_BINARY, juce::StringArray { c.kind, path, value, juce::String (seconds) }, folder); };

        // What each writes, alone.
        std::string versions[2];

        for (int i = 0; i < 2; ++i)
        {
            const auto alone = saver (i == 0 ? c.firstValue : c.secondValue, 0.05);
            ASSERT_TRUE (alone->waitFor (30.0));
            ASSERT_EQ (alone->exitCode(), 0) << alone->output() << alone->errors();
            versions[i] = contentOf (file);
        }

        ASSERT_NE (versions[0], versions[1]);
        ASSERT_FALSE (versions[0].empty());

        const auto first = saver (c.firstValue, 1.0);
        const auto second = saver (c.secondValue, 1.0);
        int counts[4] = {};

        while (! (first->waitFor (0.0) && second->waitFor (0.0)))
            ++counts[static_cast<int> (readOnce (file, versions[0], versions[1]))];

        EXPECT_EQ (first->exitCode(), 0) << first->output() << first->errors();
        EXPECT_EQ (second->exitCode(), 0) << second->output() << second->errors();
        EXPECT_EQ (counts[static_cast<int> (Found::missing)], 0);
        EXPECT_EQ (counts[static_cast<int> (Found::empty)], 0);
        EXPECT_EQ (counts[static_cast<int> (Found::other)], 0);
        EXPECT_GT (counts[static_cast<int> (Found::whole)], 100) << "the reader kept up";
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "a temporary file was left";
        folder.deleteRecursively();
    }
}
