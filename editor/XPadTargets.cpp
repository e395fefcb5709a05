/*
 * Maps X-target numbers to the parameter the pad's X axis drives and to the texts of its button
 * and menu item, and builds the target menu from that mapping.
 */
#include "XPadTargets.h"

#include "ControlTables.h"

namespace xPadTargets
{
namespace
{
// An item id beyond the six target numbers, so the greyed Y line is never read as a target.
constexpr int yLineItemId = 9;
} // namespace

Target target (int number)
{
    using namespace controlTables;
    switch (number)
    {
        case 2: return { Param::qt1, "X: Pitch", "X= Pitch (Wave Mod)" };
        case 3: return { Param::qafilter1, "X: Filter Q Reso", "X= Filter Q Reso" };
        case 4: return { Param::fffilter1, "X: " + filterGlyph() + ":" + envelopeGlyph() + " Shift",
                         "X= " + filterGlyph() + " : " + envelopeGlyph() + " Shift" };
        case 5: return { Param::delay, "X: Space delay time", "X= Space delay time" };
        case 6: return { Param::nfhertz, "X: Notch filter Hz", "X= Notch filter Hz" };
        // Number 1 lands here, as does any out-of-range value, such as the 0 stored when the menu
        // is dismissed; all of them mean Width.
        default: return { Param::hr1, "X: Width", "X= Width (Wave Mod)" };
    }
}

juce::PopupMenu makeMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Choose the target for X value in 2D Pad");
    // Item ids equal the target numbers, so a chosen id is the X-target number itself.
    for (int number = 1; number <= count; ++number)
        menu.addItem (number, target (number).menuText);
    menu.addItem (yLineItemId, "(Y= " + controlTables::modMixGlyph() + ", always)", false);
    return menu;
}
} // namespace xPadTargets
