#pragma once

#include <juce_core/juce_core.h>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

/** The plain LV2 host interface around one instance of a built LV2 binary, without any host
    library in between: what the plug-in writes to its output port is read as the bytes it
    sent. The port layout is the framework's: audio outputs, then the event input and output,
    latency, free-wheeling and enabled. */
class RawLv2Host
{
public:
    /** Loads the binary and instantiates its plug-in; check isLoaded(). */
    RawLv2Host (const juce::File& binary, double sampleRate, int maxBlockSize, int numAudioOutputs);
    ~RawLv2Host();

    bool isLoaded() const noexcept { return instance != nullptr; }
    juce::String getError() const { return error; }

    void activate();
    void deactivate();

    /** Runs one block and returns the plain value of every parameter the plug-in reported in
        it (patch:Set on its output), by parameter id. With askForValues the block's input
        carries a patch:Get, as a host asking for the current values sends it. */
    std::map<juce::String, float> run (int numSamples, bool askForValues = false);

    /** Restores through the state interface, as a host loading a session or a preset would. */
    bool restoreStateString (const juce::String& base64State);
    bool restoreProgram (int programIndex);

    /** The state the plug-in stores, as the text it hands the host. */
    juce::String storeStateString();

    LV2_URID map (const std::string& uri);

private:
    bool restore (const std::map<LV2_URID, std::pair<std::string, LV2_URID>>& properties);

    juce::String error;
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    std::string pluginUri;

    std::map<std::string, LV2_URID> uris;
    std::vector<std::string> uriNames { "" };
    LV2_URID_Map mapFeatureData {};
    LV2_URID_Unmap unmapFeatureData {};

    std::vector<std::vector<float>> audio;
    std::vector<std::uint64_t> eventsIn, eventsOut; // 8-byte aligned atom sequences
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    std::int32_t maxBlock = 0;
};
