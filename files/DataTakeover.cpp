#include "files/DataTakeover.h"

#include "core/Digest.h"
#include "core/Json.h"
#include "core/Unicode.h"
#include "files/FolderWalk.h"
#include "files/Posix.h"
#include "files/SafeReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <linux/fs.h>

namespace kelvast::DataTakeover {

namespace detail_datatakeover {

using Native = std::string;

Native native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString text(const Native& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

Native join(const Native& folder, const Native& name)
{
    if (name.empty())
        return folder;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

/// The folder path without trailing slashes and "." pieces.
QString cleaned(const QString& path)
{
    QString result = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

bool exists(const Native& path)
{
    struct stat info {};
    return posix::stat(path.c_str(), &info) == 0;
}

bool existsNoFollow(const Native& path)
{
    struct stat info {};
    return posix::lstat(path.c_str(), &info) == 0;
}

/// Entry names of a folder; the errno on failure.
int list(const Native& folder, std::vector<Native>& names)
{
    const int fd = posix::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    std::vector<posix::DirEntry> entries;
    const int error = posix::readDirectory(fd, entries);
    posix::close(fd);
    if (error != 0)
        return error;
    names.clear();
    for (auto& entry : entries)
        names.push_back(std::move(entry.name));
    return 0;
}

/// Removes what lies below an open folder; links are removed, never
/// followed, and nothing on another file system is touched.
class TreeRemoval : public FolderWalk::Visitor {
public:
    bool ok = true;

    bool listed(FolderWalk::Folder&, int error) override
    {
        ok = ok && error == 0;
        return true;
    }
    void found(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        switch (finding.kind) {
        case FolderWalk::Found::file:
        case FolderWalk::Found::link:
        case FolderWalk::Found::special:
            ok = posix::unlinkat(folder.fd, folder.entries[index].name.c_str(), 0) == 0 && ok;
            return;
        case FolderWalk::Found::unreadable:
            ok = ok && finding.error == ENOENT;
            return;
        case FolderWalk::Found::leftOut:
        case FolderWalk::Found::tooDeep:
        case FolderWalk::Found::otherFileSystem:
        case FolderWalk::Found::replaced:
        case FolderWalk::Found::unopenable:
            ok = false;
            return;
        }
    }
    void left(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Folder&) override
    {
        ok = posix::unlinkat(folder.fd, folder.entries[index].name.c_str(), AT_REMOVEDIR) == 0 && ok;
    }
};

/// Removes a folder tree without following symbolic links. False when
/// something could not be removed.
bool removeTree(const Native& path)
{
    struct stat info {};
    if (posix::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return posix::unlink(path.c_str()) == 0;
    const int fd = posix::openat(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    TreeRemoval removal;
    removal.ok = FolderWalk::walk(fd, removal) == 0;
    posix::close(fd);
    return posix::unlinkat(AT_FDCWD, path.c_str(), AT_REMOVEDIR) == 0 && removal.ok;
}

/// Moves a file or folder to a name that must be free; never replaces.
/// Returns 0 or the errno.
int moveNoReplace(const Native& from, const Native& to)
{
    return posix::moveNoReplace(from.c_str(), to.c_str(), posix::WithoutLinks::placeholder);
}

bool isUuidText(const QString& text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                     || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                     || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return true;
}

const std::array<const char*, 5>& neverCopied()
{
    static const std::array<const char*, 5> names{".lock", "mcp.json", "Caches", ".DS_Store", "umstieg.json"};
    return names;
}

struct SourceFile {
    Native relative; // as on disk, "/" between components
    QString text; // for reports
};

/// Lists the regular files below `source` depth first, each folder in
/// plain text order. Links and special files are not copied; a folder that
/// cannot be listed or entered fails the take-over, so nothing is left
/// behind unnoticed.
class SourceListing : public FolderWalk::Visitor {
public:
    SourceListing(QString sourceName, std::vector<SourceFile>& out) : m_sourceName(std::move(sourceName)), m_out(out) {}

    bool listed(FolderWalk::Folder& folder, int error) override
    {
        if (error != 0)
            throw Problem(Problem::Case::copyFailed, m_places.empty() ? m_sourceName : m_next.text);
        std::vector<std::pair<QString, posix::DirEntry>> sorted;
        sorted.reserve(folder.entries.size());
        for (posix::DirEntry& entry : folder.entries)
            sorted.emplace_back(text(entry.name), std::move(entry));
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return unicode::compareCodePoints(a.first, b.first) < 0; });
        Place place = m_places.empty() ? Place{} : std::move(m_next);
        folder.entries.clear();
        for (auto& [nameText, entry] : sorted) {
            place.texts.push_back(std::move(nameText));
            folder.entries.push_back(std::move(entry));
        }
        m_places.push_back(std::move(place));
        return true;
    }

    bool look(const FolderWalk::Folder& folder, std::size_t index) override
    {
        const Native& name = folder.entries[index].name;
        if (folder.depth == 0
            && std::any_of(neverCopied().begin(), neverCopied().end(), [&](const char* n) { return name == n; }))
            return false;
        return name != ".DS_Store";
    }

    void found(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        switch (finding.kind) {
        case FolderWalk::Found::file:
            m_out.push_back(child(folder, index));
            return;
        case FolderWalk::Found::link:
        case FolderWalk::Found::special:
        case FolderWalk::Found::unreadable:
        case FolderWalk::Found::leftOut:
            return;
        case FolderWalk::Found::tooDeep:
        case FolderWalk::Found::otherFileSystem:
        case FolderWalk::Found::replaced:
        case FolderWalk::Found::unopenable:
            throw Problem(Problem::Case::copyFailed, child(folder, index).text);
        }
    }

    bool entered(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Folder&) override
    {
        const SourceFile path = child(folder, index);
        m_next = Place{path.relative, path.text, {}};
        return true;
    }

    void done(FolderWalk::Folder&) override { m_places.pop_back(); }

private:
    struct Place {
        Native relative; // "" for the source itself
        QString text;
        std::vector<QString> texts; // the names as text, in the order of the entries
    };

    SourceFile child(const FolderWalk::Folder& folder, std::size_t index) const
    {
        const Place& place = m_places.back();
        const Native& name = folder.entries[index].name;
        const QString& nameText = place.texts[index];
        if (place.relative.empty())
            return {name, nameText};
        return {place.relative + "/" + name, place.text + QLatin1Char('/') + nameText};
    }

    QString m_sourceName;
    std::vector<SourceFile>& m_out;
    Place m_next;
    std::vector<Place> m_places;
};

void listFiles(const Native& source, const QString& sourceName, std::vector<SourceFile>& out)
{
    const int fd = FolderWalk::openStart(source.c_str());
    if (fd < 0)
        throw Problem(Problem::Case::copyFailed, sourceName);
    struct Closing {
        int fd;
        ~Closing() { posix::close(fd); }
    } closing{fd};
    SourceListing listing(sourceName, out);
    if (FolderWalk::walk(fd, listing) != 0)
        throw Problem(Problem::Case::copyFailed, sourceName);
}

/// Copies one regular file to a name that must not exist. Returns 0 or errno.
int copyFile(const Native& from, const Native& to)
{
    const int in = posix::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0)
        return errno;
    struct stat info {};
    if (posix::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : posix::kNotRegularFile;
        posix::close(in);
        return error;
    }
    const int out = posix::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (info.st_mode & 0777) | 0600);
    if (out < 0) {
        const int error = errno;
        posix::close(in);
        return error;
    }
    std::vector<char> buffer(1 << 20);
    int error = 0;
    for (;;) {
        const ssize_t n = posix::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0)
            break;
        if (posix::writeAll(out, buffer.data(), size_t(n)) < 0) {
            error = errno;
            break;
        }
    }
    if (error == 0 && posix::fsync(out) != 0)
        error = errno;
    posix::close(in);
    if (posix::close(out) != 0 && error == 0)
        error = errno;
    return error;
}

struct FileDigest {
    qint64 bytes = 0;
    QByteArray sha256;
};

/// Byte count and SHA-256 of a file read in chunks of 1 MiB; absent on failure.
std::optional<FileDigest> digestOf(const Native& path)
{
    const int fd = posix::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    Digest sha256(Digest::Algorithm::sha256);
    FileDigest digest;
    std::vector<unsigned char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        const ssize_t n = posix::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        sha256.update(buffer.data(), std::size_t(n));
        digest.bytes += n;
    }
    posix::close(fd);
    if (!ok)
        return std::nullopt;
    digest.sha256 = sha256.finalize();
    return digest;
}

/// Writes a new file (not through a temporary file) and flushes it.
int writeNewFile(const Native& path, const QByteArray& bytes)
{
    const int fd = posix::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    int error = 0;
    if (posix::writeAll(fd, bytes.constData(), size_t(bytes.size())) < 0 || posix::fsync(fd) != 0)
        error = errno;
    if (posix::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

/// What was done to the destination before the copy moved in, so that it
/// can be undone when a later step fails.
struct DestinationChange {
    enum class Kind { none, removedEmpty, movedWhole, movedEntries } kind = Kind::none;
    Native keptAside; // the set-aside folder
    std::vector<Native> entries; // for movedEntries: names moved into it
};

void undo(const DestinationChange& change, const Native& destination)
{
    switch (change.kind) {
    case DestinationChange::Kind::none:
        break;
    case DestinationChange::Kind::removedEmpty:
        posix::mkdir(destination.c_str(), 0755);
        break;
    case DestinationChange::Kind::movedWhole:
        moveNoReplace(change.keptAside, destination);
        break;
    case DestinationChange::Kind::movedEntries: {
        bool all = true;
        for (const Native& name : change.entries)
            all = moveNoReplace(join(change.keptAside, name), join(destination, name)) == 0 && all;
        if (all)
            posix::unlinkat(AT_FDCWD, change.keptAside.c_str(), AT_REMOVEDIR);
        break;
    }
    }
}

} // namespace detail_datatakeover

QString folderName()
{
    return QStringLiteral("Brevlin");
}

QString markerName()
{
    return QStringLiteral("umstieg.json");
}

QString Problem::message() const
{
    switch (m_case) {
    case Case::copyFailed:
        return QStringLiteral("„%1“ konnte nicht kopiert werden.").arg(m_path);
    case Case::mismatch:
        return QStringLiteral("Die Kopie von „%1“ stimmt nicht mit dem Original überein.").arg(m_path);
    case Case::notTheDataFolder:
        return QStringLiteral("Das ist nicht der Datenordner von Brevlin.");
    case Case::alreadyDone:
        return QStringLiteral("Die Daten wurden schon übernommen.");
    }
    return {};
}

QByteArray encode(const Report& report)
{
    Json object = Json::object();
    object["files"] = report.files;
    object["bytes"] = report.bytes;
    object["source"] = report.source;
    object["date"] = json::isoString(report.date);
    if (report.keptAside)
        object["keptAside"] = *report.keptAside;
    return json::pretty(object);
}

std::optional<Report> decode(const QByteArray& bytes)
{
    using namespace detail_datatakeover;
    try {
        const Json object = json::parse(bytes);
        if (!object.is_object())
            return std::nullopt;
        Report report;
        const auto files = json::wholeNumber(json::required(object, "files"));
        const auto count = json::wholeNumber(json::required(object, "bytes"));
        if (!files || !count)
            return std::nullopt;
        report.files = *files;
        report.bytes = *count;
        report.source = json::required(object, "source").get<QString>();
        report.date = json::decodeIso(json::required(object, "date"));
        if (const Json* kept = json::optionalMember(object, "keptAside"))
            report.keptAside = kept->get<QString>();
        return report;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool looksLikeDataFolder(const QString& folder)
{
    using namespace detail_datatakeover;
    const QString path = cleaned(folder);
    if (QFileInfo(path).fileName() != folderName())
        return false;
    for (const char* sign : {"arrangement.json", "ratings", "workflow", "snapshots", "metadata", "fingerprints",
                             "auftraege", "sammlungen.json", "abenteuer.json", "ordner.json"}) {
        if (exists(join(native(path), sign)))
            return true;
    }
    return false;
}

std::optional<Report> report(const QString& folder)
{
    try {
        return decode(SafeReader(folder).read(markerName(), 1024 * 1024));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString setAsideBase(const QString& name, const QDateTime& now)
{
    return name + QStringLiteral(".vorher-")
        + QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyy-MM-dd-HHmmss"));
}

Report run(const QString& sourceFolder, const QString& destinationFolder, const QDateTime& now)
{
    using namespace detail_datatakeover;
    if (!looksLikeDataFolder(sourceFolder))
        throw Problem(Problem::Case::notTheDataFolder);
    if (report(destinationFolder))
        throw Problem(Problem::Case::alreadyDone);

    const QString sourcePath = cleaned(sourceFolder);
    const QString destinationPath = cleaned(destinationFolder);
    const Native source = native(sourcePath);
    const Native destination = native(destinationPath);
    const Native parent = posix::parentOf(destination);
    const Native name = posix::lastComponent(destination);

    if (const int error = posix::makeFolders(parent); error != 0)
        posix::throwError(error);

    // Leftover staging folders of earlier runs.
    const Native stagingPrefix = name + ".umstieg-";
    std::vector<Native> siblings;
    if (list(parent, siblings) == 0) {
        for (const Native& sibling : siblings) {
            if (sibling.rfind(stagingPrefix, 0) == 0 && isUuidText(text(sibling.substr(stagingPrefix.size()))))
                removeTree(join(parent, sibling));
        }
    }

    const Native staging =
        join(parent, stagingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
    if (posix::mkdir(staging.c_str(), 0755) != 0)
        posix::throwError(errno);

    std::vector<SourceFile> files;
    listFiles(source, QFileInfo(sourcePath).fileName(), files);

    qint64 bytes = 0;
    std::set<Native> filled; // folders of the staging tree that received copies
    for (const SourceFile& file : files) {
        const Native copy = join(staging, file.relative);
        if (posix::makeFolders(posix::parentOf(copy)) != 0)
            throw Problem(Problem::Case::copyFailed, file.text);
        if (copyFile(join(source, file.relative), copy) != 0)
            throw Problem(Problem::Case::copyFailed, file.text);
        const auto original = digestOf(join(source, file.relative));
        const auto copied = original ? digestOf(copy) : std::nullopt;
        if (!original || !copied)
            throw Problem(Problem::Case::copyFailed, file.text);
        if (original->bytes != copied->bytes || original->sha256 != copied->sha256)
            throw Problem(Problem::Case::mismatch, file.text);
        bytes += original->bytes;
        filled.insert(posix::parentOf(copy));
    }
    // The copies' names are durable only once their folders are flushed.
    filled.insert(staging);
    for (const Native& folder : filled) {
        if (posix::fsyncFolder(folder.c_str()) != 0)
            posix::throwError(errno);
    }

    // The destination: set aside what it holds, except the lock file of the
    // running instance, which stays in place.
    DestinationChange change;
    std::optional<QString> keptAside;
    std::vector<Native> present;
    if (list(destination, present) == 0) {
        std::vector<Native> movable;
        for (const Native& entry : present) {
            if (entry != ".lock")
                movable.push_back(entry);
        }
        if (present.empty()) {
            if (posix::unlinkat(AT_FDCWD, destination.c_str(), AT_REMOVEDIR) != 0)
                posix::throwError(errno);
            change.kind = DestinationChange::Kind::removedEmpty;
        } else if (!movable.empty()) {
            const QString base = setAsideBase(text(name), now);
            QString free = base;
            for (int counter = 2; existsNoFollow(join(parent, native(free))); ++counter)
                free = base + QLatin1Char('-') + QString::number(counter);
            const Native aside = join(parent, native(free));
            if (movable.size() == present.size()) {
                if (const int error = moveNoReplace(destination, aside); error != 0)
                    posix::throwError(error);
                change.kind = DestinationChange::Kind::movedWhole;
                change.keptAside = aside;
            } else {
                if (posix::mkdir(aside.c_str(), 0755) != 0)
                    posix::throwError(errno);
                change.kind = DestinationChange::Kind::movedEntries;
                change.keptAside = aside;
                for (const Native& entry : movable) {
                    if (const int error = moveNoReplace(join(destination, entry), join(aside, entry)); error != 0) {
                        undo(change, destination);
                        posix::throwError(error);
                    }
                    change.entries.push_back(entry);
                }
            }
            keptAside = free;
        }
    }

    Report result{qint64(files.size()), bytes, sourcePath, now, keptAside};
    try {
        if (const int error = writeNewFile(join(staging, native(markerName())), encode(result)); error != 0)
            posix::throwError(error);
        if (posix::fsyncFolder(staging.c_str()) != 0)
            posix::throwError(errno);
        if (!exists(destination)) {
            if (const int error = moveNoReplace(staging, destination); error != 0)
                posix::throwError(error);
        } else {
            // The destination still holds the lock file: the copy moves in
            // entry by entry, the report last, so the take-over counts as
            // done only when everything is in place.
            std::vector<Native> copied;
            if (const int error = list(staging, copied); error != 0)
                posix::throwError(error);
            std::stable_partition(copied.begin(), copied.end(),
                                  [&](const Native& n) { return n != native(markerName()); });
            std::vector<Native> moved;
            for (const Native& entry : copied) {
                if (const int error = moveNoReplace(join(staging, entry), join(destination, entry)); error != 0) {
                    for (const Native& back : moved)
                        moveNoReplace(join(destination, back), join(staging, back));
                    posix::throwError(error);
                }
                moved.push_back(entry);
            }
            posix::unlinkat(AT_FDCWD, staging.c_str(), AT_REMOVEDIR);
        }
    } catch (...) {
        undo(change, destination);
        throw;
    }
    return result;
}

} // namespace kelvast::DataTakeover
