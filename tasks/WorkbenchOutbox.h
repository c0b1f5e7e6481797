#pragma once

// The phone companion's record of the changes it made (which still wait for
// the computer, which already lie in an inbox file on the drive, and which
// files may go once the computer has confirmed their changes), and the
// texts of the exchange: the line for one applied change, the summary of one
// pass, and the phone's sync line. The outbox and the sync line speak to
// the phone's user; the computer shows only `note` and `summary`.

#include "tasks/WorkbenchApply.h"
#include "tasks/WorkbenchExchangeChange.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace kelvast::tasks::WorkbenchExchange {

struct Outbox {
    /// The changes the computer has not confirmed yet, in the order recorded
    /// or adopted.
    QList<InboxChange> pending;
    /// Each inbox file written to the drive, by name, with the ids of its changes.
    QMap<QString, QList<QUuid>> files;

    /// Every id listed under any file.
    QSet<QUuid> written() const;
    /// The pending changes not yet in a file, in pending order.
    QList<InboxChange> unwritten() const;

    /// A new change record with a new random id, appended to `pending`.
    InboxChange record(const Change& change, const QDateTime& at);
    /// Appends a change recorded elsewhere unless one with its id is pending.
    void adopt(const InboxChange& change);
    /// Takes back the first pending change with the id, unless it lies in a
    /// file on the drive; whether one was removed.
    bool undo(const QUuid& id);
    /// Lists the ids under the file name (replacing an earlier list); an
    /// empty list changes nothing.
    void wrote(const QList<QUuid>& ids, const QString& file);
    /// Drops the pending changes whose id text (upper case) is in `confirmed`
    /// and returns, in plain string order, the files all of whose changes are
    /// confirmed, which it drops too. The caller removes those files.
    QStringList confirm(const QSet<QString>& confirmed);
    /// Drops the file's entry, if any.
    void forget(const QString& file);
    /// Drops every file entry and returns the names in plain string order;
    /// the pending changes then all count as unwritten.
    QStringList forgetAllFiles();

    bool operator==(const Outbox&) const = default;

    /// `{"files": {name: [id, …]}, "pending": [change, …]}` in the exchange form.
    QByteArray encode() const;
    /// Reads `encode`'s form; throws DecodingError when a key is missing or
    /// a value has the wrong form.
    static Outbox decode(const QByteArray& bytes);
};

size_t qHash(const Outbox& outbox, size_t seed = 0) noexcept;

/// The line for one applied change, naming the assignment (or the draft of
/// a draft decision) by `title`; absent when the change did nothing.
std::optional<QString> note(const Change& change, const Outcome& outcome, const QString& title);

/// "Vom iPhone übernommen: " with the first two titles and how many more;
/// absent for no titles.
std::optional<QString> summary(const QStringList& titles);

/// The phone's line on its changes: how many wait for the drive, how many
/// wait on it for the computer, or that the computer took them over; absent
/// when there is nothing to say.
std::optional<QString> syncLine(qint64 pending, qint64 unwritten, bool confirmed);

} // namespace kelvast::tasks::WorkbenchExchange
