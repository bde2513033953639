/*
 * Hosts one plug-in instance through JUCE's VST3 format, and reads and drives the screen through
 * X11. load() makes and prepares the instance and attaches the listener, process_block() runs it
 * on buffers kept between calls, and open_editor() puts its editor in a window; unload() takes all
 * this down, editor first. Parameter events can come from any thread, so they are recorded and
 * copied out under one mutex. The screen functions use an X connection of their own and are
 * independent of the host object.
 */
#include "support/PluginHost.h"

#include "support/MessageLoop.h"

#include <chrono>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tonvane_test
{
//==============================================================================================
// Parameter events.

class PluginHost::Listener : public juce::AudioProcessorListener
{
public:
    explicit Listener(PluginHost& h) : host(h) {}

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        add({ Event::Kind::change, index, value });
    }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        add({ Event::Kind::begin, index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        add({ Event::Kind::end, index, 0.0f });
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    void add(const Event& e)
    {
        const std::lock_guard<std::mutex> lock(host.events_mutex);
        host.recorded.push_back(e);
    }

    PluginHost& host;
};

/** The host's window around a plug-in's editor: no frame, at the top-left of the screen, sized
    by the editor. */
class PluginHost::Host_Window : public juce::ResizableWindow
{
public:
    explicit Host_Window(juce::AudioProcessorEditor& editor)
        : juce::ResizableWindow("Tonvane-Derid host", juce::Colours::darkgrey, true)
    {
        // The window does not own the editor, which close_editor() deletes. The second argument
        // makes the window take the editor's size and follow it later, so resize_editor() only has
        // to size the editor.
        setContentNonOwned(&editor, true);
        setTopLeftPosition(0, 0);
        setVisible(true);
    }
    ~Host_Window() override { clearContentComponent(); }
};

//==============================================================================================

juce::File PluginHost::built_bundle()
{
    return juce::File(TONVANE_VST3_BUNDLE);
}

// Searches all levels below Contents and returns the first match, or an empty File when there is
// none.
juce::File PluginHost::module_of(const juce::File& bundle)
{
    // Contents/<architecture>-linux/<name>.so
    for (const auto& entry : juce::RangedDirectoryIterator(bundle.getChildFile("Contents"), true, "*.so"))
        return entry.getFile();
    return {};
}

PluginHost::PluginHost() : listener(std::make_unique<Listener>(*this))
{
}

PluginHost::~PluginHost()
{
    unload();
}

juce::OwnedArray<juce::PluginDescription> PluginHost::scan(const juce::File& bundle)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    return found;
}

bool PluginHost::load(const juce::PluginDescription& description)
{
    unload();
    last_error.clear();
    plugin = format.createInstanceFromDescription(description, sample_rate, block_size, last_error);
    if (plugin == nullptr)
        return false;
    plugin->addListener(listener.get());
    // Buses are enabled before prepareToPlay(), since a layout should not change once a plug-in is
    // prepared, and before the buffer is sized, since they decide the channel counts.
    plugin->enableAllBuses();
    plugin->prepareToPlay(sample_rate, block_size);
    // Input and output share one buffer, so it takes the larger count: 0 inputs and 2 outputs need
    // 2 channels.
    audio.setSize(juce::jmax(plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()),
                  block_size);
    // A host makes its buffers before the first block.
    midi.ensureSize(8192);
    return true;
}

// Does nothing when no plug-in is loaded, so load() and the destructor call it without checking.
// An editor must be deleted before its processor, hence the order.
void PluginHost::unload()
{
    close_editor();
    if (plugin == nullptr)
        return;
    plugin->releaseResources();
    plugin->removeListener(listener.get());
    plugin.reset();
}

double PluginHost::process_block()
{
    return process_block({});
}

double PluginHost::process_block(const juce::MidiBuffer& events)
{
    // Needs a loaded instance. Clearing and copying come before the clock starts, so the result
    // covers processBlock() alone.
    audio.clear();
    midi.clear();
    // Copies all events, as -1 sets no end to the range; the plug-in may change its MIDI buffer
    // without touching the caller's.
    midi.addEvents(events, 0, -1, 0);
    const auto start = juce::Time::getHighResolutionTicks();
    plugin->processBlock(audio, midi);
    // For comparison, 256 samples at 48 kHz last about 5.33 ms.
    return juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - start) * 1000.0;
}

