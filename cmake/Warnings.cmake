# Our own code builds warning-clean at JUCE's recommended level; warnings are errors.
option(TARNOWICK_WERROR "Treat warnings in our own code as errors" ON)

function(tarnowick_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    if(TARNOWICK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
