#pragma once

// The tuning-table page, in its least form: a paged panel with its "Auto Upload" button and as
// many pages as the form factor needs (one on the desktop, two on a tablet, four on a phone).
// The table editor joins it later.
#include "gui/panels/UIComponent_Paged.h"
#include "gui/widgets/MyTextButton.h"
#include "midi/patches/Preset.h"

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_gui
{
/** Message thread only. */
class Tuning : public UIComponent_Paged
{
public:
    static constexpr const char* component_name = "Tuning";

    /** `tuning_listener`: the engine that hears tuning-table changes; null without one. */
    Tuning(nep_app::AudioApp_Interface* app, nep_midi::MIDIProcessor* tuning_listener);
    ~Tuning() override;

    /** Pages by form factor. */
    static int pages_for_form(bool phone, bool tablet) { return phone ? 4 : tablet ? 2 : 1; }

    nep_midi::MIDIProcessor* get_tuning_listener() const { return tuning_listener; }

    void set_page(int page) override { m_page = page; }
    void paint(juce::Graphics&) override {}
    void resized() override;

    MyTextButton auto_upload_button{ "Auto Upload", nullptr };

private:
    nep_midi::MIDIProcessor* tuning_listener = nullptr;
};
} // namespace nep_gui
