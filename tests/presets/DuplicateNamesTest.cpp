// Which presets give up their name when several share it: the copies, never the original.
#include "presets/DuplicateNames.h"

#include <gtest/gtest.h>

using kestrune::duplicateNames::Entry;

namespace
{
// Seconds scaled by 10^9 onto a large fixed base, so a later second always gives a later time.
juce::int64 at (int seconds) { return 1800000000000000000 + seconds * juce::int64 { 1000000000 }; }

// Entries are in scan order, and renames gives each entry's expected new name, empty where it
// keeps its own.
struct DuplicateCase
{
    const char* label;
    std::vector<Entry> entries;
    std::vector<juce::String> renames;
};
} // namespace

TEST (DuplicateNames, TheCopiesTakeTheNumbersAndTheOriginalKeepsItsName)
{
    // In the factory case the entry's third field is set for the newer file, and its label says
    // the factory entry keeps the name even though the other file is older.
    const DuplicateCase cases[] = {
        { "distinct names stay", { { "Pad", at (0) }, { "Lead", at (0) } }, { "", "" } },
        { "the newer file is the copy, whatever the scan order",
          { { "Drop Bass", at (9) }, { "Drop Bass", at (1) } }, { "Drop Bass (2)", "" } },
        { "a factory preset keeps its name against an older user file",
          { { "Drop Bass", at (1) }, { "Drop Bass", at (5), true } }, { "Drop Bass (2)", "" } },
        { "equal times go by scan order", { { "Pad", at (0) }, { "Pad", at (0) }, { "Pad", at (0) } }, { "", "Pad (2)", "Pad (3)" } },
        { "a number in use is skipped", { { "Pad", at (0) }, { "Pad", at (1) }, { "Pad (2)", at (0) } }, { "", "Pad (3)", "" } },
        { "a copy of a numbered name continues the numbers",
          { { "Drop Bass", at (0) }, { "Drop Bass (2)", at (1) }, { "Drop Bass (2)", at (2) } }, { "", "", "Drop Bass (3)" } },
        { "brackets that are not a number stay part of the name",
          { { "Pad (dark)", at (0) }, { "Pad (dark)", at (1) } }, { "", "Pad (dark) (2)" } },
        { "a (1) is not a number the library gives", { { "Pad (1)", at (0) }, { "Pad (1)", at (1) } }, { "", "Pad (1) (2)" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // resolve must return one string per entry, in the same order as the entries.
        const auto renames = kestrune::duplicateNames::resolve (c.entries);
        EXPECT_EQ (renames, c.renames);

        // Applying the renames leaves nothing to rename.
        auto renamed = c.entries;

        for (size_t i = 0; i < renamed.size(); ++i)
            if (renames[i].isNotEmpty())
                renamed[i].name = renames[i];

        // A second resolve over the renamed entries must return only empty strings, one per entry,
        // or the renaming would not be stable.
        EXPECT_EQ (kestrune::duplicateNames::resolve (renamed), std::vector<juce::String> (renamed.size()));
    }
}
