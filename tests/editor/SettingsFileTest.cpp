/*
 * Tests how the editor reads, brings into range and writes back its six global settings, kept as
 * XML in a per-test folder. Each test makes an EditorTestFolder, may write settings text into it,
 * opens an editor and checks getSettings().values and the editor's size; destroying the editor is
 * what writes the file. settingsText and setting build files in the stored form: CR LF line ends,
 * an ALLSETTINGS root and one SETTING element per value. Further cases cover the earlier version's
 * file location, failed writes, a file reached through a symbolic link, hostile files and the
 * leading-integer parser.
 */
#include "editor/EditorTestSupport.h"
#include "editor/SettingsFile.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using Values = std::array<int, Setting::count>;
// Indexed by Setting in the order glb_stt, glb_wsz, glb_col, glb_snp, glb_arp, glb_xdo, as the
// "all six" row shows, so the default window width is 1165.
constexpr Values defaults { 1, 1165, 1, 1, 0, 1 };

// The root tag can be changed so a row can check that a file under any other root is ignored.
juce::String settingsText (const juce::String& body, const juce::String& rootTag = "ALLSETTINGS")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + rootTag + ">\r\n" + body + "</" + rootTag + ">\r\n";
}

juce::String setting (const juce::String& id, const juce::String& value)
{
    // The "x" body text is ignored on reading; the written file puts the setting's display name
    // there instead.
    return "  <SETTING ID=\"" + id + "\" Value=\"" + value + "\">x</SETTING>\r\n";
}

TEST (SettingsFile, NoFileOpensWithTheDefaults)
{
    EditorTestFolder folder;
    const auto editor = folder.openEditor();

    EXPECT_EQ (editor->getSettings().values, defaults);
    EXPECT_EQ (editor->getWidth(), 1165);
    // The height is the width times 0.48, truncated: 1165 gives 559.
    EXPECT_EQ (editor->getHeight(), 559);
}

TEST (SettingsFile, ValuesAreReadAsStoredAndBroughtIntoRange)
{
    struct Row
    {
        const char* what;
        juce::String text;
        Values expected;
    };

    // The rows show the reading rules. Tag names match in any case, but IDs match exactly, so
    // GLB_COL is ignored. A later duplicate overrides an earlier one. Values are read as a leading
    // integer, so " 2 targets" gives 2, and "abc" or a missing Value gives 0. Each value is then
    // clamped: width to 600..1920, glb_xdo to 0..6, glb_col to at most 1 and glb_stt to at least
    // 0. An overflowing number saturates before clamping, so it gives 1920.
    const Row rows[] = {
        { "all six", settingsText (setting ("glb_stt", "0") + setting ("glb_wsz", "1000") + setting ("glb_col", "0")
                                   + setting ("glb_snp", "0") + setting ("glb_arp", "1") + setting ("glb_xdo", "3")),
          { 0, 1000, 0, 0, 1, 3 } },
        { "a colour that is not a number", settingsText (setting ("glb_col", "abc")), { 1, 1165, 0, 1, 0, 1 } },
        { "leading number", settingsText (setting ("glb_xdo", " 2 targets") + setting ("glb_wsz", "+700px")), { 1, 700, 1, 1, 0, 2 } },
        { "unknown and missing ids", settingsText (setting ("glb_zzz", "0") + setting ("GLB_COL", "0")
                                                    + "  <SETTING Value=\"0\"/>\r\n"), defaults },
        { "lower-case tags", settingsText ("  <setting ID=\"glb_wsz\" Value=\"800\"/>\r\n", "allsettings"), { 1, 800, 1, 1, 0, 1 } },
        { "the later of two wins", settingsText (setting ("glb_snp", "0") + setting ("glb_snp", "1") + setting ("glb_arp", "1")
                                                  + setting ("glb_arp", "0")), defaults },
        { "out of range", settingsText (setting ("glb_wsz", "100000") + setting ("glb_xdo", "-7") + setting ("glb_col", "5")
                                         + setting ("glb_stt", "-1")), { 0, 1920, 1, 1, 0, 0 } },
        { "the last pad target", settingsText (setting ("glb_xdo", "6")), { 1, 1165, 1, 1, 0, 6 } },
        { "beyond the pad targets", settingsText (setting ("glb_xdo", "9")), { 1, 1165, 1, 1, 0, 6 } },
        { "too narrow", settingsText (setting ("glb_wsz", "0")), { 1, 600, 1, 1, 0, 1 } },
        { "beyond an int", settingsText (setting ("glb_wsz", "99999999999999999999")), { 1, 1920, 1, 1, 0, 1 } },
        { "no value", settingsText ("  <SETTING ID=\"glb_col\"/>\r\n"), { 1, 1165, 0, 1, 0, 1 } },
        { "another root", settingsText (setting ("glb_col", "0"), "SETTINGS"), defaults },
        { "a byte-order mark first", juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf")) + settingsText (setting ("glb_col", "0")),
          { 1, 1165, 0, 1, 0, 1 } },
        { "not XML", "glb_col=0", defaults },
        { "empty", "", defaults },
    };

    for (const auto& row : rows)
    {
        // A fresh folder per row keeps one row's file from reaching the next.
        EditorTestFolder folder;
        folder.writeSettings (row.text);
        const auto editor = folder.openEditor();

        EXPECT_EQ (editor->getSettings().values, row.expected) << row.what;
        // The window is never narrower than the editor's own smallest width.
        const auto width = std::max (row.expected[Setting::windowWidth], PlainSynthAudioProcessorEditor::minimumWidth);
        EXPECT_EQ (editor->getWidth(), width) << row.what;
        // The expected height uses the same float product and truncation as the editor, so the row
        // stays exact for any width.
        EXPECT_EQ (editor->getHeight(), (int) ((float) width * 0.48f)) << row.what;
    }
}

