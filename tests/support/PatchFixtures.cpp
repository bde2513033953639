/*
 * Binds the fixture's collection to its own state on construction, then registers parameters one
 * at a time, making that collection the owner of each.
 */
#include "support/PatchFixtures.h"
#include "support/ParameterFixtures.h"

namespace tonvane_test
{
Model_Fixture::Model_Fixture()
{
    prepare_collection(params, state);
}

nep_midi::Parameter* Model_Fixture::add(const juce::String& path,
                                        const std::function<void(nep_midi::Parameter&)>& setup)
{
    auto* added = register_param(params, path, setup, true);
    if (added != nullptr)
        added->owner = &params;
    return added;
}
} // namespace tonvane_test
