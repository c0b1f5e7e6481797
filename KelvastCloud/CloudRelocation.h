#pragma once

// Moves of the library replayed inside OneDrive: a job of server-side moves
// (a new parent and name for an existing item; nothing deleted, nothing
// uploaded) and the queue of jobs kept in "onedrive-umzuege.json". While a
// job is pending, uploads at or below its paths are held back.

#include "core/Json.h"
#include "files/StoredJSON.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace kelvast {

class CloudRelocation {
public:
    /// One file or folder, by its paths relative to the mirror folder.
    struct Move {
        QString from;
        /// Its last segment is the item's new name.
        QString to;
        bool operator==(const Move&) const = default;
    };
    /// The outcome of one complete run.
    struct Report {
        qint64 moved = 0;
        /// Paths whose place was taken or blocked, in the order met.
        QStringList occupied;
        bool operator==(const Report&) const = default;
    };

    CloudRelocation(QUuid id, QDateTime date, QString mirror, QList<Move> moves)
        : m_id(id), m_date(std::move(date)), m_mirror(std::move(mirror)), m_moves(std::move(moves))
    {}

    const QUuid& id() const { return m_id; }
    const QDateTime& date() const { return m_date; }
    /// The OneDrive folder, from the drive root, that held the library's copy.
    const QString& mirror() const { return m_mirror; }
    const QList<Move>& moves() const { return m_moves; }
    std::optional<Report> report;
    /// The error text of the last failed run.
    std::optional<QString> problem;

    bool isDone() const { return report.has_value(); }
    bool operator==(const CloudRelocation&) const = default;

private:
    QUuid m_id;
    QDateTime m_date;
    QString m_mirror;
    QList<Move> m_moves;
};

struct CloudRelocationQueue {
    /// Oldest first.
    QList<CloudRelocation> jobs;

    /// The jobs without a report, in queue order (failed ones included).
    QList<CloudRelocation> pending() const;
    /// The moves of the pending jobs.
    qint64 openMoves() const;
    /// Appends a job with moves; keeps at most 20 done jobs, the newest.
    void add(const CloudRelocation& job);
    /// The first job with the identifier gets the report; its problem is cleared.
    void finish(const QUuid& id, const CloudRelocation::Report& report);
    /// The first job with the identifier gets the problem text.
    void fail(const QUuid& id, const QString& problem);
    /// Whether an upload to `path` (relative to the mirror folder) would land
    /// at or below a path of a pending move. Paths are compared by identity
    /// (case-folded and precomposed), so a decomposed twin is held back too.
    bool holdsBack(const QString& path) const;

    bool operator==(const CloudRelocationQueue&) const = default;

    static CloudRelocationQueue fromJson(const Json& json);
    Json toJson() const;
    /// "onedrive-umzuege.json": missing, loaded, or unreadable (set aside;
    /// what to do then is the caller's choice).
    static StoredJSON::Outcome<CloudRelocationQueue> load(const QString& file, const QDateTime& now);
    /// Pretty-printed with sorted keys; nothing is written and the answer is
    /// false when `mayWrite` (the application's instance guard) says no.
    bool save(const QString& file, const std::function<bool()>& mayWrite) const;
};

/// Over every field, so that equal values hash equally.
size_t qHash(const CloudRelocation::Move& move, size_t seed = 0);
size_t qHash(const CloudRelocation& job, size_t seed = 0);
size_t qHash(const CloudRelocationQueue& queue, size_t seed = 0);

} // namespace kelvast