TEST (SettingsFile, ClosingWritesTheSixValuesInTheirForm)
{
    EditorTestFolder folder;
    // Resetting the pointer closes the editor, which writes the settings file.
    folder.openEditor().reset();

    const auto text = folder.settingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // Once every CR LF pair is removed, no bare LF may be left.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "ALLSETTINGS");
    // The children are checked by position, so they must come in Setting order.
    ASSERT_EQ (root->getNumChildElements(), 6);

    for (int i = 0; i < Setting::count; ++i)
    {
        const auto* element = root->getChildElement (i);
        const auto& descriptor = settingDescriptors[static_cast<size_t> (i)];
        EXPECT_EQ (element->getTagName(), "SETTING");
        // The attribute order is checked as well: ID first, then Value.
        EXPECT_EQ (element->getAttributeName (0), "ID");
        EXPECT_EQ (element->getAttributeName (1), "Value");
        EXPECT_EQ (element->getStringAttribute ("ID"), descriptor.id);
        EXPECT_EQ (element->getIntAttribute ("Value"), defaults[static_cast<size_t> (i)]);
        // The element's text is the descriptor's display name, such as "Window Width" for glb_wsz.
        EXPECT_EQ (element->getAllSubText(), descriptor.name);
    }

    EXPECT_TRUE (text.contains ("<SETTING ID=\"glb_wsz\" Value=\"1165\">Window Width</SETTING>\r\n")) << text;
}

TEST (SettingsFile, ResizingScalesTheWindowAndTheWidthIsKeptForNextTime)
{
    EditorTestFolder folder;
    {
        const auto editor = folder.openEditor();
        editor->setWindowWidth (1000);

        EXPECT_EQ (editor->getWidth(), 1000);
        EXPECT_EQ (editor->getHeight(), 480);

        const auto* window = editor->getMainWindow();
        // The main window is laid out at 804 by 385 and scaled up to the editor's width. Its 385
        // rows scale to 385 × 1000 / 804 ≈ 478.9, which is 479 pixels and one short of the
        // editor's 480.
        EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 0, 804, 385));
        EXPECT_EQ (window->currentWidth, 1000);
        EXPECT_EQ (window->getTransform(), juce::AffineTransform::scale (1000.0f / 804.0f));
        EXPECT_EQ (editor->getLocalArea (window, window->getLocalBounds()), juce::Rectangle<int> (0, 0, 1000, 479));
    }

    // The first editor closed at the end of the block above and stored 1000, which this one reads
    // back.
    const auto reopened = folder.openEditor();
    EXPECT_EQ (reopened->getWidth(), 1000);
    EXPECT_EQ (reopened->getHeight(), 480);
}

TEST (SettingsFile, AnEarlierVersionsFileIsReadOnceWhereTheNewPlaceHasNone)
{
    const auto olderWidth = settingsText (setting ("glb_wsz", "900") + setting ("glb_col", "0"));
    const auto newerWidth = settingsText (setting ("glb_wsz", "1300"));

    {
        EditorTestFolder folder;
        EditorTestFolder::write (folder.legacySettingsFile(), olderWidth);
        // With only the old file present, its values are read. The editor then writes them to the
        // new place on closing.
        folder.openEditor().reset();

        EXPECT_TRUE (folder.settingsFile().existsAsFile()) << "closing writes the new place";
        EXPECT_EQ (folder.legacySettingsFile().loadFileAsString(), olderWidth) << "the old file is left as it was";
        const auto reopened = folder.openEditor();
        // The reopened editor reads the new file, which carries the old file's 900 and 0.
        EXPECT_EQ (reopened->getSettings()[Setting::windowWidth], 900);
        EXPECT_EQ (reopened->getSettings()[Setting::colourScheme], 0);
    }
    {
        EditorTestFolder folder;
        EditorTestFolder::write (folder.legacySettingsFile(), olderWidth);
        // When both files exist, only the new one is read.
        folder.writeSettings (newerWidth);
        EXPECT_EQ (folder.openEditor()->getSettings()[Setting::windowWidth], 1300) << "the new place wins";
    }
}

