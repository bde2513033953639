// The update check and the installer download against a real HTTP server of the tests' own on
// 127.0.0.1; nothing goes beyond loopback.
#include "app/UpdateCheck.h"
#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "app/DownloaderTask.h"
#include "app/UserFolders.h"
#include "derid/DeridAudioProcessor.h"
#include "support/HttpServer.h"
#include "support/MessageLoop.h"
#include "support/ProcessorAs.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "support/Printers.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using tonvane_test::HttpServer;
using Kind = tonvane_test::ScriptedDialogs::Kind;

namespace
{
// The two keys differ, so a request that carries the wrong one fails its comparison, and the log
// can be searched for each of them.
const char* const version_key = "V3rs1onKeyV3rs1onKeyV3rs1onKeyV3rs1onKey";
const char* const download_key = "D0wnl0adKeyD0wnl0adKeyD0wnl0adKeyD0wnl0a";
// The last part of the path is the name under which the installer is expected in the maker's
// folder.
const char* const installer_path = "/files/Tonvane-Derid-2.2.0.deb";
// A limit on running the message loop, not a wait: transfers of a few MiB end far sooner, but
// sanitizer builds are slow.
constexpr int transfer_limit_ms = 60000;

const juce::String failure_text = "Please try again later.\n\nIf this problem persists contact:\n\n"
                                  "support@osterlit.example";

// Calling it again after the old processor is gone stands for a new run of the program: stored
// settings carry over, while what the app kept in memory, such as having had its answer for the
// automatic check, starts afresh.
std::unique_ptr<nep_tv::Derid::AudioProcessor> make_processor()
{
    return tonvane_test::make_processor_as<nep_tv::Derid::AudioProcessor>(
        juce::AudioProcessor::wrapperType_Standalone);
}

// JSON::toString adds the quotes and escapes the address, so that an address with unusual
// characters still makes a valid JSON answer.
juce::String installer_answer(const juce::String& address)
{
    return "{\"success\": 1, \"filename\": " + juce::JSON::toString(address) + "}";
}

// Each test gets a reset home folder, a local server and an app whose update settings point at
// that server. Tests set routes on the server, call check_for_update, and then read what the
// server received and which dialogs were requested. The version check is over when that call
// returns, but a transfer goes on while the message loop runs, so tests that download have to run
// the loop before they look at the result.
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home is reset before the processor is made, so that the app does not start on what
        // an earlier test left there.
        tonvane_test::TestHome::current()->reset();
        processor = make_processor();
        app = processor->get_app();
        auto* state = app->get_app_state();
        // With the address set to this server, the checks stay on loopback. Both keys are set as
        // well, so that the requests can be compared with them.
        state->set_setting(nep_app::UpdateService::address_setting, server.base_url(), true);
        state->set_setting(nep_app::UpdateService::version_key_setting, version_key, true);
        state->set_setting(nep_app::UpdateService::download_key_setting, download_key, true);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }

    void TearDown() override
    {
        // The modifier state is global in JUCE. A test that stops at a failed ASSERT while Shift
        // is set would otherwise pass it on to the next one.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        // This is a static member, so the value the beta test sets would outlive its processor.
        nep_app::AppState::m_beta_version = 0;
    }

    // A later call replaces the answer of an earlier one, which lets one test go through several
    // answers.
    void serve_version(const juce::String& json, int status = 200)
    {
        server.route("/default/app_version", HttpServer::json(json, status));
    }

    // Version 2200 offered, the installer-address answer pointing at `address` (default: the
    // installer on this server), and the installer itself.
    void serve_release(const HttpServer::Response& installer, juce::String address = {})
    {
        // 2200 is above 2110, the number that the tests below treat as the running version, so
        // this answer leads to the question.
        serve_version(R"({"version": 2200, "str_version": "2.2.0", "beta_version": 0})");
        // An address passed by the caller is sent out unchanged, even if nothing is served there;
        // such a test has to add the route itself.
        if (address.isEmpty())
            address = server.base_url() + installer_path;
        server.route("/default/download_installer", HttpServer::json(installer_answer(address)));
        server.route(installer_path, installer);
    }

    // Answers the update question with Ok and waits until the transfer and its messages are done.
    bool check_and_download(bool dry_run = false)
    {
        // The answer is queued before the check, because the question comes up during it. Button 0
        // is Ok and button 1 is Cancel.
        dialogs.push_button(0);
        app->check_for_update(true, dry_run);
        // Both conditions are needed. No progress is running before the transfer starts, so that
        // alone would end the wait at once, and a message alone could be seen while the transfer
        // is still closing. A message from an earlier round would also satisfy it, so callers that
        // loop clear the dialogs first.
        return tonvane_test::run_messages_until(
            [&] { return dialogs.count(Kind::message) > 0 && dialogs.running_progress() == 0; },
            transfer_limit_ms);
    }

    // Returns copies in the order of the requests, so back() is the latest of its kind and the
    // list stays valid after the dialogs are cleared.
    std::vector<tonvane_test::ScriptedDialogs::Request> of_kind(Kind kind) const
    {
        std::vector<tonvane_test::ScriptedDialogs::Request> result;
        for (auto& r : dialogs.requests())
            if (r.kind == kind)
                result.push_back(r);
        return result;
    }

    static juce::File maker_folder() { return nep_app::UserFolders::maker_folder(); }

    // Every file in the maker's folder except the log.
    static juce::StringArray downloaded_files()
    {
        juce::StringArray names;
        // Folders are listed too, which the test with a folder in the installer's place relies on.
        // The entry named Tonvane-Derid is left out along with the log.
        for (auto& f : maker_folder().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            if (f.getFileName() != "tonvane.txt" && f.getFileName() != "Tonvane-Derid")
                names.add(f.getFileName());
        // Sorted, because the order in which a directory is listed is not fixed.
        names.sort(false);
        return names;
    }

    // Spares the same two names as downloaded_files(), so after this call that list is empty and
    // the next case sees just its own file.
    static void remove_downloads()
    {
        for (auto& f : maker_folder().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            if (f.getFileName() != "tonvane.txt" && f.getFileName() != "Tonvane-Derid")
                f.deleteRecursively();
    }

    void expect_failure_message(const juce::String& title)
    {
        // Looks at the last message only, since an unwritable destination gives its own message
        // before this one. The ASSERT leaves just this helper, but it keeps back() from being
        // called on an empty list.
        auto messages = of_kind(Kind::message);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().title, title);
        EXPECT_EQ(messages.back().message, failure_text);
        EXPECT_EQ(messages.back().icon, nep_app::Dialogs::Icon::warning);
    }

    // Members are destroyed in reverse order, so the processor goes first while the server and the
    // dialogs it may still use exist.
    HttpServer server;
    tonvane_test::ScriptedDialogs dialogs;
    std::unique_ptr<nep_tv::Derid::AudioProcessor> processor;
    // Obtained from the processor, so it has to be fetched again whenever a test makes a new one.
    nep_audio_app::AudioApp_Base* app = nullptr;
};
} // namespace

