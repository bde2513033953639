// The patch panel's Load and Save menus and the bank file operations behind them.
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/gui/DeridMainGUI.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"
#include "support/DeridAppStart.h"
#include "support/FileTestSupport.h"
#include "support/MenuItems.h"
#include "support/MessageLoop.h"
#include "support/PresetFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSysexProcessor.h"

#include <gtest/gtest.h>

using nep_gui::Presets_UI;
using tonvane_test::drain_messages;
using tonvane_test::menu_lines;
using tonvane_test::ScriptedDialogs;
using Bytes = std::vector<juce::uint8>;
using Kind = ScriptedDialogs::Kind;

namespace
{
// Runs the panel on the app's full store of eight banks, with the options a test passes in, inside
// a plain main window. The app is declared first because the window and the panel take pointers
// from it while they are built, and it is destroyed last.
struct Synth_Store_Rig
{
    explicit Synth_Store_Rig(const Presets_UI::Options& o)
    {
        app->get_app_state()->set_setting("show_sub_panel", false, false);
        window.setSize(1000, 700);
        window.addAndMakeVisible(panel);
        panel.setBounds(0, 0, 300, 200);
        panel.set_presets(nullptr, true, app->get_presets(), 0, o);
    }

    std::unique_ptr<nep_tv::Derid::App> app = tonvane_test::start_without_processor(true);
    nep_gui::MainGUI_Base window{ app.get(), {}, "Test" };
    Presets_UI panel{ app->get_presets() };
};

/** The expected lines of a bank sub-menu of the eight banks A..H. */
std::vector<juce::String> bank_lines(const juce::String& text, int base, bool with_all = false)
{
    // The sub-menu's own line ends in ">", and each entry is written as path=id. With the text
    // "Load Bank..." and base 100 the list starts with "Load Bank...>" and runs from "Load
    // Bank.../Bank A=100" to "Load Bank.../Bank H=107".
    std::vector<juce::String> out{ text + ">" };
    if (with_all)
        out.push_back(text + "/All=" + juce::String(base));
    const int first = base + (with_all ? 1 : 0);
    for (int b = 0; b < 8; ++b)
        out.push_back(text + "/Bank " + juce::String::charToString((juce::juce_wchar)('A' + b)) + "=" +
                      juce::String(first + b));
    return out;
}

// Flattens the blocks into one list in the order given, so an expected menu can be written group
// by group and still be compared line by line, position included.
std::vector<juce::String> joined(std::initializer_list<std::vector<juce::String>> parts)
{
    std::vector<juce::String> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
} // namespace

TEST(PresetsUIFiles, MenusOfTheEditionsMainPanel)
{
    auto app = tonvane_test::start_without_processor(true);
    // The options come from the edition's own main window code, which needs a running app. The rig
    // then starts a second app for its panel, and both stay alive until the test ends.
    auto o = nep_tv::Derid::MainGUI::make_patch_options(app.get());
    Synth_Store_Rig r(o);
    // The ids carry the choice: 1 is the single patch, and each group of banks starts at its own
    // hundred with the bank index added. Id 203, for example, is the Derid bank entry for bank D.
    // A lone "-" is a separator.
    EXPECT_EQ(menu_lines(r.panel.build_load_menu()), joined({ { "Load Patch...=1", "-" },
                                                              bank_lines("Load Bank...", 100),
                                                              bank_lines("Load Derid Bank...", 200),
                                                              { "-" },
                                                              bank_lines("Load Folder...", 300) }));
    EXPECT_EQ(menu_lines(r.panel.build_save_menu()), joined({ { "Save Patch...=1", "-" },
                                                              bank_lines("Save Bank...", 100),
                                                              bank_lines("Save Derid Bank...", 200),
                                                              { "-" },
                                                              bank_lines("Save Folder...", 300) }));
}

TEST(PresetsUIFiles, MenusWithSysexFilesAndExtraEntries)
{
    Presets_UI::Options o;
    // The last argument chooses the place: true puts the entry in the top group before the first
    // separator, false puts it at the end behind a separator of its own. Ids start at 1000 in the
    // order of adding, so the two load entries get 1000 and 1001.
    o.add_load_item(
        "Top Load", [] {}, true);
    o.add_load_item(
        "End Load", [] {}, false);
    // Save entries are numbered separately from load entries, so this one is 1000 again. The id
    // has a meaning only together with the menu it came from.
    o.add_save_item(
        "End Save", [] {}, false);
    Synth_Store_Rig r(o);
    EXPECT_EQ(menu_lines(r.panel.build_load_menu()),
              joined({ { "Load Patch...=1", "Load Sysex Patch...=2", "Top Load=1000", "-" },
                       bank_lines("Load Bank...", 100),
                       bank_lines("Load Sysex Bank...", 200),
                       { "-" },
                       bank_lines("Load Folder...", 300),
                       bank_lines("Load Sysex Folder...", 400),
                       { "-", "End Load=1001" } }));
    EXPECT_EQ(menu_lines(r.panel.build_save_menu()),
              joined({ { "Save Patch...=1", "Save Sysex Patch...=2", "-" },
                       bank_lines("Save Bank...", 100),
                       bank_lines("Save Sysex Bank...", 200),
                       { "-" },
                       bank_lines("Save Folder...", 300),
                       bank_lines("Save Sysex Folder...", 400),
                       { "-", "End Save=1000" } }));

    // Without SysEx bank saving the SysEx bank and folder entries go; tuning texts.
    o.has_sysex_bank_save = false;
    o.tuning_mode = true;
    o.has_load_patch_item = false;
    o.has_load_folder_item = false;
    // The same options object is used again, so the extra entries have to be removed here or they
    // would appear in the second pair of menus.
    o.load_items.clear();
    o.save_items.clear();
    // Replaces the options of the existing panel. The menus are built afresh on each call and must
    // follow the new values.
    r.panel.set_presets(nullptr, false, r.app->get_presets(), 0, o);
    // Ids stay fixed when entries are missing: without the plain patch and folder entries the
    // SysEx ones are still 2 and 400. Switching off SysEx bank saving leaves the SysEx bank and
    // folder entries of this load menu in place.
    EXPECT_EQ(menu_lines(r.panel.build_load_menu()), joined({ { "Load Sysex Patch...=2", "-" },
                                                              bank_lines("Load All Tables...", 100),
                                                              bank_lines("Load Sysex Bank...", 200),
                                                              { "-" },
                                                              bank_lines("Load Sysex Folder...", 400) }));
    // Tuning mode changes the wording for a single patch and for a bank, but not for the folder
    // entries.
    EXPECT_EQ(menu_lines(r.panel.build_save_menu()),
              joined({ { "Save Table...=1", "Save Sysex Patch...=2", "-" },
                       bank_lines("Save All Tables...", 100),
                       { "-" },
                       bank_lines("Save Folder...", 300) }));
}

TEST(PresetsUIFiles, HostSaverAllEntryAndChoices)
{
    // The callbacks below capture these vectors by reference. They are declared before the rig so
    // that they outlive the panel that holds the callbacks.
    std::vector<int> saved, loaded;
    Presets_UI::Options o;
    o.has_sysex_files = false;
    // The panel adds the dots itself: this text appears in the menu as "Save Own Bank...".
    o.custom_bank_save_text = "Save Own Bank";
    // This flag gives the saver a sub-menu with an All entry at 200, which moves bank A to 201.
    // The loader's flag is off, so its menu has one plain entry at 200.
    o.custom_bank_save_flag = true;
    o.custom_bank_saver = [&saved](nep_midi::Presets*, int bank) {
        saved.push_back(bank);
        return true;
    };
    o.custom_bank_load_text = "Load Own Bank";
    o.custom_bank_load_flag = false;
    o.custom_bank_loader = [&loaded](nep_midi::Presets*, int bank) {
        loaded.push_back(bank);
        return true;
    };
    int extra = 0;
    o.add_save_item(
        "Extra", [&extra] { ++extra; }, false);
    Synth_Store_Rig r(o);
    const auto save = r.panel.build_save_menu();
    EXPECT_EQ(tonvane_test::menu_line_with_id(save, 200), "Save Own Bank.../All=200");
    EXPECT_EQ(tonvane_test::menu_line_with_id(save, 201), "Save Own Bank.../Bank A=201");
    EXPECT_EQ(tonvane_test::menu_line_with_id(r.panel.build_load_menu(), 200), "Load Own Bank...=200");

    struct Case
    {
        int id;
        int bank;
    };
    // The bank passed on is the id minus 201: the All entry 200 gives -1 for every bank, 201 gives
    // bank A as 0 and 208 gives bank H as 7.
    for (auto c : { Case{ 200, -1 }, Case{ 201, 0 }, Case{ 208, 7 } })
    {
        saved.clear();
        r.panel.save_menu_chosen(c.id);
        // There is no drain before this check, so the saver has to run within save_menu_chosen.
        ASSERT_EQ(saved.size(), 1u) << c.id;
        EXPECT_EQ(saved[0], c.bank) << c.id;
    }
    r.panel.save_menu_chosen(1000);
    EXPECT_EQ(extra, 1);
    // A JUCE popup menu returns 0 when it is dismissed without a choice. Nothing may run then, so
    // the vector still holds the single entry from the last case.
    r.panel.save_menu_chosen(0);
    EXPECT_EQ(saved.size(), 1u);

    r.panel.load_menu_chosen(200);
    drain_messages();
    // The loader's plain entry passes bank 0, not the -1 that stands for all banks on the saver's
    // side, although both have id 200.
    EXPECT_EQ(loaded, std::vector<int>{ 0 });
}

TEST(PresetsUIFiles, OneBankStoreHasPlainEntries)
{
    ScriptedDialogs dialogs;
    tonvane_test::Preset_Fixture f;
    // One bank of four slots. With a single bank there is nothing to choose, so each sub-menu
    // shrinks to one entry.
    auto set = f.make_set(1, 4);
    Presets_UI panel(set.get());
    // The panel runs here without an app or a main window: the first argument is null and the MIDI
    // side comes from the fixture. The qualified name selects the base class's init.
    panel.UIComponent_Base::init(nullptr, &f.midi);
    panel.set_presets(nullptr, true, set.get(), 0, Presets_UI::Options());
    // The plain entries keep the base ids 100 to 400, the same ids bank A has in a store with
    // several banks.
    EXPECT_EQ(menu_lines(panel.build_load_menu()),
              (std::vector<juce::String>{ "Load Patch...=1", "Load Sysex Patch...=2", "-", "Load Bank...=100",
                                          "Load Sysex Bank...=200", "-", "Load Folder...=300",
                                          "Load Sysex Folder...=400" }));
    EXPECT_EQ(menu_lines(panel.build_save_menu()),
              (std::vector<juce::String>{ "Save Patch...=1", "Save Sysex Patch...=2", "-", "Save Bank...=100",
                                          "Save Sysex Bank...=200", "-", "Save Folder...=300",
                                          "Save Sysex Folder...=400" }));
}

namespace
{
constexpr int payload_size = 64;
constexpr int file_image_size = payload_size + 1; // the image, then F7

/** The SysEx layer saves a slot as its image followed by F7. */
struct Saving_Sysex : tonvane_test::Test_Sysex_Processor
{
    using Test_Sysex_Processor::Test_Sysex_Processor;
    Bytes get_preset_sysex_save_data(const juce::uint8* payload, int, bool, int& length) override
    {
        length = -1;
        // Copies a fixed 64 bytes whatever the caller holds, so the store has to be made with
        // payload_size as its image size.
        Bytes b(payload, payload + payload_size);
        b.push_back(0xF7);
        return b;
    }
};

/** One slot as a bank file holds it: a 64-byte image whose bytes 5 to 21 are the name padded
    with blanks, the other bytes a 7-bit pattern of the slot, then F7. */
Bytes file_image(int slot, const juce::String& name)
{
    Bytes b((size_t) file_image_size);
    // The mask keeps each byte below 0x80, so F7 can appear only as the end mark. Slot 1 at byte
    // 40 gives 120 + 7 = 127, and slot 2 at the same byte gives 134, which wraps to 6. The pattern
    // differs between neighbouring slots, so a slot loaded into the wrong place would show.
    for (int i = 0; i < payload_size; ++i)
        b[(size_t) i] = (juce::uint8)((i * 3 + slot * 7) & 0x7F);
    // Overwrites the pattern in the name field. A name longer than 17 characters is cut and a
    // shorter one is filled with blanks.
    for (int i = 0; i < 17; ++i)
        b[(size_t) (5 + i)] = i < name.length() ? (juce::uint8) name[i] : (juce::uint8) ' ';
    b[(size_t) payload_size] = 0xF7;
    return b;
}
} // namespace

// Follows one bank through a full round trip: a file of three banks is written, its third part is
// loaded into bank C through the menu, the names are checked in the panel, and the bank is saved
// to a second file that must equal that part of the first.
TEST(PresetsUIFiles, SysexBankIntoBankCAndBackByteForByte)
{
    ScriptedDialogs dialogs;
    tonvane_test::Preset_Fixture f;
    Saving_Sysex sysex(&f.midi);
    // The final comparison covers the bytes outside the name as well, so these have to survive the
    // load unchanged.
    sysex.keep_uncovered_bytes = true;
    f.midi.set_sysex_processor(&sysex);
    // Three banks of four slots, 12 in all, with an image size that matches what Saving_Sysex
    // copies.
    auto set = f.make_set(3, 4, "DeridPatches", payload_size);

    juce::Component host;
    host.setSize(800, 600);
    Presets_UI panel(set.get());
    host.addAndMakeVisible(panel);
    panel.setBounds(0, 0, 300, 200);
    panel.UIComponent_Base::init(nullptr, &f.midi);
    panel.set_presets(nullptr, true, set.get(), 0, Presets_UI::Options());

    // A bank file holds every slot of the store back to back.
    Bytes bank;
    // Twelve images of 65 bytes make a file of 780 bytes. Names count from one, so slot 8, the
    // first of bank C, is "Sound 9".
    for (int slot = 0; slot < 12; ++slot)
    {
        const auto one = file_image(slot, "Sound " + juce::String(slot + 1));
        bank.insert(bank.end(), one.begin(), one.end());
    }
    const auto in = tonvane_test::write_bytes("three banks.syx", bank);

    EXPECT_EQ(tonvane_test::menu_line_with_id(panel.build_load_menu(), 202), "Load Sysex Bank.../Bank C=202");
    // Both answers have to be queued before the menu choice, since the dialogs take them as they
    // open: first the file, then the question.
    dialogs.push_files({ in });
    dialogs.push_button(0); // the load question: Ok
    // The id is 200 for the SysEx bank group plus 2 for bank C.
    panel.load_menu_chosen(202);
    drain_messages();
    ASSERT_GE(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[0].file_request.title, "Load Sysex Bank");
    EXPECT_EQ(dialogs.requests()[1].message, "Load three banks.syx into bank C?");

    // The names show in the panel once bank C is chosen.
    panel.bank_selector.setSelectedItemIndex(2, juce::sendNotificationSync);
    drain_messages();
    ASSERT_EQ(panel.preset_selector.getNumItems(), 4);
    // Bank C holds slots 8 to 11, so the four items must end in Sound 9 to Sound 12.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(panel.preset_selector.getItemText(i).endsWith(": Sound " + juce::String(9 + i)))
            << panel.preset_selector.getItemText(i);

    // Saved back as a SysEx bank: bank C's part of the input, byte for byte.
    EXPECT_EQ(tonvane_test::menu_line_with_id(panel.build_save_menu(), 202), "Save Sysex Bank.../Bank C=202");
    const auto out = tonvane_test::test_folder().getChildFile("bank c.syx");
    dialogs.push_files({ out });
    panel.save_menu_chosen(202);
    drain_messages();
    // The fixture's MIDI object holds a pointer to sysex, which is declared later and therefore
    // destroyed first. The pointer is taken back while both still exist.
    f.midi.set_sysex_processor(nullptr);
    juce::MemoryBlock written;
    ASSERT_TRUE(out.loadFileAsData(written));
    // Slots 8 to 11 of the input, which is bytes 520 up to 780: 260 bytes with an F7 after each
    // image.
    const Bytes expected(bank.begin() + 8 * file_image_size, bank.begin() + 12 * file_image_size);
    const auto* data = static_cast<const juce::uint8*>(written.getData());
    EXPECT_EQ(Bytes(data, data + written.getSize()), expected);
}

TEST(PresetsUIFiles, CancelledChooserChangesNothing)
{
    ScriptedDialogs dialogs;
    tonvane_test::Preset_Fixture f;
    auto set = f.make_set(3, 4, "DeridPatches", payload_size);
    Presets_UI panel(set.get());
    panel.UIComponent_Base::init(nullptr, &f.midi);
    panel.set_presets(nullptr, true, set.get(), 0, Presets_UI::Options());
    const auto before = panel.preset_selector.getItemText(0);
    dialogs.push_cancel_files();
    panel.load_menu_chosen(201);
    drain_messages();
    // The cancel ends the operation before the load question, so no question may have been
    // recorded.
    EXPECT_EQ(dialogs.count(Kind::ask), 0);
    EXPECT_EQ(panel.preset_selector.getItemText(0), before);
    EXPECT_EQ(set->get(0, false, false, false)->get_name(), "Init");
}
