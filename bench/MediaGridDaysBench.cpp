// The day order of the media grid over a large page.
//
// 100,000 recordings of a library (as the grid gets them: items of library
// files, 2 % without a capture date), in a page order that is not the
// capture order, spread over 1,000 days in Europe/Berlin.
//   project    MediaGrid::days, oldest first and newest first (taking the
//              dates out of the items, both stable sorts, the grouping into
//              days with the calendar, the day lists)
//   reference  std::stable_sort of the same items' capture dates alone
//              (QDateTime values, copied out before the timing)
// Target: at most 2 times the reference (median ratio). Printed for
// information only: the same sort of the dates as plain 64-bit numbers.
//
// Run from a Release build:  bench_MediaGridDays
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/MediaGrid/MediaGrid.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace detail_mediagriddaysbench {

constexpr int kItems = 100000;
constexpr int kDays = 1000;

QList<quorvel::MediaItem> makeItems()
{
    const quorvel::MediaItem::Folder folder(QStringLiteral("/media/ssd/Bibliothek"));
    std::mt19937_64 random(119);
    const QDateTime first(QDate(2023, 3, 1), QTime(0, 0), QTimeZone::utc());
    QList<quorvel::MediaItem> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        const int day = int(random() % kDays);
        const qint64 second = qint64(random() % (16 * 3600)) + 6 * 3600;
        std::optional<QDateTime> date;
        if (random() % 50 != 0)
            date = first.addSecs(qint64(day) * 86400 + second);
        items.append(quorvel::MediaItem(
            folder, QStringLiteral("%1/Abenteuer %2/IMG_%3.JPG").arg(2023 + day / 365).arg(day).arg(i), i % 20 == 0,
            date));
    }
    return items;
}

} // namespace detail_mediagriddaysbench

int main(int argc, char** argv)
{
    using namespace detail_mediagriddaysbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const std::optional<kelvast::Calendar> calendar = kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    if (!calendar) {
        std::printf("no calendar for Europe/Berlin\n");
        return 1;
    }
    const QList<quorvel::MediaItem> items = makeItems();
    std::vector<QDateTime> dates;
    std::vector<qint64> numbers;
    for (const quorvel::MediaItem& item : items)
        if (const std::optional<QDateTime> date = item.date()) {
            dates.push_back(*date);
            numbers.push_back(date->toMSecsSinceEpoch());
        }

    std::printf("Media grid day order: %d items, %zu with a capture date, over %d days.\n", kItems, dates.size(),
                kDays);
    bool newestFirst = false;
    const auto project = [&] {
        newestFirst = !newestFirst;
        return bench::measure([&](bench::Run& run) {
            const QList<quorvel::MediaGrid::Day> days = quorvel::MediaGrid::days(items, *calendar, newestFirst);
            qsizetype count = 0;
            for (const quorvel::MediaGrid::Day& day : days)
                count += day.items.size();
            run.ok = count == items.size() && days.size() > kDays / 2;
            run.figure("days", double(days.size()));
        });
    };
    const bench::Summary order = bench::compare("MediaGrid::days", bench::rounds(), project, [&] {
        std::vector<QDateTime> copy = dates;
        return bench::measure([&](bench::Run& run) {
            std::stable_sort(copy.begin(), copy.end());
            run.ok = std::is_sorted(copy.begin(), copy.end());
        });
    });
    const bench::Summary plain = bench::compare(
        "MediaGrid::days against sorting plain numbers", bench::rounds(), project,
        [&] {
            std::vector<qint64> copy = numbers;
            return bench::measure([&](bench::Run& run) {
                std::stable_sort(copy.begin(), copy.end());
                run.ok = std::is_sorted(copy.begin(), copy.end());
            });
        },
        bench::RatioUse::informationOnly);

    const bool met = order.ratio <= 2 && order.ok;
    bench::printTarget(
        "MediaGrid::days of 100,000 items at most 2 times std::stable_sort of their dates (median ratio)", met);
    std::printf("\n%s\n", met && plain.ok ? "all targets met" : "some targets missed");
    return 0;
}
