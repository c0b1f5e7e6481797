/*
 * Turns lists of library files into rows per device, picker options, a filtered list and the
 * numbers of the facts line, asking the caller's functions for names, copy counts and capture
 * times. naming() settles the merged names; rows() and TripFacts::of() build on it, and options()
 * takes its entries from rows(). filter() and the counts in options() compare names just as the
 * passed function gives them, so they agree with the rows only if that function already answers
 * with merged names. Nothing is kept between calls.
 */
#include "library/TripDevices.h"

#include "core/GermanFormat.h"
#include "core/Unicode.h"

#include <QSet>

#include <algorithm>

namespace kelvast {

namespace TripDevices {

QHash<RelativePath, QString> naming(const QList<LibraryFile>& files, const NameFunction& name)
{
    QHash<RelativePath, QString> recorded;
    for (const LibraryFile& file : files) {
        const std::optional<QString> n = name(file.path);
        // If a path is listed twice, the later answer wins; a missing name then also takes back
        // the earlier one.
        if (n)
            recorded.insert(file.path, *n);
        else
            recorded.remove(file.path);
    }
    QSet<QString> distinct;
    for (const QString& n : std::as_const(recorded))
        distinct.insert(n);
    QHash<QString, QString> mergeInto;
    for (const QString& shorter : distinct) {
        // The added space makes only whole words count as an extension: "DJI" is extended by "DJI
        // Mini 4 Pro" but not by "DJIX".
        const QString prefix = shorter + QLatin1Char(' ');
        std::optional<QString> longer;
        int count = 0;
        for (const QString& other : distinct)
            if (other.startsWith(prefix)) {
                longer = other;
                ++count;
            }
        // With two or more longer names the target would be ambiguous, so the short one stays:
        // "DJI" next to "DJI Mini 4 Pro" and "DJI Air 3" remains a device of its own.
        if (count == 1)
            mergeInto.insert(shorter, *longer);
    }
    // One lookup per file is enough. If the longer name were itself merged into a third, that
    // third would also extend the short name, whose count would then be 2 and which would not be
    // merged at all.
    for (auto it = recorded.begin(); it != recorded.end(); ++it) {
        auto merged = mergeInto.constFind(it.value());
        if (merged != mergeInto.constEnd())
            it.value() = *merged;
    }
    return recorded;
}

QList<Row> rows(const QList<LibraryFile>& photos, const QList<LibraryFile>& videos, const NameFunction& name,
                const CopiesFunction& copies)
{
    const QHash<RelativePath, QString> merged = naming(photos + videos, name);
    QList<Row> result;
    // Rows are remembered by position, because push_back may move the list's elements. For the
    // same reason a reference from rowFor holds only until its next call, and the positions only
    // until the sort.
    QHash<QString, qsizetype> named;
    std::optional<qsizetype> unnamed;
    auto rowFor = [&](const RelativePath& path) -> Row& {
        auto it = merged.constFind(path);
        if (it == merged.constEnd()) {
            if (!unnamed) {
                unnamed = result.size();
                result.push_back(Row{});
            }
            return result[*unnamed];
        }
        auto index = named.constFind(*it);
        if (index == named.constEnd()) {
            index = named.insert(*it, result.size());
            result.push_back(Row{*it, 0, 0, 0});
        }
        return result[*index];
    };
    for (const LibraryFile& f : photos) {
        Row& row = rowFor(f.path);
        ++row.photos;
        // Counts files that have more than one copy, not the copies themselves. An empty `copies`
        // function is allowed, and an absent count is taken as 0.
        if (copies && copies(f.path).value_or(0) > 1)
            ++row.twice;
    }
    for (const LibraryFile& f : videos) {
        Row& row = rowFor(f.path);
        ++row.videos;
        if (copies && copies(f.path).value_or(0) > 1)
            ++row.twice;
    }
    std::sort(result.begin(), result.end(), [](const Row& a, const Row& b) {
        // The unnamed row goes last however many shots it has. Named rows follow by shots,
        // descending, and equal shots by name; since names are unique per row, the order does not
        // depend on std::sort, which is not stable.
        if (bool(a.name) != bool(b.name))
            return bool(a.name);
        if (a.shots() != b.shots())
            return a.shots() > b.shots();
        if (a.name && b.name)
            return unicode::compareScalars(*a.name, *b.name) < 0;
        return false;
    });
    return result;
}

QList<Option> options(const QList<LibraryFile>& all, const QList<LibraryFile>& shown, const NameFunction& name)
{
    const QList<Row> list = rows(all, {}, name, {});
    const bool anyNamed = std::any_of(list.begin(), list.end(), [](const Row& r) { return bool(r.name); });
    // A single row leaves nothing to choose between, so no options are offered.
    if (list.size() < 2 || !anyNamed)
        return {};
    // The entries come from `all` but the numbers from `shown`, so a device without a shown file
    // keeps its option with count 0.
    QHash<QString, int> namedCounts;
    int unnamedCount = 0;
    for (const LibraryFile& f : shown) {
        const std::optional<QString> n = name(f.path);
        if (n)
            ++namedCounts[*n];
        else
            ++unnamedCount;
    }
    QList<Option> result;
    for (const Row& row : list)
        result.push_back(Option{Pick::fromName(row.name), row.name ? namedCounts.value(*row.name) : unnamedCount});
    return result;
}

QList<LibraryFile> filter(const QList<LibraryFile>& files, const std::optional<Pick>& pick, const NameFunction& name)
{
    if (!pick)
        return files;
    QList<LibraryFile> result;
    // Two absences differ here: no pick returned everything above, while a pick without a value
    // equals the absent name and so selects the files without a device.
    for (const LibraryFile& f : files)
        if (name(f.path) == pick->value)
            result.push_back(f);
    return result;
}

} // namespace TripDevices

TripFacts TripFacts::of(const QList<LibraryFile>& photos, const QList<LibraryFile>& videos,
                        const std::function<std::optional<QDateTime>(const RelativePath&)>& captured,
                        const TripDevices::NameFunction& name, const Calendar& calendar)
{
    TripFacts facts;
    facts.photos = int(photos.size());
    facts.videos = int(videos.size());
    QSet<qint64> days;
    // Days are told apart by their start in `calendar`: shots at 08:00 and 20:00 count as one day,
    // shots at 23:50 and 00:10 as two. Files without a capture time add none.
    for (const QList<LibraryFile>* list : {&photos, &videos})
        for (const LibraryFile& f : *list)
            if (const std::optional<QDateTime> time = captured(f.path))
                if (const std::optional<QDateTime> start = calendar.startOfDay(*time))
                    days.insert(start->toMSecsSinceEpoch());
    facts.days = int(days.size());
    QSet<QString> devices;
    // Counts merged names, and files without a name are not in the hash: "DJI", "DJI Mini 4 Pro"
    // and one unnamed file give 1 device.
    for (const QString& n : TripDevices::naming(photos + videos, name))
        devices.insert(n);
    facts.devices = int(devices.size());
    return facts;
}

std::optional<QString> TripFacts::dayLabel() const
{
    if (days <= 0)
        return std::nullopt;
    return days == 1 ? QStringLiteral("1 Tag") : GermanFormat::number(days) + QStringLiteral(" Tage");
}

std::optional<QString> TripFacts::deviceLabel() const
{
    if (devices <= 0)
        return std::nullopt;
    return devices == 1 ? QStringLiteral("1 Gerät") : GermanFormat::number(devices) + QStringLiteral(" Geräte");
}

} // namespace kelvast
