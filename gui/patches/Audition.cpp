#include "gui/patches/Audition.h"

#include "midi/files/FileIO.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
namespace
{
/** XML files larger than this are not read to find their root element. */
constexpr juce::int64 max_xml_probe_bytes = 4 * 1024 * 1024;
} // namespace

struct Audition::Filter : juce::FileFilter
{
    explicit Filter(const Audition& a) : juce::FileFilter("Patch files"), owner(a) {}
    bool isFileSuitable(const juce::File& file) const override { return owner.accepts(file); }
    bool isDirectorySuitable(const juce::File&) const override { return true; }
    const Audition& owner;
};

Audition::Audition()
{
    addAndMakeVisible(title);
    title.setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(close_button);
    close_button.addListener(this);
    filter = std::make_unique<Filter>(*this);
}

Audition::~Audition()
{
    browser.reset();
}

void Audition::open(nep_midi::Presets* s, Presets_UI* p, int i, int first, const juce::String& name,
                    const juce::File& root)
{
    set = s;
    panel = p;
    index = i;
    first_slot = first;
    set_name = name;
    {
        const juce::ScopedLock hold(filter_lock);
        xml_tag = name.isEmpty() ? juce::String() : nep_midi::Presets::root_prefix + name;
        syx_size = -1;
        syx_pattern.clear();
        if (set != nullptr && set->size() > 0)
            if (const auto* patch = set->get(0, false))
            {
                const auto layout = nep_midi::FileIO::get_image_layout(*patch);
                syx_size = layout.file_size();
                syx_pattern = layout.pattern;
            }
    }
    if (browser == nullptr)
    {
        browser = std::make_unique<juce::FileBrowserComponent>(
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                juce::FileBrowserComponent::useTreeView | juce::FileBrowserComponent::filenameBoxIsReadOnly,
            root, filter.get(), nullptr);
        browser->setColour(juce::FileBrowserComponent::currentPathBoxBackgroundColourId,
                           juce::Colours::black);
        browser->setColour(juce::FileBrowserComponent::currentPathBoxTextColourId, juce::Colours::white);
        browser->setColour(juce::FileBrowserComponent::filenameBoxBackgroundColourId,
                           juce::Colours::transparentBlack);
        browser->setColour(juce::FileBrowserComponent::filenameBoxTextColourId, juce::Colours::white);
        // The browser hands its colours to its boxes when its look changes.
        browser->sendLookAndFeelChange();
        addAndMakeVisible(*browser);
        resized();
    }
    else
        browser->refresh();
    title.setText("Audition " + (set != nullptr ? set->get_plural_name() : juce::String()),
                  juce::dontSendNotification);
}

bool Audition::accepts(const juce::File& file) const
{
    juce::String tag;
    juce::int64 size = -1;
    std::vector<juce::uint8> pattern;
    {
        const juce::ScopedLock hold(filter_lock);
        tag = xml_tag;
        size = syx_size;
        pattern = syx_pattern;
    }
    if (file.hasFileExtension("xml"))
    {
        if (tag.isEmpty())
            return true;
        // Any file in the folder can be damaged or of another kind: it is read like every other
        // file the program takes in, with a cap on its size.
        const auto root = nep_midi::xml_input::parse_root(file, { (size_t) max_xml_probe_bytes });
        return root != nullptr && root->getTagName().equalsIgnoreCase(tag);
    }
    if (file.hasFileExtension("syx"))
    {
        if (size <= 0 || file.getSize() != size)
            return false;
        if (pattern.empty())
            return true;
        juce::MemoryBlock head;
        juce::FileInputStream in(file);
        if (!in.openedOk())
            return false;
        in.readIntoMemoryBlock(head, (ssize_t) pattern.size());
        return nep_midi::FileIO::matches_pattern(static_cast<const juce::uint8*>(head.getData()),
                                                 head.getSize(), pattern);
    }
    return false;
}

void Audition::resized()
{
    auto area = getLocalBounds().reduced(8);
    auto top = area.removeFromTop(28);
    close_button.setBounds(top.removeFromRight(80));
    title.setBounds(top);
    area.removeFromTop(6);
    if (browser != nullptr)
        browser->setBounds(area);
}

void Audition::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::darkgrey.darker(0.6f));
}

void Audition::buttonClicked(juce::Button* b)
{
    if (b == &close_button)
        exitModalState(0);
}
} // namespace nep_gui
