#include "derid/DeridImageConversion.h"

#include "app/AppState.h"
#include "derid/DeridPatchImage.h"
#include "midi/SysexValues.h"

#include <cstdio>
#include <cstring>

namespace nep_tv::Derid
{
namespace
{
const char* const env_time_names[] = { "/delay", "/hold", "/attack", "/decay", "/release" };
const char* const lfo_time_names[] = { "/delay", "/fadein", "/rate" };
constexpr int fx_type_sidechain = 8; // "Compress": its preset slot holds the side-chain choice

bool in_patch_image(const nep_midi::Parameter& p)
{
    return p.part == patch_image::image_type && p.instance == patch_image::image_index && p.sysex_offset >= 0;
}

bool is_text(const nep_midi::Parameter& p)
{
    return p.value_type == nep_midi::Value_Type::patch_name || p.value_type == nep_midi::Value_Type::text;
}

int text_length(const nep_midi::Parameter& p)
{
    return p.value_type == nep_midi::Value_Type::patch_name ? patch_image::name_length : p.sysex_len;
}

juce::String folder_of(const juce::String& name)
{
    return name.substring(0, name.lastIndexOfChar('/') + 1);
}
} // namespace

//==============================================================================
// Patch values

Patch_Values Patch_Values::defaults(const Parameters& params)
{
    Patch_Values patch;
    patch.image.assign((size_t) patch_image::size, 0);
    for (const auto& p : params.get_params())
    {
        if (p == nullptr || p->part != patch_image::image_type || p->instance != patch_image::image_index)
            continue;
        if (is_text(*p))
            patch.texts[p->name] = p->attr_text;
        else
            patch.values[p->name] = p->get_default();
    }
    return patch;
}

int Patch_Values::get_val(const juce::String& name) const
{
    const auto it = values.find(name);
    return it == values.end() ? missing : it->second;
}

int Patch_Values::get_val0(const juce::String& name) const
{
    const auto it = values.find(name);
    return it == values.end() ? 0 : it->second;
}

void Patch_Values::set_val(const juce::String& name, int value, bool)
{
    const auto it = values.find(name);
    if (it != values.end())
        it->second = value;
}

juce::String Patch_Values::get_text(const juce::String& name) const
{
    const auto it = texts.find(name);
    return it == texts.end() ? juce::String() : it->second;
}

void Patch_Values::set_text(const juce::String& name, const juce::String& text)
{
    texts[name] = text;
}

//==============================================================================
// Codecs by image type

namespace image_codec
{
namespace
{
/** The shared codec type an image row is coded with: bytes for 1 and 10, the signed byte and
    word types as they are, else an unsigned little-endian word. */
int codec_type(const nep_midi::Parameter& p)
{
    switch (p.value_type)
    {
    case 1:
    case 10:
        return 1;
    case nep_midi::Value_Type::signed_8bit_b:
    case nep_midi::Value_Type::signed_14bit_b:
        return p.value_type;
    default:
        return 3;
    }
}
} // namespace

int width(const nep_midi::Parameter& p)
{
    if (p.sysex_read_hook || p.sysex_write_hook)
        return 2;
    return nep_midi::Sysex_Values::width(codec_type(p), true);
}

int read_number(const nep_midi::Parameter& p, const std::vector<std::uint8_t>& image)
{
    const int at = p.sysex_offset;
    if (at < 0 || (size_t) (at + width(p)) > image.size())
        return 0;
    if (p.sysex_read_hook)
        return p.sysex_read_hook(p, image.data());
    // Type 20 is read as its raw byte.
    const int n =
        nep_midi::Sysex_Values::read(codec_type(p), image.data(), (int) image.size(), at, true, -1, -1, true);
    return n == nep_midi::Sysex_Values::unset ? 0 : n;
}

void write_number(const nep_midi::Parameter& p, int number, std::vector<std::uint8_t>& image)
{
    const int at = p.sysex_offset;
    if (at < 0 || (size_t) (at + width(p)) > image.size())
        return;
    if (p.sysex_write_hook)
    {
        p.sysex_write_hook(p, number, image.data());
        return;
    }
    // An 8-bit image: a plain byte holds 0..255, a plain word 0..65535.
    const int type = codec_type(p);
    if (type == 1)
        number = juce::jlimit(0, 255, number);
    else if (type == 3)
        number = juce::jlimit(0, 65535, number);
    nep_midi::Sysex_Values::write(type, number, image.data(), (int) image.size(), at, true);
}

juce::String read_text(const std::vector<std::uint8_t>& image, int offset, int length)
{
    if (offset < 0 || length <= 0 || (size_t) (offset + length) > image.size())
        return {};
    int end = offset;
    while (end < offset + length && image[(size_t) end] != 0)
        ++end;
    return juce::String::fromUTF8((const char*) image.data() + offset, end - offset).trimEnd();
}

void write_text(const juce::String& text, std::vector<std::uint8_t>& image, int offset, int length)
{
    if (offset < 0 || length <= 0 || (size_t) (offset + length) > image.size())
        return;
    const auto utf8 = text.toRawUTF8();
    const int n = juce::jmin(length, (int) std::strlen(utf8));
    for (int i = 0; i < length; ++i)
        image[(size_t) (offset + i)] = i < n ? (std::uint8_t) utf8[i] : 0;
}

int value_from_number(const nep_midi::Parameter& p, int number)
{
    if (!p.sysex_vals.isEmpty())
    {
        const int found = p.sysex_vals.indexOf(number);
        return found >= 0 && found >= p.min && found <= p.max ? found : p.min;
    }
    return p.get_val_from_midi(number, true);
}
} // namespace image_codec

//==============================================================================
// Converter

Image_Converter::Image_Converter(Parameters& collection) : params(collection)
{
    for (const auto& p : params.get_params())
        if (p != nullptr && in_patch_image(*p))
            image_rows.push_back({ p.get(), params.get_param_(p->name + "sync"),
                                   params.get_param_(folder_of(p->name) + "bpmsync") });
}

void Image_Converter::set_fixed_data()
{
    const auto* state = params.get_app_state();
    const bool os2 = state != nullptr && state->get_switch("os_2.0");

    fixed_data.clear();
    fixed_data.push_back({ 0, 0, { (std::uint8_t)(os2 ? 0xDC : 0x9A), 0x00 } });
    std::vector<std::uint8_t> run;
    for (int i = 0; i < 8; ++i)
        run.insert(run.end(), { 0x80, 0x00 });
    fixed_data.push_back({ 0, 2412, run });
    fixed_data.push_back({ 0, 470, { 0x7F, 0x00, 0x7F, 0x00 } });
    run.clear();
    for (int i = 0; i < 5; ++i)
        run.insert(run.end(), { 0x9C, 0xFF });
    fixed_data.push_back({ 0, 2386, run });
    fixed_data.push_back({ 0, 1762, { 'E', 'T', 'C', 'D' } });
    fixed_data.push_back({ 0, 2456, { 0x20 } });
}

int Image_Converter::process_param_get(const nep_midi::Parameter& p, int raw, int fallback)
{
    auto name = p.name;
    int part = 0;
    const auto& prefix = params.part_path_base;
    if (prefix.isNotEmpty() && name.startsWith(prefix) && name.length() > prefix.length() + 1)
    {
        const auto digit = name[prefix.length()];
        if ((digit == '1' || digit == '2') && name[prefix.length() + 1] == '/')
        {
            part = digit - '0';
            name = name.substring(prefix.length() + 1);
        }
    }

    if (name.startsWith("/env"))
    {
        const int n = name[4] - '1';
        // Tested in this order: attack, decay, release, delay, hold.
        for (int t : { env_attack, env_decay, env_release, env_delay, env_hold })
            if (name.endsWith(env_time_names[t]))
            {
                if (n >= 0 && n < 5)
                    sync.env[part][n][t] = raw;
                break;
            }
    }
    else if (name.startsWith("/lfo"))
    {
        const int n = name[4] - '1';
        for (int t : { lfo_delay, lfo_fadein, lfo_rate })
            if (name.endsWith(lfo_time_names[t]))
            {
                if (n >= 0 && n < 5)
                    sync.lfo[part][n][t] = raw;
                break;
            }
    }
    else if (name == "/fx/del/time")
        sync.delay_time[part] = raw;
    return fallback;
}

int Image_Converter::process_param_set(const Patch_Values& patch, const nep_midi::Parameter& p, int,
                                       int coded) const
{
    const auto& name = p.name;
    if (name == "/fx/pre/preset" || name == "/fx/post/preset")
    {
        const auto folder = folder_of(name);
        return patch.get_val(folder + "type") == fx_type_sidechain ? patch.get_val(folder + "sc") : coded;
    }
    return substitute_sync(patch, params.get_param_(name + "sync"),
                           params.get_param_(folder_of(name) + "bpmsync"), coded);
}

int Image_Converter::substitute_sync(const Patch_Values& patch, const nep_midi::Parameter* sync_param,
                                     const nep_midi::Parameter* bpm, int coded)
{
    if (sync_param == nullptr || bpm == nullptr || patch.get_val(bpm->name) == 0)
        return coded;
    // A missing value reads as tempo sync on; as a division it is out of range.
    const int division = patch.get_val(sync_param->name);
    return (unsigned) division < (unsigned) sync_param->value_texts.size() ? division : coded;
}

juce::String Image_Converter::get_sysex_log_extra(const nep_midi::Parameter& p, int raw, int) const
{
    const auto* sync_param = params.get_param_(p.name + "sync");
    if (sync_param == nullptr || sync_param->value_texts.isEmpty())
        return {};
    const auto text = raw >= 0 && raw < sync_param->value_texts.size() ? sync_param->value_texts[raw]
                                                                       : juce::String("out of range");
    return ", sync: " + juce::String(raw) + " (" + text + ")";
}

juce::String Image_Converter::get_sysex_out_log_extra(const Patch_Values& patch,
                                                      const nep_midi::Parameter& p) const
{
    const auto* sync_param = params.get_param_(p.name + "sync");
    if (sync_param == nullptr || sync_param->value_texts.isEmpty())
        return {};
    const int v = patch.get_val(sync_param->name);
    const auto text = v >= 0 && v < sync_param->value_texts.size() ? sync_param->value_texts[v]
                                                                   : juce::String("out of range");
    return ", sync: " + juce::String(v) + " (" + text + ")";
}

void Image_Converter::range_fx_for(int pre_type, int post_type, int instance)
{
    params.set_pre_post_fx_params(pre_type, true, false, instance);
    params.set_pre_post_fx_params(post_type, false, false, instance);
}

void Image_Converter::prepare_fx(const std::vector<std::uint8_t>& image, int instance)
{
    auto type_in_image = [&](const char* name) {
        const auto* p = params.get_param_(params.get_instance_param_name(name, instance));
        return p == nullptr ? 0 : image_codec::value_from_number(*p, image_codec::read_number(*p, image));
    };
    range_fx_for(type_in_image("/fx/pre/type"), type_in_image("/fx/post/type"), instance);
}

int Image_Converter::to_sysex(Patch_Values& patch)
{
    if (patch.image.size() < (size_t) patch_image::size)
        patch.image.resize((size_t) patch_image::size, 0);

    // The five generic parameters of an FX block mean what the patch's effect type says; the
    // collection's own ranging is put back afterwards.
    struct Fx_Ranging
    {
        nep_midi::Parameter* p;
        int min, max, midi_min, midi_max, raw_min, raw_max, display_mode, display_a, display_b, centre;
        bool offset_from_min;
        juce::String suffix;
    };
    std::vector<Fx_Ranging> saved;
    for (const char* side : { "/fx/pre/param", "/fx/post/param" })
        for (int n = 1; n <= 5; ++n)
            if (auto* p = params.get_param_(side + juce::String(n)))
                saved.push_back({ p, p->min, p->max, p->midi_min, p->midi_max, p->sysex_min, p->sysex_max,
                                  p->display_mode, p->display_a, p->display_b, p->centre, p->offset_from_min,
                                  p->suffix });
    range_fx_for(patch.get_val0("/fx/pre/type"), patch.get_val0("/fx/post/type"), -1);

    int written = 0;
    for (const auto& row : image_rows)
    {
        auto* p = row.p;
        if (is_text(*p))
        {
            image_codec::write_text(patch.get_text(p->name), patch.image, p->sysex_offset, text_length(*p));
            ++written;
            continue;
        }
        int value = patch.get_val(p->name);
        if (value == Patch_Values::missing)
            value = p->get_default();
        const int coded = p->get_midi_val(value, true, true);
        const bool preset = p->name == "/fx/pre/preset" || p->name == "/fx/post/preset";
        const int number = preset ? process_param_set(patch, *p, value, coded)
                                  : substitute_sync(patch, row.sync, row.bpm, coded);
        image_codec::write_number(*p, number, patch.image);
        ++written;
    }

    for (const auto& run : fixed_data)
        if (run.selector == 0)
            std::copy(run.bytes.begin(), run.bytes.end(), patch.image.begin() + run.offset);

    for (const auto& r : saved)
    {
        auto& p = *r.p;
        p.min = r.min;
        p.max = r.max;
        p.midi_min = r.midi_min;
        p.midi_max = r.midi_max;
        p.sysex_min = r.raw_min;
        p.sysex_max = r.raw_max;
        p.display_mode = r.display_mode;
        p.display_a = r.display_a;
        p.display_b = r.display_b;
        p.centre = r.centre;
        p.offset_from_min = r.offset_from_min;
        p.suffix = r.suffix;
    }

    patch.image_built = true;
    return written;
}

void Image_Converter::set_preset_from_sysex(Patch_Values& patch, const std::vector<std::uint8_t>& image,
                                            int image_type)
{
    if (image_type == 2)
    {
        // One preparation per part of the collection; the edition's has none.
    }
    else
        prepare_fx(image, -1);

    for (const auto& row : image_rows)
    {
        auto* p = row.p;
        if (is_text(*p))
        {
            patch.set_text(p->name, image_codec::read_text(image, p->sysex_offset, text_length(*p)));
            continue;
        }
        const int raw = image_codec::read_number(*p, image);
        const int number = process_param_get(*p, raw, raw);
        patch.set_val(p->name, image_codec::value_from_number(*p, number), true);
    }
}

bool Image_Converter::from_sysex(Patch_Values& patch)
{
    if (patch.image.size() < (size_t) patch_image::size)
        return false;
    set_preset_from_sysex(patch, patch.image, patch_image::image_type);
    if (patch.two_part)
    {
        from_sysex_part(patch, 1);
        from_sysex_part(patch, 2);
    }
    else
        from_sysex_part(patch, 0);
    return true;
}

void Image_Converter::from_sysex_part(Patch_Values& patch, int part)
{
    if (part < 0 || part > 2)
        return;
    const int instance = part - 1;
    auto name = [&](const juce::String& n) { return params.get_instance_param_name(n, instance); };

    for (int n = 1; n <= 5; ++n)
    {
        const auto env = "/env" + juce::String(n);
        if (patch.get_val0(name(env + "/bpmsync")) == 0)
            continue;
        for (int t = env_delay; t <= env_release; ++t)
            patch.set_val(name(env + env_time_names[t] + "sync"), sync.env[part][n - 1][t], true);
    }
    for (int n = 1; n <= 5; ++n)
    {
        const auto lfo = "/lfo" + juce::String(n);
        if (patch.get_val0(name(lfo + "/bpmsync")) == 0)
            continue;
        for (int t = lfo_delay; t <= lfo_rate; ++t)
            patch.set_val(name(lfo + lfo_time_names[t] + "sync"), sync.lfo[part][n - 1][t], true);
    }
    for (int n = 1; n <= 4; ++n)
    {
        const auto mutant = "/mutant" + juce::String(n);
        patch.set_val(name(mutant + "/source2"), patch.get_val(name(mutant + "/source1")), true);
    }
    for (int m = 1; m <= 8; ++m)
        for (int t = 1; t <= 8; ++t)
        {
            const auto target = "/m" + juce::String(m) + "t" + juce::String(t);
            if (patch.get_val0(name(target + "/dest")) != 0)
                continue;
            patch.set_val(name(target + "/button"), 0, true);
            patch.set_val(name(target + "/depth"), 0, true);
        }
    if (patch.get_val0(name("/fx/del/bpmsync")) != 0)
        patch.set_val(name("/fx/del/timesync"), sync.delay_time[part], true);
    for (const char* folder : { "/fx/pre", "/fx/post" })
    {
        const juce::String f(folder);
        if (patch.get_val0(name(f + "/type")) == fx_type_sidechain)
            patch.set_val(name(f + "/sc"), patch.get_val0(name(f + "/preset")), true);
    }
}

int Image_Converter::get_default_val(const nep_midi::Parameter& p, int mode) const
{
    if (mode == 1 && (p.name.endsWith("/osc1/wave") || p.name.endsWith("/osc3/wave")))
        return 0;
    return p.get_default();
}

juce::String get_preset_name(int index, bool with_bank, const juce::String& bank_word)
{
    index = juce::jmax(0, index);
    char digits[8];
    std::snprintf(digits, sizeof(digits), "%03d", index % 128 + 1);
    if (!with_bank)
        return digits;
    if (bank_word.isNotEmpty())
        return bank_word + juce::String(index / 128 + 1) + "-" + digits;
    char text[16];
    std::snprintf(text, sizeof(text), "%c%s", 'A' + index / 128, digits);
    return text;
}
} // namespace nep_tv::Derid
