// The preset manager: scanning, duplicate names, filter, selection, loading and the program record.
#include "PresetTestSupport.h"

#include "presets/PresetFile.h"

#include <gtest/gtest.h>

using namespace kestrune;
using Names = std::vector<juce::String>;

// Built with false, unlike the other tests, the session here is expected to leave the library
// unread, so the presets list stays empty while the factory file must already have been copied
// into the user folder.
TEST (PresetManagerConstruction, SeedsTheUserFolderAndStartsFromAFreshProgram)
{
    PresetTestFolder folder;
    folder.writeFactory ("Glass.xml", namedPreset ("Glass", "Pad", "Anna"));

    PresetSession session (folder, false);
    const auto& manager = session.manager;

    // The factory file must reappear under the same file name in the user folder, so construction
    // copies factory presets across without waiting for a scan.
    EXPECT_TRUE (folder.user().getChildFile ("Glass.xml").existsAsFile());
    EXPECT_EQ (manager.getPresetsFolder(), folder.user());
    // A fresh program has no preset, the placeholder name, an original state equal to the live
    // tree and no edited state. Both modified flags start false, so the first later edit is the
    // one that gets reported.
    ASSERT_NE (manager.program, nullptr);
    EXPECT_EQ (manager.program->preset, nullptr);
    EXPECT_EQ (manager.program->metadata.name, "[init]");
    EXPECT_TRUE (manager.program->originalState.isEquivalentTo (session.processor.parameterTree.state));
    EXPECT_FALSE (manager.program->editedState.isValid());
    EXPECT_FALSE (manager.program->modified);
    EXPECT_FALSE (manager.modified);
    EXPECT_TRUE (manager.presets.empty()) << "the library is read by scanPresets, not by the constructor";
}

