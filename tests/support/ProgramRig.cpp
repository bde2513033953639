#include "support/ProgramRig.h"
#include "support/WindowManagerAtoms.h"

#include "app/AppState.h"
#include "app/SkinImages.h"
#include "app/UserFolders.h"
#include "derid/DeridPreset.h"
#include "gui/main/StatusBar.h"
#include "gui/panels/LabeledControl.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/patches/PresetBrowser.h"
#include "gui/patches/Presets_UI.h"
#include "gui/perform/MorphControls.h"
#include "gui/perform/PerformControls.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/Radio.h"
#include "midi/db/BrowserDB.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"
#include "support/ProcessorAs.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace tonvane_test
{
namespace
{
constexpr const char* synth_port_name = "VURARAZEVI DR";

/** The desktop window the standalone holder puts the editor shell in: it follows the shell's
    size, as the holder's window does. */
class Holder_Window : public juce::ResizableWindow
{
public:
    explicit Holder_Window(juce::AudioProcessorEditor* editor)
        : juce::ResizableWindow("Tonvane-Derid", juce::Colours::black, true)
    {
        setContentOwned(editor, true);
        // The X server's word that the window has the focus can come after the first scripted
        // click: then the window leaves the focus where the click put it.
        setWantsKeyboardFocus(false);
        setTopLeftPosition(0, 0);
        setVisible(true);
    }
};

juce::AccessibilityHandler* handler_of(juce::Component& c)
{
    return c.getAccessibilityHandler();
}

bool is_menu_window(juce::Component& c)
{
    auto* h = handler_of(c);
    return h != nullptr && h->getRole() == juce::AccessibilityRole::popupMenu && c.isShowing();
}

//==============================================================================================
// Prepared homes. A first start writes a file for each of the 1,024 slots; a test that is not
// about the first start begins with the files one such start wrote, kept once per build of the
// test executable beside the test homes and linked (or copied) into each new home.

constexpr const char* slot_template_prefix = "tonvane-slots-";

juce::File slot_template()
{
    auto* home = TestHome::current();
    if (home == nullptr)
        return {};
    const auto exe = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto build = juce::String::toHexString(exe.getFullPathName().hashCode64());
    return home->folder().getParentDirectory().getChildFile(
        slot_template_prefix + build + "-" + juce::String::toHexString(exe.getLastModificationTime().toMilliseconds()));
}

/** A hard link where the file system allows one, else a copy. The program never writes into a
    slot file in place (it writes a new file and moves it over), so a link is never changed. */
bool link_or_copy(const juce::File& from, const juce::File& to)
{
    return ::link(from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0 || from.copyFileTo(to);
}

/** Whether a start with these options writes the slot files of the plain edition. */
bool plain_start(const Program::Options& o)
{
    return o.edition.empty() && !o.edition_options && o.switches.empty() && !o.plugin;
}

/** Gives the home the kept slot files; false when there are none (yet). */
bool prepare_home()
{
    const auto from = slot_template();
    if (!from.isDirectory())
        return false;
    const auto home = nep_app::UserFolders::home();
    for (const auto& file : from.findChildFiles(juce::File::findFiles, true, "*"))
    {
        const auto to = home.getChildFile(file.getRelativePathFrom(from));
        if (to.exists())
            return false;
        if (!to.getParentDirectory().createDirectory() || !link_or_copy(file, to))
            return false; // the start writes what is missing
    }
    return true;
}

/** Keeps the slot files this first start wrote for the starts after it. */
void keep_slot_files(nep_tv::Derid::App& app)
{
    const auto to = slot_template();
    auto* set = app.get_presets();
    if (to == juce::File() || to.exists() || set == nullptr || app.get_storage_root().isEmpty())
        return;
    app.wait_for_slot_files();
    const auto home = nep_app::UserFolders::home();
    const auto folder = juce::File(app.get_storage_root()).getChildFile(set->folder_word);
    const auto files = folder.findChildFiles(juce::File::findFiles, false, "*.xml");
    if (!folder.isAChildOf(home) || files.size() != set->size())
        return;
    // Made under another name and moved into place whole: a start in another process takes
    // either all of it or none.
    const auto partial = to.getSiblingFile(to.getFileName() + "-part-" + juce::String((int) ::getpid()));
    bool made = true;
    for (const auto& file : files)
    {
        const auto copy = partial.getChildFile(file.getRelativePathFrom(home));
        made = made && copy.getParentDirectory().createDirectory() && link_or_copy(file, copy);
    }
    if (!made || std::rename(partial.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) != 0)
    {
        partial.deleteRecursively();
        return;
    }
    // Earlier builds' files go.
    const auto own = to.getFileName().upToLastOccurrenceOf("-", true, false);
    for (const auto& old : to.getParentDirectory().findChildFiles(juce::File::findDirectories, false, own + "*"))
        if (old != to && !old.getFileName().contains("-part-"))
            old.deleteRecursively();
}
} // namespace

Program::Program() : Program(Options{}) {}

Program::Program(Options o) : options(std::move(o))
{
    // A reply held up longer than the grace period times out: a loaded machine needs room,
    // and time never moves while the synth's answer is on its way.
    manual_clock.set_auto_advance(true, 1000);
    manual_clock.set_quiet_check([this] { return !emulator.busy() && devices.idle(); });
    synth_device = &devices.add_device(synth_port_name);
    if (!options.synth_connected)
        devices.remove(*synth_device);
    for (auto& name : options.extra_devices)
        extra[name] = &devices.add_device(name);
    emulator.set_output([this](const SynthEmulator::Bytes& m) {
        manual_clock.note_activity();
        synth_device->inject(juce::MidiMessage(m.data(), (int) m.size()));
    });
    synth_device->set_responder([this](const juce::MidiMessage& m) {
        manual_clock.note_activity();
        emulator.receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
    });
    for (const auto& rule : options.synth_faults)
        emulator.add_fault(rule);
    // A read of what was sent waits for the engine's send thread and the synth's answers too.
    devices.set_busy_check([this] {
        auto* midi = proc != nullptr ? app_of(*proc).get_derid_midi() : nullptr;
        return (midi != nullptr && midi->is_sending()) || emulator.busy();
    });
    emulator.set_read_wait([this] { devices.wait_until_sent(); });
    if (!options.real_dialogs)
        scripted = std::make_unique<ScriptedDialogs>();
    write_start_settings(options);
    const bool later_start = !options.first_start && plain_start(options);
    const bool fresh = !nep_app::UserFolders::maker_folder().exists();
    const bool prepared = later_start && fresh && prepare_home();
    start();
    if (later_start && fresh && !prepared)
        keep_slot_files(app());
}

void Program::write_start_settings(const Options& options)
{
    // A later start: the user has seen the one-time notices and turned the start-up help off.
    auto settings = options.settings;
    if (options.follow_synth)
        for (auto* key : { "midi_in", "track_pc", "track_pc_refresh" })
            settings.insert(settings.begin(), { key, 1 });
    // With this key the engine reads its settings from the file at the start.
    if (options.follow_synth)
        settings.insert(settings.begin(), { "midi_sets_dirty", 0 });
    if (!options.first_start)
    {
        settings.insert(settings.begin(), { nep_tv::Derid::MainGUI::edit_buffer_setting, true });
        settings.insert(settings.begin(), { "skip_help_at_startup", true });
        settings.insert(settings.begin(), { "last_version_run", nep_gui::MainGUI_Base::version_run });
    }
    if (!settings.empty())
        write_settings(settings);
}

FakeMIDIDevices::Device& Program::device(const juce::String& name)
{
    return *extra.at(name);
}

Program::~Program()
{
    if (options.check_each_step)
        check_screen();
    devices.set_busy_check({});
    emulator.set_read_wait({});
    stop();
    synth_device->set_responder({});
    manual_clock.set_quiet_check({});
}

void Program::start()
{
    // The test executable does not lie beside the program: the skin pictures are where the
    // build put them for the program.
    nep_app::Skin_Images::set_bundled_assets_root(juce::File(TONVANE_BUNDLED_ASSETS));
    // A plug-in build: the processor as a VST3 host builds it.
    const auto wrapper =
        options.plugin ? juce::AudioProcessor::wrapperType_VST3 : juce::AudioProcessor::wrapperType_Standalone;
    if (options.edition.empty())
        proc = make_processor_as<nep_tv::Derid::AudioProcessor>(wrapper);
    else
        proc = make_processor_as<Edition_Processor>(wrapper, options.edition);
    auto& sysex = app_of(*proc).get_derid_midi()->get_sysex();
    sysex.ack_pause_ms = 0;
    sysex.bulk_pause_ms = 0;
    sysex.select_pause_ms = 0;
    if (options.edition_options)
    {
        auto edition = app().get_options();
        options.edition_options(edition);
        app().set_options(edition);
    }
    for (const auto& [name, on] : options.switches)
        state().set_switch(name, on);

    // The holder makes the editor at once, before the loop runs the processor's update.
    holder = std::make_unique<Holder_Window>(proc->createEditorIfNeeded());
    wait_for_window();
    holder->toFront(true);
    settle();
}

void Program::stop()
{
    if (proc == nullptr)
        return;
    // Quitting does not wait for ever: a progress window still open is closed with the rest.
    (void) run_messages_until([this] { return scripted == nullptr || scripted->running_progress() == 0; });
    close_menus();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    drain_messages();
    holder.reset();
    proc.reset();
    drain_messages();
}

void Program::reopen_editor()
{
    close_menus();
    drain_messages();
    holder.reset();
    app().own_main_window(nullptr); // the window goes, as when the application closes its GUI
    drain_messages();
    holder = std::make_unique<Holder_Window>(proc->createEditorIfNeeded());
    // The processor's update builds the window into the new editor.
    proc->triggerAsyncUpdate();
    wait_for_window();
    holder->toFront(true);
    settle();
}

void Program::close_editor()
{
    holder.reset();
}

void Program::open_editor()
{
    if (holder == nullptr)
        holder = std::make_unique<Holder_Window>(proc->createEditorIfNeeded());
    wait_for_window();
    holder->toFront(true);
}

void Program::restart()
{
    restart({});
}

void Program::restart(const std::function<void()>& while_stopped)
{
    stop();
    if (while_stopped)
        while_stopped();
    start();
}

void Program::rebuild_window()
{
    close_menus();
    drain_messages();
    auto* shell = dynamic_cast<nep_audio_app::AudioProcessorEditor_Base*>(proc->getActiveEditor());
    app().destroy_gui();
    if (shell != nullptr)
        shell->set_main_window(nullptr);
    drain_messages();
    proc->triggerAsyncUpdate();
    wait_for_window();
    settle();
}

nep_tv::Derid::App& Program::app()
{
    return app_of(*proc);
}

nep_tv::Derid::MainGUI& Program::window()
{
    return *dynamic_cast<nep_tv::Derid::MainGUI*>(app().get_main_window());
}

nep_app::AppState& Program::state()
{
    return *app().get_app_state();
}

nep_tv::Derid::MIDIProcessor& Program::engine()
{
    return *app().get_derid_midi();
}

bool Program::wait_until(const std::function<bool()>& done, int limit_ms)
{
    return run_messages_until(done, limit_ms);
}

void Program::wait_for_window()
{
    require(wait_until([this] { return app().get_main_window() != nullptr && window().isShowing(); }, 20000),
            "the main window shows");
}

void Program::settle()
{
    // What a step handed the engine's send thread goes out first.
    require(wait_until([this] { return !engine().is_sending(); }, 20000), "the engine's sends go out");
    devices.flush();
    // Two fetches that overlap (the identity reply's and the start-up's) leave the fetch count
    // at one after the synth has answered: wait a bounded time for it, not for ever.
    auto& sysex = engine().get_sysex();
    const auto until = juce::Time::getMillisecondCounter() + 5000;
    for (int i = 0; i < 3; ++i)
    {
        drain_messages();
        const int left = (int) until - (int) juce::Time::getMillisecondCounter();
        if (!run_messages_until([&sysex] { return sysex.pending.load() == 0; }, std::max(left, 0)))
            break;
    }
    // What settled is what the user sees next.
    step_done();
}

void Program::flush_midi()
{
    // Batches and patch sends go out on the engine's send thread.
    require(wait_until([this] { return !engine().is_sending(); }, 20000), "the engine's sends go out");
    devices.flush();
    // What the synth's messages posted to the message thread runs before the test moves on (a
    // time step after a program change must find the refresh it starts); a slice of the loop
    // may end first on a loaded machine.
    require(run_posted_messages(), "the messages the synth's input posted have run");
    step_done();
}

bool Program::select_on_synth(int slot, const std::vector<std::pair<juce::String, int>>& values,
                              const juce::String& name)
{
    nep_tv::Derid::Preset patch(&engine(), slot, name);
    patch.set_defaults(name, false, false, false, -1, -1);
    for (auto& [path, value] : values)
        patch.set_val(path, value, true);
    patch.to_sysex(false, false);
    const auto* image = patch.get_sysex_buf().get_data();
    emulator.set_image(slot, { image, image + SynthEmulator::image_size });
    emulator.select_program_on_panel(slot);
    // The synth's thread sends the change; a time step before it arrives would miss the refresh
    // that the change starts.
    require(wait_until([this] { return !emulator.moving(); }), "the synth's program change goes out");
    flush_midi();
    // The editor fetches the patch a moment after the program change.
    manual_clock.advance(250);
    const bool arrived = wait_until([&] {
        for (auto& [path, value] : values)
            if (auto* p = parameter(path); p == nullptr || p->get_current_val() != value)
                return false;
        return true;
    });
    settle();
    return arrived;
}

//==============================================================================================
// Finding.

void Program::walk(const std::function<bool(juce::Component&)>& visit) const
{
    std::function<bool(juce::Component&)> down = [&](juce::Component& c) {
        if (!c.isVisible())
            return false;
        if (visit(c))
            return true;
        for (int i = c.getNumChildComponents(); --i >= 0;)
            if (down(*c.getChildComponent(i)))
                return true;
        return false;
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* top = desktop.getComponent(i))
            if (down(*top))
                return;
}

juce::Component* Program::find(const juce::String& name) const
{
    return find<juce::Component>([&name](juce::Component& c) { return c.getName() == name; });
}

juce::Component* Program::find_text(const juce::String& text) const
{
    return find<juce::Component>([&text](juce::Component& c) {
        if (auto* b = dynamic_cast<juce::Button*>(&c))
            return b->getButtonText() == text;
        if (auto* l = dynamic_cast<juce::Label*>(&c))
            return l->getText() == text;
        return false;
    });
}

juce::Component* Program::child_with_text(juce::Component& parent, const juce::String& text) const
{
    for (auto* c : parent.getChildren())
    {
        if (!c->isShowing())
            continue;
        if (auto* b = dynamic_cast<juce::Button*>(c); b != nullptr && b->getButtonText() == text)
            return c;
        if (auto* l = dynamic_cast<juce::Label*>(c); l != nullptr && l->getText() == text)
            return c;
    }
    return nullptr;
}

nep_midi::Parameter* Program::parameter(const juce::String& name) const
{
    auto* params = app_of(*proc).get_params();
    return params != nullptr ? params->get_param_(name) : nullptr;
}

juce::Component* Program::control_of(const juce::String& parameter_name) const
{
    auto* p = parameter(parameter_name);
    return p != nullptr ? p->control : nullptr;
}

//==============================================================================================
// Input.

juce::Point<int> Program::point_in(juce::Component& c, std::optional<juce::Point<int>> at) const
{
    return at.value_or(c.getLocalBounds().getCentre());
}

juce::ComponentPeer* Program::peer_for(juce::Component& c, juce::Point<float>& position)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return nullptr;
    position = peer->getComponent().getLocalPoint(&c, position);
    return peer;
}

void Program::mouse(juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods,
                    juce::MouseInputSource::InputSourceType source)
{
    juce::Point<float> position = at.toFloat();
    auto* peer = peer_for(c, position);
    if (peer == nullptr)
        return;
    juce::ModifierKeys::currentModifiers = mods;
    event_time = std::max(event_time + 1, juce::Time::currentTimeMillis());
    peer->handleMouseEvent(source, position, mods, juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, event_time);
}

void Program::move_to(juce::Component& c, std::optional<juce::Point<int>> at)
{
    const auto p = point_in(c, at);
    // The server's pointer goes there too: a window that later opens or closes under it sends
    // crossing events from where the user's pointer rests.
    const auto on_screen = c.localPointToGlobal(p);
    move_server_pointer(on_screen.x, on_screen.y);
    mouse(c, p, juce::ModifierKeys::currentModifiers.withoutMouseButtons());
}

void Program::click(juce::Component& c, juce::ModifierKeys mods, std::optional<juce::Point<int>> at)
{
    juce::Component::SafePointer<juce::Component> safe(&c);
    const auto p = point_in(c, at);
    const auto keys = mods.withoutMouseButtons();
    const auto button = mods.isAnyMouseButtonDown() ? mods : mods.withFlags(juce::ModifierKeys::leftButtonModifier);
    mouse(c, p, keys);
    mouse(c, p, button);
    // The press may have removed what was pressed; the release then goes where it was.
    if (safe != nullptr)
        mouse(c, p, keys);
    juce::ModifierKeys::currentModifiers = {};
    // The user lets the keys go: what shows a key's meaning while it is held shows its own again.
    if (keys.isAnyModifierKeyDown() && safe != nullptr)
        if (auto* peer = safe->getPeer())
            peer->handleModifierKeysChange();
    drain_messages(5);
    step_done();
}

void Program::right_click(juce::Component& c, std::optional<juce::Point<int>> at)
{
    click(c, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), at);
}

