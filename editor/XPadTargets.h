#pragma once

#include "common/ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The parameters the 2D pad's X axis can drive, numbered as the target menu's items and the
    stored X-target setting (1 to 6); the Y axis always drives Mod Mix. */
namespace xPadTargets
{
constexpr int count = 6;
constexpr Param::Index yTarget = Param::pl1;

struct Target
{
    Param::Index parameter;
    juce::String buttonText;
    juce::String menuText;
};

/** The row of a target number; any number that is not one gives Width. */
Target target (int number);

/** The menu the X-target button opens: a heading, the six targets, and a greyed line naming
    the Y axis. */
juce::PopupMenu makeMenu();
} // namespace xPadTargets
