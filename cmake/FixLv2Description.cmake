# Corrects the framework's generated LV2 description in a built bundle, so that it says only
# what the plug-in and its UI really are. Run after the framework has written the .ttl files:
#   cmake -DBUNDLE=<dir of the .lv2 bundle> -DPLUGIN_URI=<plug-in URI> -P FixLv2Description.cmake
# Every edit is found by its exact text and fails the build when the text is missing, so that a
# changed framework output is noticed instead of passing through half corrected. It expects the
# files as generated: the POST_BUILD step runs it right after the framework rewrites them.

if(NOT BUNDLE OR NOT PLUGIN_URI)
    message(FATAL_ERROR "FixLv2Description: give -DBUNDLE=<dir> and -DPLUGIN_URI=<uri>")
endif()

# Replaces `from` by `to` in the text held in `text_var`; `from` must be there.
function(fix_text file text_var from to)
    set(text "${${text_var}}")
    string(FIND "${text}" "${from}" at)

    if(at LESS 0)
        message(FATAL_ERROR "FixLv2Description: ${file} no longer contains:\n${from}")
    endif()

    string(REPLACE "${from}" "${to}" text "${text}")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

set(tab "\t")

# dsp.ttl: the doap maintainer and release describe a project, so the plug-in says it is one;
# no e-mail address is given, and an empty <> would name the file itself as the mailbox.
set(file "${BUNDLE}/dsp.ttl")
file(READ "${file}" dsp)
fix_text("${file}" dsp "${tab}a lv2:InstrumentPlugin ;\n" "${tab}a lv2:InstrumentPlugin , doap:Project ;\n")
string(REPLACE "${tab}${tab}foaf:mbox <> ;\n" "" dsp "${dsp}")
file(WRITE "${file}" "${dsp}")

# ui.ttl: noUserResize is a feature the UI may ask for, not data it offers; the options
# interface is data the UI offers (listed there already), not a feature it needs from the host.
set(file "${BUNDLE}/ui.ttl")

if(EXISTS "${file}")
    file(READ "${file}" ui)
    fix_text("${file}" ui "${tab}${tab}ui:noUserResize ,\n${tab}${tab}ui:resize ;\n" "${tab}${tab}ui:resize ;\n")
    fix_text("${file}" ui "${tab}${tab}opts:interface ,\n${tab}${tab}opts:options ;\n" "${tab}${tab}opts:options ;\n")
    file(WRITE "${file}" "${ui}")
endif()

# manifest.ttl: the program preset stores its program number under a property of the plug-in's
# own; describe that property, so hosts and validators know what it is.
set(file "${BUNDLE}/manifest.ttl")
file(READ "${file}" manifest)
set(program_property "<${PLUGIN_URI}:Program>")
string(FIND "${manifest}" "${program_property} \"" used)

if(used LESS 0)
    message(FATAL_ERROR "FixLv2Description: ${file} no longer uses ${program_property}")
endif()

fix_text("${file}" manifest "@prefix rdfs:" "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n@prefix rdfs:")
string(APPEND manifest
    "${program_property}\n"
    "${tab}a rdf:Property ;\n"
    "${tab}rdfs:label \"Program\" ;\n"
    "${tab}rdfs:comment \"Number of the plug-in's program that a preset selects.\" ;\n"
    "${tab}rdfs:range xsd:int .\n")
file(WRITE "${file}" "${manifest}")
