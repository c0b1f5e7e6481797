/*
 * Builds trips from a flat list of library files and derives what is shown about them, such as
 * period, counts, cover and cameras. TripCatalog::trips() classifies each file, gathers the files
 * by trip folder, sorts each group by capture time, decides the kind and finally orders the trips
 * themselves. The folder rules exist twice, in place() and in the faster tripFolderOf(), and both
 * must change together. Trip's methods work from its photos, videos and facts, with facts looked
 * up by file path, so those members have to be filled consistently.
 */
#include "library/TripCatalog.h"

#include "core/GermanFormat.h"
#include "core/Unicode.h"
#include "library/OrganizeLibrary.h"

#include <QHashFunctions>

#include <unicode/dtintrv.h>
#include <unicode/dtitvfmt.h>
#include <unicode/timezone.h>

#include <QStringList>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace kelvast {

namespace detail_TripCatalog {

// In seconds, as addSecs() expects: 2 × 86,400.
constexpr qint64 twoDays = 172800;

// Undated files get the smallest possible key and therefore sort before all dated ones within a
// trip.
qint64 timeKey(const std::optional<QDateTime>& date)
{
    return date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// One classified file of the catalogue run: its index in the input, its
// facts and its capture time as the sort key.
struct Entry {
    // Also the last tie-breaker when time and path are equal.
    qsizetype file;
    MediaFacts facts;
    qint64 time;
};

struct Group {
    TripCatalog::Placement placement;
    // Numbers instead of pointers, because the entries vector may still reallocate while groups
    // are being filled; sorting a group then moves integers and not whole facts.
    QList<qsizetype> entries; // indexes into the run's entries
};

// The trip folder of a normalised library path as a view into it: the same
// folder TripCatalog::place() gives, without building the placement.
QStringView tripFolderOf(const QString& text)
{
    // "Island/Tag 1/a.jpg" gives "Island"; with "2024" read as a year, "2024/Rom/a.jpg" gives
    // "2024/Rom" and "2024/a.jpg" gives "2024". A file without a folder gives an empty view. The
    // view is valid only as long as text lives.
    const qsizetype first = text.indexOf(QLatin1Char('/'));
    if (first < 0)
        return {};
    if (!OrganizeLibrary::yearOfFolder(QStringView(text).first(first)))
        return QStringView(text).first(first);
    const qsizetype second = text.indexOf(QLatin1Char('/'), first + 1);
    return QStringView(text).first(second < 0 ? first : second);
}

// Counts calendar days including both ends, not spans of 24 hours: from 1 May 23:50 to 2 May 00:10
// is two days.
std::optional<int> dayCount(const std::optional<DateRange>& range, const Calendar& calendar)
{
    if (!range)
        return std::nullopt;
    const std::optional<QDateTime> first = calendar.startOfDay(range->lower);
    const std::optional<QDateTime> last = calendar.startOfDay(range->upper);
    if (!first || !last)
        return std::nullopt;
    const std::optional<qint64> days = calendar.daysBetween(*first, *last);
    // The upper bound leaves room for the +1 below, which could otherwise overflow int.
    if (!days || *days < 0 || *days >= std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*days) + 1;
}

bool isCollection(const QString& folder, const QString& title)
{
    // The underscore has to be looked for in the folder name, since title() strips it. For
    // "2024/_Reste" only "_Reste" is checked.
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    const QStringView last = slash < 0 ? QStringView(folder) : QStringView(folder).sliced(slash + 1);
    if (last.startsWith(QLatin1Char('_')))
        return true;
    if (TripCatalog::collectionWords().contains(title.toLower()))
        return true;
    // Covers the titles place() gives to files lying directly in the library or in a year folder.
    return title.startsWith(QLatin1String("Lose Dateien"));
}

// Counts the distinct values that key returns, most frequent first. Files without facts or without
// a value are left out. Values met in the order A, B, B, C give B 2, A 1, C 1.
template <typename Value, typename Key> QList<std::pair<Value, int>> countInOrder(const Trip& trip, Key&& key)
{
    QList<std::pair<Value, int>> counts;
    // Maps a value to its position in counts, which keeps the order of first appearance that a
    // hash alone would lose.
    QHash<Value, qsizetype> index;
    auto visit = [&](const LibraryFile& file) {
        auto it = trip.facts.constFind(file.path);
        if (it == trip.facts.constEnd())
            return;
        const std::optional<Value> value = key(*it);
        if (!value)
            return;
        auto found = index.constFind(*value);
        if (found == index.constEnd()) {
            index.insert(*value, counts.size());
            counts.push_back({*value, 1});
        } else {
            ++counts[*found].second;
        }
    };
    for (const LibraryFile& file : trip.photos)
        visit(file);
    for (const LibraryFile& file : trip.videos)
        visit(file);
    // Must be stable: equal counts stay in order of first appearance, photos before videos.
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return counts;
}

} // namespace detail_TripCatalog

QString toString(TripKind kind)
{
    switch (kind) {
    case TripKind::adventure:
        return QStringLiteral("adventure");
    case TripKind::shoot:
        return QStringLiteral("shoot");
    case TripKind::collection:
        return QStringLiteral("collection");
    }
    return {};
}

std::optional<TripKind> tripKindFromString(const QString& text)
{
    for (TripKind kind : allTripKinds)
        if (toString(kind) == text)
            return kind;
    return std::nullopt;
}

QString label(TripKind kind)
{
    switch (kind) {
    case TripKind::adventure:
        return QStringLiteral("Abenteuer");
    case TripKind::shoot:
        return QStringLiteral("Shooting");
    case TripKind::collection:
        return QStringLiteral("Sonstiges");
    }
    return {};
}

void to_json(Json& j, TripKind kind)
{
    j = toString(kind);
}

// Unknown text throws instead of falling back to a kind, so a stored arrangement holding one is
// rejected as a whole.
void from_json(const Json& j, TripKind& kind)
{
    const QString text = j.get<QString>();
    const std::optional<TripKind> parsed = tripKindFromString(text);
    if (!parsed)
        throw DecodingError(QStringLiteral("Unbekannte Art ") + text);
    kind = *parsed;
}

// Gives nothing when no file is dated. The hash is walked in no particular order, which is fine
// for a minimum and a maximum.
std::optional<DateRange> Trip::dateRange() const
{
    std::optional<DateRange> range;
    for (auto it = facts.constBegin(); it != facts.constEnd(); ++it) {
        if (!it->captured)
            continue;
        const QDateTime& date = *it->captured;
        if (!range) {
            range = DateRange{date, date};
        } else {
            if (date < range->lower)
                range->lower = date;
            if (date > range->upper)
                range->upper = date;
        }
    }
    return range;
}

std::optional<int> Trip::dayCount(const Calendar& calendar) const
{
    return detail_TripCatalog::dayCount(dateRange(), calendar);
}

std::optional<int> Trip::dayCount() const
{
    return dayCount(Calendar::system());
}

std::optional<QString> Trip::periodText(const Calendar& calendar) const
{
    const std::optional<DateRange> range = dateRange();
    if (!range)
        return std::nullopt;
    const QTimeZone zone = calendar.timeZone();
    const std::optional<QDateTime> first = calendar.startOfDay(range->lower);
    const std::optional<QDateTime> last = calendar.startOfDay(range->upper);
    // Both ends fall on the same calendar day, so a single date is enough. The days are compared
    // in the calendar's time zone, the same zone the text is formatted in.
    if (first && last && *first == *last)
        return GermanFormat::dateWithSkeleton(range->lower, QStringLiteral("dMMMy"), zone);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateIntervalFormat> format(
        icu::DateIntervalFormat::createInstance(icu::UnicodeString(u"dMMMy"), GermanFormat::locale(), status));
    // Without an interval formatter, the two full dates are joined by a dash, and parts they share
    // are repeated.
    if (U_FAILURE(status) || !format)
        return GermanFormat::dateWithSkeleton(range->lower, QStringLiteral("dMMMy"), zone) + QStringLiteral(" – ")
            + GermanFormat::dateWithSkeleton(range->upper, QStringLiteral("dMMMy"), zone);
    // An invalid zone is replaced by UTC so that ICU gets a usable id.
    const QByteArray zoneID = zone.isValid() ? zone.id() : QByteArrayLiteral("UTC");
    // The formatter takes ownership of the zone, so it must not be deleted here.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())));
    const icu::DateInterval interval(UDate(range->lower.toMSecsSinceEpoch()), UDate(range->upper.toMSecsSinceEpoch()));
    icu::UnicodeString out;
    icu::FieldPosition position;
    format->format(&interval, out, position, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Both sides use UTF-16, so the buffer is copied as it is. The length is passed because ICU's
    // buffer need not be null-terminated.
    QString text(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
    // No-break, narrow no-break and thin spaces become plain ones, so the text can be compared and
    // searched like typed text.
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x2009), QLatin1Char(' '));
    return text;
}

std::optional<QString> Trip::periodText() const
{
    return periodText(Calendar::system());
}

// A count of zero is left out: 1 and 12 give "1 Foto · 12 Videos", 0 and 1 give "1 Video", and 0
// and 0 give an empty text.
QString countsText(qint64 photos, qint64 videos)
{
    QStringList parts;
    if (photos >= 1)
        parts.append(GermanFormat::number(photos) + (photos == 1 ? QStringLiteral(" Foto") : QStringLiteral(" Fotos")));
    if (videos >= 1)
        parts.append(GermanFormat::number(videos)
                     + (videos == 1 ? QStringLiteral(" Video") : QStringLiteral(" Videos")));
    return parts.join(QStringLiteral(" · "));
}

QString Trip::countsText() const
{
    return kelvast::countsText(photos.size(), videos.size());
}

// Prefers unedited photos, then any photo, then videos. A photo without facts does not count as
// unedited.
std::optional<LibraryFile> Trip::cover() const
{
    QList<LibraryFile> candidates;
    for (const LibraryFile& photo : photos) {
        auto it = facts.constFind(photo.path);
        if (it != facts.constEnd() && !it->isEdited)
            candidates.push_back(photo);
    }
    if (candidates.isEmpty())
        candidates = photos;
    if (candidates.isEmpty())
        candidates = videos;
    if (candidates.isEmpty())
        return std::nullopt;
    // Takes the middle candidate, the later one for an even number: index 2 of 5 and also index 2
    // of 4. The list is not empty here, so the index is in range.
    return candidates.at(candidates.size() / 2);
}

qint64 Trip::totalBytes() const
{
    qint64 sum = 0;
    for (const LibraryFile& file : photos)
        sum += file.size;
    for (const LibraryFile& file : videos)
        sum += file.size;
    return sum;
}

int Trip::mediaCount() const
{
    return int(photos.size() + videos.size());
}

int Trip::editedCount() const
{
    int count = 0;
    for (const MediaFacts& f : facts)
        count += f.isEdited ? 1 : 0;
    return count;
}

QList<Trip::Count> Trip::stages() const
{
    QList<Count> result;
    for (const auto& [name, count] :
         detail_TripCatalog::countInOrder<QString>(*this, [](const MediaFacts& f) { return f.stage; }))
        result.push_back({name, count});
    return result;
}

QList<Trip::Count> Trip::cameras() const
{
    QList<Count> result;
    for (const auto& [name, count] :
         detail_TripCatalog::countInOrder<QString>(*this, [](const MediaFacts& f) { return f.camera; }))
        result.push_back({name, count});
    return result;
}

QList<Trip::DeviceCount> Trip::devices() const
{
    QList<DeviceCount> result;
    for (const auto& [device, count] :
         detail_TripCatalog::countInOrder<Device>(*this, [](const MediaFacts& f) { return f.device; }))
        result.push_back({device, count});
    return result;
}

// Hashes only the number of photos and videos, which keeps it cheap; trips that differ in the
// files alone may collide and are told apart by comparison. The extra bool separates a missing
// year from the year -1.
size_t qHash(const Trip& trip, size_t seed)
{
    return qHashMulti(seed, trip.folder, trip.title, trip.year.value_or(-1), bool(trip.year), int(trip.kind),
                      trip.photos.size(), trip.videos.size());
}

namespace TripCatalog {

// Entries must be lower case, because isCollection() lowers the title before looking it up.
const QSet<QString>& collectionWords()
{
    static const QSet<QString> words{
        QStringLiteral("import"),     QStringLiteral("imports"),    QStringLiteral("motion"),
        QStringLiteral("misc"),       QStringLiteral("sonstiges"),  QStringLiteral("archiv"),
        QStringLiteral("archive"),    QStringLiteral("unsortiert"), QStringLiteral("unsorted"),
        QStringLiteral("inbox"),      QStringLiteral("temp"),       QStringLiteral("adventure"),
        QStringLiteral("adventures"), QStringLiteral("abenteuer"),  QStringLiteral("diverses"),
        QStringLiteral("stuff"),
    };
    return words;
}

// Strips underscores at both ends but keeps inner ones: "__rom_2024_" becomes "Rom_2024".
QString title(const QString& folderName)
{
    QString text = folderName.trimmed();
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char('_'))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char('_'))
        --end;
    // A name made of underscores or blanks alone would leave no title, so it is returned
    // unchanged.
    if (start == end)
        return folderName;
    return MediaClassifier::capitalizingFirst(text.sliced(start, end - start));
}

