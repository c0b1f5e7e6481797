#pragma once

#include "platform/LargeBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kelvast::openaddressing {

// Open addressing with 8-byte slots (32 bits of hash, 32-bit index into an
// append-only list), so the tables of a million names stay small. A hash
// picks its first slot by multiplying into the table's size, so the size
// need not be a power of two and a table is at most 70 % full.
struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t index = 0; // 0: empty; else position + 1
};

// The slots of one table with linear probing.
class SlotTable {
public:
    /// Room for `entries` entries.
    void reset(size_t entries) { m_slots.assign(std::max<size_t>(16, entries * 10 / 7 + 1)); }

    size_t size() const { return m_slots.size(); }
    /// Whether `entries` entries would fill the table more than it may be.
    bool tooFull(size_t entries) const { return entries * 10 > m_slots.size() * 7; }
    Slot& operator[](size_t i) { return m_slots[i]; }
    const Slot& operator[](size_t i) const { return m_slots[i]; }
    void prefetch(std::uint32_t h) const { __builtin_prefetch(&m_slots[home(h)]); }

    /// The slot of the entry of hash `h` that `same` accepts (given its
    /// index into the entry list), or the free slot where it belongs.
    template <typename Same> size_t find(std::uint32_t h, Same&& same) const
    {
        size_t i = home(h);
        while (m_slots[i].index && !(m_slots[i].hash == h && same(m_slots[i].index - 1)))
            if (++i == m_slots.size())
                i = 0;
        return i;
    }

    void grow()
    {
        largebuffer::LargeArray<Slot> old;
        old.assign(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (!s.index)
                continue;
            size_t i = home(s.hash);
            while (m_slots[i].index)
                if (++i == m_slots.size())
                    i = 0;
            m_slots[i] = s;
        }
    }

private:
    size_t home(std::uint32_t h) const { return size_t((std::uint64_t(h) * m_slots.size()) >> 32); }

    largebuffer::LargeArray<Slot> m_slots;
};

} // namespace kelvast::openaddressing
