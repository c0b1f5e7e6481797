#include "library/SetupFlow.h"

#include "core/Unicode.h"
#include "files/FolderWalk.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <vector>

namespace kelvast::SetupFlow {

namespace detail_SetupFlow {

StepTrail::Step step(const char* id, const char* mark, const char* question, bool optional)
{
    return {QString::fromUtf8(id), QString::fromUtf8(mark), QString::fromUtf8(question), optional};
}

QString withoutTrailingSlash(QString path)
{
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The folder names of a drive three levels down, as `libraryCandidates`
// reads them: the drive's top folders, the folders in each visible one, and
// the folders in each of those that is visible and no year.
class DriveFolders : public FolderWalk::Visitor {
public:
    FolderTree tree;

    bool listed(FolderWalk::Folder&, int) override
    {
        m_places.push_back(Place{std::move(m_next), {}});
        return true;
    }

    void found(const FolderWalk::Folder&, std::size_t, const FolderWalk::Finding&) override {}

    /// The drive's file system tells by a folder's link count whether it
    /// holds folders.
    bool linksCountFolders = false;

    bool enter(const FolderWalk::Folder& folder, std::size_t index, const struct stat& info) override
    {
        const QString name = QFile::decodeName(QByteArray::fromStdString(folder.entries[index].name));
        m_places.back().names << name;
        if (name.startsWith(QLatin1Char('.')))
            return false;
        // A folder counts only for the folders in it: one that holds none
        // need not be opened.
        if (linksCountFolders && info.st_nlink == 2)
            return false;
        return folder.depth == 0 || (folder.depth == 1 && !candidateYear(name));
    }

    bool entered(const FolderWalk::Folder&, std::size_t, const FolderWalk::Folder&) override
    {
        const Place& place = m_places.back();
        m_next = place.path.isEmpty() ? place.names.last() : place.path + QLatin1Char('/') + place.names.last();
        return true;
    }

    void done(FolderWalk::Folder&) override
    {
        tree.insert(m_places.back().path, m_places.back().names);
        m_places.pop_back();
    }

private:
    struct Place {
        QString path; // "" for the drive's top
        QStringList names; // its folders, in the listing's order
    };
    QString m_next;
    std::vector<Place> m_places;
};

} // namespace detail_SetupFlow

QString LibraryCandidate::title() const
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? path : parts.last();
}

QString LibraryCandidate::detail() const
{
    if (firstYear == lastYear)
        return QString::number(firstYear);
    return QString::number(firstYear) + QStringLiteral("–") + QString::number(lastYear);
}

const QList<StepTrail::Step>& library()
{
    static const QList<StepTrail::Step> steps{
        detail_SetupFlow::step("library", "Bibliothek", "Wo liegen deine Fotos?", false)};
    return steps;
}

const QList<StepTrail::Step>& firstRun()
{
    using detail_SetupFlow::step;
    static const QList<StepTrail::Step> steps{
        step("mode", "Modus", "Wie arbeitest du?", false),
        library().first(),
        step("backup", "Backup", "Wohin kommt die zweite Kopie?", true),
        step("onedrive", "OneDrive", "Auch nach OneDrive?", true),
        step("account", "Konto", "Mit dem Quorvel-Konto anmelden?", true),
    };
    return steps;
}

const QList<StepTrail::Step>& team()
{
    static const QList<StepTrail::Step> steps{
        detail_SetupFlow::step("team", "Team", "Wie kommt dein Team zusammen?", true)};
    return steps;
}

const QList<StepTrail::Step>& invite()
{
    static const QList<StepTrail::Step> steps{detail_SetupFlow::step("email", "E-Mail", "Wen lädst du ein?", false)};
    return steps;
}

const QList<StepTrail::Step>& newTeam()
{
    using detail_SetupFlow::step;
    static const QList<StepTrail::Step> steps{step("name", "Name", "Wie heißt euer Team?", false),
                                              step("email", "Leute", "Wen lädst du zuerst ein?", true)};
    return steps;
}

const QList<StepTrail::Step>& account()
{
    using detail_SetupFlow::step;
    static const QList<StepTrail::Step> steps{step("email", "E-Mail", "Mit welcher E-Mail?", false),
                                              step("code", "Code", "Welcher Code steht in der Mail?", false)};
    return steps;
}

QList<StepTrail::Step> firstRun(bool withTeam)
{
    QList<StepTrail::Step> steps = firstRun();
    if (withTeam)
        steps.insert(1, team().first());
    return steps;
}

QList<Drive> backupDrives(const QList<Drive>& drives, const std::optional<QString>& libraryPath)
{
    QList<Drive> result;
    for (const Drive& drive : drives) {
        if (drive.isCard)
            continue;
        if (libraryPath) {
            // A drive mounted at "/" holds every absolute path: compare
            // without the trailing slash so "/" + "/" does not become "//".
            const QString root = detail_SetupFlow::withoutTrailingSlash(drive.path);
            if (drive.path == *libraryPath || root == *libraryPath || libraryPath->startsWith(root + QLatin1Char('/')))
                continue;
        }
        result.push_back(drive);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Drive& a, const Drive& b) { return a.available.value_or(0) > b.available.value_or(0); });
    return result;
}

