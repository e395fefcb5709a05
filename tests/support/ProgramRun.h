#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** A built program run as a user would, with its own HOME, its output caught in files and
    its time bounded: a test of a hang fails instead of hanging. */
class ProgramRun
{
public:
    /** Starts program with arguments in the folder home, which is also its HOME (other
        variables as in the test); relative paths in the arguments are taken from there. */
    ProgramRun (const juce::String& program, const juce::StringArray& arguments, const juce::File& home);

    /** Kills the program if it still runs. */
    ~ProgramRun();

    /** Waits until the program ends or the time is up; true when it ended. */
    bool waitFor (double seconds);

    /** Sends a signal to the running program. */
    void sendSignal (int signalNumber) const;

    bool ended() const { return finished; }
    int exitCode() const { return status; }         // -1 when it ended by a signal or runs
    int endingSignal() const { return signalled; }   // 0 unless a signal ended it
    double seconds() const { return elapsed; }
    juce::String output() const { return outFile.getFile().loadFileAsString(); }
    juce::String errors() const { return errFile.getFile().loadFileAsString(); }

private:
    juce::TemporaryFile outFile { ".out" }, errFile { ".err" };
    pid_t pid = -1;
    bool finished = false;
    int status = -1;
    int signalled = 0;
    double started = 0, elapsed = 0;
};
