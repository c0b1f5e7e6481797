#pragma once

// What the select stage of one adventure shows, derived in one pass from a
// snapshot of the adventure and of the stores it reads: the files after the
// kind, day and device choices, the bursts with their best shot first, the
// hidden burst members, the unrated files and the review order, the paths
// of each selection filter, the chips and the page's texts. Pure and
// without widgets; the page takes a new snapshot whenever a store it reads
// changes.

#include "core/Calendar.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvast::SelectStage {

/// The kind menu; the text is also what the menu shows.
enum class Kind { all, photos, videos };
QString toString(Kind kind);
std::optional<Kind> kindFromString(const QString& text);
const QList<Kind>& kinds();

/// The selection filters, in chip order; the text is the chip's label.
enum class Filter { all, unrated, best, suggestions, rejected, edited };
QString toString(Filter filter);
std::optional<Filter> filterFromString(const QString& text);
const QList<Filter>& filters();
/// The filters whose content is not the grid (suggestions and edited).
bool showsGrid(Filter filter);

/// One photo or video of the adventure.
struct Recording {
    /// The relative path's text: the file's key everywhere.
    QString path;
    /// The capture date of the media facts; none without.
    std::optional<QDateTime> captured;
    /// The stored value of the facts' device (bursts compare it); none without.
    std::optional<QString> device;
    /// The device name the device picker narrows by (already merged); none without.
    std::optional<QString> deviceName;

    bool operator==(const Recording&) const = default;
};

struct Snapshot {
    /// The adventure's photos and videos, in stored order.
    QList<Recording> photos;
    QList<Recording> videos;
    /// The shown day of the adventure (the distant future: the undated ones).
    std::optional<QDateTime> shownDay;
    /// The shown device: outer none for every device, inner none for the
    /// recordings without device name.
    std::optional<std::optional<QString>> shownDevice;
    /// Path text → aesthetic score.
    QHash<QString, float> aesthetics;
    /// The rating in force of a path text (-1 reject, 1 … 5 stars); none
    /// without rating.
    std::function<std::optional<qint64>(const QString&)> rating;
    /// Paths protected in the camera.
    QSet<QString> cameraProtected;
    /// Whether the index of edited versions calls the path edited.
    std::function<bool(const QString&)> isEdited;
    /// The number of reject suggestions and whether an analysis runs.
    qsizetype suggestions = 0;
    bool analysing = false;
    bool bestOfBurstOnly = true;
    Filter filter = Filter::all;
    Kind kind = Kind::all;
    /// The calendar whose days the shown day means.
    Calendar calendar = Calendar::system();
};

struct Chip {
    Filter filter = Filter::all;
    qsizetype count = 0;
    bool operator==(const Chip&) const = default;
};

struct Derived {
    /// The files after the kind and the shown day.
    QStringList files;
    /// `files` after the device pick.
    QStringList shown;
    /// Every photo in exactly one group, each best first.
    QList<QStringList> bursts;
    QList<QStringList> multiBursts;
    QSet<QString> hidden;
    /// The shown paths without rating, in shown order.
    QStringList unrated;
    QStringList reviewOrder;
    /// The paths of the current filter and those of them not hidden.
    QStringList filterPaths;
    QStringList visible;
    qsizetype hiddenCount = 0;
    QList<Chip> chips;

    /// "Noch eine Datei ohne Bewertung.", "Noch 1.234 Dateien ohne
    /// Bewertung.", "Alles bewertet.".
    QString title;
    /// "Durchsehen" or "Noch mal durchsehen".
    QString reviewTitle;
    /// The review order, or the shown paths when it is empty.
    QStringList reviewPaths;
    /// "2 ausgeblendet" and its tooltip.
    QString hiddenText;
    QString hiddenToolTip;
    /// The burst line of the explanation.
    QString burstLine;
    /// The empty state's title of a grid filter.
    QString emptyTitle;
};

Derived derive(const Snapshot& snapshot);

/// The day of a recording: the start of the day of its capture date, the
/// distant future without one.
QDateTime dayOf(const std::optional<QDateTime>& captured, const Calendar& calendar);
/// "Eine Serie mit 5 Aufnahmen ist gebündelt." / "2 Serien mit 7 Aufnahmen
/// sind gebündelt.", plain digits.
QString burstLine(const QList<QStringList>& multiBursts);
QString title(qsizetype unrated);
QString hiddenText(qsizetype count);
QString hiddenToolTip(qsizetype count);
QString emptyTitle(Filter filter, Kind kind);
/// "Ohne Datum" for the distant future, else "Fr., 3. Okt." in the zone.
QString dayText(const QDateTime& day, const QTimeZone& zone);
/// "Nur " + day text + ", alle Tage zeigen".
QString dayChipAccessibleName(const QString& dayText);

} // namespace kelvast::SelectStage