TEST_F(UpdateCheckTest, NoUpdateSaysSoOnlyWhenAsked)
{
    const struct
    {
        const char* name;
        juce::String body;
        // Also picks the route in the loop: the rows with 404 and 302 use an answer built there
        // and leave their body unused.
        int status;
    } answers[] = {
        { "same version", R"({"version": 2110, "str_version": "2.1.1"})", 200 },
        { "older version", R"({"version": 2000, "str_version": "2.0.0"})", 200 },
        { "no release", R"({"version": 0})", 200 },
        { "no version key", R"({"str_version": "9.9.9"})", 200 },
        { "not JSON", "<html>maintenance</html>", 200 },
        { "server error", R"({"version": 2200})", 500 },
        { "no route", {}, 404 },
        { "redirect", {}, 302 },
    };
    // A redirect is not followed, not even to the same host.
    server.route("/elsewhere", HttpServer::json(R"({"version": 2200, "str_version": "2.2.0"})"));
    auto redirect = HttpServer::json("", 302);
    // The target is on the same server and would offer 2200, so following the redirect would show
    // up both as a question and as a request counted at the end.
    redirect.extra_headers.set("Location", server.base_url() + "/elsewhere");

    for (auto& a : answers)
    {
        SCOPED_TRACE(a.name);
        dialogs.clear();
        if (a.status == 404)
            server.route("/default/app_version", HttpServer::json("", 404));
        else if (a.status == 302)
            server.route("/default/app_version", redirect);
        else
            serve_version(a.body, a.status);

        app->check_for_update(false, false);
        EXPECT_TRUE(dialogs.requests().empty());

        // A manual check asks the server however many checks went before, so each row's answer is
        // fetched here.
        app->check_for_update(true, false);
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.requests()[0].kind, Kind::message);
        EXPECT_EQ(dialogs.requests()[0].title, "Download Update");
        EXPECT_EQ(dialogs.requests()[0].message, "You are running the latest version");
        // No version is kept, not even in the "server error" row, whose body names 2200: with
        // status 500 the body does not count.
        EXPECT_EQ(app->get_int_update_ver(), 0);
        EXPECT_EQ(app->get_update_ver(), "");
    }
    EXPECT_EQ(server.count("/elsewhere"), 0);
}

