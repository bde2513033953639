// Files that a user opens and that the parser would mishandle: each load ends in the parse
// message, the patches keep what they had and the file stays as it was.
#include "midi/files/FileIO.h"

#include "midi/patches/Presets.h"
#include "support/FileTestSupport.h"
#include "support/HostileXml.h"
#include "support/MessageLoop.h"
#include "support/PresetFixtures.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using nep_midi::FileIO;
using tonvane_test::drain_messages;
using tonvane_test::Preset_Fixture;
using tonvane_test::Recorder;
using tonvane_test::ScriptedDialogs;
using tonvane_test::test_folder;
using Kind = ScriptedDialogs::Kind;

namespace
{
// Writes by length and not up to a terminator, so content with zero bytes in it reaches the disk
// whole. A file of the same name from an earlier case is replaced. The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
juce::File write_raw(const juce::String& name, const std::string& bytes)
{
    auto file = test_folder().getChildFile(name);
    EXPECT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
    return file;
}

// Takes the raw bytes, not text, so that a changed line ending or encoding also counts as a
// change. A file that cannot be read gives an empty block.
juce::MemoryBlock contents(const juce::File& file)
{
    juce::MemoryBlock m;
    file.loadFileAsData(m);
    return m;
}

/** The shown_messages shown, as "title|message". */
juce::StringArray shown_messages(const ScriptedDialogs& d)
{
    juce::StringArray out;
    for (const auto& r : d.requests())
        if (r.kind == Kind::message)
            out.add(r.title + "|" + r.message);
    return out;
}
} // namespace

// Sends each hostile document down four routes against one set: a direct read, the load dialog, a
// bank load and a pattern load. The patches and the file are checked after all four, so damage
// done by any of them shows up.
TEST(HostileFiles, PatchAndBankFilesEndInTheParseMessage)
{
    for (const auto& h : tonvane_test::hostile_xml("Tonvane-DeridPatches"))
    {
        SCOPED_TRACE(h.what);
        Preset_Fixture f;
        auto set = f.make_set(1, 4);
        auto* slot = set->get(0, false, false, false);
        const auto file = write_raw("hostile.xml", h.bytes);
        // Taken before the first load, as the reference for the comparison at the end of the case.
        const auto before = contents(file);

        // Read directly, as the database and the auto-save do: refused without a message.
        {
            // Each route has its own scripted dialogs in its own scope, so messages of one route
            // are not counted for the next.
            ScriptedDialogs dialogs;
            EXPECT_FALSE(FileIO::load_single(file, slot, true));
            EXPECT_EQ(dialogs.count(Kind::message), 0);
        }
        // Picked in the load dialog.
        {
            ScriptedDialogs dialogs;
            dialogs.push_files({ file });
            Recorder<bool> done;
            FileIO::load_single("xml", slot, true, done.callback());
            drain_messages();
            // A parse failure is told by the message alone: the completion callback is not called,
            // not even with false. Code that waits for it has to allow for that.
            EXPECT_EQ(done.calls, 0);
            ASSERT_EQ(shown_messages(dialogs).size(), 1);
            EXPECT_TRUE(shown_messages(dialogs)[0].startsWith("Cannot parse XML|hostile.xml: ")) << shown_messages(dialogs)[0];
        }
        // As a bank file, after the question.
        {
            ScriptedDialogs dialogs;
            dialogs.push_files({ file });
            // Answers the question that a bank load asks with its first button; the file is parsed
            // after that.
            dialogs.push_button(0);
            Recorder<bool> done;
            FileIO::load_bank("xml", nullptr, set.get(), false, true, 0, done.callback(), true);
            drain_messages();
            EXPECT_EQ(done.calls, 0);
            // Asks for at least one message here, not exactly one, and then judges the first.
            ASSERT_FALSE(shown_messages(dialogs).isEmpty());
            EXPECT_TRUE(shown_messages(dialogs)[0].startsWith("Cannot parse XML|hostile.xml: ")) << shown_messages(dialogs)[0];
        }
        // As a pattern file.
        {
            ScriptedDialogs dialogs;
            Recorder<bool> done;
            // The file comes first and the other two arguments are null, so the parse has to fail
            // before either would be needed.
            FileIO::load_seq(file, nullptr, nullptr, done.callback());
            drain_messages();
            EXPECT_EQ(done.calls, 0);
            ASSERT_EQ(shown_messages(dialogs).size(), 1);
            EXPECT_TRUE(shown_messages(dialogs)[0].startsWith("Cannot parse XML|")) << shown_messages(dialogs)[0];
        }

        // The fixture names its patches "Init", so a slot renamed by a partly read document would
        // stand out, including slots other than the one loaded into.
        for (int i = 0; i < set->size(); ++i)
            EXPECT_EQ(set->get(i, false, false, false)->get_name(), "Init") << i;
        EXPECT_EQ(contents(file), before);
    }
}

// A settings file is moved aside only if the document itself does not parse. Odd text inside a
// value is no reason, since losing the whole settings over one value would be worse than keeping
// it.
TEST(HostileFiles, SettingsFileIsKeptAsideOnlyWhenItCannotBeReadAsAWhole)
{
    const struct
    {
        const char* what;
        std::string bytes;
        // True where the file must end up under the .bad name, false where it must stay in place.
        bool kept;
    } cases[] = {
        { "readable",
          "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"a\" val=\"&lt;P x=&quot;1&quot;/&gt;\"/>"
          "<VALUE name=\"b\" val=\"2\"/></PROPERTIES>\n",
          false },
        // A value is the text it holds, whatever it looks like: whoever reads it as XML checks it.
        { "instruction inside an XML value",
          "<PROPERTIES><VALUE name=\"audioSetup\" val=\"&lt;P&gt;&lt;?x?&gt;a&lt;/P&gt;\"/></PROPERTIES>",
          false },
        { "a name that begins like XML", "<PROPERTIES><VALUE name=\"n\" val=\"&lt;Lead\"/></PROPERTIES>",
          false },
        { "unfinished reference", "<PROPERTIES><VALUE name=\"a\" val=\"&#x4142", true },
        { "no element", "PROPERTIES", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto file = write_raw("Tonvane-Derid.settings", c.bytes);
        const auto bad = file.getSiblingFile("Tonvane-Derid.settings.bad");
        // The cases share both file names, so a .bad file from an earlier one would look like the
        // result of this one.
        bad.deleteFile();
        juce::StringArray log;
        EXPECT_EQ(FileIO::keep_aside_if_unreadable(file, [&log](const juce::String& l) { log.add(l); }), c.kept);
        // Together with the next check this tells a move from a copy: exactly one of the two files
        // exists afterwards.
        EXPECT_EQ(file.existsAsFile(), !c.kept);
        EXPECT_EQ(bad.existsAsFile(), c.kept);
        if (!c.kept)
            continue;
        // The file set aside holds the original bytes, so the user can still recover settings from
        // it.
        EXPECT_EQ(contents(bad), juce::MemoryBlock(c.bytes.data(), c.bytes.size()));
        ASSERT_EQ(log.size(), 1);
        // The log line must give the full path of the unreadable file, then a reason in brackets,
        // then the new name.
        EXPECT_TRUE(log[0].startsWith("Cannot read " + file.getFullPathName() + " (")) << log[0];
        EXPECT_TRUE(log[0].endsWith(", kept as Tonvane-Derid.settings.bad")) << log[0];
    }
}
