/*
 * Sets up parameter collections and registers parameters in them for tests. Both `add` forms go
 * through `register_param`, differing only in whether the record is placed in the part and
 * instance that `prepare_collection` makes current.
 */
#include "support/ParameterFixtures.h"

#include "gui/widgets/WidgetView.h"

namespace tonvane_test
{
void prepare_collection(nep_midi::Parameters& params, nep_app::AppState& state)
{
    params.set_app_state(&state);
    params.get_engine_state().current_part = 1;
    params.get_engine_state().current_instance = 0;
    params.add_image(1, 0);
    // Controls a test binds by hand are shown as the program's panels show theirs.
    nep_gui::Widget_View::install(&params);
}

nep_midi::Parameter* register_param(nep_midi::Parameters& params, const juce::String& path,
                                    const std::function<void(nep_midi::Parameter&)>& setup, bool current)
{
    nep_midi::Parameter p(path, 0);
    if (current)
    {
        // Set before `setup` runs, so a test's own values for part and instance win.
        p.part = 1;
        p.instance = 0;
    }
    // Calling an empty `std::function` throws, and `setup` is empty by default in the fixture.
    if (setup)
        setup(p);
    if (!p.add(&params, 0, false))
        return nullptr;
    // The local record ends with this function, so the pointer must come from the collection.
    return params.get_param(p.index);
}

Parameter_Fixture::Parameter_Fixture()
{
    state.set_switch("capitalise_acronymns", true);
    prepare_collection(params, state);
}

nep_midi::Parameter* Parameter_Fixture::add(const juce::String& path,
                                            const std::function<void(nep_midi::Parameter&)>& setup)
{
    return register_param(params, path, setup, false);
}

nep_midi::Parameter* Parameter_Fixture::add_current(const juce::String& path,
                                                    const std::function<void(nep_midi::Parameter&)>& setup)
{
    return register_param(params, path, setup, true);
}
} // namespace tonvane_test
