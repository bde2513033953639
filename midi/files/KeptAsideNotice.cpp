/*
 * Gathers file names per kind under one lock and has a single call on the message thread show
 * them. Noting a name or releasing a hold posts that call unless one is already under way; when it
 * runs, it takes the whole list and builds the message from it.
 */
#include "midi/files/KeptAsideNotice.h"

#include "app/Notices.h"

#include <juce_events/juce_events.h>

#include <array>
#include <mutex>

namespace nep_midi
{
namespace
{
// The kinds index the array below directly, so a new kind needs a higher count here.
constexpr int kind_count = 2;

struct Pending
{
    juce::StringArray names;
    int holds = 0;
    // True from the posting of a call until `show` runs, so further names join that call's
    // message.
    bool posted = false;
};

std::mutex lock;
std::array<Pending, kind_count> pending;

Pending& of(Kept_Aside_Notice::Kind kind)
{
    return pending[(size_t) kind];
}

void show(Kept_Aside_Notice::Kind kind)
{
    juce::StringArray names;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto& p = of(kind);
        // Cleared before the check for holds: if a pass began after the posting, the names stay in
        // the list and `release` must be able to post again.
        p.posted = false;
        if (p.holds > 0)
            return;
        // Emptying the list here lets the notice be shown without the lock; names noted from now
        // on go into a new message.
        names.swapWith(p.names);
    }
    if (names.isEmpty())
        return;
    nep_app::Notices::show(kind == Kept_Aside_Notice::Kind::settings ? nep_app::Notices::Order::lost_settings
                                                                     : nep_app::Notices::Order::in_turn,
                           nep_app::Prompts::Icon::warning, Kept_Aside_Notice::title(kind),
                           Kept_Aside_Notice::message(kind, names));
}

/** Under `lock`: posts the message once for what is noted, unless a pass holds it. */
void post_locked(Kept_Aside_Notice::Kind kind)
{
    auto& p = of(kind);
    if (p.holds > 0 || p.posted || p.names.isEmpty())
        return;
    // If the call can't be posted this stays false, and the next note or release tries again.
    p.posted = juce::MessageManager::callAsync([kind] { show(kind); });
}
} // namespace

void Kept_Aside_Notice::note(Kind kind, const juce::String& file_name)
{
    std::lock_guard<std::mutex> hold(lock);
    of(kind).names.addIfNotAlreadyThere(file_name);
    post_locked(kind);
}

void Kept_Aside_Notice::hold(Kind kind)
{
    std::lock_guard<std::mutex> hold(lock);
    ++of(kind).holds;
}

void Kept_Aside_Notice::release(Kind kind)
{
    std::lock_guard<std::mutex> hold(lock);
    auto& p = of(kind);
    // An extra release stops at zero, so it can't cancel out a later hold.
    p.holds = juce::jmax(0, p.holds - 1);
    post_locked(kind);
}

juce::String Kept_Aside_Notice::title(Kind kind)
{
    return kind == Kind::settings ? settings_title : patches_title;
}

juce::String Kept_Aside_Notice::message(Kind kind, const juce::StringArray& names)
{
    const bool settings = kind == Kind::settings;
    const juce::String what = settings ? "settings file" : "patch file";
    const juce::String reset = settings ? "the settings were reset to their defaults"
                                        : (names.size() == 1 ? "its slot was" : "their slots were") +
                                              juce::String(" reset to the initial patch");
    if (names.size() == 1)
        return "The " + what + " " + names[0] + " could not be read. It was kept as " + names[0] +
               ".bad and " + reset + ".";
    return "The " + what + "s " + names.joinIntoString(", ") +
           " could not be read. Each was kept under its name with \".bad\" added, and " + reset + ".";
}
} // namespace nep_midi
