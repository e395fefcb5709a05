# Writes OUTPUT, a C++ file holding every file of INPUTS (a ;-list) as bytes, as the table
# kestrune::factoryPresets::embedded. Run with cmake -P at build time.
set(body "// Generated from presets/factory by cmake/EmbedFiles.cmake: do not edit.\n#include \"presets/FactoryPresets.h\"\n\nnamespace kestrune::factoryPresets\n{\nnamespace\n{\n")
set(entries "")
set(index 0)

foreach(input IN LISTS INPUTS)
    get_filename_component(name "${input}" NAME)
    file(READ "${input}" hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND body "const unsigned char file${index}[] = { ${bytes} 0 };\n")
    string(APPEND entries "    { \"${name}\", file${index}, ${size} },\n")
    math(EXPR index "${index} + 1")
endforeach()

string(APPEND body "} // namespace\n\nconst std::vector<EmbeddedFile>& embedded()\n{\n    static const std::vector<EmbeddedFile> files {\n${entries}    };\n    return files;\n}\n} // namespace kestrune::factoryPresets\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
