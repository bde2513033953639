// The colour scheme every edition's look-and-feel gets, and its installation.
#include "app/AudioAppLookAndFeel.h"
#include "app/AudioApp_Base.h"
#include "derid/DeridAudioProcessor.h"
#include "gui/widgets/LookAndFeel.h"
#include "support/Contrast.h"
#include "support/ProcessorAs.h"

#include <gtest/gtest.h>

// Checks the installed look-and-feel against a second, handwritten copy of the colour table. Each
// row is a JUCE colour id and an ARGB value with alpha first, so 0xff2a4fc0 is opaque and
// 0x00000000 fully transparent. A colour changed in the application has to be changed here too.
TEST(LookAndFeelColours, AllRowsAfterInit)
{
    // Identifier and colour of each row, as JUCE numbers them.
    const std::pair<int, juce::uint32> rows[] = {
        { 0x1001312, 0xff800080 }, { 0x1001400, 0xffffffff }, { 0x1001500, 0xff000000 },
        { 0x1001310, 0xff404040 }, { 0x1000100, 0xff303030 }, { 0x1000101, 0xff60606f },
        { 0x1000102, 0xffffffff }, { 0x1000103, 0xffffffff }, { 0x1000b00, 0xff202020 },
        { 0x1000a00, 0xffffffff }, { 0x1000e00, 0xffffffff }, { 0x1000c00, 0xff555555 },
        { 0x1000d00, 0xff555555 }, { 0x1000af0, 0xff202020 }, { 0x1000af1, 0xffffffff },
        { 0x1001b00, 0xff303030 }, { 0x1001c00, 0xffffffff }, { 0x1001c10, 0xffffffff },
        { 0x1000281, 0xfff0f8ff }, { 0x1000283, 0xffffffff }, { 0x1000284, 0xff000000 },
        { 0x1000200, 0xff101010 }, { 0x1000201, 0xffffffff }, { 0x1000202, 0xffffffff },
        { 0x1000203, 0xff000000 }, { 0x1000205, 0xff808080 }, { 0x1000206, 0xffffffff },
        { 0x1000207, 0x00000000 }, { 0x1000204, 0xffffffff }, { 0x1002800, 0xff101010 },
        { 0x1002820, 0xffffffff }, { 0x1002810, 0xff808080 }, { 0x1000400, 0xff808080 },
        { 0x1000401, 0xff101010 }, { 0x1000850, 0xffffffff }, { 0x1000541, 0xffffffff },
        { 0x1000540, 0xff2a4fc0 }, { 0x1000542, 0xffffffff }, { 0x1000640, 0xff101010 },
        { 0x1000641, 0xffffffff }, { 0x1000642, 0xffffffff }, { 0x1000643, 0xff101010 },
        { 0x1000644, 0xffffffff }, { 0x1004100, 0xff101010 }, { 0x1000500, 0xff555555 },
        { 0x1000501, 0xff808080 }, { 0x1000503, 0xff808080 }, { 0x1001800, 0xff181818 },
        { 0x1001820, 0xffffffff }, { 0x1001810, 0xffffffff }, { 0x1001900, 0xff202020 },
        { 0x1001a00, 0xffff0000 }, { 0x1000700, 0xff181818 }, { 0x1000900, 0xff2a4fc0 },
        { 0x1000600, 0xffffffff }, { 0x1000800, 0xffffffff }, { 0x1000601, 0xffffffff },
        { 0x1006502, 0xffffffff },
    };
    // The loop below looks up only the ids listed here, so a row added to the application's table
    // alone would go unnoticed without this comparison of sizes.
    ASSERT_EQ(nep_audio_app::laf_colour_table().size(), std::size(rows));

    // JUCE's AudioProcessor constructor picks up this type, so it has to be set before the
    // processor is made. It is put back to Undefined straight afterwards, or later processors
    // could take it over.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<nep_tv::Derid::AudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    auto* app = processor->get_app();
    auto* laf = app->init_laf();
    ASSERT_NE(laf, nullptr);
    EXPECT_NE(dynamic_cast<nep_gui::TonvaneLookAndFeel*>(laf), nullptr);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), laf);
    for (auto [id, argb] : rows)
    {
        // Both checks are needed. JUCE's findColour answers opaque black for an id that was never
        // set, so a missing row that expects 0xff000000, such as 0x1001500, would pass on its
        // colour alone.
        EXPECT_TRUE(laf->isColourSpecified(id)) << std::hex << id;
        EXPECT_EQ(laf->findColour(id).getARGB(), argb) << std::hex << id;
    }
    // Ties the bare numbers to JUCE's own name: this constant is id 0x1000900 in the rows above.
    EXPECT_EQ(laf->findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff2a4fc0u);

    // A second call keeps the one look-and-feel; closing the application uninstalls it first.
    EXPECT_EQ(app->init_laf(), laf);
    // The laf pointer must not be used after this line, which is why the check below asks JUCE for
    // its current default instead. JUCE would otherwise keep drawing with a deleted object.
    processor.reset();
    EXPECT_EQ(dynamic_cast<nep_gui::TonvaneLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()),
              nullptr);
}

TEST(LookAndFeelColours, TextStandsOutFromItsGroundInFieldsListsFileDialogsMenusAndAlerts)
{
    using namespace juce;
    using tonvane_test::luminance;
    // A plain JUCE look-and-feel is enough, since set_laf_colours fills whatever object it is
    // given; no application has to be started.
    juce::LookAndFeel_V3 laf;
    nep_audio_app::set_laf_colours(laf);
    // The ground is the colour that lies behind the text on screen, which may belong to another
    // component: file names are drawn over a list's background, and a label in a dialog over the
    // alert window's.
    const struct
    {
        const char* what;
        int text, ground;
    } pairs[] = {
        { "text field", TextEditor::textColourId, TextEditor::backgroundColourId },
        { "selected text", TextEditor::highlightedTextColourId, TextEditor::highlightColourId },
        { "list", ListBox::textColourId, ListBox::backgroundColourId },
        { "file list", DirectoryContentsDisplayComponent::textColourId, ListBox::backgroundColourId },
        { "picked file", DirectoryContentsDisplayComponent::highlightedTextColourId,
          DirectoryContentsDisplayComponent::highlightColourId },
        { "folder tree", DirectoryContentsDisplayComponent::textColourId, TreeView::backgroundColourId },
        { "path box", FileBrowserComponent::currentPathBoxTextColourId,
          FileBrowserComponent::currentPathBoxBackgroundColourId },
        { "file name box", FileBrowserComponent::filenameBoxTextColourId,
          FileBrowserComponent::filenameBoxBackgroundColourId },
        { "file dialog title", FileChooserDialogBox::titleTextColourId, AlertWindow::backgroundColourId },
        { "label in a dialog", Label::textColourId, AlertWindow::backgroundColourId },
        { "menu", PopupMenu::textColourId, PopupMenu::backgroundColourId },
        { "menu item under the mouse", PopupMenu::highlightedTextColourId,
          PopupMenu::highlightedBackgroundColourId },
        { "alert", AlertWindow::textColourId, AlertWindow::backgroundColourId },
    };
    // The absolute difference allows either direction: a text field has white on 0xff101010, while
    // selected text is black on white. The name of the pair is printed on failure, as the colours
    // alone would not tell which one it was.
    for (const auto& p : pairs)
        EXPECT_GE(std::abs(luminance(laf.findColour(p.text)) - luminance(laf.findColour(p.ground))), 0.4f)
            << p.what;
}
