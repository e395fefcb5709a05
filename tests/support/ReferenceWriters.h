#pragma once

#include <functional>
#include <map>
#include <string>

/** Writers of the stored reference renders, run instead of the tests by
        tarnowick_tests --write-references
    after a deliberate change of the sound. Each test file that keeps references registers
    one; a writer returns false when it could not write everything. */
namespace referenceWriters
{
using Writer = std::function<bool()>;

inline std::map<std::string, Writer>& all()
{
    static std::map<std::string, Writer> writers;
    return writers;
}

struct Registration
{
    Registration (const std::string& name, Writer writer) { all()[name] = std::move (writer); }
};
} // namespace referenceWriters