Placement place(const RelativePath& path)
{
    const QString& text = path.string();
    // Only the first two components and whether a third exists matter.
    QStringView pieces[2];
    qsizetype count = 0;
    qsizetype start = 0;
    const qsizetype length = text.size();
    // Stops at the third component, as deeper levels do not change the result. Empty components,
    // as in "a//b", are not counted.
    while (start <= length && count < 3) {
        qsizetype end = text.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = length;
        if (end > start) {
            if (count < 2)
                pieces[count] = QStringView(text).sliced(start, end - start);
            ++count;
        }
        start = end + 1;
    }
    // A file directly in the library has no trip folder; all such files share the empty one.
    if (count <= 1)
        return Placement{QString(), QStringLiteral("Lose Dateien"), std::nullopt};
    const QString first = pieces[0].toString();
    const std::optional<int> year = OrganizeLibrary::yearOfFolder(pieces[0]);
    // Without a leading year, the first folder is the trip, however deep the file lies.
    if (!year)
        return Placement{first, title(first), std::nullopt};
    // The file lies directly in the year folder: "2024/a.jpg" gives the folder "2024" and the
    // title "Lose Dateien 2024".
    if (count == 2)
        return Placement{first, QStringLiteral("Lose Dateien ") + first, year};
    const QString second = pieces[1].toString();
    return Placement{first + QLatin1Char('/') + second, title(second), year};
}

