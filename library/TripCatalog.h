#pragma once

// Adventures ("Abenteuer") are not stored: they are derived from the library's
// folder tree after every scan. A trip is a folder directly below a year
// folder, or a top-level folder that is not a year folder; deeper folders
// belong to the trip above them. Its identity is its library-relative folder
// path ("2026/Alpen").

#include "core/Calendar.h"
#include "core/DateRange.h"
#include "core/Json.h"
#include "core/LibraryFile.h"
#include "core/MediaKind.h"
#include "core/RelativePath.h"
#include "library/MediaClassifier.h"
#include "library/MediaFactsTable.h"
#include "library/MediaMetadataTable.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace kelvast {

enum class TripKind { adventure, shoot, collection };

inline constexpr std::array<TripKind, 3> allTripKinds{TripKind::adventure, TripKind::shoot, TripKind::collection};

QString toString(TripKind kind);
std::optional<TripKind> tripKindFromString(const QString& text);
/// "Abenteuer", "Shooting", "Sonstiges".
QString label(TripKind kind);
void to_json(Json& j, TripKind kind);
void from_json(const Json& j, TripKind& kind);
inline size_t qHash(TripKind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}

/// "1 Foto" or "n Fotos" and "1 Video" or "n Videos" (German digits), zero
/// counts left out, joined with " · "; empty when both are 0.
QString countsText(qint64 photos, qint64 videos);

struct Trip {
    struct Count {
        QString name;
        int count = 0;
        bool operator==(const Count&) const = default;
    };
    struct DeviceCount {
        Device device = Device::sony;
        int count = 0;
        bool operator==(const DeviceCount&) const = default;
    };

    QString folder;
    QString title;
    std::optional<int> year;
    TripKind kind = TripKind::adventure;
    QList<LibraryFile> photos;
    QList<LibraryFile> videos;
    MediaFactsTable facts;

    bool operator==(const Trip&) const = default;

    std::optional<DateRange> dateRange() const;
    /// Calendar days from the first to the last recording, both included.
    std::optional<int> dayCount(const Calendar& calendar) const;
    std::optional<int> dayCount() const;
    std::optional<LibraryFile> cover() const;
    /// The days the recordings were made in, German (day, abbreviated month,
    /// year): "3. Okt. 2025" for one day of `calendar`, else the interval
    /// with the shared fields written once ("3.–5. Okt. 2025"). Absent
    /// without any capture date.
    std::optional<QString> periodText(const Calendar& calendar) const;
    std::optional<QString> periodText() const;
    /// "1 Foto" or "n Fotos" and "1 Video" or "n Videos" (German digits),
    /// zero counts left out, joined with " · "; empty without files.
    QString countsText() const;
    qint64 totalBytes() const;
    int mediaCount() const;
    int editedCount() const;
    bool isCollection() const { return kind == TripKind::collection; }
    QList<Count> stages() const;
    QList<DeviceCount> devices() const;
    QList<Count> cameras() const;
};

size_t qHash(const Trip& trip, size_t seed = 0);

namespace TripCatalog {

/// Lower-case titles that make a trip a collection.
const QSet<QString>& collectionWords();

/// The trips of the library files, in catalog order. `calendar` decides the
/// day count behind the kind (the user's calendar and time zone).
QList<Trip> trips(const QList<LibraryFile>& files, const MediaMetadataTable& metadata, const Calendar& calendar);
QList<Trip> trips(const QList<LibraryFile>& files, const MediaMetadataTable& metadata);

/// The first trip (not a collection) whose dates, widened by two days at both
/// ends, overlap `range`.
std::optional<Trip> suggestion(const DateRange& range, const QList<Trip>& trips);

/// Where a file belongs: its trip folder, title and year.
struct Placement {
    QString folder;
    QString title;
    std::optional<int> year;
    bool operator==(const Placement&) const = default;
};
Placement place(const RelativePath& path);

/// The display title of a folder name: trimmed of white space and then of
/// underscores, first character upper-cased; the name itself when nothing is
/// left.
QString title(const QString& folderName);

} // namespace TripCatalog

} // namespace kelvast
