/*
 * Loads an LV2 binary with dlopen, instantiates its first plug-in with URID map and unmap,
 * block-length options and the bounded-block feature, and connects every port to buffers the host
 * object owns. URIs become consecutive integers held in a map and a vector, so unmapping is an
 * index into the vector and id 0 stays the empty string. run fills the input atom sequence,
 * optionally with a patch:Get, runs one block, then walks the output sequence for patch:Set
 * objects whose key lies under the plug-in's URI. State restore and save go through the plug-in's
 * state interface, with callbacks that read from a property map or write into a juce::String.
 * Every method but the constructor and destructor uses descriptor and instance, so each needs
 * isLoaded() to be true.
 */
#include "RawLv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>

#include <dlfcn.h>

namespace
{
// Each event buffer is held as 64-bit words, 65536 / 8 = 8192 of them, which keeps the 8-byte
// alignment atoms need.
constexpr size_t eventBufferBytes = 65536;

// Rounds up to a multiple of 8, the padding LV2 puts between events and properties: 17 gives 24,
// 16 stays 16.
size_t padded (size_t size) { return (size + 7u) & ~size_t { 7 }; }

/** Calls visit with each event of a sequence, in order. */
template <typename Visit>
void forEachEvent (const LV2_Atom_Sequence& sequence, Visit&& visit)
{
    // Events start right after the sequence body header, and atom.size counts from the start of
    // the body, so end is body plus size.
    const auto* bytes = reinterpret_cast<const char*> (&sequence.body + 1);
    const auto* end = reinterpret_cast<const char*> (&sequence.body) + sequence.atom.size;

    // Stops once fewer bytes remain than an event header, so a sequence holding only its body
    // header visits nothing.
    while (bytes + sizeof (LV2_Atom_Event) <= end)
    {
        const auto& event = *reinterpret_cast<const LV2_Atom_Event*> (bytes);
        visit (event);
        // Steps over the 16-byte event header plus the body, padded: a 4-byte body gives padded
        // (20) = 24.
        bytes += padded (sizeof (LV2_Atom_Event) + event.body.size);
    }
}

/** The value of one key of an object, or none. */
const LV2_Atom* propertyOf (const LV2_Atom_Object& object, LV2_URID key)
{
    // Properties follow the object body header (id and otype), measured the same way as sequence
    // events.
    const auto* bytes = reinterpret_cast<const char*> (&object.body + 1);
    const auto* end = reinterpret_cast<const char*> (&object.body) + object.atom.size;

    while (bytes + sizeof (LV2_Atom_Property_Body) <= end)
    {
        const auto& property = *reinterpret_cast<const LV2_Atom_Property_Body*> (bytes);

        // The first property with the key wins, and later ones with the same key are never seen.
        if (property.key == key)
            return &property.value;

        bytes += padded (sizeof (LV2_Atom_Property_Body) + property.value.size);
    }

    return nullptr;
}

// Passed as the state handle so that the C retrieve callback can reach the property map.
struct StoredProperties
{
    RawLv2Host* host;
    const std::map<LV2_URID, std::pair<std::string, LV2_URID>>* properties;
};

// Looks the key up in the map; an absent key returns nullptr with size, type and flags left
// untouched.
const void* retrieveProperty (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto* stored = static_cast<const StoredProperties*> (handle);
    const auto found = stored->properties->find (key);

    if (found == stored->properties->end())
        return nullptr;

    *size = found->second.first.size();
    *type = found->second.second;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // Points into the string held by the map restore was given, which lives for the whole
    // state->restore call.
    return found->second.first.data();
}
} // namespace

