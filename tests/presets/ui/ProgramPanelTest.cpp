// The program panel: what it offers to save, the name check, and what its saves write.
#include "BrowserTestSupport.h"

#include "presets/ui/ProgramPanel.h"

#include <gtest/gtest.h>

#include <climits>

using namespace kestrune;

namespace
{
// Holds a ProgramPanel on the session's manager at a fixed size; the tests call show() to bring it
// up and read its message label and buttons by their text.
struct OpenProgramPanel
{
    explicit OpenProgramPanel (BrowserSession& browser) : panel (browser.manager())
    {
        panel.setSize (804, 385);
    }

    // Hidden then shown again, so each call goes through the panel becoming visible; the tests
    // call it again after changing the program to see the buttons re-evaluated.
    void show()
    {
        panel.setVisible (false);
        panel.setVisible (true);
    }

    juce::String message()
    {
        // The message line is the panel's own label.
        for (auto* child : panel.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getText();
        // Returned when no label child exists, so any text comparison fails.
        return "<no message line>";
    }

    bool enabled (const juce::String& text) { return buttonWithText (panel, text).isEnabled(); }
    // The global click is named explicitly, since this member of the same name hides it.
    void click (const juce::String& text) { ::click (buttonWithText (panel, text)); }

    ProgramPanel panel;
};
} // namespace

TEST (ProgramPanel, OffersUpdateOnlyAfterTheLoadedPresetChanged)
{
    BrowserSession browser { namedPreset ("Glass", "Pad", "Anna") };
    browser.manager().selectPreset (0);
    OpenProgramPanel open (browser);

    open.show();
    // Right after loading, nothing differs from the file and the name is the preset's own, so
    // neither save is offered.
    EXPECT_FALSE (open.enabled ("update"));
    EXPECT_FALSE (open.enabled ("save new"));
    EXPECT_EQ (open.message(), "To save a new preset copy, edit the name");
    EXPECT_EQ (property (open.panel, "Name").getText(), "Glass");
    EXPECT_EQ (property (open.panel, "Author").getText(), "Anna");

    browser.turnKnob ("attack1", 0.7f);
    open.show();
    // A parameter change alone enables update; save new still waits for a new name.
    EXPECT_TRUE (open.enabled ("update"));
    EXPECT_FALSE (open.enabled ("save new"));
}

TEST (ProgramPanel, ANameOfTheLibraryDisablesBothSavesUntilANewNameIsTyped)
{
    BrowserSession browser { namedPreset ("Glass", "Pad"), namedPreset ("Drone", "FX") };
    browser.manager().selectPreset (0);
    browser.turnKnob ("attack1", 0.7f);
    OpenProgramPanel open (browser);
    open.show();

    // Both the other preset's name and the loaded preset's own clash, and the padded form shows
    // that the comparison trims spaces first.
    for (const auto* taken : { "Drone", "Glass", "  Glass  " })
    {
        typeInto (property (open.panel, "Name"), taken);
        EXPECT_EQ (open.message(), "Another preset already has this name") << taken;
        EXPECT_FALSE (open.enabled ("update")) << taken;
        EXPECT_FALSE (open.enabled ("save new")) << taken;
    }

    typeInto (property (open.panel, "Type"), "Lead");
    EXPECT_FALSE (open.enabled ("update")) << "a clashing name still stands";

    // The field itself is trimmed: "  Lead " reads back as "Lead", and the message names that
    // file.
    typeInto (property (open.panel, "Name"), "  Lead ");
    EXPECT_EQ (property (open.panel, "Name").getText(), "Lead");
    EXPECT_EQ (open.message(), "Filename for save new will be: Lead");
    EXPECT_TRUE (open.enabled ("update"));
    EXPECT_TRUE (open.enabled ("save new"));
}

TEST (ProgramPanel, UpdateRewritesTheLoadedFileUnderItsOwnFileName)
{
    BrowserSession browser { namedPreset ("Glass", "Pad") };
    browser.manager().selectPreset (0);
    browser.turnKnob ("attack1", 0.7f);
    OpenProgramPanel open (browser);
    open.show();

    typeInto (property (open.panel, "Name"), "Lead");
    open.click ("update");

    // The name inside changes, but the file keeps its "01 Glass.xml" name and stays the only XML
    // file.
    EXPECT_EQ (nameOnDisk (browser.file ("01 Glass.xml")), "Lead");
    EXPECT_EQ (browser.folder.user().getNumberOfChildFiles (juce::File::findFiles, "*.xml"), 1);
    EXPECT_EQ (open.message(), "");
    // A successful update clears the message and disables both buttons without another show().
    EXPECT_FALSE (open.enabled ("update"));
    EXPECT_FALSE (open.enabled ("save new"));
    EXPECT_EQ (browser.manager().presets.front()->name, "Lead") << "the library was read again";

    open.show();
    EXPECT_EQ (browser.manager().program->metadata.name, "Lead") << "the program is the preset as written";
    EXPECT_FALSE (open.enabled ("update")) << "nothing changed since it was written";
    EXPECT_FALSE (open.enabled ("save new"));
}

TEST (ProgramPanel, SaveNewNamesTheFileAfterTheProgramAndNeverWritesADotXml)
{
    struct Case
    {
        const char* programName;
        const char* typedName; // nullptr: saved without editing the name
        const char* expectedFile; // nullptr: any new file directly in the folder
    };

    // ".." gives "Untitled.xml" and "a/b?" gives "a-b.xml"; for the climbing name only the folder
    // checks below apply, since its file name is not fixed here.
    const Case cases[] = {
        { "Restored Pad", nullptr, "Restored Pad.xml" },
        { "..", nullptr, "Untitled.xml" },
        { "Restored Pad", "Lead", "Lead.xml" },
        { "Restored Pad", "../../escape", nullptr },
        { "Restored Pad", "a/b?", "a-b.xml" },
    };

    // Each case runs in a fresh session holding one preset, so the new file makes the second XML
    // file.
    for (const auto& c : cases)
    {
        BrowserSession browser { namedPreset ("Glass", "Pad") };
        // The host state gets a PROGRAM child with the case's name and is adopted, giving a
        // program that comes from no file.
        auto restored = browser.session->processor.parameterTree.copyState();
        restored.getOrCreateChildWithName ("PROGRAM", nullptr).setProperty ("NAME", c.programName, nullptr);
        browser.manager().adoptHostState (restored);

        OpenProgramPanel open (browser);
        open.show();
        EXPECT_TRUE (open.enabled ("save new")) << "a restored program has no file to update";
        EXPECT_FALSE (open.enabled ("update"));

        if (c.typedName != nullptr)
            typeInto (property (open.panel, "Name"), c.typedName);

        open.click ("save new");

        EXPECT_EQ (browser.folder.user().getNumberOfChildFiles (juce::File::findFiles, "*.xml"), 2);

        if (c.expectedFile != nullptr)
        {
            EXPECT_TRUE (browser.file (c.expectedFile).existsAsFile()) << c.programName << " / " << (c.typedName ? c.typedName : "-");
        }

        EXPECT_FALSE (browser.file (".xml").exists());
        // The folder's parent is listed as well: a file written there by the climbing name would
        // show up in this count.
        EXPECT_EQ (browser.folder.user().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 0) << "nothing left the folder";
        EXPECT_EQ (browser.manager().presets.size(), 2u);
    }
}

TEST (ProgramPanel, SaveNewUnderALibraryNameTakesTheNameTheScanWouldGiveTheCopy)
{
    // With "Glass" and "Glass (2)" already in the library, saving "Glass" gets "Glass (3)" as both
    // its file name and the name inside it.
    BrowserSession browser { namedPreset ("Glass", "Pad"), namedPreset ("Glass (2)", "Pad") };
    auto restored = browser.session->processor.parameterTree.copyState();
    restored.getOrCreateChildWithName ("PROGRAM", nullptr).setProperty ("NAME", "Glass", nullptr);
    browser.manager().adoptHostState (restored);
    OpenProgramPanel open (browser);
    open.show();

    open.click ("save new");

    const auto file = browser.folder.user().getChildFile ("Glass (3).xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (nameOnDisk (file), "Glass (3)") << "named once, at the save";
    EXPECT_EQ (browser.manager().program->metadata.name, "Glass (3)");
    ASSERT_NE (browser.manager().currentPreset, nullptr);
    EXPECT_EQ (browser.manager().currentPreset->filePath, file.getFullPathName());

    browser.manager().rescan();
    EXPECT_EQ (nameOnDisk (file), "Glass (3)") << "the scan has nothing to rename";
    EXPECT_EQ (browser.manager().presets.size(), 3u);
}

TEST (ProgramPanel, AFailedWriteKeepsTheOldFileAndSaysNothingWasSaved)
{
    BrowserSession browser { namedPreset ("Glass", "Pad") };
    const auto file = browser.file ("01 Glass.xml");
    const auto before = fileText (file);
    browser.manager().selectPreset (0);
    browser.turnKnob ("attack1", 0.7f);
    OpenProgramPanel open (browser);
    open.show();
    typeInto (property (open.panel, "Name"), "Lead");

    {
        // Both saves fail inside this block, where the folder is unwritable; the final update,
        // after it, writes.
        const UnwritableFolder locked (browser.folder.user());
        open.click ("update");
        EXPECT_EQ (open.message(), "Could not write the preset file: nothing was saved");
        EXPECT_TRUE (open.enabled ("update")) << "the user may try again";

        open.click ("save new");
        EXPECT_EQ (open.message(), "Could not write the preset file: nothing was saved");
    }

    EXPECT_EQ (fileText (file), before);
    // Counts every file, not only XML, so a leftover partial or temporary file would fail it.
    EXPECT_EQ (browser.folder.user().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no partial file stays";
    EXPECT_NE (browser.manager().program->preset, nullptr) << "no rescan after a failed save";

    open.click ("update");
    EXPECT_EQ (nameOnDisk (file), "Lead") << "once the folder is writable again";
}

TEST (ProgramPanel, UpdateRefusesAFileThatBecameAPipeOrAFolderSinceTheScan)
{
    for (const auto* replacement : { "pipe", "folder" })
    {
        BrowserSession browser { namedPreset ("Glass", "Pad") };
        const auto file = browser.file ("01 Glass.xml");
        browser.manager().selectPreset (0);
        browser.turnKnob ("attack1", 0.7f);
        OpenProgramPanel open (browser);
        open.show();

        // The file found by the scan is replaced by a named pipe or a folder of the same name
        // between show and update.
        file.deleteFile();
        if (juce::String (replacement) == "pipe")
            ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
        else
            ASSERT_TRUE (file.createDirectory());

        open.click ("update"); // must neither block on the pipe nor write into the folder
        EXPECT_EQ (open.message(), "Could not write the preset file: nothing was saved") << replacement;
        EXPECT_EQ (file.isDirectory(), juce::String (replacement) == "folder");
        // For the folder case this proves nothing was written inside it.
        EXPECT_EQ (file.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << replacement;
    }
}

TEST (ProgramPanel, TheMessageNamesTheFileSaveNewWillWrite)
{
    // The message previews the file save new writes: dots and spaces alone fall back to
    // "Untitled", "a/b?" becomes "a-b", and a clash with an existing file gets "(2)" with no
    // space, unlike the " (3)" a library name clash gets.
    const std::pair<const char*, const char*> cases[] = {
        { "Lead", "Lead" },
        { " ....  ", "Untitled" },
        { "a/b?", "a-b" },
        { "Taken", "Taken(2)" }, // a file of that name holds another preset
    };

    for (const auto& [typed, fileName] : cases)
    {
        BrowserSession browser { namedPreset ("Glass", "Pad") };
        browser.folder.writeUser ("Taken.xml", namedPreset ("Something else"));
        // The current state is adopted as host state, leaving the program without a file, as in
        // the restored cases above.
        browser.manager().adoptHostState (browser.session->processor.parameterTree.copyState());
        OpenProgramPanel open (browser);
        open.show();

        typeInto (property (open.panel, "Name"), typed);
        EXPECT_EQ (open.message(), "Filename for save new will be: " + juce::String (fileName)) << typed;

        open.click ("save new");
        EXPECT_TRUE (browser.file (juce::String (fileName) + ".xml").existsAsFile()) << typed;
    }
}

TEST (ProgramPanel, SaveNewWithANameLongerThanAFileNameKeepsTheWholeNameInTheFile)
{
    // 25 copies of "Evolving Pad " make 325 characters; the first 320 are kept, more than the 255
    // bytes NAME_MAX allows a file name on Linux.
    const auto longName = juce::String::repeatedString ("Evolving Pad ", 25).substring (0, 320);
    BrowserSession browser { namedPreset ("Glass", "Pad") };
    auto restored = browser.session->processor.parameterTree.copyState();
    restored.getOrCreateChildWithName ("PROGRAM", nullptr).setProperty ("NAME", longName, nullptr);
    browser.manager().adoptHostState (restored);

    OpenProgramPanel open (browser);
    open.show();
    open.click ("save new");

    EXPECT_EQ (open.message(), "");
    const auto saved = browser.folder.user().findChildFiles (juce::File::findFiles, false, "Evolving*");
    ASSERT_EQ (saved.size(), 1);
    // The file name is cut to fit, yet the whole 320-character name is written into the file.
    EXPECT_LE (saved[0].getFileName().getNumBytesAsUTF8(), static_cast<size_t> (NAME_MAX));
    EXPECT_EQ (nameOnDisk (saved[0]), longName);
}
