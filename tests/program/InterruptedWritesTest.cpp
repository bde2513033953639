// A program killed (SIGKILL) in the middle of each of its writers: the next start leaves no
// temporary file behind in the home, and every file it had written still reads.
#include "app/AudioApp_Base.h"
#include "app/SafeFile.h"
#include "app/SettingsFile.h"
#include "app/UserFolders.h"
#include "gui/patches/BrowserRules.h"
#include "gui/patches/PresetBrowser.h"
#include "gui/patches/PresetBrowserSelectionComponent.h"
#include "midi/db/BrowserDB.h"
#include "midi/files/FileIO.h"
#include "midi/files/KeptAsideNotice.h"
#include "midi/files/XmlInput.h"
#include "midi/patches/Presets.h"
#include "support/ChildProgram.h"
#include "support/ProgramRig.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
using tonvane_test::Child_Program;
using tonvane_test::Program;

juce::File storage_folder()
{
    return nep_app::UserFolders::maker_folder().getChildFile("Tonvane-Derid");
}

/** One writer of the program's files: where it writes, and one more write of it. */
struct Writer
{
    const char* name;
    /** The file it writes. */
    juce::File (*target)();
    /** Writes the file once more, with something new in it. */
    void (*write)(Program& p, int round);
    /** The outer element the file holds. */
    const char* root;
    /** The program: an edition that offers what the writer writes. */
    Program::Options (*options)() = [] { return Program::Options{}; };
};

void PrintTo(const Writer& writer, std::ostream* os)
{
    *os << writer.name;
}

nep_midi::Preset& slot_of(Program& p, int slot)
{
    return *p.app().get_presets()->get(slot, false, true, false);
}

const Writer writers[] = {
    { "favourites", [] { return storage_folder().getChildFile("favourites.xml"); },
      [](Program& p, int round) {
          p.app().get_favourites()->get(round % 16, false, false, false)->set(slot_of(p, round % 64), true);
          p.app().save_favourites();
      },
      "Favourites" },
    { "database_index", [] { return storage_folder().getChildFile("browserdb.xml"); },
      [](Program& p, int) { p.app().get_browser_db()->save(); }, "BrowserDB" },
    { "bank",
      [] {
          return storage_folder()
              .getChildFile(nep_gui::browser_rules::user_bank_folder_name)
              .getChildFile("Kept.xml");
      },
      [](Program& p, int round) {
          static auto bank = nep_gui::PresetBrowser::make_user_bank(&p.app());
          bank->get(round % bank->size(), false, false, false)
              ->set_name("Round " + juce::String(round), false);
          nep_gui::PresetBrowserSelectionComponent::write_user_bank(&p.app(), bank.get(), "Kept", false);
      },
      "Tonvane-UserBank" },
    { "motion", [] { return storage_folder().getChildFile("Kept_motion.xml"); },
      [](Program& p, int round) {
          // The motion lanes' patch: the editor's.
          auto* patch = p.app().get_presets()->get_temp_preset(0);
          patch->set_name("Round " + juce::String(round), false);
          nep_midi::FileIO::save_single_motion(
              storage_folder().getChildFile("Kept_motion.xml").getFullPathName(), patch, false);
      },
      "Tonvane-DeridPatches-Motion",
      [] {
          Program::Options o;
          o.edition = tonvane_test::lanes_edition();
          return o;
      } },
    { "settings", [] { return nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties"); },
      [](Program& p, int round) {
          auto* file = dynamic_cast<nep_app::Settings_File*>(p.app().get_main_properties());
          file->setValue("round", round);
          file->save_now();
      },
      "PROPERTIES" },
    { "slot_files", [] { return storage_folder().getChildFile("patches/Patch_5.xml"); },
      [](Program& p, int round) {
          slot_of(p, 5).set_name("Round " + juce::String(round), false);
          p.app().do_auto_save_new(5, false, true, false);
      },
      "Tonvane-DeridPatches" },
};

/** The program's temporary files in `folder`, or anywhere in the home. */
juce::StringArray temporary_files(const juce::File& folder = {})
{
    juce::StringArray found;
    if (folder != juce::File())
    {
        for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*"))
            if (nep_app::Safe_File::is_temporary_name(f.getFileName()))
                found.add(f.getFullPathName());
        return found;
    }
    for (const auto& f :
         tonvane_test::TestHome::current()->folder().findChildFiles(juce::File::findFiles, true, "*"))
        if (nep_app::Safe_File::is_temporary_name(f.getFileName()))
            found.add(f.getFullPathName());
    return found;
}

/** Watches a folder for files being made in it. */
class Folder_Watch
{
public:
    explicit Folder_Watch(const juce::File& folder)
        : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch(inotify_add_watch(fd, folder.getFullPathName().toRawUTF8(), IN_CREATE))
    {
    }
    ~Folder_Watch() { ::close(fd); }
    bool ok() const { return fd >= 0 && watch >= 0; }

    /** Waits for a file of a temporary name to be made, within the budget left; its name, or
        empty. Older news is dropped first. */
    juce::String next_temporary(double deadline)
    {
        for (;;)
        {
            const int left = std::max(0, (int) (deadline - juce::Time::getMillisecondCounterHiRes()));
            pollfd p{ fd, POLLIN, 0 };
            if (::poll(&p, 1, left) <= 0)
                return {};
            alignas(inotify_event) char buffer[8192];
            const auto n = ::read(fd, buffer, sizeof(buffer));
            for (ssize_t at = 0; at < n;)
            {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += (ssize_t) sizeof(inotify_event) + e->len;
                if (e->len > 0 && nep_app::Safe_File::is_temporary_name(juce::String::fromUTF8(e->name)))
                    return juce::String::fromUTF8(e->name);
            }
        }
    }

    /** Drops what was noticed so far. */
    void drain()
    {
        char buffer[8192];
        while (::read(fd, buffer, sizeof(buffer)) > 0)
        {
        }
    }

private:
    int fd;
    int watch;
};

/** The writer this child process plays: started on the shared home, it writes without end
    until it is killed. */
void keep_writing(const Writer& writer)
{
    Program p(writer.options());
    writer.write(p, 0);
    Child_Program::say("ready");
    for (int round = 1;; ++round)
        writer.write(p, round);
}

class Interrupted_Write : public testing::TestWithParam<Writer>
{
};
} // namespace