// The audio and event buffers are sized here, before any port is connected to them: one vector of
// maxBlockSize floats per output.
RawLv2Host::RawLv2Host (const juce::File& binary, double sampleRate, int maxBlockSize, int numAudioOutputs)
    : audio (static_cast<size_t> (numAudioOutputs), std::vector<float> (static_cast<size_t> (maxBlockSize))),
      eventsIn (eventBufferBytes / 8), eventsOut (eventBufferBytes / 8), maxBlock (maxBlockSize)
{
    // Capture-free lambdas convert to the C function pointers. The handle is this, so the
    // callbacks reach the object only while it stays at this address.
    mapFeatureData = { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<RawLv2Host*> (self)->map (uri); } };
    unmapFeatureData = { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid) -> const char*
                         {
                             const auto& names = static_cast<RawLv2Host*> (self)->uriNames;
                             // A URID indexes uriNames directly; one past the end or beyond gives
                             // nullptr, and 0 gives the empty string.
                             return urid < names.size() ? names[urid].c_str() : nullptr;
                         } };

    // RTLD_NOW resolves every symbol now, so an unresolved one fails here rather than mid-run;
    // RTLD_LOCAL keeps the library's symbols out of the global scope.
    library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        error = "cannot open " + binary.getFullPathName() + ": " + juce::String (dlerror());
        return;
    }

    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    // Only index 0 is asked for, so the binary's first plug-in is the one hosted.
    descriptor = entry != nullptr ? entry (0) : nullptr;

    if (descriptor == nullptr)
    {
        error = "no LV2 descriptor in " + binary.getFullPathName();
        return;
    }

    pluginUri = descriptor->URI;
    // Both block lengths point at maxBlock, so the plug-in is told that min and max are the same.
    // These options, the features and their arrays live on the constructor's stack and exist only
    // during instantiate; the all-zero entry ends the list.
    const auto intType = map (LV2_ATOM__Int);
    const LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &mapFeatureData };
    const LV2_Feature unmapFeature { LV2_URID__unmap, &unmapFeatureData };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    // Carries no data: its presence alone announces that blocks never exceed the max block length.
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    // The bundle path is the binary's folder with a trailing slash.
    const auto bundle = binary.getParentDirectory().getFullPathName() + "/";
    instance = descriptor->instantiate (descriptor, sampleRate, bundle.toRawUTF8(), features);

    if (instance == nullptr)
    {
        error = "the plug-in refused to instantiate";
        return;
    }

    // Ports are numbered in connection order. With 2 outputs: 0 and 1 audio, 2 events in, 3 events
    // out, 4 latency, 5 free-wheeling, 6 enabled.
    uint32_t port = 0;

    for (auto& channel : audio)
        descriptor->connect_port (instance, port++, channel.data());

    descriptor->connect_port (instance, port++, eventsIn.data());
    descriptor->connect_port (instance, port++, eventsOut.data());
    descriptor->connect_port (instance, port++, &latency);
    descriptor->connect_port (instance, port++, &freeWheeling);
    descriptor->connect_port (instance, port, &enabled);
}

// cleanup runs only for an instance that was created; the library is never closed.
RawLv2Host::~RawLv2Host()
{
    if (instance != nullptr)
        descriptor->cleanup (instance);

    // The framework's static objects stay in the process: the library stays loaded.
}

// A new URI takes the next free index. uriNames starts with one entry, so the first URI mapped
// gets 1, and mapping it again returns the same id.
LV2_URID RawLv2Host::map (const std::string& uri)
{
    const auto found = uris.find (uri);

    if (found != uris.end())
        return found->second;

    const auto urid = static_cast<LV2_URID> (uriNames.size());
    uris.emplace (uri, urid);
    uriNames.push_back (uri);
    return urid;
}

void RawLv2Host::activate()
{
    descriptor->activate (instance);
}

void RawLv2Host::deactivate()
{
    descriptor->deactivate (instance);
}

