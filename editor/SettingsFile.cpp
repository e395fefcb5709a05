/*
 * Loads and saves the editor's interface settings as an ALLSETTINGS document of SETTING elements
 * keyed by id. load resets the values to their defaults, picks the current or legacy file, and
 * parses it only when it exists and is small. apply matches each element's id against the
 * descriptor table and then clamps every value. save builds the document with toXml and writes it,
 * and saveOrReport logs any failure and shows a box where it can.
 */
#include "SettingsFile.h"

#include "common/XmlFile.h"
#include "engine/DataFolder.h"
#include "engine/UserMessage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace settingsFile
{
namespace
{
// A real settings file is a few hundred bytes; a larger one is not ours, and a deeply
// nested document would exhaust the parser's stack.
constexpr juce::int64 maxFileSize = 4096;

// This runs after every read because leadingInteger can return any int. For example, a stored
// Window Width of 5000 becomes 1920, and 100 becomes 600.
void clampToRanges (StructSetting& settings)
{
    for (size_t i = 0; i < settings.values.size(); ++i)
        settings.values[i] = juce::jlimit (settingDescriptors[i].minimum, settingDescriptors[i].maximum, settings.values[i]);
}
} // namespace

juce::File location (const juce::String& userDataPath)
{
    return juce::File (userDataPath + "Settings.xml");
}

// Skips whitespace and one sign, then accumulates digits. The magnitude is capped at INT_MAX + 1,
// so long digit runs cannot overflow the int64. A negative overflow then gives exactly INT_MIN,
// and a positive one is clamped to INT_MAX.
int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    const auto negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 magnitude = 0;
    for (; p.isDigit(); ++p)
        magnitude = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, magnitude * 10 + (*p - '0'));

    const auto value = negative ? -magnitude : magnitude;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), value);
}

void apply (const juce::XmlElement& root, StructSetting& settings)
{
    // A document with any other root tag changes nothing and leaves the values as they were, which
    // is the defaults when load calls this.
    if (! root.getTagName().equalsIgnoreCase ("ALLSETTINGS"))
        return;

    for (const auto* element : root.getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase ("SETTING"))
            continue;

        const auto id = element->getStringAttribute ("ID");

        // Every descriptor with a matching id is written, so a repeated SETTING overwrites an
        // earlier one. A missing or non-numeric Value reads as 0 before clamping.
        for (size_t i = 0; i < settingDescriptors.size(); ++i)
            if (id == settingDescriptors[i].id)
                settings.values[i] = leadingInteger (element->getStringAttribute ("Value"));
    }

    clampToRanges (settings);
}

void load (StructSetting& settings, const juce::String& legacyUserDataPath)
{
    // Defaults come first so that a missing, oversized or unparsable file still leaves a complete
    // set of values.
    settings.values = StructSetting::defaults();
    const auto legacy = legacyUserDataPath.isNotEmpty() ? location (legacyUserDataPath).getFullPathName() : juce::String();
    const auto file = fileOrLegacy (location (settings.userDataPath).getFullPathName(), legacy);

    // The size is checked before parsing, so an oversized file is never handed to the parser.
    if (! file.existsAsFile() || file.getSize() > maxFileSize)
        return;

    juce::String reason; // an unreadable file leaves the defaults, silently
    if (const auto root = xmlFile::read (file, reason))
        apply (*root, settings);
}

std::unique_ptr<juce::XmlElement> toXml (const StructSetting& settings)
{
    auto root = std::make_unique<juce::XmlElement> ("ALLSETTINGS");

    // Writes one element per descriptor, in table order, with the setting's name as its text, so
    // apply reads back every value written here.
    for (size_t i = 0; i < settingDescriptors.size(); ++i)
    {
        auto* element = root->createNewChildElement ("SETTING");
        element->setAttribute ("ID", settingDescriptors[i].id);
        element->setAttribute ("Value", settings.values[i]);
        element->addTextElement (settingDescriptors[i].name);
    }

    return root;
}

bool save (const StructSetting& settings, juce::String& error)
{
    // Without a data path there is nowhere to write, so the call fails with a reason instead of
    // touching the file system.
    if (settings.userDataPath.isEmpty())
    {
        error = "no data folder";
        return false;
    }

    const auto file = location (settings.userDataPath);

    // Creates the data folder when it is missing; createDirectory also succeeds when the folder
    // already exists.
    if (const auto made = file.getParentDirectory().createDirectory(); made.failed())
    {
        error = made.getErrorMessage();
        return false;
    }

    // The framework's default text format is the file's: wrapped at 60 columns, CR LF.
    return xmlFile::write (*toXml (settings), file, error, static_cast<size_t> (maxFileSize));
}

void saveOrReport (const StructSetting& settings)
{
    juce::String error;

    if (save (settings, error))
        return;

    // Logged in every case: a program that is closing may end before a message box shows.
    juce::Logger::writeToLog ("Saving Settings: Failed! (" + location (settings.userDataPath).getFullPathName() + ": " + error + ")");

    // The box is asynchronous, so this returns at once. Its text carries no reason; only the log
    // line holds the path and the error.
    if (canShowMessageBox())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Saving Settings", "Failed!");
}
} // namespace settingsFile
