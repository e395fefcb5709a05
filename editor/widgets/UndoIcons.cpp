#include "UndoIcons.h"

namespace kestrune
{
juce::Path makeUndoIcon()
{
    juce::Path centreLine;
    // Arrow head pointing left, then the shaft.
    centreLine.startNewSubPath (7.0f, 4.0f);
    centreLine.lineTo (4.0f, 7.0f);
    centreLine.lineTo (7.0f, 10.0f);
    centreLine.startNewSubPath (4.0f, 7.0f);
    centreLine.lineTo (15.0f, 7.0f);
    // Right half circle of radius 5 around (15, 12), then back to the left.
    centreLine.addCentredArc (15.0f, 12.0f, 5.0f, 5.0f, 0.0f, 0.0f, juce::MathConstants<float>::pi, false);
    centreLine.lineTo (8.0f, 17.0f);

    juce::Path outline;
    juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, centreLine, {}, 8.0f);
    outline.setUsingNonZeroWinding (true);
    return outline;
}

juce::Path makeRedoIcon()
{
    auto icon = makeUndoIcon();
    icon.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (24.0f, 0.0f));
    return icon;
}
} // namespace kestrune