TEST_F(UpdateCheckTest, VersionRequestCarriesProductCodeAndKey)
{
    serve_version(R"({"version": 2110})");
    // The running version is served, so no question follows and the version request stays the only
    // one.
    app->check_for_update(true, false);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/default/app_version");
    // The product code is the whole query; a further parameter would fail this comparison.
    EXPECT_EQ(requests[0].query.getAllKeys(), juce::StringArray({ "app" }));
    EXPECT_EQ(requests[0].query["app"], "DU-020");
    EXPECT_EQ(requests[0].headers["X-API-Key"], version_key);
}

TEST_F(UpdateCheckTest, UpdateOfferedWithTheQuestion)
{
    serve_version(R"({"version": 2200, "str_version": "2.2.0"})");
    // No button is queued, so the question stays open until answer_pending() below and can be
    // looked at first.
    app->check_for_update(false, false);

    ASSERT_EQ(dialogs.requests().size(), 1u);
    auto& q = dialogs.requests()[0];
    EXPECT_EQ(q.kind, Kind::ask);
    EXPECT_EQ(q.icon, nep_app::Dialogs::Icon::question);
    EXPECT_EQ(q.title, "Download Update");
    EXPECT_EQ(q.message, "An updated version of Tonvane-Derid is available (2.2.0).\n\n"
                         "Do you wish to download?\n\n(SHIFT-cancel to skip this release)");
    EXPECT_EQ(q.buttons, juce::StringArray({ "Ok", "Cancel" }));
    // The offered version is kept as a number and as text while the question is still open.
    EXPECT_EQ(app->get_int_update_ver(), 2200);
    EXPECT_EQ(app->get_update_ver(), "2.2.0");

    // Cancel without Shift: nothing stored, nothing fetched.
    ASSERT_TRUE(dialogs.answer_pending({ 1 }));
    EXPECT_FALSE(app->get_app_state()->has_setting("skip_download"));
    EXPECT_EQ(server.count("/default/download_installer"), 0);
}

TEST_F(UpdateCheckTest, AutomaticChecksAskOnceAfterAnAnswerManualChecksAlways)
{
    serve_version("", 404);
    app->check_for_update(false, false);
    app->check_for_update(false, false); // a failed request does not count as an answer
    EXPECT_EQ(server.count("/default/app_version"), 2);

    serve_version(R"({"version": 2110})");
    // The first of these two gets an answer and the second sends nothing, so the count goes from 2
    // to 3 and not to 4. "No update" is an answer as well as an offer is.
    app->check_for_update(false, false);
    app->check_for_update(false, false);
    EXPECT_EQ(server.count("/default/app_version"), 3);

    app->check_for_update(true, false);
    EXPECT_EQ(server.count("/default/app_version"), 4);
}

TEST_F(UpdateCheckTest, SkipDownloadHidesThatReleaseFromAutomaticChecksOnly)
{
    serve_version(R"({"version": 2200, "str_version": "2.2.0"})");

    // Shift-Cancel stores the offered release.
    app->check_for_update(true, false);
    // Shift is set after the question appeared and before it is answered, because the state at the
    // moment of the Cancel is what counts.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE(dialogs.answer_pending({ 1 }));
    // The number of the release is stored, not its text "2.2.0", so that it can be compared with
    // later releases.
    EXPECT_EQ(app->get_setting("skip_download", juce::String(), false), "2200");
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    dialogs.clear();

    // A fresh run: the automatic check stays silent, a manual one still offers it.
    processor.reset();
    // The new processor is made after the old one is destroyed, so what it knows of the skipped
    // release comes from the stored setting.
    processor = make_processor();
    app = processor->get_app();
    app->check_for_update(false, false);
    EXPECT_TRUE(dialogs.requests().empty());
    // One request from the manual check and one from the automatic check after the restart: the
    // server was asked, and the silence comes from the skipped release.
    EXPECT_EQ(server.count("/default/app_version"), 2);

    app->check_for_update(true, false);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].kind, Kind::ask);

    // A newer release than the skipped one is offered again automatically.
    serve_version(R"({"version": 2300, "str_version": "2.3.0"})");
    // Another restart is needed, because this run already has its answer and its automatic check
    // would not ask the server again.
    processor.reset();
    processor = make_processor();
    app = processor->get_app();
    dialogs.clear();
    app->check_for_update(false, false);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_TRUE(dialogs.requests()[0].message.contains("(2.3.0)"));
}

