/*
 * Asks an update service for its newest version number, offers a newer one in a dialog and, on Ok,
 * requests the installer's address and hands it to a download task. Control moves through
 * callbacks: either check leads to version_answered, its dialog to answer_question and
 * request_installer, and the task's completion to download_finished. An address is tested before a
 * request goes out, and the installer's must also share the service's origin. The application
 * state holds the skipped and last downloaded version numbers, while service_answered silences
 * later automatic checks.
 */
#include "app/UpdateCheck.h"

#include "app/AppState.h"
#include "app/App_Interface.h"
#include "app/Dialogs.h"
#include "app/DownloaderTask.h"
#include "app/UserFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_app
{
namespace
{
namespace text
{
const char* const beta_title = "Beta Update";
const char* const beta_message = "A newer beta version is available.\n\nPlease check Hubdock to download.";
const char* const download_title = "Download Update";
const char* const dry_run_question = "Do you wish to download the latest installer?";
const char* const latest = "You are running the latest version";
const char* const complete_title = "Download Complete";
const char* const downloaded_to = "Downloaded to:\n\n";
// show_failure adds the status and the closing parenthesis.
const char* const failed_title = "Download Failed (";
const char* const failed_message = "Please try again later.\n\nIf this problem persists contact:\n\n";
const char* const ok = "Ok";
const char* const cancel = "Cancel";

juce::String update_question(const juce::String& app_name, const juce::String& version)
{
    return "An updated version of " + app_name + " is available (" + version +
           ").\n\nDo you wish to download?\n\n(SHIFT-cancel to skip this release)";
}
} // namespace text

// The parts of an address that decide where a request goes.
struct Origin
{
    juce::String scheme, authority, host;
    bool valid = false;
};

bool is_ipv4_loopback(const juce::String& host)
{
    auto parts = juce::StringArray::fromTokens(host, ".", {});
    if (parts.size() != 4 || parts[0] != "127")
        return false;
    for (auto& p : parts)
        if (p.isEmpty() || p.length() > 3 || !p.containsOnly("0123456789") || p.getIntValue() > 255)
            return false;
    return true;
}

Origin parse_origin(const juce::String& address)
{
    Origin o;
    if (address.containsAnyOf(" \t\r\n"))
        return o;
    const int scheme_end = address.indexOf("://");
    if (scheme_end <= 0)
        return o;
    o.scheme = address.substring(0, scheme_end).toLowerCase();
    const auto rest = address.substring(scheme_end + 3);
    int end = rest.length();
    // The authority ends at the nearest of these characters. The backslash is among them because
    // some URL readers treat it as a slash.
    for (auto c : { '/', '?', '#', '\\' })
    {
        const int i = rest.indexOfChar(c);
        if (i >= 0)
            end = juce::jmin(end, i);
    }
    o.authority = rest.substring(0, end).toLowerCase();
    if (o.authority.isEmpty() || o.authority.containsChar('@'))
        return o;

    juce::String port;
    // An IPv6 host keeps its brackets, as its own colons would otherwise pass for the port
    // separator: "[::1]:8080" splits into "[::1]" and ":8080". Without a closing bracket the whole
    // text lands in host, which the endsWithChar test catches.
    if (o.authority.startsWithChar('['))
    {
        o.host = o.authority.upToFirstOccurrenceOf("]", true, false);
        port = o.authority.substring(o.host.length());
        if (!o.host.endsWithChar(']'))
            return o;
    }
    else
    {
        o.host = o.authority.upToFirstOccurrenceOf(":", false, false);
        port = o.authority.substring(o.host.length());
    }
    if (port.isNotEmpty() &&
        (!port.startsWithChar(':') || port.length() < 2 || !port.substring(1).containsOnly("0123456789")))
        return o;
    o.valid = o.host.isNotEmpty();
    return o;
}

struct JsonAnswer
{
    int status = 0; // HTTP status; 0 when there was no answer
    juce::var json;
};

// A GET with the parameters in the address and one key header. The body is read up to
// `max_answer_bytes`; a longer one counts as no JSON.
// Any thread; touches nothing but its arguments.
JsonAnswer fetch_json_plain(const juce::URL& url, const juce::String& key)
{
    JsonAnswer answer;

    juce::WebInputStream stream(url, false);
    // Redirects are not followed, because only this URL was tested and a redirect could lead to
    // another host. A 3xx answer therefore ends below as a status other than 200.
    stream.withExtraHeaders(UpdateService::key_header + key)
        .withConnectionTimeout(UpdateCheck::request_timeout_ms)
        .withNumRedirectsToFollow(0);
    if (!stream.connect(nullptr))
        return answer;
    answer.status = juce::jmax(0, stream.getStatusCode());
    if (answer.status != 200)
        return answer;

    juce::MemoryOutputStream body;
    char buffer[4096];
    // The body may pass the limit by at most one buffer, which is how an overlong answer is told
    // from one that fits exactly. At most 65536 + 4096 bytes are held.
    while (body.getDataSize() <= (size_t) UpdateCheck::max_answer_bytes)
    {
        const int got = stream.read(buffer, (int) sizeof(buffer));
        if (got <= 0)
            break;
        body.write(buffer, (size_t) got);
    }
    if (body.getDataSize() <= (size_t) UpdateCheck::max_answer_bytes)
        answer.json = juce::JSON::parse(body.toString());
    return answer;
}

// Blocks the calling thread until the request ends. A refused address returns status 0, so callers
// handle it like a missing answer.
JsonAnswer fetch_json(App_Interface& app, const juce::URL& url, const juce::String& key)
{
    if (!UpdateService::is_allowed(url.toString(false)))
    {
        app.log_msg("update check: the service address is not an HTTPS address; nothing sent");
        return {};
    }
    return fetch_json_plain(url, key);
}

// A var that holds no object yields the default, so an unparsed body reads as 0 in each field:
// version 0 offers nothing, success 0 counts as a failed request.
int int_property(const juce::var& json, const char* name)
{
    return (int) json.getProperty(name, 0);
}
} // namespace

UpdateService UpdateService::from_settings(const App_Interface& app)
{
    UpdateService s;
    // Trimmed because parse_origin refuses blanks, so a stray one at the end of the setting would
    // block the requests.
    s.address = app.get_setting(address_setting, juce::String(default_address), false).trim();
    s.version_key = app.get_setting(version_key_setting, juce::String(default_version_key), false);
    s.download_key = app.get_setting(download_key_setting, juce::String(default_download_key), false);
    return s;
}

juce::URL UpdateService::endpoint(const char* path) const
{
    // The paths begin with a slash, so slashes ending the address are dropped to avoid a double
    // one.
    return juce::URL(address.trimCharactersAtEnd("/") + path);
}

bool UpdateService::is_allowed(const juce::String& address)
{
    const auto o = parse_origin(address);
    if (!o.valid)
        return false;
    if (o.scheme == "https")
        return true;
    // The host is compared whole and already in lower case, so "LOCALHOST" passes and
    // "localhost.example" doesn't.
    return o.scheme == "http" && (o.host == "localhost" || o.host == "[::1]" || is_ipv4_loopback(o.host));
}

bool UpdateService::same_origin(const juce::String& a, const juce::String& b)
{
    const auto oa = parse_origin(a);
    const auto ob = parse_origin(b);
    return oa.valid && ob.valid && oa.scheme == ob.scheme && oa.authority == ob.authority;
}

juce::String UpdateService::plain_file_name(const juce::String& address)
{
    auto name = address.upToFirstOccurrenceOf("#", false, false)
                    .upToFirstOccurrenceOf("?", false, false)
                    .fromLastOccurrenceOf("/", false, false);
    name = juce::File::createLegalFileName(name);
    // One pass can leave new pairs: "...." becomes ".." and only then ".".
    while (name.contains(".."))
        name = name.replace("..", ".");
    return name.trimCharactersAtStart(".").trim();
}

UpdateCheck::UpdateCheck(App_Interface& a) : app(a)
{
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::check(bool manual, bool dry_run)
{
    // The flag is set only by a status 200 answer, so an automatic check that failed can be
    // repeated. A manual check ignores it.
    if (!manual && service_answered)
        return;
    auto* state = app.get_app_state();
    if (state == nullptr)
        return;
    if (dry_run)
    {
        version_answered(manual, true, 0, {});
        return;
    }
    const auto service = UpdateService::from_settings(app);
    const auto answer = fetch_json(
        app, service.endpoint(UpdateService::version_path).withParameter("app", state->get_product_code()),
        service.version_key);
    version_answered(manual, false, answer.status, answer.json);
}

void UpdateCheck::check_in_background(bool manual, bool dry_run)
{
    if (!manual && service_answered)
        return;
    auto* state = app.get_app_state();
    if (state == nullptr)
        return;
    const auto service = UpdateService::from_settings(app);
    if (!manual && !dry_run && service.is_placeholder())
    {
        app.log_msg("update check: no update service configured; nothing asked");
        return;
    }
    const auto url =
        service.endpoint(UpdateService::version_path).withParameter("app", state->get_product_code());
    // Neither case waits on the network: a dry run asks nothing for the version, and fetch_json
    // logs and refuses a disallowed address. That makes the blocking check usable here.
    if (dry_run || !UpdateService::is_allowed(url.toString(false)))
    {
        check(manual, dry_run); // nothing to wait for
        return;
    }
    juce::WeakReference<UpdateCheck> weak(this);
    const auto key = service.version_key;
    // The thread works on copies of the URL and the key and only passes the weak reference along,
    // so this object may be destroyed while the request runs.
    juce::Thread::launch([weak, url, key, manual] {
        const auto answer = fetch_json_plain(url, key);
        const int status = answer.status;
        const auto json = answer.json;
        // The weak reference is resolved only here, back on the message thread, where the settings
        // and dialogs are used.
        juce::MessageManager::callAsync([weak, manual, status, json] {
            if (auto* self = weak.get())
                self->version_answered(manual, false, status, json);
        });
    });
}

void UpdateCheck::version_answered(bool manual, bool dry_run, int status, const juce::var& json)
{
    auto* state = app.get_app_state();
    if (state == nullptr)
        return;

    int version = 0;
    int beta_version = 0;
    juce::String str_version;
    bool available = false;

    if (dry_run)
    {
        available = true;
    }
    else
    {
        const auto product = state->get_product_code();
        if (status == 200)
        {
            // Set before the fields are read, so an answer with unreadable JSON or version 0 also
            // quiets later automatic checks.
            service_answered = true;
            version = int_property(json, "version");
            if (version != 0)
            {
                str_version = json.getProperty("str_version", {}).toString();
                beta_version = int_property(json, "beta_version");
                app.log_msg("version: app: " + product + " version: " + juce::String(version) +
                            " beta: " + juce::String(beta_version));
            }
            // A skipped version holds back automatic checks only, and only for that exact number:
            // with 200 running and 210 skipped, 210 stays silent but 211 is offered. A manual
            // check offers both.
            available = version != 0 &&
                        (manual || state->get_setting_int(skip_download_setting, 0) != version) &&
                        version > state->get_int_version();
            // A nonzero "test" ends the handling here: no offer is stored and no dialog appears,
            // even for a manual check.
            if (int_property(json, "test") != 0)
                return;
            if (available)
            {
                // Stays until a later offer replaces it, whatever the user answers. A dry run
                // leaves it unchanged.
                update_version = version;
                update_version_text = str_version;
            }
        }
        else if (!manual)
        {
            app.log_msg("update check: no answer from the update service (status " + juce::String(status) +
                        ")");
        }
    }

    auto& dialogs = Dialogs::get();
    // Independent of the release offer below, so one answer can lead to both dialogs. An
    // m_beta_version of 0 turns this message off.
    if (AppState::m_beta_version != 0 && beta_version > AppState::m_beta_version)
        dialogs.show_message(Dialogs::Icon::info, text::beta_title, text::beta_message);

    if (available)
    {
        // From here on 0 marks a dry run, and the later steps then record neither a skipped nor a
        // downloaded version.
        const int offered = dry_run ? 0 : version;
        const auto question = dry_run ? juce::String(text::dry_run_question)
                                      : text::update_question(state->get_app_name(), str_version);
        juce::WeakReference<UpdateCheck> weak(this);
        dialogs.ask(Dialogs::Icon::question, text::download_title, question, { text::ok, text::cancel },
                    [weak, offered](int button) {
                        if (auto* self = weak.get())
                            self->answer_question(button, offered);
                    });
    }
    else if (manual)
    {
        dialogs.show_message(Dialogs::Icon::info, text::download_title, text::latest);
    }
}

void UpdateCheck::answer_question(int button, int offered)
{
    // Button 0 is taken as Ok; any other value counts as declining.
    if (button != 0)
    {
        // Shift as the Cancel button was clicked (JUCE records it with the mouse event).
        if (offered != 0 && juce::ModifierKeys::currentModifiers.isShiftDown())
            if (auto* state = app.get_app_state())
                state->set_setting(skip_download_setting, offered, true);
        return;
    }
    request_installer(offered);
}

// Blocks the message thread during the request, which a dry run makes too. The service settings
// are read afresh, so a change made while the question was open takes effect.
void UpdateCheck::request_installer(int offered)
{
    auto* state = app.get_app_state();
    if (state == nullptr)
        return;
    const auto service = UpdateService::from_settings(app);
    const auto product = state->get_product_code();
    const auto platform = app.get_platform();
    const auto answer = fetch_json(app,
                                   service.endpoint(UpdateService::download_path)
                                       .withParameter("app", product)
                                       .withParameter("platform", platform),
                                   service.download_key);
    // A 200 answer whose "success" is missing or 0 is also a failure; the dialog title then shows
    // 200.
    if (answer.status != 200 || int_property(answer.json, "success") == 0)
    {
        show_failure(answer.status);
        return;
    }

    const auto address = answer.json.getProperty("filename", {}).toString();
    const auto name = UpdateService::plain_file_name(address);
    // The address comes from the answer, so it is checked before use: it must end in a usable file
    // name, be allowed, and match the service's scheme, host and port. A service on port 8443
    // can't point to the same host without that port.
    if (name.isEmpty() || !UpdateService::is_allowed(address) ||
        !UpdateService::same_origin(address, service.address))
    {
        app.log_msg("update check: the installer address was refused");
        show_failure(answer.status);
        return;
    }

    const auto destination = UserFolders::maker_folder().getChildFile(name);
    auto* task = new DownloaderTask(text::download_title, juce::URL(address), destination, product, platform);
    juce::WeakReference<UpdateCheck> weak(this);
    // Assigned before launch, so the handler is in place however soon the transfer ends. It holds
    // its own copy of the destination and doesn't need this object to be alive.
    task->completion = [weak, offered, destination](bool ok, bool cancelled, int status) {
        download_finished(weak, offered, destination, ok, cancelled, status);
    };
    task->launch();
}

// Static, so that the outcome is still reported when the check has gone; only recording the
// version needs the object. A cancelled transfer ends without a dialog.
void UpdateCheck::download_finished(juce::WeakReference<UpdateCheck> check, int offered,
                                    const juce::File& destination, bool ok, bool cancelled, int status)
{
    if (!ok)
    {
        if (!cancelled)
            show_failure(status);
        return;
    }

    if (auto* self = check.get())
        if (offered != 0)
            if (auto* state = self->app.get_app_state())
                state->set_setting(last_downloaded_setting, offered, true);

    auto& dialogs = Dialogs::get();
    const auto path = destination.getFullPathName();
#if JUCE_LINUX
    // A downloaded installer is never started from here: the user opens it from the folder.
    dialogs.reveal_file(destination);
    dialogs.show_message(Dialogs::Icon::info, text::complete_title,
                         text::downloaded_to + path + "\n\nOpen it from there to install it.");
#else
    dialogs.ask(Dialogs::Icon::question, text::complete_title, text::downloaded_to + path + "\n\nLaunch now?",
                { text::ok, text::cancel }, [destination](int button) {
                    // The file may have been moved or deleted while the question was open.
                    if (button != 0 || !destination.existsAsFile())
                        return;
                    // The operand order matters: the file is opened first, and the application
                    // quits only if that succeeded and m_standalone is set.
                    if (juce::Process::openDocument(destination.getFullPathName(), {}) &&
                        AppState::m_standalone)
                        juce::JUCEApplicationBase::quit();
                });
#endif
}

// Uses no member state, so download_finished can call it after the check has gone. Without an
// answer the title reads "Download Failed (0)".
void UpdateCheck::show_failure(int status)
{
    Dialogs::get().show_message(Dialogs::Icon::warning, text::failed_title + juce::String(status) + ")",
                                text::failed_message + juce::String(UpdateService::support_email));
}
} // namespace nep_app
