#pragma once

// The computer's answer to the phone and the planning of the phone's
// changes.
//
// The receipt (".kelvast/werkbank-applied.json") tells, per change id, when
// the computer finished with the change and since when it has been waiting
// for a change whose assignment or draft it does not know yet. It is sealed
// with the tagged signature of the receipt tag under the exchange key, so a
// file sealed under another code, an unsealed or damaged file all read as
// no receipt. Entries are pruned 100 days after their date, which is 10
// days beyond `maxAge`: a change whose done entry is gone is too old to be
// applied again.
//
// The plan decides on each run which changes of trusted inbox entries to
// apply now and in which order, which ids to record as done unapplied, and
// how many changes wait in files of unpaired phones. The cursor remembers
// whether anything happened that makes retrying waiting changes worthwhile.
//
// Times compare in whole seconds, as the files carry them; "now" is always
// passed in.

#include "tasks/WorkbenchInbox.h"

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

/// The version of the sealed receipt file, the only one written and read.
inline constexpr qint64 receiptSealVersion = 2;
/// The version of the receipt inside the seal.
inline constexpr qint64 receiptVersion = 1;
/// Seconds (90 days): a change made longer ago is not applied any more.
inline constexpr qint64 maxAge = 7'776'000;
/// Seconds (30 days): a change that waited longer is given up.
inline constexpr qint64 maxWait = 2'592'000;
/// Seconds (10 days) the receipt keeps an entry beyond `maxAge`.
inline constexpr qint64 receiptGrace = 864'000;
/// The largest receipt file a reader accepts, in bytes.
inline constexpr qint64 maxReceiptBytes = maxSheetBytes;

using DoneMap = QMap<QString, QDateTime>;

struct Receipt {
    qint64 version = receiptVersion;
    /// Change id text (upper case) → when the computer finished with it.
    DoneMap done;
    /// Change id text → when it first had to wait.
    DoneMap waiting;

    bool operator==(const Receipt&) const = default;

    bool isDone(const QUuid& id) const;
    /// A copy with each id of `doneMap` that is not done yet marked done at
    /// its date and removed from `waiting`; done ids keep their date.
    Receipt merging(const DoneMap& doneMap) const;
    /// Marks `applied` done at `now`; keeps `waiting` ids waiting since their
    /// first date, or gives them up (done at `now`) after more than `maxWait`
    /// seconds; an id already done stays done. Then drops every entry dated
    /// `maxAge` + `receiptGrace` seconds before `now` or earlier.
    void record(const QList<QUuid>& applied, const QList<QUuid>& waiting, const QDateTime& now);

    /// The exchange form: "done", "version", "waiting".
    QByteArray encode() const;
    /// Throws DecodingError unless all three keys are there with their types.
    static Receipt decode(const QByteArray& bytes);
};

size_t qHash(const Receipt& receipt, size_t seed = 0) noexcept;

/// The content of the receipt file.
struct SealedReceipt {
    qint64 version = receiptSealVersion;
    /// The receipt in the exchange form.
    QByteArray payload;
    /// The tagged signature of `payload` with the receipt tag.
    QByteArray signature;

    bool operator==(const SealedReceipt&) const = default;

    QByteArray encode() const;
    static SealedReceipt decode(const QByteArray& bytes);
};

/// The receipt in the library, absent without a key, for a file over
/// `maxReceiptBytes`, not sealed in version 2, whose seal is not valid under
/// the key (checked before the payload is decoded) or whose receipt is not
/// of version 1. Never throws and never changes a file.
std::optional<Receipt> readReceipt(const QString& library, const std::optional<PairingKey>& key);

/// The receipt of a run: the one in the library (or a new one) merged with
/// the computer's own done map, so a lost, damaged or foreign receipt never
/// lets a finished change be applied again.
Receipt macReceipt(const QString& library, const PairingKey& key, const DoneMap& localDone);

/// Seals and writes the receipt atomically. Throws SafeReader::Refused or
/// PosixError; an old file stays as it was.
void writeReceipt(const Receipt& receipt, const PairingKey& key, const QString& library);

struct Plan {
    /// The changes to apply now, in order (by time, then id text).
    QList<InboxChange> changes;
    /// Ids to record as done without applying them, in the order found.
    QList<QUuid> expired;
    /// Per device name, the pending changes in untrusted inbox files.
    QMap<QString, qint64> untrusted;

    bool operator==(const Plan&) const = default;
};

size_t qHash(const Plan& plan, size_t seed = 0) noexcept;

/// Plans the entries against the receipt. Trusted entries come first, then
/// untrusted ones, each in the given order. Done ids and ids already seen
/// are skipped; every change of a legacy entry (its id in `legacy`) is
/// expired; a change of an untrusted entry is only counted under its device
/// and never marks its id seen; a change older than `maxAge` is expired; a
/// waiting change is planned when `retryWaiting`, else expired after more
/// than `maxWait` or left waiting.
Plan plan(const QList<InboxEntry>& entries, const Receipt& receipt, const QSet<QString>& legacy, const QDateTime& now,
          bool retryWaiting);

/// The ids of the entries' changes that the receipt lists as done, in entry
/// and change order (trusted or not; an id found twice is listed twice).
QStringList confirmed(const QList<InboxEntry>& entries, const Receipt& receipt);

/// Remembers the last planning, so that waiting changes are retried only
/// when a trusted inbox file came or went or the known ids changed (and on
/// the first planning).
struct InboxCursor {
    struct Occasion {
        /// The names of the trusted entries planned.
        QSet<QString> files;
        /// The ids the caller knew then (or at its settling).
        QSet<QUuid> known;
        bool operator==(const Occasion&) const = default;
    };
    std::optional<Occasion> last;

    bool operator==(const InboxCursor&) const = default;

    Plan plan(const QList<InboxEntry>& entries, const Receipt& receipt, const QSet<QUuid>& known,
              const QSet<QString>& legacy, const QDateTime& now);
    /// The ids the caller knows after applying: those the applied changes
    /// added do not count as a change at the next planning.
    void settle(const QSet<QUuid>& known);
};

} // namespace kelvast::tasks::WorkbenchExchange
