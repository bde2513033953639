/*
 * Finds, decodes and shares the pictures of a skin. `load_asset` resolves a name to a file through
 * `asset_file`, then `picture_of` returns the picture still held by someone or decodes the file
 * and remembers it in a static map. `preload_first_knob` may decode the knob strips ahead on a
 * worker thread, and `first_knob` joins that worker before passing its results through the same
 * path. The worker never touches the map, which has no lock.
 */
#include "app/SkinImages.h"

#include "app/DebugLines.h"
#include "app/UserFolders.h"

#include <map>
#include <thread>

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
    debug_line(line);
}

/** The pictures loaded, by full path. JUCE's image cache would share them as well, but keeps a
    timer running for as long as it holds a picture (the skin holds its pictures for good). */
std::map<juce::String, juce::Image>& loaded_pictures()
{
    static std::map<juce::String, juce::Image> pictures;
    return pictures;
}

/** The picture of a file still shared by someone, or an empty image. */
juce::Image shared_picture(const juce::File& file)
{
    auto& pictures = loaded_pictures();
    // A count of 1 means the map alone holds the picture, so each lookup first frees what nobody
    // uses any more.
    for (auto it = pictures.begin(); it != pictures.end();)
        it = it->second.getReferenceCount() <= 1 ? pictures.erase(it) : std::next(it);
    if (const auto found = pictures.find(file.getFullPathName()); found != pictures.end())
        return found->second;
    return {};
}

/** A file's picture: shared while someone holds the one loaded before, else `decoded` when
    given, else read again. */
juce::Image picture_of(const juce::File& file, const juce::Image& decoded = {})
{
    // The shared picture wins even over `decoded`, so all holders keep one set of pixels; a file
    // changed on disk is not seen while its old picture is held.
    if (auto shared = shared_picture(file); shared.isValid())
        return shared;
    auto image = decoded.isValid() ? decoded : juce::ImageFileFormat::loadFrom(file);
    // A failed decode is not remembered, so a later request tries the file again.
    if (image.isValid())
        loaded_pictures()[file.getFullPathName()] = image;
    return image;
}
} // namespace

/** Both knob pictures, decoded on their own thread; joined before anyone reads them. */
struct Skin_Images::Knob_Preload
{
    // Slot 0 is the unipolar strip, slot 1 the bipolar one; an empty File marks a slot with
    // nothing to decode.
    std::array<juce::File, 2> files;
    std::array<juce::Image, 2> images;
    std::thread thread;

    ~Knob_Preload() { finish(); }
    void finish()
    {
        // Both `first_knob` and the destructor call this, so a thread already joined or never
        // started must be passed over. Destroying a thread that is still joinable would end the
        // program.
        if (thread.joinable())
            thread.join();
    }
};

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

namespace
{
/** Where a picture of the set is found: the shared assets folder, else the one beside the
    program; the first when neither has it. */
juce::File asset_file(const juce::String& path, bool& found)
{
    const auto shared = Skin_Images::assets_root().getChildFile(path);
    found = shared.existsAsFile();
    if (found)
        return shared;
    const auto bundled = Skin_Images::bundled_assets_root().getChildFile(path);
    found = bundled.existsAsFile();
    return found ? bundled : shared;
}
} // namespace

juce::Image Skin_Images::load_asset(const juce::String& name) const
{
    return load_asset(name, {}, {});
}

juce::Image Skin_Images::load_asset(const juce::String& name, const juce::File& decoded_file,
                                    const juce::Image& decoded) const
{
    if (name.isEmpty())
        return {};

    bool found = false;
    // `folder` ends in a slash, so "Moonlight/" and "knob_big.png" give Moonlight/knob_big.png
    // under either root.
    const auto file = asset_file(folder + name, found);
    if (!found)
    {
        report("*** Cannot load asset: " + name + ", " + folder + ", " + file.getFullPathName() +
               ", plugin: " + (is_plugin ? "1" : "0"));
        return {};
    }

    report("Loading asset: " + file.getFullPathName());
    // The decoded picture counts only if the search still ends at the same file; one that has
    // since appeared in the shared folder is read instead.
    auto image = picture_of(file, file == decoded_file ? decoded : juce::Image());
    if (!image.isValid())
        report("*** Cannot load asset: " + name + ", " + folder + ", " + file.getFullPathName());
    return image;
}

