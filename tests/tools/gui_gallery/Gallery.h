#pragma once

// The gallery: renders the real editor's views, pages, panels and controls to PNG files so that
// a person can look at them. Each GUI area registers its cases in a file of its own in this
// folder; the tool runs every case (or those whose name contains a given text) in name order,
// each from an empty home.
#include "support/DeridTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tonvane_test
{
class Program;
}

namespace tonvane_gallery
{
/** The program's window with a window it opened (an alert, a file dialog) drawn where it stands
    on the screen. */
juce::Image window_with(tonvane_test::Program& program, juce::Component& over);

class Gallery
{
public:
    explicit Gallery(const juce::File& folder);

    /** Paints `component` at its current size (laid out, children included) into
        "<name>.png"; names say what the picture shows. Returns false when it cannot be written. */
    bool save(const juce::String& name, juce::Component& component);
    bool save(const juce::String& name, const juce::Image& image);

    /** The Vurarazevi table, built once for the whole run. */
    tonvane_test::Derid_Table& table();

    /** One parameter of the voice section per control kind, in kind order: kinds the table
        does not use are given to a parameter of a fitting range. */
    juce::Array<nep_midi::Parameter*> every_kind_parameters();

    const juce::File& folder() const { return out; }
    int written() const { return count; }
    int failed() const { return failures; }

private:
    juce::File out;
    std::unique_ptr<tonvane_test::Derid_Table> derid;
    int count = 0;
    int failures = 0;
};

/** Registers one named case at static initialisation: `static Gallery_Case c{"widgets", fn};` */
struct Gallery_Case
{
    Gallery_Case(const char* name, std::function<void(Gallery&)> render);
};
} // namespace tonvane_gallery
