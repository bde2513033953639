#pragma once

// Small building blocks of the parameter record: copyable atomic fields, a locked text field,
// lifetime tokens for posted work and callbacks, and the clock-driven one-shot timer.
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <climits>
#include <functional>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nep_midi
{
/** The place of the first `v` in `list`, -1 for none: `indexOf`, eight elements at a time (the
    image's value lists run to hundreds of entries). */
inline int index_in(const juce::Array<int>& list, int v)
{
    const int* data = list.begin();
    const int count = list.size();
    int i = 0;
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi32(v);
    for (; i + 8 <= count; i += 8)
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 4));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(low, key), _mm_cmpeq_epi32(high, key))) != 0)
            break; // the first match lies in these eight
    }
#endif
    for (; i < count; ++i)
        if (data[i] == v)
            return i;
    return -1;
}

/** Marks an integer value that was never set or could not be read. */
constexpr int unset_value = INT_MIN + 1;

/** A field written and read on several threads without a lock. Loads and stores are relaxed:
    each access is whole (no torn or undefined reads), but a reader on another thread may see an
    older value. Copying a record copies the current value. */
template <typename T> class Atomic_Field
{
public:
    Atomic_Field(T v = T{}) noexcept : value(v) {}
    Atomic_Field(const Atomic_Field& other) noexcept : value(other.load()) {}

    Atomic_Field& operator=(const Atomic_Field& other) noexcept
    {
        store(other.load());
        return *this;
    }

    Atomic_Field& operator=(T v) noexcept
    {
        store(v);
        return *this;
    }

    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load(std::memory_order_relaxed); }
    void store(T v) noexcept { value.store(v, std::memory_order_relaxed); }
    T exchange(T v) noexcept { return value.exchange(v); }

    /** Adds one and returns the new value. */
    T increment() noexcept { return value.fetch_add(1) + 1; }

private:
    std::atomic<T> value;
};

/** A text written and read on several threads: every access takes a short spin lock, so a
    reader always gets a whole copy. */
class Guarded_Text
{
public:
    Guarded_Text() = default;
    Guarded_Text(const juce::String& s) : text(s), empty(s.isEmpty()) {}
    Guarded_Text(const Guarded_Text& other) : text(other.get()), empty(other.isEmpty()) {}

    Guarded_Text& operator=(const Guarded_Text& other)
    {
        set(other.get());
        return *this;
    }

    Guarded_Text& operator=(const juce::String& s)
    {
        set(s);
        return *this;
    }

    juce::String get() const
    {
        const juce::SpinLock::ScopedLockType hold(lock);
        return text;
    }

    operator juce::String() const { return get(); }

    void set(const juce::String& s)
    {
        juce::String old;
        {
            const juce::SpinLock::ScopedLockType hold(lock);
            old = std::move(text);
            text = s;
            empty.store(s.isEmpty(), std::memory_order_relaxed);
        }
        // `old` is released outside the lock.
    }

    /** Stores `s` and returns whether it differed from the text held before. */
    bool exchange_differs(const juce::String& s)
    {
        juce::String old;
        bool differs;
        {
            const juce::SpinLock::ScopedLockType hold(lock);
            differs = text != s;
            old = std::move(text);
            text = s;
            empty.store(s.isEmpty(), std::memory_order_relaxed);
        }
        return differs;
    }

    /** Without a lock or a copy: most parameters never hold a text. */
    bool isEmpty() const { return empty.load(std::memory_order_relaxed); }
    bool isNotEmpty() const { return !isEmpty(); }

private:
    mutable juce::SpinLock lock;
    juce::String text;
    std::atomic<bool> empty{true};
};

class Parameter;

/** Tells the collection that holds `p` that one of its value fields changed, so its count of
    dirty parameters stays current. Defined with the parameter's values. */
void report_value_change(Parameter& p) noexcept;

/** A value field of a parameter (`val`, `patch_val`): an `Atomic_Field` that reports every
    write to its parameter once it is bound. Copies are unbound; the collection binds the
    parameters it holds, so the stack records of a table build and other copies report nothing. */
template <typename T> class Value_Field
{
public:
    Value_Field(T v = T{}) noexcept : value(v) {}
    Value_Field(const Value_Field& other) noexcept : value(other.load()) {}

    Value_Field& operator=(const Value_Field& other) noexcept
    {
        store(other.load());
        return *this;
    }

    Value_Field& operator=(T v) noexcept
    {
        store(v);
        return *this;
    }

    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load(std::memory_order_relaxed); }

    void store(T v) noexcept
    {
        value.store(v, std::memory_order_relaxed);
        report();
    }

    T exchange(T v) noexcept
    {
        const T old = value.exchange(v);
        report();
        return old;
    }

    void bind(Parameter* p) noexcept { parent = p; }

private:
    void report() noexcept
    {
        if (parent != nullptr)
            report_value_change(*parent);
    }

    std::atomic<T> value;
    Parameter* parent = nullptr;
};

/** A text value field of a parameter (`text_val`, `patch_text_val`): a `Guarded_Text` that
    reports every write to its parameter once bound, as `Value_Field` does. */
class Value_Text : public Guarded_Text
{
public:
    Value_Text() = default;
    Value_Text(const juce::String& s) : Guarded_Text(s) {}
    Value_Text(const Value_Text& other) : Guarded_Text(other) {}

