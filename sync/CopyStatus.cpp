/*
 * Counts, by content and not by path, in how many places each library file exists, and condenses
 * the counts into one verdict. `copies` turns every other place into a set of fingerprints and
 * hands these to `copiesIn`, which does the counting; its result is what `evaluate` takes as
 * `copies`, next to the current file list and the fingerprints. No state is kept between calls.
 */
#include "sync/CopyStatus.h"

#include "core/Saturating.h"

#include <QHashFunctions>
#include <QSet>

#include <limits>

namespace kelvast {

QHash<RelativePath, qint64> CopyCounter::copies(const QHash<RelativePath, Fingerprint>& library,
                                                const QList<QHash<RelativePath, Fingerprint>>& elsewhere)
{
    QList<QSet<Fingerprint>> places;
    places.reserve(elsewhere.size());
    for (const auto& place : elsewhere) {
        QSet<Fingerprint> contents;
        contents.reserve(place.size());
        for (auto it = place.cbegin(); it != place.cend(); ++it)
            contents.insert(it.value());
        places.append(std::move(contents));
    }

    // The pointers lead into `places`, so it must be complete before this loop and stay unchanged
    // until `copiesIn` returns.
    QList<const QSet<Fingerprint>*> sets;
    sets.reserve(places.size());
    for (const auto& contents : places)
        sets.append(&contents);
    return copiesIn(library, sets);
}

QHash<RelativePath, qint64> CopyCounter::copiesIn(const QHash<RelativePath, Fingerprint>& library,
                                                  const QList<const QSet<Fingerprint>*>& places)
{
    QHash<RelativePath, qint64> result;
    result.reserve(library.size());
    for (auto it = library.cbegin(); it != library.cend(); ++it) {
        // The library itself is the 1. Each place adds at most 1, as its set holds a content once:
        // a file found in two of three places gets 3, even if one of them has it twice.
        qint64 count = 1;
        if (it.value().size == 0) {
            // Nothing to copy: an empty file is at home wherever the library is kept.
            count += places.size();
        } else {
            for (const QSet<Fingerprint>* contents : places)
                if (contents->contains(it.value()))
                    ++count;
        }
        result.insert(it.key(), count);
    }
    return result;
}

CopyStatus CopyStatus::evaluate(const QList<LibraryFile>& library,
                                const std::optional<QHash<RelativePath, Fingerprint>>& inventory,
                                const std::optional<QHash<RelativePath, qint64>>& copies)
{
    CopyStatus status;
    status.files = library.size();
    // The verdict stays `notCompared` here and only `files` is filled in.
    if (!inventory || !copies)
        return status;

    for (const LibraryFile& file : library) {
        const auto fingerprint = inventory->constFind(file.path);
        const auto count = copies->constFind(file.path);
        // Both iterators are tested against `cend()` before they are dereferenced. A file listed
        // with 500 bytes but fingerprinted at 400 is uncompared, however high its count.
        const bool compared =
            fingerprint != inventory->cend() && fingerprint->size == file.size && count != copies->cend();
        if (!compared) {
            ++status.uncomparedFiles;
            status.uncomparedBytes = saturatingAdd(status.uncomparedBytes, file.size);
        } else if (*count <= 1) {
            ++status.singleFiles;
            status.singleBytes = saturatingAdd(status.singleBytes, file.size);
        }
    }
    // One single copy outweighs any number of uncompared files, whose totals are still reported.
    // An empty library with both inputs present ends as `safe`.
    if (status.singleFiles > 0)
        status.verdict = Verdict::singleCopies;
    else if (status.uncomparedFiles > 0)
        status.verdict = Verdict::notFullyCompared;
    else
        status.verdict = Verdict::safe;
    return status;
}

size_t qHash(const CopyStatus& s, size_t seed)
{
    return qHashMulti(seed, int(s.verdict), s.files, s.singleFiles, s.singleBytes, s.uncomparedFiles,
                      s.uncomparedBytes);
}

QString toString(CopyStatus::Verdict verdict)
{
    switch (verdict) {
    case CopyStatus::Verdict::notCompared:
        return QStringLiteral("notCompared");
    case CopyStatus::Verdict::singleCopies:
        return QStringLiteral("singleCopies");
    case CopyStatus::Verdict::notFullyCompared:
        return QStringLiteral("notFullyCompared");
    case CopyStatus::Verdict::safe:
        return QStringLiteral("safe");
    }
    // Reached only by a value outside the enumerators; the result is then a null string.
    return {};
}

} // namespace kelvast