bool PluginHost::open_editor()
{
    // An editor that is already open counts as success and leaves last_open as it was; with no
    // plug-in the result is false.
    if (plugin == nullptr || editor_component != nullptr)
        return editor_component != nullptr;
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::time_point from, clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    const auto t0 = clock::now();
    editor_component = plugin->createEditorIfNeeded();
    if (editor_component == nullptr)
        return false;
    const auto t1 = clock::now();
    window = std::make_unique<Host_Window>(*editor_component);
    last_open = { ms(t0, t1), ms(t1, clock::now()) };
    return true;
}

void PluginHost::close_editor()
{
    if (editor_component == nullptr)
        return;
    // JUCE's embedding answers a resize of the plug-in's window with posted work that points at
    // the editor: it runs before the editor goes. A second pass takes what the X events read
    // during the first posted.
    for (int pass = 0; pass < 2; ++pass)
        (void) run_posted_messages();
    // The window goes first, so that its destructor detaches an editor that still exists.
    window.reset();
    delete editor_component;
    editor_component = nullptr;
}

juce::Rectangle<int> PluginHost::editor_screen_bounds() const
{
    return editor_component != nullptr ? editor_component->getScreenBounds() : juce::Rectangle<int>();
}

void PluginHost::move_editor(juce::Point<int> top_left)
{
    if (window != nullptr)
        window->setTopLeftPosition(top_left);
}

void PluginHost::resize_editor(int width, int height)
{
    if (editor_component != nullptr)
        editor_component->setSize(width, height);
}

juce::MemoryBlock PluginHost::get_state()
{
    juce::MemoryBlock state;
    if (plugin != nullptr)
        plugin->getStateInformation(state);
    return state;
}

void PluginHost::set_state(const juce::MemoryBlock& state)
{
    if (plugin != nullptr)
        plugin->setStateInformation(state.getData(), (int) state.getSize());
}

// Returns a copy, so the caller can go through it while further events are being recorded.
std::vector<PluginHost::Event> PluginHost::events() const
{
    const std::lock_guard<std::mutex> lock(events_mutex);
    return recorded;
}

void PluginHost::clear_events()
{
    const std::lock_guard<std::mutex> lock(events_mutex);
    recorded.clear();
}

//==============================================================================================
// The screen.

namespace screen
{
namespace
{
/** A connection of its own, apart from JUCE's. */
Display* display()
{
    // Opened on first use and kept for the whole run. A failed attempt stays null, which the
    // callers check for.
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

// Waits until the server has handled the requests; otherwise a fake event could stay in Xlib's
// output buffer.
void sync()
{
    XSync(display(), False);
}
} // namespace

// The image starts at the corner of the clipped area and can be smaller than asked: on a screen
// 1920 wide, an area 100 wide at x = 1900 gives 20 columns.
juce::Image capture(juce::Rectangle<int> area)
{
    auto* d = display();
    if (d == nullptr)
        return {};
    // Only what lies on the screen can be read.
    area =
        area.getIntersection({ 0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)) });
    if (area.isEmpty())
        return {};
    auto* x = XGetImage(d, DefaultRootWindow(d), area.getX(), area.getY(), (unsigned) area.getWidth(),
                        (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (x == nullptr)
        return {};
    juce::Image image(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int xp = 0; xp < area.getWidth(); ++xp)
        {
            // Takes the pixel as 8 bits each of red, green and blue from the top down: 0x336699
            // gives 0x33, 0x66 and 0x99.
            const auto p = XGetPixel(x, xp, y);
            image.setPixelAt(xp, y,
                             juce::Colour((juce::uint8)((p >> 16) & 0xff), (juce::uint8)((p >> 8) & 0xff),
                                          (juce::uint8)(p & 0xff)));
        }
    // Frees the pixel data along with the structure.
    XDestroyImage(x);
    return image;
}

// An empty image counts as uniform, so a failed capture() gives true here as well.
bool uniform(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y) != image.getPixelAt(0, 0))
                return false;
    return true;
}

void move_to(juce::Point<int> at)
{
    if (auto* d = display())
    {
        // -1 means the screen the pointer is on, and the last argument is a delay, for which
        // CurrentTime is 0.
        XTestFakeMotionEvent(d, -1, at.x, at.y, CurrentTime);
        sync();
    }
}

// The button stays down until release(), so move_to() calls in between make a drag.
void press()
{
    if (auto* d = display())
    {
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        sync();
    }
}

void release()
{
    if (auto* d = display())
    {
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        sync();
    }
}
} // namespace screen
} // namespace tonvane_test
