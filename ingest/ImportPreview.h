#pragma once
// What an import of a card will do before it runs: the results against the
// library, the new shots, the trip folder that receives them, the planned
// copies, and the shots that go elsewhere because they were taken at
// another time. Also the trip folder proposed for a card's new shots.
#include "core/Calendar.h"
#include "core/DateRange.h"
#include "core/Json.h"
#include "core/LibraryFile.h"
#include "ingest/CardSafety.h"
#include "ingest/ImportCheck.h"
#include "ingest/ImportPlanner.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <cstddef>
#include <functional>
#include <optional>

namespace kelvast {

/// A known trip of the library with the dates of its recordings.
struct TripSpan {
    QString folder;
    DateRange dates;
    /// From the start of the day before the first date to the end of the
    /// day after the last date, in the time zone's calendar days.
    bool covers(const QDateTime& time, const QTimeZone& timeZone) const;
    bool operator==(const TripSpan&) const = default;
};
size_t qHash(const TripSpan& span, size_t seed = 0);

/// The trip folder of a recent import with the capture time of its last shot.
struct RecentTripFolder {
    QString folder;
    QDateTime lastShot;
    bool operator==(const RecentTripFolder&) const = default;
    /// {"folder": text, "lastShot": date in the caller's form}.
    Json toJson(const json::DateCoding& dates) const;
    static RecentTripFolder fromJson(const Json& value, const json::DateCoding& dates);
};
size_t qHash(const RecentTripFolder& recent, size_t seed = 0);

struct ImportPreview {
    struct Outside {
        QString folder;
        qint64 shots = 0;
        qint64 bytes = 0;
        bool operator==(const Outside&) const = default;
    };

    QList<ImportCheckResult> results;
    QList<CardItem> newShots;
    ImportPlan plan;
    QString tripFolder;
    QList<Outside> outside;

    bool operator==(const ImportPreview&) const = default;

    ImportCheck::Summary summary() const { return ImportCheck::Summary(results); }
    std::optional<DateRange> newShotsDateRange() const;

    /// The fallback folder of the plan that finds the new shots.
    static QString newShotsMarker() { return QStringLiteral("__brevlin_new__"); }

    /// `now` stands in for the capture day when no new shot has a capture
    /// time.
    static ImportPreview make(const QList<CardItem>& items, const QList<LibraryFile>& library,
                              const std::optional<QString>& tripFolder, const QTimeZone& timeZone,
                              const CardSafety::Contents& contents, const QHash<RelativePath, RelativePath>& known,
                              const QList<TripSpan>& spans, const QDateTime& now = QDateTime::currentDateTimeUtc());

    /// "<year>/Import <yyyy-mm-dd>" of the earliest capture time (or `now`).
    static QString defaultTripFolder(const QList<CardItem>& items, const QTimeZone& timeZone,
                                     const QDateTime& now = QDateTime::currentDateTimeUtc());

    using TripLookup = std::function<std::optional<QString>(const DateRange&)>;
    /// A matching trip, else a recent folder whose last shot lies within
    /// three days of the first new shot, else the dated import folder.
    static QString suggestedTripFolder(const QList<CardItem>& items, const std::optional<RecentTripFolder>& recent,
                                       const TripLookup& matching, const QTimeZone& timeZone,
                                       const QDateTime& now = QDateTime::currentDateTimeUtc());
};
size_t qHash(const ImportPreview::Outside& outside, size_t seed = 0);

} // namespace kelvast
