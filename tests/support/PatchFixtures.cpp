#include "support/PatchFixtures.h"

namespace tonvane_test
{
Model_Fixture::Model_Fixture()
{
    params.set_app_state(&state);
    params.get_engine_state().current_part = 1;
    params.get_engine_state().current_instance = 0;
    params.add_image(1, 0);
}

nep_midi::Parameter* Model_Fixture::add(const juce::String& path,
                                        const std::function<void(nep_midi::Parameter&)>& setup)
{
    nep_midi::Parameter p(path, 0);
    p.part = 1;
    p.instance = 0;
    if (setup)
        setup(p);
    if (!p.add(&params, 0, false))
        return nullptr;
    auto* added = params.get_param(p.index);
    if (added != nullptr)
        added->owner = &params;
    return added;
}
} // namespace tonvane_test