void Program::double_click(juce::Component& c, std::optional<juce::Point<int>> at)
{
    juce::Component::SafePointer<juce::Component> safe(&c);
    click(c, {}, at);
    if (safe != nullptr)
        click(c, {}, at);
}

void Program::drag(juce::Component& c, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods,
                   int steps)
{
    const auto keys = mods.withoutMouseButtons();
    const auto down = keys.withFlags(juce::ModifierKeys::leftButtonModifier);
    mouse(c, from, keys);
    mouse(c, from, down);
    for (int i = 1; i <= steps; ++i)
    {
        const auto p = from + (to - from) * i / steps;
        mouse(c, p, down);
    }
    mouse(c, to, keys);
    juce::ModifierKeys::currentModifiers = {};
    drain_messages(5);
    step_done();
}

void Program::press_and_move(juce::Component& c, juce::Point<int> from, juce::Point<int> to,
                             juce::ModifierKeys mods, int steps)
{
    const auto keys = mods.withoutMouseButtons();
    const auto down = keys.withFlags(juce::ModifierKeys::leftButtonModifier);
    mouse(c, from, keys);
    mouse(c, from, down);
    for (int i = 1; i <= steps; ++i)
        mouse(c, from + (to - from) * i / steps, down);
    drain_messages(5);
    step_done();
}

