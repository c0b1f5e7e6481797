#pragma once

// The one record the application and the widget program share: the glance
// snapshot, written by the application as "glance.json" and read by the
// widgets whenever they build a timeline (the same record, holding only the
// plan, lies in the library for the phone). This file has the record and its
// nested records, their JSON form, the tolerant reading, and what the
// widgets derive from a snapshot: this week's assignments, the next post,
// the age note, the card answer and the moments a timeline must change.
//
// Pure value code: "now" and the calendar (its time zone) are arguments.
//
// The JSON form: one compact object, keys sorted at every level, dates as
// seconds since 1970 with their fraction, absent values left out (never
// null). Reading never fails: see GlanceSnapshot::read.

#include "core/Calendar.h"
#include "core/Json.h"
#include "core/KelvastError.h"
#include "core/Lossy.h"
#include "glance/GlanceTrail.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast {

struct MenuBarStatus;

/// How safe the recordings are, as a level.
enum class GlanceSafety { safe, single, unknown, nothing };

namespace glanceSafety {
/// "safe", "single", "unknown", "nothing".
QString rawValue(GlanceSafety safety);
std::optional<GlanceSafety> fromRawValue(const QString& text);
} // namespace glanceSafety

/// The backup line: how safe the recordings are, in a headline and a line
/// under it.
struct GlanceBackup {
    GlanceSafety safety = GlanceSafety::unknown;
    QString title;
    QString detail;

    bool operator==(const GlanceBackup&) const = default;

    /// The backup line of the application's status: the level from the
    /// number of copies (nothing without a library; unknown without a count;
    /// safe from two copies; single below that once compared, else unknown),
    /// the status sentence as title, and its detail unless a progress shows.
    static GlanceBackup fromMenuBar(const MenuBarStatus& menuBar, std::optional<qint64> copies, bool isCompared,
                                    bool hasLibrary);
};

/// The last card that became free.
struct GlanceRelease {
    QString cardName;
    qint64 files = 0;
    QDateTime releasedAt;

    bool operator==(const GlanceRelease&) const = default;
};

/// An assignment of the plan, with the labels the application words.
struct GlanceAssignment {
    QString id;
    QString title;
    /// German label of its format ("Reel").
    QString format;
    std::optional<QDateTime> due;
    /// German label of its status ("Geplant").
    QString status;
    bool isBlocked = false;
    std::optional<QString> person;
    std::optional<GlanceStage> stage;

    bool operator==(const GlanceAssignment&) const = default;

    /// A due date that lies strictly before `now`; the status plays no part.
    bool isOverdue(const QDateTime& now) const;
};

/// A planned post.
struct GlancePost {
    QString id;
    QString title;
    /// German label of its format ("Story").
    QString format;
    QDateTime scheduled;
    std::optional<QString> adventure;
    std::optional<GlanceStage> stage;

    bool operator==(const GlancePost&) const = default;
};

/// The card copy that ran when the snapshot was assembled.
struct GlanceCopy {
    QString cardName;
    /// Where the copy goes, a German word ("Bibliothek").
    QString destination;
    qint64 doneFiles = 0;
    qint64 totalFiles = 0;
    qint64 doneBytes = 0;
    qint64 totalBytes = 0;
    /// The time of the last progress report.
    QDateTime updatedAt;

    bool operator==(const GlanceCopy&) const = default;

    /// doneBytes / totalBytes within 0 … 1; 0 without a positive total.
    double fraction() const;
    /// The last report is less than 120 seconds old; older counts as stalled.
    bool isRunning(const QDateTime& now) const;
};

/// A snapshot could not be written: a value that the JSON form cannot hold
/// (a date that is not valid, a number that is not finite).
class GlanceEncodingError : public ErrorBase<GlanceEncodingError> {
public:
    explicit GlanceEncodingError(QString detail = {}) : m_detail(std::move(detail)) {}
    QString message() const override;
    const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

struct GlanceSnapshot {
    /// The format this version reads and writes.
    static constexpr qint64 currentSchema = 1;
    /// "glance.json".
    static QString fileName();

    /// The outcome of reading a file.
    struct Read;
    /// Raised while decoding a snapshot whose "schemaVersion" is above
    /// `currentSchema`.
    class Newer : public ErrorBase<Newer> {
    public:
        QString message() const override;
    };

    qint64 schemaVersion = currentSchema;
    QDateTime writtenAt;
    GlanceBackup backup;
    std::optional<GlanceRelease> release;
    QList<GlanceAssignment> assignments;
    QList<GlancePost> posts;
    std::optional<GlanceCopy> copy;
    std::optional<qint64> openShotWishes;
    /// The `writtenAt` of the snapshot whose plan this one took over.
    std::optional<QDateTime> planWrittenAt;
    /// The trail of the mounted card on its way to being free.
    std::optional<GlanceTrail> cardTrail;
    /// The user's usage mode; "backupOnly", "soloClients" and "teamClients"
    /// mean something here.
    std::optional<QString> usageMode;
    /// The user's work setup as the application's JSON text; carried along.
    std::optional<QString> workSetup;

