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

// Called for each old enough partial file: its folder (open), its name on
// disk, its path for the caller, and what `fstatat` said of it.
using Visit = std::function<void(int dirfd, const std::string& name, const QString& path, const struct stat& info)>;

// Nothing of the walk is reported: what cannot be read is left for the
// next start.
class Sweep : public FolderWalk::Visitor {
public:
    Sweep(const QString& root, double olderThan, double now, const Visit& visit)
        : m_olderThan(olderThan), m_now(now), m_visit(visit)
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

    bool enter(const FolderWalk::Folder&, std::size_t index, const struct stat&) override
    {
        return !PackageFolders::isPackage(*m_folderNames.back()[index]);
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
    Sweep sweep(root, olderThan, secondsSince1970(now), visit);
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
    static const QRegularExpression parked(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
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
        if (posix::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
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
    detail_leftoverpartials::walk(folder, olderThan, now,
                                  [&](int dirfd, const std::string& name, const QString&, const struct stat& info) {
                                      if (posix::unlinkat(dirfd, name.c_str(), 0) == 0) {
                                          removed.files += 1;
                                          removed.bytes += qint64(info.st_size);
                                      }
                                  });
    return removed;
}

} // namespace kelvast::LeftoverPartials
