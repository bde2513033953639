// Section operations of the collection: copy and paste through a clipboard, reset to the loaded
// patch, defaults, and the count of parameters that differ from the loaded patch.
#include "midi/params/Parameters.h"

namespace nep_midi
{
// The key depends on clip_by_name, so a copy and its paste need the same setting, or the lookup
// may miss the entries. For the part family the first four characters of the generic name are
// dropped before "/synth/" goes in front.
juce::String Parameters::get_clip_key(const Parameter& p) const
{
    if (clip_by_name)
        return p.name;
    // The family name is the same for every instance, so a section pastes into any instance.
    if (p.generic_name.startsWith(part_path_base))
        return "/synth/" + p.generic_name.substring(4);
    return p.generic_name;
}

// A null clip means the member clipboard. The board is not cleared first, so entries of earlier
// copies stay until overwritten, and when two visited parameters yield the same key the later one
// wins.
int Parameters::copy(int section, const juce::String& prefix, Clipboard* clip)
{
    auto& board = clip != nullptr ? *clip : clipboard;
    return iterate_parameters(
        "copy",
        [this, &board](Parameter& p) {
            const int v = p.get_current_val();
            auto& entry = board[get_clip_key(p)]; // created with 0
            // A first copy of value 5 compares 0 with 5 and reports a change; a first copy of
            // value 0 reports none, although the entry now exists.
            const bool changed = entry != v;
            entry = v;
            return Visit{ changed, v, true };
        },
        false, false, false, juce::dontSendNotification, section, prefix);
}

int Parameters::paste(bool send, bool refresh_ui, juce::NotificationType notification, int section,
                      const juce::String& prefix, const Clipboard* clip)
{
    const auto& board = clip != nullptr ? *clip : clipboard;
    // Either single messages or one image: with paste_sends_image set, the loop only stores the
    // values.
    const bool per_message = send && !paste_sends_image;
    const int count = iterate_parameters(
        "paste",
        [this, &board, per_message](Parameter& p) {
            auto it = board.find(get_clip_key(p));
            // A parameter without an entry keeps its value, and clear_curr_cc_val is not called
            // for it.
            if (it == board.end())
                return Visit{ false, 0, true };
            const int v = it->second;
            clear_curr_cc_val(p);
            // The lambda does not store v in this mode; it hands v and the comparison to
            // iterate_parameters, which receives per_message too.
            if (per_message)
                return Visit{ v != p.get_current_val(), v, true };
            return Visit{ p.set_val(v, true), v, true };
        },
        false, per_message, refresh_ui, notification, section, prefix);

    if (count > 0)
        update_dirty_state(true, nullptr);
    // This has to follow the loop, since the image must hold the pasted values. It is sent even
    // when count is 0.
    if (send && paste_sends_image)
        send_sysex_buf(true);
    return count;
}

int Parameters::reset(bool send, bool refresh_ui, juce::NotificationType notification, int section,
                      const juce::String& prefix)
{
    const bool per_message = send && !reset_sends_image;
    const auto* patch = get_loaded_patch_values();
    const int count = iterate_parameters(
        "reset",
        [this, patch, per_message](Parameter& p) {
            int v = 0;
            // The patch is searched by p.name, not by the clip key; the default stands in when no
            // patch is loaded or it lacks the name.
            if (patch == nullptr || !patch->get_val(p.name, -1, v))
                v = p.get_default();
            clear_curr_cc_val(p);
            if (per_message)
                return Visit{ v != p.get_current_val(), v, true };
            return Visit{ p.set_val(v, false), v, true };
        },
        false, per_message, refresh_ui, notification, section, prefix);

    if (send && reset_sends_image)
        send_sysex_buf(true);
    return count;
}

int Parameters::set_defaults(bool send, bool refresh_ui, juce::NotificationType notification, int section,
                             const juce::String& prefix)
{
    const bool per_message = send && !defaults_send_image;
    const int count = iterate_parameters(
        "set_defaults",
        [](Parameter& p) {
            const int d = p.get_default();
            p.patch_val = d; // first, so that the parameter ends clean
            // The value is stored here in both send modes, unlike in paste and reset.
            return Visit{ p.set_val(d, false), d, true };
        },
        false, per_message, refresh_ui, notification, section, prefix);

    if (send && defaults_send_image)
        send_sysex_buf(true);
    return count;
}

// More than a query: it rewrites p.dirty and may update the view. Parameters that fail the prefix
// test or have no stored value keep their old flag.
int Parameters::get_num_dirty(int section, const juce::String& name_prefix, bool)
{
    const auto* patch = get_loaded_patch_values();
    const bool show = param_show_dirty();
    return iterate_parameters("get_num_dirty",
                              [this, patch, show, &name_prefix](Parameter& p) {
                                  if (name_prefix.isNotEmpty() && !p.name.startsWith(name_prefix))
                                      return Visit{ false, 0, true };
                                  int stored = 0;
                                  if (patch == nullptr || !patch->get_val(p.name, -1, stored))
                                      return Visit{ false, 0, true };
                                  // With 64 stored and 70 current, d is true and the parameter
                                  // counts; back at 64, show_dirty gets false.
                                  const bool d = stored != p.get_current_val();
                                  if (show && p.control != nullptr && control_view != nullptr)
                                      control_view->show_dirty(p, d);
                                  p.dirty = d;
                                  return Visit{ d, 0, true };
                              },
                              false, false, false, juce::dontSendNotification, section, {});
}
} // namespace nep_midi
