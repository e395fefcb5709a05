// Each built format loaded by a host program over a preset folder holding the worst a disk
// may hold: the plug-in starts, in bounded time, and leaves every file as it was.
#include "support/FileSnapshot.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
class HostileLibrary : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P (HostileLibrary, ThePlugInStartsAndSkipsWhatItCannotRead)
{
    const juce::String bundle = juce::String (GetParam()) == "VST3"
                                    ? juce::File (TARNOWICK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName()
                                    : juce::String (TARNOWICK_LV2_PATH);
    const auto home = juce::File::createTempFile ("tarnowick-hostile-library");
    const auto library = home.getChildFile ("Music/Kestrune/Tarnowick");
    library.createDirectory();

    library.getChildFile ("Pad.xml").replaceWithText ("<Tarnowick><PROGRAM NAME=\"Pad\"/><NOTES>free text</NOTES></Tarnowick>");
    library.getChildFile ("Pad copy.xml").replaceWithText ("<Tarnowick><PROGRAM NAME=\"Pad Two\"/></Tarnowick>");
    library.getChildFile ("entity.xml").replaceWithText ("<!DOCTYPE t [<!ENTITY a \"&a;\">]><t a=\"&a;\"/>");
    library.getChildFile ("deep.xml").replaceWithText (juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000));

    // "/>" that closes nothing, a reference the parser would read on over markup, and text
    // after a processing instruction, which the parser reads again without end.
    const std::pair<const char*, const char*> stacked[] = {
        { "slash as text.xml", "<a>/>" },
        { "slash in a value.xml", "<a x=\"/>\">" },
        { "slash in a comment.xml", "<!--/>--><a>" },
        { "unfinished reference.xml", "<a>&x</a>;<a>" },
    };

    for (const auto& [name, unit] : stacked)
        library.getChildFile (name).replaceWithText ("<Tarnowick>" + juce::String::repeatedString (unit, 50000)
                                                     + juce::String::repeatedString ("</a>", 50000) + "</Tarnowick>");

    library.getChildFile ("instruction.xml").replaceWithText ("<Tarnowick><PROGRAM NAME=\"Stuck\"/><?p?>text</Tarnowick>");
    library.getChildFile ("marked.xml").replaceWithText (juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf")) + "<Tarnowick><PROGRAM NAME=\"Marked\"/></Tarnowick>");
    ASSERT_EQ (mkfifo (library.getChildFile ("pipe.xml").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (symlink ("/dev/zero", library.getChildFile ("zero.xml").getFullPathName().toRawUTF8()), 0);
    const auto before = regularFilesBelow (home);

    ProgramRun inspect (TARNOWICK_INSPECT_BINARY, { bundle }, home);
    ASSERT_TRUE (inspect.waitFor (60.0)) << "the plug-in hangs";
    EXPECT_EQ (inspect.exitCode(), 0) << inspect.errors();
    EXPECT_TRUE (inspect.output().contains ("name: Tarnowick")) << inspect.output();

    // Leftovers of a host (its own caches) are no concern; the library is.
    auto after = regularFilesBelow (home);

    for (auto it = after.begin(); it != after.end();)
        it = it->first.startsWith ("Music/") || before.count (it->first) > 0 ? std::next (it) : after.erase (it);

    EXPECT_EQ (after, before);
    home.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostileLibrary, ::testing::Values ("VST3", "LV2"));
