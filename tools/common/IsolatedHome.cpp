#include "IsolatedHome.h"

#include <cstdlib>

juce::File makeIsolatedHome (const char* toolName)
{
    auto pattern = "/tmp/tarnowick-" + std::string (toolName) + "-XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
        return {};

    setenv ("HOME", pattern.c_str(), 1);
    // The maker's data folder follows XDG_CONFIG_HOME before HOME.
    unsetenv ("XDG_CONFIG_HOME");
    return juce::File (pattern);
}
