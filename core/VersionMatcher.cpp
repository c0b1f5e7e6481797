#include "core/VersionMatcher.h"

#include "core/Unicode.h"
#include "core/VersionName.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace kelvast {

namespace detail_versionmatcher {

/// Indices into the originals.
using Pool = std::vector<qsizetype>;

bool equalOptionalText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || unicode::canonicallyEqual(*a, *b);
}

size_t hashOptionalText(const std::optional<QString>& value, size_t seed)
{
    return value ? qHashMulti(seed, 1, unicode::nfc(*value)) : qHashMulti(seed, 0);
}

size_t hashOptionalHash(const std::optional<PerceptualHash>& value, size_t seed)
{
    return value ? qHashMulti(seed, 1, *value) : qHashMulti(seed, 0);
}

// The key of a case-insensitive name comparison: lowercased (full mapping),
// then composed, so composed and decomposed accents compare equal.
QString lowerKey(const QString& text)
{
    return unicode::nfc(unicode::lowercase(text));
}

// The lowercase key of `text` (as lowerKey builds it). Plain ASCII names,
// by far the most common, are lowered in place; the rest take the full route.
QString foldedKey(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return lowerKey(text);
    }
    QString key = text;
    for (QChar& c : key) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + (u'a' - u'A')));
    }
    return key;
}

// Milliseconds since 1970 of 1 January of the year 1, UTC: where a capture
// time is missing, the original counts as captured then.
qint64 distantPastMSecs()
{
    static const qint64 value = QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    return value;
}

// Absolute distance in seconds. Computed in double: the instants of real
// dates are exact there, and no difference can overflow.
double secondsApart(qint64 aMSecs, qint64 bMSecs)
{
    return std::fabs(double(aMSecs) - double(bMSecs)) / 1000.0;
}

bool within(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b, double limit)
{
    return a && b && secondsApart(a->toMSecsSinceEpoch(), b->toMSecsSinceEpoch()) <= limit;
}

