#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace nep_midi
{
/** A sparse array of T addressed by an integer key (a controller id), for tables of tens of
    millions of keys of which a few thousand are used. Entries live in pages of 128; pages are
    grouped in chunks of 64, and both are allocated only when a key in them is set. A missing
    page reads as the table's default.

    Threads: any number of readers on any thread without locks; writers on the message thread,
    or on any thread through `entry`/`ensure_page`. A page or chunk is filled completely and then
    installed with a compare-and-swap on its empty slot (a loser frees its copy), so a reader
    sees either the default or a valid page. Pages are never freed while the table lives; only
    `init` and the destructor free them, with no reader left. Entries are std::atomic<T> (T is an
    int or a pointer) and are read and written with relaxed single loads and stores. */
template <typename T>
class PagedTable
{
public:
    static constexpr int page_bits = 7;
    static constexpr int page_size = 1 << page_bits; // 128 entries
    static constexpr int chunk_bits = 6;
    static constexpr int chunk_pages = 1 << chunk_bits; // 64 pages

    PagedTable() = default;
    ~PagedTable() { release(); }

    PagedTable(const PagedTable&) = delete;
    PagedTable& operator=(const PagedTable&) = delete;

    /** Frees every page and sizes the table afresh; every key reads `def` afterwards. */
    void init(int size, T def)
    {
        release();
        count = size > 0 ? size : 0;
        page_count = (count + page_size - 1) / page_size;
        chunk_count = (page_count + chunk_pages - 1) / chunk_pages;
        default_value = def;
        if (chunk_count > 0)
            chunks.reset(new std::atomic<Chunk*>[(size_t) chunk_count]());
    }

    int size() const noexcept { return count; }
    int get_page_count() const noexcept { return page_count; }
    T get_default() const noexcept { return default_value; }
    bool contains(int key) const noexcept { return key >= 0 && key < count; }

    /** The value at key; the default for a key out of range or on a missing page. */
    T get(int key) const noexcept
    {
        if (auto* e = find(key))
            return e->load(std::memory_order_relaxed);
        return default_value;
    }

    /** The entry at key, or null when the key is out of range or its page is missing.
        Never allocates. */
    std::atomic<T>* find(int key) const noexcept
    {
        if (!contains(key))
            return nullptr;
        auto* chunk = chunks[(size_t) (key >> (page_bits + chunk_bits))].load(std::memory_order_acquire);
        if (chunk == nullptr)
            return nullptr;
        auto* page = chunk->pages[(key >> page_bits) & (chunk_pages - 1)].load(std::memory_order_acquire);
        if (page == nullptr)
            return nullptr;
        return &page->entries[key & (page_size - 1)];
    }

    /** The entry at key, allocating its page; null only for a key out of range. */
    std::atomic<T>* entry(int key)
    {
        if (!contains(key))
            return nullptr;
        auto* chunk = install_chunk(key >> (page_bits + chunk_bits));
        auto* page = install_page(*chunk, (key >> page_bits) & (chunk_pages - 1));
        return &page->entries[key & (page_size - 1)];
    }

    /** Writes one entry. Writing the default on a missing page allocates nothing. False for a
        key out of range. */
    bool set(int key, T value)
    {
        if (!contains(key))
            return false;
        if (value == default_value)
        {
            if (auto* e = find(key))
                e->store(value, std::memory_order_relaxed);
            return true;
        }
        entry(key)->store(value, std::memory_order_relaxed);
        return true;
    }

    /** Makes sure the page holding key exists. False for a key out of range. */
    bool ensure_page(int key) { return entry(key) != nullptr; }

    /** Writes value into every entry of every allocated page (missing pages keep reading the
        default). Walks only the allocated chunks and pages. */
    void fill(T value)
    {
        for_each_page([&](int, Page& page) {
            for (auto& e : page.entries)
                e.store(value, std::memory_order_relaxed);
        });
    }

    /** Calls fn(key, value) for every entry of the allocated pages that differs from the
        default, in ascending key order. */
    template <typename Fn>
    void for_each_set(Fn&& fn) const
    {
        for_each_page([&](int first_key, const Page& page) {
            for (int i = 0; i < page_size && first_key + i < count; ++i)
            {
                const T v = page.entries[i].load(std::memory_order_relaxed);
                if (v != default_value)
                    fn(first_key + i, v);
            }
        });
    }

    int get_allocated_pages() const noexcept { return pages_allocated.load(); }

    /** Heap bytes held: the chunk directory, the chunks and the pages. */
    size_t bytes_held() const noexcept
    {
        return (size_t) chunk_count * sizeof(std::atomic<Chunk*>)
               + (size_t) chunks_allocated.load() * sizeof(Chunk)
               + (size_t) pages_allocated.load() * sizeof(Page);
    }

private:
    struct Page
    {
        std::atomic<T> entries[page_size];
    };

    struct Chunk
    {
        std::atomic<Page*> pages[chunk_pages];
    };

    Chunk* install_chunk(int c)
    {
        auto& slot = chunks[(size_t) c];
        if (auto* existing = slot.load(std::memory_order_acquire))
            return existing;
        auto* fresh = new Chunk(); // value-initialised: every page slot null
        Chunk* expected = nullptr;
        if (slot.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
        {
            ++chunks_allocated;
            return fresh;
        }
        delete fresh;
        return expected;
    }

    Page* install_page(Chunk& chunk, int p)
    {
        auto& slot = chunk.pages[p];
        if (auto* existing = slot.load(std::memory_order_acquire))
            return existing;
        auto* fresh = new Page();
        for (auto& e : fresh->entries)
            e.store(default_value, std::memory_order_relaxed);
        Page* expected = nullptr;
        if (slot.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
        {
            ++pages_allocated;
            return fresh;
        }
        delete fresh;
        return expected;
    }

    template <typename Fn>
    void for_each_page(Fn&& fn) const
    {
        for (int c = 0; c < chunk_count; ++c)
        {
            auto* chunk = chunks[(size_t) c].load(std::memory_order_acquire);
            if (chunk == nullptr)
                continue;
            for (int p = 0; p < chunk_pages; ++p)
                if (auto* page = chunk->pages[p].load(std::memory_order_acquire))
                    fn(((c << chunk_bits) + p) << page_bits, *page);
        }
    }

    void release()
    {
        for (int c = 0; c < chunk_count; ++c)
        {
            if (auto* chunk = chunks[(size_t) c].load())
            {
                for (auto& p : chunk->pages)
                    delete p.load();
                delete chunk;
            }
        }
        chunks.reset();
        count = page_count = chunk_count = 0;
        pages_allocated = 0;
        chunks_allocated = 0;
    }

    std::unique_ptr<std::atomic<Chunk*>[]> chunks;
    int count = 0;
    int page_count = 0;
    int chunk_count = 0;
    T default_value {};
    std::atomic<int> pages_allocated { 0 };
    std::atomic<int> chunks_allocated { 0 };
};
} // namespace nep_midi
