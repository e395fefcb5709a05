/*
 * Checks the PassiveLed widget in its two modes: built with true it acts as a level meter whose
 * text and colour follow a smoothed level, and built plainly it is a light whose colour scales
 * with the value. Each setValue call advances the smoothing by one step, so the tests repeat it
 * many times to let the level settle before reading text, colour or repaint counts.
 */
#include "editor/RepaintCounter.h"
#include "editor/widgets/PassiveLed.h"

#include <gtest/gtest.h>

namespace
{
TEST (PassiveLed, MeterTextFollowsTheSmoothedLevel)
{
    const auto infinity = juce::String::charToString (0x221e);

    struct Row
    {
        float level;
        juce::String expected;
    };

    // Worked decibels: 0.5 gives 20·log10(0.5) ≈ -6, 2.0 gives +6 and 0.001 gives -60, while zero,
    // a negative level and 1e-6 (about -120 dB) all read as minus infinity, so the shown floor
    // lies between -60 and -120.
    for (const auto& row : { Row { 0.0f, "-" + infinity }, Row { 1.0f, "+0" }, Row { 0.5f, "-6" }, Row { 2.0f, "+6" },
                             Row { -0.5f, "-" + infinity }, Row { 1.0e-6f, "-" + infinity }, Row { 0.001f, "-60" } })
    {
        // A fresh meter for each row, so one row's smoothed level never carries into the next.
        kestrune::PassiveLed meter (true);
        for (int tick = 0; tick < 500; ++tick)
            meter.setValue (row.level);

        EXPECT_EQ (meter.getText(), row.expected) << row.level;
    }
}

TEST (PassiveLed, MeterStartsSilentAndRisesGradually)
{
    kestrune::PassiveLed meter (true);
    EXPECT_EQ (meter.getText(), kestrune::PassiveLed::silenceText());

    meter.setValue (1.0f); // smoothed 0.2: about -14 dB
    // 20·log10(0.2) = -13.98, shown rounded as -14, so one call moves the level a fifth of the way
    // up from silence.
    EXPECT_EQ (meter.getText(), "-14");
}

TEST (PassiveLed, PlainLightGlowsAmberInProportion)
{
    kestrune::PassiveLed light;
    EXPECT_EQ (light.getColour().getARGB(), 0xff040480u);

    light.setValue (1.0f);
    EXPECT_EQ (light.getColour().getARGB(), 0xffff8004u);
    light.setValue (0.5f);
    EXPECT_EQ (light.getColour().getARGB(), 0xff7f4004u);
    light.setValue (0.0f);
    EXPECT_EQ (light.getColour().getARGB(), 0xff000004u);
}

TEST (PassiveLed, MeterColourRunsFromBlueToRed)
{
    kestrune::PassiveLed meter (true);
    meter.setValue (0.0f);
    EXPECT_NEAR (meter.getColour().getHue(), 0.59f, 0.02f);
    EXPECT_NEAR (meter.getColour().getBrightness(), 0.2f, 0.01f);

    meter.setValue (1.0f);
    EXPECT_NEAR (meter.getColour().getHue(), 0.0f, 0.01f);
    EXPECT_NEAR (meter.getColour().getBrightness(), 1.0f, 0.01f);
}
TEST (PassiveLed, RepaintsOnlyWhenWhatItShowsChanges)
{
    kestrune::PassiveLed light;
    light.setBounds (0, 0, 8, 8);
    auto& lightRepaints = RepaintCounter::attachTo (light);

    light.setValue (0.5f);
    EXPECT_EQ (lightRepaints.take(), 1);
    light.setValue (0.5f);
    light.setValue (0.5001f); // same colour once quantised
    EXPECT_EQ (lightRepaints.take(), 0);

    kestrune::PassiveLed meter (true);
    meter.setBounds (0, 0, 26, 18);
    auto& meterRepaints = RepaintCounter::attachTo (meter);

    for (int tick = 0; tick < 200; ++tick)
        meter.setValue (1.0f);
    // While the level climbs toward 1 its shown text keeps changing, so at least one repaint must
    // fall within these ticks.
    EXPECT_GT (meterRepaints.take(), 0);

    // Settled: the text no longer moves, so a steady level costs nothing.
    for (int tick = 0; tick < 50; ++tick)
        meter.setValue (1.0f);
    EXPECT_EQ (meterRepaints.take(), 0);
}
} // namespace