QString backupFolderName(const std::optional<QString>& library)
{
    return library.value_or(QStringLiteral("Kelvast")) + QStringLiteral(" Backup");
}

std::optional<int> candidateYear(const QString& name)
{
    if (name.size() != 4)
        return std::nullopt;
    int value = 0;
    for (const QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1990 || value > 2100)
        return std::nullopt;
    return value;
}

QStringList visibleNames(const QStringList& names)
{
    QStringList visible;
    for (const QString& name : names)
        if (!name.startsWith(QLatin1Char('.')))
            visible << name;
    std::stable_sort(visible.begin(), visible.end(),
                     [](const QString& a, const QString& b) { return unicode::compareFinderOrder(a, b) < 0; });
    return visible;
}

std::optional<LibraryCandidate> candidate(const FolderTree& tree, const QString& path)
{
    std::optional<LibraryCandidate> result;
    for (const QString& child : tree.value(path)) {
        const std::optional<int> year = candidateYear(child);
        if (!year)
            continue;
        if (!result) {
            result = LibraryCandidate{path, *year, *year};
        } else {
            result->firstYear = std::min(result->firstYear, *year);
            result->lastYear = std::max(result->lastYear, *year);
        }
    }
    return result;
}

QList<LibraryCandidate> libraryCandidates(const FolderTree& tree)
{
    QList<LibraryCandidate> result;
    for (const QString& top : visibleNames(tree.value(QString()))) {
        if (const auto found = candidate(tree, top)) {
            result.push_back(*found);
            continue;
        }
        for (const QString& child : visibleNames(tree.value(top)))
            if (const auto found = candidate(tree, top + QLatin1Char('/') + child))
                result.push_back(*found);
    }
    return result;
}

QList<LibraryCandidate> libraryCandidatesOnDrive(const QString& driveRoot)
{
    detail_SetupFlow::DriveFolders folders;
    const int fd = FolderWalk::openStart(QFile::encodeName(driveRoot).constData());
    if (fd < 0)
        return {};
    folders.linksCountFolders = posix::folderLinksCountFolders(fd);
    FolderWalk::walk(fd, folders);
    posix::close(fd);
    return libraryCandidates(folders.tree);
}

QString suggestedExportFolder(const QString& pictures)
{
    return detail_SetupFlow::withoutTrailingSlash(pictures) + QStringLiteral("/Exporte/");
}

QString picturesFolder(const QString& home, const QString& desktopPictures)
{
    const QString root = detail_SetupFlow::withoutTrailingSlash(QDir::cleanPath(home));
    const QString desktop = detail_SetupFlow::withoutTrailingSlash(QDir::cleanPath(desktopPictures));
    if (!desktopPictures.isEmpty() && desktop.startsWith(root + QLatin1Char('/')))
        return desktop;
    return root + QStringLiteral("/Pictures");
}

QString removableMediaFolder(const QString& user, const QString& home,
                             const std::function<bool(const QString&)>& isFolder)
{
    if (!user.isEmpty() && !user.contains(QLatin1Char('/')) && user != QStringLiteral("..")) {
        for (const QString& root : {QStringLiteral("/run/media/"), QStringLiteral("/media/")})
            if (isFolder(root + user))
                return root + user;
    }
    if (isFolder(QStringLiteral("/media")))
        return QStringLiteral("/media");
    return home;
}

bool isRealFolder(const QString& path)
{
    struct stat info {};
    if (posix::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode);
}

QStringList oneDriveFolders(const QString& mirror, const QStringList& existing)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& name : QStringList{mirror} + existing) {
        const QString key = name.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result << name;
    }
    return result;
}

} // namespace kelvast::SetupFlow
