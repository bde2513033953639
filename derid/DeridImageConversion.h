#pragma once

#include "derid/DeridParameters.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace nep_tv::Derid
{
/** The values of one patch by parameter name, its texts and its 2,786-byte image: what the
    image conversion reads and writes. It stands for the patch object until the generic patch
    model joins, and keeps that object's reading rules: `get_val` gives `missing` for a name the
    patch holds no value for, `get_val0` gives 0.

    Threads: owned and used by one thread at a time. */
struct Patch_Values
{
    static constexpr int missing = -2147483647;

    /** A patch holding every parameter of the patch image at its default (the texts of the
        macro names at theirs), with a zeroed image. */
    static Patch_Values defaults(const Parameters& params);

    int get_val(const juce::String& name) const;
    int get_val0(const juce::String& name) const;
    /** Sets a value the patch holds; a name it does not hold is ignored. */
    void set_val(const juce::String& name, int value, bool = true);
    juce::String get_text(const juce::String& name) const;
    void set_text(const juce::String& name, const juce::String& text);

    std::unordered_map<juce::String, int> values;
    std::unordered_map<juce::String, juce::String> texts;
    std::vector<std::uint8_t> image;
    int index = 0;         // slot: bank x 128 + patch number
    bool two_part = false; // the image holds two parts (never for patches the application makes)
    bool image_built = false;
};

/** The edition's side of the conversion between a patch image and a patch's values: the fixed
    byte runs of every image built from a patch, the hooks called for each parameter (tempo sync
    and side-chain substitution on the way out, the raw time numbers recorded on the way in), the
    FX preparation before a decode and the resolution after it.

    The converter keeps pointers to the collection's rows: make it after the table is built and
    anew after every rebuild.

    The image codings by type are kept here as small private codecs until the generic patch
    image buffer takes them over.

    Threads: one conversion at a time; the sync table is written by every decode. */
class Image_Converter
{
public:
    struct Fixed_Run
    {
        int selector = 0; // runs with selector 0 go into every image built from a patch
        int offset = 0;
        std::vector<std::uint8_t> bytes;
    };

    /** Raw image numbers of the last decode, by part (0 = plain names, 1 and 2 = the two
        parts of a two-part image). */
    struct Sync_Table
    {
        int env[3][5][5] = {}; // part, envelope, { delay, hold, attack, decay, release }
        int lfo[3][5][3] = {}; // part, LFO, { delay, fade-in, rate }
        int delay_time[3] = {};
    };
    enum Env_Time
    {
        env_delay,
        env_hold,
        env_attack,
        env_decay,
        env_release
    };
    enum Lfo_Time
    {
        lfo_delay,
        lfo_fadein,
        lfo_rate
    };

    explicit Image_Converter(Parameters& params);

    /** Rebuilds the fixed runs; the image kind follows the switch "os_2.0". */
    void set_fixed_data();
    const std::vector<Fixed_Run>& get_fixed_data() const { return fixed_data; }

    /** Records `raw` in the sync table when `p` is one of its time rows; returns `fallback`. */
    int process_param_get(const nep_midi::Parameter& p, int raw, int fallback);
    /** The number written for `p`: with tempo sync on, the sync division instead of the time;
        in an FX slot of type 8, the side-chain choice instead of the preset; else `coded`. */
    int process_param_set(const Patch_Values& patch, const nep_midi::Parameter& p, int value,
                          int coded) const;
    juce::String get_sysex_log_extra(const nep_midi::Parameter& p, int raw, int value) const;
    juce::String get_sysex_out_log_extra(const Patch_Values& patch, const nep_midi::Parameter& p) const;

    /** Builds the patch's image from its values (parameters first, then the fixed runs). The
        FX blocks are ranged for the patch's effect types while they are written, and the
        collection's own ranging is put back afterwards. Returns the number of parameters
        written. */
    int to_sysex(Patch_Values& patch);
    /** Ranges the FX blocks for the types `image` holds, then decodes it into the patch. */
    void set_preset_from_sysex(Patch_Values& patch, const std::vector<std::uint8_t>& image, int image_type);
    /** Decodes the patch's own image, then resolves tempo sync, sources, macro targets and
        side chains for its part(s). False when the image is shorter than a patch image. */
    bool from_sysex(Patch_Values& patch);
    void from_sysex_part(Patch_Values& patch, int part);

    /** The parameter's default; with mode 1, 0 for "/osc1/wave" and "/osc3/wave". */
    int get_default_val(const nep_midi::Parameter& p, int mode) const;

    const Sync_Table& get_sync_table() const { return sync; }

private:
    void prepare_fx(const std::vector<std::uint8_t>& image, int instance);
    static int substitute_sync(const Patch_Values& patch, const nep_midi::Parameter* sync,
                               const nep_midi::Parameter* bpm, int coded);
    void range_fx_for(int pre_type, int post_type, int instance);

    /** A row of the patch image with the tempo-sync rows its number depends on. */
    struct Image_Row
    {
        nep_midi::Parameter* p = nullptr;
        const nep_midi::Parameter* sync = nullptr; // name + "sync"
        const nep_midi::Parameter* bpm = nullptr;  // folder + "bpmsync"
    };

    Parameters& params;
    std::vector<Fixed_Run> fixed_data;
    std::vector<Image_Row> image_rows; // in index order
    Sync_Table sync;
};

/** The name of patch slot `index`: "%03d" of the slot within its bank counted from 1; with the
    bank, the bank name ("bank word" + bank from 1) and "-" before it, or the bank letter
    (A001 .. H128) when the patch set has no bank word. */
juce::String get_preset_name(int index, bool with_bank, const juce::String& bank_word = {});

namespace image_codec
{
/** The bytes a number row takes in the image: one for the byte types, else two. */
int width(const nep_midi::Parameter& p);
/** The number a row keeps at its offset (signed for type 22, by the row's reader when it has
    one); 0 outside the image. */
int read_number(const nep_midi::Parameter& p, const std::vector<std::uint8_t>& image);
/** Writes the number at the row's offset in the row's coding. */
void write_number(const nep_midi::Parameter& p, int number, std::vector<std::uint8_t>& image);
/** The text of a name or text field (up to the first zero byte, trailing blanks dropped). */
juce::String read_text(const std::vector<std::uint8_t>& image, int offset, int length);
/** Writes a text into a field of `length` bytes, padded with zeros. */
void write_text(const juce::String& text, std::vector<std::uint8_t>& image, int offset, int length);
/** The value of an image number: the position in the row's image list when it has one, else
    the row's conversion with the image flag. */
int value_from_number(const nep_midi::Parameter& p, int number);
} // namespace image_codec
} // namespace nep_tv::Derid