TEST_F(UpdateCheckTest, TestAnswerShowsNothingButCountsAsAnswered)
{
    // Version 2200 would normally bring up the question; the "test" entry suppresses it even for a
    // manual check.
    serve_version(R"({"version": 2200, "str_version": "2.2.0", "test": 1})");
    app->check_for_update(true, false);
    EXPECT_TRUE(dialogs.requests().empty());
    app->check_for_update(false, false);
    // The count stays at 1: the manual check had its answer, so the automatic one after it sends
    // nothing.
    EXPECT_EQ(server.count("/default/app_version"), 1);
}

TEST_F(UpdateCheckTest, BetaNoticeAndQuestionBothAppear)
{
    // Below the 5 that the server names, so the beta notice is due as well as the question. The
    // notice comes first and does not replace the question.
    nep_app::AppState::m_beta_version = 3;
    serve_version(R"({"version": 2200, "str_version": "2.2.0", "beta_version": 5})");
    app->check_for_update(false, false);

    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[0].kind, Kind::message);
    EXPECT_EQ(dialogs.requests()[0].title, "Beta Update");
    EXPECT_EQ(dialogs.requests()[0].message,
              "A newer beta version is available.\n\nPlease check Hubdock to download.");
    EXPECT_EQ(dialogs.requests()[1].kind, Kind::ask);
}

TEST_F(UpdateCheckTest, DownloadPutsTheInstallerInTheMakersFolderAndShowsIt)
{
    // 1060921 bytes. The size has to be above 1 MiB, as a transfer of exactly 1 MiB is refused,
    // and the odd rest makes the last block a partial one.
    const juce::int64 size = 1048576 + 12345;
    serve_release(HttpServer::bytes(size));
    // An earlier download under the same name must be replaced, not kept beside a renamed new one.
    maker_folder().getChildFile("Tonvane-Derid-2.2.0.deb").replaceWithText("an older download");

    ASSERT_TRUE(check_and_download());

    // The installer-address request and the transfer.
    auto requests = server.requests();
    // In order: the version, the installer address, the installer itself.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].path, "/default/download_installer");
    EXPECT_EQ(requests[1].query["app"], "DU-020");
    EXPECT_EQ(requests[1].query["platform"], "linux");
    EXPECT_EQ(requests[1].headers["X-API-Key"], download_key);
    EXPECT_EQ(requests[2].path, installer_path);
    EXPECT_EQ(requests[2].query["app"], "DU-020");
    EXPECT_EQ(requests[2].query["linux"], "1");
    // The key belongs to the request for the address; the request for the file must not carry it.
    EXPECT_FALSE(requests[2].headers.containsKey("X-API-Key"));

    // The file replaced the old one, byte for byte, with no temporary file left behind.
    const auto file = maker_folder().getChildFile("Tonvane-Derid-2.2.0.deb");
    juce::MemoryBlock data;
    ASSERT_TRUE(file.loadFileAsData(data));
    // pattern(size) gives the bytes that the server sent for bytes(size), so a lost, repeated or
    // swapped block would be noticed.
    EXPECT_TRUE(data == HttpServer::pattern(size));
    EXPECT_EQ(downloaded_files(), juce::StringArray({ "Tonvane-Derid-2.2.0.deb" }));

    // Never started: shown in the file manager, and the message says where it is.
    auto progress = of_kind(Kind::progress);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].title, "Download Update");
    EXPECT_DOUBLE_EQ(dialogs.progress_fraction(), 1.0);
    auto reveals = of_kind(Kind::reveal_file);
    ASSERT_EQ(reveals.size(), 1u);
    EXPECT_EQ(reveals[0].file, file);
    auto messages = of_kind(Kind::message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Download Complete");
    EXPECT_EQ(messages[0].message,
              "Downloaded to:\n\n" + file.getFullPathName() + "\n\nOpen it from there to install it.");
    EXPECT_EQ(app->get_setting("last_version_downloaded", juce::String(), false), "2200");

    // The service's address and keys never reach the log.
    const auto log = nep_app::App_Base::get_log_file().loadFileAsString();
    // Shows that the log was written and read; without it the checks for absent texts below would
    // pass on an empty log.
    EXPECT_TRUE(log.contains("version: app: DU-020"));
    EXPECT_FALSE(log.contains(server.base_url()));
    EXPECT_FALSE(log.contains("127.0.0.1"));
    EXPECT_FALSE(log.contains(version_key));
    EXPECT_FALSE(log.contains(download_key));
}

