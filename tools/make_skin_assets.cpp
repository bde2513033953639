// Usage: make_skin_assets <folder>. Draws the pictures of the bitmap skin into <folder>; the
// build runs it to put them in the "assets" folder beside the program.
#include "gui/widgets/skins/MoonlightArt.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce_init; // fonts and image formats
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!nep_gui::write_moonlight_pictures(folder))
    {
        std::cerr << "make_skin_assets: cannot write " << folder.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
