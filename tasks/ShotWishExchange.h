#pragma once

// The shot wishes on the phone companion. The computer writes one sheet of
// all open wishes, ".kelvast/shotwuensche.json" in the library folder; the
// phone leaves small inbox files in ".kelvast/shotwuensche-inbox", each
// listing the wishes it ticked and when. Both use the exchange's JSON form
// (sorted keys, upper-case UUIDs, dates in UTC with whole seconds; dates
// read with "Z" or an offset, never with a fraction) and are read strictly:
// a missing or wrongly typed required key makes the whole file unreadable.
//
// Files come from another device, so they are read through the safe reader:
// only regular files below the library (never through a link), the sheet up
// to `maxSheetBytes`, an inbox file up to `maxInboxFileBytes`, and at most
// `maxInboxFilesPerRead` inbox files per reading. Writes never follow a link
// standing in for the exchange folder and replace the file atomically.
//
// The phone's ticks are not signed: a forged tick only marks a wish
// fulfilled, which reopening undoes.

#include "tasks/ShotRequest.h"
#include "tasks/WorkbenchExchangeForm.h"

#include "core/KelvastError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace kelvast::tasks::ShotWishExchange {

/// The sheet, relative to the library folder.
inline constexpr char sheetPath[] = ".kelvast/shotwuensche.json";
/// The phone's inbox files, relative to the library folder.
inline constexpr char inboxFolder[] = ".kelvast/shotwuensche-inbox";
/// The version of the sheet and of an inbox file: the only one written and read.
inline constexpr qint64 version = 1;
inline constexpr qint64 maxSheetBytes = WorkbenchExchange::maxSheetBytes;
inline constexpr qint64 maxInboxFileBytes = WorkbenchExchange::maxInboxFileBytes;
inline constexpr qsizetype maxInboxFilesPerRead = WorkbenchExchange::maxInboxFilesPerRead;

/// The input for one wish of the sheet.
struct Source {
    ShotRequest request;
    /// The wish's team project; absent for a personal wish.
    std::optional<QString> project;
    /// Passed to the sheet unchanged.
    QStringList waiting;

    Source() = default;
    Source(ShotRequest request, std::optional<QString> project, QStringList waiting = {});
};

/// One wish on the sheet.
struct Wish {
    QUuid id;
    QString text;
    std::optional<QString> place;
    std::optional<QString> adventureID;
    QString requestedBy;
    QDateTime created;
    std::optional<QString> project;
    QStringList waiting;

    bool operator==(const Wish&) const = default;
};

size_t qHash(const Wish& wish, size_t seed = 0) noexcept;

struct Sheet {
    qint64 version = ShotWishExchange::version;
    /// When the sheet was built.
    QDateTime writtenAt;
    /// Oldest wish first.
    QList<Wish> wishes;

    Sheet() = default;
    Sheet(QDateTime writtenAt, QList<Wish> wishes);

    bool operator==(const Sheet&) const = default;

    /// The file's bytes.
    QByteArray encode() const;
    /// Reads the file's bytes; throws DecodingError for anything unusable.
    /// The version is not checked.
    static Sheet decode(const QByteArray& bytes);
};

size_t qHash(const Sheet& sheet, size_t seed = 0) noexcept;

/// The content of one inbox file.
struct InboxFile {
    qint64 version = ShotWishExchange::version;
    /// The UUID text of each ticked wish → the time of the tick.
    QMap<QString, QDateTime> fulfilled;

    bool operator==(const InboxFile&) const = default;

    QByteArray encode() const;
    /// Throws DecodingError for anything unusable; the version is not checked.
    static InboxFile decode(const QByteArray& bytes);
};

/// One inbox file as read.
struct InboxEntry {
    QString name;
    /// The name, "#" and the lower-case hex QuickXorHash of the file's
    /// bytes: a rewritten file is a new entry.
    QString id;
    QMap<QUuid, QDateTime> fulfilled;

    bool operator==(const InboxEntry&) const = default;
};

size_t qHash(const InboxEntry& entry, size_t seed = 0) noexcept;

/// A name `writeInbox` does not write a file under.
class InvalidName : public ErrorBase<InvalidName> {
public:
    explicit InvalidName(QString name) : name(std::move(name)) {}
    QString message() const override;
    QString name;
};

/// What the unapplied inbox entries ask for.
struct Marks {
    /// Each ticked wish with its earliest tick.
    QMap<QUuid, QDateTime> marks;
    /// The ids of the entries merged (also those without ticks).
    QSet<QString> entryIDs;

    bool operator==(const Marks&) const = default;
};

/// The sheet of the open wishes among `sources`, by creation time, equal
/// times by text (plain string order).
Sheet sheet(const QList<Source>& sources, const QDateTime& at);

/// Writes the sheet unless the file already holds a version-1 sheet with
/// the same wishes (its older `writtenAt` then stays); returns whether it
/// wrote. An unreadable or foreign file is replaced. Throws PosixError or
/// SafeReader::Refused when the folder or file cannot be written; the old
/// file then stays as it was.
bool writeSheet(const Sheet& sheet, const QString& library);

/// The version-1 sheet in the library; absent for a missing, refused,
/// oversized, unreadable or foreign file. Never throws.
std::optional<Sheet> readSheet(const QString& library);

/// The name of an inbox file written by `device` at `at`.
QString inboxName(const QString& device, const QDateTime& at);

/// Writes an inbox file of version 1 under `name`, replacing one of that
/// name. Throws InvalidName before touching the disk, else PosixError or
/// SafeReader::Refused.
void writeInbox(const QMap<QUuid, QDateTime>& fulfilled, const QString& name, const QString& library);

/// The entry of one inbox file's bytes; absent for bytes that are no
/// version-1 inbox file. Keys that are no UUID are dropped.
std::optional<InboxEntry> inboxEntry(const QString& name, const QByteArray& bytes);

/// The readable version-1 inbox files, in name order (plain string order):
/// ".json" names not beginning with ".", the first `maxInboxFilesPerRead`
/// of them. Keys that are no UUID are dropped. Never throws.
QList<InboxEntry> inboxEntries(const QString& library);

/// Merges the entries whose id is not in `applied`.
Marks marksToApply(const QList<InboxEntry>& entries, const QSet<QString>& applied);

/// The wishes of the sheet not in `checked`, in sheet order.
QList<Wish> open(const Sheet& sheet, const QSet<QUuid>& checked);
/// The wishes of the sheet in `checked`, in sheet order.
QList<Wish> checked(const Sheet& sheet, const QSet<QUuid>& checkedIDs);

} // namespace kelvast::tasks::ShotWishExchange