TEST (PresetManagerConstruction, TheStandardUserFolderIsInTheMusicFolder)
{
    // The test run's home is a temporary folder without XDG settings, so music lies in ~/Music.
    const juce::File home (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    // The expected path is built from HOME at run time, so this holds only while the test run
    // points HOME at a folder with no music-folder setting of its own.
    EXPECT_EQ (PresetManager::getUserPresetsFolder(), home.getChildFile ("Music/Kestrune/Tarnowick"));
}

// Worked order: a1, a2 and A10 compare their digits by value, so 2 comes before 10, and letters
// compare without case. For b.xml against B1.xml, the dot (0x2E) is below the digit 1 (0x31), so b
// comes before B1.
TEST (PresetManagerScan, ReadsFilesInNaturalOrderOfTheirPathsIgnoringCase)
{
    PresetTestFolder folder;
    for (const auto* stem : { "b", "A10", "a2", "a1", "B1" })
        folder.writeUser (juce::String (stem) + ".xml", namedPreset (stem));
    // A text file with valid content, an xml file one folder down and a directory with an xml name
    // must all be skipped. Only the five top-level xml files count towards the library.
    PresetTestFolder::write (folder.user().getChildFile ("notes.txt"), "<Tarnowick/>");
    folder.writeUser ("sub/inner.xml", namedPreset ("inner"));
    folder.user().getChildFile ("folder.xml").createDirectory();

    PresetSession session (folder);

    EXPECT_EQ (session.visibleNames(), (Names { "a1", "a2", "A10", "b", "B1" }));
    EXPECT_EQ (session.manager.numVisible, 5u);
    // The first preset's path shows the sort runs on file paths read from disk, not on the names
    // inside the files.
    EXPECT_EQ (session.manager.presets.front()->filePath, folder.user().getChildFile ("a1.xml").getFullPathName());
}

TEST (PresetManagerScan, ReplacesAnyRootTagByTheTreeType)
{
    PresetTestFolder folder;
    auto content = namedPreset ("Foreign");
    // Any root tag is replaced on reading. Selecting the preset then leaves the parameter tree
    // with the usual type, so a foreign tag never reaches the tree.
    content.rootTag = "SomethingElse";
    content.values = { { "ps1", 0.25 } };
    folder.writeUser ("Foreign.xml", content);

    PresetSession session (folder);
    ASSERT_EQ (session.manager.presets.size(), 1u);
    EXPECT_EQ (session.manager.presets.front()->getTagName(), "Tarnowick");

    session.manager.selectPreset (0);
    EXPECT_EQ (session.processor.parameterTree.state.getType().toString(), "Tarnowick");
    EXPECT_FLOAT_EQ (session.processor.value (Param::ps1), 0.25f);
}

// The first Pad in scan order keeps the name. Later duplicates take the lowest number not already
// in use.
TEST (PresetManagerScan, DuplicateNamesAreNumberedAndOnlyTheCopiesRewritten)
{
    PresetTestFolder folder;
    auto second = namedPreset ("Pad", "Keys", "Ole");
    second.values = { { "pe1", 0.75 } };
    second.notes = "second";
    const auto firstFile = folder.writeUser ("1.xml", namedPreset ("Pad"));
    const auto secondFile = folder.writeUser ("2.xml", second);
    const auto thirdFile = folder.writeUser ("3.xml", namedPreset ("Pad"));
    const auto fourthFile = folder.writeUser ("4.xml", namedPreset ("Pad (2)"));
    const auto firstText = fileText (firstFile);
    const auto fourthText = fileText (fourthFile);

    // The same age for all: scan order decides which is the original.
    const auto time = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    // With equal modification times, the scan order alone decides which file keeps the plain name.
    for (const auto& file : { firstFile, secondFile, thirdFile, fourthFile })
        file.setLastModificationTime (time);

    PresetSession session (folder);
    auto& manager = session.manager;

    // Worked numbering: files 1 to 3 are all named Pad, and file 4 is already called Pad (2). File
    // 1 keeps Pad. File 2 cannot take (2), which is used, so it becomes Pad (3), and file 3
    // becomes Pad (4).
    EXPECT_EQ (session.visibleNames(), (Names { "Pad", "Pad (3)", "Pad (4)", "Pad (2)" }));
    EXPECT_EQ (fileText (firstFile), firstText) << "the original is left alone";
    EXPECT_EQ (fileText (fourthFile), fourthText) << "a name already distinct is left alone";
    EXPECT_EQ (nameOnDisk (secondFile), "Pad (3)");
    EXPECT_EQ (nameOnDisk (thirdFile), "Pad (4)");
    // The counts are taken from the names as read, before any renaming: three files said Pad and
    // one said Pad (2), so the new names (3) and (4) never appear here.
    EXPECT_EQ (manager.nameCounts, (std::map<juce::String, int> { { "Pad", 3 }, { "Pad (2)", 1 } }));

    // The rewritten file keeps its sound and the rest of its metadata.
    const auto rewritten = juce::parseXML (secondFile);
    // The rewrite changes only the name. Author, type, notes and the parameter value survive, and
    // the program element stays the first child.
    EXPECT_EQ (presetFile::metadataFromXml (*rewritten), (PresetMetadata { "Pad (3)", "Ole", "Keys", "second" }));
    EXPECT_EQ (rewritten->getChildByAttribute ("id", "pe1")->getDoubleAttribute ("value"), 0.75);
    EXPECT_EQ (rewritten->getChildElement (0)->getTagName(), "PROGRAM");

    // Read again, the library holds distinct names and nothing is rewritten.
    const auto texts = std::vector<juce::String> { fileText (firstFile), fileText (secondFile), fileText (thirdFile), fileText (fourthFile) };
    // A second scan finds nothing to rename, so every file's whole text is compared to prove the
    // scan makes no writes.
    manager.rescan();
    EXPECT_EQ (session.visibleNames(), (Names { "Pad", "Pad (3)", "Pad (4)", "Pad (2)" }));
    EXPECT_EQ ((std::vector<juce::String> { fileText (firstFile), fileText (secondFile), fileText (thirdFile), fileText (fourthFile) }), texts);
}

TEST (PresetManagerScan, ACopyOfAFactoryPresetTakesTheNumberAndKeepsWhatItDoesNotModel)
{
    PresetTestFolder folder;
    folder.writeFactory ("Drop Bass.xml", namedPreset ("Drop Bass", "Bass"));
    // This file has the same name as the factory file, so it is taken as the seeded copy of it and
    // must stay byte for byte unchanged.
    const auto factoryCopy = folder.writeUser ("Drop Bass.xml", namedPreset ("Drop Bass", "Bass"));
    const auto factoryText = fileText (factoryCopy);

    // The user's copy sorts first and is older, yet the factory preset keeps its name; the
    // copy keeps its own root tag, comment-free text content and unknown elements.
    const auto userCopy = PresetTestFolder::write (folder.user().getChildFile ("A copy.xml"),
                                                   "<?xml version=\"1.0\"?>\n<Mine><PROGRAM NAME=\"Drop Bass\" TYPE=\"Bass\" EXTRA=\"kept\"/>"
                                                   "<PARAM id=\"ps1\" value=\"0.25\"/><NOTES>free text</NOTES><SKETCH x=\"1\">more text</SKETCH></Mine>\n");
    // Making the copy a month older means both age and sort order favour it, yet the factory
    // preset still keeps the plain name.
    userCopy.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (30));

    PresetSession session (folder);

    // A copy.xml sorts before Drop Bass.xml and is numbered (2), while the factory-backed file
    // keeps the plain name.
    EXPECT_EQ (session.visibleNames(), (Names { "Drop Bass (2)", "Drop Bass" }));
    EXPECT_EQ (fileText (factoryCopy), factoryText);

    const auto rewritten = juce::parseXML (userCopy);
    ASSERT_NE (rewritten, nullptr);
    // Renaming rewrites the NAME attribute in place: the foreign root tag, the unknown EXTRA
    // attribute, the notes text and the unknown element with its attribute and text all survive.
    EXPECT_EQ (rewritten->getTagName(), "Mine");
    EXPECT_EQ (rewritten->getChildByName ("PROGRAM")->getStringAttribute ("EXTRA"), "kept");
    EXPECT_EQ (rewritten->getChildByName ("NOTES")->getAllSubText(), "free text");
    EXPECT_EQ (rewritten->getChildByName ("SKETCH")->getAllSubText(), "more text");
    EXPECT_EQ (rewritten->getChildByName ("SKETCH")->getStringAttribute ("x"), "1");
    EXPECT_EQ (nameOnDisk (userCopy), "Drop Bass (2)");

    const auto userText = fileText (userCopy);
    // The renamed copy now has a distinct name, so rescanning must leave both files as they are.
    session.manager.rescan();
    EXPECT_EQ (fileText (userCopy), userText) << "a second scan changes nothing";
    EXPECT_EQ (fileText (factoryCopy), factoryText);
}

