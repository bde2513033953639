/*
 * Keeps the custom scales as settings, one colon-separated text under each numbered key.
 * `create_for` fills the single instance from the settings before publishing its pointer. `store`
 * writes the list back, and `release` deletes the instance without storing.
 */
#include "app/CustomScales.h"

#include "app/AudioAppState.h"
#include "app/TextValues.h"

namespace nep_audio_app
{
CustomScales* CustomScales::m_p_custom_scales = nullptr;

CustomScales::CustomScales(AppState* o) : owner(o) {}

juce::String CustomScales::to_text(const CustomScale& scale)
{
    juce::String text = scale.name + ":";
    for (int v : scale.values)
        text << v << ":";
    return text;
}

CustomScales::CustomScale CustomScales::from_text(const juce::String& text)
{
    auto parts = juce::StringArray::fromTokens(text, ":", {});
    CustomScale scale;
    // Text without a colon gives fewer than two parts and yields a scale with no name or values.
    // "A:0:4:" splits into "A", "0", "4" and "", so the values are 0 and 4.
    if (parts.size() < 2)
        return scale;

    scale.name = parts[0];
    // The last part is what follows the trailing ":" and is not a value.
    for (int i = 1; i < parts.size() - 1; ++i)
        scale.values.push_back(nep_app::read_int_in(parts[i], min_value, max_value));
    return scale;
}

CustomScales::CustomScale CustomScales::default_scale()
{
    return { "Custom 1", { 0, 2, 4, 5, 7, 9, 11 } };
}

void CustomScales::restore()
{
    scales.clearQuick();
    if (owner != nullptr)
    {
        for (int n = 0; n < max_scales; ++n)
        {
            auto key = juce::String(key_prefix) + juce::String(n);
            // The first absent key ends the list: with keys 0, 1 and 3 set, only 0 and 1 are read.
            if (!owner->has_setting(key))
                break;
            scales.add(from_text(owner->get_setting(key).toString()));
        }
    }
    if (scales.isEmpty())
        scales.add(default_scale());
}

void CustomScales::store() const
{
    if (owner == nullptr)
        return;
    for (int n = 0; n < scales.size(); ++n)
        owner->set_setting(juce::String(key_prefix) + juce::String(n), to_text(scales[n]), false);
    owner->save_settings(true);
}

void CustomScales::create_for(AppState* o)
{
    // A later call keeps the existing instance and ignores its argument.
    if (m_p_custom_scales != nullptr)
        return;
    auto store = std::make_unique<CustomScales>(o);
    store->restore();
    m_p_custom_scales = store.release();
}

void CustomScales::release(AppState*)
{
    delete m_p_custom_scales;
    m_p_custom_scales = nullptr;
}
} // namespace nep_audio_app
