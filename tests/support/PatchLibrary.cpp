/*
 * Builds a folder of patch files and a matching browser index on disk, so that a program started
 * afterwards reads them as its library. The order lies in start(): the folder setting goes in
 * before the first launch, write() then uses that running program's own preset code to make the
 * files, and the restart lets the new index be read. The static helpers work apart from this,
 * writing loose patch files or finding and clicking rows in a file browser.
 */
#include "support/PatchLibrary.h"

#include "derid/DeridApp.h"
#include "midi/files/FileIO.h"
#include "midi/patches/Presets.h"
#include "support/TestHome.h"

#include <cstring>

namespace tonvane_test
{
// Needs a current TestHome, because the folder is created inside it at once.
Patch_Library::Patch_Library(std::vector<Patch> list)
    : folder(TestHome::current()->folder().getChildFile("Library")), patches(std::move(list))
{
    folder.createDirectory();
}

// The entry count is the length of the list, so it agrees with the index from write() as long as
// the list stays the same between the two calls.
std::pair<juce::String, juce::var> Patch_Library::paths_setting() const
{
    juce::XmlElement doc("Paths");
    auto* inner = doc.createNewChildElement("Paths");
    inner->setAttribute("path_0", folder.getFullPathName());
    inner->setAttribute("path_0_entries", (int) patches.size());
    return { "db_paths", doc.toString() };
}

juce::String Patch_Library::key(int k)
{
    // k + 1 in hex, padded to 64 characters: k = 0 ends in "1", k = 15 ends in "10".
    return juce::String::toHexString(k + 1).paddedLeft('0', 64);
}

void Patch_Library::write(Program& program) const
{
    auto& app = program.app();
    auto* set = app.get_presets();
    juce::XmlElement index("BrowserDB");
    auto* entries = index.createNewChildElement("Patches");
    for (size_t i = 0; i < patches.size(); ++i)
    {
        const auto& p = patches[i];
        std::unique_ptr<nep_midi::Preset> patch(app.create_new_preset((int) i, p.name, true));
        // The patch name doubles as the file name, so list items that share a name also share a
        // path, while the index still gets an entry for each.
        const auto file = folder.getChildFile(p.name + ".xml");
        set->write_slot_file(file, *patch);
        auto* e = entries->createNewChildElement("Entry");
        e->setAttribute("type", 0);
        e->setAttribute("id", key((int) i));
        e->setAttribute("index", 0);
        e->setAttribute("path", file.getFullPathName());
        e->setAttribute("name", p.name);
        // -1 leaves the attribute out, here and for the rating; the genre is written even when it
        // is -1.
        if (p.category != -1)
            e->setAttribute("cat", p.category);
        e->setAttribute("genre", p.genre);
        if (p.rating != -1)
            e->setAttribute("rating", p.rating);
    }
    index.writeTo(juce::File(app.get_storage_root()).getChildFile("browserdb.xml"));
}

juce::String Patch_Library::patch_text(Program& program, const juce::String& name)
{
    // Made aside: the editor keeps its sound.
    std::unique_ptr<nep_midi::Preset> patch(program.app().create_new_preset(0, name, false));
    const auto file = TestHome::current()->folder().getChildFile(name + ".xml");
    program.app().get_presets()->write_slot_file(file, *patch);
    const auto text = file.loadFileAsString();
    file.deleteFile();
    return text;
}

juce::FileTreeComponent& Patch_Library::tree_of(juce::FileBrowserComponent& browser)
{
    return *dynamic_cast<juce::FileTreeComponent*>(browser.getDisplayComponent());
}

bool Patch_Library::click_file(Program& program, juce::FileBrowserComponent& browser, const juce::String& name)
{
    auto& tree = tree_of(browser);
    // Walks only the rows of opened folders and takes the first whose name ends with the text, so
    // "Pad.xml" would also match "A Pad.xml".
    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
        if (auto* item = tree.getItemOnRow(row); item != nullptr && item->getUniqueName().endsWith(name))
        {
            program.click(tree, {}, item->getItemPosition(true).getCentre());
            return true;
        }
    return false;
}

void Patch_Library::write_patch_files(Program& program, const juce::File& folder)
{
    folder.getChildFile("More").createDirectory();
    auto& set = *program.app().get_presets();
    auto* patch = set.get_temp_preset(1);
    patch->set_name("File Pad", true);
    const auto xml = folder.getChildFile("A Pad.xml");
    nep_midi::FileIO::save_single(xml.getFullPathName(), nullptr, patch, false);

    // The dump: the image's header (any byte where the header allows any), its payload, F7.
    patch->set_name("Dump Lead", true);
    // Comes after the rename and before the buffer is read, so the dump is taken from an image
    // made under the new name.
    patch->to_sysex(false, false);
    const auto layout = nep_midi::FileIO::get_image_layout(*patch);
    std::vector<juce::uint8> dump((size_t) layout.file_size(), 0);
    // Copies the pattern up to 0xFE or its end, with 0 in place of 0xFF: a pattern of F0 10 FF FE
    // would give F0 10 00.
    for (size_t i = 0; i < layout.pattern.size() && layout.pattern[i] != 0xFE && i < dump.size(); ++i)
        dump[i] = layout.pattern[i] == 0xFF ? 0 : layout.pattern[i];
    std::memcpy(dump.data() + layout.header, patch->get_sysex_buf().get_data(), (size_t) layout.length);
    dump.back() = 0xF7;
    folder.getChildFile("B Lead.syx").replaceWithData(dump.data(), dump.size());
    folder.getChildFile("C Notes.txt").replaceWithText("notes");
}

std::unique_ptr<Program> Patch_Library::start() const
{
    Program::Options o;
    o.settings.push_back(paths_setting());
    auto program = std::make_unique<Program>(o);
    write(*program);
    program->restart();
    return program;
}
} // namespace tonvane_test
