/*
 * Keeps the process-wide pointer to the prompts in use and falls back to an implementation that
 * answers at once, so `get` can return a reference in either case.
 */
#include "app/Prompts.h"

#include <atomic>

namespace nep_app
{
namespace
{
// No one to ask: every prompt is closed as soon as it is opened.
class NoOneToAsk : public Prompts
{
public:
    void show_message(Icon, const juce::String&, const juce::String&, std::function<void()> done) override
    {
        if (done)
            done();
    }

    void ask(Icon, const juce::String&, const juce::String&, const juce::StringArray&,
             std::function<void(int)> done) override
    {
        // Button indices start at 0, so -1 cannot be mistaken for a choice.
        if (done)
            done(-1);
    }

    void choose_files(const FileRequest&, std::function<void(juce::Array<juce::File>)> done) override
    {
        if (done)
            done({});
    }

    void run_with_progress(const juce::String&, std::function<void(Progress&)> work,
                           std::function<void(bool)> done) override
    {
        struct Unwatched : Progress
        {
            bool should_exit() const override { return false; }
            void set_progress(double) override {}
            void set_abort(std::function<void()>) override {}
        } progress;
        // Runs to its end before `done` is called; `should_exit` stays false, so the work is not
        // asked to stop early.
        if (work)
            work(progress);
        if (done)
            done(false);
    }
};

std::atomic<Prompts*> installed{ nullptr };
} // namespace

Prompts& Prompts::get()
{
    if (auto* p = installed.load(std::memory_order_acquire))
        return *p;
    static NoOneToAsk no_one;
    return no_one;
}

void Prompts::set(Prompts* prompts)
{
    // The release store pairs with the acquire load in `get`: a thread that sees the pointer also
    // sees the object as it was built before installation.
    installed.store(prompts, std::memory_order_release);
}
} // namespace nep_app
