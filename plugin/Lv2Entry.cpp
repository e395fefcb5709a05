// The LV2 entry point: the framework's plug-in, with two answers it does not give. A host
// asks for the current parameter values with patch:Get, and learns them only from patch:Set
// messages on the plug-in's output; the framework sends those only when a value changes.
// Here a patch:Get, and every activation, has the processor report all its values, which the
// framework then sends with the block. Everything else goes straight to the framework, with
// its own instance handle (its editor finds the instance through that handle).
#include "PluginEntry.h"

#include "../engine/PlainSynthAudioProcessor.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstring>

// The framework's descriptor, renamed when its wrapper is compiled (plugin/CMakeLists.txt).
extern "C" const LV2_Descriptor* tarnowickFrameworkLv2Descriptor (uint32_t index);

namespace
{
struct Instance
{
    PlainSynthAudioProcessor* processor = nullptr;
    uint32_t eventInputPort = 0;
    const LV2_Atom_Sequence* eventInput = nullptr;
    LV2_URID sequence = 0, object = 0, blank = 0, patchGet = 0;
};

/** The instances' own data by the framework's handle. Read on the audio thread: a fixed table
    of atomic handles, scanned without a lock. An instance beyond its size plays as the
    framework alone would. */
class InstanceTable
{
public:
    Instance* find (LV2_Handle handle) noexcept
    {
        for (auto& slot : slots)
            if (slot.handle.load (std::memory_order_acquire) == handle)
                return &slot.instance;

        return nullptr;
    }

    void add (LV2_Handle handle, const Instance& instance) noexcept
    {
        for (auto& slot : slots)
        {
            if (slot.claimed.exchange (true))
                continue;

            slot.instance = instance;
            slot.handle.store (handle, std::memory_order_release);
            return;
        }
    }

    void remove (LV2_Handle handle) noexcept
    {
        for (auto& slot : slots)
        {
            if (slot.handle.load (std::memory_order_acquire) == handle)
            {
                slot.handle.store (nullptr, std::memory_order_release);
                slot.claimed.store (false);
                return;
            }
        }
    }

private:
    struct Slot
    {
        std::atomic<LV2_Handle> handle { nullptr };
        std::atomic<bool> claimed { false };
        Instance instance;
    };

    std::array<Slot, 256> slots;
};

InstanceTable& instances()
{
    static InstanceTable table;
    return table;
}

const LV2_Descriptor& framework()
{
    return *tarnowickFrameworkLv2Descriptor (0);
}

bool asksForValues (const Instance& instance) noexcept
{
    const auto* input = instance.eventInput;

    if (input == nullptr || input->atom.type != instance.sequence)
        return false;

    const auto* bytes = reinterpret_cast<const char*> (&input->body + 1);
    const auto* end = reinterpret_cast<const char*> (&input->body) + input->atom.size;

    while (bytes + sizeof (LV2_Atom_Event) <= end)
    {
        const auto& event = *reinterpret_cast<const LV2_Atom_Event*> (bytes);

        if ((event.body.type == instance.object || event.body.type == instance.blank)
            && event.body.size >= sizeof (LV2_Atom_Object_Body)
            && reinterpret_cast<const LV2_Atom_Object&> (event.body).body.otype == instance.patchGet)
            return true;

        bytes += (sizeof (LV2_Atom_Event) + event.body.size + 7u) & ~size_t { 7 };
    }

    return false;
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundle, const LV2_Feature* const* features)
{
    const auto handle = framework().instantiate (&framework(), sampleRate, bundle, features);

    if (handle == nullptr)
        return nullptr;

    // The framework refuses hosts without urid:map, so it is there.
    const LV2_URID_Map* map = nullptr;

    for (auto* feature = features; *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*> ((*feature)->data);

    if (auto* processor = lastProcessorMadeOnThisThread(); processor != nullptr && map != nullptr)
    {
        Instance instance;
        instance.processor = processor;
        // The framework numbers the audio ports first, then the event input.
        instance.eventInputPort = static_cast<uint32_t> (processor->getTotalNumInputChannels() + processor->getTotalNumOutputChannels());
        instance.sequence = map->map (map->handle, LV2_ATOM__Sequence);
        instance.object = map->map (map->handle, LV2_ATOM__Object);
        instance.blank = map->map (map->handle, LV2_ATOM__Blank);
        instance.patchGet = map->map (map->handle, LV2_PATCH__Get);
        instances().add (handle, instance);
    }

    return handle;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    if (auto* instance = instances().find (handle); instance != nullptr && port == instance->eventInputPort)
        instance->eventInput = static_cast<const LV2_Atom_Sequence*> (data);

    framework().connect_port (handle, port, data);
}

void activate (LV2_Handle handle)
{
    framework().activate (handle);

    if (auto* instance = instances().find (handle))
        instance->processor->announceParameterValues();
}

void run (LV2_Handle handle, uint32_t numSamples)
{
    if (auto* instance = instances().find (handle); instance != nullptr && asksForValues (*instance))
        instance->processor->announceParameterValues();

    framework().run (handle, numSamples);
}

void cleanup (LV2_Handle handle)
{
    instances().remove (handle);
    framework().cleanup (handle);
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || tarnowickFrameworkLv2Descriptor (0) == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor { framework().URI, instantiate, connectPort, activate, run,
                                             framework().deactivate, cleanup, framework().extension_data };
    return &descriptor;
}