TEST (PresetManagerScan, AnEmptyLibraryGivesOneFallbackThatIsNeverWritten)
{
    PresetTestFolder folder;
    PresetSession session (folder);
    auto& manager = session.manager;

    // With no files at all, the manager still offers one preset. It has the placeholder name and
    // an empty path, which marks it as having no file.
    ASSERT_EQ (manager.presets.size(), 1u);
    auto& fallback = *manager.presets.front();
    EXPECT_EQ (fallback.name, "[init]");
    EXPECT_TRUE (fallback.filePath.isEmpty());
    EXPECT_EQ (manager.numVisible, 1u);

    // The call returns false because there is no file to write, but the in-memory name still
    // changes.
    EXPECT_FALSE (fallback.updateMetadata ({ "Renamed", "", "", "" }));
    EXPECT_EQ (fallback.name, "Renamed");
    // The recursive search counts folders as well as files, so not even the user folder's contents
    // gain a subfolder.
    EXPECT_EQ (folder.user().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 0);

    manager.selectPreset (0);
    // The fallback is loaded, but with no file behind the program an update has nowhere to go and
    // reports false.
    EXPECT_FALSE (manager.writeProgramPreset ({ "Update", "", "", "" }));
    EXPECT_EQ (folder.user().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 0);
}

TEST (PresetManagerScan, IndexesTypesAndAuthorsIncludingEmptyOnes)
{
    PresetTestFolder folder;
    folder.writeUser ("1.xml", namedPreset ("A", "Pad", "Anna"));
    folder.writeUser ("2.xml", namedPreset ("B", "pad", ""));
    auto bare = namedPreset ("C");
    bare.type.reset();
    bare.author.reset();
    folder.writeUser ("3.xml", bare);

    PresetSession session (folder);
    const auto& manager = session.manager;

    // Types and authors are kept with their exact case, so Pad and pad are two entries. A blank
    // type or author and a missing one both index under the empty string.
    EXPECT_EQ (manager.types, (std::set<juce::String> { "", "Pad", "pad" }));
    EXPECT_EQ (manager.authors, (std::set<juce::String> { "", "Anna" }));
    EXPECT_EQ (manager.presetsByType.count ("Pad"), 1u);
    // The empty author counts twice: preset B wrote it empty, and preset C left it out.
    EXPECT_EQ (manager.presetsByAuthor.count (""), 2u);
}

namespace
{
/** Files in an order that differs from the name order, so the two can be told apart. */
void writeFilterLibrary (const PresetTestFolder& folder)
{
    // In file order the names run Pad 10, bright, Pad 2 and so on. A filtered list sorted by name
    // therefore differs visibly from this scan order.
    folder.writeUser ("01.xml", namedPreset ("Pad 10", "Pad", "Ole"));
    folder.writeUser ("02.xml", namedPreset ("bright", "Lead", "Anna"));
    folder.writeUser ("03.xml", namedPreset ("Pad 2", "Pad", "Ole"));
    folder.writeUser ("04.xml", namedPreset ("Drone", "Pad", "Anna"));
    folder.writeUser ("05.xml", namedPreset ("Bass", "Bass", "Ole"));
    folder.writeUser ("06.xml", namedPreset ("Bright", "Pad", "Ole"));
    folder.writeUser ("07.xml", namedPreset ("Air", "Keys", "anna"));
}

// One row of the filter table: a label that becomes the test's name, the filter to apply, and the
// names expected in display order.
struct FilterCase
{
    const char* label;
    PresetFilter filter;
    Names visible;
};

// A preset passes if its type or its author is listed, and with a filter the list is sorted by
// name. For example, authors set to the lower-case spelling matches only Air, because author case
// counts. With types Bass and Keys the result is Air then Bass, in name order rather than file
// order.
const FilterCase filterCases[] = {
    { "type or author, each once, natural order",
      { { "Pad" }, { "Anna" } },
      // "Bright" (a Pad) and "bright" (by Anna) differ only in case: the Pad came first.
      { "Bright", "Drone", "Pad 2", "Pad 10" } },
    { "author only", { {}, { "Anna" } }, { "bright", "Drone" } },
    { "author letter case counts", { {}, { "anna" } }, { "Air" } },
    { "two types", { { "Bass", "Keys" }, {} }, { "Air", "Bass" } },
    { "nothing matches", { { "Choir" }, {} }, {} },
    { "no filter: scan order", { {}, {} }, { "Pad 10", "bright", "Pad 2", "Drone", "Bass", "Bright", "Air" } },
};

// An empty fixture is enough, since each run builds its own folder from the parameter.
class PresetManagerFilter : public ::testing::TestWithParam<FilterCase> {};
} // namespace

