// Usage: gui_gallery <output folder> [text]. Writes one PNG per view, page, panel and skin case.
// With a text (or TONVANE_GALLERY_CASE in the environment) only the cases whose name contains it
// are rendered.
#include "Gallery.h"

#include "support/MessageLoop.h"
#include "support/ProgramRig.h"
#include "support/TestHome.h"
#include "support/WindowManagerAtoms.h"

#include <iostream>
#include <map>

namespace tonvane_gallery
{
namespace
{
// The map is a local static, built on the first call, because Gallery_Case objects in several
// source files register before main runs and the order between those files is not fixed. Being
// sorted by name, it also makes the cases run in name order, whichever file registered first.
std::map<juce::String, std::function<void(Gallery&)>>& cases()
{
    static std::map<juce::String, std::function<void(Gallery&)>> all;
    return all;
}
} // namespace

// Registers by assignment, so a second case with the same name replaces the first without a
// message. Names must therefore be unique across all gallery files.
Gallery_Case::Gallery_Case(const char* name, std::function<void(Gallery&)> render)
{
    cases()[name] = std::move(render);
}

Gallery::Gallery(const juce::File& folder) : out(folder) {}

// Draws the main window and the top-level window that holds the given component into one picture,
// keeping their places on the screen. The canvas is the union of both, measured from the main
// window's corner. If the main window is 1000 by 600 and a 300 by 200 dialog sits at (-50, 100),
// the union starts at x = -50 and is 1050 wide; the main window is drawn at x = 50 and the dialog
// at (0, 100).
juce::Image window_with(tonvane_test::Program& program, juce::Component& over)
{
    auto& main = program.desktop_window();
    auto* top = over.getTopLevelComponent();
    const auto placed = top->getScreenBounds() - main.getScreenPosition();
    const auto area = main.getLocalBounds().getUnion(placed);
    juce::Image image(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    g.drawImageAt(program.snapshot(), -area.getX(), -area.getY());
    g.drawImageAt(program.snapshot(*top), placed.getX() - area.getX(), placed.getY() - area.getY());
    return image;
}

// Built on first use and then kept as long as the gallery, so every later caller gets the same
// table with whatever changes earlier ones made to it.
tonvane_test::Derid_Table& Gallery::table()
{
    if (derid == nullptr)
        derid = std::make_unique<tonvane_test::Derid_Table>();
    return *derid;
}

// Gives one existing parameter to each kind of control by overwriting its control type and
// unhiding it. The changes stay in the shared table after the call. A name the table does not know
// is skipped, so the list can be shorter than the eleven rows, and its pointers are to parameters
// of that table.
juce::Array<nep_midi::Parameter*> Gallery::every_kind_parameters()
{
    namespace kind = nep_midi::Control_Type;
    const std::pair<const char*, int> rows[] = {
        { "/voice/density", kind::knob },
        { "/voice/detune", kind::vertical_slider },
        { "/voice/scale", kind::combo },
        { "/voice/poly", kind::knob_with_combo },
        { "/voice/warmmode", kind::toggle },
        { "/voice/stmode", kind::horizontal_slider_with_combo },
        { "/voice/keylock", kind::radio },
        { "/voice/stwidth", kind::horizontal_slider },
        { "/voice/glidelegato", kind::label },
        { "/voice/vibamount", kind::note_slider },
        { "/voice/analogfeel", kind::plain_slider },
    };
    juce::Array<nep_midi::Parameter*> list;
    for (auto& [name, control] : rows)
        if (auto* p = table().params.get_param_(name))
        {
            p->control_type = control;
            p->hidden = false;
            list.add(p);
        }
    return list;
}

// Handles pending messages first, so that updates posted by the caller are in the picture, then
// snaps the full bounds at scale 1, one pixel per unit of the layout.
bool Gallery::save(const juce::String& name, juce::Component& component)
{
    tonvane_test::drain_messages();
    const auto image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    return save(name, image);
}

bool Gallery::save(const juce::String& name, const juce::Image& image)
{
    // Characters that are not allowed in file names are dropped, so two names that differ only in
    // those end up as the same file, and the later picture replaces the earlier.
    const auto file = out.getChildFile(juce::File::createLegalFileName(name) + ".png");
    // A JUCE file stream opens an existing file at its end. Without the deletion, a second run
    // would append the new PNG behind the old one.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    // The checks run left to right, so an invalid image or an unopened stream never reaches the
    // PNG writer. A failure is counted rather than thrown: the remaining pictures are still made,
    // and main turns the count into its exit status.
    const bool ok = image.isValid() && stream.openedOk() && png.writeImageToStream(image, stream);
    ok ? ++count : ++failures;
    if (!ok)
        std::cerr << "gui_gallery: cannot write " << file.getFullPathName() << "\n";
    return ok;
}
} // namespace tonvane_gallery

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " <output folder> [text in the case names]\n";
        return 2;
    }
    // A relative path is taken from the working directory; an absolute one replaces it.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory())
    {
        std::cerr << "gui_gallery: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // The editor reads and writes its settings; a gallery run never touches the user's own.
    tonvane_test::TestHome home;
    tonvane_test::intern_window_manager_atoms();
    // Declared outside the block so that it outlives the gallery and JUCE, which both end at the
    // closing brace, the gallery first.
    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce_init;
        tonvane_gallery::Gallery gallery(folder);
        // The argument wins over the environment variable, which is read only when there is no
        // third argument. An empty text from either renders every case.
        const auto only = argc == 3 ? juce::String(argv[2])
                                    : juce::SystemStats::getEnvironmentVariable("TONVANE_GALLERY_CASE", {});
        int rendered = 0;
        for (auto& [name, render] : tonvane_gallery::cases())
            if (only.isEmpty() || name.contains(only))
            {
                // Each case starts from an empty home: what one stores never shows in another's
                // pictures, and a case renders alike alone and in a whole run.
                home.reset();
                render(gallery);
                ++rendered;
            }
        // A filter that matches nothing counts as a failure, so a mistyped name ends with status 1
        // instead of passing as an empty run.
        if (rendered == 0)
        {
            std::cerr << "gui_gallery: no case name contains \"" << only << "\"; the cases are:\n";
            for (auto& entry : tonvane_gallery::cases())
                std::cerr << "  " << entry.first << "\n";
            ++failures;
        }
        std::cout << "gui_gallery: " << gallery.written() << " pictures in "
                  << folder.getFullPathName() << "\n";
        failures += gallery.failed();
        juce::DeletedAtShutdown::deleteAll();
    }
    return failures == 0 ? 0 : 1;
}
