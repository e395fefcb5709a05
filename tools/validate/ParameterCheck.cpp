/*
 * Checks that an instance exposes every parameterTable row with the expected name, that parameter
 * ids are unique, and that the text for six normalised values reads back within 0 to 1. For rows
 * marked plain, the text must also come back unchanged. Rows are found by position, counting from
 * the first parameter that the wrapper did not add. When the table names do not appear in order
 * but ps1 can be found by id, as with LV2, rows are looked up by id through parameterAt instead.
 */
#include "Check.h"
#include "Playing.h"
#include "PluginLoader.h"

#include <set>

namespace validate
{
namespace
{
juce::String identifierOf (juce::AudioProcessorParameter& parameter)
{
    // The id comes from the hosted parameter if possible, then from AudioProcessorParameterWithID,
    // and otherwise from the index, so parameter 3 gets "3".
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();

    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->getParameterID();

    return juce::String (parameter.getParameterIndex());
}

} // namespace

CheckResult checkParameters (const CheckContext& context)
{
    const auto instance = makeInstance (context.create);
    const auto& parameters = instance->getParameters();

    if (parameters.size() < Param::count)
        return CheckResult::fail (juce::String (parameters.size()) + " parameters, fewer than " + juce::String (Param::count));

    // Only a wrapper's own parameters may come before ours. The LV2 host sorts parameters by
    // their URIs, so there they are looked up by id instead of position.
    int first = 0;

    // first stops at the first parameter that hosting::isAddedByWrapper does not claim.
    while (first < parameters.size() && hosting::isAddedByWrapper (*parameters[first]))
        ++first;

    // Id lookup is used only when the in-order name search fails and a ps1 row can still be found.
    const auto byIdentifier = firstOfOurParameters (*instance) < 0 && parameterAt (*instance, Param::ps1) != nullptr;

    std::set<juce::String> identifiers;

    // A false second from insert means the id is already in the set. Wrapper parameters are
    // checked along with ours.
    for (auto* parameter : parameters)
        if (! identifiers.insert (identifierOf (*parameter)).second)
            return CheckResult::fail ("parameter id " + identifierOf (*parameter) + " is used twice");

    int roundTrips = 0;

    for (int row = 0; row < Param::count; ++row)
    {
        const auto& entry = parameterTable[static_cast<size_t> (row)];
        // In positional mode, a row past the end of the list yields null and fails the check
        // below.
        auto* found = byIdentifier ? parameterAt (*instance, static_cast<Param::Index> (row))
                                   : (first + row < parameters.size() ? parameters[first + row] : nullptr);

        if (found == nullptr)
            return CheckResult::fail ("no parameter " + juce::String (entry.id) + " (row " + juce::String (row) + ")");

        auto& parameter = *found;
        const auto where = "parameter " + juce::String (row) + " \"" + parameter.getName (100) + "\"";

        if (parameter.getName (100) != entry.name)
            return CheckResult::fail (where + " where \"" + entry.name + "\" belongs");

        // The six values include both ends of the normalised range.
        for (const auto value : { 0.0f, 0.13f, 0.25f, 0.5f, 0.77f, 1.0f })
        {
            const auto text = parameter.getText (value, 100);

            if (text.isEmpty())
                return CheckResult::fail (where + " has no text at " + juce::String (value));

            const auto readBack = parameter.getValueForText (text);

            // Because the test is written in negated form, a NaN readBack fails it too.
            if (! (readBack >= 0.0f && readBack <= 1.0f))
                return CheckResult::fail (where + " reads \"" + text + "\" as " + juce::String (readBack));

            // Texts with units are read back as bare numbers, so only the plain numeric
            // texts come back to where they started.
            if (entry.text != ParameterText::plain)
                continue;

            // Only the text has to match. The normalised value read back may differ from the value
            // the text was made from.
            const auto again = parameter.getText (readBack, 100);

            if (again != text)
                return CheckResult::fail (where + ": \"" + text + "\" reads back as \"" + again + "\"");

            // Counts only the values checked on plain rows.
            ++roundTrips;
        }
    }

    const auto placing = byIdentifier ? juce::String (" found by id") : " in table order from index " + juce::String (first);
    return CheckResult::pass (juce::String (Param::count) + placing + " of " + juce::String (parameters.size())
                              + ", unique ids, " + juce::String (roundTrips) + " text round trips");
}
} // namespace validate