std::map<juce::String, float> RawLv2Host::run (int numSamples, bool askForValues)
{
    auto* input = reinterpret_cast<LV2_Atom_Sequence*> (eventsIn.data());
    // Resets the input to an empty sequence each block: its size covers only the body header,
    // whose zeroed unit means frame time stamps.
    input->atom.type = map (LV2_ATOM__Sequence);
    input->atom.size = sizeof (LV2_Atom_Sequence_Body);
    input->body = {};

    if (askForValues)
    {
        // One event at frame 0: an object of type patch:Get without properties.
        auto* event = reinterpret_cast<LV2_Atom_Event*> (input + 1);
        event->time.frames = 0;
        event->body.type = map (LV2_ATOM__Object);
        event->body.size = sizeof (LV2_Atom_Object_Body);
        auto* body = reinterpret_cast<LV2_Atom_Object_Body*> (event + 1);
        body->id = 0;
        body->otype = map (LV2_PATCH__Get);
        // The 16-byte event header plus the 8-byte object body is already padded at 24, so the
        // sequence size goes from 8 to 32.
        input->atom.size += static_cast<uint32_t> (padded (sizeof (LV2_Atom_Event) + event->body.size));
    }

    // The capacity of the output, as the host hands it over.
    auto* output = reinterpret_cast<LV2_Atom_Sequence*> (eventsOut.data());
    // Type 0 with size set to the free space hands the plug-in an empty buffer: 65536 - 8 = 65528
    // bytes.
    output->atom.type = 0;
    output->atom.size = static_cast<uint32_t> (eventBufferBytes - sizeof (LV2_Atom));

    descriptor->run (instance, static_cast<uint32_t> (numSamples));

    std::map<juce::String, float> reported;
    const auto prefix = pluginUri + ":";
    const auto patchSet = map (LV2_PATCH__Set), property = map (LV2_PATCH__property), value = map (LV2_PATCH__value);
    const auto objectType = map (LV2_ATOM__Object), floatType = map (LV2_ATOM__Float), uridType = map (LV2_ATOM__URID);

    // If the plug-in never wrote a sequence type back, nothing is read from the buffer.
    if (output->atom.type != map (LV2_ATOM__Sequence))
        return reported;

    forEachEvent (*output, [&] (const LV2_Atom_Event& event)
    {
        if (event.body.type != objectType)
            return;

        const auto& object = reinterpret_cast<const LV2_Atom_Object&> (event.body);

        if (object.body.otype != patchSet)
            return;

        const auto* key = propertyOf (object, property);
        const auto* number = propertyOf (object, value);

        // Only a URID key with a float value counts; other value types are skipped silently.
        if (key == nullptr || number == nullptr || key->type != uridType || number->type != floatType)
            return;

        // The key body is a URID the plug-in got from map, hence an index into uriNames.
        const auto& uri = uriNames[reinterpret_cast<const LV2_Atom_URID*> (key)->body];

        // rfind from position 0 tests for a prefix: with plug-in URI urn:x, the key urn:x:cutoff
        // reports as cutoff. A later event for the same id overwrites an earlier one.
        if (uri.rfind (prefix, 0) == 0)
            reported[juce::String (uri.substr (prefix.size()))] = reinterpret_cast<const LV2_Atom_Float*> (number)->body;
    });

    return reported;
}

// Returns false when the plug-in has no state interface; otherwise restores with flags 0 and no
// features.
bool RawLv2Host::restore (const std::map<LV2_URID, std::pair<std::string, LV2_URID>>& properties)
{
    const auto* state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));

    if (state == nullptr)
        return false;

    StoredProperties stored { this, &properties };
    return state->restore (instance, retrieveProperty, &stored, 0, nullptr) == LV2_STATE_SUCCESS;
}

bool RawLv2Host::restoreStateString (const juce::String& base64State)
{
    // The framework's own key, and a zero-terminated string as it stores it.
    const std::string text (base64State.toRawUTF8(), base64State.getNumBytesAsUTF8() + 1);
    // The single property holds the text with its terminating zero, since one byte more than the
    // UTF-8 length is copied.
    return restore ({ { map (pluginUri + ":StateString"), { text, map (LV2_ATOM__String) } } });
}

bool RawLv2Host::restoreProgram (int programIndex)
{
    const auto index = static_cast<std::int32_t> (programIndex);
    // The value is the raw four bytes of the int32 in host byte order, typed as an Int atom.
    const std::string bytes (reinterpret_cast<const char*> (&index), sizeof (index));
    return restore ({ { map (pluginUri + ":Program"), { bytes, map (LV2_ATOM__Int) } } });
}

juce::String RawLv2Host::storeStateString()
{
    const auto* state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));

    if (state == nullptr)
        return {};

    juce::String stored;
    // Each stored value overwrites the previous one, so only the last call's value remains; key
    // and type are ignored and trailing zero characters are trimmed.
    const auto store = [] (LV2_State_Handle handle, uint32_t, const void* data, size_t size, uint32_t, uint32_t) -> LV2_State_Status
    {
        *static_cast<juce::String*> (handle) = juce::String::fromUTF8 (static_cast<const char*> (data), static_cast<int> (size)).trimCharactersAtEnd (juce::String::charToString (0));
        return LV2_STATE_SUCCESS;
    };

    // The save status is not checked: a plug-in that stores nothing leaves an empty string.
    state->save (instance, store, &stored, 0, nullptr);
    return stored;
}
