#pragma once

// In how many places does each library file exist, and is the library as a
// whole kept twice? Places are compared by content (size and digest), never
// by name.

#include "core/LibraryFile.h"
#include "core/QuickXorHash.h"
#include "core/RelativePath.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace kelvast {

struct CopyCounter {
    /// Every library path with its number of places (at least 1, the library
    /// itself): 1 more for every other place that holds a file of the same
    /// content, wherever it lies there. An empty file counts as held by
    /// every place: it is never transferred, and its content needs no copy.
    static QHash<RelativePath, qint64> copies(const QHash<RelativePath, Fingerprint>& library,
                                              const QList<QHash<RelativePath, Fingerprint>>& elsewhere);
    /// The same over the places' sets of contents, built once by the caller.
    static QHash<RelativePath, qint64> copiesIn(const QHash<RelativePath, Fingerprint>& library,
                                                const QList<const QSet<Fingerprint>*>& elsewhere);
};

struct CopyStatus {
    enum class Verdict {
        /// No comparison is available yet.
        notCompared,
        /// At least one compared file exists only once.
        singleCopies,
        /// No single copies, but some files are not compared yet.
        notFullyCompared,
        /// Every file exists in at least two places.
        safe,
    };

    Verdict verdict = Verdict::notCompared;
    qint64 files = 0;
    qint64 singleFiles = 0;
    qint64 singleBytes = 0;
    qint64 uncomparedFiles = 0;
    qint64 uncomparedBytes = 0;

    bool isSafe() const { return verdict == Verdict::safe; }

    /// The verdict over the library's file list, its fingerprints (absent
    /// until the library has been fingerprinted) and the copy counts (absent
    /// while no other place is known). A file whose fingerprint is missing or
    /// was taken at another size, or that has no count, is not compared.
    static CopyStatus evaluate(const QList<LibraryFile>& library,
                               const std::optional<QHash<RelativePath, Fingerprint>>& inventory,
                               const std::optional<QHash<RelativePath, qint64>>& copies);

    bool operator==(const CopyStatus&) const = default;
};

size_t qHash(const CopyStatus& status, size_t seed = 0);
QString toString(CopyStatus::Verdict verdict);

} // namespace kelvast