// The candidate captured nearest to `captured`; the first on ties, and the
// first of all when the version has no capture time. `candidates` is not empty.
const OriginalCandidate* closestInTime(const QList<OriginalCandidate>& originals, const Pool& candidates,
                                       const std::optional<QDateTime>& captured)
{
    if (!captured)
        return &originals[candidates.front()];
    const qint64 target = captured->toMSecsSinceEpoch();
    const OriginalCandidate* best = nullptr;
    double bestDistance = 0;
    for (const qsizetype i : candidates) {
        const OriginalCandidate* candidate = &originals[i];
        const qint64 when = candidate->captured ? candidate->captured->toMSecsSinceEpoch() : distantPastMSecs();
        const double distance = secondsApart(when, target);
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

VersionMatch matched(const OriginalCandidate* original, MatchConfidence confidence)
{
    return VersionMatch{original->path, confidence};
}

} // namespace detail_versionmatcher

bool OriginalCandidate::operator==(const OriginalCandidate& other) const
{
    using detail_versionmatcher::equalOptionalText;
    return path == other.path && captured == other.captured && equalOptionalText(cameraSerial, other.cameraSerial)
        && equalOptionalText(documentID, other.documentID) && hash == other.hash;
}

size_t qHash(const VersionCandidate& version, size_t seed) noexcept
{
    const size_t h = qHashMulti(seed, version.path, version.signals_);
    return detail_versionmatcher::hashOptionalHash(version.hash, h);
}

size_t qHash(const OriginalCandidate& original, size_t seed) noexcept
{
    using namespace detail_versionmatcher;
    size_t h = qHashMulti(seed, original.path, original.captured.has_value(),
                          original.captured ? *original.captured : QDateTime());
    h = hashOptionalText(original.cameraSerial, h);
    h = hashOptionalText(original.documentID, h);
    return hashOptionalHash(original.hash, h);
}

QString toString(MatchConfidence confidence)
{
    switch (confidence) {
    case MatchConfidence::likely:
        return QStringLiteral("likely");
    case MatchConfidence::certain:
        return QStringLiteral("certain");
    }
    return {};
}

std::optional<MatchConfidence> matchConfidenceFromString(const QString& text)
{
    if (text == QLatin1StringView("likely"))
        return MatchConfidence::likely;
    if (text == QLatin1StringView("certain"))
        return MatchConfidence::certain;
    return std::nullopt;
}

QString label(MatchConfidence confidence)
{
    switch (confidence) {
    case MatchConfidence::likely:
        return QStringLiteral("wahrscheinlich");
    case MatchConfidence::certain:
        return QStringLiteral("sicher");
    }
    return {};
}

void to_json(Json& j, MatchConfidence confidence)
{
    j = toString(confidence);
}

void from_json(const Json& j, MatchConfidence& confidence)
{
    if (!j.is_string())
        throw DecodingError(QStringLiteral("Sicherheit erwartet"));
    const auto parsed = matchConfidenceFromString(j.get<QString>());
    if (!parsed)
        throw DecodingError(QStringLiteral("Unbekannte Sicherheit: ") + j.get<QString>());
    confidence = *parsed;
}

VersionMatcher::Originals::Originals(const QList<OriginalCandidate>& originals) : m_list(originals)
{
    // Sorted lists rather than hash tables: one allocation each, and an
    // adventure's originals are sorted faster than hashed into lists.
    m_byName.reserve(std::size_t(originals.size()));
    m_byStem.reserve(std::size_t(originals.size()));
    for (qsizetype i = 0; i < originals.size(); ++i) {
        const RelativePath& path = originals[i].path;
        m_byName.emplace_back(detail_versionmatcher::foldedKey(path.name()), i);
        m_byStem.emplace_back(detail_versionmatcher::foldedKey(path.stem()), i);
    }
    std::sort(m_byName.begin(), m_byName.end());
    std::sort(m_byStem.begin(), m_byStem.end());
}

std::vector<qsizetype> VersionMatcher::Originals::positions(const Keys& keys, const QString& key)
{
    const auto first =
        std::lower_bound(keys.cbegin(), keys.cend(), key,
                         [](const std::pair<QString, qsizetype>& a, const QString& k) { return a.first < k; });
    std::vector<qsizetype> result;
    for (auto it = first; it != keys.cend() && it->first == key; ++it)
        result.push_back(it->second);
    return result;
}

std::optional<VersionMatch> VersionMatcher::match(const VersionCandidate& version,
                                                  const QList<OriginalCandidate>& originals)
{
    return matchPrepared(version, Originals(originals));
}

std::optional<VersionMatch> VersionMatcher::matchPrepared(const VersionCandidate& version, const Originals& prepared)
{
    using namespace detail_versionmatcher;
    const EditSignals& clues = version.signals_;
    const QList<OriginalCandidate>& originals = prepared.list();

    // 1. Originals from another camera body never qualify. Every criterion
    //    below looks only at qualifying originals, in their order.
    const auto qualifies = [&clues, &originals](qsizetype i) {
        const OriginalCandidate& original = originals[i];
        return !clues.cameraSerial || !original.cameraSerial
            || unicode::canonicallyEqual(*clues.cameraSerial, *original.cameraSerial);
    };
    const auto qualifying = [&qualifies](const std::vector<qsizetype>& positions) {
        Pool pool;
        for (const qsizetype i : positions) {
            if (qualifies(i))
                pool.push_back(i);
        }
        return pool;
    };

    // 2. The file name of the recording, as the converter recorded it: the
    //    originals of that name or of its stem, in their order.
    if (clues.originalFileName) {
        const std::vector<qsizetype> named = prepared.withName(foldedKey(*clues.originalFileName));
        const std::vector<qsizetype> stemmed =
            prepared.withStem(foldedKey(VersionName::stemOf(*clues.originalFileName)));
        Pool either;
        either.reserve(named.size() + stemmed.size());
        std::set_union(named.cbegin(), named.cend(), stemmed.cbegin(), stemmed.cend(), std::back_inserter(either));
        const Pool candidates = qualifying(either);
        if (!candidates.empty()) {
            return matched(closestInTime(originals, candidates, clues.captured),
                           candidates.size() == 1 ? MatchConfidence::certain : MatchConfidence::likely);
        }
    }

    // 3. The document the editor says it started from.
    const std::optional<QString>& key = clues.derivedFrom ? clues.derivedFrom : clues.originalDocumentID;
    if (key) {
        for (qsizetype i = 0; i < originals.size(); ++i) {
            const OriginalCandidate& original = originals[i];
            if (original.documentID && unicode::canonicallyEqual(*original.documentID, *key) && qualifies(i))
                return matched(&original, MatchConfidence::certain);
        }
    }

    // 4. The version's name without its version suffix.
    {
        const Pool candidates =
            qualifying(prepared.withStem(foldedKey(VersionName::analyze(clues.fileName).originalStem)));
        if (!candidates.empty()) {
            const OriginalCandidate* chosen = closestInTime(originals, candidates, clues.captured);
            return matched(chosen,
                           within(clues.captured, chosen->captured, sameMoment) ? MatchConfidence::certain
                                                                                : MatchConfidence::likely);
        }
    }

    // 5. Recorded at the same moment by the same camera (only originals
    //    that qualify count, so no other camera's).
    if (clues.captured && clues.cameraSerial) {
        Pool candidates;
        for (qsizetype i = 0; i < originals.size(); ++i) {
            if (within(originals[i].captured, clues.captured, sameMoment) && qualifies(i))
                candidates.push_back(i);
        }
        if (!candidates.empty())
            return matched(closestInTime(originals, candidates, clues.captured), MatchConfidence::likely);
    }

    // 6. The picture itself: the smallest hash distance, the first on ties.
    if (version.hash) {
        const OriginalCandidate* best = nullptr;
        int bestDistance = 0;
        for (qsizetype i = 0; i < originals.size(); ++i) {
            const OriginalCandidate* original = &originals[i];
            if (!original->hash)
                continue;
            const int distance = version.hash->distance(*original->hash);
            if (distance <= PerceptualHash::sameSubject && (!best || distance < bestDistance) && qualifies(i)) {
                best = original;
                bestDistance = distance;
            }
        }
        if (best) {
            return matched(best,
                           within(clues.captured, best->captured, nearMoment) ? MatchConfidence::certain
                                                                              : MatchConfidence::likely);
        }
    }
    return std::nullopt;
}

} // namespace kelvast
