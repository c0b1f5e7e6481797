/*
 * Carries out single cleanup steps on the disk and takes them back again. Moves within a place use
 * renames that refuse to replace; copies and transfers to another drive are written under a hidden
 * partial name, proved by SHA-256 and only then renamed. The caller hands in the trash operation
 * and the recorders. A move is recorded before it happens, a file trashed during a merge
 * afterwards, once its path in the Trash is known. DoneJournal stores such records as one JSON
 * object per line, and undo works through an outcome from the last record to the first, using the
 * old and the new path in each.
 */
#include "library/OrganizeCleanupExecution.h"

#include "core/Digest.h"
#include "core/Json.h"
#include "core/Unicode.h"
#include "files/Posix.h"
#include "files/StreamingCopy.h"
#include "files/VerifiedCopyError.h"
#include "files/VolumeCheck.h"
#include "library/OrganizeCamera.h"
#include "library/OrganizeCleanupChecks.h"
#include "library/OrganizeCleanupFiles.h"
#include "platform/Trash.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelvast::OrganizeCleanup {

namespace detail_OrganizeCleanupExecution {

// Ends the hidden working names, both the partial files of copies and transfers and the
// intermediate name of a spelling-only rename.
const QString kPartialSuffix = QStringLiteral(".morvane-teil");

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// The path is split as the bytes the file system sees and then decoded again, so the cut agrees
// with what the system calls get from `native`.
QString parentPath(const QString& path)
{
    return QFile::decodeName(QByteArray::fromStdString(posix::parentOf(native(path).toStdString())));
}

QString leafName(const QString& path)
{
    return QFile::decodeName(QByteArray::fromStdString(posix::lastComponent(native(path).toStdString())));
}

// Asks about the entry itself, so a dangling link counts as present. An entry whose attributes
// cannot be read counts as absent.
bool present(const QString& path)
{
    return ownAttributes(path).has_value();
}

// The problem text: the first three failure lines joined by ", ".
std::optional<QString> problemText(const QStringList& lines)
{
    // No lines means no problem at all, not an empty text. Of five lines the last two are left out
    // of the text without a hint.
    if (lines.isEmpty())
        return std::nullopt;
    return lines.mid(0, 3).join(QStringLiteral(", "));
}

// Errors of this program carry their own sentence. Anything else, such as a failed allocation,
// becomes the general text for an input/output error, so the caller has something to show in every
// case.
QString messageOf(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const KelvastError*>(&error))
        return known->message();
    return posix::germanText(EIO);
}

// A descriptor that closes itself.
struct Folder {
    // -1 stands for "nothing open", which the destructor skips. A failed open can therefore be
    // stored here directly and tested through `fd`.
    int fd = -1;
    Folder() = default;
    explicit Folder(int descriptor) : fd(descriptor) {}
    // A copy would close the same descriptor twice, and the second close could hit a file opened
    // in between under the same number.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder()
    {
        if (fd >= 0)
            posix::close(fd);
    }
};

// The part of `folder` below the existing folder `root` ("" for the root
// itself), and the root in its standard form. Throws OperationError when
// the folder lies outside.
std::pair<std::string, std::string> wayBelow(const QString& root, const QString& folder)
{
    // Root "/a/b" with folder "/a/b/c/d" gives "/a/b" and "c/d". The comparison includes the
    // closing "/", so "/a/bc" does not pass as lying below "/a/b".
    const QString base = standardized(root);
    const QString target = standardized(folder);
    QString relative;
    if (target != base) {
        // The root "/" ends in a slash already; adding another would give "//", which no standard
        // path begins with.
        const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
        if (!target.startsWith(prefix))
            throw OperationError(QStringLiteral("Das Ziel liegt außerhalb."));
        relative = target.mid(prefix.size());
    }
    return {native(base).toStdString(), native(relative).toStdString()};
}

// Opens the folder `folder`, which lies at or below the existing folder
// `root`, creating what is missing of it below the root (never above it,
// never on another file system). Throws OperationError.
int openFolderBelow(const QString& root, const QString& folder)
{
    // The caller owns the descriptor that is returned and wraps it in a `Folder`. Working through
    // it keeps later calls on this very folder, even if the path comes to lead elsewhere.
    const auto [base, relative] = wayBelow(root, folder);
    int opened = -1;
    if (const int error = posix::makeFoldersBelow(base, relative, &opened))
        throw OperationError::fromErrno(error);
    return opened;
}

// `openFolderBelow` for a caller that goes on by path and needs no
// descriptor: a folder that is there already is only checked.
void makeFolderBelow(const QString& root, const QString& folder)
{
    const auto [base, relative] = wayBelow(root, folder);
    if (const int error = posix::makeFoldersBelow(base, relative, nullptr))
        throw OperationError::fromErrno(error);
}

// The folders on the way from the folder `root` down to `folder` that are
// not there yet, outermost first: those `makeFolderBelow` is about to
// create. One look when the folder is there already.
QStringList missingFolders(const QString& root, const QString& folder)
{
    // Has to run before `makeFolderBelow`, since afterwards nothing is missing. A folder outside
    // the root yields an empty list; the refusal itself comes from `wayBelow`.
    const QString base = standardized(root);
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    QString way = standardized(folder);
    QStringList missing;
    // Climbs until the first entry that exists. With "/p/a" there and "/p/a/b/c" wanted, the list
    // becomes "/p/a/b", "/p/a/b/c". The size test ends the climb at the root "/", which is its own
    // prefix.
    while (way.startsWith(prefix) && way.size() > prefix.size() && !present(way)) {
        missing.prepend(way);
        way = parentPath(way);
    }
    return missing;
}

// Removes the folders of `created` that are empty again, innermost first;
// one that holds anything stays (the folder removal refuses it).
void removeEmptied(const QStringList& created)
{
    // The list runs outermost first, so it is walked backwards: an outer folder can only be empty
    // once the inner one is gone. Failures are ignored, as a folder still in use is an expected
    // case.
    for (auto it = created.crbegin(); it != created.crend(); ++it)
        posix::unlinkat(AT_FDCWD, native(*it).constData(), AT_REMOVEDIR);
}

