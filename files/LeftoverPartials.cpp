#include "files/LeftoverPartials.h"

#include "core/Unicode.h"
#include "files/FolderWalk.h"
#include "files/PackageFolders.h"
#include "files/Posix.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace kelvast::LeftoverPartials {

namespace detail_leftoverpartials {

double secondsSince1970(const struct stat& info)
{
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
}

double secondsSince1970(const QDateTime& moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}

// When an item was last changed in any way: its change time, or its
// modification time where that lies later. A copy takes the dates of its
// source, so the modification time of a file in a partial folder tells
// nothing of when it was written.
double lastChange(const struct stat& info)
{
    const double changed = double(info.st_ctim.tv_sec) + double(info.st_ctim.tv_nsec) / 1e9;
    return std::max(changed, secondsSince1970(info));
}

// Whether `name` is an organize transfer's partial folder: a whole folder
// is copied into "." + its name + ".morvane-teil" and renamed at the end.
// The copy engine writes partial files only, so a folder under its partial
// name is no copy of ours.
bool isPartialFolderName(const QString& name)
{
    return isPartialName(name) && !partialNamePattern().match(name).hasMatch();
}

// What lies in a partial folder: whether the walk could see all of it (only
// files, links and folders it entered) and when anything in it was last
// changed.
class Measure : public FolderWalk::Visitor {
public:
    explicit Measure(const struct stat& own) : m_newest(lastChange(own)) {}

    bool listed(FolderWalk::Folder&, int error) override
    {
        if (error != 0)
            m_whole = false;
        return true;
    }

    void found(const FolderWalk::Folder&, std::size_t, const FolderWalk::Finding& finding) override
    {
        switch (finding.kind) {
        case FolderWalk::Found::file:
        case FolderWalk::Found::link:
        case FolderWalk::Found::special:
            m_newest = std::max(m_newest, lastChange(finding.info));
            return;
        default:
            m_whole = false; // unreadable, on another disk, too deep or swapped
        }
    }

    bool enter(const FolderWalk::Folder&, std::size_t, const struct stat& info) override
    {
        m_newest = std::max(m_newest, lastChange(info));
        return true;
    }

    bool whole() const { return m_whole; }
    double newest() const { return m_newest; }

private:
    bool m_whole = true;
    double m_newest;
};

// Empties a partial folder from the bottom up: files and links are
// removed as themselves, each folder once its names are gone.
class Empty : public FolderWalk::Visitor {
public:
    bool listed(FolderWalk::Folder&, int) override { return true; }

    void found(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        if (finding.kind != FolderWalk::Found::file && finding.kind != FolderWalk::Found::link
            && finding.kind != FolderWalk::Found::special)
            return;
        if (posix::unlinkat(folder.fd, folder.entries[index].name.c_str(), 0) == 0
            && finding.kind == FolderWalk::Found::file) {
            m_removed.files += 1;
            m_removed.bytes += qint64(finding.info.st_size);
        }
    }

    void left(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Folder&) override
    {
        posix::unlinkat(folder.fd, folder.entries[index].name.c_str(), AT_REMOVEDIR);
    }

    Removed removed() const { return m_removed; }

private:
    Removed m_removed;
};

// Opens the folder `name` in `dirfd` without following a link, while it is
// still the folder `expected` describes; -1 otherwise.
int openSame(int dirfd, const std::string& name, const struct stat& expected)
{
    const int fd = posix::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (posix::fstat(fd, &info) != 0 || info.st_dev != expected.st_dev || info.st_ino != expected.st_ino) {
        posix::close(fd);
        return -1;
    }
    return fd;
}

// The partial folder `name` in `dirfd` as far as the walk sees it; nothing
// when it is no longer that folder or cannot be read at all.
std::optional<Measure> measurePartialFolder(int dirfd, const std::string& name, const struct stat& info)
{
    const int fd = openSame(dirfd, name, info);
    if (fd < 0)
        return std::nullopt;
    Measure measure(info);
    const int error = FolderWalk::walk(fd, measure);
    posix::close(fd);
    if (error != 0)
        return std::nullopt;
    return measure;
}

// Removes the partial folder `name` in `dirfd` with all it holds, counting
// the files removed. A folder that something else wrote into meanwhile
// keeps what it got.
Removed removePartialFolder(int dirfd, const std::string& name, const struct stat& info)
{
    const int fd = openSame(dirfd, name, info);
    if (fd < 0)
        return {};
    Empty empty;
    FolderWalk::walk(fd, empty);
    posix::close(fd);
    posix::unlinkat(dirfd, name.c_str(), AT_REMOVEDIR);
    return empty.removed();
}

// Called for each old enough partial file or partial folder: its folder
// (open), its name on disk, its path for the caller, and what `fstatat` said
// of it.
using Visit = std::function<void(int dirfd, const std::string& name, const QString& path, const struct stat& info)>;

// Nothing of the walk is reported: what cannot be read is left for the
// next start.
class Sweep : public FolderWalk::Visitor {
public:
    Sweep(const QString& root, dev_t device, double olderThan, double now, const Visit& visit)
        : m_olderThan(olderThan), m_now(now), m_device(device), m_visit(visit)
    {
        m_paths.push_back(root);
    }

