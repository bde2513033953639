/*
 * Turns the bytes of a patch file into records of name, image digest, offset, category and genre
 * by loading each patch into one reused patch object. The file name picks the SysEx or the XML
 * path; XML goes first to a plain reader that fills value slots, and otherwise through a
 * juce::XmlElement tree. XML patches get their image built from their values, SysEx patches get
 * their attributes from their image, and both are then described the same way. Since the patch
 * object, the slots and the look-up tables carry over from patch to patch, each path first drops
 * what the last one left, and a record is taken before the next patch is loaded.
 */
#include "midi/db/BrowserDBReader.h"

#include "app/AppState.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "midi/files/XmlInput.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cstring>

namespace nep_audio_app::browser_db
{
namespace
{
// Distinct attribute names remembered per reader; hostile files cannot grow it further.
constexpr size_t max_remembered_names = 8192;

// Null when the patch has no owner or its owner is not a Presets; callers test for it.
nep_midi::Presets* set_of(const nep_midi::Preset& patch)
{
    return dynamic_cast<nep_midi::Presets*>(patch.get_owner());
}
} // namespace

// Without an owning set the root names stay empty and per_bank stays 0, so read_xml skips files
// and the bank loop of read_sysex does not run. With one, a set of 512 patches in 4 banks gives
// per_bank 128, and a set reporting no banks counts as one bank.
Patch_Reader::Patch_Reader(nep_midi::Preset& p) : patch(p), layout(nep_midi::FileIO::get_image_layout(p))
{
    if (const auto* set = set_of(patch))
    {
        set_root = nep_midi::Presets::root_prefix + set->get_set_name();
        single_root = set_root + "-" + set->get_patch_name();
        category_name = set->get_category_param_name();
        genre_name = set->get_genre_param_name();
        per_bank = set->get_num_banks() > 0 ? set->size() / set->get_num_banks() : set->size();
    }
    const auto* params = patch.get_parameters();
    // full_names keeps its initial true when the patch has no parameters or they have no app
    // state.
    if (const auto* state = params != nullptr ? params->get_app_state() : nullptr)
        full_names = state->get_switch("preset_storage_use_full_xml_name");
}

ReadResult Patch_Reader::read(const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (is_sysex_name(file.getFileName()))
        return read_sysex(bytes);
    return read_xml(bytes);
}

ReadResult Patch_Reader::read_xml(const juce::MemoryBlock& bytes)
{
    if (!plain.read(static_cast<const char*>(bytes.getData()), bytes.getSize()))
    {
        const auto root = parse(bytes);
        return read_xml(root.get());
    }

    // As read_xml on the parsed tree.
    ReadResult result;
    // ReadResult starts as rejected. Text that could be read as XML is at worst skipped, so a
    // foreign XML file is not reported to the user.
    result.status = ReadResult::Status::skipped;
    if (set_root.isEmpty())
        return result;
    const auto tag = juce::String::fromUTF8(plain.root_tag.data(), (int) plain.root_tag.size());
    const bool own_root = tag.equalsIgnoreCase(set_root);
    const auto name_of = [](const Patch_Xml::Patch& e) {
        const auto* name = e.find("name");
        return name != nullptr ? xml_text(*name) : juce::String();
    };
    // One patch under either root is a file of its own, offset -1. Three patches under the set's
    // root get offsets 0, 1 and 2, while two under the single-patch root fail the next test and
    // the file is skipped.
    if ((own_root || tag.equalsIgnoreCase(single_root)) && plain.patches.size() == 1)
    {
        const auto name = name_of(plain.patches.front());
        restore_plain(plain.patches.front(), name);
        result.status = ReadResult::Status::read;
        result.patches.push_back(from_values(name, -1));
        return result;
    }
    if (!own_root)
        return result;
    result.status = ReadResult::Status::read;
    int k = 0;
    for (const auto& element : plain.patches)
    {
        const auto name = name_of(element);
        restore_plain(element, name);
        result.patches.push_back(from_values(name, k++));
    }
    return result;
}

nep_midi::Parameter* Patch_Reader::param_for(std::string_view attribute)
{
    // A null result is remembered as well, so an attribute that names no parameter costs one full
    // look-up and not one per patch.
    if (const auto it = params_by_attribute.find(attribute); it != params_by_attribute.end())
        return it->second;
    auto* params = patch.get_parameters();
    if (params == nullptr)
        return nullptr;
    const auto* set = set_of(patch);
    // The look-up of Preset::restore.
    const auto n = patch.mangle_param_name(juce::String::fromUTF8(attribute.data(), (int) attribute.size()));
    // With short names, "level" in a set whose patch word is "Tone" becomes "Tone_level", while
    // "_level" is looked up as it stands.
    const auto key =
        (full_names || n.startsWith("_") || set == nullptr) ? n : set->get_patch_name() + "_" + n;
    auto* p = params->get_param_(key, false, true);
    if (p == nullptr && !full_names && set != nullptr && set->get_set_name() == "Favourites")
        p = params->get_param_("Patch_" + n, false, true);
    if (params_by_attribute.size() < max_remembered_names)
    {
        // The map's keys are views into these strings. A deque leaves its elements in place when
        // it grows at the end, so the views stay valid; a vector would move them.
        attribute_names.emplace_back(attribute);
        params_by_attribute.emplace(attribute_names.back(), p);
    }
    return p;
}

// Returns what is known of the attribute at this place, replacing the remembered one when the name
// differs. The reference holds until the next call, which may grow the vector or overwrite the
// scratch entry. Positions are expected to rise from 0, so a new one lands right at the end of the
// vector.
const Patch_Reader::Seen_Attribute& Patch_Reader::attribute_at(size_t position, std::string_view attribute)
{
    if (position < seen_attributes.size() && seen_attributes[position].name == attribute)
        return seen_attributes[position];
    Seen_Attribute seen;
    seen.name = std::string(attribute);
    seen.param = param_for(attribute);
    // The rank is remembered along with the name, so build_value_table must have run before the
    // first call; otherwise no_rank would stick to the attribute.
    const auto r = seen.param != nullptr ? rank_of_param.find(seen.param) : rank_of_param.end();
    seen.rank = r != rank_of_param.end() ? r->second : no_rank;
    // Hostile files cannot grow it past the remembered names.
    if (position < seen_attributes.size())
        return seen_attributes[position] = std::move(seen);
    if (position == seen_attributes.size() && position < max_remembered_names)
        return seen_attributes.emplace_back(std::move(seen));
    scratch_attribute = std::move(seen);
    return scratch_attribute;
}

void Patch_Reader::build_value_table()
{
    table_built = true;
    const auto* params = patch.get_parameters();
    if (params == nullptr)
        return;
    for (const auto& owned : params->get_params())
        if (owned != nullptr)
            value_names.push_back(owned->get_name());
    std::sort(value_names.begin(), value_names.end(), nep_midi::Code_Point_Less{});
    value_names.erase(std::unique(value_names.begin(), value_names.end()), value_names.end());
    const nep_midi::Code_Point_Less less;
    const int category = patch.get_sysex_category();
    for (const auto& owned : params->get_params())
    {
        const auto* p = owned.get();
        if (p == nullptr)
            continue;
        // The search finds an exact match because the list was made from these same parameters.
        // Parameters sharing a name share a rank: names b, a, b give the list a, b, and both
        // parameters called b get rank 1.
        const auto at = std::lower_bound(value_names.begin(), value_names.end(), p->get_name(), less);
        rank_of_param[p] = (size_t) (at - value_names.begin());
        // The parameters Preset::set_defaults gives a number value, for every patch instance.
        if (p->patch_value && patch.process_set_default(p) &&
            ((category == 1 && p->underscore_key) || (p->part == category && p->instance == 0)) &&
            params->get_param_(p->get_name()) == p && p->value_type != nep_midi::Value_Type::text)
            default_params.push_back(p);
    }
}

// The reference points into the cache, which is emptied when a 17th version turns up, so the
// caller has to copy the slots before asking for another version.
const std::vector<Patch_Reader::Value_Slot>& Patch_Reader::defaults_for(int version)
{
    if (const auto it = defaults_by_version.find(version); it != defaults_by_version.end())
        return it->second;
    std::vector<Value_Slot> defaults(value_names.size());
    const auto* set = set_of(patch);
    // Version -1 counts as the set's own, for which the parameter's plain default applies; other
    // versions ask the patch for theirs.
    const bool same_version = version == -1 || (set != nullptr && version == set->get_version());
    for (const auto* p : default_params)
        defaults[rank_of_param[p]] = { same_version ? p->get_default() : patch.get_default_val(p, version),
                                       true };
    // A file may name any version: only a few are kept.
    if (defaults_by_version.size() >= 16)
        defaults_by_version.clear();
    return defaults_by_version.emplace(version, std::move(defaults)).first->second;
}

void Patch_Reader::restore_plain(const Patch_Xml::Patch& e, const juce::String& name)
{
    // restore_patch and Preset::restore for an element holding only values.
    auto& p = patch;
    // The buffer is cleared before anything else so that bytes of the previous patch cannot enter
    // the image, and thus the digest, of this one.
    p.get_sysex_buf().clear_data();
    const auto* v = e.find("version");
    const int version = v != nullptr ? xml_int(*v) : 1;
    // Nothing of the patch read before stays.
    p.clear_for_read();
    if (!e.has_parameters || p.get_parameters() == nullptr)
    {
        // An element without parameters whose version is the set's own gets no values written at
        // all; attributes_of then falls back to the parameters' defaults.
        if (e.has_parameters || set_of(p) == nullptr || version != set_of(p)->get_version())
            p.set_defaults({}, false, false, false, -1, version);
        p.set_name(name, false);
        p.set_loaded(true);
        return;
    }
    p.set_name(name, false);
    if (!table_built)
        build_value_table();

    // The defaults, then the values in file order (the last of one name holds).
    slots = defaults_for(version);
    for (size_t position = 0; position < e.parameters.size(); ++position)
    {
        const auto& [attribute, value] = e.parameters[position];
        const auto& seen = attribute_at(position, attribute);
        const auto* q = seen.param;
        if (q == nullptr)
            continue;
        // Text and parameters without a rank have no slot and go straight into the patch. For the
        // others, level="10" followed by level="20" leaves 20 in the slot.
        if (q->value_type == nep_midi::Value_Type::text)
            p.set_val(q->get_name(), xml_text(value), true);
        else if (seen.rank != no_rank)
            slots[seen.rank] = { p.convert_preset_val(q, version, xml_int(value)), true };
        else
            p.set_val(q->get_name(), p.convert_preset_val(q, version, xml_int(value)), true);
    }

    // One walk over the values map, both in name order.
    auto& vals = p.get_data().vals;
    // A merge of two sorted sequences, which needs the map's order, Code_Point_Less and strcmp on
    // UTF-8 bytes to agree. With a and d in the map and slots b and d, the iterator stops at d, b
    // is inserted before it, then d is overwritten and the iterator moves on. Inserting must leave
    // the iterator valid.
    auto it = vals.begin();
    for (size_t r = 0; r < slots.size(); ++r)
    {
        if (!slots[r].set)
            continue;
        const auto* key = value_names[r].getCharPointer().getAddress();
        int order = -1;
        while (it != vals.end() && (order = std::strcmp(it->first.getCharPointer().getAddress(), key)) < 0)
            ++it;
        if (it != vals.end() && order == 0)
            (it++)->second = slots[r].value;
        else
            vals.emplace_hint(it, value_names[r], slots[r].value);
    }
    p.set_loaded(true);
}

std::unique_ptr<juce::XmlElement> Patch_Reader::parse(const juce::MemoryBlock& bytes)
{
    return nep_midi::xml_input::parse_root(bytes);
}

ScannedPatch Patch_Reader::describe(const juce::String& name, int offset) const
{
    ScannedPatch s;
    s.name = name;
    s.offset = offset;
    // The digest covers the image without the record header, so the same image gets the same id
    // from a file of its own and from a bank.
    s.id = image_id(patch.get_sysex_buf().get_data(), (size_t) layout.length);
    std::tie(s.category, s.genre) = attributes_of(patch);
    return s;
}

// The caller must have checked that layout.length bytes are readable at `image` and, through
// reads_sysex, that the patch has a buffer to take them.
ScannedPatch Patch_Reader::from_image(const uint8_t* image, int offset)
{
    auto& buffer = patch.get_sysex_buf();
    std::memcpy(buffer.get_data(), image, (size_t) layout.length);
    // Only the category and genre are read from the image: drop those of the patch before.
    auto& vals = patch.get_data().vals;
    vals.erase(category_name);
    vals.erase(genre_name);
    patch.set_attribs_from_sysex();
    // An empty name field reads as the image's default name, never as the last patch's name.
    const auto name = buffer.get_name();
    patch.set_name(name, false);
    return describe(name, offset);
}

ScannedPatch Patch_Reader::from_values(const juce::String& name, int offset)
{
    // Conversions that share state take their own turns (the edition's SysEx processor).
    patch.to_sysex(false, false);
    return describe(name, offset);
}

void Patch_Reader::restore_patch(nep_midi::Preset& p, const juce::XmlElement& element,
                                 const juce::String& name)
{
    // The image is built from the values alone, so that equal patches give equal images
    // whatever was decoded before them.
    p.get_sysex_buf().clear_data();
    p.set_name(name, false);
    p.restore(element);
}

bool Patch_Reader::reads_sysex() const
{
    // Without a header pattern nothing tells a patch from any other bytes of the right length.
    return layout.length > 0 && patch.get_sysex_buf().get_data() != nullptr && !layout.pattern.empty();
}

ReadResult Patch_Reader::read_sysex(const juce::MemoryBlock& bytes)
{
    ReadResult result;
    const int H = layout.header, L = layout.length, R = layout.whole_size();
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    const auto size = (juce::int64) bytes.getSize();
    if (!reads_sysex())
        return result;

    if (size == R)
    {
        // One patch: the single-patch reader's checks, without a decoder.
        if (!header_matches(data, bytes.getSize(), layout.pattern))
            return result;
        result.status = ReadResult::Status::read;
        result.patches.push_back(from_image(data + H, -1));
        return result;
    }

    if (!header_matches(data, bytes.getSize(), layout.pattern))
        return result;
    // From here the file counts as read, even if the first record turns out to be cut short and no
    // patch is added.
    result.status = ReadResult::Status::read;
    juce::int64 p = 0;
    bool stop = false;
    // With a header of 5, a length of 100 and a whole size of 106, a 318-byte bank without a
    // decoder yields offsets 0, 106 and 212. At 400 bytes the 82 left after the third record are
    // fewer than 105 and end the loop.
    for (int k = 0; k < per_bank && !stop && size - p > 0; ++k)
    {
        int used = -1;
        if (layout.decoder)
        {
            // Never more than the file holds: a record cut short is the decoder's to refuse.
            const int available = (int) juce::jmin((juce::int64) R, size - p);
            int first = -1, number = k;
            juce::String text;
            auto answer = layout.decoder(data + p, available, true, first, number, used, stop, text);
            if (answer == nullptr)
                break;
            // The answer is one whole record, the image at the header's length.
            if ((juce::int64) answer->getSize() < (juce::int64) H + L)
                break;
            result.patches.push_back(from_image(static_cast<const uint8_t*>(answer->getData()) + H, (int) p));
        }
        else
        {
            if (size - p < (juce::int64) H + L)
                break;
            result.patches.push_back(from_image(data + p + H, (int) p));
        }
        // `used` is still -1 when there is no decoder, and the step is then one whole record.
        p += used > 0 ? used : R;
    }
    return result;
}

ReadResult Patch_Reader::read_xml(const juce::XmlElement* root)
{
    ReadResult result;
    if (root == nullptr)
        return result;
    result.status = ReadResult::Status::skipped;
    if (set_root.isEmpty())
        return result;

    const auto& tag = root->getTagName();
    const bool own_root = tag.equalsIgnoreCase(set_root);
    // A single-patch file: exactly one child element, a "Patch".
    if ((own_root || tag.equalsIgnoreCase(single_root)) && root->getNumChildElements() == 1)
        if (const auto* single = root->getChildByName(nep_midi::Presets::patch_tag))
        {
            const auto name = single->getStringAttribute("name");
            restore_patch(patch, *single, name);
            result.status = ReadResult::Status::read;
            result.patches.push_back(from_values(name, -1));
            return result;
        }

    if (!own_root)
        return result;
    result.status = ReadResult::Status::read;
    // Child elements of any tag are counted, since BrowserDB::read_entry later fetches the patch
    // with getChildElement and this same number.
    int k = 0;
    for (auto* child = root->getFirstChildElement(); child != nullptr; child = child->getNextElement(), ++k)
    {
        const auto name = child->getStringAttribute("name");
        restore_patch(patch, *child, name);
        result.patches.push_back(from_values(name, k));
    }
    return result;
}

std::pair<int, int> Patch_Reader::attributes_of(const nep_midi::Preset& p)
{
    const auto* set = set_of(p);
    if (set == nullptr)
        return { -1, -1 };
    // Stored values below -1 are raised to -1, so -5 gives -1 and 3 stays 3. A name without a
    // parameter also gives -1.
    auto value = [&p](const juce::String& name) {
        const int v = p.get_val(name, -1, {});
        if (v != nep_midi::Preset::no_value)
            return juce::jmax(-1, v);
        // A patch without values leaves them unwritten: each is its default.
        const auto* params = p.get_parameters();
        const auto* q = params != nullptr ? params->get_param_(name) : nullptr;
        return q != nullptr ? q->get_default() : -1;
    };
    return { value(set->get_category_param_name()), value(set->get_genre_param_name()) };
}

juce::String image_id(const void* data, size_t size)
{
    return juce::SHA256(data, size).toHexString().toLowerCase();
}

bool header_matches(const uint8_t* data, size_t size, const std::vector<uint8_t>& pattern)
{
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        // Tested before the size, so data ending right where the comparison ends still matches.
        // The pattern F0 FF 41 FE accepts the bytes F0 07 41 but refuses F0 07, which is too short
        // at the third place. An empty pattern matches anything, which is why reads_sysex asks for
        // a filled one.
        if (pattern[i] == 0xFE)
            return true;
        if (i >= size)
            return false;
        if (pattern[i] != 0xFF && pattern[i] != data[i])
            return false;
    }
    return true;
}

bool is_sysex_name(const juce::String& file_name)
{
    return file_name.endsWithIgnoreCase(".syx");
}
} // namespace nep_audio_app::browser_db