TEST_P (PresetManagerFilter, ShowsThePassingPresets)
{
    PresetTestFolder folder;
    writeFilterLibrary (folder);
    PresetSession session (folder);
    auto& manager = session.manager;
    // Index 1 loads bright, the second file in scan order, before the filter. The checks below
    // then see where, or whether, it lands in the filtered list.
    manager.selectPreset (1);

    manager.setFilter (GetParam().filter);

    EXPECT_EQ (session.visibleNames(), GetParam().visible);
    EXPECT_EQ (manager.numVisible, GetParam().visible.size());
    // A filter is only kept when it names at least one type or author. An empty filter means no
    // filter at all.
    EXPECT_EQ (manager.filter.has_value(), ! (GetParam().filter.types.empty() && GetParam().filter.authors.empty()));

    // The selection follows the preset loaded, where the new list shows it.
    const auto& visible = GetParam().visible;
    // juce::String equality counts case, so Bright with a capital is not mistaken for the loaded
    // preset.
    const auto place = std::find (visible.begin(), visible.end(), juce::String ("bright"));
    // When the loaded preset is filtered out, both the index and its property in the selection
    // tree must be cleared, not left pointing at another row.
    if (place == visible.end())
    {
        EXPECT_FALSE (manager.selectedIndex.has_value());
        EXPECT_FALSE (manager.selection.hasProperty (PresetManager::indexProperty));
    }
    else
    {
        const auto index = static_cast<size_t> (std::distance (visible.begin(), place));
        EXPECT_EQ (manager.selectedIndex, index);
        // The selection tree's property mirrors selectedIndex, so listeners of the tree see the
        // same row.
        EXPECT_EQ (static_cast<int> (manager.selection.getProperty (PresetManager::indexProperty)), static_cast<int> (index));
    }
}

// Test names may only hold letters, digits and underscores, so only lower-case letters of the
// label are kept. For example, "no filter: scan order" becomes nofilterscanorder.
INSTANTIATE_TEST_SUITE_P (PresetManager, PresetManagerFilter, ::testing::ValuesIn (filterCases),
                          [] (const auto& testInfo)
                          { return juce::String (testInfo.param.label).retainCharacters ("abcdefghijklmnopqrstuvwxyz").toStdString(); });

TEST (PresetManagerFilter, RemovingTheFilterRestoresTheScanOrder)
{
    PresetTestFolder folder;
    writeFilterLibrary (folder);
    PresetSession session (folder);
    auto& manager = session.manager;

    manager.setFilter ({ { "Pad" }, {} });
    // Setting an empty filter clears it, and the list returns to file order even after a sorted
    // filter.
    manager.setFilter ({});

    EXPECT_FALSE (manager.filter.has_value());
    EXPECT_EQ (session.visibleNames(), (Names { "Pad 10", "bright", "Pad 2", "Drone", "Bass", "Bright", "Air" }));
}

namespace
{
// Each step maps to exactly one manager call in the test's switch, so a case is a short script of
// user actions.
enum class Step
{
    next,
    previous,
    selectFirst,
    selectLast,
    selectOutside,
    clear
};

struct SelectionCase
{
    const char* label;
    std::vector<Step> steps;
    // The expected selected row, where none means nothing is selected. The expected name of the
    // last preset loaded, where null means no load happened.
    std::optional<size_t> selected;   // none: nothing selected
    const char* loaded;               // nullptr: nothing loaded
};

// All cases run over three presets, One, Two and Three, at rows 0 to 2. Next and previous wrap at
// both ends. Starting with nothing selected, next loads row 0 and previous loads row 2.
const SelectionCase selectionCases[] = {
    { "next from nothing loads the first", { Step::next }, 0, "One" },
    { "next moves on", { Step::next, Step::next }, 1, "Two" },
    { "next wraps from the last", { Step::selectLast, Step::next }, 0, "One" },
    { "previous from nothing loads the last", { Step::previous }, 2, "Three" },
    { "previous wraps from the first", { Step::selectFirst, Step::previous }, 2, "Three" },
    { "previous moves back", { Step::selectLast, Step::previous }, 1, "Two" },
    { "outside the list does nothing", { Step::selectOutside }, std::nullopt, nullptr },
    { "outside keeps the selection", { Step::next, Step::selectOutside }, 0, "One" },
    { "next after clearing starts again", { Step::selectLast, Step::clear, Step::next }, 0, "One" },
};

class PresetManagerSelection : public ::testing::TestWithParam<SelectionCase> {};
} // namespace

