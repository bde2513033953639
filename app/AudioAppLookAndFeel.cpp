// The application's look-and-feel: made by the edition, coloured here, owned by the
// application object and installed as JUCE's default.
#include "app/AudioAppLookAndFeel.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "midi/engine/MIDIProcessor.h"

namespace nep_audio_app
{
namespace
{
// Builds one table of colour ids and values and applies it to the application's JUCE
// look-and-feel. init_laf() drives the work: create_laf() makes the object, set_laf_colours()
// walks laf_colour_table() over it, and the result is offered to JUCE as the default and kept in
// laf. Colouring comes before installing, so components that draw through the default find the
// scheme already in place. The table is built once and is constant from then on.
struct Colour_Rows
{
    std::vector<LookAndFeel_Colour> rows;
    // Returns the same object by reference, so a chain of calls fills one vector in call order.
    // Ids are not checked for repeats: a second row with the same id would stay in the table and
    // win, because setColour() replaces the earlier value.
    Colour_Rows& row(int id, juce::uint32 argb)
    {
        rows.push_back({ id, juce::Colour(argb) });
        return *this;
    }
};

// Values are 0xAARRGGBB, so the top byte must be ff for an opaque colour. For example, 0xff2a4fc0
// is opaque with red 42, green 79 and blue 192, while 0x00000000 in the table makes the text
// editor's shadow fully transparent.
constexpr juce::uint32 white = 0xffffffff;
constexpr juce::uint32 black = 0xff000000;
constexpr juce::uint32 dark_grey = 0xff555555;
constexpr juce::uint32 grey = 0xff808080;
constexpr juce::uint32 field_ground = 0xff101010;
constexpr juce::uint32 selection = 0xff2a4fc0;
} // namespace

const std::vector<LookAndFeel_Colour>& laf_colour_table()
{
    using namespace juce;
    // A function-local static is built on the first call, and the language makes that safe when
    // threads race for it. Plain auto copies the vector out of the temporary Colour_Rows, which
    // dies at the end of this statement; a reference to its rows would dangle.
    static const auto table = Colour_Rows{}
                                  .row(Slider::rotarySliderOutlineColourId, 0xff800080)
                                  .row(Slider::textBoxTextColourId, white)
                                  .row(Slider::textBoxBackgroundColourId, black)
                                  .row(Slider::trackColourId, 0xff404040)
                                  .row(TextButton::buttonColourId, 0xff303030)
                                  .row(TextButton::buttonOnColourId, 0xff60606f)
                                  .row(TextButton::textColourOffId, white)
                                  .row(TextButton::textColourOnId, white)
                                  .row(ComboBox::backgroundColourId, 0xff202020)
                                  .row(ComboBox::textColourId, white)
                                  .row(ComboBox::arrowColourId, white)
                                  .row(ComboBox::outlineColourId, dark_grey)
                                  .row(ComboBox::buttonColourId, dark_grey)
                                  .row(BubbleComponent::backgroundColourId, 0xff202020)
                                  .row(BubbleComponent::outlineColourId, white)
                                  .row(TooltipWindow::backgroundColourId, 0xff303030)
                                  .row(TooltipWindow::textColourId, white)
                                  .row(TooltipWindow::outlineColourId, white)
                                  .row(Label::textColourId, 0xfff0f8ff)
                                  .row(Label::backgroundWhenEditingColourId, white)
                                  .row(Label::textWhenEditingColourId, black)
                                  // Text fields, lists and the file dialogs: light text on
                                  // dark ground, whatever the toolkit's own defaults are.
                                  .row(TextEditor::backgroundColourId, field_ground)
                                  .row(TextEditor::textColourId, white)
                                  .row(TextEditor::highlightColourId, white)
                                  .row(TextEditor::highlightedTextColourId, black)
                                  .row(TextEditor::outlineColourId, grey)
                                  .row(TextEditor::focusedOutlineColourId, white)
                                  .row(TextEditor::shadowColourId, 0x00000000)
                                  .row(CaretComponent::caretColourId, white)
                                  .row(ListBox::backgroundColourId, field_ground)
                                  .row(ListBox::textColourId, white)
                                  .row(ListBox::outlineColourId, grey)
                                  .row(ScrollBar::thumbColourId, grey)
                                  .row(ScrollBar::trackColourId, field_ground)
                                  .row(FileChooserDialogBox::titleTextColourId, white)
                                  .row(DirectoryContentsDisplayComponent::textColourId, white)
                                  .row(DirectoryContentsDisplayComponent::highlightColourId, selection)
                                  .row(DirectoryContentsDisplayComponent::highlightedTextColourId, white)
                                  .row(FileBrowserComponent::currentPathBoxBackgroundColourId, field_ground)
                                  .row(FileBrowserComponent::currentPathBoxTextColourId, white)
                                  .row(FileBrowserComponent::currentPathBoxArrowColourId, white)
                                  .row(FileBrowserComponent::filenameBoxBackgroundColourId, field_ground)
                                  .row(FileBrowserComponent::filenameBoxTextColourId, white)
                                  .row(FileSearchPathListComponent::backgroundColourId, field_ground)
                                  .row(TreeView::backgroundColourId, dark_grey)
                                  .row(TreeView::linesColourId, grey)
                                  .row(TreeView::selectedItemBackgroundColourId, grey)
                                  .row(AlertWindow::backgroundColourId, 0xff181818)
                                  .row(AlertWindow::outlineColourId, white)
                                  .row(AlertWindow::textColourId, white)
                                  .row(ProgressBar::backgroundColourId, 0xff202020)
                                  .row(ProgressBar::foregroundColourId, 0xffff0000)
                                  .row(PopupMenu::backgroundColourId, 0xff181818)
                                  .row(PopupMenu::highlightedBackgroundColourId, selection)
                                  .row(PopupMenu::textColourId, white)
                                  .row(PopupMenu::highlightedTextColourId, white)
                                  .row(PopupMenu::headerTextColourId, white)
                                  .row(ToggleButton::tickColourId, white)
                                  .rows;
    return table;
}

void set_laf_colours(juce::LookAndFeel& laf)
{
    // Ids the table does not name keep whatever the look-and-feel's own constructor gave them.
    for (auto& row : laf_colour_table())
        laf.setColour(row.id, row.colour);
}

// The skin argument is ignored here, so each value gives the same stock V3 object. Ownership
// passes to the caller, which also accepts null.
std::unique_ptr<juce::LookAndFeel> AudioApp_Base::create_laf(int)
{
    return std::make_unique<juce::LookAndFeel_V3>();
}

juce::LookAndFeel* AudioApp_Base::init_laf()
{
    // Later calls return the first object, so pointers already handed out stay valid and a changed
    // skin setting has no effect on it.
    if (laf != nullptr)
        return laf.get();
    // With no engine there are no settings to read, and skin 0 is used.
    auto* engine = get_midi_processor();
    auto made = create_laf(engine != nullptr ? engine->get_settings().skin : 0);
    // laf is still empty at this point, so a later call tries again.
    if (made == nullptr)
        return nullptr;
    set_laf_colours(*made);
    const auto* global = nep_app::AppState::m_p_instance;
    // The default is left alone only when an AppState exists and its "tvcontrol" switch is on.
    // With no AppState the object is installed. In both cases it is kept and returned.
    if (!(global != nullptr && global->get_switch("tvcontrol")))
        juce::LookAndFeel::setDefaultLookAndFeel(made.get());
    // JUCE holds only a plain pointer to the default and does not own it. Moving the unique_ptr
    // leaves the object at the same address, so the pointer given above stays good for as long as
    // laf keeps it.
    laf = std::move(made);
    return laf.get();
}
} // namespace nep_audio_app
