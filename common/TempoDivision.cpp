/*
 * Maps a division index to a label and a length as a fraction of a whole note from one table of
 * ten entries in rising length; both functions refuse the same indexes and truncate the rest.
 */
#include "TempoDivision.h"

#include <array>

namespace
{
struct Division
{
    const char* label;
    double fraction;
};

constexpr std::array<Division, 10> divisions { {
    { "1/32", 1.0 / 32.0 },
    { "1/16T", 1.0 / 24.0 },
    { "1/32D", 3.0 / 64.0 },
    { "1/16", 1.0 / 16.0 },
    { "1/8T", 1.0 / 12.0 },
    { "1/16D", 3.0 / 32.0 },
    { "1/8", 1.0 / 8.0 },
    { "1/4T", 1.0 / 6.0 },
    { "1/8D", 3.0 / 16.0 },
    { "1/4", 1.0 / 4.0 },
} };
} // namespace

double tempoDivision (float index, juce::String& label)
{
    // NaN and values far outside int range must not reach the cast
    if (! (index > -1.0f && index < 10.0f))
    {
        label = " ";
        return 1.0;
    }

    // Truncates toward zero: 3.7 gives entry 3, 1/16, a length of 0.0625, and -0.5 passes the
    // range test and gives entry 0.
    const auto i = static_cast<int> (index);

    if (i < 0 || i >= static_cast<int> (divisions.size()))
    {
        label = " ";
        return 1.0;
    }

    label = divisions[static_cast<size_t> (i)].label;
    return divisions[static_cast<size_t> (i)].fraction;
}

double tempoDivisionLength (float index) noexcept
{
    if (! (index > -1.0f && index < 10.0f))
        return 1.0;

    const auto i = static_cast<int> (index);
    return i >= 0 && i < static_cast<int> (divisions.size()) ? divisions[static_cast<size_t> (i)].fraction : 1.0;
}