void Program::release(juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods)
{
    mouse(c, at, mods.withoutMouseButtons());
    juce::ModifierKeys::currentModifiers = {};
    drain_messages(5);
    step_done();
}

bool Program::drag_and_drop(juce::Component& source, juce::Component& target,
                            std::optional<juce::Point<int>> at, juce::ModifierKeys mods)
{
    // The drop may rebuild the source: what is needed after it is found first.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(&source);
    if (container == nullptr)
        return false;
    const auto from = source.getLocalBounds().getCentre();
    const auto to = source.getLocalPoint(&target, point_in(target, at));
    press_and_move(source, from, to, mods, 6);
    const bool started = container->isDragAndDropActive();
    release(source, to, mods);
    return started && wait_until([container] { return !container->isDragAndDropActive(); });
}

void Program::long_press(juce::Component& c, int hold_ms, std::optional<juce::Point<int>> at)
{
    const auto p = point_in(c, at);
    const auto down = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    mouse(c, p, {});
    mouse(c, p, down);
    event_time += hold_ms;
    manual_clock.advance(hold_ms);
    drain_messages(5);
    mouse(c, p, {});
    juce::ModifierKeys::currentModifiers = {};
    drain_messages(5);
    step_done();
}

void Program::mouse_down(juce::Component& c, std::optional<juce::Point<int>> at)
{
    const auto p = point_in(c, at);
    mouse(c, p, {});
    mouse(c, p, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    drain_messages(5);
    step_done();
}

void Program::mouse_up(juce::Component& c, std::optional<juce::Point<int>> at)
{
    mouse(c, point_in(c, at), {});
    juce::ModifierKeys::currentModifiers = {};
    drain_messages(5);
    step_done();
}

void Program::mouse_drag(juce::Component& c, juce::Point<int> to)
{
    mouse(c, to, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    drain_messages(5);
    step_done();
}

void Program::pen_down(juce::Component& c, std::optional<juce::Point<int>> at)
{
    const auto pen = juce::MouseInputSource::InputSourceType::pen;
    const auto p = point_in(c, at);
    mouse(c, p, {}, pen);
    mouse(c, p, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), pen);
    drain_messages(5);
    step_done();
}

void Program::pen_up(juce::Component& c, std::optional<juce::Point<int>> at)
{
    mouse(c, point_in(c, at), {}, juce::MouseInputSource::InputSourceType::pen);
    drain_messages(5);
    step_done();
}

void Program::wheel(juce::Component& c, float delta_y, std::optional<juce::Point<int>> at)
{
    juce::Point<float> position = point_in(c, at).toFloat();
    auto* peer = peer_for(c, position);
    if (peer == nullptr)
        return;
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = delta_y;
    event_time = std::max(event_time + 1, juce::Time::currentTimeMillis());
    peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, position, event_time, wheel);
    drain_messages(5);
    step_done();
}