TEST_F(UpdateCheckTest, DryRunAsksNobodyAndRecordsNothing)
{
    serve_release(HttpServer::bytes(1048576 + 1));
    ASSERT_TRUE(check_and_download(true));

    // A dry run leaves out the version request and goes from the question straight to the
    // installer address.
    EXPECT_EQ(server.count("/default/app_version"), 0);
    // The question names no version, since none was asked for.
    EXPECT_EQ(dialogs.requests()[0].message, "Do you wish to download the latest installer?");
    EXPECT_EQ(of_kind(Kind::message).back().title, "Download Complete");
    EXPECT_FALSE(app->get_app_state()->has_setting("last_version_downloaded"));

    // Shift-Cancel on a dry run stores no release to skip.
    dialogs.clear();
    // No button is queued this time, so the question waits for the Shift-Cancel below.
    app->check_for_update(true, true);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE(dialogs.answer_pending({ 1 }));
    EXPECT_FALSE(app->get_app_state()->has_setting("skip_download"));
}

// Streams that must fail with a message, leave no file, and end without waiting for time-outs.
TEST_F(UpdateCheckTest, BadTransfersFailWithAMessage)
{
    const auto mib = (juce::int64) 1048576;
    auto short_stream = HttpServer::bytes(mib + mib / 2);
    short_stream.announced_length = 2 * mib; // the connection closes half a MiB early
    // Announces one byte more than the limit but sends 64 KiB, so the test does not have to
    // produce a file of that size.
    auto oversized = HttpServer::bytes(64 * 1024);
    oversized.announced_length = nep_app::DownloaderTask::max_installer_bytes + 1;
    // The body is above 1 MiB, so its size is no reason to refuse it; the missing length is. The
    // 404 body below has the same size for the same purpose.
    auto no_length = HttpServer::bytes(mib + 10);
    no_length.announce_length = false;
    auto missing = HttpServer::bytes(mib + 10);
    missing.status = 404;
    auto redirect = HttpServer::bytes(0);
    redirect.status = 302;
    redirect.extra_headers.set("Location", server.base_url() + "/files/elsewhere.deb");
    // A good installer waits at the target, so a followed redirect would end in a completed
    // download instead of a failure.
    server.route("/files/elsewhere.deb", HttpServer::bytes(mib + 10));

    // The title carries the HTTP status. It stays at 200 where the server answered normally and
    // the stream itself was refused, as with the body of exactly 1 MiB, which has to be larger
    // than that.
    const struct
    {
        const char* name;
        HttpServer::Response response;
        const char* title;
    } cases[] = {
        { "short stream", short_stream, "Download Failed (200)" },
        { "oversized stream", oversized, "Download Failed (200)" },
        { "exactly 1 MiB", HttpServer::bytes(mib), "Download Failed (200)" },
        { "no announced length", no_length, "Download Failed (200)" },
        { "not found", missing, "Download Failed (404)" },
        { "redirect", redirect, "Download Failed (302)" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // check_and_download() waits for a message, so one left from the previous case would end
        // the wait before this transfer is done.
        dialogs.clear();
        serve_release(c.response);
        ASSERT_TRUE(check_and_download());
        // One failure gives one message, even where the stream ends early.
        ASSERT_EQ(of_kind(Kind::message).size(), 1u);
        expect_failure_message(c.title);
        EXPECT_TRUE(of_kind(Kind::reveal_file).empty());
        EXPECT_TRUE(downloaded_files().isEmpty()) << downloaded_files().joinIntoString(", ");
        // A version is recorded as downloaded only after a complete transfer, so none of these may
        // leave the setting behind.
        EXPECT_FALSE(app->get_app_state()->has_setting("last_version_downloaded"));
    }
    EXPECT_EQ(server.count("/files/elsewhere.deb"), 0);
}

TEST_F(UpdateCheckTest, NoByteIsReadPastTheAnnouncedLength)
{
    const auto announced = (juce::int64) 1048576 + 5000;
    // The body goes on for 4096 bytes after the announced end. Those bytes continue the pattern,
    // so a file that took in some of them would be too long for the comparison below.
    auto longer = HttpServer::bytes(announced + 4096);
    longer.announced_length = announced;
    serve_release(longer);
    ASSERT_TRUE(check_and_download());

    juce::MemoryBlock data;
    ASSERT_TRUE(maker_folder().getChildFile("Tonvane-Derid-2.2.0.deb").loadFileAsData(data));
    EXPECT_TRUE(data == HttpServer::pattern(announced));
}

TEST_F(UpdateCheckTest, InstallerAddressFailures)
{
    // The status in the title is that of the address request, as no transfer has begun. The first
    // row has a valid body, so its status of 500 is what makes it fail.
    const struct
    {
        const char* name;
        HttpServer::Response answer;
        const char* title;
    } cases[] = {
        { "server error", HttpServer::json(R"({"success": 1, "filename": "x"})", 500),
          "Download Failed (500)" },
        { "no success", HttpServer::json(R"({"filename": "x"})"), "Download Failed (200)" },
        { "success 0", HttpServer::json(R"({"success": 0, "filename": "x"})"), "Download Failed (200)" },
        { "not JSON", HttpServer::json("oops"), "Download Failed (200)" },
    };
    serve_version(R"({"version": 2200, "str_version": "2.2.0"})");
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        server.route("/default/download_installer", c.answer);
        dialogs.push_button(0);
        app->check_for_update(true, false);
        // Waiting for the message is enough here: a failed address request opens no progress,
        // which the last check of the loop confirms.
        ASSERT_TRUE(tonvane_test::run_messages_until([&] { return dialogs.count(Kind::message) > 0; }));
        expect_failure_message(c.title);
        EXPECT_EQ(dialogs.count(Kind::progress), 0);
    }
}

