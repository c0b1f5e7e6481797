#include "library/OrganizeJunk.h"

#include "core/PlatformWords.h"
#include "core/Saturating.h"
#include "core/Unicode.h"
#include "library/OrganizeDuplicates.h"
#include "library/OrganizeKind.h"
#include "library/OrganizePlace.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <vector>

namespace kelvast::OrganizeJunk {

QString toString(Kind kind)
{
    switch (kind) {
    case Kind::resolveCache:
        return QStringLiteral("resolveCache");
    case Kind::lightroomPreviews:
        return QStringLiteral("lightroomPreviews");
    case Kind::lightroomBackups:
        return QStringLiteral("lightroomBackups");
    case Kind::editorCache:
        return QStringLiteral("editorCache");
    case Kind::cameraProxies:
        return QStringLiteral("cameraProxies");
    case Kind::partialDownloads:
        return QStringLiteral("partialDownloads");
    case Kind::installers:
        return QStringLiteral("installers");
    case Kind::duplicates:
        return QStringLiteral("duplicates");
    case Kind::macCopies:
        return QStringLiteral("macCopies");
    case Kind::emptyFolders:
        return QStringLiteral("emptyFolders");
    }
    return QStringLiteral("resolveCache");
}

const QList<Kind>& allKinds()
{
    static const QList<Kind> kinds{
        Kind::resolveCache,     Kind::lightroomPreviews, Kind::lightroomBackups, Kind::editorCache, Kind::cameraProxies,
        Kind::partialDownloads, Kind::installers,        Kind::duplicates,       Kind::macCopies,   Kind::emptyFolders};
    return kinds;
}

std::optional<Kind> kindFromString(const QString& rawValue)
{
    for (const Kind kind : allKinds())
        if (toString(kind) == rawValue)
            return kind;
    return std::nullopt;
}

size_t qHash(const Item& item, size_t seed)
{
    return qHashMulti(seed, item.kind, item.path, item.bytes, bool(item.date),
                      item.date ? item.date->toMSecsSinceEpoch() : 0);
}

namespace detail_OrganizeJunk {

QString platformWord(const char* macWord)
{
    return PlatformWords::word(QString::fromUtf8(macWord));
}

const QSet<QString>& resolveCacheFolders()
{
    static const QSet<QString> set{QStringLiteral("cacheclip"), QStringLiteral("optimizedmedia"),
                                   QStringLiteral("proxymedia")};
    return set;
}

const QSet<QString>& editorCacheFolders()
{
    static const QSet<QString> set{QStringLiteral("media cache files"),
                                   QStringLiteral("media cache"),
                                   QStringLiteral("peak files"),
                                   QStringLiteral("render files"),
                                   QStringLiteral("transcoded media"),
                                   QStringLiteral("adobe premiere pro video previews"),
                                   QStringLiteral("adobe premiere pro audio previews"),
                                   QStringLiteral("analysis files")};
    return set;
}

bool isGatheredByParent(Kind kind)
{
    return kind == Kind::cameraProxies || kind == Kind::partialDownloads || kind == Kind::installers;
}

QString parentOf(const QString& path)
{
    QList<QStringView> parts = QStringView(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    QString result;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += QLatin1Char('/');
        result += parts[i];
    }
    return result;
}

// Newest first; an item without a date is older than every dated one.
bool newer(const Item& a, const Item& b)
{
    if (!a.date || !b.date)
        return a.date.has_value() && !b.date.has_value();
    return *a.date > *b.date;
}

} // namespace detail_OrganizeJunk

QString title(Kind kind)
{
    using detail_OrganizeJunk::platformWord;
    switch (kind) {
    case Kind::resolveCache:
        return QStringLiteral("DaVinci-Cache und Proxys");
    case Kind::lightroomPreviews:
        return QStringLiteral("Lightroom-Vorschauen");
    case Kind::lightroomBackups:
        return QStringLiteral("Alte Lightroom-Backups");
    case Kind::editorCache:
        return QStringLiteral("Render- und Mediencache");
    case Kind::cameraProxies:
        return QStringLiteral("Kamera-Proxys");
    case Kind::partialDownloads:
        return QStringLiteral("Abgebrochene Downloads");
    case Kind::installers:
        return QStringLiteral("Installer");
    case Kind::duplicates:
        return QStringLiteral("Doppelte Dateien");
    case Kind::macCopies:
        return QStringLiteral("Kopien auf dem ") + platformWord("Mac");
    case Kind::emptyFolders:
        return QStringLiteral("Leere Ordner");
    }
    return {};
}

QString explanation(Kind kind)
{
    using detail_OrganizeJunk::platformWord;
    switch (kind) {
    case Kind::resolveCache:
        return QStringLiteral("CacheClip, OptimizedMedia und ProxyMedia legt Resolve neu an, wenn es sie braucht. "
                              "Proxys neu rechnen dauert, kostet aber nichts.");
    case Kind::lightroomPreviews:
        return QStringLiteral("Vorschauen (.lrdata) baut Lightroom neu auf. Smart-Vorschauen brauchst du nur, wenn "
                              "die Originale offline sind.");
    case Kind::lightroomBackups:
        return QStringLiteral("Lightroom legt beim Beenden ein Backup des Katalogs an. Die zwei neuesten reichen, "
                              "die älteren stehen hier.");
    case Kind::editorCache:
        return QStringLiteral("Vorschauen und Audio-Wellen von Premiere und Final Cut. Das Programm rechnet sie neu.");
    case Kind::cameraProxies:
        return QStringLiteral(".LRV, .LRF und .THM von GoPro und DJI sind kleine Vorschauen für die Handy-App. "
                              "Geschnitten wird mit den Originalen daneben.");
    case Kind::partialDownloads:
        return QStringLiteral("Halb geladene Dateien (.download, .crdownload, .part). Wenn du sie brauchst, lad sie "
                              "neu.");
    case Kind::installers:
        return QStringLiteral(".dmg und .pkg braucht es nach der Installation nicht mehr. Die App bleibt installiert.");
    case Kind::duplicates:
        return QStringLiteral("Gleicher Name, gleiche Größe und gleicher Inhalt am Anfang und Ende, mehrmals auf "
                              "derselben Platte. Eine Kopie reicht.");
    case Kind::macCopies:
        return QStringLiteral("Liegt auch auf einem Laufwerk. Die Kopie auf dem ") + platformWord("Mac")
            + QStringLiteral(" kann weg, sobald das Original an zwei Orten gesichert ist.");
    case Kind::emptyFolders:
        return QStringLiteral("Ordner ohne Dateien. Meist Reste vom Verschieben.");
    }
    return {};
}

QString howTo(Kind kind)
{
    using detail_OrganizeJunk::platformWord;
    switch (kind) {
    case Kind::resolveCache:
        return QStringLiteral("In Resolve: Playback › Delete Render Cache › All. Oder den Ordner löschen, wenn "
                              "Resolve zu ist.");
    case Kind::lightroomPreviews:
        return QStringLiteral("Lightroom schließen, dann den Ordner „… Previews.lrdata“ in den Papierkorb.");
    case Kind::lightroomBackups:
        return QStringLiteral("Im ") + platformWord("Finder")
            + QStringLiteral(" die älteren Backup-Ordner in den Papierkorb legen.");
    case Kind::editorCache:
        return QStringLiteral("Premiere: Einstellungen › Mediencache › Löschen. Final Cut: Ablage › Generierte "
                              "Dateien löschen.");
    case Kind::cameraProxies:
        return QStringLiteral("Im ") + platformWord("Finder")
            + QStringLiteral(" löschen, die MP4-Dateien daneben bleiben.");
    case Kind::duplicates:
        return QStringLiteral("Im ") + platformWord("Finder")
            + QStringLiteral(" eine Kopie behalten, die andere in den Papierkorb.");
    case Kind::macCopies:
        return QStringLiteral("Erst prüfen, ob es zweimal gesichert ist, dann die Kopie auf dem ") + platformWord("Mac")
            + QStringLiteral(" in den Papierkorb.");
    case Kind::partialDownloads:
    case Kind::installers:
    case Kind::emptyFolders:
        return QStringLiteral("Im ") + platformWord("Finder") + QStringLiteral(" in den Papierkorb legen.");
    }
    return {};
}

bool isRegenerable(Kind kind)
{
    switch (kind) {
    case Kind::resolveCache:
    case Kind::lightroomPreviews:
    case Kind::editorCache:
    case Kind::cameraProxies:
        return true;
    case Kind::lightroomBackups:
    case Kind::partialDownloads:
    case Kind::installers:
    case Kind::duplicates:
    case Kind::macCopies:
    case Kind::emptyFolders:
        return false;
    }
    return false;
}

std::optional<Kind> classify(QStringView name, bool isDirectory)
{
    const QString lower = organizekind::lowered(name);
    const QStringView extension = organizekind::extension(lower);
    if (isDirectory) {
        if (detail_OrganizeJunk::resolveCacheFolders().contains(lower))
            return Kind::resolveCache;
        if (extension == QLatin1String("lrdata"))
            return Kind::lightroomPreviews;
        if (detail_OrganizeJunk::editorCacheFolders().contains(lower))
            return Kind::editorCache;
        if (extension == QLatin1String("download"))
            return Kind::partialDownloads;
        return std::nullopt;
    }
    if (extension == QLatin1String("lrv") || extension == QLatin1String("lrf") || extension == QLatin1String("thm"))
        return Kind::cameraProxies;
    if (extension == QLatin1String("crdownload") || extension == QLatin1String("part")
        || extension == QLatin1String("partial") || extension == QLatin1String("download"))
        return Kind::partialDownloads;
    if (extension == QLatin1String("dmg") || extension == QLatin1String("pkg"))
        return Kind::installers;
    if (extension == QLatin1String("zip") && lower.contains(QLatin1String(".lrcat")))
        return Kind::lightroomBackups;
    return std::nullopt;
}

size_t qHash(const Entry& entry, size_t seed)
{
    return qHashMulti(seed, entry.place, entry.placeName, entry.path, entry.bytes, entry.count);
}

qint64 Category::bytes() const
{
    qint64 sum = 0;
    for (const Entry& entry : entries)
        sum = saturatingAdd(sum, entry.bytes);
    return sum;
}

int Category::count() const
{
    qint64 sum = 0;
    for (const Entry& entry : entries)
        sum += entry.count;
    return int(std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

size_t qHash(const Category& category, size_t seed)
{
    seed = qHashMulti(seed, category.kind);
    for (const Entry& entry : category.entries)
        seed = qHash(entry, seed);
    return seed;
}

QList<Category> categories(const QList<OrganizePlace>& places, const QList<OrganizeDuplicates::Group>& duplicates)
{
    using namespace detail_OrganizeJunk;
    QHash<QString, QString> placeNames;
    for (const OrganizePlace& place : places)
        if (!placeNames.contains(place.root))
            placeNames.insert(place.root, place.name);

    QHash<Kind, QList<Entry>> byKind;
    for (const OrganizePlace& place : places) {
        std::vector<Item> backups;
        for (const Item& item : place.junk)
            if (item.kind == Kind::lightroomBackups)
                backups.push_back(item);
        std::stable_sort(backups.begin(), backups.end(), newer);
        QSet<QString> keptBackups;
        for (std::size_t i = 0; i < std::min<std::size_t>(2, backups.size()); ++i)
            keptBackups.insert(backups[i].path);

        for (const Kind kind : allKinds()) {
            QList<Entry>& entries = byKind[kind];
            QHash<QString, qsizetype> gathered; // parent folder → index in entries
            for (const Item& item : place.junk) {
                if (item.kind != kind)
                    continue;
                if (kind == Kind::lightroomBackups && keptBackups.contains(item.path))
                    continue;
                if (!isGatheredByParent(kind)) {
                    entries.push_back(Entry{place.root, place.name, item.path, item.bytes, 1});
                    continue;
                }
                const QString parent = parentOf(item.path);
                const auto it = gathered.constFind(parent);
                if (it == gathered.constEnd()) {
                    gathered.insert(parent, entries.size());
                    entries.push_back(Entry{place.root, place.name, parent, item.bytes, 1});
                } else {
                    Entry& entry = entries[*it];
                    entry.bytes = saturatingAdd(entry.bytes, item.bytes);
                    entry.count = entry.count < std::numeric_limits<int>::max() ? entry.count + 1 : entry.count;
                }
            }
        }
        for (const QString& path : place.emptyFolders)
            byKind[Kind::emptyFolders].push_back(Entry{place.root, place.name, path, 0, 1});
    }

    for (const OrganizeDuplicates::Group& group : duplicates) {
        const qint64 waste = group.wasted();
        if (waste <= 0 || group.extra.isEmpty())
            continue;
        const OrganizeDuplicates::File& first = group.extra.first();
        const Kind kind = group.verdict == OrganizeDuplicates::Verdict::samePlace ? Kind::duplicates : Kind::macCopies;
        byKind[kind].push_back(
            Entry{first.place, placeNames.value(first.place), first.path, waste, int(group.extra.size())});
    }

    QList<Category> result;
    for (const Kind kind : allKinds()) {
        QList<Entry> entries = byKind.value(kind);
        if (entries.isEmpty())
            continue;
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.bytes != b.bytes)
                return a.bytes > b.bytes;
            return unicode::compareCodePoints(a.path, b.path) < 0;
        });
        result.push_back(Category{kind, std::move(entries)});
    }
    std::stable_sort(result.begin(), result.end(), [](const Category& a, const Category& b) {
        const qint64 bytesA = a.bytes();
        const qint64 bytesB = b.bytes();
        if (bytesA != bytesB)
            return bytesA > bytesB;
        if (a.count() != b.count())
            return a.count() > b.count();
        return unicode::compareCodePoints(a.id(), b.id()) < 0;
    });
    return result;
}

} // namespace kelvast::OrganizeJunk