void Program::key(const juce::KeyPress& k)
{
    juce::Component* target = juce::Component::getCurrentlyFocusedComponent();
    if (target == nullptr)
        target = &window();
    if (auto* peer = target->getPeer())
    {
        juce::ModifierKeys::currentModifiers = k.getModifiers();
        peer->handleKeyPress(k);
        juce::ModifierKeys::currentModifiers = {};
    }
    drain_messages(5);
    step_done();
}

void Program::type(const juce::String& text)
{
    for (auto ch : text)
        key(juce::KeyPress((int) ch, {}, ch));
}

//==============================================================================================
// Pop-up menus, read through their accessibility handlers.

juce::Component* Program::menu_window() const
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* top = desktop.getComponent(i))
            if (is_menu_window(*top))
                return top;
    return nullptr;
}

bool Program::menu_open()
{
    return run_messages_until([this] { return menu_window() != nullptr; }, 2000);
}

std::vector<Program::Menu_Item> Program::menu_items()
{
    std::vector<Menu_Item> items;
    if (!menu_open())
        return items;
    auto* menu = menu_window();
    for (auto* child : menu->getChildren())
    {
        auto* h = handler_of(*child);
        if (h == nullptr || h->getRole() != juce::AccessibilityRole::menuItem)
            continue;
        const auto s = h->getCurrentState();
        Menu_Item item;
        item.text = h->getTitle();
        item.ticked = s.isChecked();
        item.submenu = s.isExpandable();
        item.enabled = h->getActions().contains(juce::AccessibilityActionType::press) || item.submenu;
        items.push_back(item);
    }
    return items;
}

