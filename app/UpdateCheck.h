#pragma once

#include <juce_core/juce_core.h>

namespace nep_app {
class App_Interface;

/** Where the update service lives. The address and the two keys are settings with built-in
    defaults; they are never written to the log or shown. The version answer and the installer
    come from that one host, over HTTPS only (plain HTTP only to a loopback host). */
struct UpdateService
{
    static constexpr const char* address_setting = "update_service_address";
    static constexpr const char* version_key_setting = "update_version_key";
    static constexpr const char* download_key_setting = "update_download_key";

    static constexpr const char* default_address = "https://update.osterlit.example";
    static constexpr const char* default_version_key = "";
    static constexpr const char* default_download_key = "";
    static constexpr const char* support_email = "support@osterlit.example";

    static constexpr const char* version_path = "/default/app_version";
    static constexpr const char* download_path = "/default/download_installer";
    static constexpr const char* key_header = "X-API-Key:";

    juce::String address, version_key, download_key;

    /** The service as the settings of `app` configure it. */
    static UpdateService from_settings(const App_Interface& app);

    /** The built-in address, which names no real service: automatic checks leave it alone. */
    bool is_placeholder() const { return address.trimCharactersAtEnd("/") == default_address; }

    /** The address followed by a path ("/default/..."). */
    juce::URL endpoint(const char* path) const;

    /** HTTPS, or plain HTTP to a loopback host; a host and no user part. */
    static bool is_allowed(const juce::String& address);

    /** Both addresses name the same scheme, host and port. */
    static bool same_origin(const juce::String& a, const juce::String& b);

    /** The name an installer address ends in, made a legal plain file name: the text after its
        last "/" without query or fragment, with no separators, no ".." and no leading dot.
        Empty when nothing usable is left. */
    static juce::String plain_file_name(const juce::String& address);
};

/** The update check: asks the service whether a newer release exists, offers it, fetches the
    installer's address and hands the transfer to a `DownloaderTask`. The finished installer is
    never started: it is shown in the file manager.
    Message thread only; the two requests block it (5 s connection time-out each). Dialog
    callbacks hold a weak reference, so an answer after the application has gone does nothing. */
class UpdateCheck
{
public:
    static constexpr const char* skip_download_setting = "skip_download";
    static constexpr const char* last_downloaded_setting = "last_version_downloaded";
    static constexpr int request_timeout_ms = 5000;
    static constexpr int max_answer_bytes = 64 * 1024;

    explicit UpdateCheck(App_Interface& app);
    ~UpdateCheck();

    /** One check; `manual` from the settings page, `dry_run` offers a download without asking
        the service. An automatic check asks at most once per run after an answer. */
    void check(bool manual, bool dry_run);

    /** The same check with the version request on a thread of its own, so that the message
        thread never waits for the service; the answer is handled on the message thread.
        An automatic check with the placeholder address asks nothing; one that gets no answer
        ends with a log line and no dialog. Message thread. */
    void check_in_background(bool manual, bool dry_run);

    /** The newer release a check offered: its number (0: none) and display text. */
    int get_update_version() const { return update_version; }
    const juce::String& get_update_version_text() const { return update_version_text; }

    /** A version request has been answered with status 200. */
    bool has_answered() const { return service_answered; }

private:
    /** What the check does once the version request has been answered (status 0: none). */
    void version_answered(bool manual, bool dry_run, int status, const juce::var& json);
    void answer_question(int button, int offered);
    void request_installer(int offered);
    static void download_finished(juce::WeakReference<UpdateCheck> check, int offered,
                                  const juce::File& destination, bool ok, bool cancelled, int status);
    static void show_failure(int status);

    App_Interface& app;
    bool service_answered = false;
    int update_version = 0;
    juce::String update_version_text;

    JUCE_DECLARE_WEAK_REFERENCEABLE(UpdateCheck)
    JUCE_DECLARE_NON_COPYABLE(UpdateCheck)
};
} // namespace nep_app