    /// Schema 1, the given time, backup (unknown, "", ""), empty lists and
    /// nothing else.
    explicit GlanceSnapshot(QDateTime writtenAt);

    bool operator==(const GlanceSnapshot&) const = default;

    /// Reads file content. No bytes: missing; a later format: newer; any
    /// other failure (also an empty file): unreadable; else loaded.
    static Read read(const std::optional<QByteArray>& bytes);
    /// The file content: compact JSON, keys sorted. Throws
    /// GlanceEncodingError for a value the form cannot hold.
    QByteArray encoded() const;

    /// The JSON object of `encoded()`. Throws GlanceEncodingError.
    Json toJson() const;
    /// Decodes a parsed file: "schemaVersion" (an integer; above
    /// `currentSchema` throws Newer) and "writtenAt" are required, every
    /// other field is read tolerantly. Throws Newer or DecodingError.
    static GlanceSnapshot fromJson(const Json& value);

    /// Equal assignments and equal posts; everything else is ignored.
    bool hasSamePlan(const GlanceSnapshot& other) const;
    /// Takes over the other's assignments and posts and remembers its
    /// `writtenAt` as `planWrittenAt`.
    void adoptPlan(const GlanceSnapshot& other);

    bool isBackupOnly() const;
    bool forClients() const;
    /// "Nächste Abgabe" for client work, else "Nächster Auftrag".
    QString nextItemTitle() const;
    /// "Quorvel sichert nur. Aufträge sind aus." in the backup-only mode.
    std::optional<QString> assignmentsHint() const;

    /// The assignments due in the week of `now` (Monday to Monday in the
    /// calendar's zone) and the overdue ones of earlier weeks, by due date,
    /// then title in code-point order.
    QList<GlanceAssignment> assignmentsThisWeek(const QDateTime& now, const Calendar& calendar) const;
    /// The earliest post strictly after `after` (ties: smaller title, then
    /// list order).
    std::optional<GlancePost> nextPost(const QDateTime& after) const;
    /// "Stand " and the moment of `writtenAt` once the snapshot is more than
    /// 900 seconds old.
    std::optional<QString> ageNote(const QDateTime& now, const Calendar& calendar) const;
    /// One German sentence on whether the card is free.
    QString cardAnswer(const QDateTime& now, const Calendar& calendar) const;
    /// The moments after `now` at which what a widget shows changes without
    /// a new snapshot: the future posts, the next midnight and the end of
    /// the week; ascending, without duplicates.
    QList<QDateTime> refreshDates(const QDateTime& now, const Calendar& calendar) const;
};

struct GlanceSnapshot::Read {
    enum class Kind { missing, loaded, newer, unreadable };

    Kind kind = Kind::missing;
    /// Present exactly for `loaded`.
    std::optional<GlanceSnapshot> loadedSnapshot;

    static Read missing() { return {Kind::missing, std::nullopt}; }
    static Read loaded(GlanceSnapshot snapshot) { return {Kind::loaded, std::move(snapshot)}; }
    static Read newer() { return {Kind::newer, std::nullopt}; }
    static Read unreadable() { return {Kind::unreadable, std::nullopt}; }

    /// The snapshot of `loaded`; absent for the other outcomes.
    const std::optional<GlanceSnapshot>& snapshot() const { return loadedSnapshot; }

    bool operator==(const Read&) const = default;
};

namespace GlanceWeek {

/// The ISO week (German rules: Monday first, at least four days in the
/// first week) that contains `date`, in the calendar's time zone: Monday
/// 00:00 up to the next Monday 00:00. Absent when it cannot be formed.
std::optional<DateInterval> interval(const QDateTime& date, const Calendar& calendar);

} // namespace GlanceWeek

size_t qHash(GlanceSafety safety, size_t seed = 0) noexcept;
size_t qHash(const GlanceBackup& backup, size_t seed = 0) noexcept;
size_t qHash(const GlanceRelease& release, size_t seed = 0) noexcept;
size_t qHash(const GlanceAssignment& assignment, size_t seed = 0) noexcept;
size_t qHash(const GlancePost& post, size_t seed = 0) noexcept;
size_t qHash(const GlanceCopy& copy, size_t seed = 0) noexcept;
size_t qHash(const GlanceSnapshot& snapshot, size_t seed = 0) noexcept;
size_t qHash(const GlanceSnapshot::Read& read, size_t seed = 0) noexcept;

} // namespace kelvast