TEST_P(Interrupted_Write, TheNextStartLeavesNoTemporaryFileAndTheFileStillReads)
{
    const auto& writer = GetParam();
    if (Child_Program::role().isNotEmpty())
        return keep_writing(writer);

    {
        // A user who started the program before: every slot has its file.
        Program first(writer.options());
        first.app().wait_for_slot_files();
    }
    const auto target = writer.target();
    Child_Program child("writer", tonvane_test::TestHome::current()->folder());
    ASSERT_EQ(child.answer(120000), "ready");
    ASSERT_TRUE(target.existsAsFile());

    // Stopped when a temporary file of its shows up; killed when the file is still there, so
    // that the kill lands while the write is under way.
    Folder_Watch watch(target.getParentDirectory());
    ASSERT_TRUE(watch.ok());
    const double deadline = juce::Time::getMillisecondCounterHiRes() + tonvane_test::stretched_ms(120000);
    juce::StringArray left;
    while (left.isEmpty())
    {
        const auto name = watch.next_temporary(deadline);
        ASSERT_TRUE(name.isNotEmpty()) << "no write of " << writer.name << " was caught under way";
        child.signal(SIGSTOP);
        ASSERT_TRUE(child.wait_until_stopped());
        left = temporary_files(target.getParentDirectory());
        if (left.isEmpty())
        {
            watch.drain();
            child.signal(SIGCONT);
        }
    }
    child.signal(SIGKILL);
    EXPECT_EQ(child.wait_for_end(), 128 + SIGKILL);
    // Hidden, as every writer's are: no folder view or scan shows a file half written.
    for (const auto& path : left)
        EXPECT_TRUE(juce::File(path).getFileName().startsWithChar('.')) << path;

    // The next start.
    Program p(writer.options());
    EXPECT_EQ(temporary_files(), juce::StringArray())
        << "left by the killed write: " << left.joinIntoString(", ");
    const auto parsed = nep_midi::xml_input::parse(target);
    ASSERT_NE(parsed.root, nullptr) << parsed.error;
    EXPECT_TRUE(parsed.root->getTagName().equalsIgnoreCase(writer.root)) << parsed.root->getTagName();
    EXPECT_EQ(tonvane_test::TestHome::current()
                  ->folder()
                  .findChildFiles(juce::File::findFiles, true, "*.bad")
                  .size(),
              0);
    for (const auto& r : p.dialogs().requests())
    {
        EXPECT_NE(r.title, nep_midi::Kept_Aside_Notice::settings_title) << r.message;
        EXPECT_NE(r.title, nep_midi::Kept_Aside_Notice::patches_title) << r.message;
    }
}

INSTANTIATE_TEST_SUITE_P(EachWriter, Interrupted_Write, testing::ValuesIn(writers),
                         [](const testing::TestParamInfo<Writer>& info) {
                             return std::string(info.param.name);
                         });