void Skin_Images::preload_first_knob()
{
    if (knobs.empty() || knobs.front().loaded || knob_preload != nullptr)
        return;
    const auto& knob = knobs.front();
    auto preload = std::make_shared<Knob_Preload>();
    // With no bipolar name both entries are the same file. The loop then skips slot 1, and
    // `first_knob` gets its second picture from the map, where the first load put it.
    const juce::String names[] = { knob.file, knob.file_bipolar.isEmpty() ? knob.file : knob.file_bipolar };
    bool any = false;
    for (size_t i = 0; i < 2; ++i)
    {
        bool found = false;
        const auto file = names[i].isEmpty() ? juce::File() : asset_file(folder + names[i], found);
        // A missing file is reported by `first_knob`; a shared picture is not decoded again.
        if (found && !shared_picture(file).isValid() && (i == 0 || file != preload->files[0]))
        {
            preload->files[i] = file;
            any = true;
        }
    }
    if (!any)
        return;
    // The thread gets a plain pointer: as an owner it could be the last one and would have to join
    // itself. The pointer stays good because the destructor joins before the members go.
    auto* job = preload.get();
    preload->thread = std::thread([job] {
        for (size_t i = 0; i < 2; ++i)
            if (job->files[i] != juce::File())
                job->images[i] = juce::ImageFileFormat::loadFrom(job->files[i]);
    });
    knob_preload = std::move(preload);
}

Skin_Images::Knob* Skin_Images::first_knob()
{
    if (knobs.empty())
        return nullptr;
    auto& knob = knobs.front();
    if (!knob.loaded)
    {
        // Set before loading, so a missing picture is looked for and reported once rather than at
        // every call.
        knob.loaded = true;
        Knob_Preload none;
        // Taken out of the set, so this set's hold on the preload ends with this block.
        const auto preload = std::move(knob_preload);
        auto& decoded = preload != nullptr ? *preload : none;
        // The join must come before `images` is read, as the worker may still be writing there.
        // For `none` it does nothing, and its empty files match no asset, so the pictures are read
        // here.
        decoded.finish();
        knob.image = load_asset(knob.file, decoded.files[0], decoded.images[0]);
        knob.image_bipolar = load_asset(knob.file_bipolar.isEmpty() ? knob.file : knob.file_bipolar,
                                        decoded.files[1], decoded.images[1]);
    }
    return &knob;
}

juce::Image Skin_Images::dimmed_copy(const juce::Image& image, float factor)
{
    if (!image.isValid())
        return {};
    // Copies of a JUCE image share their pixels; without a deep copy the dimming would also change
    // the picture held in the map.
    auto copy = image.createCopy();
    // An opaque picture has no alpha to scale, so it is converted first. With factor 0.6 an alpha
    // of 200 becomes about 120.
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

    // The two whole-slider strips are not set here and stay empty images.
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
    // Derived from the pictures above, so these come after the loads; a fill or thumb that failed
    // to load gives an empty dimmed copy.
    s[fill_dimmed] = dimmed_copy(s[fill], fill_dim_factor);
    s[thumb_dimmed] = dimmed_copy(s[thumb], thumb_dim_factor);
    s[fill_dimmed_h] = dimmed_copy(s[fill_h], fill_dim_factor);
    s[thumb_dimmed_h] = dimmed_copy(s[thumb_h], thumb_dim_factor);
    set.sliders.push_back(std::move(s));
    return set;
}
} // namespace nep_app
