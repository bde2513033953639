#pragma once

#include <juce_core/juce_core.h>

namespace tonvane_test
{
/** Points HOME at a fresh temporary folder for the life of the object and removes it after,
    so no test reads or writes the real user's files. A child process of a test uses its
    parent's home instead (TONVANE_SHARED_HOME), and leaves it. */
class TestHome
{
public:
    TestHome();
    ~TestHome();

    const juce::File& folder() const { return root; }

    /** Empties the folder again (between tests that need a first start). */
    void reset();

    static TestHome* current();

private:
    juce::File root;
    juce::String previous_home;
    bool owned = true;
};

/** A base that empties the home before the members of the class deriving from it are built. */
struct Fresh_Home
{
    Fresh_Home() { TestHome::current()->reset(); }
};
} // namespace tonvane_test
