// Preset files: metadata reading, the preset tree, writing, file naming and folder seeding.
#include "PresetTestSupport.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetFile.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

#include <climits>

#include <csignal>
#include <sys/resource.h>

using namespace kestrune;

namespace
{
struct MetadataCase
{
    const char* label;
    const char* xml;
    PresetMetadata expected;
};

const MetadataCase metadataCases[] = {
    { "all fields",
      R"(<T><PROGRAM NAME="Glass" TYPE="Pad" AUTHOR="Anna"/><PARAM id="ps1" value="0.1"/><NOTES TEXT="soft"/></T>)",
      { "Glass", "Anna", "Pad", "soft" } },
    { "no program record", R"(<T><PARAM id="ps1" value="0.1"/><NOTES TEXT="n"/></T>)", { "[init]", "", "", "n" } },
    { "name present but empty", R"(<T><PROGRAM NAME="" TYPE="Bass"/></T>)", { "", "", "Bass", "" } },
    { "name absent", R"(<T><PROGRAM TYPE="Bass" AUTHOR="Ole"/></T>)", { "[init]", "Ole", "Bass", "" } },
    { "program not first", R"(<T><PARAM id="ps1" value="0.1"/><PROGRAM NAME="Late"/></T>)", { "Late", "", "", "" } },
    { "first of two programs", R"(<T><PROGRAM NAME="One"/><PROGRAM NAME="Two"/></T>)", { "One", "", "", "" } },
    { "notes without text", R"(<T><PROGRAM NAME="N"/><NOTES/></T>)", { "N", "", "", "" } },
    { "empty root", "<T/>", { "[init]", "", "", "" } },
};

class PresetMetadataReading : public ::testing::TestWithParam<MetadataCase> {};

// The XML reader and the ValueTree reader get the same parsed element, so a rule changed in only
// one of them fails here.
TEST_P (PresetMetadataReading, FileAndTreeFollowTheSameRules)
{
    const auto xml = juce::parseXML (GetParam().xml);
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (presetFile::metadataFromXml (*xml), GetParam().expected);
    EXPECT_EQ (PresetManager::metadataFromTree (juce::ValueTree::fromXml (*xml)), GetParam().expected);
}

// Spaces in the label become underscores because gtest takes only letters, digits and underscores
// in parameter names; "name absent", for example, is reported as name_absent.
INSTANTIATE_TEST_SUITE_P (PresetFile, PresetMetadataReading, ::testing::ValuesIn (metadataCases),
                          [] (const auto& testInfo)
                          { return juce::String (testInfo.param.label).replaceCharacter (' ', '_').toStdString(); });

// Collects the type names of the children in order, so tests can check where PROGRAM, PARAM and
// NOTES sit.
juce::StringArray childTypes (const juce::ValueTree& tree)
{
    juce::StringArray types;

    for (const auto& child : tree)
        types.add (child.getType().toString());

    return types;
}

// Lists the attribute names in the order the element holds them, so tests can check the order a
// write would keep.
juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    return names;
}

// Every field is set. Fields follow the brace order the metadata table implies, as the "all
// fields" case shows: name, author, type, notes.
const PresetMetadata lead { "Lead", "Anna", "Mono", "bright" };
} // namespace

TEST (PresetFileTree, AddsProgramFirstAndNotesLastWithoutTouchingTheSource)
{
    const auto source = juce::ValueTree::fromXml (R"(<Tarnowick><PARAM id="ps1" value="0.2"/><PARAM id="pe1" value="0.7"/></Tarnowick>)");
    // The deep copy taken before the call lets the test show that makePresetTree leaves its source
    // untouched.
    const auto before = source.createCopy();

    const auto tree = PresetManager::makePresetTree (lead, source);

    EXPECT_TRUE (source.isEquivalentTo (before));
    // A source with no PROGRAM and no NOTES gains PROGRAM in front and NOTES at the end, with both
    // PARAM children kept in source order. The next checks confirm this: child 2 must be the
    // second PARAM, the one with value 0.7.
    EXPECT_EQ (childTypes (tree), juce::StringArray ({ "PROGRAM", "PARAM", "PARAM", "NOTES" }));
    EXPECT_EQ (PresetManager::metadataFromTree (tree), lead);
    EXPECT_EQ (tree.getChild (2).getProperty ("value").toString(), "0.7");

    const auto xml = tree.createXml();
    // A PROGRAM made from scratch gets NAME, TYPE and AUTHOR in that order.
    EXPECT_EQ (attributeNames (*xml->getChildByName ("PROGRAM")), juce::StringArray ({ "NAME", "TYPE", "AUTHOR" }));
}

