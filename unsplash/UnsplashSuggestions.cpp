/*
 * Selects the matched photos worth posting and sums up how much of a list of files is online, with
 * the German texts for both. The functions work from their arguments alone and keep no state. A
 * status is built by comparing the number of online entries with the length of the list, and its
 * label is derived from the kind and the two counts.
 */
#include "unsplash/UnsplashSuggestions.h"

#include "core/GermanFormat.h"

#include <QHashFunctions>

#include <algorithm>

namespace kelvast::unsplash {

namespace UnsplashSuggestions {

QList<UnsplashMatch> unposted(const QList<UnsplashMatch>& matches, const QSet<RelativePath>& posted,
                              qint64 minimumDownloads)
{
    QList<UnsplashMatch> kept;
    // With a minimum of 0, matches without a download number pass too.
    for (const UnsplashMatch& match : matches)
        if (!posted.contains(match.path) && match.downloads.value_or(0) >= minimumDownloads)
            kept.append(match);
    // Downloads/views of 50/10, 50/30 and 80/5 come out as 80/5, 50/30, 50/10. Full ties keep
    // their given order, which an unstable sort would not ensure.
    std::stable_sort(kept.begin(), kept.end(), [](const UnsplashMatch& a, const UnsplashMatch& b) {
        const qint64 downloadsA = a.downloads.value_or(0);
        const qint64 downloadsB = b.downloads.value_or(0);
        if (downloadsA != downloadsB)
            return downloadsA > downloadsB;
        return a.views.value_or(0) > b.views.value_or(0);
    });
    return kept;
}

QString headline(qint64 count)
{
    // Only exactly 1 takes the singular; 0 uses the plural sentence.
    if (count == 1)
        return QStringLiteral("1 Foto läuft auf Unsplash, noch nie gepostet");
    return GermanFormat::number(count) + QStringLiteral(" Fotos laufen auf Unsplash, noch nie gepostet");
}

} // namespace UnsplashSuggestions

namespace UnsplashStockStatus {

QString Status::label() const
{
    switch (kind) {
    case Kind::submitted:
        return QStringLiteral("Eingereicht");
    case Kind::partlyAccepted:
        return QString::number(online) + QStringLiteral(" von ") + QString::number(total)
            + QStringLiteral(" angenommen");
    case Kind::accepted:
        return QStringLiteral("Angenommen");
    }
    return {};
}

size_t qHash(const Status& status, size_t seed) noexcept
{
    // Covers the same three fields as the comparison, so equal statuses have equal hashes.
    return qHashMulti(seed, int(status.kind), status.online, status.total);
}

std::optional<Status> status(const QList<RelativePath>& material, const QSet<RelativePath>& onUnsplash)
{
    // Must come first: for an empty list the count of 0 below would read as submitted.
    if (material.isEmpty())
        return std::nullopt;
    // With A online, the list A, A, B gives 2 of 3, because repetitions count on both sides.
    qint64 online = 0;
    for (const RelativePath& path : material)
        if (onUnsplash.contains(path))
            ++online;
    if (online == 0)
        return Status::submitted();
    if (online == qint64(material.size()))
        return Status::accepted();
    return Status::partlyAccepted(online, qint64(material.size()));
}

} // namespace UnsplashStockStatus

} // namespace kelvast::unsplash
