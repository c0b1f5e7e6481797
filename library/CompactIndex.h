#pragma once

// The two parts the compact tables of the library are made of: paths in the
// order they were first added, found through an open-addressing table of
// their numbers, and texts kept once each, named by small numbers.

#include "core/RelativePath.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelvast {

/// Paths numbered 0, 1, 2 … in the order first added; canonically equal
/// spellings are one path, kept as first added. Finding a path costs a hash
/// and mostly one comparison; the table of numbers is a power of two long
/// and at most half full.
class PathIndex {
public:
    qsizetype size() const { return m_paths.size(); }
    const RelativePath& at(qsizetype number) const { return m_paths.at(number); }
    /// The number of `path`, or -1 when it was never added.
    qsizetype indexOf(const RelativePath& path) const;
    /// The number of `path`, which is added at the end when it is new.
    qsizetype add(const RelativePath& path);
    void reserve(qsizetype size);
    /// Gives back the room kept for more paths than there are.
    void squeeze();

private:
    void place(qsizetype number);
    void rebuild(qsizetype count);

    QList<RelativePath> m_paths;
    // Path numbers + 1 by the paths' hashes; 0 is a free slot.
    QList<quint32> m_slots;
};

/// Texts kept once each. Number 0 stands for "no text", n for the n-th text
/// kept. A table mostly holds a few (the cameras of a library): they are
/// compared one by one until there are many, then found by a hash.
class TextIndex {
public:
    static constexpr quint32 none = 0;

    /// The number of `text` (added when new), `none` when absent.
    quint32 numberOf(const std::optional<QString>& text);
    std::optional<QString> text(quint32 number) const;
    /// Whether `number` here and `otherNumber` in `other` name the same text
    /// (or both none).
    bool same(quint32 number, const TextIndex& other, quint32 otherNumber) const;

private:
    static constexpr qsizetype fewTexts = 16;
    QList<QString> m_texts;
    QHash<QString, quint32> m_numbers;
};

} // namespace kelvast