TEST (PresetFileTree, MovesAnExistingProgramFirstAndKeepsItsAttributeOrder)
{
    // PROGRAM comes last here, after NOTES. Its attributes are out of the usual order and include
    // EXTRA, which makePresetTree does not set.
    const auto source = juce::ValueTree::fromXml (
        R"(<Tarnowick><PARAM id="ps1" value="0.2"/><NOTES TEXT="old"/><PROGRAM AUTHOR="x" NAME="y" EXTRA="kept"/></Tarnowick>)");

    const auto tree = PresetManager::makePresetTree (lead, source);

    // The existing PROGRAM is moved to the front and the existing NOTES is reused, so neither
    // appears twice.
    EXPECT_EQ (childTypes (tree), juce::StringArray ({ "PROGRAM", "PARAM", "NOTES" }));
    EXPECT_EQ (PresetManager::metadataFromTree (tree), lead);

    const auto xml = tree.createXml();
    // Existing attributes keep their places and take the new values. TYPE was absent, so it is
    // appended last, and EXTRA survives with its value.
    EXPECT_EQ (attributeNames (*xml->getChildByName ("PROGRAM")), juce::StringArray ({ "AUTHOR", "NAME", "EXTRA", "TYPE" }));
    EXPECT_EQ (xml->getChildByName ("PROGRAM")->getStringAttribute ("EXTRA"), "kept");
}

TEST (PresetFileWriting, UsesTheDefaultXmlTextFormat)
{
    PresetTestFolder folder;
    folder.user().createDirectory();
    const auto file = folder.user().getChildFile ("Lead.xml");

    const auto tree = PresetManager::makePresetTree (lead, juce::ValueTree::fromXml (R"(<Tarnowick><PARAM id="ps1" value="0.2"/></Tarnowick>)"));
    ASSERT_TRUE (presetFile::writePresetTree (tree, file));

    const auto text = fileText (file);
    // This is JUCE's default XmlElement text format: the declaration, a blank line, then CRLF line
    // endings throughout. The next check makes sure no bare LF slips in.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tarnowick>\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_EQ (presetFile::metadataFromXml (*juce::parseXML (file)), lead);
    // The listing holds only the created folder chain and Lead.xml, so nothing else, such as a
    // temporary file, is left behind.
    EXPECT_EQ (folder.allNames(), juce::StringArray ({ "Music", "Music/Kestrune", "Music/Kestrune/Tarnowick", "Music/Kestrune/Tarnowick/Lead.xml" }));
}

namespace
{
/** Lets files grow only to a given size while alive, as a full disk would; writes beyond it are cut short. */
class FileSizeLimit
{
public:
    // Only the soft limit is lowered. The hard limit stays where it was, so the destructor is
    // allowed to raise the soft limit back.
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        // Growing a file past RLIMIT_FSIZE sends SIGXFSZ, whose default action ends the process.
        // With the signal ignored, the write fails with EFBIG instead, and the code under test
        // sees an ordinary failed write.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        // The limit is lifted before the old handler comes back, so the signal cannot end the
        // process in between.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

// Builds parameters PARAM children named p0, p1 and so on, with value 0.123456 × i (p2 is
// 0.246912). The file size therefore grows with the count.
juce::ValueTree bigTree (int parameters)
{
    juce::ValueTree tree ("Tarnowick");

    for (int i = 0; i < parameters; ++i)
        tree.appendChild (juce::ValueTree ("PARAM").setProperty ("id", "p" + juce::String (i), nullptr).setProperty ("value", 0.123456 * i, nullptr), nullptr);

    return tree;
}
} // namespace

TEST (PresetFileWriting, AWriteCutShortKeepsThePreviousFileWhole)
{
    PresetTestFolder folder;
    folder.user().createDirectory();
    const auto file = folder.user().getChildFile ("Lead.xml");
    ASSERT_TRUE (presetFile::writePresetTree (PresetManager::makePresetTree (lead, bigTree (20)), file));
    const auto good = fileText (file);
    // The good file is bigger than the 512-byte limit set below. A writer that rewrote it in place
    // would be cut short before reaching its old length, so finding the old text intact shows the
    // original was never touched.
    ASSERT_GT (good.length(), 600);

    LogCapture log;
    bool written = true;
    {
        // The braces scope the limit, so it is lifted before the file is read back and checked.
        const FileSizeLimit limit (512);
        // Two hundred parameters cannot fit in 512 bytes, so this write is sure to be cut short.
        written = presetFile::writePresetTree (PresetManager::makePresetTree ({ "Changed", "", "", "" }, bigTree (200)), file);
    }

    EXPECT_FALSE (written);
    EXPECT_EQ (fileText (file), good);
    // The folder still holds exactly one entry, so the partial write left no temporary file
    // behind.
    EXPECT_EQ (folder.user().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1) << folder.allNames().joinIntoString (", ");
    // The log must name the target path, not just report a failure.
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains (file.getFullPathName())) << log.lines.joinIntoString ("\n");
}