TEST_P (PresetManagerSelection, FollowsTheWrapRules)
{
    PresetTestFolder folder;
    folder.writeUser ("1.xml", namedPreset ("One"));
    folder.writeUser ("2.xml", namedPreset ("Two"));
    folder.writeUser ("3.xml", namedPreset ("Three"));
    PresetSession session (folder);
    auto& manager = session.manager;

    std::vector<juce::String> loaded;
    // The callback records every preset loaded, so a case can check that the last load was the
    // expected one. An empty record proves nothing was loaded.
    manager.onPresetChange = [&] (const Preset* preset) { loaded.push_back (preset->name); };

    for (const auto step : GetParam().steps)
    {
        switch (step)
        {
            case Step::next: manager.selectNext(); break;
            case Step::previous: manager.selectPrevious(); break;
            case Step::selectFirst: manager.selectPreset (0); break;
            case Step::selectLast: manager.selectPreset (2); break;
            // Row 3 is one past the last of three, which must be ignored without changing the
            // selection.
            case Step::selectOutside: manager.selectPreset (3); break;
            case Step::clear: manager.clearSelection(); break;
        }
    }

    EXPECT_EQ (manager.selectedIndex, GetParam().selected);

    if (GetParam().selected.has_value())
        EXPECT_EQ (static_cast<int> (manager.selection.getProperty (PresetManager::indexProperty, -1)), static_cast<int> (*GetParam().selected));
    else
        EXPECT_FALSE (manager.selection.hasProperty (PresetManager::indexProperty));

    if (GetParam().loaded == nullptr)
    {
        EXPECT_TRUE (loaded.empty());
        EXPECT_EQ (manager.currentPreset, nullptr);
    }
    else
    {
        ASSERT_FALSE (loaded.empty());
        EXPECT_EQ (loaded.back(), GetParam().loaded);
        ASSERT_NE (manager.currentPreset, nullptr);
        EXPECT_EQ (manager.currentPreset->name, GetParam().loaded);
        // A load also renames the program, so the program's metadata follows the preset.
        EXPECT_EQ (manager.program->metadata.name, GetParam().loaded);
    }
}

INSTANTIATE_TEST_SUITE_P (PresetManager, PresetManagerSelection, ::testing::ValuesIn (selectionCases),
                          [] (const auto& testInfo)
                          { return juce::String (testInfo.param.label).retainCharacters ("abcdefghijklmnopqrstuvwxyz").toStdString(); });

TEST (PresetManagerSelection, WalksTheFilteredListAndDoesNothingWhenItIsEmpty)
{
    PresetTestFolder folder;
    writeFilterLibrary (folder);
    PresetSession session (folder);
    auto& manager = session.manager;

    // The Pad filter shows Bright, Drone, Pad 2 and Pad 10 in name order. Previous from nothing
    // therefore loads the last of these, not the last file.
    manager.setFilter ({ { "Pad" }, {} });
    manager.selectPrevious();
    EXPECT_EQ (manager.currentPreset->name, "Pad 10");

    // With an empty list, next and previous must neither load anything nor leave a row selected.
    manager.setFilter ({ { "Choir" }, {} });
    manager.selectNext();
    manager.selectPrevious();
    EXPECT_FALSE (manager.selectedIndex.has_value());
    EXPECT_EQ (manager.currentPreset->name, "Pad 10") << "nothing new was loaded";
}

TEST (PresetManagerLoad, ReplacesTheSoundAndTheProgram)
{
    PresetTestFolder folder;
    auto glass = namedPreset ("Glass", "Pad", "Anna");
    glass.notes = "slow";
    glass.values = { { "ps1", 0.25 }, { "attack1", 1.5 }, { "numvoices", 4.0 }, { "hphertz", 300.0 } };
    folder.writeUser ("Glass.xml", glass);
    PresetSession session (folder);
    auto& manager = session.manager;
    auto& processor = session.processor;
    processor.undoManager.beginNewTransaction();
    // This edit is made through the undo manager, in its own transaction, so it is one undoable
    // step ahead of the load.
    session.parameterState ("pe1").setProperty ("value", 0.9, &processor.undoManager);

    const Preset* announced = nullptr;
    manager.onPresetChange = [&] (const Preset* preset) { announced = preset; };
    manager.selectPreset (0);

    auto* preset = manager.presets.front().get();
    EXPECT_EQ (announced, preset);
    EXPECT_EQ (manager.currentPreset, preset);
    EXPECT_EQ (manager.program->preset, preset);
    EXPECT_EQ (manager.program->metadata, (PresetMetadata { "Glass", "Anna", "Pad", "slow" }));
    // The original state is the preset's XML turned into a tree. Later comparisons against it
    // decide whether the program counts as modified.
    EXPECT_TRUE (manager.program->originalState.isEquivalentTo (juce::ValueTree::fromXml (*preset)));
    EXPECT_FALSE (manager.program->editedState.isValid());

    EXPECT_FLOAT_EQ (processor.value (Param::ps1), 0.25f);
    // A tolerance is used here because this value goes through the parameter's normalised range
    // and may come back rounded.
    EXPECT_NEAR (processor.value (Param::attack1), 1.5f, 1.0e-5f);
    EXPECT_FLOAT_EQ (processor.value (Param::numvoices), 4.0f);
    EXPECT_FLOAT_EQ (processor.value (Param::hphertz), 300.0f);
    // The preset's name is written into the parameter tree itself, so it can be read back from the
    // state alone.
    EXPECT_EQ (PresetManager::metadataFromTree (processor.parameterTree.state).name, "Glass");
    EXPECT_FALSE (manager.modified);
    EXPECT_FALSE (manager.program->modified);

    // The edit the load replaced is one step away, and the load one more again.
    ASSERT_TRUE (processor.undoManager.canUndo());
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (processor.value (Param::pe1), 0.9f);
    EXPECT_EQ (manager.currentPreset, nullptr);
    processor.undoManager.redo();
    EXPECT_FLOAT_EQ (processor.value (Param::ps1), 0.25f);
    EXPECT_EQ (manager.currentPreset, preset);
}

