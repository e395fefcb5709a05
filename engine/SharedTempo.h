#pragma once

#include <juce_core/juce_core.h>

/** The internal tempo that every instance shares through a small text file in the maker's
    data folder: one number with two decimals, no line end. */
namespace sharedTempo
{
inline constexpr float fallbackBpm = 120.0f;

/** The file holds a handful of characters; anything far larger is not ours. */
inline constexpr size_t maximumFileBytes = 4096;

/** internalBPMShared.txt beside the product folder, in the maker's data folder (see makerDataFolder). */
juce::File file();

enum class SaveResult
{
    saved,
    cannotCreate, // the user is told: the tempo is lost for other instances
    writeFailed   // silent: the previous file stays intact
};

SaveResult save (const juce::File& target, float bpm);

/** 120 without a readable regular file of at most maximumFileBytes; otherwise the file's leading number, unchecked (text without a number
    gives 0). Whoever uses the tempo guards it. */
float load (const juce::File& source);
} // namespace sharedTempo
