#pragma once
// The judge of when a camera card may be formatted: only when every file on
// it lies in the library, is not blocked, has been proven identical to its
// library copy, and that copy exists in at least two places.
#include "ingest/ImportCheck.h"

#include <QHash>
#include <QList>
#include <cstddef>
#include <optional>

namespace kelvast {

struct CardSafety {
    CardSafety() = delete;

    enum class ContentCheck { identical, different, unreadable };
    enum class ReleaseCheck { release, pending, revoke };

    /// Copy counts per library path (the library itself included); absent
    /// while no comparison with another place has been made.
    using Copies = std::optional<QHash<RelativePath, qint64>>;
    /// Content check per card path.
    using Contents = QHash<RelativePath, ContentCheck>;

    struct Standing {
        qint64 shots = 0;
        qint64 inLibrary = 0;
        qint64 twice = 0;
        qint64 checked = 0;
        bool operator==(const Standing&) const = default;
    };

    struct Verdict {
        enum class Case { missing, onlyOneCopy, safeToFormat };
        Case which = Case::safeToFormat;
        /// The files counted for `missing` and `onlyOneCopy`; 0 otherwise.
        qint64 count = 0;
        static Verdict missing(qint64 n) { return {Case::missing, n}; }
        static Verdict onlyOneCopy(qint64 n) { return {Case::onlyOneCopy, n}; }
        static Verdict safeToFormat() { return {Case::safeToFormat, 0}; }
        bool operator==(const Verdict&) const = default;
    };

    static Standing standing(const QList<ImportCheckResult>& results, const Copies& copies, const Contents& contents);
    static Verdict verdict(const QList<ImportCheckResult>& results, const Copies& copies, const Contents& contents);
    static ReleaseCheck releaseCheck(const QList<ImportCheckResult>& results, const Copies& copies,
                                     const Contents& contents);
    /// Nothing to copy always fits; otherwise available ≥ bytes + reserve
    /// (a sum past the 64-bit range does not fit).
    static bool fits(qint64 bytes, qint64 available, qint64 reserve);

    /// The library copy of an `alreadyThere` result lies in two or more
    /// places. An empty file counts as held wherever the library holds it
    /// once a comparison was made: it has no content to copy, so no other
    /// place ever lists a copy of it.
    static bool isHeldTwice(const ImportCheckResult& result, const Copies& copies);
};

QString toString(CardSafety::ContentCheck check);
QString toString(CardSafety::ReleaseCheck check);
size_t qHash(const CardSafety::Standing& standing, size_t seed = 0);
size_t qHash(const CardSafety::Verdict& verdict, size_t seed = 0);

} // namespace kelvast
