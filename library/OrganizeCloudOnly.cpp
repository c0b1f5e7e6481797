/*
 * Finds the library folder that stands for a folder whose pictures lie only in OneDrive, and
 * handles the note file placed there. `group` cuts a file path down to its folder, and `place`
 * looks for that folder in a `LibraryGroups` index or proposes a new path. `action` puts the
 * note's text and path into a cleanup action. The cleanup run then calls `checkNote` and
 * `writeNote` in that order, and the folders that `writeNote` returns go into the done record from
 * which `undoNote` works. Names are compared through `identity`, while results keep the library's
 * own spelling.
 */
#include "library/OrganizeCloudOnly.h"

#include "core/GermanFormat.h"
#include "core/RelativePath.h"
#include "files/Posix.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeKind.h"
#include "library/OrganizeLibrary.h"

#include <QFile>
#include <QHashFunctions>
#include <QTimeZone>

#include <algorithm>

namespace kelvast::OrganizeCloudOnly {

namespace detail_OrganizeCloudOnly {

// Compared directly with results of `identity`, so the text has to stand in the form that
// `identity` produces.
const QString& projekteIdentity()
{
    static const QString text = QStringLiteral("projekte");
    return text;
}

const QString& materialIdentity()
{
    static const QString text = QStringLiteral("material");
    return text;
}

QString identity(const QString& text)
{
    return RelativePath::identity(text);
}

QStringList parts(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool isProjekte(QStringView part)
{
    // Plain ASCII folds to its lower case; anything else goes through the
    // full rule.
    const bool ascii = std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return part.compare(QLatin1String("projekte"), Qt::CaseInsensitive) == 0;
    return identity(part.toString()) == projekteIdentity();
}

/// The area of a library folder by its parts alone.
OrganizeLibrary::Role areaOfPath(const QStringList& parts)
{
    // "Projekte/Material/X" is material, "Projekte/2023/X" is project, and a path that does not
    // start with Projekte is adventure, whatever it holds.
    if (parts.isEmpty() || !isProjekte(parts.first()))
        return OrganizeLibrary::Role::adventure;
    if (parts.size() == 1)
        return OrganizeLibrary::Role::project;
    return identity(parts.at(1)) == materialIdentity() ? OrganizeLibrary::Role::material
                                                       : OrganizeLibrary::Role::project;
}

} // namespace detail_OrganizeCloudOnly

QString noteName()
{
    return QStringLiteral("Nur in OneDrive.txt");
}

size_t qHash(const Note& note, size_t seed)
{
    // Whether `from` is set is hashed separately, so that an absent value and an empty string
    // differ.
    return qHashMulti(seed, note.place, note.cloudPath, note.from.value_or(QString()), note.from.has_value(),
                      note.files, note.bytes);
}

std::optional<QString> group(const QString& path)
{
    using namespace detail_OrganizeCloudOnly;
    // Called for every file of a library and its mirror: views, no copies.
    const QList<QStringView> pieces = QStringView(path).split(u'/', Qt::SkipEmptyParts);
    const qsizetype folders = pieces.size() - 1; // the file name dropped
    // An empty path gives -1 and leaves here, before `first()` would be called on an empty list.
    if (folders < 1)
        return std::nullopt;
    qsizetype depth = 0;
    // For a year folder Y, "Y/A/B/x.jpg" gives "Y/A", or "Y/A/B" when A is a container.
    // "Projekte/A/B/x.jpg" gives "Projekte/A/B". The count is tested first because `at(1)` could
    // otherwise be the file name.
    if (OrganizeLibrary::isYearFolder(pieces.first()))
        depth = folders >= 2 && OrganizeLibrary::isContainer(pieces.at(1).toString()) ? 3 : 2;
    else if (isProjekte(pieces.first()))
        depth = 3;
    else
        return std::nullopt;
    // A file that lies higher than the group's depth belongs to no group: "Projekte/A/x.jpg" has
    // two folders where three are needed.
    if (folders < depth)
        return std::nullopt;
    // Joined anew from the pieces, so doubled or leading slashes are gone from the result.
    QString result = pieces.first().toString();
    for (qsizetype i = 1; i < depth; ++i) {
        result += QLatin1Char('/');
        result += pieces.at(i);
    }
    return result;
}

// Builds two indexes over one list: the whole path by identity, and the cleaned last name by
// identity. Both hold positions in `m_folders`, which stay right while the list grows.
LibraryGroups::LibraryGroups(const QStringList& folders)
{
    using namespace detail_OrganizeCloudOnly;
    m_folders.reserve(folders.size());
    for (const QString& path : folders) {
        const qsizetype index = m_folders.size();
        m_folders.append({path, parts(path)});
        const QStringList& folderParts = m_folders.last().parts;
        // Of two folders of one identity the first answers.
        const QString joined = identity(folderParts.join(QLatin1Char('/')));
        if (!m_byIdentity.contains(joined))
            m_byIdentity.insert(joined, index);
        // Several folders may share a cleaned name, so all positions are kept, in the order of the
        // input; `place` chooses between them.
        if (!folderParts.isEmpty())
            m_byName[identity(OrganizeLibrary::clean(folderParts.last()))].append(index);
    }
}

// The pointer leads into `m_folders` and is valid only as long as this object lives unchanged;
// null means no such folder.
const QString* LibraryGroups::withIdentity(const QString& identity) const
{
    const auto found = m_byIdentity.constFind(identity);
    return found == m_byIdentity.cend() ? nullptr : &m_folders.at(*found).path;
}

// The pointers have the same lifetime as those of `withIdentity`. An unknown name gives an empty
// list.
QList<const LibraryGroups::Folder*> LibraryGroups::named(const QString& identity) const
{
    QList<const Folder*> result;
    for (const qsizetype index : m_byName.value(identity))
        result.append(&m_folders.at(index));
    return result;
}

std::optional<QString> place(const QString& folder, const QStringList& files, const QStringList& library)
{
    // Builds the index for this one call. To place many folders against one library, build a
    // `LibraryGroups` once and use the other overload.
    return place(folder, files, LibraryGroups(library));
}

// Narrows down in steps: the same path, a single folder of the same cleaned name, then those of
// the same area, then those with the same anchor. If no step leaves exactly one, it proposes a
// path. Only a folder with fewer than two parts gets no answer.
std::optional<QString> place(const QString& folder, const QStringList& files, const LibraryGroups& library)
{
    using namespace detail_OrganizeCloudOnly;
    using Candidate = LibraryGroups::Folder;
    using OrganizeLibrary::Role;
    const QStringList own = parts(folder);
    if (own.size() < 2)
        return std::nullopt;
    const QString joined = own.join(QLatin1Char('/'));
    if (const QString* same = library.withIdentity(identity(joined)))
        return *same;

    const bool isProject = isProjekte(own.first());
    Role area = Role::adventure;
    if (isProject) {
        area = areaOfPath(own);
    } else {
        // Outside Projekte the path does not tell the area, so the files decide it through an
        // inventory built from their names, with sizes of 0. Without an entry for this folder the
        // area stays adventure.
        OrganizeLibrary::Inventory inventory;
        for (const QString& file : files) {
            const QStringList fileParts = parts(file);
            if (fileParts.isEmpty())
                continue;
            inventory.add(file, 0, organizekind::classify(fileParts.last(), false));
        }
        if (const auto entry = inventory.folders.constFind(joined); entry != inventory.folders.cend())
            area = OrganizeLibrary::role(*entry, inventory);
    }

    const QString name = OrganizeLibrary::clean(own.last());
    const QString nameIdentity = identity(name);
    QList<Candidate> candidates;
    // A folder under Projekte is matched only with folders under Projekte; any other folder may
    // match in both parts of the library.
    for (const Candidate* candidate : library.named(nameIdentity))
        if (!isProject || areaOfPath(candidate->parts) != Role::adventure)
            candidates.append(*candidate);

    std::optional<QString> picked;
    // A single folder of that name wins even if its area differs; the area only decides between
    // several.
    if (candidates.size() == 1) {
        picked = candidates.first().path;
    } else if (!candidates.isEmpty()) {
        QList<Candidate> sameArea;
        for (const Candidate& candidate : candidates)
            if (areaOfPath(candidate.parts) == area)
                sameArea.append(candidate);
        // No candidate of the wanted area: the anchor then decides among all of them.
        if (sameArea.isEmpty())
            sameArea = candidates;
        if (sameArea.size() == 1) {
            picked = sameArea.first().path;
        } else {
            // The anchor is the part after Projekte, or else the first part. It is sought in the
            // first two parts of a candidate, so "2023" from "2023/Tour/Alpen" also finds
            // "Projekte/2023/Alpen".
            const QString anchor = identity(isProject ? own.at(1) : own.first());
            QList<Candidate> anchored;
            for (const Candidate& candidate : sameArea) {
                const qsizetype count = std::min<qsizetype>(2, candidate.parts.size());
                for (qsizetype i = 0; i < count; ++i)
                    if (identity(candidate.parts.at(i)) == anchor) {
                        anchored.append(candidate);
                        break;
                    }
            }
            // Several anchored folders are as undecided as none, so the choice is left to the
            // proposal below.
            if (anchored.size() == 1)
                picked = anchored.first().path;
        }
    }
    if (picked)
        return picked;

    QString proposal;
    // A Projekte path is kept whole; otherwise the middle parts drop out. "2023/Tour/Alpen"
    // becomes "2023/Alpen" as an adventure, "Projekte/2023/Alpen" as a project and
    // "Projekte/Material/Alpen" in the remaining case.
    if (isProject)
        proposal = joined;
    else if (area == Role::adventure)
        proposal = own.first() + QLatin1Char('/') + name;
    else if (area == Role::project)
        proposal = QStringLiteral("Projekte/") + own.first() + QLatin1Char('/') + name;
    else
        proposal = QStringLiteral("Projekte/Material/") + name;
    // The proposal can differ from the path looked up at the start, so it is looked up as well; an
    // existing folder answers in its own spelling.
    if (const QString* existing = library.withIdentity(identity(proposal)))
        return *existing;
    return proposal;
}

namespace detail_OrganizeCloudOnly {

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// Removes the folders of `created` that are empty again, innermost first;
// a folder that holds anything stays (rmdir refuses it).
void removeEmptied(const QStringList& created)
{
    for (auto it = created.crbegin(); it != created.crend(); ++it)
        posix::unlinkat(AT_FDCWD, nativePath(*it).constData(), AT_REMOVEDIR);
}

// Creates the note file `path` with `bytes`, new, on the medium with its
// folder. Returns 0 or the errno of the failing step; a file it created
// and could not finish is removed again.
int writeNew(const QString& path, const QByteArray& bytes)
{
    const QByteArray file = nativePath(path);
    // `O_EXCL` makes the call fail if something has appeared at the path since `checkNote`. That
    // file is neither overwritten nor removed, because the function returns before the unlink
    // below.
    const int fd = posix::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    int error = 0;
    if (posix::writeAll(fd, bytes.constData(), size_t(bytes.size())) < 0 || posix::fsync(fd) != 0)
        error = errno;
    // The descriptor is closed after a failed write too, but the first error is the one reported.
    if (posix::close(fd) != 0 && error == 0)
        error = errno;
    // The file's own `fsync` does not cover its name in the folder, so the folder is flushed as
    // well.
    if (error == 0 && posix::fsyncParentFolder(file.constData()) != 0)
        error = errno;
    if (error != 0)
        posix::unlink(file.constData());
    return error;
}

} // namespace detail_OrganizeCloudOnly

QString text(const Note& note, const QDateTime& date)
{
    const QString count =
        note.files == 1 ? QStringLiteral("1 Datei") : GermanFormat::number(note.files) + QStringLiteral(" Dateien");
    QStringList lines{
        QStringLiteral("Nur in OneDrive"),
        QString(),
        QStringLiteral("Die Aufnahmen dieses Ordners liegen nur in OneDrive, nicht auf dieser Platte."),
        QString(),
        QStringLiteral("OneDrive: ") + note.cloudPath,
        count + QStringLiteral(", ") + GermanFormat::bytes(note.bytes),
        QStringLiteral("Stand: ") + GermanFormat::dayYear(date, QTimeZone::systemTimeZone()),
    };
    if (note.from) {
        lines.append(QString());
        lines.append(
            QStringLiteral("Ordnen zieht sie in OneDrive an diesen Platz. Bis das durch ist, liegen sie noch unter ")
            + *note.from + QLatin1Char('.'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

OrganizeCleanup::Action action(const Note& note, const QString& library, const QDateTime& date)
{
    OrganizeCleanup::Action result;
    result.kind = OrganizeCleanup::Action::Kind::note;
    result.place = library;
    result.path = note.place + QLatin1Char('/') + noteName();
    // The finished text travels in the action. `undoNote` compares the file with it, and a text
    // built again on another day would carry another date and no longer match.
    result.note = text(note, date);
    result.bytes = 0;
    return result;
}

// `root` is the resolved form of `action.place`, as `check` passes it. Returns the German reason
// for a refusal, or nothing when the note may be written.
std::optional<QString> checkNote(const OrganizeCleanup::Action& action, const QString& root)
{
    using namespace OrganizeCleanup;
    // The limit counts UTF-8 bytes, not characters, and is the one `undoNote` applies when it
    // reads the file back.
    if (!action.note || action.note->isEmpty() || action.note->toUtf8().size() > kMaxNoteBytes)
        return QStringLiteral("Die Notiz hat keinen Text.");
    const QStringList parts = action.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // At least one folder must precede the file name, so a note cannot lie directly in the place.
    if (parts.size() < 2 || parts.last() != noteName())
        return QStringLiteral("Ist keine Notiz von Ordnen.");
    QString current = action.place;
    QString deepest = current;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        current = appended(current, parts.at(i));
        const std::optional<Attributes> attributes = ownAttributes(current);
        if (!attributes)
            break; // missing from here on: the note's writing creates the rest
        if (attributes->isLink)
            return QStringLiteral("Das Ziel führt über eine Verknüpfung.");
        if (!attributes->isFolder)
            return QStringLiteral("Am Ziel liegt eine Datei.");
        deepest = current;
    }
    // Folders still to be created cannot be resolved, so the deepest existing one stands for the
    // path. If "2023" exists and "2023/Alpen" does not, "2023" is resolved. The root itself is
    // allowed, for the case that all of the folders are missing.
    const std::optional<QString> reached = existingResolved(deepest);
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!reached || (*reached != root && !reached->startsWith(prefix)))
        return QStringLiteral("Das Ziel zeigt aus dem Ort heraus.");
    if (ownAttributes(appended(action.place, action.path)))
        return QStringLiteral("Am Ziel liegt schon etwas.");
    return std::nullopt;
}

// Expects an action that `checkNote` has accepted. Returns the folders it made, outermost first,
// and throws if a step fails, after taking back what it created.
QStringList writeNote(const OrganizeCleanup::Action& action)
{
    using namespace OrganizeCleanup;
    using namespace detail_OrganizeCloudOnly;
    const QStringList parts = action.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList created;
    QString current = action.place;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        current = appended(current, parts.at(i));
        // Folders that were there before stay out of `created`, so neither the cleanup here nor an
        // undo touches them.
        if (ownAttributes(current))
            continue;
        const QByteArray folder = nativePath(current);
        if (posix::mkdir(folder.constData(), 0755) != 0) {
            // No record of the step will name the folders made so far.
            const int error = errno;
            removeEmptied(created);
            throw OperationError::fromErrno(error);
        }
        // Added before the flush, so that a failing flush removes this folder too.
        created.append(current);
        if (posix::fsyncParentFolder(folder.constData()) != 0) {
            // Saved first, because the calls in `removeEmptied` can overwrite errno.
            const int error = errno;
            removeEmptied(created);
            throw OperationError::fromErrno(error);
        }
    }
    const QString file = appended(action.place, action.path);
    if (const int error = writeNew(file, action.note.value_or(QString()).toUtf8())) {
        removeEmptied(created);
        throw OperationError::fromErrno(error);
    }
    return created;
}

// Takes back a note only if the file still holds exactly the recorded text. A returned sentence
// means the note stayed, and then its folders are left alone as well.
std::optional<QString> undoNote(const OrganizeCleanup::Done& done, const OrganizeCleanup::TrashOperation& trash)
{
    using namespace OrganizeCleanup;
    using namespace detail_OrganizeCloudOnly;
    const QString changed = QStringLiteral("Die Notiz wurde geändert und bleibt.");
    struct stat info {};
    // If the note cannot be found any more, only the folders remain to be dealt with.
    if (posix::lstat(nativePath(done.now).constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode) || info.st_size > kMaxNoteBytes || !done.action.note)
            return changed;
        QByteArray bytes;
        if (posix::readRegularFile(nativePath(done.now).toStdString(), kMaxNoteBytes, bytes) != 0)
            return changed;
        if (QString::fromUtf8(bytes) != *done.action.note)
            return changed;
        try {
            trash(done.now);
        } catch (const KelvastError& e) {
            return e.message();
        } catch (const std::exception&) {
            return posix::germanText(EIO);
        }
    }
    const QStringList created = done.created.value_or(QStringList());
    // Innermost first: an outer folder can count as empty only once the inner one is gone. Folders
    // that have received other content since then stay, and this does not make the undo fail.
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        if (!isFolder(*it) || !isEffectivelyEmpty(*it))
            continue;
        try {
            trash(*it);
        } catch (const std::exception&) {
            // Stays; an empty folder harms nothing.
        }
    }
    return std::nullopt;
}

OrganizeCleanup::NoteUndo noteUndo(const OrganizeCleanup::TrashOperation& trash)
{
    // The trash operation is captured by value, so the returned function does not depend on the
    // lifetime of the caller's object.
    return [trash](const OrganizeCleanup::Done& done) { return undoNote(done, trash); };
}

} // namespace kelvast::OrganizeCloudOnly
