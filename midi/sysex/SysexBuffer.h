#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace nep_midi
{
class Parameter;

/** A map that copies share until one of them changes it (copy on write): every patch's image
    reads the registered layout's maps without a copy of its own. Reads are const; a change to a
    shared map first gives this holder a map of its own, so the other holders keep theirs.
    Sharing is safe across threads as long as nobody changes a map another thread is reading. */
template <typename Map> class Shared_Map
{
public:
    using key_type = typename Map::key_type;
    using mapped_type = typename Map::mapped_type;
    using const_iterator = typename Map::const_iterator;
    using iterator = const_iterator;
    using size_type = typename Map::size_type;

    const_iterator begin() const { return get().begin(); }
    const_iterator end() const { return get().end(); }
    const_iterator find(const key_type& key) const { return get().find(key); }
    size_type count(const key_type& key) const { return get().count(key); }
    const mapped_type& at(const key_type& key) const { return get().at(key); }
    bool empty() const { return get().empty(); }
    size_type size() const { return get().size(); }
    const Map& get() const { return map != nullptr ? *map : empty_map(); }

    mapped_type& operator[](const key_type& key) { return own()[key]; }
    size_type erase(const key_type& key) { return own().erase(key); }
    void clear() { map.reset(); }

private:
    static const Map& empty_map()
    {
        static const Map none;
        return none;
    }
    Map& own()
    {
        if (map == nullptr)
            map = std::make_shared<Map>();
        else if (map.use_count() > 1)
            map = std::make_shared<Map>(*map);
        return *map;
    }

    std::shared_ptr<Map> map; // null: empty
};

/** One patch image as the synth stores it: a fixed-size block in which every sound parameter
    has its place (its SysEx offset), and the description of that block the edition registers
    once: size, name field, default name, fixed runs, codec hooks and the maps that tie image
    positions to parameters.

    Copying gives an independent buffer: the data block and the unused-byte map are copied; the
        three layout maps are shared until one side changes them. Not thread-safe; the caller
    serialises work on one image. */
class Sysex_Buffer
{
public:
    using Bytes = std::vector<juce::uint8>;

    /** A fixed byte run of the image. Mode 0: `bytes` go into every outgoing image at `offset`;
        mode 1: the bytes at `offset` of a received image are kept with the patch. */
    struct FixedSysexData
    {
        int mode = 0;
        int offset = 0;
        int length = 0;
        Bytes bytes;
    };

    /** Reserved data: stored and copied, not interpreted here. */
    struct ReservedSysexData
    {
        struct Entry
        {
            juce::int64 word = 0;
            Bytes bytes;
        };
    };

    /** The edition's message decoder: (source, length, flag, three int outputs, stop flag, text)
        to a new block; empty when the edition decodes in its own SysEx layer. */
    using Decoder = std::function<std::unique_ptr<juce::MemoryBlock>(const juce::uint8*, int, bool, int&,
                                                                     int&, int&, bool&, juce::String&)>;
    /** Transformation of the name field: decode true after reading, false before writing. */
    using Name_Codec = std::function<void(char* block, int length, bool decode)>;

    /** What a name byte outside printable ASCII reads as. */
    static constexpr juce::juce_wchar name_replacement_char = '?';

    Sysex_Buffer() = default;
    Sysex_Buffer(const Sysex_Buffer& other);
    Sysex_Buffer& operator=(const Sysex_Buffer& other);
    ~Sysex_Buffer() = default;

    /** Stores the layout and allocates a zeroed data block of `size` bytes, replacing any
        earlier block. */
    void set_payload(int kind, int part, int instance, int payload_offset, int size, int name_offset,
                     int name_len, int tail, Bytes header_bytes, Decoder decoder,
                     const juce::String& default_name, Bytes trailer_bytes, Name_Codec name_codec);

    /** The patch name in `image` (null: the own data), trimmed from the end; `default_name`
        when the field is empty or the image has no name field. `image` must hold `size`
        bytes. Printable ASCII bytes are kept; every other byte reads as `name_replacement_char`. */
    juce::String get_name(const juce::uint8* image = nullptr) const;

    /** Writes `name` (or `default_name` when empty) into the name field of `image` (null: the
        own data): the low eight bits of each character, then `pad` up to the field's width. */
    void set_name(const juce::String& name, juce::uint8* image, int pad);

    /** The characters the name field holds as themselves, for a prompt that lets only these
        be typed: printable ASCII (any other reads back as `name_replacement_char`); empty
        (any) with a name codec or without a name field. */
    juce::String name_characters() const;
    /** `name` as the name field holds it: the characters it cannot hold left out, cut at the
        field's length; unchanged without a name field. */
    juce::String held_name(const juce::String& name) const;
    /** `name` with only the characters of `allowed` (empty: any), cut at `length` (0 or less:
        not cut). */
    static juce::String hold_name(const juce::String& name, int length, const juce::String& allowed);

    /** True when the name field lies inside the image. */
    bool has_name_field() const;

    juce::uint8* get_data() { return data.get(); }
    const juce::uint8* get_data() const { return data.get(); }
    /** Zeroes the data block. */
    void clear_data();

    std::vector<FixedSysexData> fixed_data;
    std::vector<ReservedSysexData::Entry> reserved_data;
    Bytes changed_bytes;
    int kind = 0;
    juce::String label;
    int part = -1;
    int instance = -1;
    int payload_offset = 0;
    int size = 0;
    int tail = -1;
    Decoder decoder;
    Name_Codec name_codec;
    int name_len = -1;
    int name_offset = -1;
    juce::String default_name;
    Shared_Map<std::map<juce::int64, juce::int64>> order_map; // entry id -> parameter index
    Shared_Map<std::map<juce::int64, Parameter*>> offset_map; // SysEx offset -> parameter (not owned)
    Shared_Map<std::map<juce::String, Parameter*>> name_map;  // name path -> parameter (not owned)
    Bytes header_bytes;
    Bytes trailer_bytes;
    std::unique_ptr<juce::uint8[]> data;       // `size` bytes
    std::unique_ptr<juce::uint8[]> unused_map; // `size` bytes once built, else null
};

/** The collection's image buffers by image key ((part - 1) x 16 + instance). */
class Sysex_Buffers
{
public:
    juce::int64 word = 0;
    std::map<int, Sysex_Buffer> buffers;
};
} // namespace nep_midi
