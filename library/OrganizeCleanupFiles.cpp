/*
 * Answers questions about files and folders on disk by reading alone, and turns failures into
 * plain answers. Path questions go through stat, which follows a final link, or through
 * ownAttributes, which uses lstat and is the base for identity, size and the part-by-part
 * resolution. Folder questions run a FolderWalk whose visitor sets a flag at the first entry that
 * settles the matter. The two public folder tests read a failed walk in opposite directions, so
 * both end at the answer that keeps the folder.
 */
#include "library/OrganizeCleanupFiles.h"

#include "core/Digest.h"
#include "core/PosixError.h"
#include "files/FolderWalk.h"
#include "files/Posix.h"
#include "files/ReadOnlyFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <string_view>

namespace kelvast::OrganizeCleanup {

namespace detail_OrganizeCleanupFiles {

constexpr std::size_t kDigestBlock = 4 * 1024 * 1024;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Follows a final link, so a dangling link fails here. `info` means something only when this
// returns true.
bool statOf(const QString& path, struct stat& info)
{
    return !path.isEmpty() && posix::stat(native(path).constData(), &info) == 0;
}

// ASCII letters lowered; the names and extensions compared here are plain
// ASCII, and no other character lowers to an ASCII letter they contain.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// `lowerWord` has to be in lower case already: only `name` is lowered, so a capital in the word
// would never match.
bool equalsLowered(std::string_view name, std::string_view lowerWord)
{
    if (name.size() != lowerWord.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (asciiLower(name[i]) != lowerWord[i])
            return false;
    return true;
}

// Names that never count as content: ".DS_Store", the custom folder icon
// "Icon\r", ".localized" and the "._" companions of other files.
bool isIgnorable(std::string_view name)
{
    // The carriage return is part of the icon's name: a file called plain "Icon" is content.
    static constexpr std::array<std::string_view, 3> names{".ds_store", "icon\r", ".localized"};
    if (name.starts_with("._"))
        return true;
    for (const std::string_view ignorable : names)
        if (equalsLowered(name, ignorable))
            return true;
    return false;
}

// Photos, RAW files, projects and catalogs: a folder that holds one of
// these is never junk.
bool hasMediaExtension(std::string_view name)
{
    static constexpr std::array<std::string_view, 26> extensions{
        "arw", "cr2", "cr3", "nef",  "nrw",  "raf",  "dng", "orf", "rw2", "pef",  "srw", "x3f", "3fr",
        "iiq", "gpr", "jpg", "jpeg", "heic", "heif", "hif", "png", "tif", "tiff", "psd", "drp", "lrcat"};
    // The last dot counts, so "a.jpg.txt" is judged as "txt", while a bare ".jpg" does count as
    // "jpg". A closing dot leaves an empty extension, which the length test below turns down.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(dot + 1);
    // Spans the shortest and longest entries of the list ("arw" and "lrcat"); an entry of another
    // length would need this range changed with it.
    if (extension.size() < 3 || extension.size() > 5)
        return false;
    for (const std::string_view media : extensions)
        if (equalsLowered(extension, media))
            return true;
    return false;
}

// A walk that ends at the first entry that decides. Once decided, every
// remaining name is passed over and no further folder is listed.
class DecidingWalk : public FolderWalk::Visitor {
public:
    bool decided = false;

    bool listed(FolderWalk::Folder&, int error) override
    {
        if (error != 0)
            decided = true; // a folder that could not be listed may hold anything
        return !decided;
    }
    bool enter(const FolderWalk::Folder&, std::size_t, const struct stat&) override { return !decided; }

protected:
    static std::string_view nameOf(const FolderWalk::Folder& folder, std::size_t index)
    {
        return folder.entries[index].name;
    }
    // Folders the walk could not enter and entries it could not read hide
    // what they hold.
    static bool hidesContent(FolderWalk::Found kind)
    {
        // The harmless kinds are listed, not the hiding ones, so a kind added to the enumeration
        // later counts as hiding until it is named here.
        return kind != FolderWalk::Found::file && kind != FolderWalk::Found::link && kind != FolderWalk::Found::special;
    }
};

class EmptinessWalk : public DecidingWalk {
public:
    // A name alone never settles emptiness, because an ignorable name may belong to something
    // unreadable. Each entry therefore goes on to found, where its kind is known.
    bool look(const FolderWalk::Folder&, std::size_t) override { return !decided; }
    void found(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        if (decided)
            return;
        // A file, link or special file with an ignorable name is left
        // aside; anything else, and anything whose nature is unknown, counts.
        if (!hidesContent(finding.kind) && isIgnorable(nameOf(folder, index)))
            return;
        decided = true;
    }
};

class MediaWalk : public DecidingWalk {
public:
    // The name is tested whatever kind of item bears it, so a folder called "Trip.jpg" decides
    // just as a photo does.
    bool look(const FolderWalk::Folder& folder, std::size_t index) override
    {
        if (!decided && hasMediaExtension(nameOf(folder, index)))
            decided = true; // the name decides; no need to read its attributes
        return !decided;
    }
    // Names were already tested in look; only the kind is left to judge here.
    void found(const FolderWalk::Folder&, std::size_t, const FolderWalk::Finding& finding) override
    {
        if (hidesContent(finding.kind))
            decided = true;
    }
};

// Walks the folder at `path` (never through a link at its end). Returns
// false when the walk cannot start.
bool walkFolder(const QString& path, DecidingWalk& walk)
{
    if (path.isEmpty())
        return false;
    // O_NOFOLLOW makes a link at the end fail, O_DIRECTORY refuses everything that is no folder,
    // and O_NONBLOCK keeps the open from waiting on something like a FIFO.
    const int fd = posix::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const int error = FolderWalk::walk(fd, walk);
    // The descriptor stays this function's own, so it is closed before the walk's error is looked
    // at.
    posix::close(fd);
    // A walk that ends with an error gives false too. The flag alone then proves nothing, so
    // callers have to look at this result as well.
    return error == 0;
}

} // namespace detail_OrganizeCleanupFiles

// "/" and "a" give "/a", not "//a". An empty `relative` leaves a closing "/" behind.
QString appended(const QString& place, const QString& relative)
{
    if (place.endsWith(QLatin1Char('/')))
        return place + relative;
    return place + QLatin1Char('/') + relative;
}

QString standardized(const QString& path)
{
    // Most paths are in their standard form already: absolute, no empty,
    // "." or ".." parts and no closing "/". They come back as they are.
    if (path.startsWith(QLatin1Char('/')) && path.size() > 1 && !path.endsWith(QLatin1Char('/'))
        && !path.contains(QLatin1String("//")) && !path.contains(QLatin1String("/.")))
        return path;
    // Names that merely begin with a dot, as in "/a/.b", come this way too and leave unchanged.
    // "/a/./b//../c" becomes "/a/c": "." and the empty part are skipped, and ".." takes "b" away
    // again. An empty path gives the working folder.
    const QString absolute = path.startsWith(QLatin1Char('/')) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QStringList parts;
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // Taken from the text alone: where the part before ".." is a link, the system may reach
        // another folder than the one named here.
        if (part == QLatin1String("..")) {
            // Above the root is the root itself.
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.push_back(part);
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

bool exists(const QString& path)
{
    struct stat info {};
    return detail_OrganizeCleanupFiles::statOf(path, info);
}

bool isFolder(const QString& path)
{
    struct stat info {};
    return detail_OrganizeCleanupFiles::statOf(path, info) && S_ISDIR(info.st_mode);
}

std::optional<Attributes> ownAttributes(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || posix::lstat(detail_OrganizeCleanupFiles::native(path).constData(), &info) != 0)
        return std::nullopt;
    Attributes attributes;
    attributes.isLink = S_ISLNK(info.st_mode);
    attributes.isFolder = S_ISDIR(info.st_mode);
    attributes.size = qint64(info.st_size);
    attributes.device = quint64(info.st_dev);
    attributes.file = quint64(info.st_ino);
    return attributes;
}

std::optional<QString> existingResolved(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<std::string> resolved = posix::realPath(detail_OrganizeCleanupFiles::native(path).constData());
    if (!resolved)
        return std::nullopt;
    return QFile::decodeName(QByteArray::fromStdString(*resolved));
}

// Two paths grow in step: `on` lies below `place` and is the one read, `below` has the same names
// under `root` and is the one returned. With place "/home/link", root "/data" and relative "a/b",
// "/home/link/a" is read and "/data/a/b" comes back. That `root` really is the resolved form of
// `place` is not tested here.
std::optional<QString> existingResolvedBelow(const QString& place, const QString& root, const QString& relative,
                                             bool lastIsNoLink)
{
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString on = place;
    QString below = root;
    // A closing "/" asks for a folder: the system answers that.
    bool plain = !parts.isEmpty() && !relative.endsWith(QLatin1Char('/'));
    for (qsizetype i = 0; plain && i < parts.size(); ++i) {
        if (parts[i] == QLatin1String(".") || parts[i] == QLatin1String("..")) {
            plain = false;
            break;
        }
        on = appended(on, parts[i]);
        below = appended(below, parts[i]);
        const bool last = i + 1 == parts.size();
        // The caller vouches for the last part, so it is neither read nor tested for existence.
        if (last && lastIsNoLink)
            break;
        const std::optional<Attributes> attributes = ownAttributes(on);
        // A part on the way has to be a folder, the last may be anything but a link. Unreadable
        // attributes also end the short way.
        plain = attributes && !attributes->isLink && (last || attributes->isFolder);
    }
    // The size counts UTF-16 units while PATH_MAX counts bytes. One unit takes at most three bytes
    // in UTF-8, so with a PATH_MAX of 4096 up to 1364 units surely fit; longer texts are left to
    // the system to judge.
    if (plain && below.size() < PATH_MAX / 3)
        return below;
    return existingResolved(appended(place, relative));
}

std::optional<QString> fileIdentity(const QString& path)
{
    const std::optional<Attributes> attributes = ownAttributes(path);
    if (!attributes)
        return std::nullopt;
    // Inode numbers repeat from one file system to the next, hence the device. The "|" keeps
    // device 1 with file 23 apart from device 12 with file 3.
    return QString::number(attributes->device) + QLatin1Char('|') + QString::number(attributes->file);
}

std::optional<quint64> volumeIdentity(const QString& path)
{
    struct stat info {};
    if (!detail_OrganizeCleanupFiles::statOf(path, info))
        return std::nullopt;
    return quint64(info.st_dev);
}

bool sameFileInFolder(const QString& first, const QString& second)
{
    const QString a = standardized(first);
    const QString b = standardized(second);
    if (a == b)
        return false;
    // The folder texts are compared before the disk is asked. Items directly in the root have
    // their "/" at 0 and so share the empty text.
    if (QStringView(a).first(std::max<qsizetype>(a.lastIndexOf(QLatin1Char('/')), 0))
        != QStringView(b).first(std::max<qsizetype>(b.lastIndexOf(QLatin1Char('/')), 0)))
        return false;
    const std::optional<QString> identityA = fileIdentity(first);
    const std::optional<QString> identityB = fileIdentity(second);
    return identityA && identityB && *identityA == *identityB;
}

std::optional<qint64> fileSize(const QString& path)
{
    const std::optional<Attributes> attributes = ownAttributes(path);
    if (!attributes)
        return std::nullopt;
    return attributes->size;
}

std::optional<QString> contentDigest(const QString& path)
{
    try {
        ReadOnlyFile file(path);
        // The block is left uninitialised, which is fine because only the `n` bytes just read go
        // into the digest.
        const auto block = std::make_unique_for_overwrite<char[]>(detail_OrganizeCleanupFiles::kDigestBlock);
        Digest digest(Digest::Algorithm::sha256);
        for (;;) {
            const std::size_t n = file.read(block.get(), detail_OrganizeCleanupFiles::kDigestBlock);
            if (n == 0)
                break;
            digest.update(block.get(), n);
        }
        return QString::fromLatin1(digest.finalize().toHex());
    } catch (const PosixError&) {
        // A failure halfway drops the digest begun so far; a partial one never gets out.
        return std::nullopt;
    }
}

bool isIgnorableName(const QString& name)
{
    const QByteArray bytes = name.toUtf8();
    return detail_OrganizeCleanupFiles::isIgnorable(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

bool isEffectivelyEmpty(const QString& folder)
{
    detail_OrganizeCleanupFiles::EmptinessWalk walk;
    // The walk has to run before the flag is read, and a failed walk counts as not empty.
    return detail_OrganizeCleanupFiles::walkFolder(folder, walk) && !walk.decided;
}

bool containsMedia(const QString& folder)
{
    detail_OrganizeCleanupFiles::MediaWalk walk;
    // The other way round from isEffectivelyEmpty: a failed walk counts as holding media.
    return !detail_OrganizeCleanupFiles::walkFolder(folder, walk) || walk.decided;
}

bool isMountRoot(const QString& path)
{
    // Resolved first, so that the parent looked at is that of the real folder and not that of a
    // link leading to it.
    const std::optional<QString> resolved = existingResolved(path);
    if (!resolved)
        return false;
    if (*resolved == QLatin1String("/"))
        return true;
    struct stat info {};
    struct stat parent {};
    const qsizetype slash = resolved->lastIndexOf(QLatin1Char('/'));
    // For "/mnt" the slash is at 0, and cutting there would leave an empty path, so the root is
    // named outright.
    const QString parentPath = slash <= 0 ? QStringLiteral("/") : resolved->first(slash);
    if (!detail_OrganizeCleanupFiles::statOf(*resolved, info) || !S_ISDIR(info.st_mode)
        || !detail_OrganizeCleanupFiles::statOf(parentPath, parent))
        return false;
    return info.st_dev != parent.st_dev;
}

} // namespace kelvast::OrganizeCleanup