std::vector<juce::String> Program::menu_texts()
{
    std::vector<juce::String> texts;
    for (auto& item : menu_items())
        texts.push_back(item.text);
    return texts;
}

bool Program::choose(const juce::String& text)
{
    if (!menu_open())
        return false;
    auto* menu = menu_window();
    for (auto* child : menu->getChildren())
    {
        auto* h = handler_of(*child);
        if (h == nullptr || h->getRole() != juce::AccessibilityRole::menuItem || h->getTitle() != text)
            continue;
        const auto& actions = h->getActions();
        if (h->getCurrentState().isExpandable())
        {
            // A submenu opens when its item is shown or pressed.
            if (!actions.invoke(juce::AccessibilityActionType::showMenu))
                actions.invoke(juce::AccessibilityActionType::press);
            return run_messages_until([this, menu] { return menu_window() != nullptr && menu_window() != menu; });
        }
        if (!actions.invoke(juce::AccessibilityActionType::press))
            return false;
        drain_messages(5);
        step_done();
        return true;
    }
    return false;
}

bool Program::choose_path(const juce::String& path)
{
    for (auto& step : juce::StringArray::fromTokens(path, "/", {}))
        if (!choose(step))
            return false;
    return true;
}

void Program::close_menus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    drain_messages(5);
}

//==============================================================================================
// Choice grids.

bool Program::choose_in_grid(nep_gui::MultiCombo& combo, const juce::String& text, juce::ModifierKeys mods)
{
    click(combo);
    auto& grid = combo.get_grid();
    if (!wait_until([&grid] { return grid.isShowing(); }))
        return false;
    for (int i = 0; i < grid.get_cell_count(); ++i)
        if (auto* cell = grid.get_cell(i);
            cell != nullptr && cell->isShowing() && cell->getText().startsWith(text))
        {
            click(*cell, mods);
            return true;
        }
    return false;
}

juce::Image Program::snapshot(juce::Component& c)
{
    drain_messages(5);
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}

//==============================================================================================
// Selection grids.