TEST (PresetFileWriting, ATargetThatCannotBeReplacedIsLoggedAndLeavesNoTemporaryFile)
{
    PresetTestFolder folder;
    const auto target = folder.user().getChildFile ("Busy.xml");
    // Writing a file inside Busy.xml turns Busy.xml into a folder that is not empty.
    PresetTestFolder::write (target.getChildFile ("inside.txt"), "x"); // a folder where the file should go

    LogCapture log;
    EXPECT_FALSE (presetFile::writePresetTree (PresetManager::makePresetTree (lead, bigTree (3)), target));

    EXPECT_TRUE (target.isDirectory());
    // Only Busy.xml remains in the folder, so the failed replace leaves no temporary file behind.
    EXPECT_EQ (folder.user().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1) << folder.allNames().joinIntoString (", ");
    EXPECT_FALSE (log.lines.isEmpty());

    // An empty folder in the way is not removed to make room either.
    const auto emptyTarget = folder.user().getChildFile ("Empty.xml");
    emptyTarget.createDirectory();
    EXPECT_FALSE (presetFile::writePresetTree (PresetManager::makePresetTree (lead, bigTree (3)), emptyTarget));
    EXPECT_TRUE (emptyTarget.isDirectory());
}

TEST (PresetFileWriting, NothingIsWrittenWithoutATarget)
{
    // A default juce::File has no path, and the write must refuse it rather than write anywhere.
    EXPECT_FALSE (presetFile::writePresetTree (bigTree (1), juce::File()));
}

namespace
{
struct NameCase
{
    const char* typed;
    const char* legal;
};

// The expectations show the rules. Surrounding whitespace is trimmed, and " # @ , ; : < > * ^ | ?
// are dropped. Slashes and backslashes become "-", and leading dots and "~" are removed. Other
// letters, brackets and inner spaces stay. For example, "../../x" becomes "-..-x", and "x ?" loses
// the "?" and then the space, leaving "x".
const NameCase nameCases[] = {
    { "Lead", "Lead" },
    { "  Warm Pad \t", "Warm Pad" },
    { "a\"#@,;:<>*^|?b", "ab" },
    { "Bass?", "Bass" },
    { "a/b?", "a-b" },
    { "a\\b", "a-b" },
    { "../../x", "-..-x" },
    { "..", "" },
    { ".hidden", "hidden" },
    { "~root/x", "root-x" },
    { "/etc/passwd", "-etc-passwd" },
    { "C:\\Windows", "C-Windows" },
    { "x ?", "x" },
    { "Pad (2)", "Pad (2)" },
    { "Über Straße", "Über Straße" },
};

class PresetFileNames : public ::testing::TestWithParam<NameCase> {};
} // namespace

TEST_P (PresetFileNames, StayOneLegalNameInsideTheFolder)
{
    const auto legal = presetFile::legalPresetName (juce::CharPointer_UTF8 (GetParam().typed));
    EXPECT_EQ (legal, juce::String (juce::CharPointer_UTF8 (GetParam().legal)));
    // The rules must be idempotent: a name that is already legal comes back unchanged.
    EXPECT_EQ (presetFile::legalPresetName (legal), legal) << "a legal name stays as it is";

    PresetTestFolder folder;
    folder.user().createDirectory();
    const auto file = presetFile::newPresetFile (folder.user(), juce::CharPointer_UTF8 (GetParam().typed));
    // Even names such as "/etc/passwd" or "../../x" must give a file directly inside the user
    // folder.
    EXPECT_EQ (file.getParentDirectory(), folder.user());
    // An empty legal name falls back to untitledName, so ".." becomes that name plus ".xml".
    EXPECT_EQ (file.getFileName(), (legal.isEmpty() ? juce::String (presetFile::untitledName) : legal) + ".xml");
}

INSTANTIATE_TEST_SUITE_P (PresetFile, PresetFileNames, ::testing::ValuesIn (nameCases));

TEST (PresetFileNaming, KeepsTheFirst1024Characters)
{
    // This is 1201 characters, 600 repetitions of "ab" plus "?". Only the first 1024 are kept, so
    // the "?" is cut away along with the rest of the tail.
    const auto typed = juce::String::repeatedString ("ab", 600) + "?";
    const auto legal = presetFile::legalPresetName (typed);
    EXPECT_EQ (legal.length(), 1024);
    EXPECT_EQ (legal, typed.substring (0, 1024));
}

