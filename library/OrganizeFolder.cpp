#include "library/OrganizeFolder.h"

#include "core/Calendar.h"
#include "core/Saturating.h"
#include "core/Unicode.h"
#include "library/OrganizeName.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace kelvast {

namespace detail_OrganizeFolder {

// Years of file dates come from one Gregorian calendar in Berlin time (the
// computer's zone only when that zone is unknown). The starts of the years
// 1991 to 2200 are worked out once, so the year of a date is a binary search;
// dates after that range ask the calendar itself.
constexpr int firstCountedYear = 1991;
constexpr int lastTabledYear = 2200;

struct YearTable {
    Calendar calendar = Calendar::utc();
    // starts[i] is the first millisecond of the year firstCountedYear + i;
    // the last entry is the start of the year after lastTabledYear. Empty
    // when the calendar could not give them.
    std::vector<qint64> starts;
};

const YearTable& yearTable()
{
    static const YearTable table = [] {
        YearTable t;
        std::optional<Calendar> berlin = Calendar::create(QStringLiteral("Europe/Berlin"));
        t.calendar = berlin ? std::move(*berlin) : Calendar::system();
        for (int year = firstCountedYear; year <= lastTabledYear + 1; ++year) {
            const std::optional<QDateTime> start = t.calendar.date(year, 1, 1);
            if (!start || (!t.starts.empty() && start->toMSecsSinceEpoch() <= t.starts.back())) {
                t.starts.clear();
                break;
            }
            t.starts.push_back(start->toMSecsSinceEpoch());
        }
        return t;
    }();
    return table;
}

// The year of `date` when it is 1991 or later; absent for earlier and
// invalid dates.
std::optional<int> countedYear(const QDateTime& date)
{
    if (!date.isValid())
        return std::nullopt;
    const YearTable& table = yearTable();
    if (!table.starts.empty()) {
        const qint64 ms = date.toMSecsSinceEpoch();
        if (ms < table.starts.front())
            return std::nullopt;
        if (ms < table.starts.back()) {
            // Guess from the mean length of a year, then step to the year
            // whose start lies at or before the date.
            constexpr qint64 meanYear = qint64(365.2425 * 24 * 3600 * 1000);
            std::size_t i = std::min(std::size_t((ms - table.starts.front()) / meanYear), table.starts.size() - 2);
            while (i > 0 && ms < table.starts[i])
                --i;
            while (ms >= table.starts[i + 1])
                ++i;
            return firstCountedYear + int(i);
        }
    }
    const std::optional<Calendar::Components> parts = table.calendar.components(date);
    if (!parts || parts->year < firstCountedYear)
        return std::nullopt;
    return parts->year;
}

// Top-level areas of the layouts, skipped when looking for the group folder.
const QSet<QString>& areaNames()
{
    static const QSet<QString> names{
        QStringLiteral("bibliothek"), QStringLiteral("projekte"),  QStringLiteral("fotos"),
        QStringLiteral("videos"),     QStringLiteral("lightroom"), QStringLiteral("eingang"),
        QStringLiteral("library"),    QStringLiteral("projects"),  QStringLiteral("photos"),
    };
    return names;
}

int clampedCount(qint64 sum)
{
    return int(std::min<qint64>(sum, std::numeric_limits<int>::max()));
}

} // namespace detail_OrganizeFolder

using namespace detail_OrganizeFolder;

OrganizeFolder::OrganizeFolder(QString path) : path(std::move(path))
{}

void OrganizeFolder::add(OrganizeKind kind, qint64 size, const std::optional<QDateTime>& date)
{
    int& count = counts[kind];
    if (count < std::numeric_limits<int>::max())
        ++count;
    qint64& sum = bytes[kind];
    sum = saturatingAdd(sum, size);
    if (!date)
        return;
    const std::optional<int> year = countedYear(*date);
    if (!year)
        return;
    ++years[*year];
    if (!first || *date < *first)
        first = *date;
}

QString OrganizeFolder::name() const
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

int OrganizeFolder::totalFiles() const
{
    qint64 sum = 0;
    for (const OrganizeKind kind : organizekind::allCases())
        sum += counts.value(kind);
    return clampedCount(sum);
}

qint64 OrganizeFolder::totalBytes() const
{
    qint64 sum = 0;
    for (const OrganizeKind kind : organizekind::allCases())
        sum = saturatingAdd(sum, bytes.value(kind));
    return sum;
}

int OrganizeFolder::count(std::initializer_list<OrganizeKind> kinds) const
{
    qint64 sum = 0;
    for (const OrganizeKind kind : kinds)
        sum += counts.value(kind);
    return clampedCount(sum);
}

std::optional<int> OrganizeFolder::year() const
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        if (const std::optional<int> found = OrganizeName::year(*it))
            return found;
    std::optional<int> best;
    int bestCount = 0;
    // Ascending years: a later year wins only with more files.
    for (auto it = years.cbegin(); it != years.cend(); ++it)
        if (!best || it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    return best;
}

QString OrganizeFolder::title() const
{
    if (path.isEmpty())
        return QStringLiteral("Lose Dateien");
    return OrganizeName::title(name());
}

OrganizeFolder::Main OrganizeFolder::main() const
{
    if (counts.value(OrganizeKind::lightroomCatalog) > 0)
        return Main::lightroom;
    if (count({OrganizeKind::davinciProject, OrganizeKind::davinciArchive}) > 0)
        return Main::davinci;
    const qint64 photos = count({OrganizeKind::rawPhoto, OrganizeKind::photo});
    const qint64 videos = count({OrganizeKind::video});
    const qint64 media = photos + videos;
    if (media == 0) {
        const bool onlyAuxiliary = totalFiles()
            == count({OrganizeKind::davinciCache, OrganizeKind::lightroomPreviews, OrganizeKind::proxy,
                      OrganizeKind::sidecar});
        return onlyAuxiliary ? Main::empty : Main::other;
    }
    if (videos == 0)
        return Main::photos;
    if (photos == 0)
        return Main::video;
    if (double(videos) / double(media) > 0.7)
        return Main::video;
    if (double(photos) / double(media) > 0.7)
        return Main::photos;
    return Main::mixed;
}

QString OrganizeFolder::group(const QString& path, int prefix)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const qsizetype n = parts.size();
    // A caller's fixed part cannot be shorter than nothing.
    const qsizetype kept = std::max(prefix, 0);
    auto upTo = [&parts](qsizetype count) { return QStringList(parts.mid(0, count)).join(QLatin1Char('/')); };
    if (kept + 1 >= n)
        return upTo(std::max<qsizetype>(n - 1, 0));
    for (qsizetype i = kept; i <= n - 3; ++i) {
        const QString& part = parts[i];
        if (areaNames().contains(unicode::lowercase(part)))
            continue;
        if (!OrganizeName::year(part) || OrganizeName::title(part) != OrganizeName::untitled())
            return upTo(i + 1);
    }
    return upTo(n - 1);
}

size_t qHash(const OrganizeFolder& folder, size_t seed)
{
    seed = qHashMulti(seed, folder.path, folder.counts, folder.bytes, bool(folder.first),
                      folder.first ? folder.first->toMSecsSinceEpoch() : 0);
    for (auto it = folder.years.cbegin(); it != folder.years.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

} // namespace kelvast