bool Program::pick(nep_gui::MultiCombo& selector, int index)
{
    if (index < 0 || index >= selector.getNumItems())
        return false;
    const auto text = selector.getItemText(index);
    // A caption above the box takes the top of the selector: the box is below it.
    auto at = selector.getLocalBounds().getCentre();
    if (selector.has_label() && !selector.is_label_left())
        at.y = (selector.get_label_h() + selector.getHeight()) / 2;
    click(selector, {}, at);
    // A selector without a grid host opens the plain list of its items.
    auto& grid = selector.grid_component();
    if (!wait_until([this, &grid] { return grid.isShowing() || menu_window() != nullptr; }))
        return false;
    if (!grid.isShowing())
        return choose(text);
    if (index >= grid.get_cell_count() || grid.get_cell(index) == nullptr)
        return false;
    click(*grid.get_cell(index));
    return true;
}

//==============================================================================================
// What the user sees against the model.

namespace
{
juce::String describe(const juce::Component& c, const nep_midi::Parameter& p)
{
    return "\"" + c.getName() + "\" (" + p.name + ")";
}

/** The value box a slider draws its value in, when it shows one. */
juce::Label* value_box_of(juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*>(child); box != nullptr && box->isShowing())
            return box;
    return nullptr;
}

/** A custom control of the Perform panel shows its target, not its custom parameter: its
    position is the target's value (a choice's item turned round when inverted), its label the
    target's name; without a target it rests at 0. */
std::vector<juce::String> custom_control_differences(nep_gui::PerformControls& panel, juce::Slider& slider,
                                                     const nep_midi::Parameter& p)
{
    std::vector<juce::String> out;
    const int i = panel.index_of_control(&slider);
    const auto* target = panel.get_mapped(i);
    if (target == nullptr)
        return out;
    int value = target->get_current_val();
    auto* target_control = panel.get_target(i);
    const bool choice = dynamic_cast<juce::ComboBox*>(target_control) != nullptr ||
                        dynamic_cast<nep_gui::LabelMultiCombo*>(target_control) != nullptr;
    if (choice && panel.is_inverted(i))
        value = (int) slider.getMaximum() - value;
    const double held = juce::jlimit(slider.getMinimum(), slider.getMaximum(), (double) value);
    if (std::abs(slider.getValue() - held) >= 0.5)
        out.push_back(describe(slider, p) + " position shows " + juce::String(slider.getValue()) + ", its target (" +
                      target->name + ") holds " + juce::String(value));
    return out;
}

/** What one bound control shows against what its parameter holds; empty when they agree. */
std::vector<juce::String> control_differences(nep_midi::Parameter& p)
{
    std::vector<juce::String> out;
    juce::Component* c = p.control;
    if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(c))
        c = labelled->get_control();
    if (c == nullptr || !c->isShowing())
        return out;
    if (auto* panel = c->findParentComponentOfClass<nep_gui::PerformControls>())
        if (auto* slider = dynamic_cast<juce::Slider*>(c); slider != nullptr && panel->index_of_control(c) >= 0)
            return custom_control_differences(*panel, *slider, p);
    const int value = p.get_current_val();
    auto report = [&](const juce::String& what, const juce::String& shown, const juce::String& held) {
        out.push_back(describe(*c, p) + " " + what + " shows " + shown + ", the model holds " + held);
    };
    if (auto* radio = dynamic_cast<nep_gui::Radio*>(c))
    {
        if (radio->get_value() != value)
            report("choice", juce::String(radio->get_value()), juce::String(value));
    }
    else if (auto* slider = dynamic_cast<juce::Slider*>(c))
    {
        const double held = juce::jlimit(slider->getMinimum(), slider->getMaximum(), (double) value);
        if (std::abs(slider->getValue() - held) >= 0.5)
            report("position", juce::String(slider->getValue()), juce::String(value));
        const auto text = slider->getTextFromValue(held);
        if (auto* box = value_box_of(*slider); box != nullptr && box->getText() != text)
            report("value box", "\"" + box->getText() + "\"", "\"" + text + "\"");
        if (auto* my = dynamic_cast<nep_gui::MySlider*>(slider))
            if (auto* combo = my->get_combo(); combo != nullptr && combo->isShowing() &&
                                               slider->getTextFromValue(slider->getValue()) != text)
                report("text", "\"" + slider->getTextFromValue(slider->getValue()) + "\"", "\"" + text + "\"");
    }
    else if (auto* combo = dynamic_cast<juce::ComboBox*>(c))
    {
        const int index = value >= 0 && value < combo->getNumItems() ? value : -1;
        if (combo->getSelectedItemIndex() != index)
            report("item", juce::String(combo->getSelectedItemIndex()) + " \"" + combo->getText() + "\"",
                   juce::String(value) + " \"" + (index >= 0 ? combo->getItemText(index) : juce::String()) + "\"");
        else if (index >= 0 && combo->getText() != combo->getItemText(index))
            report("text", "\"" + combo->getText() + "\"", "\"" + combo->getItemText(index) + "\"");
    }
    else if (auto* button = dynamic_cast<juce::Button*>(c))
    {
        if (button->getToggleState() != (value != 0))
            report("toggle", button->getToggleState() ? "on" : "off", juce::String(value));
        if (!p.extra_texts.isEmpty())
        {
            const int entry = value == 0 ? 0 : 1;
            const auto text = entry < p.extra_texts.size() ? p.extra_texts[entry] : juce::String();
            if (button->getButtonText() != text)
                report("text", "\"" + button->getButtonText() + "\"", "\"" + text + "\"");
        }
    }
    else if (auto* label = dynamic_cast<juce::Label*>(c))
    {
        if (!label->isBeingEdited() && label->getText() != p.text_val.get())
            report("text", "\"" + label->getText() + "\"", "\"" + p.text_val.get() + "\"");
    }
    return out;
}

