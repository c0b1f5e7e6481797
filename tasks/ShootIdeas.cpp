/*
 * Turns rated material into content drafts in two ways: from the items of a single shoot, and from
 * an archive of signals about ratings, posting and downloads. Both ways first filter and group
 * their input, then pick a limited amount of material, and build each draft with `newDraft` before
 * filling in what is specific to it. Neither stores anything: the drafts are returned, and time,
 * brand and id source come from the caller. The order of the steps shapes the result, because some
 * selections are cut before sorting and others after.
 */
#include "tasks/ShootIdeas.h"

#include "tasks/Brand.h"

#include "core/GermanFormat.h"
#include "core/OptionalHash.h"
#include "core/Unicode.h"

#include <QHash>
#include <QHashFunctions>

#include <algorithm>
#include <vector>

namespace kelvast::tasks {

namespace detail_shoot_ideas {

/// A new open draft with the fields every generated draft shares.
ContentDraft newDraft(const DraftIDSource& newID, const QString& title, AssignmentFormat format,
                      const BrandProfile* brand, const QDateTime& now)
{
    // An empty id source is allowed and gives a random UUID. Otherwise the source is called once
    // per draft, in the order in which the drafts are made.
    ContentDraft draft(newID ? newID() : QUuid::createUuid(), title, format, now);
    if (brand) {
        draft.brandID = brand->id;
        draft.platform = brand->platform(format);
    } else {
        // Without a brand the first suggested platform is taken; if there is no suggestion, the
        // draft keeps the platform it was constructed with.
        const QList<Platform> suggested = suggestedPlatforms(format);
        if (!suggested.isEmpty())
            draft.platform = suggested.first();
    }
    draft.hook = QString();
    draft.caption = QString();
    draft.body = QString();
    return draft;
}

/// Stable, from the highest rating down.
void sortByRating(QList<RatedItem>& items)
{
    // Stability matters: items with equal ratings stay in the order of the shoot, which also
    // decides which of them survive a later cut.
    std::stable_sort(items.begin(), items.end(),
                     [](const RatedItem& a, const RatedItem& b) { return a.rating > b.rating; });
}

QList<RelativePath> paths(const QList<RatedItem>& items)
{
    QList<RelativePath> result;
    result.reserve(items.size());
    for (const RatedItem& item : items)
        result.append(item.path);
    return result;
}

/// The name of a treasure group: the last non-empty component of the key.
QString lastComponent(const QString& key)
{
    // Empty parts are skipped, so "2023/island/" gives "island". An empty key, or one made only of
    // slashes, gives an empty string, and the caller falls back to another name.
    const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

// A month counts as 30 days here: 30 × 86,400 seconds, in milliseconds.
constexpr qint64 millisPerMonth = qint64(2'592'000) * 1000;

} // namespace detail_shoot_ideas

size_t qHash(const RatedItem& item, size_t seed) noexcept
{
    return qHashMulti(seed, item.path, int(item.kind), item.rating);
}

size_t qHash(const Shoot& shoot, size_t seed) noexcept
{
    return qHashMulti(seed, shoot.adventureID, shoot.title, shoot.items);
}

size_t qHash(const ArchiveSignal& signal, size_t seed) noexcept
{
    // Each step takes the previous hash as its seed, so the fields are chained and two optionals
    // that swap their values normally hash differently.
    size_t h = qHashMulti(seed, signal.path, signal.rating);
    h = hashOptional(signal.captured, h);
    h = hashOptional(signal.adventureID, h);
    h = hashOptional(signal.adventureTitle, h);
    h = qHashMulti(h, signal.timesPosted);
    return hashOptional(signal.downloads, h);
}

namespace ShootIdeas {

const QString& reelOutline()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QString outline = QStringLiteral("## Hook (0 bis 3 s)\n"
                                                  "Was hält in der ersten Sekunde?\n"
                                                  "\n"
                                                  "## Mitte\n"
                                                  "Was passiert, in welcher Reihenfolge?\n"
                                                  "\n"
                                                  "## Schluss\n"
                                                  "Letztes Bild, Satz oder Aufruf.");
    return outline;
}

// Makes up to four drafts, in the order reel, carousel, story, stock, each only if its own
// condition holds. One item can serve several of them; a shoot with nothing above 3 stars gives an
// empty list.
QList<ContentDraft> drafts(const Shoot& shoot, const BrandProfile* brand, const QDateTime& now,
                           const DraftIDSource& newID)
{
    using namespace detail_shoot_ideas;
    QList<RatedItem> rated;
    QList<RatedItem> videos;
    QList<RatedItem> photos;
    QList<RatedItem> fiveStarPhotos;
    for (const RatedItem& item : shoot.items) {
        // The threshold of the whole function: only ratings from 4 up go on, which is what the
        // reason text claims.
        if (item.rating <= 3)
            continue;
        rated.append(item);
        if (item.kind == MediaKind::video)
            videos.append(item);
        if (item.kind == MediaKind::photo) {
            photos.append(item);
            if (item.rating > 4)
                fiveStarPhotos.append(item);
        }
    }
    // Counts all kept items, not just the material of one draft, so every draft of the shoot
    // carries the same reason.
    const QString reason = QStringLiteral("Aus ") + QString::number(rated.size())
        + QStringLiteral(" Aufnahmen ab 4 Sternen in ") + shoot.title;

    QList<ContentDraft> result;
    // The body is set after `newDraft`, which clears it; the other way round the outline or the
    // list would be lost.
    const auto add = [&](const QString& word, AssignmentFormat format, const char* templateID,
                         const QList<RatedItem>& material, const QString& body) {
        ContentDraft draft = newDraft(newID, word + QLatin1Char(' ') + shoot.title, format, brand, now);
        draft.templateID = QString::fromUtf8(templateID);
        draft.adventureID = shoot.adventureID;
        draft.material = paths(material);
        draft.body = body;
        draft.reason = reason;
        draft.origin = DraftOrigin::adventure;
        draft.originName = shoot.title;
        result.append(std::move(draft));
    };

    if (!videos.isEmpty()) {
        // Cut first, then sorted: the first six videos of the shoot are used, the best of them in
        // front. A seventh video stays out even with a higher rating.
        QList<RatedItem> material = videos.mid(0, 6);
        sortByRating(material);
        add(QStringLiteral("Reel"), AssignmentFormat::reel, "reel-30", material, reelOutline());
    }
    if (photos.size() >= 3) {
        QList<RatedItem> material = photos;
        sortByRating(material);
        // Here the cut follows the sorting, unlike for the reel: of twelve photos the two lowest
        // rated drop out, and among equals the later ones.
        material = material.mid(0, 10);
        // The body numbers the file names from 1 in the same order as the material, so the list
        // must be made after sorting and cutting.
        QStringList lines;
        for (qsizetype i = 0; i < material.size(); ++i)
            lines.append(QString::number(i + 1) + QStringLiteral(". ") + material[i].path.name());
        add(QStringLiteral("Karussell"), AssignmentFormat::carousel, "karussell-10", material,
            lines.join(QLatin1Char('\n')));
    }
    // Photos and videos count together, so one of each is enough for a story. The first five in
    // shoot order are taken and then sorted.
    if (rated.size() >= 2) {
        QList<RatedItem> material = rated.mid(0, 5);
        sortByRating(material);
        add(QStringLiteral("Story"), AssignmentFormat::story, "story-serie", material, QString());
    }
    // A single photo is enough. They are left unsorted, in shoot order, and end after ten.
    if (!fiveStarPhotos.isEmpty())
        add(QStringLiteral("Stock-Auswahl"), AssignmentFormat::stock, "stock-einreichung", fiveStarPhotos.mid(0, 10),
            QString());
    return result;
}

} // namespace ShootIdeas

namespace ArchiveTreasures {

// Returns one draft per adventure that has treasures, the largest group first, then at most one
// draft for popular downloads. An entry can appear in both kinds, since the two tests are
// independent.
QList<ContentDraft> drafts(const QList<ArchiveSignal>& archive, const BrandProfile* brand, const QDateTime& now,
                           const QSet<RelativePath>& excluding, qint64 popularDownloads, qint64 limit,
                           const DraftIDSource& newID)
{
    using namespace detail_shoot_ideas;
    const qint64 nowMillis = now.toMSecsSinceEpoch();
    // A negative limit is treated as 0. The limit bounds the material of a draft, not the number
    // of drafts: with 0 a group still yields a draft, but without material.
    const qint64 take = std::max<qint64>(limit, 0);

    // One pass: the treasures grouped by adventure key (indices into the
    // archive, with their capture time) and the popular candidates.
    struct Treasure {
        qint64 captured;
        qsizetype index;
    };
    struct Popular {
        qint64 downloads;
        qsizetype index;
    };
    QHash<QString, std::vector<Treasure>> groups;
    // The hash has no dependable order, so the keys are also listed by first appearance and sorted
    // from there.
    QStringList keys;
    std::vector<Popular> popular;
    const bool checkExcluded = !excluding.isEmpty();
    for (qsizetype i = 0; i < archive.size(); ++i) {
        const ArchiveSignal& entry = archive[i];
        if (checkExcluded && excluding.contains(entry.path))
            continue;
        // Without a capture time the age is unknown, so such an entry is no treasure, though it
        // can still be popular. An entry of exactly the minimum age qualifies.
        if (entry.rating > 4 && entry.timesPosted == 0 && entry.captured) {
            const qint64 captured = entry.captured->toMSecsSinceEpoch();
            // Compared without subtracting: a far-away date cannot overflow.
            if (captured <= nowMillis - minimumAge * 1000) {
                // Entries without an adventure and entries with an empty id share the empty key
                // and end up in one group.
                const QString key = entry.adventureID.value_or(QString());
                auto group = groups.find(key);
                if (group == groups.end()) {
                    group = groups.insert(key, {});
                    keys.append(key);
                }
                group->push_back(Treasure{captured, i});
            }
        }
        // A missing count is read as 0, so entries without downloads become candidates only when
        // the threshold is 0 or lower.
        const qint64 downloads = entry.downloads.value_or(0);
        if (downloads >= popularDownloads)
            popular.push_back(Popular{downloads, i});
    }

    // Bigger groups come first. On equal size the key later in code point order wins, so with four
    // treasures each "2023/b" precedes "2021/a".
    std::stable_sort(keys.begin(), keys.end(), [&groups](const QString& a, const QString& b) {
        const size_t countA = groups.value(a).size();
        const size_t countB = groups.value(b).size();
        if (countA != countB)
            return countA > countB;
        return unicode::compareCodePoints(a, b) > 0;
    });

    QList<ContentDraft> result;
    for (const QString& key : keys) {
        std::vector<Treasure>& group = groups[key];
        // Oldest first, ties in the given order; only the first `limit` matter.
        const auto end = group.begin() + qsizetype(std::min<qint64>(take, qint64(group.size())));
        // A partial sort does not keep the order of equal elements; comparing the index as well
        // makes ties follow the archive.
        std::partial_sort(group.begin(), end, group.end(), [](const Treasure& a, const Treasure& b) {
            return a.captured != b.captured ? a.captured < b.captured : a.index < b.index;
        });
        QList<RelativePath> material;
        for (auto it = group.begin(); it != end; ++it)
            material.append(archive[it->index].path);

        QString name;
        // The title comes from the oldest treasure, which stands in front only if at least one
        // element was sorted; hence the check for material first. Next comes the last part of the
        // key, and finally a fixed word.
        if (!material.isEmpty() && archive[group.front().index].adventureTitle)
            name = *archive[group.front().index].adventureTitle;
        else if (const QString component = lastComponent(key); !component.isEmpty())
            name = component;
        else
            name = QStringLiteral("Archiv");
        // Whole months of the oldest treasure, rounded down: 400 days give 13. Without material
        // the front element is not known to be the oldest, so a fixed 12 is used.
        const qint64 months = material.isEmpty() ? 12 : (nowMillis - group.front().captured) / millisPerMonth;

        // Decided before the material is moved into the draft below. One or two pictures make a
        // photo draft without a template.
        const bool carousel = material.size() >= 3;
        ContentDraft draft = newDraft(newID, QStringLiteral("Archiv-Schatz ") + name,
                                      carousel ? AssignmentFormat::carousel : AssignmentFormat::photo, brand, now);
        if (carousel)
            draft.templateID = QStringLiteral("karussell-10");
        if (!key.isEmpty())
            draft.adventureID = key;
        draft.material = std::move(material);
        draft.reason =
            QStringLiteral("5 Sterne, nie gepostet, ") + QString::number(months) + QStringLiteral(" Monate alt");
        draft.origin = DraftOrigin::archive;
        result.append(std::move(draft));
    }

    if (!popular.empty()) {
        // Most downloads first, ties in the given order.
        const auto byDownloads = [](const Popular& a, const Popular& b) {
            return a.downloads != b.downloads ? a.downloads > b.downloads : a.index < b.index;
        };
        const auto end = popular.begin() + qsizetype(std::min<qint64>(take, qint64(popular.size())));
        std::partial_sort(popular.begin(), end, popular.end(), byDownloads);
        // Searched over all candidates instead of reading the front, because with a limit of 0
        // nothing has been sorted. With a higher limit it is the same entry.
        const Popular best = *std::min_element(popular.begin(), popular.end(), byDownloads);
        const ArchiveSignal& first = archive[best.index];
        // The count can be missing here only when the threshold let entries without downloads in;
        // then no draft is made.
        if (first.downloads) {
            ContentDraft draft =
                newDraft(newID, QStringLiteral("Beliebt auf Unsplash"), AssignmentFormat::photo, brand, now);
            // Fills in a platform only when neither the brand nor the suggestions gave one.
            draft.platform = draft.platform.value_or(Platform::instagram);
            // Adventure and download figure belong to the most downloaded entry alone, even if the
            // rest of the material comes from other adventures.
            draft.adventureID = first.adventureID;
            for (auto it = popular.begin(); it != end; ++it)
                draft.material.append(archive[it->index].path);
            draft.reason = GermanFormat::number(*first.downloads) + QStringLiteral(" Downloads auf Unsplash");
            draft.origin = DraftOrigin::archive;
            result.append(std::move(draft));
        }
    }
    return result;
}

} // namespace ArchiveTreasures

} // namespace kelvast::tasks
