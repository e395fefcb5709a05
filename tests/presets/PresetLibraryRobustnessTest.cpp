// A library folder holding whatever a user's disk may hold: the scan reads what it can and skips the rest.
#include "PresetTestSupport.h"

#include "presets/PresetFile.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace kestrune;

namespace
{
/** Takes every permission from a file. Root reads it all the same, so callers ask. */
bool makeUnreadable (const juce::File& file)
{
    // Whether the file can really no longer be read is tested by opening it, not by chmod's
    // result, which is ignored.
    chmod (file.getFullPathName().toRawUTF8(), 0);
    return ! juce::FileInputStream (file).openedOk();
}

juce::MemoryBlock binaryBytes()
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        // The fixed seed gives the same 4096 bytes on every run.
        juce::Random random (7);

        for (int i = 0; i < 4096; ++i)
            out.writeByte (static_cast<char> (random.nextInt (256)));
    }
    // The stream was closed by the inner scope before block is returned, so block holds exactly
    // the bytes written.
    return block;
}
} // namespace

TEST (PresetLibraryRobustness, SkipsWhatIsNotAReadablePresetAndReadsTheRest)
{
    PresetTestFolder folder;
    const auto user = folder.user();
    folder.writeUser ("good 1.xml", namedPreset ("Good 1"));
    PresetTestFolder::write (user.getChildFile ("empty.xml"), {});
    const auto bytes = binaryBytes();
    user.getChildFile ("binary.xml").replaceWithData (bytes.getData(), bytes.getSize());
    PresetTestFolder::write (user.getChildFile ("text.xml"), "just some words, no markup");
    PresetTestFolder::write (user.getChildFile ("truncated.xml"), presetText (namedPreset ("Cut")).substring (0, 60));
    // The preset inside the x.xml folder is not expected in the list, so the scan does not descend
    // into folders named like preset files.
    folder.writeUser ("x.xml/inside.xml", namedPreset ("Inside"));
    PresetTestFolder::write (user.getChildFile ("entity.xml"), "<!DOCTYPE t [<!ENTITY a \"&a;\">]><t a=\"&a;\"/>");
    // Deep.xml and huge.xml both carry a valid PROGRAM name, yet both must be skipped. One nests
    // 50000 elements; the other is padded with 300000 sixteen-character comments, about 4.8
    // million characters.
    PresetTestFolder::write (user.getChildFile ("deep.xml"), "<Tarnowick><PROGRAM NAME=\"Deep\"/>" + juce::String::repeatedString ("<a>", 50000)
                                                                + juce::String::repeatedString ("</a>", 50000) + "</Tarnowick>");
    PresetTestFolder::write (user.getChildFile ("huge.xml"), presetText (namedPreset ("Huge")) + juce::String::repeatedString ("<!-- padding -->", 300000));
    // A FIFO and a symlink to /dev/zero would block a read or never end, and the dangling symlink
    // points at nothing. All three must be skipped without hanging the scan.
    ASSERT_EQ (mkfifo (user.getChildFile ("pipe.xml").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (symlink ("/dev/zero", user.getChildFile ("zero.xml").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("missing.xml", user.getChildFile ("dangling.xml").getFullPathName().toRawUTF8()), 0);
    const auto locked = folder.writeUser ("locked.xml", namedPreset ("Locked"));
    const bool lockedIsUnreadable = makeUnreadable (locked);
    folder.writeUser ("good 2.xml", namedPreset ("Good 2"));

    LogCapture log;
    PresetSession session (folder);

    std::vector<juce::String> expected { "Good 1", "Good 2" };
    // Run as root, the locked file stays readable and must then appear, last in order.
    if (! lockedIsUnreadable)
        expected.push_back ("Locked");

    EXPECT_EQ (session.visibleNames(), expected);
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("skipped")) << log.lines.joinIntoString ("\n");

    // Index 1 is the second visible preset, so the skipped files take no places in the list.
    session.manager.selectPreset (1);
    EXPECT_EQ (session.manager.program->metadata.name, "Good 2");
}

TEST (PresetLibraryRobustness, AFolderOfOnlyBadFilesGivesTheFallback)
{
    PresetTestFolder folder;
    PresetTestFolder::write (folder.user().getChildFile ("empty.xml"), {});
    folder.user().getChildFile ("dir.xml").createDirectory();

    // Neither entry gives a preset, so the manager falls back to a single "[init]" preset that has
    // no file path.
    PresetSession session (folder);

    ASSERT_EQ (session.manager.presets.size(), 1u);
    EXPECT_TRUE (session.manager.presets.front()->filePath.isEmpty());
    EXPECT_EQ (session.manager.presets.front()->name, "[init]");
}

TEST (PresetLibraryRobustness, FiveThousandFilesWithUnreadableOnesAmongThem)
{
    constexpr int fileCount = 5000;
    PresetTestFolder folder;

    auto content = namedPreset ({}, "Pad", "Anna");
    for (const auto& row : parameterTable)
        content.values.emplace_back (row.id, row.defaultValue);

    int expectedPresets = 0;
    int unreadable = 0;

    for (int i = 0; i < fileCount; ++i)
    {
        const auto fileName = "Preset " + juce::String (i) + ".xml";

        if (i % 97 == 0)
        {
            PresetTestFolder::write (folder.user().getChildFile (fileName), "\x01\x02 not xml");
            continue;
        }

        // Every tenth shares its name with the one before, so numbering is exercised at scale too.
        content.name = "Sound " + juce::String (i % 10 == 0 ? i - 1 : i);
        const auto file = folder.writeUser (fileName, content);

        // makeUnreadable is called only for multiples of 101. If root can still read such a file,
        // it counts as a preset anyway.
        if (i % 101 == 0 && makeUnreadable (file))
            ++unreadable;
        else
            ++expectedPresets;
    }

    LogCapture log;
    PresetSession session (folder);
    auto& manager = session.manager;

    EXPECT_EQ (static_cast<int> (manager.presets.size()), expectedPresets);
    EXPECT_EQ (static_cast<int> (manager.numVisible), expectedPresets);
    // Preset 0 is one of the files that are not XML, so the list starts with Preset 1.
    EXPECT_EQ (manager.presets.front()->filePath, folder.user().getChildFile ("Preset 1.xml").getFullPathName());
    EXPECT_EQ (manager.presets.back()->filePath, folder.user().getChildFile ("Preset 4999.xml").getFullPathName());

    // "Preset 9" before "Preset 10": natural order of the paths.
    for (size_t i = 1; i < manager.presets.size(); ++i)
    {
        // The number after the last space in each file name must rise from one preset to the next.
        const auto previous = juce::File (manager.presets[i - 1]->filePath).getFileNameWithoutExtension().fromLastOccurrenceOf (" ", false, false);
        const auto current = juce::File (manager.presets[i]->filePath).getFileNameWithoutExtension().fromLastOccurrenceOf (" ", false, false);
        ASSERT_LT (previous.getIntValue(), current.getIntValue()) << i;
    }

    int renamed = 0;
    for (const auto& preset : manager.presets)
        renamed += preset->name.endsWith (" (2)") ? 1 : 0;
    EXPECT_GT (renamed, 400);
    // A duplicate name is rewritten in the file itself, not just in the list.
    EXPECT_EQ (nameOnDisk (folder.user().getChildFile ("Preset 20.xml")), "Sound 19 (2)");

    // Every file was written with type Pad, so filtering on Pad hides nothing.
    manager.setFilter ({ { "Pad" }, {} });
    EXPECT_EQ (static_cast<int> (manager.numVisible), expectedPresets);

    manager.selectPrevious();
    ASSERT_NE (manager.currentPreset, nullptr);
    // The processor's PROGRAM record carries the current preset's name, which shows the selection
    // reached the parameter tree.
    EXPECT_EQ (session.processor.parameterTree.state.getChildWithName ("PROGRAM").getProperty ("NAME").toString(), manager.currentPreset->name);

    // The logged count is 52 non-XML files plus the unreadable ones. The trailing space stops the
    // check from matching a longer number.
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("skipped " + juce::String (fileCount / 97 + 1 + unreadable) + " "))
        << log.lines.joinIntoString ("\n");
}