TEST (PresetFileNaming, NumbersInBracketsWhenTheNameIsTaken)
{
    PresetTestFolder folder;
    const auto user = folder.user();
    user.createDirectory();

    const auto first = presetFile::newPresetFile (user, "Lead");
    EXPECT_EQ (first.getFileName(), "Lead.xml");
    // The file is created so that the next call sees the name as taken.
    first.create();

    const auto second = presetFile::newPresetFile (user, " Lead ");
    // " Lead " is trimmed to "Lead", which is taken, so a number in brackets follows with no space
    // before it.
    EXPECT_EQ (second.getFileName(), "Lead(2).xml");
    second.create();

    EXPECT_EQ (presetFile::newPresetFile (user, "Lead").getFileName(), "Lead(3).xml");

    user.getChildFile ("Pad(5).xml").create();
    // An existing "(5)" is counted up to "(6)", not followed by another "(2)".
    EXPECT_EQ (presetFile::newPresetFile (user, "Pad(5)").getFileName(), "Pad(6).xml");
}

TEST (PresetFileNaming, ANameLongerThanTheFileSystemTakesIsCutFromItsEndAndStaysDistinct)
{
    PresetTestFolder folder;
    const auto user = folder.user();
    user.createDirectory();
    // NAME_MAX is the POSIX limit on the bytes in one file name, and ".xml" counts toward it.
    const auto limit = static_cast<size_t> (NAME_MAX);

    // The cases are 320 one-byte characters, 300 two-byte characters (600 bytes), and one byte
    // followed by 100 three-byte characters (301 bytes). A cut measured in bytes must not split
    // any character.
    const struct { const char* label; juce::String name; } cases[] = {
        { "320 plain characters", juce::String::repeatedString ("Long Pad ", 36).substring (0, 320) },
        { "two-byte characters", juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\x9c"), 300) },
        { "three-byte characters after one byte", "x" + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe2\x82\xac"), 100) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::StringArray fileNames;

        // Three copies of one long name must still get distinct file names after the cut.
        for (int copy = 0; copy < 3; ++copy)
        {
            const auto file = presetFile::newPresetFile (user, c.name);
            ASSERT_EQ (file.getParentDirectory(), user);
            EXPECT_LE (file.getFileName().getNumBytesAsUTF8(), limit);
            EXPECT_TRUE (file.getFileName().endsWith (".xml"));
            // The cut name must still begin the way the typed name does; the first 20 characters
            // are compared.
            EXPECT_TRUE (c.name.startsWith (file.getFileNameWithoutExtension().substring (0, 20)));
            EXPECT_FALSE (fileNames.contains (file.getFileName()));
            fileNames.add (file.getFileName());

            // The preset keeps its whole name inside the file.
            ASSERT_TRUE (presetFile::writePresetTree (PresetManager::makePresetTree ({ c.name, "", "", "" }, bigTree (1)), file));
            // The metadata keeps the full, uncut name, and writing the file here also marks the
            // name as taken for the next copy.
            EXPECT_EQ (presetFile::metadataFromXml (*presetFile::readPresetXml (file)).name, c.name);
        }

        // The first copy must use the limit as far as it can. It may fall short only by the part
        // of a character that would not fit, which is at most 3 bytes here.
        EXPECT_GT (fileNames[0].getNumBytesAsUTF8(), limit - 3) << "as long as the limit allows, short of a character";
    }
}

TEST (PresetFileNaming, ANameWithNothingLegalIsSavedAsUntitled)
{
    PresetTestFolder folder;
    folder.user().createDirectory();

    // Whitespace and dots, an empty string, a lone "?" and a lone "~" all reduce to nothing, so
    // each is saved as Untitled.xml.
    for (const auto* typed : { " ....  ", "", "?", "~" })
        EXPECT_EQ (presetFile::newPresetFile (folder.user(), typed).getFileName(), "Untitled.xml") << typed;
}

TEST (PresetFileLibrary, SeedsAnEmptyOrMissingFolderFromTheFactoryWithSubfolders)
{
    PresetTestFolder folder;
    folder.writeFactory ("One.xml", namedPreset ("One"));
    folder.writeFactory ("Extra/Two.xml", namedPreset ("Two"));

    // The user folder does not exist yet, so seeding copies the factory files, including the file
    // in the Extra subfolder.
    presetFile::prepareLibrary (folder.user(), folder.factory());

    EXPECT_EQ (nameOnDisk (folder.user().getChildFile ("One.xml")), "One");
    EXPECT_EQ (nameOnDisk (folder.user().getChildFile ("Extra/Two.xml")), "Two");
}

TEST (PresetFileLibrary, WithoutAFactoryFolderSeedsTheBuiltInLibraryOnlyWhenAsked)
{
    PresetTestFolder folder;
    folder.factory().deleteRecursively();

    // Without the third argument, a missing factory folder seeds nothing.
    presetFile::prepareLibrary (folder.user(), folder.factory());
    EXPECT_EQ (presetFile::findLibraryFiles (folder.user()).size(), 0);

    presetFile::prepareLibrary (folder.user(), folder.factory(), true);
    const auto& builtIn = factoryPresets::embedded();
    ASSERT_EQ (static_cast<size_t> (presetFile::findLibraryFiles (folder.user()).size()), builtIn.size());

    for (const auto& file : builtIn)
    {
        juce::MemoryBlock written;
        ASSERT_TRUE (folder.user().getChildFile (file.fileName).loadFileAsData (written)) << file.fileName;
        // The files are compared byte for byte, not as parsed XML.
        EXPECT_EQ (written, juce::MemoryBlock (file.data, file.size)) << file.fileName;
    }
}

TEST (PresetFileLibrary, ProgramsStartingTogetherEachSeeTheWholeFactoryLibrary)
{
    PresetTestFolder folder;
    folder.factory().deleteRecursively();
    folder.user().createDirectory();
    const auto expected = static_cast<int> (factoryPresets::embedded().size());
    std::vector<int> seen (4, 0);
    std::vector<std::thread> programs;

    // Four threads run prepareLibrary on the same empty folder at once. Each must then find the
    // whole embedded library, never a part of it.
    for (auto& count : seen)
        programs.emplace_back ([&folder, &count]
                               {
                                   presetFile::prepareLibrary (folder.user(), folder.factory(), true);
                                   // Each thread writes only its own count, and the joins below
                                   // finish before seen is compared.
                                   count = presetFile::findLibraryFiles (folder.user()).size();
                               });

    for (auto& program : programs)
        program.join();

    EXPECT_EQ (seen, std::vector<int> (4, expected));
}

TEST (PresetFileLibrary, SeedsAFolderWithoutPresetFilesAndReplacesSameNamedFiles)
{
    PresetTestFolder folder;
    folder.writeFactory ("One.xml", namedPreset ("One"));
    PresetTestFolder::write (folder.factory().getChildFile ("readme.txt"), "factory");
    PresetTestFolder::write (folder.user().getChildFile ("readme.txt"), "user");
    // A readme and a folder named folder.xml are not preset files, so this user folder still
    // counts as needing seeding.
    folder.user().getChildFile ("folder.xml").createDirectory();

    presetFile::prepareLibrary (folder.user(), folder.factory());

    EXPECT_EQ (nameOnDisk (folder.user().getChildFile ("One.xml")), "One");
    // A user file with the same name as a factory file is replaced by the factory copy.
    EXPECT_EQ (fileText (folder.user().getChildFile ("readme.txt")), "factory");
}

TEST (PresetFileLibrary, LeavesAFolderHoldingAnyPresetFileAlone)
{
    PresetTestFolder folder;
    folder.writeFactory ("One.xml", namedPreset ("One"));
    // Any .xml file is enough to stop seeding, even one that is not valid XML.
    PresetTestFolder::write (folder.user().getChildFile ("mine.xml"), "not even xml");

    presetFile::prepareLibrary (folder.user(), folder.factory());

    EXPECT_FALSE (folder.user().getChildFile ("One.xml").exists());
}

TEST (PresetFileLibrary, AMissingFactoryFolderStillGivesAnEmptyUserFolder)
{
    PresetTestFolder folder;

    presetFile::prepareLibrary (folder.user(), folder.factory());

    EXPECT_TRUE (folder.user().isDirectory());
    EXPECT_TRUE (presetFile::findLibraryFiles (folder.user()).isEmpty());
}

TEST (PresetFileLibrary, AUserFolderThatCannotBeCreatedIsIgnored)
{
    PresetTestFolder folder;
    // A plain file named Music sits where the path to the user folder needs a directory, so the
    // folder cannot be created. prepareLibrary must log this and carry on.
    PresetTestFolder::write (folder.root.getChildFile ("Music"), "a file where a folder should be");
    folder.writeFactory ("One.xml", namedPreset ("One"));

    LogCapture log;
    presetFile::prepareLibrary (folder.user(), folder.factory());

    EXPECT_FALSE (folder.user().exists());
    EXPECT_FALSE (log.lines.isEmpty());
}