bool differs_from_patch(const nep_midi::Parameter& p)
{
    if (p.never_dirty)
        return false;
    const auto text = p.text_val.get();
    const auto patch_text = p.patch_text_val.get();
    if (text.isEmpty() && patch_text.isEmpty())
        return p.get_current_val() != p.patch_val.load();
    return text != patch_text;
}

juce::String rating_text(int rating)
{
    return rating < 0 ? juce::String("None") : juce::String::repeatedString("*", juce::jmin(rating, 4) + 1);
}

/** The patch the editor holds: a file's when it took one, else the slot its patch panel holds
    (which the set's own current slot need not be). */
const nep_midi::Preset* patch_in_use(nep_tv::Derid::MainGUI& w, nep_midi::Presets& set)
{
    if (const auto* held_patch = w.get_held_patch())
        return held_patch;
    auto* panel = w.get_presets_ui();
    const int slot = panel != nullptr ? panel->current_index.load() : -1;
    return slot >= 0 ? set.get(slot, false) : set.get(false);
}

/** The status bar's name against the name of the patch in the editor, the one a store keeps it
    under (the shown name itself while the bar says so), and its category against the sound's
    category value. */
std::vector<juce::String> name_and_category_differences(nep_gui::StatusBar& bar, nep_gui::Presets_UI& panel,
                                                        nep_midi::Parameters& params, nep_midi::Presets& set)
{
    std::vector<juce::String> out;
    auto& name = bar.get_name_label();
    if (name.isShowing() && !name.isBeingEdited() && !bar.use_shown_name && name.getText().isNotEmpty() &&
        name.getText() != panel.get_current_name())
        out.push_back("the status bar's name shows \"" + name.getText() + "\", the patch in the editor is \"" +
                      panel.get_current_name() + "\"");
    const auto* category = params.get_param_(set.get_category_param_name());
    if (category != nullptr && bar.category.isShowing())
    {
        const int value = category->get_current_val();
        const int item = value >= 0 && value < bar.category.getNumItems() ? value : -1;
        if (bar.category.getSelectedItemIndex() != item)
            out.push_back("the status bar's category shows " + juce::String(bar.category.getSelectedItemIndex()) +
                          " \"" + bar.category.getText() + "\", the sound's category is " + juce::String(value));
    }
    return out;
}

/** The Store button's changed mark against the editor's changed state (what the discard
    question goes by), each against what the parameters and the per-patch data hold, so that a
    difference names the side that is wrong. */
std::vector<juce::String> store_mark_differences(nep_gui::Presets_UI& panel, nep_midi::Parameters& params)
{
    std::vector<juce::String> out;
    if (!panel.store_button.isShowing())
        return out;
    const bool marked = (bool) panel.store_button.getProperties()["alert"];
    const bool counted = params.is_dirty();
    const int part = params.get_engine_state().current_part.load();
    const int instance = params.get_engine_state().current_instance.load();
    juce::StringArray differing;
    for (auto& p : params.get_params())
        if (p != nullptr && p->part == part && p->instance == instance && params.counts_dirty(*p) &&
            nep_midi::Parameters::is_param_dirty(*p))
            differing.add(p->name);
    const bool data = params.has_data_edits();
    const bool changed = data || !differing.isEmpty();
    if (marked == changed && counted == changed)
        return out;
    const juce::String wrong = marked == changed ? "the editor's changed state is wrong"
                               : counted == changed ? "the Store mark is wrong"
                                                    : "the Store mark and the editor's changed state are wrong";
    const auto held = differing.isEmpty()
                          ? juce::String(data ? "an edit of the per-patch data is unstored"
                                              : "no value differs from the stored patch, no per-patch edit is unstored")
                          : juce::String(differing.size()) + " values differ from the stored patch (" +
                                differing[0] + (differing.size() > 1 ? ", ..." : "") + ")";
    out.push_back("the Store button " + juce::String(marked ? "is marked changed" : "shows no changed mark") +
                  ", the editor counts as " + (counted ? "changed" : "unchanged") + ", and " + held + ": " + wrong);
    return out;
}
} // namespace

std::vector<juce::String> Program::screen_differences()
{
    auto out = differences_now();
    // What the window posted to itself shows on its next turns: a difference gets a moment.
    if (!out.empty())
        (void) wait_until(
            [&] {
                out = differences_now();
                return out.empty();
            },
            1000);
    return out;
}

