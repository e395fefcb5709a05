/*
 * Works out the renames for a preset library. Entries are grouped by exact name, and each group of
 * two or more is sorted keeper first. Every later member takes its base name plus the lowest free
 * " (N)", checked against every name already present or handed out.
 */
#include "DuplicateNames.h"

#include <algorithm>
#include <map>
#include <set>

namespace kestrune::duplicateNames
{
juce::String baseName (const juce::String& name)
{
    if (! name.endsWithChar (')'))
        return name;

    // The last " (" counts, so "A (2) (3)" has the base "A (2)".
    const auto open = name.lastIndexOf (" (");

    if (open < 0)
        return name;

    const auto number = name.substring (open + 2, name.length() - 1);

    // "Pad (1)" and "Pad ()" stay whole names, while "Pad (12)" has the base "Pad".
    if (number.isEmpty() || ! number.containsOnly ("0123456789") || number.getLargeIntValue() < 2)
        return name;

    return name.substring (0, open);
}

std::vector<juce::String> resolve (const std::vector<Entry>& entries)
{
    std::vector<juce::String> renames (entries.size());
    std::map<juce::String, std::vector<size_t>> byName;
    std::set<juce::String> taken;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        byName[entries[i].name].push_back (i);
        taken.insert (entries[i].name);
    }

    // Groups run in the map's name order, so where two groups share a base name the earlier one
    // claims the lower numbers.
    for (auto& [name, indices] : byName)
    {
        if (indices.size() < 2)
            continue;

        // Keeper first, then the copies from the oldest: stable, so scan order breaks ties.
        std::stable_sort (indices.begin(), indices.end(), [&] (size_t a, size_t b)
                          {
                              if (entries[a].isFactory != entries[b].isFactory)
                                  return entries[a].isFactory;

                              return entries[a].modifiedNanoseconds < entries[b].modifiedNanoseconds;
                          });

        const auto base = baseName (name);
        int number = 2;

        for (size_t copy = 1; copy < indices.size(); ++copy)
        {
            juce::String candidate;

            do
                candidate = base + " (" + juce::String (number++) + ")";
            while (taken.count (candidate) > 0);

            taken.insert (candidate);
            renames[indices[copy]] = candidate;
        }
    }

    return renames;
}
} // namespace kestrune::duplicateNames
