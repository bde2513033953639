/*
 * Prepares the recording collection with its application state on construction, then registers
 * each added parameter in that same collection through the shared parameter helpers.
 */
#include "support/SectionFixtures.h"
#include "support/ParameterFixtures.h"

namespace tonvane_test
{
Section_Fixture::Section_Fixture()
{
    state.set_switch("capitalise_acronymns", true);
    prepare_collection(params, state);
}

nep_midi::Parameter* Section_Fixture::add(const juce::String& path,
                                          const std::function<void(nep_midi::Parameter&)>& setup)
{
    return register_param(params, path, setup, true);
}
} // namespace tonvane_test