    Value_Text& operator=(const Value_Text& other)
    {
        set(other.get());
        return *this;
    }

    Value_Text& operator=(const juce::String& s)
    {
        set(s);
        return *this;
    }

    void set(const juce::String& s)
    {
        Guarded_Text::set(s);
        report();
    }

    bool exchange_differs(const juce::String& s)
    {
        const bool differs = Guarded_Text::exchange_differs(s);
        report();
        return differs;
    }

    void bind(Parameter* p) noexcept { parent = p; }

private:
    void report() noexcept
    {
        if (parent != nullptr)
            report_value_change(*parent);
    }

    Parameter* parent = nullptr;
};

/** Which count of dirty parameters a parameter adds one to right now, if any. Copies start
    with none. */
class Dirty_Share
{
public:
    Dirty_Share() = default;
    Dirty_Share(const Dirty_Share&) noexcept {}
    Dirty_Share& operator=(const Dirty_Share&) noexcept { return *this; }

    std::atomic<std::atomic<int>*> counter{nullptr};
};

/** The lifetime token of an object that posts work to the message thread: the work holds a weak
    reference and does nothing once the token has gone. A copied record gets a token of its own. */
class Alive_Token
{
public:
    Alive_Token() : token(std::make_shared<int>(0)) {}
    Alive_Token(const Alive_Token&) : Alive_Token() {}
    Alive_Token& operator=(const Alive_Token&) { return *this; }

    std::weak_ptr<int> watch() const { return token; }

private:
    std::shared_ptr<int> token;
};

/** Owner of callbacks registered with other objects (a panel, a window). Callbacks registered
    with an owner never run after the owner is destroyed, and the owner can remove them at once.
    Make it the last member of its class, so it goes first when the object is destroyed.
    Created, used and destroyed on the message thread. */
class Callback_Owner
{
public:
    Callback_Owner() : token(std::make_shared<int>(0)) {}
    Callback_Owner(const Callback_Owner&) = delete;
    Callback_Owner& operator=(const Callback_Owner&) = delete;

    std::weak_ptr<int> watch() const { return token; }

    /** True when `w` watches this owner. */
    bool owns(const std::weak_ptr<int>& w) const { return !w.owner_before(token) && !token.owner_before(w); }

private:
    std::shared_ptr<int> token;
};

/** A one-shot timer that holds one function: when the time has passed it stops and calls the
    function. Time goes through `nep_app::Clock`, so tests step it. Re-arming only moves the
    deadline; at most one clock call is pending per timer. Message thread only. */
class MyLambdaInvoker
{
public:
    MyLambdaInvoker();
    ~MyLambdaInvoker();

    MyLambdaInvoker(const MyLambdaInvoker&) = delete;
    MyLambdaInvoker& operator=(const MyLambdaInvoker&) = delete;

    /** Replaces the function and (re)starts the countdown of `ms` milliseconds (at least 1). */
    void start(int ms, std::function<void()> fn);
    void stop();
    bool is_running() const { return running; }

private:
    void schedule(juce::int64 delay_ms);
    void check();

    std::function<void()> function;
    juce::int64 due_ms = 0;
    static constexpr juce::int64 no_check = std::numeric_limits<juce::int64>::max();

    bool running = false;
    juce::int64 scheduled_due = no_check; // when the earliest pending clock call runs
    std::shared_ptr<MyLambdaInvoker*> self;
};

/** Holds an owned object but copies as empty: copying a record never shares its timer. */
template <typename T> class Unshared_Owner
{
public:
    Unshared_Owner() = default;
    Unshared_Owner(const Unshared_Owner&) {}
    Unshared_Owner& operator=(const Unshared_Owner&) { return *this; }

    T* get() const { return owned.get(); }
    T* operator->() const { return owned.get(); }
    explicit operator bool() const { return owned != nullptr; }
    void reset(T* p = nullptr) { owned.reset(p); }

private:
    std::unique_ptr<T> owned;
};

/** A flag that says work is pending for this object; a copied record starts with none. Any
    thread. */
class Pending_Flag
{
public:
    Pending_Flag() = default;
    Pending_Flag(const Pending_Flag&) {}
    Pending_Flag& operator=(const Pending_Flag&) { return *this; }

    /** Sets the flag and returns whether it was set already. */
    bool test_and_set() noexcept { return flag.exchange(true); }
    void clear() noexcept { flag.store(false); }

private:
    std::atomic<bool> flag{false};
};

/** Posts `fn` to the message thread unless a task guarded by `pending` is waiting there already.
    The task clears the flag and runs `fn` while the object owning `alive` exists; the flag must
    belong to that object. */
template <typename Fn> void post_once(Pending_Flag& pending, const Alive_Token& alive, Fn fn)
{
    if (pending.test_and_set())
        return;
    auto watch = alive.watch();
    const bool posted = juce::MessageManager::callAsync([&pending, watch, fn = std::move(fn)] {
        if (watch.expired())
            return;
        pending.clear();
        fn();
    });
    if (!posted)
        pending.clear();
}

/** A lock that a copied record gets fresh (unlocked). */
class Copyable_SpinLock : public juce::SpinLock
{
public:
    Copyable_SpinLock() = default;
    Copyable_SpinLock(const Copyable_SpinLock&) : juce::SpinLock() {}
    Copyable_SpinLock& operator=(const Copyable_SpinLock&) { return *this; }
};
} // namespace nep_midi
