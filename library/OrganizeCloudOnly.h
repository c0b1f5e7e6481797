#pragma once

// Folders whose recordings stay only in OneDrive: which organize group a
// OneDrive path belongs to, which library folder such a group belongs in,
// and the note that marks that library folder ("Nur in OneDrive.txt"):
// its text, its cleanup action, and the check, writing and undo of that
// action. All but `writeNote` and `undoNote` are pure; everything is safe
// on any thread, and those two block on the disk.

#include "library/OrganizeCleanup.h"
#include "library/OrganizeCleanupExecution.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::OrganizeCloudOnly {

/// The file name of the note in a library folder whose recordings stay only
/// in OneDrive: "Nur in OneDrive.txt".
QString noteName();

/// One library folder that gets a note.
struct Note {
    /// The library folder, relative to the library root ("/" between parts).
    QString place;
    /// The same folder in the drive (mirror folder + "/" + place), as shown.
    QString cloudPath;
    /// The drive folder the recordings still lie in until they are moved to
    /// `cloudPath`; absent when they lie there already.
    std::optional<QString> from;
    qint64 files = 0;
    qint64 bytes = 0;

    bool operator==(const Note&) const = default;
};

size_t qHash(const Note& note, size_t seed = 0);

/// The organize group folder of a file below the mirror (or library) root:
/// the file's folders (its name dropped), of which the first three when the
/// first is "projekte" (in any letter case), the first two when the first
/// is a year folder, or three when the second of those is a collecting
/// folder ("Import", "Unsortiert", …). Absent for any other first folder,
/// for a file without folders and when there are fewer folders than needed.
/// The parts are kept as written.
std::optional<QString> group(const QString& path);

/// The library folder where a group of OneDrive-only files belongs: `folder`
/// (a result of group()), the paths of its files and the library's group
/// folders. A library folder equal to `folder` (compared case-folded and
/// composed) is the answer as the library writes it; otherwise a library
/// folder with the same cleaned name in the same area (adventure, project,
/// material), narrowed by its first two parts; otherwise the place the
/// organize layout gives such a folder (a library folder equal to that
/// proposal again as the library writes it). Absent only for a folder of
/// fewer than two parts.
std::optional<QString> place(const QString& folder, const QStringList& files, const QStringList& library);

/// The library's group folders read once (parts, identities, areas) for
/// many place() calls: each call then looks its folder up instead of
/// reading every library folder again.
class LibraryGroups {
public:
    explicit LibraryGroups(const QStringList& folders);

    struct Folder {
        QString path;
        QStringList parts;
    };
    /// The first folder, in the given order, whose parts joined have the
    /// identity `identity`.
    const QString* withIdentity(const QString& identity) const;
    /// The folders whose cleaned last part has the identity `identity`, in
    /// the given order.
    QList<const Folder*> named(const QString& identity) const;

private:
    QList<Folder> m_folders;
    QHash<QString, qsizetype> m_byIdentity;
    QHash<QString, QList<qsizetype>> m_byName;
};

/// place() with the library's group folders read before.
std::optional<QString> place(const QString& folder, const QStringList& files, const LibraryGroups& library);

/// The largest note, in UTF-8 bytes, that is written or taken back.
inline constexpr qint64 kMaxNoteBytes = 65'536;

/// The note's text, lines joined by a line feed and ending with one; the
/// day of `date` in this computer's time zone.
QString text(const Note& note, const QDateTime& date);

/// The cleanup action that writes the note below the absolute library
/// root `library`: kind `note`, the note's place + "/" + noteName() as the
/// path, text(note, date) as its text, 0 bytes.
OrganizeCleanup::Action action(const Note& note, const QString& library, const QDateTime& date);

/// Why the note action must not run now; absent when it may. `root` is the
/// action's place resolved (the cleanup's general check found it). Refuses
/// a note without text or above kMaxNoteBytes, a path that does not end in
/// a folder and noteName(), a link or file on the way, a way that leads
/// out of the root, and anything at all lying at the note's path. Only
/// reads the disk.
std::optional<QString> checkNote(const OrganizeCleanup::Action& action, const QString& root);

/// Writes the note: the missing folders of its path one level at a time,
/// then the file, created new (never over anything) and put on the medium
/// with its folder. Returns the folders it created, outermost first. Throws
/// OperationError; a failed write leaves none of the created folders
/// behind that are empty again.
QStringList writeNote(const OrganizeCleanup::Action& action);

/// Takes a written note back (the record `done` of its step): the note goes
/// to the trash while it holds exactly the text written, then the created
/// folders that are empty again, innermost first. Answers "Die Notiz wurde
/// geändert und bleibt." for a note changed or replaced since, the trash's
/// sentence when it failed; absent when undone or nothing is left to undo.
/// The hook `OrganizeCleanup::undo` takes for notes.
std::optional<QString> undoNote(const OrganizeCleanup::Done& done, const OrganizeCleanup::TrashOperation& trash);

/// undoNote() with `trash` bound, in the form `OrganizeCleanup::undo` takes.
OrganizeCleanup::NoteUndo noteUndo(const OrganizeCleanup::TrashOperation& trash);

} // namespace kelvast::OrganizeCloudOnly