// The installer address comes from the server: it may only name a plain file in the maker's
// folder, and only on the configured host.
TEST_F(UpdateCheckTest, HostileInstallerAddresses)
{
    const auto base = server.base_url();
    // Refused are addresses with no usable name at the end and those on another host or port. In
    // the "user part" row the text before the @ looks like this server, but the host is the one
    // after it. The last three rows are on this server and are saved under a harmless name: the
    // leading dot goes, the %2F stays undecoded and so separates nothing, and the query is cut
    // off.
    const struct
    {
        const char* name;
        juce::String address;
        juce::String saved_as; // empty: refused before any transfer
    } cases[] = {
        { "dot-dot", base + "/files/..", {} },
        { "ends in a slash", base + "/files/", {} },
        { "another host", "https://elsewhere.invalid/files/x.deb", {} },
        { "plain HTTP elsewhere", "http://elsewhere.invalid/files/x.deb", {} },
        { "another port", "http://127.0.0.1:1/files/x.deb", {} },
        { "local file", "file:///etc/passwd", {} },
        { "user part", "http://127.0.0.1:" + juce::String(server.port()) + "@elsewhere.invalid/x.deb", {} },
        { "hidden name", base + "/files/.profile", "profile" },
        { "encoded separators", base + "/files/%2E%2E%2F%2E%2E%2Fx.deb", "%2E%2E%2F%2E%2E%2Fx.deb" },
        { "query", base + "/files/Setup.deb?sig=a/b", "Setup.deb" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The server's requests add up over the cases, but files and dialogs are cleared, so that
        // each case is judged by its own.
        remove_downloads();
        dialogs.clear();
        serve_release(HttpServer::bytes(1048576 + 1), c.address);
        // The part after this server's base without the query: "/files/Setup.deb?sig=a/b" gives
        // "/files/Setup.deb". An address that does not contain the base gives an empty path and
        // gets no route.
        const auto path =
            c.address.fromFirstOccurrenceOf(base, false, false).upToFirstOccurrenceOf("?", false, false);
        // The refused addresses on this server get a good installer too, so it is the check of the
        // address that stops them and not a missing route.
        if (path.isNotEmpty())
            server.route(path, HttpServer::bytes(1048576 + 1));
        // Taken before the check, because the server's list also holds the requests of the earlier
        // cases.
        const int transfers_before = (int) server.requests().size();

        ASSERT_TRUE(check_and_download());
        if (c.saved_as.isEmpty())
        {
            expect_failure_message("Download Failed (200)");
            EXPECT_EQ(dialogs.count(Kind::progress), 0);
            EXPECT_EQ((int) server.requests().size(), transfers_before + 2); // version, address
            EXPECT_TRUE(downloaded_files().isEmpty());
        }
        else
        {
            EXPECT_EQ(of_kind(Kind::message).back().title, "Download Complete");
            EXPECT_EQ(downloaded_files(), juce::StringArray({ c.saved_as }));
        }
        // Nothing was written beside the maker's folder.
        auto home_files = tonvane_test::TestHome::current()->folder().findChildFiles(
            juce::File::findFiles, true, "*.deb;*passwd;*profile");
        for (auto& f : home_files)
            EXPECT_TRUE(f.isAChildOf(maker_folder())) << f.getFullPathName();
    }
}

TEST_F(UpdateCheckTest, PlainFileNames)
{
    // The name is what follows the last slash or backslash before any query or fragment, with
    // leading dots, doubled dots and characters such as : | < > removed: "a:b|c<d>.deb" becomes
    // "abcd.deb". An empty result means that no usable name is left.
    const struct
    {
        const char* address;
        const char* name;
    } cases[] = {
        { "https://h.x/files/Setup-2.2.0.deb", "Setup-2.2.0.deb" },
        { "Setup.deb", "Setup.deb" },
        { "https://h.x/files/Setup.deb?sig=a/b#c/d", "Setup.deb" },
        { "https://h.x/files/..", "" },
        { "https://h.x/files/.", "" },
        { "https://h.x/files/", "" },
        { "..", "" },
        { "https://h.x/files/..\\..\\evil.sh", "evil.sh" },
        { "https://h.x/files/.bashrc", "bashrc" },
        { "https://h.x/files/a:b|c<d>.deb", "abcd.deb" },
        { "https://h.x/files/x..y.deb", "x.y.deb" },
    };
    for (auto& c : cases)
        EXPECT_EQ(nep_app::UpdateService::plain_file_name(c.address), c.name) << c.address;
}

TEST_F(UpdateCheckTest, AllowedAddressesAndOrigins)
{
    using S = nep_app::UpdateService;
    // HTTPS is allowed to any well-formed host, plain HTTP to loopback alone. The host has to be
    // compared as a whole: 127.0.0.1.elsewhere.invalid begins like a loopback address and is
    // another host. A user part is refused even with HTTPS, and so are a port that is no number
    // and a blank in the host.
    const struct
    {
        const char* address;
        bool allowed;
    } addresses[] = {
        { "https://update.osterlit.example", true },
        { "HTTPS://Update.Osterlit.Example/default", true },
        { "https://update.osterlit.example:8443/x", true },
        { "http://update.osterlit.example", false },
        { "http://127.0.0.1:8080", true },
        { "http://127.1.2.3", true },
        { "http://localhost:1234/x", true },
        { "http://[::1]:80/x", true },
        { "http://127.0.0.1.elsewhere.invalid/x", false },
        { "http://127.0.0.1@elsewhere.invalid/x", false },
        { "https://user@update.osterlit.example", false },
        { "file:///etc/passwd", false },
        { "ftp://update.osterlit.example", false },
        { "https://", false },
        { "https://host:abc/x", false },
        { "https://ho st/x", false },
        { "update.osterlit.example", false },
        { "", false },
    };
    for (auto& a : addresses)
        EXPECT_EQ(S::is_allowed(a.address), a.allowed) << a.address;

    // Scheme, host and port all have to match. The case of the host and a slash at the end make no
    // difference, while port 444 differs from the default port of HTTPS.
    EXPECT_TRUE(S::same_origin("https://a.x/files/s.deb", "https://a.x"));
    EXPECT_TRUE(S::same_origin("https://A.x/files/s.deb", "https://a.x/"));
    EXPECT_FALSE(S::same_origin("https://a.x:444/s.deb", "https://a.x"));
    EXPECT_FALSE(S::same_origin("http://a.x/s.deb", "https://a.x"));
    EXPECT_FALSE(S::same_origin("https://b.x/s.deb", "https://a.x"));
    // The configured host is only the beginning of this one, so a comparison by prefix would
    // wrongly accept it.
    EXPECT_FALSE(S::same_origin("https://a.x.elsewhere/s.deb", "https://a.x"));
}

TEST_F(UpdateCheckTest, ServiceSettingsDefaultAndPlainHttpIsRefused)
{
    auto* state = app->get_app_state();
    // Only two of the three settings are removed, so the download key below still comes from the
    // settings while the address falls back to its default.
    state->remove_setting(nep_app::UpdateService::address_setting);
    state->remove_setting(nep_app::UpdateService::version_key_setting);
    auto service = nep_app::UpdateService::from_settings(*app);
    EXPECT_EQ(service.address, "https://update.osterlit.example");
    EXPECT_EQ(service.version_key, "");
    EXPECT_EQ(service.download_key, download_key);

    // The same host as the default address, but over plain HTTP, so the scheme alone is the reason
    // for the refusal.
    state->set_setting(nep_app::UpdateService::address_setting, "http://update.osterlit.example", true);
    app->check_for_update(true, false);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    // To the user a refused address looks like no update; the log has the reason, without naming
    // the address.
    EXPECT_EQ(dialogs.requests()[0].message, "You are running the latest version");
    const auto log = nep_app::App_Base::get_log_file().loadFileAsString();
    EXPECT_TRUE(log.contains("nothing sent"));
    EXPECT_FALSE(log.contains("osterlit.example"));
}

TEST_F(UpdateCheckTest, CancelStopsAStalledTransferAndShowsNothing)
{
    // The server stops after 300000 of 2097152 bytes, so the progress stands at about 0.14 when
    // the transfer blocks.
    const juce::int64 total = 2 * 1048576;
    const juce::int64 sent = 300000;
    auto stalling = HttpServer::bytes(total);
    stalling.stall_after = sent;
    serve_release(stalling);

    // Wait until every byte sent has been read, so that the transfer is blocked in a read.
    dialogs.push_button(0);
    app->check_for_update(true, false);
    // stalled() tells that the server has stopped sending, the fraction that the client has read
    // all of it. Cancelling before both hold could hit the transfer between two reads instead of
    // inside one.
    ASSERT_TRUE(tonvane_test::run_messages_until(
        [&] { return server.stalled() && dialogs.progress_fraction() >= (double) sent / (double) total; },
        transfer_limit_ms));
    EXPECT_EQ(dialogs.running_progress(), 1);

    // The transfer waits for bytes that never come: Cancel must wake it well before the
    // stream's own 30 s time-out.
    ASSERT_TRUE(dialogs.cancel_progress());
    // The limit of 10 s is below the stream's time-out of 30 s, so the time-out cannot be what
    // ends the transfer here.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return dialogs.running_progress() == 0; }, 10000));
    // A message posted late by the ending transfer would be handled here, before the check that
    // there was none.
    tonvane_test::drain_messages();

    EXPECT_EQ(dialogs.count(Kind::message), 0);
    EXPECT_TRUE(downloaded_files().isEmpty());
    EXPECT_FALSE(app->get_app_state()->has_setting("last_version_downloaded"));
}

TEST_F(UpdateCheckTest, UnwritableDestinationSaysSo)
{
    serve_release(HttpServer::bytes(1048576 + 1));
    // A folder with content where the installer should go cannot be replaced by a file.
    const auto destination = maker_folder().getChildFile("Tonvane-Derid-2.2.0.deb");
    // create() also makes the missing parent folders, so the installer's own name becomes a folder
    // with a file in it.
    ASSERT_TRUE(destination.getChildFile("keep.txt").create().wasOk());

    dialogs.push_button(0);
    app->check_for_update(true, false);
    // Two messages are expected, so this waits for the second; check_and_download() could return
    // after the first.
    ASSERT_TRUE(tonvane_test::run_messages_until(
        [&] { return dialogs.count(Kind::message) >= 2 && dialogs.running_progress() == 0; },
        transfer_limit_ms));

    auto messages = of_kind(Kind::message);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].title, "Download Failed");
    EXPECT_EQ(messages[0].message, "Cannot write:\n" + destination.getFullPathName());
    // The general message follows the specific one. Its status is 200, as the server did nothing
    // wrong and the failure lies in the local file.
    expect_failure_message("Download Failed (200)");
    // The folder in the way must survive with its content: a failed download deletes nothing that
    // was there before.
    EXPECT_TRUE(destination.getChildFile("keep.txt").existsAsFile());
    EXPECT_EQ(downloaded_files(), juce::StringArray({ "Tonvane-Derid-2.2.0.deb" })); // the folder
    EXPECT_TRUE(of_kind(Kind::reveal_file).empty());
}