    bool listed(FolderWalk::Folder& folder, int) override
    {
        // Errors: go on with what was read.
        std::sort(folder.entries.begin(), folder.entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        m_folderNames.emplace_back(folder.entries.size()); // decoded in `look`
        return true;
    }

    bool look(const FolderWalk::Folder& folder, std::size_t index) override
    {
        const std::string& name = folder.entries[index].name;
        std::optional<QString>& text = m_folderNames.back()[index];
        text = unicode::fromStrictUtf8(QByteArrayView(name.data(), qsizetype(name.size())));
        return text.has_value();
    }

    void found(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        if (finding.kind != FolderWalk::Found::file)
            return;
        const QString& name = *m_folderNames.back()[index];
        if (!isPartialName(name))
            return;
        if (m_now - secondsSince1970(finding.info) < m_olderThan)
            return;
        m_visit(folder.fd, folder.entries[index].name, m_paths.back() + QLatin1Char('/') + name, finding.info);
    }

    bool enter(const FolderWalk::Folder& folder, std::size_t index, const struct stat& info) override
    {
        const QString& name = *m_folderNames.back()[index];
        if (!isPartialFolderName(name))
            return !PackageFolders::isPackage(name);
        // A partial folder is judged as a whole and never walked for
        // partials of its own; one on another disk is not ours to judge.
        const std::string& native = folder.entries[index].name;
        if (info.st_dev != m_device)
            return false;
        const std::optional<Measure> measure = measurePartialFolder(folder.fd, native, info);
        if (measure && measure->whole() && m_now - measure->newest() >= m_olderThan)
            m_visit(folder.fd, native, m_paths.back() + QLatin1Char('/') + name, info);
        return false;
    }

    bool entered(const FolderWalk::Folder&, std::size_t index, const FolderWalk::Folder&) override
    {
        m_paths.push_back(m_paths.back() + QLatin1Char('/') + *m_folderNames.back()[index]);
        return true;
    }

    void left(const FolderWalk::Folder&, std::size_t, const FolderWalk::Folder&) override { m_paths.pop_back(); }

    void done(FolderWalk::Folder&) override { m_folderNames.pop_back(); }

private:
    double m_olderThan;
    double m_now;
    dev_t m_device; // of the start
    const Visit& m_visit;
    QStringList m_paths; // of the folders entered, the start first
    std::vector<std::vector<std::optional<QString>>> m_folderNames;
};

void walk(const QString& folder, double olderThan, const QDateTime& now, const Visit& visit)
{
    QString root = folder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const int fd = FolderWalk::openStart(QFile::encodeName(root).constData());
    if (fd < 0)
        return;
    struct stat start {};
    if (posix::fstat(fd, &start) != 0) {
        posix::close(fd);
        return;
    }
    Sweep sweep(root, start.st_dev, olderThan, secondsSince1970(now), visit);
    FolderWalk::walk(fd, sweep);
    posix::close(fd);
}

} // namespace detail_leftoverpartials

const QRegularExpression& partialNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.(.+)\\.[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\.brevlin-partial$"));
    return pattern;
}

bool isPartialName(const QString& name)
{
    if (partialNamePattern().match(name).hasMatch())
        return true;
    // An organize copy's partial: "." + the final name + ".morvane-teil".
    // The organize rename parks the user's own item under "." + a UUID +
    // ".morvane-teil" for a moment: that is no copy and never goes.
    static const QRegularExpression organize(QStringLiteral("^\\.(.+)\\.morvane-teil$"));
    static const QRegularExpression parked(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QRegularExpressionMatch match = organize.match(name);
    return match.hasMatch() && !parked.match(match.captured(1)).hasMatch();
}

QStringList find(const QString& folder, double olderThan, const QDateTime& now)
{
    QStringList found;
    detail_leftoverpartials::walk(
        folder, olderThan, now,
        [&](int, const std::string&, const QString& path, const struct stat&) { found.append(path); });
    return found;
}

Removed remove(const QStringList& urls)
{
    Removed removed;
    for (const QString& url : urls) {
        const QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
        if (!isPartialName(name))
            continue; // never a final file, not even an empty one
        const QByteArray native = QFile::encodeName(url);
        struct stat info {};
        if (posix::lstat(native.constData(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (!detail_leftoverpartials::isPartialFolderName(name))
                continue;
            const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
            const QByteArray parent = slash < 0 ? QByteArray(".")
                : slash == 0                    ? QByteArray("/")
                                                : QFile::encodeName(url.left(slash));
            const int dirfd = posix::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dirfd < 0)
                continue;
            const std::string leaf = QFile::encodeName(name).toStdString();
            const std::optional<detail_leftoverpartials::Measure> measure =
                detail_leftoverpartials::measurePartialFolder(dirfd, leaf, info);
            if (measure && measure->whole()) {
                const Removed folder = detail_leftoverpartials::removePartialFolder(dirfd, leaf, info);
                removed.files += folder.files;
                removed.bytes += folder.bytes;
            }
            posix::close(dirfd);
            continue;
        }
        if (!S_ISREG(info.st_mode))
            continue;
        if (posix::unlink(native.constData()) == 0) {
            removed.files += 1;
            removed.bytes += qint64(info.st_size);
        }
    }
    return removed;
}

Removed sweep(const QString& folder, double olderThan, const QDateTime& now)
{
    Removed removed;
    detail_leftoverpartials::walk(
        folder, olderThan, now, [&](int dirfd, const std::string& name, const QString&, const struct stat& info) {
            if (S_ISDIR(info.st_mode)) {
                const Removed folder = detail_leftoverpartials::removePartialFolder(dirfd, name, info);
                removed.files += folder.files;
                removed.bytes += folder.bytes;
            } else if (posix::unlinkat(dirfd, name.c_str(), 0) == 0) {
                removed.files += 1;
                removed.bytes += qint64(info.st_size);
            }
        });
    return removed;
}

} // namespace kelvast::LeftoverPartials
