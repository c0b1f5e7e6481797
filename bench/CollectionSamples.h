/*
 * Builds a synthetic library in memory, identical for equal counts and without touching the disk:
 * one loop fills the flat file list and, in step, the adventures holding the same recordings with
 * their facts.
 */
#pragma once

// The library of the collection benchmarks: 400 adventures of photos and a
// few videos (one in ten), 500 recordings each, captured over the years.

#include "core/LibraryFile.h"
#include "library/MediaClassifier.h"
#include "library/TripCatalog.h"

#include <QDateTime>
#include <QList>

namespace kelvast::bench {

struct CollectionLibrary {
    QList<LibraryFile> files;
    QList<Trip> trips;
};

inline CollectionLibrary collectionLibrary(long long count)
{
    CollectionLibrary library;
    QList<LibraryFile>& files = library.files;
    QList<Trip>& trips = library.trips;
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    files.reserve(count);
    for (long long i = 0; i < count; ++i) {
        // Runs before the first recording is filed, so trips.last() is valid from i = 0 on; i =
        // 15,000 opens number 30, in folder "2005/Abenteuer 30".
        if (i % 500 == 0) {
            trips.append(Trip{});
            trips.last().folder = QStringLiteral("%1/Abenteuer %2").arg(2000 + (i / 500) % 25).arg(i / 500);
            trips.last().title = QStringLiteral("Abenteuer %1").arg(i / 500);
        }
        const bool video = i % 10 == 0;
        // The running number keeps paths distinct, as the facts are keyed by them.
        const RelativePath path = *RelativePath::make(
            trips.last().folder
            + QStringLiteral("/IMG_%1.%2").arg(i).arg(video ? QStringLiteral("MP4") : QStringLiteral("JPG")));
        const LibraryFile file{path, 1000000 + i % 5000, base.addSecs(i * 60)};
        files.append(file);
        MediaFacts facts;
        facts.kind = video ? MediaKind::video : MediaKind::photo;
        // Wraps below 100,000,000 s, about three years; i = 1,000 gives base + 37,000 s, while its
        // file entry carries base + 60,000 s.
        facts.captured = base.addSecs(i * 37 % 100'000'000);
        (video ? trips.last().videos : trips.last().photos).append(file);
        trips.last().facts.insert(path, facts);
    }
    return library;
}

} // namespace kelvast::bench
