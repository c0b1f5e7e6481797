#pragma once

// The cleanup engine's records: one planned step (`Action`), what became of
// it (`Done`, `Skipped`) and the result of one cleanup run (`Outcome`), with
// their stored JSON form. Cleanup protocols are written in this form and
// read back months later to undo a cleanup, so the form is fixed: exactly
// the field names as keys, optional fields left out when absent, nothing
// guessed while reading. Also the small pure helpers several organize steps
// share, and the byte count of a folder.

#include "core/Json.h"
#include "library/OrganizeJunk.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTypeInfo>

#include <optional>

namespace kelvast::OrganizeCleanup {

/// The item's path below `root` without a leading "/" (both made absolute
/// and cleaned first). An item and a root of which one is written with a
/// leading "/private" and the other without still meet ("/private/var/x/a"
/// below "/var/x" is "a", and "/tmp/x/a" below "/private/tmp/x" too). The
/// item's own path without its leading "/" when it does not lie below root.
QString relativePath(const QString& item, const QString& root);

/// The lower-cased stems that belong to one recording, the original stems
/// of a proxy: the stem itself; for "lrv_…" also "vid_…" with "_01_" read
/// as "_00_" and unchanged; for "gl…" also "gx…" and "gh…" (proxies and
/// their clips).
QSet<QString> stemVariants(const QString& stem);

/// Adds two byte or file counts, stopping at the ends of the 64-bit range
/// (saturatingAdd), never wrapping. Real sizes never come near them, but the
/// counts also come from protocols and journals read from disk, which may
/// hold any number: such a sum stops at the end in every build.
qint64 addSizes(qint64 a, qint64 b);

// The records hold only relocatable members (Qt's strings and lists,
// std::optional of them, plain values), so lists of them grow by moving
// bytes.

/// One planned step, described by absolute root paths and relative paths so
/// that it can be checked again right before it runs, and stored.
struct Action {
    enum class Kind {
        /// Put a junk item in the trash.
        trash,
        /// Put one copy of a byte-identical duplicate in the trash; `keep` stays.
        trashDuplicate,
        /// Move an item within its root, or merge a folder into an existing one.
        move,
        /// Copy camera originals to another drive, verified; the source stays.
        copy,
        /// Copy to another drive, verified, then put the source in the trash.
        transfer,
        /// Write a note file into a library folder that stays only in OneDrive.
        note,
    };

    Kind kind = Kind::trash;
    /// Absolute path of the root the item lies in.
    QString place;
    /// Relative to `place`, "/" between components, no leading "/".
    QString path;
    /// Below `place` for a move, below `targetPlace` for copy and transfer.
    std::optional<QString> target;
    /// trashDuplicate: the copy that stays, relative to `keepPlace`.
    std::optional<QString> keep;
    /// trashDuplicate: the root of `keep`; absent means `place`.
    std::optional<QString> keepPlace;
    /// copy, transfer: the destination root.
    std::optional<QString> targetPlace;
    /// trash: the kind of junk the item was found as.
    std::optional<OrganizeJunk::Kind> junk;
    /// The size the step concerns.
    qint64 bytes = 0;
    /// copy: originals of the source that are not copied (held already).
    std::optional<QStringList> except;
    /// move: the target folder may exist and the source joins it; only a present true counts.
    std::optional<bool> merges;
    /// Merging move: a file whose twin lies at the target goes to the trash; only a present true counts.
    std::optional<bool> sameToTrash;
    /// note: the whole text of the note file.
    std::optional<QString> note;
    /// copy, transfer: the volume identity (`VolumeCheck::identityOf`) of
    /// `targetPlace` when the step was planned. The step runs only while
    /// the drive folder still lies on that volume; without one it never runs.
    std::optional<QString> targetVolume;

    /// Kind raw value, "|", place, "|", path.
    QString id() const;

    bool operator==(const Action&) const = default;

    Json toJson() const;
    /// Throws DecodingError for a missing required key, a wrongly typed
    /// value, an unknown kind or junk name.
    static Action fromJson(const Json& value);
};

/// The raw value: the case name ("trash", "trashDuplicate", …).
QString toString(Action::Kind kind);
/// Exactly the raw values; absent for any other text.
std::optional<Action::Kind> kindFromString(const QString& rawValue);
inline size_t qHash(Action::Kind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}
size_t qHash(const Action& action, size_t seed = 0);

} // namespace kelvast::OrganizeCleanup

Q_DECLARE_TYPEINFO(kelvast::OrganizeCleanup::Action, Q_RELOCATABLE_TYPE);

namespace kelvast::OrganizeCleanup {

/// One carried-out step.
struct Done {
    Action action;
    /// Absolute path of the item before the step.
    QString original;
    /// Absolute path after it: the new place, the place in the trash, the
    /// destination folder of a copy, the note file.
    QString now;
    /// copy: number of files copied.
    std::optional<qint64> files;
    /// copy: the files written, relative to `now`.
    std::optional<QStringList> copied;
    /// copy: the copied originals, relative to `original`, in the order of `copied`.
    std::optional<QStringList> sources;
    /// transfer: the verified copy on the other drive.
    std::optional<QString> copy;
    /// note, move: the folders the step created, outermost first (an undo
    /// removes those that are empty again).
    std::optional<QStringList> created;

    bool operator==(const Done&) const = default;

    Json toJson() const;
    static Done fromJson(const Json& value);
};

size_t qHash(const Done& done, size_t seed = 0);

} // namespace kelvast::OrganizeCleanup

Q_DECLARE_TYPEINFO(kelvast::OrganizeCleanup::Done, Q_RELOCATABLE_TYPE);

namespace kelvast::OrganizeCleanup {

/// A step that was left out, with the German sentence that says why.
struct Skipped {
    Action action;
    QString reason;

    bool operator==(const Skipped&) const = default;

    Json toJson() const;
    static Skipped fromJson(const Json& value);
};

size_t qHash(const Skipped& skipped, size_t seed = 0);

} // namespace kelvast::OrganizeCleanup

Q_DECLARE_TYPEINFO(kelvast::OrganizeCleanup::Skipped, Q_RELOCATABLE_TYPE);

namespace kelvast::OrganizeCleanup {

/// The result of one cleanup run.
struct Outcome {
    /// When the run started.
    QDateTime date;
    /// In the order they happened.
    QList<Done> done;
    /// In the order they were met.
    QList<Skipped> skipped;

    /// Appends the other outcome's steps, keeping their order; the date stays.
    void add(const Outcome& other);
    /// The bytes of the done steps other than moves and transfers.
    qint64 bytes() const;

    bool operator==(const Outcome&) const = default;

    /// The stored form: `date` as ISO-8601 in UTC, whole seconds.
    Json toJson() const;
    static Outcome fromJson(const Json& value);
};

size_t qHash(const Outcome& outcome, size_t seed = 0);

/// The junk kinds a trash step may ever remove. Duplicates leave only
/// through trashDuplicate steps; copies on the Mac are never trash.
const QSet<OrganizeJunk::Kind>& trashableJunk();

} // namespace kelvast::OrganizeCleanup

namespace kelvast {

/// The total size of the regular files below a folder, hidden entries and
/// package contents included. Links are not followed and add 0, as do
/// folders and anything else without a file size. After `limit` entries the
/// walk stops with the sum so far; a folder that cannot be opened gives 0.
/// Reads only; never throws.
qint64 folderBytes(const QString& folder, qint64 limit = 200'000);

} // namespace kelvast