TEST (PresetManagerLoad, ALoadOverNoEditsStartsTheHistoryAfresh)
{
    PresetTestFolder folder;
    folder.writeUser ("1.xml", namedPreset ("One"));
    folder.writeUser ("2.xml", namedPreset ("Two"));
    PresetSession session (folder);
    auto& undo = session.processor.undoManager;

    // Two loads with no edits between them leave an empty history, so undo cannot step back into
    // an earlier preset.
    session.manager.selectNext();
    session.manager.selectNext();

    EXPECT_FALSE (undo.canUndo()) << "stepping through presets leaves nothing to undo";
    EXPECT_EQ (session.manager.editsSinceProgramStart(), 0);
}

TEST (PresetManagerModification, TheFirstChangeAfterALoadIsReportedOnce)
{
    PresetTestFolder folder;
    folder.writeUser ("Glass.xml", namedPreset ("Glass"));
    PresetSession session (folder);
    auto& manager = session.manager;
    int reports = 0;
    manager.onProgramModified = [&] { ++reports; };
    manager.selectPreset (0);
    ASSERT_EQ (reports, 0);

    // Passing no undo manager still changes the tree. This shows the change is seen by listening
    // to the tree, not to the undo history.
    session.parameterState ("ps1").setProperty ("value", 0.1, nullptr);
    EXPECT_EQ (reports, 1);
    EXPECT_TRUE (manager.modified);
    EXPECT_TRUE (manager.program->modified);

    session.parameterState ("pe1").setProperty ("value", 0.2, nullptr);
    // Later changes, including one on the root's own property, raise no second report while the
    // manager flag is still set.
    session.processor.parameterTree.state.setProperty ("rootProperty", 1, nullptr);
    EXPECT_EQ (reports, 1);

    // A snapshot clears only the manager's flag. The program stays marked as changed against its
    // original, and its edited state becomes a copy of the live tree.
    manager.snapshotEditedState();
    EXPECT_FALSE (manager.modified);
    EXPECT_TRUE (manager.program->modified) << "the program stays changed";
    EXPECT_TRUE (manager.program->editedState.isEquivalentTo (session.processor.parameterTree.state));

    session.parameterState ("pe1").setProperty ("value", 0.3, nullptr);
    // Clearing the manager flag re-arms the report, so the next change counts as a second report.
    EXPECT_EQ (reports, 2);
    manager.snapshotEditedState();
    EXPECT_TRUE (manager.program->editedState.isEquivalentTo (session.processor.parameterTree.state)) << "a later change is seen";

    const auto unchanged = manager.program->editedState;
    manager.snapshotEditedState();
    // ValueTree equality compares the shared object, so this proves an unchanged tree is not
    // copied again.
    EXPECT_TRUE (manager.program->editedState == unchanged) << "nothing changed: no new copy";

    // Replacing the whole state swaps the tree object rather than setting properties, and the
    // snapshot must still pick it up.
    session.processor.parameterTree.replaceState (unchanged.createCopy().setProperty ("rootProperty", 2, nullptr));
    manager.snapshotEditedState();
    EXPECT_TRUE (manager.program->editedState.isEquivalentTo (session.processor.parameterTree.state)) << "a replaced state is seen";

    // Loading the preset again clears both flags and starts a new program.
    manager.selectPreset (0);
    EXPECT_FALSE (manager.modified);
    EXPECT_FALSE (manager.program->modified);
}

TEST (PresetManagerModification, AKnobTurnReachesTheFlagsThroughTheParameterTree)
{
    PresetTestFolder folder;
    PresetSession session (folder);
    auto& manager = session.manager;
    int reports = 0;
    manager.onProgramModified = [&] { ++reports; };

    auto* parameter = session.processor.parameterTree.getParameter ("qt1");
    // Setting a parameter on its own does not change the tree's value yet. The copy below forces
    // the tree to take it up.
    parameter->setValueNotifyingHost (0.9f);

    // The tree takes parameter values on its timer or, as here, when its state is copied.
    static_cast<void> (session.processor.parameterTree.copyState());

    EXPECT_EQ (reports, 1);
    EXPECT_TRUE (manager.program->modified);
}

TEST (PresetManagerModification, LoadingSkewedAndSteppedValuesIsNoEdit)
{
    PresetTestFolder folder;
    auto odd = namedPreset ("Odd");
    // Values that do not survive the round trip through the normalised range exactly.
    odd.values = { { "attack1", 0.3333333 }, { "release1", 7.77777 }, { "gliderate", 333.3 }, { "velocity1", 0.33 }, { "mod", 0.123456789 } };
    folder.writeUser ("Odd.xml", odd);
    PresetSession session (folder);
    int reports = 0;
    session.manager.onProgramModified = [&] { ++reports; };

    session.manager.selectPreset (0);
    static_cast<void> (session.processor.parameterTree.copyState()); // takes any value still pending

    // Loaded values that come back rounded from the parameter must not be mistaken for a user
    // edit.
    EXPECT_EQ (reports, 0);
    EXPECT_FALSE (session.manager.program->modified);
}

