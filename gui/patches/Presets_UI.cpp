/*
 * Builds the patch panel and holds the small services its other methods lean on. Both constructors
 * go through `construct()` to `init()`, which derives the bank figures, adds the children and
 * listens to them, then adapts captions, colours and long presses to the desktop or touch form.
 * Layout code reaches the children through `child()`, which turns a `Child` value into a
 * component. The name accessors share `name_lock`, while `post_command()` and `show_menu()` defer
 * work to the message loop and drop it once the panel is gone.
 */
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "app/Preset_Interface.h"

namespace nep_gui
{
namespace
{
constexpr juce::uint32 file_button_colour = 0xff404050;

/** The buttons from "Store" to "Init All" in the order they are added, then the ones after the
    label. */
struct Button_Row
{
    // A pointer to member names a button without belonging to a panel, so one constant table
    // serves every instance; `init()` resolves it with `this->*row.button`.
    MyTextButton Presets_UI::*button;
    const char* tooltip; // empty: none
};

// Init, Fetch and Upload get their tooltips from `set_use_banks()`, which `init()` calls after
// walking this table, so a text entered here for them would be replaced.
const Button_Row buttons_before_label[] = {
    { &Presets_UI::store_button, "Store/rename current patch" },
    { &Presets_UI::store_to_button, "Store/rename current patch" },
    { &Presets_UI::load_bank_button, "Load bank" },
    { &Presets_UI::save_bank_button, "Save bank" },
    { &Presets_UI::load_sysex_patch_button, "Load sysex patch" },
    { &Presets_UI::save_sysex_patch_button, "Save sysex patch" },
    { &Presets_UI::load_button, "Load patch" },
    { &Presets_UI::save_button, "Save patch" },
    { &Presets_UI::init_button, "" },
    { &Presets_UI::fetch_button, "" },
    { &Presets_UI::extract_sounds_button, "Extract sounds from patch" },
    { &Presets_UI::extract_pattern_button, "Extract pattern from patch" },
    { &Presets_UI::send_button, "Send patch to synth" },
    { &Presets_UI::next_button, "" },
    { &Presets_UI::prev_button, "" },
    { &Presets_UI::upload_button, "" },
    { &Presets_UI::load_sysex_bank_button, "Load sysex bank" },
    { &Presets_UI::save_sysex_bank_button, "Save sysex bank" },
    { &Presets_UI::audition_button, "" },
    { &Presets_UI::upload_all_button, "Upload all patches to synth" },
    { &Presets_UI::fetch_all_button, "Fetch all patches from synth" },
    { &Presets_UI::init_all_button, "Initialise patch" },
};

// The loop over this table reads only `button`; a tooltip entered here has no effect unless that
// loop is extended.
const Button_Row buttons_after_label[] = {
    { &Presets_UI::tablet_button, "" },
    { &Presets_UI::reload_button, "" },
    { &Presets_UI::backup_button, "" },
    { &Presets_UI::restore_button, "" },
};
} // namespace

// The store is asked only for its sizes and the pointer is not kept here. `viewer` is declared
// before the buttons and selectors, so these do not exist yet while its constructor runs with
// `*this`.
Presets_UI::Presets_UI(nep_app::Presets_Interface* store, bool)
    : UIComponent_Base(nullptr, "Presets_UI"), viewer(*this, store != nullptr ? store->get_max_size() : -1)
{
    // Without a store all three figures are -1: `init()` then turns bank mode off, since -1 is
    // below 2, and gets -1 / -1 = 1 preset per bank.
    if (store != nullptr)
        construct(store->get_max_size(), store->get_num_banks(), store->get_num_write_banks());
    else
        construct(-1, -1, -1);
}

// The two unnamed numbers are ignored. The panel has one bank, so `presets_per_bank` equals
// `total` and no bank selector is added.
Presets_UI::Presets_UI(int total, int, int, bool)
    : UIComponent_Base(nullptr, "Presets_UI"), viewer(*this, total)
{
    construct(total, 1, 1);
}

// Both pointers start null, so a panel that never registered has nothing to undo. A pointer that
// is set must still refer to a living object here.
Presets_UI::~Presets_UI()
{
    if (sysex_listened != nullptr)
        sysex_listened->remove_listener(this);
    if (params_listened != nullptr)
        params_listened->remove_listener(this);
}

void Presets_UI::construct(int total, int banks, int write_banks)
{
    init(total, banks, write_banks);
}

bool Presets_UI::mobile() const
{
    return nep_app::AppState::m_phone || nep_app::AppState::m_tablet;
}

void Presets_UI::init(int total, int banks, int write_banks, bool)
{
    num_banks = banks;
    num_write_banks = write_banks;
    use_banks_requested = true;
    use_banks = banks >= 2;
    // Integer division drops a remainder: 128 slots in 4 banks give 32 each, and so do 130. Zero
    // banks are caught first, as dividing by zero is undefined.
    presets_per_bank = banks == 0 ? 0 : total / banks;

    const bool touch = mobile();
    const bool phone = nep_app::AppState::m_phone;

    preset_selector.setVisible(true);
    addAndMakeVisible(preset_selector);
    preset_selector.addListener(this);

    for (const auto& row : buttons_before_label)
    {
        auto& b = this->*row.button;
        addAndMakeVisible(b);
        if (*row.tooltip != 0)
            b.setTooltip(juce::translate(row.tooltip));
        b.addListener(this);
    }
    addAndMakeVisible(patch_number_label);
    for (const auto& row : buttons_after_label)
    {
        auto& b = this->*row.button;
        addAndMakeVisible(b);
        b.addListener(this);
    }
    if (touch)
    {
        load_bank_button.setButtonText("Load");
        save_bank_button.setButtonText("Save");
    }

    for (auto* b : { &store_to_button, &store_button })
        b->setColour(juce::TextButton::buttonOnColourId, juce::Colours::aliceblue);

    // Must come before the bank tests further down, which read the `use_banks` value this call
    // leaves behind.
    set_use_banks(use_banks);

    auto* app_state = nep_app::AppState::m_p_instance;
    if (app_state != nullptr && app_state->get_switch("presets_xml_folder"))
    {
        load_bank_button.command_text = "Load Folder";
        save_bank_button.command_text = "Save Folder";
        if (!touch)
            for (auto* b : { &load_bank_button, &save_bank_button })
                b->setColour(juce::TextButton::buttonColourId, juce::Colour(file_button_colour));
        // The texts end there, with no closing parenthesis.
        load_bank_button.setTooltip(juce::translate("Load bank (CMD for load folder"));
        save_bank_button.setTooltip(juce::translate("Save bank (CMD for save folder"));
    }

    extract_sounds_button.shift_text = "Extract All Sounds";
    if (!touch)
        extract_sounds_button.setColour(juce::TextButton::buttonColourId, juce::Colour(file_button_colour));

    for (auto* b : { &save_bank_button, &save_sysex_bank_button })
        b->setColour(juce::TextButton::textColourOffId, juce::Colours::white);

    addAndMakeVisible(upload_patch_selector);
    // `addChildComponent` does not make the child visible, so unlike the patch selector beside it
    // this one waits for other code to show it.
    addChildComponent(upload_bank_selector);

    if (touch)
    {
        // Touch forms hide Store To and give Store a long press instead. The forwarder is a member
        // of the panel and passes the press to `long_press_clicked()`.
        store_to_button.setVisible(false);
        store_button.long_press_listener = &long_press_forwarder;
        store_button.long_press_enabled = true;
        addChildComponent(viewer);
        if (!presets_use_tablet_browser)
        {
            load_bank_button.setClickingTogglesState(true);
            load_bank_button.setColour(juce::TextButton::textColourOnId, juce::Colours::azure);
        }
        if (phone)
            upload_all_button.setButtonText("Upld All");
        // The long press on the three "All" buttons is enabled only with at least two banks.
        if (use_banks)
            for (auto* b : { &upload_all_button, &fetch_all_button, &init_all_button })
            {
                b->long_press_listener = &long_press_forwarder;
                b->long_press_enabled = true;
            }
    }

    // With fewer than two banks the selector gets no parent here, yet `child()` still returns its
    // address.
    if (use_banks)
    {
        addAndMakeVisible(bank_selector);
        bank_selector.addListener(this);
    }
}

// Changes flags and tooltips only: it neither adds the bank selector nor lays the panel out again.
// The `true` that `init()` first puts in `use_banks_requested` therefore lasts only until this
// call.
void Presets_UI::set_use_banks(bool banks, bool)
{
    use_banks_requested = banks;
    use_banks = banks;
    init_button.setTooltip(juce::translate("Init patches"));
    fetch_button.setTooltip(juce::translate("Fetch patches"));
    upload_button.setTooltip(juce::translate("Upload patches"));
}

void Presets_UI::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void Presets_UI::resized()
{
    perform_flex_layout();
}

// A non-null result does not mean the component is on screen or has a parent: `viewer`, for one,
// is added by `init()` only on touch forms. There is no `default`, so compilers can warn when a
// new `Child` value lacks a case.
juce::Component* Presets_UI::child(Child c)
{
    switch (c)
    {
    case Child::preset_selector:
        return &preset_selector;
    case Child::store:
        return &store_button;
    case Child::store_to:
        return &store_to_button;
    case Child::load_bank:
        return &load_bank_button;
    case Child::save_bank:
        return &save_bank_button;
    case Child::load_sysex_patch:
        return &load_sysex_patch_button;
    case Child::save_sysex_patch:
        return &save_sysex_patch_button;
    case Child::load:
        return &load_button;
    case Child::save:
        return &save_button;
    case Child::init:
        return &init_button;
    case Child::fetch:
        return &fetch_button;
    case Child::extract_sounds:
        return &extract_sounds_button;
    case Child::extract_pattern:
        return &extract_pattern_button;
    case Child::next:
        return &next_button;
    case Child::prev:
        return &prev_button;
    case Child::upload:
        return &upload_button;
    case Child::send:
        return &send_button;
    case Child::load_sysex_bank:
        return &load_sysex_bank_button;
    case Child::save_sysex_bank:
        return &save_sysex_bank_button;
    case Child::audition:
        return &audition_button;
    case Child::upload_all:
        return &upload_all_button;
    case Child::fetch_all:
        return &fetch_all_button;
    case Child::init_all:
        return &init_all_button;
    case Child::patch_number_label:
        return &patch_number_label;
    case Child::tablet:
        return &tablet_button;
    case Child::reload:
        return &reload_button;
    case Child::backup:
        return &backup_button;
    case Child::restore:
        return &restore_button;
    case Child::bank_selector:
        return &bank_selector;
    case Child::upload_patch_selector:
        return &upload_patch_selector;
    case Child::upload_bank_selector:
        return &upload_bank_selector;
    case Child::viewer:
        return &viewer;
    // Neither value has a component, so callers must be ready for null.
    case Child::gap:
    case Child::count:
        break;
    }
    return nullptr;
}

// The returned copy is made before `hold` releases the lock, so the caller can use it without
// locking.
juce::String Presets_UI::get_current_name() const
{
    const juce::ScopedLock hold(name_lock);
    return current_name;
}

void Presets_UI::set_current_name(const juce::String& name, bool of_slot)
{
    // A juce::String assignment is not atomic; the MIDI input thread writes it too.
    const juce::ScopedLock hold(name_lock);
    current_name = name;
    // Set under the same lock as the name, so a reader holding it never pairs a new name with the
    // old flag.
    name_of_slot = of_slot;
}

// The caller must be sure the panel exists during this call, since the watch is taken from it
// here. Later the raw `this` is used only after the watch proves that the panel still lives.
void Presets_UI::post_command(int command)
{
    auto watch = alive.watch();
    juce::MessageManager::callAsync([this, watch, command] {
        if (!watch.expired())
            handleCommandMessage(command);
    });
}

// A menu dismissed without a choice reports 0, which is passed on, so `chosen` must treat 0 as
// nothing picked.
void Presets_UI::show_menu(juce::PopupMenu menu, std::function<void(int)> chosen)
{
    auto watch = alive.watch();
    menu.showMenuAsync(juce::PopupMenu::Options(), [watch, chosen](int result) {
        // The menu's window goes right after this call; what the choice opens comes after it.
        juce::MessageManager::callAsync([watch, chosen, result] {
            // Tested in the inner call because the panel can go between the two turns of the loop.
            // An empty `chosen` is skipped, as calling it would throw.
            if (!watch.expired() && chosen)
                chosen(result);
        });
    });
}
} // namespace nep_gui
