#pragma once

#include "app/Storage.h"

#include <vector>

namespace nep_audio_app
{
class AppState;

/** The user's custom keyboard scales and their place in the settings: one key
    "custom_scale_<n>" per scale holding "name:step:step:...:". Message thread only. */
class CustomScales : public nep_app::Properties_Storage_Interface
{
public:
    struct CustomScale
    {
        juce::String name;
        std::vector<int> values;

        bool operator==(const CustomScale& o) const { return name == o.name && values == o.values; }
    };

    static constexpr int max_scales = 64;
    /** A value is a semitone from the root; -1 marks an interval left out. */
    static constexpr int min_value = -1, max_value = 12;
    static constexpr const char* key_prefix = "custom_scale_";

    /** A store bound to a state's settings; with no owner it keeps its scales in memory only. */
    explicit CustomScales(AppState* owner);

    void restore() override;
    void store() const override;

    juce::Array<CustomScale>& get_scales() { return scales; }
    const juce::Array<CustomScale>& get_scales() const { return scales; }

    /** The settings text of one scale. */
    static juce::String to_text(const CustomScale& scale);

    /** A scale read back from its settings text; values beyond min_value..max_value take the
        nearer end. */
    static CustomScale from_text(const juce::String& text);

    /** The default scale used when the settings hold none. */
    static CustomScale default_scale();

    /** The published store, null when none exists. */
    static CustomScales* m_p_custom_scales;

    /** Creates, restores and publishes a store for `owner` when none is published. */
    static void create_for(AppState* owner);

    /** Deletes the published store (any state's destruction takes it). */
    static void release(AppState* destroyed_state);

private:
    AppState* owner;
    juce::Array<CustomScale> scales;
};
} // namespace nep_audio_app