TEST (PresetManagerSnapshot, DoesNotClearTheFlagWithoutAnOriginalState)
{
    PresetTestFolder folder;
    PresetSession session (folder);
    auto& manager = session.manager;
    session.parameterState ("ps1").setProperty ("value", 0.1, nullptr);
    ASSERT_TRUE (manager.modified);

    // Clearing the original state leaves nothing to compare against. The snapshot must then keep
    // the flag set, yet still record the edited state.
    manager.program->originalState = {};
    manager.snapshotEditedState();

    EXPECT_TRUE (manager.modified);
    EXPECT_TRUE (manager.program->editedState.isValid());
}

TEST (PresetManagerHostState, TheProgramTakesItsNameFromTheRestoredTree)
{
    PresetTestFolder folder;
    auto glass = namedPreset ("Glass", "Pad", "Anna");
    glass.values = { { "ps1", 0.25 } };
    folder.writeUser ("Glass.xml", glass);

    PresetSession saved (folder);
    // freshState is taken before any load and presetState after one. These are the two host states
    // restored below.
    const auto freshState = saved.processor.parameterTree.copyState();
    saved.manager.selectPreset (0);
    const auto presetState = saved.processor.parameterTree.copyState();

    PresetSession restored (folder);
    auto& manager = restored.manager;
    manager.selectPreset (0);
    int presetChanges = 0;
    manager.onPresetChange = [&] (const Preset*) { ++presetChanges; };
    // This edit makes the restored session differ from the saved one, so the restore has something
    // to undo.
    restored.parameterState ("ps1").setProperty ("value", 0.9, nullptr);

    restored.processor.parameterTree.replaceState (presetState);
    // The tree is replaced before the manager adopts the state. The program then takes its name
    // and author from the tree but is linked to no preset file, with the selection and flags
    // cleared and no preset-change callback.
    manager.adoptHostState (presetState);

    EXPECT_EQ (manager.program->metadata.name, "Glass");
    EXPECT_EQ (manager.program->metadata.author, "Anna");
    EXPECT_EQ (manager.program->preset, nullptr);
    EXPECT_EQ (manager.currentPreset, nullptr);
    EXPECT_FALSE (manager.selectedIndex.has_value());
    EXPECT_FALSE (manager.selection.hasProperty (PresetManager::indexProperty));
    EXPECT_FALSE (manager.modified);
    EXPECT_FALSE (manager.program->modified);
    EXPECT_TRUE (manager.program->originalState.isEquivalentTo (presetState));
    EXPECT_EQ (presetChanges, 0);
    EXPECT_FLOAT_EQ (restored.processor.value (Param::ps1), 0.25f);

    restored.processor.parameterTree.replaceState (freshState);
    // The state saved before any load still carries the placeholder name, so adopting it brings
    // back the placeholder name.
    manager.adoptHostState (freshState);
    EXPECT_EQ (manager.program->metadata.name, "[init]");
}

TEST (PresetManagerRescan, KeepsTheFilterAndFindsTheProgramsPresetAgainByItsFile)
{
    PresetTestFolder folder;
    writeFilterLibrary (folder);
    PresetSession session (folder);
    auto& manager = session.manager;
    manager.setFilter ({ { "Pad" }, {} });
    // Row 1 of the filtered list is Drone, which shows that selection indexes the visible list,
    // not the file list.
    manager.selectPreset (1);
    ASSERT_NE (manager.program->preset, nullptr);

    folder.writeUser ("08.xml", namedPreset ("Pad 3", "Pad", "Eve"));
    // After the new file is read, the program's preset is found again by its file path. Drone
    // moves to nothing new, staying at row 1 among five visible names, and the author index gains
    // the new author.
    manager.rescan();

    EXPECT_TRUE (manager.filter.has_value());
    EXPECT_EQ (session.visibleNames(), (Names { "Bright", "Drone", "Pad 2", "Pad 3", "Pad 10" }));
    EXPECT_EQ (manager.numVisible, 5u);
    EXPECT_EQ (manager.presets.size(), 8u);
    ASSERT_NE (manager.currentPreset, nullptr);
    EXPECT_EQ (manager.currentPreset->name, "Drone");
    EXPECT_EQ (manager.program->preset, manager.currentPreset);
    EXPECT_EQ (manager.selectedIndex, size_t { 1 }) << "next and previous go on from it";
    EXPECT_EQ (manager.program->metadata.name, "Drone") << "the program keeps its metadata";
    EXPECT_TRUE (manager.authors.count ("Eve"));
}

