#pragma once

#include "app/AudioAppState.h"

namespace nep_tv::Derid
{
/** The edition's application state: its switches, device port names, patch categories,
    version, colours and named sections. */
class AppState : public nep_audio_app::AppState
{
public:
    static constexpr int named_section_count = 71;
    static constexpr int int_version = 2110;
    static constexpr const char* product_code_text = "DU-020";

    explicit AppState(nep_audio_app::AudioProcessor_Base* processor);

    const juce::StringArray& get_patch_categories() const { return patch_categories; }
};
} // namespace nep_tv::Derid
