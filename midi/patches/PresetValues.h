#pragma once

#include "midi/params/CodePointLess.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nep_midi
{
/** The value names of one parameter collection in code-point order, each with its slot (its
    place in that order). Built once per build of the collection and shared, read-only, by every
    patch made from it and by any number of conversions at once. */
class Value_Names
{
public:
    /** `names` in code-point order without repeats. */
    explicit Value_Names(std::vector<juce::String> names);

    /** The slot of `name`; -1 when the collection has no such name. */
    int slot_of(const juce::String& name) const
    {
        const auto it = slots.find(name);
        return it == slots.end() ? -1 : it->second;
    }
    const juce::String& name(int slot) const { return names[(size_t) slot]; }
    int size() const { return (int) names.size(); }
    const std::vector<juce::String>& all() const { return names; }

private:
    std::vector<juce::String> names;
    std::unordered_map<juce::String, int> slots;
};

/** A patch's numeric values by name, kept by slot of a shared `Value_Names` table: a conversion
    reads and writes them by slot without a look-up. A name the table lacks (or every name, with
    no table) is kept aside by name. Reads like a map ordered by code point: iteration gives
    (name, value) pairs in that order, whichever way each value is kept. */
class Preset_Values
{
public:
    using key_type = juce::String;
    using mapped_type = juce::int32;
    using value_type = std::pair<const juce::String&, juce::int32&>;
    using const_value_type = std::pair<const juce::String&, const juce::int32&>;
    using size_type = size_t;

    template <bool Const>
    class Iterator
    {
    public:
        using Owner = std::conditional_t<Const, const Preset_Values, Preset_Values>;
        using Extra_It = std::conditional_t<Const, std::map<juce::String, juce::int32, Code_Point_Less>::const_iterator,
                                            std::map<juce::String, juce::int32, Code_Point_Less>::iterator>;
        using value_type = std::conditional_t<Const, Preset_Values::const_value_type, Preset_Values::value_type>;
        using reference = const value_type&;
        using pointer = const value_type*;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;

        Iterator() = default;
        Iterator(Owner* o, int s, Extra_It e) : owner(o), slot(s), extra(e) { settle(); }
        template <bool C = Const, typename = std::enable_if_t<C>>
        Iterator(const Iterator<false>& o) : Iterator(o.owner, o.slot, o.extra)
        {
        }
        // The cached entry holds references: it is made anew, never copied.
        Iterator(const Iterator& o) : owner(o.owner), slot(o.slot), extra(o.extra), from_table(o.from_table) {}
        Iterator& operator=(const Iterator& o)
        {
            owner = o.owner;
            slot = o.slot;
            extra = o.extra;
            from_table = o.from_table;
            entry.reset();
            return *this;
        }

        reference operator*() const
        {
            if (from_table)
                entry.emplace(owner->names->name(slot), owner->values[(size_t) slot]);
            else
                entry.emplace(extra->first, extra->second);
            return *entry;
        }
        pointer operator->() const { return &**this; }
        Iterator& operator++()
        {
            if (from_table)
                ++slot;
            else
                ++extra;
            settle();
            return *this;
        }
        Iterator operator++(int)
        {
            auto before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& o) const { return slot == o.slot && extra == o.extra; }
        bool operator!=(const Iterator& o) const { return !(*this == o); }

    private:
        friend class Preset_Values;
        template <bool>
        friend class Iterator;

        static bool less(const juce::String& a, const juce::String& b) { return Code_Point_Less()(a, b); }
        /** Moves `slot` to the next kept value and picks the smaller of it and `extra`. */
        void settle()
        {
            const int count = owner->table_size();
            while (slot < count && !owner->has_slot(slot))
                ++slot;
            const bool table_left = slot < count;
            const bool extra_left = extra != owner->extras.end();
            from_table = table_left && (!extra_left || less(owner->names->name(slot), extra->first));
        }

        Owner* owner = nullptr;
        int slot = 0;
        Extra_It extra{};
        bool from_table = false;
        mutable std::optional<value_type> entry;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    Preset_Values() = default;
    explicit Preset_Values(std::shared_ptr<const Value_Names> table) { set_names(std::move(table)); }

    /** Keeps the values by slot of `table` from now on (those kept so far move over). */
    void set_names(std::shared_ptr<const Value_Names> table);
    const std::shared_ptr<const Value_Names>& get_names() const { return names; }

    // By slot of `get_names()`: no look-up.
    bool has_slot(int slot) const { return (size_t) slot < present.size() && present[(size_t) slot] != 0; }
    juce::int32 slot_value(int slot) const { return values[(size_t) slot]; }
    void set_slot(int slot, juce::int32 value)
    {
        if (present.empty())
            make_slots();
        if (!present[(size_t) slot])
        {
            present[(size_t) slot] = 1;
            ++table_count;
        }
        values[(size_t) slot] = value;
    }

    // As a map by name.
    iterator begin() { return { this, 0, extras.begin() }; }
    iterator end() { return { this, table_size(), extras.end() }; }
    const_iterator begin() const { return { this, 0, extras.begin() }; }
    const_iterator end() const { return { this, table_size(), extras.end() }; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    iterator find(const juce::String& name);
    const_iterator find(const juce::String& name) const;
    size_t count(const juce::String& name) const { return get(name) != nullptr ? 1 : 0; }
    /** The value of `name`, or null when the patch has none. */
    const juce::int32* get(const juce::String& name) const;
    /** Sets the value of `name`; true when it was missing or different. */
    bool set(const juce::String& name, juce::int32 value);
    std::pair<iterator, bool> try_emplace(const juce::String& name, juce::int32 value);
    std::pair<iterator, bool> emplace(const juce::String& name, juce::int32 value)
    {
        return try_emplace(name, value);
    }
    iterator emplace_hint(const_iterator, const juce::String& name, juce::int32 value)
    {
        return try_emplace(name, value).first;
    }
    juce::int32& operator[](const juce::String& name) { return try_emplace(name, 0).first->second; }
    size_t erase(const juce::String& name);
    void clear();
    size_t size() const { return (size_t) table_count + extras.size(); }
    bool empty() const { return size() == 0; }

    friend bool operator==(const Preset_Values& a, const Preset_Values& b);
    friend bool operator!=(const Preset_Values& a, const Preset_Values& b) { return !(a == b); }

private:
    /** Every slot of the table, whether the slots are made yet or not. */
    int table_size() const { return names != nullptr ? names->size() : 0; }
    /** The slots are made on the first value kept by slot: a patch without values stays small. */
    void make_slots();
    /** The first slot whose name is not before `name` in code-point order. */
    int slot_from(const juce::String& name) const;

    std::shared_ptr<const Value_Names> names;
    std::vector<juce::int32> values;  // by slot; empty until a value is kept by slot
    std::vector<juce::uint8> present; // by slot: 1 where the patch has the value; as `values`
    int table_count = 0;              // slots present
    std::map<juce::String, juce::int32, Code_Point_Less> extras; // names outside the table
};
} // namespace nep_midi
