// The one destination list of the macro targets and the modulation slots: each entry's position
// is the value of a "dest" row and what the image stores, its number what goes over MIDI.
#include "derid/DeridDestinations.h"

#include "derid/DeridParameters.h"

#include <vector>

namespace nep_tv::Derid
{
namespace
{
constexpr int macro_count = 8;
constexpr int mod_slot_count = 32;

// `fields` and `numbers` run in parallel: entry i of one belongs to entry i of the other, so both
// need the same length and order. In "Osc 1", `semi` goes with 513 and `wavescan` with 554.
struct Destination_Group
{
    const char* group;
    const char* path;
    std::vector<const char*> fields;
    std::vector<int> numbers;
};

// Counts up from `first`: run(346, 6) gives 346 to 351, and a count of zero gives an empty list.
std::vector<int> run(int first, int count)
{
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(first + i);
    return numbers;
}

// Adds eight consecutive warp numbers to the five in `head`, making the 13 that `mutant_fields`
// needs. For "Mutant 1", 352 gives `warp1` 352 and `warp8` 359.
std::vector<int> mutant_numbers(std::vector<int> head, int first_warp)
{
    for (int n : run(first_warp, 8))
        head.push_back(n);
    return head;
}

// Must stay above `sound_groups`, which copies it: objects in one source file are initialised in
// the order of their definition.
const std::vector<const char*> mutant_fields{ "ratio", "depth", "window", "feedback", "drywet",
                                              "warp1", "warp2", "warp3",  "warp4",    "warp5",
                                              "warp6", "warp7", "warp8" };

// The groups from "Arp" to "Osc 3"; "All Osc Pitch" follows them.
const std::vector<Destination_Group> oscillator_groups{
    { "Arp",
      "/arp",
      { "mode", "division", "swing", "gate", "octave", "octavemode", "length", "phrase", "ratchet",
        "chance" },
      { 560, 566, 567, 565, 562, 563, 564, 561, 568, 569 } },
    { "Osc 1", "/osc1", { "semi", "type", "wavescan" }, { 513, 570, 554 } },
    { "Osc 2", "/osc2", { "semi", "type", "wavescan" }, { 514, 571, 555 } },
    { "Osc 3", "/osc3", { "semi", "type" }, { 515, 572 } },
};

// The groups from "Mutant 1" to "Post-FX". Mutant 4's depth, window, feedback and dry/wet
// numbers do not continue the pattern: they are the synth's.
const std::vector<Destination_Group> sound_groups{
    { "Mutant 1", "/mutant1", mutant_fields, mutant_numbers({ 556, 287, 284, 293, 290 }, 352) },
    { "Mutant 2", "/mutant2", mutant_fields, mutant_numbers({ 557, 288, 285, 294, 291 }, 360) },
    { "Mutant 3", "/mutant3", mutant_fields, mutant_numbers({ 558, 289, 286, 295, 292 }, 368) },
    { "Mutant 4", "/mutant4", mutant_fields, mutant_numbers({ 559, 278, 282, 283, 279 }, 376) },
    { "Ring Mod", "/ringnoise", { "depth" }, { 259 } },
    { "Mixer",
      "/mixer",
      { "osc1", "osc2", "osc3", "ring", "noise", "osc1pan", "osc2pan", "osc3pan", "ringpan", "noisepan",
        "osc1fltroute", "osc2fltroute", "osc3fltroute", "ringfltroute", "noisefltroute" },
      { 263, 265, 267, 257, 269, 264, 266, 268, 260, 270, 305, 306, 307, 309, 308 } },
    { "Filter 1",
      "/filter1",
      { "cutoff", "res", "drive", "control", "env1amt", "lfo1amt", "keytrack" },
      { 296, 297, 299, 298, 609, 608, 614 } },
    { "Filter 2",
      "/filter2",
      { "morph", "cutoff", "res", "env1amt", "lfo1amt", "keytrack" },
      { 302, 300, 301, 611, 610, 615 } },
    { "Amp", "/amp", { "lfo2amt", "level" }, { 612, 258 } },
    { "Pre-FX", "/fx/pre", { "param1", "param2", "drywet" }, { 623, 624, 622 } },
    { "Delay",
      "/fx/del",
      { "time", "fback", "wettone", "fbacktone", "drywet" },
      { 628, 629, 631, 630, 632 } },
    { "Reverb", "/fx/rev", { "time", "tone", "hidamp", "lodamp", "drywet" }, { 633, 634, 635, 636, 638 } },
    { "Post-FX", "/fx/post", { "param1", "param2", "drywet" }, { 626, 627, 625 } },
};

// Kept apart from the other groups because its entries come after the macros in the list.
const Destination_Group voice_group{ "Voice",
                                     "/voice",
                                     { "detune", "analogfeel", "pitchbend", "vibamount", "vibrate",
                                       "glidetime" },
                                     run(346, 6) };

void add_group(nep_midi::ParameterMap& map, const Destination_Group& g)
{
    juce::StringArray fields;
    for (auto* f : g.fields)
        fields.add(f);
    map.add(g.group, g.path, fields, g.numbers, {});
}

void add_entry(nep_midi::ParameterMap& map, const juce::String& text, int number)
{
    // The size is read before the entry is added, so it is the new entry's own position, counted
    // from zero.
    map.entries.push_back({ text, number, map.size() });
}

/** An entry for a parameter found by name, marked as the groups mark theirs; nothing when the
    collection has no such parameter. */
void add_found(nep_midi::ParameterMap& map, nep_midi::Parameters& params, const juce::String& name,
               const juce::String& text, int number)
{
    // A parameter that is not found adds no entry, so everything after it moves up one position.
    auto* p = params.get_param_(params.get_instance_param_name(name, map.instance));
    if (p == nullptr)
        return;
    // Taken before `add_entry` runs, so the marks on the parameter and the entry in the list carry
    // the same position.
    const int position = map.size();
    p->macro_dest_index = position;
    p->macro_dest_instance = map.instance;
    p->mod_dest_index = position;
    p->mod_dest_instance = map.instance;
    p->mod_dest_map = map.slot;
    add_entry(map, text, number);
}
} // namespace

// A target of -1 means the macro itself and goes to the base class. Otherwise both indices become
// one-based: macro 0, target 2 and field "dest" give "/m1t3/dest".
juce::String Parameters::get_macro_param_name(int macro, int target, const juce::String& field) const
{
    if (target == -1)
        return nep_midi::Parameters::get_macro_param_name(macro, target, field);
    return "/m" + juce::String(macro + 1) + "t" + juce::String(target + 1) + "/" + field;
}

// Builds the list in a fixed order, and that order is part of the stored data: inserting, removing
// or moving an entry changes what the positions in existing images mean. The MIDI numbers do not
// follow the order.
void Parameters::process_macro_mod_dests(int instance)
{
    nep_midi::ParameterMap map(this, instance);
    map.mark_dest = true;
    map.mark_dest2 = true;
    map.sysex_is_value = false; // the image holds positions
    map.slot = 0;
    map.groups = { "Osc", "Mutant", "Env", "LFO", "Filter" };

    add_entry(map, "None", 0);
    for (const auto& g : oscillator_groups)
        add_group(map, g);
    add_entry(map, "All Osc Pitch", 516);
    for (const auto& g : sound_groups)
        add_group(map, g);
    // The numbers are grouped by field, not by envelope: attack takes 529 to 533, hold 534 to 538,
    // up to release at 549 to 553. Envelope 2 therefore gets 530, 535, 540, 545 and 550.
    for (int e = 1; e <= 5; ++e)
        map.add("Env " + juce::String(e), "/env" + juce::String(e),
                { "attack", "hold", "decay", "sustain", "release" },
                { 528 + e, 533 + e, 538 + e, 543 + e, 548 + e }, {});
    // Rates take 517 to 521 and levels 523 to 527, clear of the 516 used by "All Osc Pitch".
    for (int l = 1; l <= 5; ++l)
        map.add("LFO " + juce::String(l), "/lfo" + juce::String(l), { "rate", "level" }, { 516 + l, 522 + l },
                {});
    // The 32 slots take 576 to 607, just below the 608 of Filter 1's `lfo1amt`.
    for (int s = 0; s < mod_slot_count; ++s)
        add_found(map, *this, get_mod_param_name(0, s, "depth"), "Mod Depth/" + juce::String(s + 1), 576 + s);
    // Target -1 selects the macro's own position parameter; the eight macros take 336 to 343.
    for (int m = 0; m < macro_count; ++m)
        add_found(map, *this, get_macro_param_name(m, -1, "pos"), "Macro/" + juce::String(m + 1), 336 + m);
    add_group(map, voice_group);
    add_entry(map, "CV/Mod Out 1", 261);
    add_entry(map, "CV/Mod Out 2", 262);
    // Controller 0 becomes 640 and controller 127 becomes 767.
    for (int c = 0; c < 128; ++c)
        add_entry(map, "CC/" + juce::String(c), 640 + c);

    // Assigned only after the last entry, so macro targets and modulation slots share the same
    // complete list and a position means the same in both.
    macro_dest_map = map;
    mod_slot_counts[map.slot] = mod_slot_count;
    mod_dest_maps[map.slot] = map;
    // The qualified name calls the base version directly; an unqualified call would come back to
    // this override. It runs last, when the maps are already stored.
    nep_midi::Parameters::process_macro_mod_dests(instance);
}
} // namespace nep_tv::Derid
