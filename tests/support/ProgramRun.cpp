/*
 * Starts a program with posix_spawn, using one folder as both HOME and working folder, stdin from
 * /dev/null, and stdout and stderr truncated into two temporary files. waitFor polls the child
 * until it ends or a deadline passes, then records its exit code, signal and elapsed time. The
 * destructor kills and reaps a child still running, and sendSignal reaches the child only until it
 * is reaped.
 */
#include "ProgramRun.h"

#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ProgramRun::ProgramRun (const juce::String& program, const juce::StringArray& arguments, const juce::File& home)
{
    std::vector<std::string> argumentTexts { program.toStdString() };

    for (const auto& argument : arguments)
        argumentTexts.push_back (argument.toStdString());

    // HOME comes first and any inherited HOME entry is skipped, so the child sees exactly one.
    std::vector<std::string> environmentTexts { "HOME=" + home.getFullPathName().toStdString() };

    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp (*variable, "HOME=", 5) != 0)
            environmentTexts.emplace_back (*variable);

    // The pointers point into the strings, so both text vectors must outlive posix_spawn. The list
    // ends with the nullptr that exec requires.
    const auto pointers = [] (std::vector<std::string>& texts)
    {
        std::vector<char*> result;

        for (auto& text : texts)
            result.push_back (text.data());

        result.push_back (nullptr);
        return result;
    };

    auto argv = pointers (argumentTexts);
    auto envp = pointers (environmentTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addchdir_np (&actions, home.getFullPathName().toRawUTF8());
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outFile.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, errFile.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    started = juce::Time::getMillisecondCounterHiRes();

    // posix_spawn takes the program as a path and does not search PATH.
    if (posix_spawn (&pid, argv.front(), &actions, nullptr, argv.data(), envp.data()) != 0)
    {
        // A failed start counts as finished: waitFor returns true at once, exitCode stays -1, and
        // the destructor and sendSignal do nothing.
        pid = -1;
        finished = true;
    }

    posix_spawn_file_actions_destroy (&actions);
}

ProgramRun::~ProgramRun()
{
    // Waiting after SIGKILL reaps the child so it does not remain as a zombie.
    if (! finished && pid > 0)
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
    }
}

bool ProgramRun::waitFor (double seconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (! finished)
    {
        int rawStatus = 0;
        // With WNOHANG, waitpid returns 0 while the child runs. Polling every 5 ms lets the
        // deadline be checked between calls.
        const auto result = ::waitpid (pid, &rawStatus, WNOHANG);

        if (result == pid)
        {
            finished = true;
            elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
            status = WIFEXITED (rawStatus) ? WEXITSTATUS (rawStatus) : -1;
            signalled = WIFSIGNALED (rawStatus) ? WTERMSIG (rawStatus) : 0;
            break;
        }

        // A waitpid error also ends the wait, leaving finished false.
        if (result < 0 || juce::Time::getMillisecondCounterHiRes() > deadline)
            break;

        juce::Thread::sleep (5);
    }

    return finished;
}

void ProgramRun::sendSignal (int signalNumber) const
{
    if (! finished && pid > 0)
        ::kill (pid, signalNumber);
}
