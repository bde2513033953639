#include "app/SkinImages.h"

#include "app/UserFolders.h"

#include <iostream>
#include <map>

namespace nep_app
{
namespace
{
juce::File& bundled_root_override()
{
    static juce::File root;
    return root;
}

void report(const juce::String& line)
{
    std::cerr << line << std::endl; // endl flushes
}

/** The pictures loaded, by full path. JUCE's image cache would share them as well, but keeps a
    timer running for as long as it holds a picture (the skin holds its pictures for good). */
std::map<juce::String, juce::Image>& loaded_pictures()
{
    static std::map<juce::String, juce::Image> pictures;
    return pictures;
}

/** A file's picture: shared while someone holds the one loaded before, else read again. */
juce::Image picture_of(const juce::File& file)
{
    auto& pictures = loaded_pictures();
    for (auto it = pictures.begin(); it != pictures.end();)
        it = it->second.getReferenceCount() <= 1 ? pictures.erase(it) : std::next(it);
    const auto path = file.getFullPathName();
    if (const auto found = pictures.find(path); found != pictures.end())
        return found->second;
    auto image = juce::ImageFileFormat::loadFrom(file);
    if (image.isValid())
        pictures[path] = image;
    return image;
}
} // namespace

juce::File Skin_Images::assets_root()
{
    return UserFolders::common_documents()
        .getChildFile(UserFolders::maker_folder_name)
        .getChildFile("assets");
}

juce::File Skin_Images::bundled_assets_root()
{
    if (bundled_root_override() != juce::File())
        return bundled_root_override();
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile("assets");
}

void Skin_Images::set_bundled_assets_root(const juce::File& root)
{
    bundled_root_override() = root;
}

juce::Image Skin_Images::load_asset(const juce::String& name) const
{
    if (name.isEmpty())
        return {};

    const auto path = assets_root().getChildFile(folder + name);
    auto file = path;
    if (!file.existsAsFile())
        file = bundled_assets_root().getChildFile(folder + name);
    if (!file.existsAsFile())
    {
        report("*** Cannot load asset: " + name + ", " + folder + ", " + path.getFullPathName() +
               ", plugin: " + (is_plugin ? "1" : "0"));
        return {};
    }

    report("Loading asset: " + file.getFullPathName());
    auto image = picture_of(file);
    if (!image.isValid())
        report("*** Cannot load asset: " + name + ", " + folder + ", " + file.getFullPathName());
    return image;
}

Skin_Images::Knob* Skin_Images::first_knob()
{
    if (knobs.empty())
        return nullptr;
    auto& knob = knobs.front();
    if (!knob.loaded)
    {
        knob.loaded = true;
        knob.image = load_asset(knob.file);
        knob.image_bipolar = load_asset(knob.file_bipolar.isEmpty() ? knob.file : knob.file_bipolar);
    }
    return &knob;
}

juce::Image Skin_Images::dimmed_copy(const juce::Image& image, float factor)
{
    if (!image.isValid())
        return {};
    auto copy = image.createCopy();
    if (!copy.hasAlphaChannel())
        copy = copy.convertedToFormat(juce::Image::ARGB);
    copy.multiplyAllAlphas(factor);
    return copy;
}

Skin_Images Skin_Images::make_moonlight(bool plugin)
{
    Skin_Images set;
    set.is_plugin = plugin;
    set.folder = moonlight_folder;

    Knob knob;
    knob.file = knob_file;
    knob.file_bipolar = knob_bipolar_file;
    knob.scale = knob_scale;
    set.knobs.push_back(knob);

    Slider s;
    s[back] = set.load_asset(fader_back_file);
    s[slot] = set.load_asset(fader_slot_file);
    s[fill] = set.load_asset(fader_fill_file);
    s[thumb] = set.load_asset(fader_thumb_file);
    s[level_scale] = set.load_asset(level_scale_file);
    s[back_h] = set.load_asset(fader_back_h_file);
    s[slot_h] = set.load_asset(fader_slot_h_file);
    s[fill_h] = set.load_asset(fader_fill_h_file);
    s[thumb_h] = set.load_asset(fader_thumb_h_file);
    s[fill_dimmed] = dimmed_copy(s[fill], fill_dim_factor);
    s[thumb_dimmed] = dimmed_copy(s[thumb], thumb_dim_factor);
    s[fill_dimmed_h] = dimmed_copy(s[fill_h], fill_dim_factor);
    s[thumb_dimmed_h] = dimmed_copy(s[thumb_h], thumb_dim_factor);
    set.sliders.push_back(std::move(s));
    return set;
}
} // namespace nep_app
