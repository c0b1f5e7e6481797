#pragma once

// The recordings of the media grid's view and input benchmarks: 20,000
// items of library files over 400 days, 1 in 15 a video.

#include "Quorvel/LibraryStore/MediaItem.h"

#include <QDateTime>
#include <QTimeZone>

#include <random>

namespace kelvast::bench {

constexpr int kGridItems = 20000;
constexpr int kGridDays = 400;

inline QList<quorvel::MediaItem> gridItems()
{
    const quorvel::MediaItem::Folder folder(QStringLiteral("/media/ssd/Bibliothek"));
    std::mt19937_64 random(147);
    const QDateTime first(QDate(2024, 3, 1), QTime(0, 0), QTimeZone::utc());
    QList<quorvel::MediaItem> items;
    items.reserve(kGridItems);
    for (int i = 0; i < kGridItems; ++i) {
        const int day = int(random() % kGridDays);
        const qint64 second = qint64(random() % (14 * 3600)) + 6 * 3600;
        items.append(quorvel::MediaItem(folder,
                                        QStringLiteral("%1/Tour %2/IMG_%3.JPG").arg(2024 + day / 365).arg(day).arg(i),
                                        i % 15 == 0, first.addSecs(qint64(day) * 86400 + second)));
    }
    return items;
}

} // namespace kelvast::bench
