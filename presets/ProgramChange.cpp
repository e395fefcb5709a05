#include "ProgramChange.h"

#include "PresetManager.h"

namespace kestrune
{
ProgramChange::ProgramChange (PresetManager& managerToUse, ProgramSide sideBefore, ProgramSide sideAfter)
    : manager (managerToUse), before (std::move (sideBefore)), after (std::move (sideAfter))
{
}

bool ProgramChange::perform()
{
    manager.applyProgramSide (after);

    // The first time is the change itself, whose caller tells the panels; a redo is not.
    if (std::exchange (performedOnce, true))
        manager.onProgramRestored();

    return true;
}

bool ProgramChange::undo()
{
    manager.applyProgramSide (before);
    manager.onProgramRestored();
    return true;
}
} // namespace kestrune