TEST (PresetManagerSave, SaveNewWritesTheCurrentSoundUnderAFreshNumberedName)
{
    PresetTestFolder folder;
    folder.writeUser ("Lead.xml", namedPreset ("Lead"));
    PresetSession session (folder);
    auto& manager = session.manager;
    session.parameterState ("ps1").setProperty ("value", 0.125, nullptr);
    const auto stateBefore = session.processor.parameterTree.copyState();

    // The second argument is the file name stem. Lead.xml already exists, so the new file is
    // numbered without a space, as Lead(2).xml.
    const auto file = manager.writeNewPreset ({ "Lead", "Anna", "Mono", "new" }, "Lead");

    EXPECT_EQ (file, folder.user().getChildFile ("Lead(2).xml"));
    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (presetFile::metadataFromXml (*written), (PresetMetadata { "Lead", "Anna", "Mono", "new" }));
    EXPECT_EQ (written->getChildByAttribute ("id", "ps1")->getDoubleAttribute ("value"), 0.125);
    // The sound is copied out for saving, and the live tree must stay equivalent to what it was.
    EXPECT_TRUE (session.processor.parameterTree.state.isEquivalentTo (stateBefore)) << "saving leaves the sound's tree alone";

    // The new file is the later of the two Leads, so it is the one numbered.
    manager.rescan();
    // Lead(2).xml sorts first, because the opening bracket is below the dot. As the later file it
    // is also the one renamed, to Lead (2).
    EXPECT_EQ (session.visibleNames(), (Names { "Lead (2)", "Lead" }));
    EXPECT_EQ (nameOnDisk (folder.user().getChildFile ("Lead.xml")), "Lead");
}

TEST (PresetManagerSave, SaveNewNeverLeavesTheUserFolder)
{
    PresetTestFolder folder;
    folder.user().createDirectory();
    PresetSession session (folder);

    for (const auto* unsafe : { "../../escaped", "../escaped", "a/b", "/tmp/escaped", "~/escaped", "..", "./x/../../y" })
    {
        // Whatever the name holds, the file must land directly in the user folder and be created.
        const auto file = session.manager.writeNewPreset ({ unsafe, "", "", "" }, unsafe);
        EXPECT_EQ (file.getParentDirectory(), folder.user()) << unsafe;
        EXPECT_TRUE (file.existsAsFile()) << unsafe;
    }

    EXPECT_FALSE (folder.root.getChildFile ("Music/escaped.xml").exists());
    EXPECT_FALSE (folder.root.getChildFile ("Music/Kestrune/escaped.xml").exists());
    EXPECT_FALSE (folder.user().getChildFile ("a").exists());

    // Only the user folder and the folders above it may appear under the test root, so no unsafe
    // stem created a path elsewhere.
    for (const auto& name : folder.allNames())
        EXPECT_TRUE (name.startsWith ("Music/Kestrune/Tarnowick") || name == "Music" || name == "Music/Kestrune") << name;

    // Every one of them is a library file that reads back.
    session.manager.rescan();
    // Seven unsafe names must give seven presets, so each became its own readable file.
    EXPECT_EQ (session.manager.presets.size(), 7u);
}

TEST (PresetManagerSave, UpdateOverwritesTheLoadedPresetsFileOnly)
{
    PresetTestFolder folder;
    const auto glassFile = folder.writeUser ("Glass.xml", namedPreset ("Glass", "Pad", "Anna"));
    const auto otherFile = folder.writeUser ("Other.xml", namedPreset ("Other"));
    const auto otherText = fileText (otherFile);
    PresetSession session (folder);
    auto& manager = session.manager;

    // A fresh program is tied to no file, so an update has nothing to overwrite and reports false.
    EXPECT_FALSE (manager.writeProgramPreset ({ "x", "", "", "" })) << "a fresh program has no file";

    manager.selectPreset (0);
    session.parameterState ("pe1").setProperty ("value", 0.875, nullptr);
    // The update writes the live sound, including the edit, with the new metadata into the loaded
    // preset's own file.
    EXPECT_TRUE (manager.writeProgramPreset ({ "Glass 2", "Anna", "Pad", "edited" }));

    const auto written = juce::parseXML (glassFile);
    EXPECT_EQ (presetFile::metadataFromXml (*written), (PresetMetadata { "Glass 2", "Anna", "Pad", "edited" }));
    EXPECT_EQ (written->getChildByAttribute ("id", "pe1")->getDoubleAttribute ("value"), 0.875);
    EXPECT_EQ (fileText (otherFile), otherText);
    // Only the two original files remain, so any temporary file used while writing has been
    // removed.
    EXPECT_EQ (folder.user().getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file is left";
}

TEST (PresetManagerSave, AMetadataChangeKeepsTheFilesSound)
{
    PresetTestFolder folder;
    auto glass = namedPreset ("Glass", "Pad", "Anna");
    glass.values = { { "ps1", 0.25 } };
    glass.notes = "old";
    const auto file = folder.writeUser ("Glass.xml", glass);
    PresetSession session (folder);
    session.parameterState ("ps1").setProperty ("value", 0.75, nullptr);

    auto& preset = *session.manager.presets.front();
    // The live tree holds a different value than the file. Updating the metadata must rewrite the
    // file's metadata but keep its own sound.
    EXPECT_TRUE (preset.updateMetadata ({ "Crystal", "Ole", "Keys", "new" }));

    const auto written = juce::parseXML (file);
    EXPECT_EQ (presetFile::metadataFromXml (*written), (PresetMetadata { "Crystal", "Ole", "Keys", "new" }));
    EXPECT_EQ (written->getChildByAttribute ("id", "ps1")->getDoubleAttribute ("value"), 0.25);
    EXPECT_EQ (presetFile::metadataFromXml (preset), (PresetMetadata { "Crystal", "Ole", "Keys", "new" }));
    // The in-memory preset takes the new metadata too and keeps the tree type as its tag.
    EXPECT_EQ (preset.getTagName(), "Tarnowick");
}
