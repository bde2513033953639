#pragma once

// The patch browser and organiser, in their least form: the panel with its name and mode. The
// library view, its selection and its listener join it later.
#include "gui/panels/UIComponent_Base.h"

namespace nep_gui
{
/** Message thread only. */
class PresetBrowser : public UIComponent_Base
{
public:
    static constexpr const char* browser_name = "Browser";
    static constexpr const char* organiser_name = "Organiser";

    /** `organiser`: the organiser's mode instead of the browser's. */
    PresetBrowser(const juce::String& name, bool organiser)
        : UIComponent_Base(nullptr, name), organiser_mode(organiser)
    {
    }

    bool is_organiser() const { return organiser_mode; }
    void paint(juce::Graphics&) override {}

private:
    bool organiser_mode = false;
};
} // namespace nep_gui