QList<Trip> trips(const QList<LibraryFile>& files, const MediaMetadataTable& metadata)
{
    return trips(files, metadata, Calendar::system());
}

QList<Trip> trips(const QList<LibraryFile>& files, const MediaMetadataTable& metadata, const Calendar& calendar)
{
    using namespace detail_TripCatalog;
    // Shared by all files of the run and handed to the classifier with each of them.
    MediaClassifier::FolderCache folderCache;
    // Trip folder text → index into groups. Spellings that differ only in
    // case or normalisation share one group, found by identity the first
    // time a spelling shows up.
    QHash<QString, qsizetype> folderGroups;
    // Keyed by RelativePath::identity(), whereas folderGroups is keyed by exact spelling, so an
    // identity is computed once per spelling and not once per file.
    QHash<QString, qsizetype> identityGroups;
    QList<Group> groups;
    std::vector<Entry> entries;
    entries.reserve(size_t(files.size()));
    const bool anyMetadata = !metadata.isEmpty();

    // Consecutive files mostly lie in the same trip: the last folder is
    // checked before any lookup. A group is made for the first file that
    // is classified, not before: a folder of sidecars only is no trip.
    QStringView lastFolder;
    // Negative until the first group exists. The empty lastFolder alone would not do, because it
    // equals the folder of files lying directly in the library.
    qsizetype lastGroup = -1;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const LibraryFile& file = files.at(i);
        const QStringView folder = tripFolderOf(file.path.string());
        // The classifier is given the trip folder of this file's own spelling.
        const QString ownFolder = QString::fromRawData(folder.data(), folder.size());
        std::optional<MediaMetadata> fileMetadata;
        if (anyMetadata) {
            auto meta = metadata.constFind(file.path);
            if (meta != metadata.constEnd())
                fileMetadata = *meta;
        }
        std::optional<MediaFacts> facts = MediaClassifier::facts(file, ownFolder, fileMetadata, folderCache);
        if (!facts)
            continue;
        // The group is looked up only when the folder text changes from the last classified file.
        if (lastGroup < 0 || folder != lastFolder) {
            auto known = folderGroups.constFind(ownFolder);
            if (known == folderGroups.constEnd()) {
                Placement placement = place(file.path);
                const QString identity = RelativePath::identity(placement.folder);
                auto index = identityGroups.constFind(identity);
                if (index == identityGroups.constEnd()) {
                    // groups.size() is the index the group is about to get, so this has to come
                    // before the push_back.
                    index = identityGroups.insert(identity, groups.size());
                    groups.push_back(Group{std::move(placement), {}});
                }
                // A real copy of the text is stored as the key, not the borrowed ownFolder.
                known = folderGroups.insert(folder.toString(), *index);
            }
            lastFolder = folder;
            lastGroup = *known;
        }
        const qint64 time = timeKey(facts->captured);
        // The entry's future index, read before it is appended below.
        groups[lastGroup].entries.push_back(qsizetype(entries.size()));
        entries.push_back(Entry{i, std::move(*facts), time});
    }

    QList<Trip> result;
    result.reserve(groups.size());
    QList<qint64> latest;
    latest.reserve(groups.size());
    for (Group& group : groups) {
        QList<qsizetype>& order = group.entries;
        // Time, then path, then input position: no two entries compare equal, so the result is
        // fixed without a stable sort.
        std::sort(order.begin(), order.end(), [&entries, &files](qsizetype a, qsizetype b) {
            const Entry& x = entries[size_t(a)];
            const Entry& y = entries[size_t(b)];
            if (x.time != y.time)
                return x.time < y.time;
            const int byPath = unicode::compareScalars(files.at(x.file).path.string(), files.at(y.file).path.string());
            if (byPath != 0)
                return byPath < 0;
            return x.file < y.file;
        });
        Trip trip;
        // The placement is emptied here; groups is not read for it again.
        trip.folder = std::move(group.placement.folder);
        trip.title = std::move(group.placement.title);
        trip.year = group.placement.year;
        qsizetype photoCount = 0;
        for (const qsizetype e : order)
            photoCount += entries[size_t(e)].facts.kind == MediaKind::photo ? 1 : 0;
        trip.photos.reserve(photoCount);
        trip.videos.reserve(order.size() - photoCount);
        trip.facts.reserve(order.size());
        for (const qsizetype e : order) {
            Entry& entry = entries[size_t(e)];
            const LibraryFile& file = files.at(entry.file);
            // Read before the facts are moved into the trip on the next line, after which
            // entry.facts must not be used.
            const bool photo = entry.facts.kind == MediaKind::photo;
            trip.facts.emplace(file.path, std::move(entry.facts));
            (photo ? trip.photos : trip.videos).push_back(file);
        }
        const std::optional<DateRange> range = trip.dateRange();
        // Folder and title decide first; the days matter only for trips that are not collections.
        if (isCollection(trip.folder, trip.title)) {
            trip.kind = TripKind::collection;
        } else {
            const std::optional<int> days = dayCount(range, calendar);
            // One calendar day makes a shoot, two or more an adventure. A trip without any dated
            // file has no day count and counts as an adventure too.
            trip.kind = days && *days < 2 ? TripKind::shoot : TripKind::adventure;
        }
        // The smallest value puts undated trips after dated ones of the same year.
        latest.push_back(range ? range->upper.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
        result.push_back(std::move(trip));
    }

    // Sorting these small pairs avoids moving whole trips; index leads back into result, which
    // must keep its order until the sort is done.
    struct Keyed {
        qint64 latest;
        qsizetype index;
    };
    QList<Keyed> keys;
    keys.reserve(result.size());
    for (qsizetype i = 0; i < result.size(); ++i)
        keys.push_back({latest[i], i});
    // Trips with a year come first, newest year first, then by latest capture, then by title. Full
    // ties stay in the order their folders first appeared.
    std::stable_sort(keys.begin(), keys.end(), [&result](const Keyed& a, const Keyed& b) {
        const Trip& x = result[a.index];
        const Trip& y = result[b.index];
        if (bool(x.year) != bool(y.year))
            return bool(x.year);
        if (x.year && *x.year != *y.year)
            return *x.year > *y.year;
        if (a.latest != b.latest)
            return a.latest > b.latest;
        return unicode::compareScalars(x.title, y.title) < 0;
    });
    QList<Trip> sorted;
    sorted.reserve(result.size());
    // Each index occurs once, so every trip is moved out exactly once.
    for (const Keyed& key : keys)
        sorted.push_back(std::move(result[key.index]));
    return sorted;
}

// Returns the first trip in the given order that lies near enough, not the nearest one.
// Collections and undated trips are passed over.
std::optional<Trip> suggestion(const DateRange& range, const QList<Trip>& trips)
{
    for (const Trip& trip : trips) {
        if (trip.kind == TripKind::collection)
            continue;
        const std::optional<DateRange> own = trip.dateRange();
        if (!own)
            continue;
        // Overlap test with both edges included: a trip from 10 May 08:00 to 12 May 18:00 accepts
        // ranges touching 8 May 08:00 to 14 May 18:00.
        if (own->lower.addSecs(-detail_TripCatalog::twoDays) <= range.upper
            && range.lower <= own->upper.addSecs(detail_TripCatalog::twoDays))
            return trip;
    }
    return std::nullopt;
}

} // namespace TripCatalog

} // namespace kelvast