// Removes `name` in the open folder `dirfd` and, for a folder, everything
// in it; links are removed as themselves, never followed. Returns 0 or the
// first errno.
int removeTree(int dirfd, const std::string& name)
{
    struct stat info {};
    // Something that is not there counts as removed. Callers can therefore clear a possible
    // leftover partial without looking for it first.
    if (posix::fstatat(dirfd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(info.st_mode))
        return posix::unlinkat(dirfd, name.c_str(), 0) == 0 ? 0 : errno;
    // If the folder is exchanged for a link after the look above, O_NOFOLLOW makes the open fail
    // instead of emptying the folder the link points to.
    const Folder inner(posix::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inner.fd < 0)
        return errno;
    // The names are collected in full before the first one is removed, so the removals cannot
    // disturb the listing.
    std::vector<posix::DirEntry> entries;
    if (const int error = posix::readDirectory(inner.fd, entries))
        return error;
    // One entry that resists does not stop the others: as much as possible goes, and the first
    // error is reported. The folder itself is then left, because it is not empty.
    int first = 0;
    for (const posix::DirEntry& entry : entries)
        if (const int error = removeTree(inner.fd, entry.name); error != 0 && first == 0)
            first = error;
    if (first != 0)
        return first;
    return posix::unlinkat(dirfd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int removePath(const QString& path)
{
    // Opens the parent and removes the leaf relative to it, which is the form `removeTree` needs
    // for its recursion.
    const Folder parent(posix::open(native(parentPath(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd < 0)
        return errno;
    return removeTree(parent.fd, native(leafName(path)).toStdString());
}

// One entry of a folder walked at every depth, hidden entries included.
struct WalkEntry {
    // `link` is the link itself, whatever it points to; `other` covers pipes, sockets and devices.
    // `unreadable` is an entry that could not be examined or a folder that could not be opened or
    // listed.
    enum class Type { file, link, folder, other, unreadable };
    // Path from the folder where the walk began, with "/" between the components.
    QString relative;
    Type type = Type::other;
};

// Appends a folder before its contents, so a reader of the list meets parents before their
// children. A folder that cannot be entered appears twice under the same path, first as `folder`
// and then as `unreadable`. One descriptor stays open for each level of depth.
void walkInto(int dirfd, const QString& prefix, QList<WalkEntry>& out, bool skipHidden)
{
    std::vector<posix::DirEntry> entries;
    if (posix::readDirectory(dirfd, entries) != 0) {
        out.append(WalkEntry{prefix, WalkEntry::Type::unreadable});
        return;
    }
    // The order a file system lists names in is arbitrary. Sorting by bytes makes two equal trees
    // give equal lists, and `copyEqualsSource` depends on that when it compares them position by
    // position.
    std::sort(entries.begin(), entries.end(),
              [](const posix::DirEntry& a, const posix::DirEntry& b) { return a.name < b.name; });
    for (const posix::DirEntry& entry : entries) {
        // A hidden folder is passed over with everything in it, since it is never entered.
        if (skipHidden && entry.name.starts_with('.'))
            continue;
        const QString name = QFile::decodeName(QByteArray::fromStdString(entry.name));
        const QString relative = prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
        struct stat info {};
        if (posix::fstatat(dirfd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            out.append(WalkEntry{relative, WalkEntry::Type::unreadable});
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            out.append(WalkEntry{relative, WalkEntry::Type::link});
        } else if (S_ISREG(info.st_mode)) {
            out.append(WalkEntry{relative, WalkEntry::Type::file});
        } else if (S_ISDIR(info.st_mode)) {
            out.append(WalkEntry{relative, WalkEntry::Type::folder});
            const Folder inner(
                posix::openat(dirfd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (inner.fd < 0)
                out.append(WalkEntry{relative, WalkEntry::Type::unreadable});
            else
                walkInto(inner.fd, relative, out, skipHidden);
        } else {
            out.append(WalkEntry{relative, WalkEntry::Type::other});
        }
    }
}

// The entries below `folder`, in walking order; absent when the folder
// cannot be opened and listed.
std::optional<QList<WalkEntry>> walk(const QString& folder, bool skipHidden = false)
{
    // A `folder` that is itself a link is not walked: O_NOFOLLOW makes the open fail and the
    // result is absent.
    const Folder top(posix::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (top.fd < 0)
        return std::nullopt;
    std::vector<posix::DirEntry> probe;
    // `walkInto` would report a failure here as an `unreadable` entry with an empty path. Listing
    // the top once beforehand lets callers tell "nothing readable at all" from trouble further
    // down.
    if (posix::readDirectory(top.fd, probe) != 0)
        return std::nullopt;
    QList<WalkEntry> entries;
    walkInto(top.fd, QString(), entries, skipHidden);
    return entries;
}

// A source that could not be read while it was copied.
struct SourceUnreadable {
    // Thrown from the copy's callback so that a failed read of the source can be told from a
    // failed write to the target: the first concerns one file, the second ends the step.
    int error = 0;
};

// `unequal` also covers a source that changed during the copy and a copy that could not be read
// back; in each of these cases equality is not proved.
enum class Verdict { copied, unreadable, unequal };

// `digest` is filled in for `copied` alone and empty for the other verdicts.
struct FileCopy {
    Verdict verdict = Verdict::copied;
    QString digest;
};

QString hexOf(const Digest& digest)
{
    return QString::fromLatin1(digest.finalize().toHex());
}

// Copies `source` into the new file `leaf` in the open folder `folder`
// (path `partial`), flushed to the medium, keeping the source's permission
// bits and times; the SHA-256 of what was read must equal `expected` (when
// given) and that of the copy read back from the disk. An unreadable source
// or a copy that is not equal leaves no partial; a failed write throws
// OperationError, also without a partial.
FileCopy copyVerified(const QString& source, int folder, const QString& leaf, const QString& partial,
                      const std::optional<QString>& expected)
{
    const QByteArray leafBytes = native(leaf);
    // Unlinks through the open folder, not through `partial`, so the right file goes even if the
    // path has come to lead elsewhere. Each way out other than `copied` has to call it.
    auto dropPartial = [&] { posix::unlinkat(folder, leafBytes.constData(), 0); };
    Digest read(Digest::Algorithm::sha256);
    StreamingCopy::Request request;
    request.from = source;
    request.folder = folder;
    request.name = leaf;
    request.path = partial;
    // The digest is fed with the same bytes that are being written, so it describes what was
    // copied and the source is read once.
    request.feed = [&](const unsigned char* data, std::size_t size) { read.update(data, size); };
    request.sourceFailed = [](int error) { throw SourceUnreadable{error}; };
    request.keepAttributes = true;
    struct stat sourceRead {};
    try {
        StreamingCopy::copy(request, &sourceRead);
    } catch (const SourceUnreadable&) {
        dropPartial();
        return {Verdict::unreadable, {}};
    } catch (const VerifiedCopyError&) {
        dropPartial(); // the source changed while it was read
        return {Verdict::unequal, {}};
    } catch (const PosixError& e) {
        dropPartial();
        // A source that is no regular file is a matter of this one entry. It gets a verdict
        // instead of an exception, so `copyOriginals` can go on with the next file.
        if (e.code() == posix::kNotRegularFile)
            return {Verdict::unreadable, {}};
        throw OperationError(e.message());
    } catch (const KelvastError& e) {
        dropPartial();
        throw OperationError(e.message());
    }
    const QString digest = hexOf(read);
    // The source may have changed between the caller's digest and this copy. In `copyOriginals`
    // the target name can contain digits of the expected digest, so other content must not be
    // stored under it.
    if (expected && *expected != digest) {
        dropPartial();
        return {Verdict::unequal, {}};
    }
    Digest back(Digest::Algorithm::sha256);
    try {
        // This second pass reads the written file itself. Without it the digest would prove what
        // was read from the source, but not what arrived on the medium.
        StreamingCopy::readFromDisk(partial,
                                    [&](const unsigned char* data, std::size_t size) { back.update(data, size); });
    } catch (const KelvastError&) {
        dropPartial();
        return {Verdict::unequal, {}};
    }
    if (hexOf(back) != digest) {
        dropPartial();
        return {Verdict::unequal, {}};
    }
    // What was proved is still the source: nothing wrote to it since.
    try {
        // Compares the source with the attributes taken during the copy. A write that came after
        // the last read would otherwise go unnoticed, and a transfer would then trash a source
        // newer than its copy.
        StreamingCopy::ensureUnchanged(source, sourceRead);
    } catch (const VerifiedCopyError&) {
        dropPartial();
        return {Verdict::unequal, {}};
    } catch (const KelvastError&) {
        dropPartial();
        return {Verdict::unreadable, {}};
    }
    return {Verdict::copied, digest};
}

// The no-replace move of a file or folder of the user's; throws OperationError.
void moveOrThrow(const QString& from, const QString& to)
{
    // A taken target comes back as an error code and turns into the "already something there"
    // sentence. Nothing is flushed to the medium here.
    if (const int error = posix::moveNoReplaceUnflushed(native(from).constData(), native(to).constData()))
        throw OperationError::fromErrno(error);
}

// Whether two leaf names are one name for a file system that folds case or
// composition.
bool spellingsOfOneName(const QString& a, const QString& b)
{
    // "Foto.JPG" and "foto.jpg" count as one name, and so do an "é" stored as one character and
    // one stored as "e" plus accent. Identical names do not, since there would be nothing to
    // rename.
    return a != b && unicode::caseFold(unicode::nfc(a)) == unicode::caseFold(unicode::nfc(b));
}

// The names the open folder `path` lists, as the disk has them.
std::optional<QSet<QByteArray>> listedNames(const QString& path)
{
    // A lookup by name cannot tell "A.jpg" from "a.jpg" on a volume that folds case; the raw bytes
    // of the listing can. An absent result means "could not list", which callers must not take for
    // an empty folder.
    const Folder folder(posix::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0)
        return std::nullopt;
    std::vector<posix::DirEntry> entries;
    if (posix::readDirectory(folder.fd, entries) != 0)
        return std::nullopt;
    QSet<QByteArray> names;
    for (const posix::DirEntry& entry : entries)
        names.insert(QByteArray::fromStdString(entry.name));
    return names;
}

// `original` is where the item was and `now` where it is after the step, in the Trash or at its
// new place. Undo goes back from `now` to `original`, so both must be full paths.
Done doneRecord(const Action& action, const QString& original, const QString& now)
{
    Done done;
    done.action = action;
    done.original = original;
    done.now = now;
    return done;
}

const QString kTaken = QStringLiteral("Am Ziel liegt schon etwas.");
const QString kDriveMissing = QStringLiteral("Das Laufwerk ist nicht da.");

// The other drive of a copy or transfer, held open while the step writes to
// it: its folder must still lie on the volume the step was planned on (an
// unplugged drive leaves its empty mount-point folder on the disk above).
class HeldDrive {
public:
    explicit HeldDrive(const Action& action)
    {
        // A plan without a target folder or without its volume cannot be tested, so it is treated
        // like a drive that is missing.
        if (!action.targetPlace || !action.targetVolume)
            throw OperationError(kDriveMissing);
        try {
            // Created inside the try block so that its failures become sentences for the run; this
            // is why the member is a pointer.
            m_guard = std::make_unique<VolumeCheck::Guard>(ChosenFolder{*action.targetPlace, *action.targetVolume});
        } catch (const VolumeMissingError&) {
            throw OperationError(kDriveMissing);
        } catch (const PosixError& e) {
            throw OperationError::fromErrno(e.code());
        }
    }
    // Right before a folder or file is made on it and before a source goes
    // to the Trash: the drive's path still leads to the folder checked.
    void ensure() const
    {
        // The guard is asked afresh on each call. A drive can disappear during a long copy, so the
        // answer from the constructor does not cover later steps.
        if (!m_guard->holds())
            throw OperationError(kDriveMissing);
    }

private:
    std::unique_ptr<VolumeCheck::Guard> m_guard;
};

// Gives a folder of a copy the permission bits of its source folder and
// puts its entries on the medium. Throws OperationError.
void finishFolder(const QString& source, const QString& copy)
{
    // Has to come after the folder's contents are complete: the flush covers the entries that
    // exist at that moment.
    struct stat info {};
    if (posix::stat(native(source).constData(), &info) != 0)
        throw OperationError::fromErrno(errno);
    const Folder folder(posix::open(native(copy).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The owner's rights are added to the source's bits, so 0555 becomes 0755. Without write
    // permission the owner could no longer remove the files in a partial copy if the transfer is
    // given up later.
    if (folder.fd < 0 || posix::fchmod(folder.fd, (info.st_mode & 07777) | S_IRWXU) != 0
        || posix::fsyncFolderAt(folder.fd) != 0)
        throw OperationError::fromErrno(errno);
}

} // namespace detail_OrganizeCleanupExecution

OperationError OperationError::fromErrno(int code)
{
    // A rename onto a filled folder may report ENOTEMPTY instead of EEXIST; for the user both mean
    // that the place is taken.
    switch (code) {
    case EEXIST:
    case ENOTEMPTY:
        return OperationError(detail_OrganizeCleanupExecution::kTaken);
    case EXDEV:
        return OperationError(QStringLiteral("Liegt auf einer anderen Platte."));
    case posix::kNoSafeRename:
        return OperationError(QStringLiteral(
            "Dieser Datenträger kann nichts umbenennen, ohne dabei zu ersetzen. Es wurde nichts bewegt."));
    default:
        return OperationError(posix::germanText(code));
    }
}

TrashOperation systemTrash()
{
    // Turns the platform's result into the contract the steps expect: the path in the Trash on
    // success, an OperationError otherwise. That path is what a later undo needs to find the item.
    return [](const QString& path) {
        const platform::Trash::Result result = platform::Trash::moveToTrash(path);
        if (result.ok())
            return result.pathInTrash;
        // There is no fallback to deleting. The item stays where it is and the step fails.
        if (result.noTrash)
            throw OperationError(
                QStringLiteral("Auf diesem Datenträger gibt es keinen Papierkorb. Das Objekt bleibt, wo es ist."));
        throw OperationError(posix::germanText(result.error));
    };
}

QString partialName(const QString& destination)
{
    using namespace detail_OrganizeCleanupExecution;
    // "/x/film.mp4" becomes "/x/.film.mp4.morvane-teil". The same folder means the final rename
    // stays within one file system, and the fixed name means that a later attempt finds and clears
    // the leftover of an interrupted one.
    const QString folder = parentPath(destination);
    return appended(folder, QLatin1Char('.') + leafName(destination) + kPartialSuffix);
}

QString conflictName(const QString& path, const QString& token)
{
    using namespace detail_OrganizeCleanupExecution;
    // With a token beginning "0123abcd", "film.mp4" becomes "film (0123abcd).mp4". Callers pass
    // the content's digest, so the same content gets the same name again. `undoCopy` strips this
    // ending to find the source, so the two must change together.
    const QString name = leafName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first or last position does not begin an extension: ".profile" and "name." keep
    // their whole name before the suffix. "a.tar.gz" is split at its last dot.
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString base = hasExtension ? name.left(dot) : name;
    QString result = base + QStringLiteral(" (") + token.left(8) + QLatin1Char(')');
    if (hasExtension)
        result += name.mid(dot);
    return appended(parentPath(path), result);
}

void renameInPlace(const QString& from, const QString& to)
{
    using namespace detail_OrganizeCleanupExecution;
    // A free target needs one plain move. The rest of the function is for a target that is the
    // same entry under another spelling, such as "a.JPG" to "a.jpg" on a volume that folds case.
    const std::optional<Attributes> source = ownAttributes(from);
    if (!source)
        throw OperationError::fromErrno(ENOENT);
    const std::optional<Attributes> target = ownAttributes(to);
    if (!target) {
        moveOrThrow(from, to);
        return;
    }
    const QString folder = parentPath(from);
    const QString fromLeaf = leafName(from);
    const QString toLeaf = leafName(to);
    // The target may be present only because it is the source itself: same device, same file, same
    // folder, and a name that differs in case or composition alone. Anything else is a real
    // occupant.
    if (target->device != source->device || target->file != source->file || parentPath(to) != folder
        || !spellingsOfOneName(fromLeaf, toLeaf))
        throw OperationError(kTaken);
    // Both spellings lead to the one entry, unless the folder really lists
    // both: then they are two names of the file (hard links), and neither goes.
    const std::optional<QSet<QByteArray>> before = listedNames(folder);
    // Without a listing the two cases below cannot be told apart, so nothing is renamed.
    if (!before)
        throw OperationError::fromErrno(EACCES);
    if (before->contains(native(toLeaf)))
        throw OperationError(kTaken);
    // The move that refuses to replace would find the new spelling occupied by the item itself.
    // Going through a random hidden name frees the entry first.
    const QString hidden =
        appended(folder, QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces) + kPartialSuffix);
    moveOrThrow(from, hidden);
    // If the second half fails, the item is moved back to its old name as far as possible. The
    // error reported is that of the failed rename, not of the way back.
    if (const int error = posix::moveNoReplaceUnflushed(native(hidden).constData(), native(to).constData())) {
        posix::moveNoReplaceUnflushed(native(hidden).constData(), native(from).constData());
        throw OperationError::fromErrno(error);
    }
    // A file system may keep a spelling of its own choice. The listing shows whether the new name
    // is there and the old one gone; otherwise the step counts as failed.
    const std::optional<QSet<QByteArray>> after = listedNames(folder);
    if (!after || !after->contains(native(toLeaf)) || after->contains(native(fromLeaf)))
        throw OperationError(QStringLiteral("Die Umbenennung ist auf dem Datenträger nicht angekommen."));
}

MoveResult move(const Action& action, const TrashOperation& trash, const DoneRecorder& record, const StepRecorder& step)
{
    using namespace detail_OrganizeCleanupExecution;
    // Takes one of three ways: a rename between two spellings of one name, a merge into an
    // existing folder, or a plain move. Errors end up in `result.error` instead of leaving the
    // function.
    const QString source = appended(action.place, action.path);
    const QString target = appended(action.place, action.target.value_or(QString()));
    MoveResult result;
    try {
        // Tested before the merge, because on a volume that folds case a folder with a new
        // spelling also appears as an existing target folder.
        if (sameFileInFolder(source, target)) {
            if (record)
                record(doneRecord(action, source, target));
            renameInPlace(source, target);
            // Added to the result after the rename has succeeded, whereas the recorder was told
            // beforehand. A failure thus leaves a journal line without a matching result, which
            // `DoneJournal::read` sorts out.
            result.done.append(doneRecord(action, source, target));
        } else if (action.merges.value_or(false) && isFolder(target)) {
            return mergeMove(source, target, action, trash, record, step);
        } else {
            // The folders the move makes on its way are recorded with it,
            // so that its undo takes them away again once they are empty:
            // left behind, such a folder would stand in the way of an
            // earlier step's undo that puts an item of that name back.
            Done done = doneRecord(action, source, target);
            // Determined before anything is created, and relative to the place, so folders that
            // existed already are not listed.
            if (const QStringList created = missingFolders(action.place, parentPath(target)); !created.isEmpty())
                done.created = created;
            if (record)
                record(done);
            // The recorder has run by now. If it throws, neither a folder has been made nor the
            // item moved.
            makeFolderBelow(action.place, parentPath(target));
            moveOrThrow(source, target);
            result.done.append(std::move(done));
        }
    } catch (const std::exception& e) {
        result.error = messageOf(e);
    }
    return result;
}

MoveResult mergeMove(const QString& source, const QString& destination, const Action& action,
                     const TrashOperation& trash, const DoneRecorder& record, const StepRecorder& step)
{
    using namespace detail_OrganizeCleanupExecution;
    // Moves file by file instead of the folder as a whole, keeping relative paths. Files that
    // cannot be handled are collected in `lines` while the loop goes on; an exception ends it, but
    // what was done until then stays in `result.done`.
    MoveResult result;
    const std::optional<QList<WalkEntry>> entries = walk(source);
    if (!entries) {
        result.problem = QStringLiteral("Ordner nicht lesbar.");
        return result;
    }
    QStringList lines;
    try {
        for (const WalkEntry& entry : *entries) {
            // Folders, links and files with ignorable names stay in the source. The source folder
            // itself is not removed here.
            if (entry.type != WalkEntry::Type::file || isIgnorableName(leafName(entry.relative)))
                continue;
            const QString& r = entry.relative;
            const QString file = appended(source, r);
            QString target = appended(destination, r);
            // For a taken name the contents decide. Equal content goes to the Trash if the step
            // allows it and is otherwise reported; different content gets a name made from its
            // digest.
            if (present(target)) {
                const std::optional<QString> digest = contentDigest(file);
                if (!digest) {
                    lines.append(r + QStringLiteral(": nicht lesbar"));
                    continue;
                }
                const std::optional<QString> existing = contentDigest(target);
                // A target that cannot be read is not taken for equal. The file then moves under
                // its digest name and the occupant is left alone.
                if (existing && *existing == *digest) {
                    const std::optional<QString> fileId = fileIdentity(file);
                    const std::optional<QString> targetId = fileIdentity(target);
                    // Two paths with the same identity are one file under two names, not a
                    // duplicate, so neither is trashed. An identity that cannot be determined has
                    // the same effect.
                    if (action.sameToTrash.value_or(false) && fileId && targetId && *fileId != *targetId) {
                        // The record describes a duplicate step of its own, so that undo brings
                        // this file back from the Trash. `path` and `keep` get the same relative
                        // tail `r`, which names the copy that stayed.
                        Action duplicate;
                        duplicate.kind = Action::Kind::trashDuplicate;
                        duplicate.place = action.place;
                        duplicate.path = action.path + QLatin1Char('/') + r;
                        duplicate.keep = action.target.value_or(QString()) + QLatin1Char('/') + r;
                        duplicate.bytes = fileSize(file).value_or(0);
                        // The empty second path marks a step towards the Trash, whose final path
                        // is not known yet.
                        if (step)
                            step(file, QString());
                        const QString trashed = trash(file);
                        // Recorded after the fact, unlike the moves below, because `now` has to be
                        // the path that the trash operation returns.
                        result.done.append(doneRecord(duplicate, file, trashed));
                        if (record)
                            record(result.done.back());
                    } else {
                        lines.append(r + QStringLiteral(": liegt dort schon"));
                    }
                    continue;
                }
                // A different "a/b.jpg" at the target leads to "a/b (0123abcd).jpg", with the
                // first eight digits of this file's digest. If that is taken too, the file stays
                // in the source.
                target = conflictName(target, *digest);
                if (present(target)) {
                    lines.append(r + QStringLiteral(": Ziel belegt"));
                    continue;
                }
            }
            // Checked anew for each file, since the tree below the destination may differ from
            // folder to folder and earlier files may have added to it.
            if (const std::optional<QString> problem = mergeTargetProblem(target, destination, file)) {
                lines.append(r + QStringLiteral(": ") + *problem);
                continue;
            }
            // Recorded before the file moves: an undo after a crash finds
            // every move that happened (the journal drops one that did not).
            Done done = doneRecord(action, file, target);
            // Counted from the destination, not from the place: a merge requires the destination
            // to exist, so folders can be missing only below it.
            if (const QStringList created = missingFolders(destination, parentPath(target)); !created.isEmpty())
                done.created = created;
            if (record)
                record(done);
            makeFolderBelow(destination, parentPath(target));
            moveOrThrow(file, target);
            result.done.append(std::move(done));
        }
    } catch (const std::exception& e) {
        result.error = messageOf(e);
    }
    // Set even when an error ended the loop, so the caller may receive a problem and an error
    // together.
    result.problem = problemText(lines);
    return result;
}

std::optional<QString> mergeTargetProblem(const QString& destination, const QString& root, const QString& source)
{
    using namespace detail_OrganizeCleanupExecution;
    // Tests in order: the target lies below the root by name, no component on the way is a link or
    // a file, the resolved path stays inside, source and target share a volume, and the name is
    // free. The first failure gives the sentence.
    const QString parent = standardized(parentPath(standardized(destination)));
    const QString base = standardized(root);
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (parent != base && !parent.startsWith(prefix))
        return QStringLiteral("Das Ziel liegt außerhalb.");
    std::optional<QString> deepest;
    QString step = base;
    QStringList parts;
    if (parent != base)
        parts = parent.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Starts at -1 so that the root itself is examined first. For the parts "a" and "b" the steps
    // are root, root/a and root/a/b.
    for (qsizetype i = -1; i < parts.size(); ++i) {
        if (i >= 0)
            step = appended(step, parts.at(i));
        const std::optional<Attributes> attributes = ownAttributes(step);
        // From the first missing component on nothing can exist; those folders are created later.
        // `deepest` keeps the last one that is there.
        if (!attributes)
            break;
        // Refused even if the link leads back into the root, as the files would land in another
        // folder than the record says.
        if (attributes->isLink)
            return QStringLiteral("Im Ziel liegt eine Verknüpfung.");
        if (!attributes->isFolder)
            return QStringLiteral("Im Ziel liegt eine Datei.");
        deepest = step;
    }
    // Compares the real paths, after resolving links. A root that does not exist leaves `deepest`
    // empty and is refused here as well.
    const std::optional<QString> resolvedRoot = existingResolved(base);
    const std::optional<QString> resolvedDeepest = deepest ? existingResolved(*deepest) : std::nullopt;
    if (!resolvedRoot || !resolvedDeepest
        || (*resolvedDeepest != *resolvedRoot
            && !resolvedDeepest->startsWith(
                resolvedRoot->endsWith(QLatin1Char('/')) ? *resolvedRoot : *resolvedRoot + QLatin1Char('/'))))
        return QStringLiteral("Das Ziel zeigt aus dem Ordner heraus.");
    // The file is to be renamed, not copied, and a rename cannot cross volumes. The deepest
    // existing folder stands in for those still to be made.
    const std::optional<quint64> sourceVolume = volumeIdentity(source);
    const std::optional<quint64> targetVolume = volumeIdentity(*resolvedDeepest);
    if (!sourceVolume || !targetVolume || *sourceVolume != *targetVolume)
        return QStringLiteral("Das Ziel liegt auf einer anderen Platte.");
    // `present` also finds a dangling link, which holds the name although it leads nowhere.
    if (exists(destination) || present(destination))
        return QStringLiteral("Ziel belegt");
    return std::nullopt;
}

CopyResult copyOriginals(const Action& action, const StepRecorder& step)
{
    using namespace detail_OrganizeCleanupExecution;
    // The source is only read. Each file passes through a partial that is checked and then named,
    // so an interrupted run leaves complete files and at most a partial, which the next attempt at
    // that file removes.
    const QString source = appended(action.place, action.path);
    const QString targetPlace = action.targetPlace.value_or(QString());
    CopyResult result;
    result.destination = appended(targetPlace, action.target.value_or(QString()));
    QSet<QString> except;
    for (const QString& path : action.except.value_or(QStringList()))
        except.insert(path);
    QStringList lines;
    try {
        // Inside the try block, so a missing drive becomes `result.error`, and alive for the whole
        // loop.
        const HeldDrive drive(action);
        for (const OrganizeCamera::File& original : OrganizeCamera::originals(source, except)) {
            const QString& r = original.relative;
            const QString from = appended(source, r);
            QString to = appended(result.destination, r);
            std::optional<QString> expected;
            if (present(to)) {
                // A taken name needs the source's digest before the copy.
                expected = contentDigest(from);
                if (!expected) {
                    lines.append(r + QStringLiteral(": nicht lesbar"));
                    continue;
                }
                // Such a file is not entered in `copied`, which lists what this run made itself.
                // This way an undo based on that list leaves older files alone.
                if (contentDigest(to) == expected)
                    continue; // already there
                to = conflictName(to, *expected);
                if (present(to)) {
                    // The digest name being taken by equal content means an earlier run has copied
                    // the file already; that is no problem to report.
                    if (contentDigest(to) != expected)
                        lines.append(r + QStringLiteral(": Ziel belegt"));
                    continue;
                }
            }
            drive.ensure();
            // Stays open until the file has its final name, so that writing, cleaning up and
            // flushing all concern the same folder.
            const Folder folder(openFolderBelow(targetPlace, parentPath(to)));
            const QString partial = partialName(to);
            const QString leaf = leafName(partial);
            if (step)
                step(from, to);
            // A partial left by an interrupted run would stand in the way of the new file.
            // Whatever has this name is removed, even a folder.
            if (const int error = removeTree(folder.fd, native(leaf).toStdString()))
                throw OperationError::fromErrno(error);
            const FileCopy copy = copyVerified(from, folder.fd, leaf, partial, expected);
            // An unreadable or unequal file costs only itself, and the loop continues. A failed
            // write throws out of `copyVerified` and ends the whole step, because the next file
            // would hardly fare better.
            if (copy.verdict == Verdict::unreadable) {
                lines.append(r + QStringLiteral(": nicht lesbar"));
                continue;
            }
            if (copy.verdict == Verdict::unequal) {
                lines.append(r + QStringLiteral(": Kopie nicht gleich"));
                continue;
            }
            try {
                // Asked again because the copy may have taken long and the rename below works by
                // path. If the drive is gone, that path may lead to a different folder.
                drive.ensure();
            } catch (const OperationError&) {
                // Goes through the open descriptor, since the path can no longer be relied on at
                // this point.
                posix::unlinkat(folder.fd, native(leaf).constData(), 0);
                throw;
            }
            // If something has taken the name since the earlier look, the commit fails instead of
            // replacing it, and the step ends with the partial removed.
            if (const int error = posix::commitNoReplaceUnflushed(native(partial).constData(), native(to).constData(),
                                                                  posix::WithoutLinks::refuse)) {
                posix::unlinkat(folder.fd, native(leaf).constData(), 0);
                throw OperationError::fromErrno(error);
            }
            // The copy counts once its name is on the medium too.
            if (posix::fsyncFolderAt(folder.fd) != 0)
                throw OperationError::fromErrno(errno);
            // Both lists grow together, so equal positions belong together: "a (0123abcd).mp4" in
            // `copied` beside "a.mp4" in `sources`.
            result.copied.append(relativePath(to, result.destination));
            result.sources.append(r);
        }
    } catch (const std::exception& e) {
        result.error = messageOf(e);
    }
    result.problem = problemText(lines);
    return result;
}

OperationError abandonPartial(const QString& text, const QString& partial)
{
    // Returns the error instead of throwing it, so that the caller's `throw` shows where control
    // ends. Whether the removal worked is not reported, because the first error matters more.
    detail_OrganizeCleanupExecution::removePath(partial);
    return OperationError(text);
}

TransferResult transferItem(const Action& action, const TrashOperation& trash, const StepRecorder& step)
{
    using namespace detail_OrganizeCleanupExecution;
    // The order protects the source: copy under the partial name, prove, flush, rename, flush
    // again, and only then trash. Failures leave as exceptions, and until the last call the source
    // is untouched.
    const QString source = appended(action.place, action.path);
    const QString targetPlace = action.targetPlace.value_or(QString());
    const QString destination = appended(targetPlace, action.target.value_or(QString()));
    const QString partial = partialName(destination);
    const std::string partialLeaf = native(leafName(partial)).toStdString();

    // Before the first folder is made: the drive is the one planned on.
    const HeldDrive drive(action);
    // Told before the first write, so whoever keeps the record knows the destination even if the
    // copy is cut off.
    if (step)
        step(source, destination);
    const Folder parent(openFolderBelow(targetPlace, parentPath(destination)));
    if (const int error = removeTree(parent.fd, partialLeaf))
        throw OperationError::fromErrno(error);

    const std::optional<Attributes> item = ownAttributes(source);
    if (!item)
        throw OperationError::fromErrno(ENOENT);
    // A link would have to be copied either as what it points to or as a bare reference; neither
    // is the item itself, so it is refused.
    if (item->isLink)
        throw OperationError(leafName(source) + QStringLiteral(": ist eine Verknüpfung"));

    if (!item->isFolder) {
        const FileCopy copy = copyVerified(source, parent.fd, leafName(partial), partial, std::nullopt);
        // An unreadable source is reported with the same sentence. One file is the whole item
        // here, so there is nothing to go on with.
        if (copy.verdict != Verdict::copied)
            throw abandonPartial(QStringLiteral("Kopie nicht gleich"), partial);
    } else {
        const std::optional<QList<WalkEntry>> entries = walk(source);
        if (!entries)
            throw abandonPartial(QStringLiteral("Ordner nicht lesbar."), partial);
        // Accessible to the owner alone while it fills up; `finishFolder` sets the source's bits
        // at the end.
        if (posix::mkdirat(parent.fd, partialLeaf.c_str(), 0700) != 0)
            throw OperationError::fromErrno(errno);
        QStringList files;
        QStringList folders;
        try {
            // The first pass creates the folders and sorts out what cannot be transferred before
            // any content is copied. One link, special file or unreadable entry stops it all,
            // because the source goes to the Trash as a whole and anything left out would be
            // missing from the copy.
            for (const WalkEntry& entry : *entries) {
                switch (entry.type) {
                case WalkEntry::Type::link:
                    throw abandonPartial(entry.relative + QStringLiteral(": ist eine Verknüpfung"), partial);
                case WalkEntry::Type::folder: {
                    // The walk names parents before children, so one level is missing at a time.
                    // Empty folders arrive on the drive this way too.
                    makeFolderBelow(partial, appended(partial, entry.relative));
                    folders.append(entry.relative);
                    break;
                }
                case WalkEntry::Type::file:
                    files.append(entry.relative);
                    break;
                case WalkEntry::Type::other:
                case WalkEntry::Type::unreadable:
                    throw abandonPartial(entry.relative + QStringLiteral(": nicht lesbar"), partial);
                }
            }
            for (const QString& r : files) {
                const QString copyPath = appended(partial, r);
                const Folder folder(openFolderBelow(partial, parentPath(copyPath)));
                const FileCopy copy =
                    copyVerified(appended(source, r), folder.fd, leafName(copyPath), copyPath, std::nullopt);
                if (copy.verdict != Verdict::copied)
                    throw abandonPartial(r + QStringLiteral(": Kopie nicht gleich"), partial);
            }
            // The whole copy durable before it gets its name: every folder's
            // entries on the medium (the files are flushed already).
            std::reverse(folders.begin(), folders.end());
            // The empty path stands for the top folder. After the reversal the children precede
            // their parents, and the top comes last.
            folders.append(QString());
            for (const QString& r : folders)
                finishFolder(r.isEmpty() ? source : appended(source, r), r.isEmpty() ? partial : appended(partial, r));
        } catch (const OperationError&) {
            // Covers errors that do not come from `abandonPartial`, such as a failed folder
            // creation. For the others the partial is gone already, and removing nothing does no
            // harm.
            removePath(partial);
            throw;
        }
    }
    if (posix::fsyncFolderAt(parent.fd) != 0) {
        // Saved first, because the calls that remove the partial may overwrite `errno`.
        const int error = errno;
        throw abandonPartial(posix::germanText(error), partial);
    }
    try {
        drive.ensure();
    } catch (const OperationError& e) {
        throw abandonPartial(e.message(), partial);
    }
    // Gives the clear sentence early. Something that appears after this look is caught by the move
    // below, which does not replace.
    if (present(destination))
        throw abandonPartial(kTaken, partial);
    if (const int error = posix::moveNoReplaceUnflushed(native(partial).constData(), native(destination).constData()))
        throw abandonPartial(OperationError::fromErrno(error).message(), partial);
    // From here on the copy has its final name and stays there. If this flush fails, the source is
    // kept too, so nothing depends on an unconfirmed copy.
    if (posix::fsyncFolderAt(parent.fd) != 0)
        throw OperationError::fromErrno(errno);
    // The source goes to the Trash only while its copy is on the drive.
    drive.ensure();
    TransferResult result;
    result.copy = destination;
    if (step)
        step(source, QString());
    // If the trash operation throws, the item exists in both places and no result is returned.
    result.trashed = trash(source);
    return result;
}

DoneJournal::DoneJournal(const QString& path, int batch) : m_batch(std::max(1, batch))
{
    // An existing journal is continued, not emptied, and each write lands at its end. It is
    // readable for the owner alone, and a link at this path is refused. A batch of 0 or less
    // counts as 1, which flushes after each record.
    m_fd =
        posix::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw OperationError::fromErrno(errno);
}

DoneJournal::~DoneJournal()
{
    // Puts a batch that is not full yet on the medium. A failure is passed over, since a
    // destructor has no way to report it.
    if (m_unflushed > 0)
        posix::fdatasync(m_fd);
    posix::close(m_fd);
}

void DoneJournal::append(const Done& done)
{
    // `lines` splits the file at line breaks, so a record has to fit on one line; the compact form
    // without inner breaks is part of the format.
    const QByteArray line = json::compact(done.toJson()) + '\n';
    // One write per record: a crash cuts at most the last line short.
    if (posix::writeAll(m_fd, line.constData(), std::size_t(line.size())) < 0)
        throw OperationError::fromErrno(errno);
    written();
}

void DoneJournal::appendRecord(const Json& record, bool sync)
{
    const QByteArray line = json::compact(record) + '\n';
    if (posix::writeAll(m_fd, line.constData(), std::size_t(line.size())) < 0)
        throw OperationError::fromErrno(errno);
    // With `sync` the record is on the medium when the call returns, along with everything still
    // waiting before it. Otherwise the usual batch rule decides.
    if (sync) {
        ++m_unflushed;
        flush();
    } else {
        written();
    }
}

void DoneJournal::written()
{
    // With a batch of 3 the third record flushes all three. A positive interval can flush earlier,
    // but it is looked at only when a record arrives: no timer runs while the journal is idle.
    ++m_unflushed;
    if (m_unflushed >= m_batch
        || (m_interval.count() > 0 && std::chrono::steady_clock::now() - m_lastFlush >= m_interval))
        flush();
}

void DoneJournal::flush()
{
    // The counter is reset after success alone, so records whose flush failed still count as open
    // and are tried again with the next one.
    if (posix::fdatasync(m_fd) != 0)
        throw OperationError::fromErrno(errno);
    m_unflushed = 0;
    ++m_flushes;
    m_lastFlush = std::chrono::steady_clock::now();
}

DoneRecorder DoneJournal::recorder()
{
    // The function holds a pointer to this journal, which therefore has to outlive each copy of
    // it.
    return [this](const Done& done) { append(done); };
}

QList<Json> DoneJournal::lines(const QString& path)
{
    // A missing, unreadable or oversized file (the limit is 1 GiB) gives an empty list, which a
    // caller cannot tell from a journal without entries.
    QByteArray bytes;
    // A journal of a very long run stays far below this.
    if (posix::readRegularFile(QFile::encodeName(path).toStdString(), qint64(1) << 30, bytes) != 0)
        return {};
    QList<Json> lines;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        try {
            Json value = json::parse(line);
            // A line can be valid JSON without being a record, for example a bare number left over
            // from a cut line; anything but an object is dropped.
            if (value.is_object())
                lines.append(std::move(value));
        } catch (const std::exception&) {
            continue; // a line cut short by the crash, or damaged
        }
    }
    return lines;
}

std::optional<Done> DoneJournal::doneOf(const Json& line)
{
    try {
        // Two forms occur: the bare record that `append` writes, and an envelope with "record" as
        // its type and the content under "done". Envelopes of another type are no step and yield
        // nothing, as does a record that cannot be read.
        if (const auto kind = line.find("record"); kind != line.end()) {
            if (!kind->is_string() || kind->get<std::string>() != "done")
                return std::nullopt;
            return Done::fromJson(line.at("done"));
        }
        return Done::fromJson(line);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QList<Done> DoneJournal::records(const QString& path)
{
    QList<Done> records;
    for (const Json& line : lines(path))
        if (std::optional<Done> done = doneOf(line))
            records.append(std::move(*done));
    return records;
}

QList<Done> DoneJournal::read(const QString& path)
{
    using namespace detail_OrganizeCleanupExecution;
    // Differs from `records` in comparing the moves with the disk. The answer therefore depends on
    // when it is asked: a move that has been undone since is dropped as well.
    QList<Done> records = DoneJournal::records(path);
    // A move is recorded right before it happens: one that did not (the
    // crash came first, or it failed) is no record.
    records.removeIf([](const Done& done) {
        // A move happened if the new path is there and the old one is not. After a rename from
        // "A.jpg" to "a.jpg" on a volume that folds case both seem present, so the same file under
        // both names does not count against it.
        return done.action.kind == Action::Kind::move
            && (!present(done.now) || (present(done.original) && !sameFileInFolder(done.original, done.now)));
    });
    return records;
}

bool isTakenBack(const Done& done)
{
    using namespace detail_OrganizeCleanupExecution;
    // Judges by the disk alone: the item is at its old place and no longer at the new one. Copies
    // and notes cannot be judged from the two paths, so the answer for them is no.
    switch (done.action.kind) {
    case Action::Kind::move:
    case Action::Kind::trash:
    case Action::Kind::trashDuplicate:
    case Action::Kind::transfer:
        if (sameFileInFolder(done.original, done.now)) {
            // Two spellings of one name: back once the folder lists the old one.
            const std::optional<QSet<QByteArray>> names = listedNames(parentPath(done.original));
            return names && names->contains(native(leafName(done.original)))
                && !names->contains(native(leafName(done.now)));
        }
        return present(done.original) && !present(done.now);
    case Action::Kind::copy:
    case Action::Kind::note:
        break;
    }
    return false;
}

namespace detail_OrganizeCleanupExecution {

// Whether the copy of a transfer still holds exactly what its source holds:
// the same content for a file; for a folder the same entries at every
// depth, each file with the same content.
bool copyEqualsSource(const QString& copy, const QString& source)
{
    // Decides in `undo` whether the copy on the drive may go to the Trash. Whatever cannot be read
    // or is a link counts as different, so in doubt the copy stays.
    const std::optional<Attributes> copied = ownAttributes(copy);
    const std::optional<Attributes> original = ownAttributes(source);
    if (!copied || !original || copied->isLink || original->isLink || copied->isFolder != original->isFolder)
        return false;
    if (!copied->isFolder) {
        const std::optional<QString> digest = contentDigest(copy);
        return digest && contentDigest(source) == digest;
    }
    const std::optional<QList<WalkEntry>> copyEntries = walk(copy);
    const std::optional<QList<WalkEntry>> sourceEntries = walk(source);
    if (!copyEntries || !sourceEntries || copyEntries->size() != sourceEntries->size())
        return false;
    // Both walks are sorted, so equal trees have the same entry at each position. Hidden entries
    // are included: one extra hidden file makes the sizes differ.
    for (qsizetype i = 0; i < copyEntries->size(); ++i) {
        const WalkEntry& a = copyEntries->at(i);
        const WalkEntry& b = sourceEntries->at(i);
        if (a.relative != b.relative || a.type != b.type
            || (a.type != WalkEntry::Type::file && a.type != WalkEntry::Type::folder))
            return false;
        if (a.type == WalkEntry::Type::file) {
            const std::optional<QString> digest = contentDigest(appended(copy, a.relative));
            if (!digest || contentDigest(appended(source, b.relative)) != digest)
                return false;
        }
    }
    return true;
}

} // namespace detail_OrganizeCleanupExecution

qint64 undoCopy(const Done& done, const TrashOperation& trash)
{
    using namespace detail_OrganizeCleanupExecution;
    // Returns how many copies went to the Trash. A copy goes only if its source is still there
    // with the same content, so this never removes the last one.
    const QString copies = done.now;
    const QString originals = done.original;
    QStringList paths;
    // The recorded list names exactly what the step made. Without it the whole target folder is
    // considered, hidden entries excepted, and the comparison with the source alone decides.
    if (done.copied) {
        paths = *done.copied;
    } else {
        const std::optional<QList<WalkEntry>> entries = walk(copies, true);
        if (!entries)
            return 0;
        for (const WalkEntry& entry : *entries)
            if (entry.type != WalkEntry::Type::unreadable)
                paths.append(entry.relative);
    }
    static const QRegularExpression suffix(QStringLiteral(" \\([0-9a-f]{8}\\)$"));
    qint64 count = 0;
    for (const QString& r : paths) {
        // The paths may come from a journal on disk. One with ".." could lead out of the copy
        // folder, so it is passed over.
        if (!isSafeRelativePath(r))
            continue;
        const QString copy = appended(copies, r);
        const std::optional<Attributes> attributes = ownAttributes(copy);
        if (!attributes || attributes->isLink || attributes->isFolder)
            continue;
        const QString name = leafName(copy);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The same split as in `conflictName`, so that the suffix is found in front of the
        // extension.
        const bool hasExtension = dot > 0 && dot < name.size() - 1;
        QString base = hasExtension ? name.left(dot) : name;
        base.remove(suffix);
        const QString sourceName = hasExtension ? base + name.mid(dot) : base;
        const qsizetype slash = r.lastIndexOf(QLatin1Char('/'));
        // "DCIM/a (0123abcd).mp4" leads to "DCIM/a.mp4": the folder part stays and the digest
        // suffix is taken out of the name.
        const QString sourceRelative = slash < 0 ? sourceName : r.left(slash + 1) + sourceName;
        const QString original = appended(originals, sourceRelative);
        if (!exists(original))
            continue;
        const std::optional<QString> copyDigest = contentDigest(copy);
        // A copy edited since then, or one whose content cannot be read, stays where it is.
        if (!copyDigest || contentDigest(original) != copyDigest)
            continue;
        try {
            trash(copy);
            ++count;
        } catch (const std::exception&) {
            // Left where it is; the next undo may try again.
        }
    }
    return count;
}

UndoResult undo(const Outcome& outcome, const TrashOperation& trash, const NoteUndo& noteUndo,
                const DoneRecorder& record)
{
    using namespace detail_OrganizeCleanupExecution;
    UndoResult result;
    // Backwards, because a later step may have built on an earlier one, for instance by moving an
    // item into a folder that came from the step before.
    for (auto it = outcome.done.crbegin(); it != outcome.done.crend(); ++it) {
        const Done& done = *it;
        const QString& path = done.action.path;
        if (record) {
            try {
                // Announced before the attempt. If that fails, this record is not undone and the
                // loop goes on with the next.
                record(done);
            } catch (const std::exception& e) {
                result.failed.append(path + QStringLiteral(": ") + messageOf(e));
                continue;
            }
        }
        switch (done.action.kind) {
        case Action::Kind::note: {
            if (!noteUndo) {
                result.failed.append(path + QStringLiteral(": Die Notiz kann hier nicht zurückgenommen werden."));
                break;
            }
            if (const std::optional<QString> sentence = noteUndo(done))
                result.failed.append(path + QStringLiteral(": ") + *sentence);
            else
                ++result.restored;
            break;
        }
        case Action::Kind::copy:
            // If no copy could be removed, the record counts neither as restored nor as failed.
            if (undoCopy(done, trash) > 0)
                ++result.restored;
            break;
        case Action::Kind::trash:
        case Action::Kind::trashDuplicate:
        case Action::Kind::move:
        case Action::Kind::transfer: {
            const QString& now = done.now;
            const QString& original = done.original;
            if (!present(now)) {
                result.failed.append(path + QStringLiteral(": nicht mehr im Papierkorb oder am neuen Platz"));
                break;
            }
            // Has to come before the test for an occupied old place: with two spellings of one
            // name the item itself would appear as the occupant.
            if (sameFileInFolder(now, original) && leafName(now) != leafName(original)) {
                try {
                    renameInPlace(now, original);
                    ++result.restored;
                } catch (const std::exception& e) {
                    result.failed.append(path + QStringLiteral(": ") + messageOf(e));
                }
                break;
            }
            // An empty folder has no content to bring back. If a folder is at the old place again,
            // the goal is reached, and the one in the Trash stays there.
            if (done.action.junk == OrganizeJunk::Kind::emptyFolders && isFolder(original)) {
                ++result.restored;
                break;
            }
            if (present(original)) {
                result.failed.append(path + QStringLiteral(": am alten Platz liegt schon etwas"));
                break;
            }
            try {
                // The parent folders may have disappeared since the step. They are created again
                // below the place, not above it.
                makeFolderBelow(done.action.place, parentPath(original));
                // EINVAL serves as the sign for "use the plain move". A move step keeps this value
                // and skips the Trash; for the other kinds the restore can return it to ask for
                // the same fallback.
                int error = EINVAL;
                if (done.action.kind != Action::Kind::move)
                    error = platform::Trash::restore(now, original);
                if (error == EINVAL)
                    error = posix::moveNoReplaceUnflushed(native(now).constData(), native(original).constData());
                if (error != 0)
                    throw OperationError::fromErrno(error);
                ++result.restored;
                // Possible only now that the item has left these folders. Those that have gained
                // other contents since then remain.
                if (done.action.kind == Action::Kind::move && done.created)
                    removeEmptied(*done.created);
                // The source is back by this point, so its copy on the drive is no longer needed.
                // If the drive is absent, the copy is not looked for and nothing is reported.
                if (done.action.kind == Action::Kind::transfer && done.copy && present(*done.copy)) {
                    if (!copyEqualsSource(*done.copy, original)) {
                        // Changed on the drive since the transfer: the
                        // changes would be lost with it.
                        result.failed.append(
                            path + QStringLiteral(": Die Kopie am Ziel wurde seither geändert und bleibt dort."));
                        // Leaves the switch with the item already counted as restored, so this
                        // record adds to both `restored` and `failed`.
                        break;
                    }
                    try {
                        trash(*done.copy);
                    } catch (const std::exception&) {
                        // The source is back; a copy that stays harms nothing.
                    }
                }
            } catch (const std::exception& e) {
                result.failed.append(path + QStringLiteral(": ") + messageOf(e));
            }
            break;
        }
        }
    }
    return result;
}

} // namespace kelvast::OrganizeCleanup
