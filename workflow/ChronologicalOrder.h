#pragma once

// The chronological order the workflow rules share: dated before undated,
// earlier first, equal times (or none) by path in plain string order, and
// entries equal in all of these by their index (their input order).

#include "core/Unicode.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace kelvast::ChronologicalOrder {

/// One entry: its time read once (milliseconds since 1970) and its index
/// in the caller's list.
struct Entry {
    bool undated = false;
    qint64 msecs = 0;
    qsizetype index = 0;
};

/// Sorts the entries; `pathOf(index)` gives an entry's path. Sorted by time
/// first, then each run of equal times by path, so paths are compared once
/// per run instead of at every step of the sort.
template <typename PathOf> void sort(std::vector<Entry>& entries, PathOf&& pathOf)
{
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.undated != b.undated)
            return b.undated;
        if (a.msecs != b.msecs)
            return a.msecs < b.msecs;
        return a.index < b.index;
    });
    for (auto run = entries.begin(); run != entries.end();) {
        const auto end = std::find_if_not(run + 1, entries.end(), [&run](const Entry& e) {
            return e.undated == run->undated && e.msecs == run->msecs;
        });
        if (end - run > 1) {
            std::sort(run, end, [&pathOf](const Entry& a, const Entry& b) {
                const int byPath = unicode::compareCodePoints(pathOf(a.index), pathOf(b.index));
                return byPath != 0 ? byPath < 0 : a.index < b.index;
            });
        }
        run = end;
    }
}

} // namespace kelvast::ChronologicalOrder
