#pragma once

// The phone's inbox files of the workbench exchange: one signed JSON file
// per batch of changes in ".kelvast/werkbank-inbox" below the library. The
// phone writes and removes them (`writeInbox`, `removeInbox`, here for the
// tests and the companion); the computer only reads the folder
// (`inboxEntries`) and never changes a file in it.
//
// A file of version 2 carries its changes as "payload" bytes (the exchange
// encoding of the change list) with the HMAC of exactly those bytes under
// the exchange key as "signature"; only such a file whose signature checks
// out under this computer's pairing key is trusted. Version 1 files (no
// signature) are still read but never trusted.
//
// The reading is bounded whatever lies in the folder: at most
// `maxInboxExamined` names are opened, at most `maxInboxScan` files read,
// each of at most `maxInboxBytes` (size asked on the open descriptor before
// reading), and at most `maxInboxFiles` trusted and as many untrusted
// entries returned. Device names come from outside: control and format
// characters are dropped and the name is cut to `maxDeviceCharacters`.

#include "tasks/WorkbenchExchangeChange.h"
#include "tasks/WorkbenchExchangeForm.h"
#include "tasks/WorkbenchExchangePairing.h"

#include "core/KelvastError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast::tasks::WorkbenchExchange {

/// The version of a signed inbox file, the form that is written.
inline constexpr qint64 inboxVersion = 2;
/// The earlier unsigned form, still read, never trusted.
inline constexpr qint64 unsignedInboxVersion = 1;
/// The largest inbox file that is read, in bytes (not 1 MiB).
inline constexpr qint64 maxInboxBytes = maxInboxFileBytes;
/// The reading stops once this many trusted entries are collected; at most
/// this many untrusted entries are returned.
inline constexpr qsizetype maxInboxFiles = 200;
/// The reading stops once this many files have been read.
inline constexpr qsizetype maxInboxScan = maxInboxFilesPerRead;
/// The reading stops once this many names have been examined (opened and
/// their size asked), read or not: a folder full of oversized, unreadable or
/// special entries costs no more than this.
inline constexpr qsizetype maxInboxExamined = 10'000;
/// The longest device name an entry carries, in user-perceived characters.
inline constexpr qsizetype maxDeviceCharacters = 64;

/// The content of one inbox file.
struct InboxFile {
    qint64 version = inboxVersion;
    std::optional<QString> device;
    /// The changes of a version 1 file; not written in version 2.
    std::optional<QList<InboxChange>> changes;
    /// Version 2: the signed bytes, a JSON array of inbox changes.
    std::optional<QByteArray> payload;
    /// Version 2: the payload signature of `payload` (32 bytes).
    std::optional<QByteArray> signature;

    bool operator==(const InboxFile&) const = default;

    /// The exchange form ("changes", "device", "payload", "signature",
    /// "version", the optional ones only when present).
    QByteArray encode() const;
    /// Throws DecodingError for anything but an object with an integer
    /// "version" whose other known keys, when present, have their types.
    static InboxFile decode(const QByteArray& bytes);
};

/// One inbox file as the computer read it.
struct InboxEntry {
    /// The file name inside the inbox folder.
    QString name;
    /// The name, "#" and the lowercase hex QuickXorHash of the file's bytes:
    /// a file rewritten under the same name is another entry.
    QString id;
    /// The writing device's name (cleaned, see `deviceName`).
    QString device;
    /// The file's changes, in file order.
    QList<InboxChange> changes;
    /// A version 2 file whose signature is valid under the reader's key.
    bool trusted = false;

    bool operator==(const InboxEntry&) const = default;
};

size_t qHash(const InboxEntry& entry, size_t seed = 0) noexcept;

/// A name `writeInbox` or `removeInbox` refuses.
class InvalidName : public ErrorBase<InvalidName> {
public:
    explicit InvalidName(QString name) : name(std::move(name)) {}
    QString message() const override;
    QString name;
};

/// The entry id of the bytes of a file named `name`.
QString inboxEntryID(const QString& name, const QByteArray& bytes);

/// The device name an entry shows: the file's "device" when it has one,
/// else the file name without ".json" up to its last "-" (the whole of it
/// without "-"); control and format characters (bidirectional controls
/// among them) dropped, then cut to `maxDeviceCharacters`.
QString deviceName(const std::optional<QString>& device, const QString& fileName);

/// The entry of one file's bytes, absent when they give none: not an inbox
/// file, version 2 without payload or signature or with a payload that is no
/// list of changes, version 1 without changes, any other version. Trusted
/// only for version 2 with a key under which the signature is valid.
std::optional<InboxEntry> inboxEntry(const QString& name, const QByteArray& bytes,
                                     const std::optional<PairingKey>& key);

/// Writes the changes as a signed inbox file under `name`, atomically
/// (replacing one of that name), creating the inbox folder when missing.
/// Returns the entry id `inboxEntries` gives the file. Throws InvalidName
/// before touching the disk, else SafeReader::Refused or PosixError.
QString writeInbox(const QList<InboxChange>& changes, const QString& name, const std::optional<QString>& device,
                   const PairingKey& key, const QString& library);

/// Removes the inbox file `name` when it is there. Throws InvalidName before
/// touching the disk, else SafeReader::Refused or PosixError.
void removeInbox(const QString& name, const QString& library);

/// The inbox entries: ".json" names not beginning with ".", those beginning
/// with "iphone-" first, each group in plain string order; trusted entries
/// up to `maxInboxFiles` and as many untrusted ones, in that walk order.
/// Never throws and never changes a file.
QList<InboxEntry> inboxEntries(const QString& library, const std::optional<PairingKey>& key);

} // namespace kelvast::tasks::WorkbenchExchange