TEST (SettingsFile, AFailedWriteIsReportedAndNothingElseHappens)
{
    const NoDisplay headless;

    // Two ways the write can fail: the processor has no data folder path, or a directory stands at
    // the settings file's path.
    for (const auto emptyPath : { true, false })
    {
        EditorTestFolder folder;
        if (emptyPath)
            folder.processor.dataFolderPath = {};
        else
            folder.settingsFile().getChildFile ("keep").create(); // a full folder where the file should be

        const LogCapture log;
        {
            const auto editor = folder.openEditor();
            // The read fails in the same way, so the editor opens with the defaults.
            EXPECT_EQ (editor->getSettings().values, defaults);
            EXPECT_EQ (editor->getWidth(), 1165);
        }
        // Logged with its reason whether or not a message box can be shown.
        const auto logged = log.lines.joinIntoString ("\n");
        // The message has a fixed prefix and gives its reason in parentheses.
        EXPECT_TRUE (logged.contains ("Saving Settings: Failed! (")) << logged;
        EXPECT_TRUE (logged.contains (emptyPath ? "no data folder" : "is a folder")) << logged;
    }
}

TEST (SettingsFile, AFileKeptElsewhereThroughALinkIsWrittenThereAndStaysLinked)
{
    EditorTestFolder folder;
    const auto kept = folder.root.getChildFile ("dotfiles/Settings.xml");
    kept.getParentDirectory().createDirectory();
    kept.replaceWithText (settingsText (setting ("glb_wsz", "1000")));
    folder.settingsFile().getParentDirectory().createDirectory();
    // Places a link at the settings file's path that points to the file under dotfiles, without
    // overwriting anything.
    ASSERT_TRUE (kept.createSymbolicLink (folder.settingsFile(), false));

    {
        const auto editor = folder.openEditor();
        EXPECT_EQ (editor->getWidth(), 1000);
        // The new width, 1200, is what closing the editor must write through the link.
        editor->setSize (1200, 576);
    }

    // The write goes to the link's target and leaves the link itself in place.
    EXPECT_TRUE (folder.settingsFile().isSymbolicLink());
    EXPECT_TRUE (kept.loadFileAsString().contains ("Value=\"1200\"")) << kept.loadFileAsString();
}

TEST (SettingsFile, HostileFilesAreIgnored)
{
    {
        // A pipe would block a reader forever.
        EditorTestFolder folder;
        folder.settingsFile().getParentDirectory().createDirectory();
        // Makes a FIFO, readable and writable by the owner only, at the settings path.
        ASSERT_EQ (mkfifo (folder.settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_EQ (folder.openEditor()->getSettings().values, defaults);
    }
    {
        // A device that never ends, behind a link.
        EditorTestFolder folder;
        folder.settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.settingsFile(), false));
        EXPECT_EQ (folder.openEditor()->getSettings().values, defaults);
    }

    // Entities nested inside one another, used as a Value.
    const juce::String entities = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY w \"700\"><!ENTITY x \"&w;&w;&w;&w;&w;&w;&w;&w;\">]>"
                                  "<ALLSETTINGS><SETTING ID=\"glb_col\" Value=\"0\"/><SETTING ID=\"glb_wsz\" Value=\"&x;\"/></ALLSETTINGS>";
    // As deep as fits under the size a settings file may have.
    const auto deep = settingsText (juce::String::repeatedString ("<a>", 550) + juce::String::repeatedString ("</a>", 550));
    // More than a mebibyte of spaces after one setting.
    const auto huge = settingsText (setting ("glb_col", "0") + juce::String::repeatedString (" ", 1 << 20));

    // For these files only the ranges are checked: every value at or above its minimum and the
    // width within 600..1920.
    for (const auto& text : { entities, deep, huge })
    {
        EditorTestFolder folder;
        folder.writeSettings (text);
        const auto editor = folder.openEditor();
        for (size_t i = 0; i < defaults.size(); ++i)
            EXPECT_GE (editor->getSettings().values[i], settingDescriptors[i].minimum);
        EXPECT_LE (editor->getWidth(), 1920);
        EXPECT_GE (editor->getWidth(), 600);
    }
}

// Leading whitespace is skipped and a sign counts only directly before digits, so "- 4" gives 0.
// Hex is not read ("0x10" stops at "0"), reading stops at a '.', and overflow saturates to the int
// limits.
TEST (SettingsFile, LeadingIntegerReadsLikeTheCLibrary)
{
    const std::pair<const char*, int> rows[] = { { "12", 12 }, { "  -7x", -7 }, { "+3", 3 }, { "abc", 0 }, { "", 0 },
                                                 { "- 4", 0 }, { "0x10", 0 }, { "1.9", 1 }, { "-99999999999", std::numeric_limits<int>::min() } };

    for (const auto& [text, expected] : rows)
        EXPECT_EQ (settingsFile::leadingInteger (text), expected) << text;
}
} // namespace
