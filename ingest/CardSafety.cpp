#include "ingest/CardSafety.h"

#include <limits>

namespace kelvast {

bool CardSafety::isHeldTwice(const ImportCheckResult& result, const Copies& copies)
{
    if (!copies || !result.isAlreadyThere() || !result.path)
        return false;
    if (result.item.size == 0)
        return true;
    if (copies->isEmpty())
        return false;
    const auto found = copies->constFind(*result.path);
    return found != copies->constEnd() && *found >= 2;
}

CardSafety::Standing CardSafety::standing(const QList<ImportCheckResult>& results, const Copies& copies,
                                          const Contents& contents)
{
    Standing s;
    for (const ImportCheckResult& r : results) {
        if (r.item.kind == MediaKind::sidecar)
            continue;
        ++s.shots;
        if (!r.isAlreadyThere() || r.item.isBlocked)
            continue;
        ++s.inLibrary;
        if (isHeldTwice(r, copies))
            ++s.twice;
        const auto check = contents.constFind(r.item.path);
        if (check != contents.constEnd() && *check == ContentCheck::identical)
            ++s.checked;
    }
    return s;
}

CardSafety::Verdict CardSafety::verdict(const QList<ImportCheckResult>& results, const Copies& copies,
                                        const Contents& contents)
{
    if (results.isEmpty())
        return Verdict::safeToFormat();
    qint64 missing = 0;
    qint64 single = 0;
    for (const ImportCheckResult& r : results) {
        const auto check = contents.constFind(r.item.path);
        const bool notIdentical = check != contents.constEnd() && *check != ContentCheck::identical;
        if (!r.isAlreadyThere() || r.item.isBlocked || notIdentical) {
            ++missing;
            continue;
        }
        if (!isHeldTwice(r, copies))
            ++single;
    }
    if (missing > 0)
        return Verdict::missing(missing);
    if (single > 0)
        return Verdict::onlyOneCopy(single);
    return Verdict::safeToFormat();
}

CardSafety::ReleaseCheck CardSafety::releaseCheck(const QList<ImportCheckResult>& results, const Copies& copies,
                                                  const Contents& contents)
{
    if (results.isEmpty())
        return ReleaseCheck::pending;
    for (const ImportCheckResult& r : results) {
        const auto check = contents.constFind(r.item.path);
        if (check != contents.constEnd() && (*check == ContentCheck::different || *check == ContentCheck::unreadable))
            return ReleaseCheck::revoke;
    }
    const Verdict v = verdict(results, copies, contents);
    switch (v.which) {
    case Verdict::Case::missing:
        return ReleaseCheck::revoke;
    case Verdict::Case::onlyOneCopy:
        return copies ? ReleaseCheck::revoke : ReleaseCheck::pending;
    case Verdict::Case::safeToFormat:
        break;
    }
    if (contents.isEmpty())
        return ReleaseCheck::pending;
    for (const ImportCheckResult& r : results) {
        const auto check = contents.constFind(r.item.path);
        if (check == contents.constEnd() || *check != ContentCheck::identical)
            return ReleaseCheck::pending;
    }
    return ReleaseCheck::release;
}

bool CardSafety::fits(qint64 bytes, qint64 available, qint64 reserve)
{
    if (bytes == 0)
        return true;
    qint64 needed = 0;
    if (__builtin_add_overflow(bytes, reserve, &needed))
        return reserve < 0 && bytes < 0 ? true : false;
    return available >= needed;
}

QString toString(CardSafety::ContentCheck check)
{
    switch (check) {
    case CardSafety::ContentCheck::identical:
        return QStringLiteral("identical");
    case CardSafety::ContentCheck::different:
        return QStringLiteral("different");
    case CardSafety::ContentCheck::unreadable:
        return QStringLiteral("unreadable");
    }
    return {};
}

QString toString(CardSafety::ReleaseCheck check)
{
    switch (check) {
    case CardSafety::ReleaseCheck::release:
        return QStringLiteral("release");
    case CardSafety::ReleaseCheck::pending:
        return QStringLiteral("pending");
    case CardSafety::ReleaseCheck::revoke:
        return QStringLiteral("revoke");
    }
    return {};
}

size_t qHash(const CardSafety::Standing& s, size_t seed)
{
    return qHashMulti(seed, s.shots, s.inLibrary, s.twice, s.checked);
}

size_t qHash(const CardSafety::Verdict& v, size_t seed)
{
    return qHashMulti(seed, int(v.which), v.count);
}

} // namespace kelvast