std::vector<juce::String> Program::differences_now()
{
    std::vector<juce::String> out;
    if (proc == nullptr || app().get_main_window() == nullptr)
        return out;
    // The window's next turn shows what changed; the screen is read after it.
    if (!wait_until([this] { return !engine().get_ui_needs_update(); }, 3000))
        out.push_back("the window did not refresh its controls");
    auto* params = app().get_params();
    if (params == nullptr)
        return out;

    // The morph bar shows where the user left it; its parameter follows only a learned
    // controller and the host.
    const auto* morph = nep_gui::MorphControls::find_morph_param(*params);
    for (auto& owned : params->get_params())
        if (owned != nullptr && owned->control != nullptr && owned.get() != morph)
            for (auto& line : control_differences(*owned))
                out.push_back(line);

    auto& w = window();
    for (auto* s : w.m_sections)
    {
        if (s == nullptr || !s->isShowing() || !s->m_title_label.isShowing())
            continue;
        bool changed = false;
        for (auto* p : s->m_params)
            changed = changed || (p != nullptr && differs_from_patch(*p));
        const bool marked = s->m_title_label.getText().startsWith("*");
        if (marked != changed)
            out.push_back("section \"" + s->m_display_name + "\" is " + (marked ? "" : "not ") +
                          "marked changed, its parameters " + (changed ? "differ from" : "equal") +
                          " the loaded patch");
    }

    auto* set = app().get_presets_in_use();
    auto* panel = w.get_presets_ui();
    if (set != nullptr && panel != nullptr && panel->preset_selector.isShowing())
    {
        const int slot = panel->current_index.load();
        const auto* patch = slot >= 0 ? set->get(slot, false) : nullptr;
        const auto name = patch != nullptr ? patch->get_name(false, true) : juce::String();
        const auto shown = panel->preset_selector.getText();
        if (patch != nullptr && !(shown == name || shown.endsWith(": " + name)))
            out.push_back("the patch selector shows \"" + shown + "\", the patch in use (slot " +
                          juce::String(slot) + ") is \"" + name + "\"");
    }
    if (auto* bar = w.get_status_bar(); bar != nullptr && bar->isShowing() && set != nullptr)
        if (auto* current = patch_in_use(w, *set))
        {
            int rating_value = current->get_rating();
            int genre = current->get_genre(false);
            auto in_use = current->get_name(false, true);
            // A patch loaded from the database's storage view has the database's attributes.
            if (auto* db = app().get_browser_db())
                for (auto* browser : { w.browser.get(), w.organiser.get() })
                    for (auto* pane : { browser != nullptr ? &browser->m_left : nullptr,
                                        browser != nullptr ? &browser->m_right : nullptr })
                        if (const auto* entry = pane != nullptr ? db->get_entry(0, pane->loaded_entry_name) : nullptr;
                            entry != nullptr && entry->name == bar->get_name_label().getText())
                        {
                            rating_value = db->get_rating(pane->loaded_entry_name);
                            genre = db->get_genre(pane->loaded_entry_name);
                            in_use = entry->name;
                        }
            const auto rating = rating_text(rating_value);
            if (bar->rating.isShowing() && bar->rating.getText() != rating)
                out.push_back("the status bar's rating shows \"" + bar->rating.getText() + "\", the patch in use (\"" +
                              in_use + "\") has \"" + rating + "\"");
            if (bar->genre.isShowing() && genre >= 0 && bar->genre.getSelectedItemIndex() != genre)
                out.push_back("the status bar's genre shows \"" + bar->genre.getText() + "\", the patch in use (\"" +
                              in_use + "\") has genre " + juce::String(genre));
            if (panel != nullptr)
                for (auto& line : name_and_category_differences(*bar, *panel, *params, *set))
                    out.push_back(line);
        }
    if (panel != nullptr)
        for (auto& line : store_mark_differences(*panel, *params))
            out.push_back(line);
    return out;
}

void Program::check_screen()
{
    for (auto& line : screen_differences())
        ADD_FAILURE() << "on the screen: " << line;
}

void Program::step_done()
{
    if (options.check_each_step)
        check_screen();
}

std::vector<int> values_sent(Program& p, const nep_midi::Parameter& param)
{
    std::vector<int> out;
    int msb = -1, lsb = -1, data = -1;
    for (const auto& m : p.device().sent_bytes())
    {
        if (m.size() != 3 || (m[0] & 0xF0) != 0xB0)
            continue;
        const int controller = m[1], value = m[2];
        if (param.nrpn == -1 && controller == param.cc)
            out.push_back(value);
        else if (controller == 99)
            msb = value;
        else if (controller == 98)
            lsb = value;
        else if (controller == 6)
            data = value;
        else if (controller == 38 && data != -1 && msb == param.nrpn &&
                 (param.nrpn_ext == -1 || lsb == param.nrpn_ext))
            out.push_back(data * 128 + value);
    }
    return out;
}

juce::String item_starting(Program& program, const juce::String& start)
{
    for (auto& t : program.menu_texts())
        if (t.startsWith(start))
            return t;
    return {};
}

juce::Button& button_with_text(Program& p, const char* text)
{
    auto* b = dynamic_cast<juce::Button*>(p.find_text(text));
    EXPECT_NE(b, nullptr) << text;
    return *b;
}
} // namespace tonvane_test
