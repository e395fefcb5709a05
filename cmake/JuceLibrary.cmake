# The JUCE modules are compiled once, into one static library that the instrument's core,
# the plug-in, the tools and the tests share. Consumers see the module headers and
# definitions but never recompile the module sources.

set(TARNOWICK_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors
    juce_audio_utils juce_dsp)

add_library(tarnowick_juce STATIC)

foreach(module IN LISTS TARNOWICK_JUCE_MODULES)
    target_link_libraries(tarnowick_juce PRIVATE juce::${module})
    target_compile_definitions(tarnowick_juce INTERFACE
        $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
    target_include_directories(tarnowick_juce INTERFACE
        $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()

target_compile_definitions(tarnowick_juce PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_JACK=1
    JUCE_ALSA=1
    # Tools and tests load the built plug-ins as a host would.
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1)

# Debian's JUCE decodes images with the system libpng and libjpeg.
target_link_libraries(tarnowick_juce PUBLIC
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    juce::juce_recommended_config_flags)

set_target_properties(tarnowick_juce PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
