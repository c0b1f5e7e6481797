#pragma once

// How the user's disks developed: one entry per read-only check (its score
// and the open work it found) and one per cleanup run (what was moved,
// trashed, copied and skipped), oldest first and at most `limit` of them.
// Besides the entries it keeps a snapshot of the library's adventure folders
// (two levels below the library root) with their numbers of photos and
// videos, so that a check can tell which folders gained recordings since the
// previous one. Stored as "ordnen-verlauf.json" by the application.

#include "core/Json.h"
#include "library/OrganizeCleanup.h"
#include "library/OrganizeLibrary.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

namespace kelvast {

struct OrganizeStrategy;
namespace OrganizeCleanup {
struct Plan;
}

struct OrganizeHistory {
    static constexpr int limit = 100;

    struct Entry {
        enum class Kind { check, run };

        QUuid id;
        QDateTime date;
        Kind kind = Kind::check;
        /// The organize score (0 to 100) at that moment.
        int score = 0;
        /// Checks: open strategy steps.
        int openSteps = 0;
        /// Checks: the bytes the cleanup plan would touch.
        qint64 openBytes = 0;
        /// Checks: ran by itself (the weekly watcher).
        bool automatic = false;
        /// Runs: distinct items moved or transferred.
        int moved = 0;
        /// Runs: items put in the trash, and their bytes.
        int trashed = 0;
        qint64 trashedBytes = 0;
        /// Runs: the file counts of the done steps, added up.
        qint64 copied = 0;
        /// Runs: skipped actions.
        int skipped = 0;
        /// Runs: done actions; absent for checks.
        std::optional<int> done;

        Entry() = default;
        Entry(QUuid id, QDateTime date, Kind kind, int score) : id(id), date(std::move(date)), kind(kind), score(score)
        {}

        bool operator==(const Entry&) const = default;

        /// One German line: for a run what it did ("12 Umzüge, 1 Aufnahme
        /// kopiert, …", "nichts zu tun"), for a check what is open ("1500
        /// Schritte offen, 2,5 GB", "alles an seinem Platz").
        QString summary() const;

        /// Every key but "done" is written always; "done" only when present.
        Json toJson() const;
        /// Throws DecodingError when a key other than "done" is missing or a
        /// value has the wrong type.
        static Entry fromJson(const Json& value);
    };

    /// A folder that gained recordings since the previous check.
    struct News {
        /// The snapshot key: library-relative, such as "2026/Japan".
        QString folder;
        qint64 added = 0;
        /// The current cleanup plan wants nothing done with the folder.
        bool fits = true;
        bool operator==(const News&) const = default;
    };

    QList<Entry> entries;
    /// Photos plus videos per library folder two levels deep at the last
    /// check; empty after a run and before the first check.
    QHash<QString, qint64> snapshot;

    bool operator==(const OrganizeHistory&) const = default;

    QList<Entry> checks() const;
    std::optional<Entry> lastCheck() const;
    std::optional<Entry> lastRun() const;
    /// (date, score) of every check, in order: the trend line.
    QList<std::pair<QDateTime, int>> line() const;

    /// Records a check with the strategy's score and open steps (all but the
    /// habit advice) and the bytes of the plan. With an inventory the
    /// snapshot is renewed, and the folders that grew since the previous
    /// snapshot are returned, most added first; the first check after a run
    /// (or ever) only lays the baseline and returns nothing.
    QList<News> record(const OrganizeStrategy& check, const OrganizeCleanup::Plan& plan,
                       const std::optional<OrganizeLibrary::Inventory>& inventory, const QDateTime& date,
                       bool automatic);
    /// Records a check from plain numbers; the snapshot stays.
    void record(int score, int openSteps, qint64 openBytes, const QDateTime& date, bool automatic);
    /// Records a run and empties the snapshot, so that the run's own moves
    /// are never reported as news.
    void record(const OrganizeCleanup::Outcome& run, int score, const QDateTime& date);

    Json toJson() const;
    /// Throws DecodingError when "entries" or "snapshot" is missing or an
    /// entry cannot be read.
    static OrganizeHistory fromJson(const Json& value);

private:
    void append(Entry entry);
};

QString toString(OrganizeHistory::Entry::Kind kind);
std::optional<OrganizeHistory::Entry::Kind> entryKindFromString(const QString& rawValue);

size_t qHash(const OrganizeHistory::Entry& entry, size_t seed = 0) noexcept;
size_t qHash(const OrganizeHistory::News& news, size_t seed = 0) noexcept;
size_t qHash(const OrganizeHistory& history, size_t seed = 0) noexcept;

} // namespace kelvast
