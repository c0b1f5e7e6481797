/*
 * Surveys the computer's home areas and chosen drives or folders: what lies in them by kind and
 * group, what looks like junk, which folders are empty, and which files exist twice. One Reader
 * passes through the walks of all sources, so the file limit, the media list, the catalog folders
 * and the library inventory cover the whole survey, while tallies, junk and empty folders go to
 * each place. SurveyWalk receives the folder walk's callbacks and relies on their order: a folder
 * is found, entered, then listed, and state is handed from one step to the next. Duplicates, stray
 * copies and catalogs are worked out after the walks, from what these collected.
 */
#include "library/OrganizeScanner.h"

#include "core/Digest.h"
#include "core/ParallelEach.h"
#include "core/Unicode.h"
#include "files/FolderWalk.h"
#include "files/PackageFolders.h"
#include "files/Posix.h"
#include "library/OrganizeCamera.h"
#include "library/OrganizeCleanupChecks.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeFolder.h"
#include "library/OrganizeJunk.h"
#include "library/OrganizeKind.h"
#include "library/OrganizeRepair.h"
#include "library/OrganizeStrategy.h"
#include "platform/UserFolders.h"

#include <QByteArray>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace kelvast {

namespace detail_OrganizeScanner {

constexpr qint64 kProgressEvery = 500;
// Applies to each walk, so a place walked in several areas can list up to 500 for each of them.
constexpr qsizetype kMostEmptyFolders = 500;
constexpr int kMostResolveEntries = 50'000;
// The size of one fingerprint sample, 64 KiB.
constexpr qint64 kSampleBytes = 65'536;
constexpr unsigned kMostFingerprintThreads = 8;

QString standardized(const QString& path)
{
    return OrganizeCleanup::standardized(path);
}

bool isGuarded(const QString& path, const QStringList& guarded)
{
    // A guarded path covers itself and what lies below it, but not a sibling that shares its
    // beginning: "/a/b" covers "/a/b/c" and not "/a/bc". "/" needs its own case, as the character
    // after it in a path is a name's first letter, not a slash.
    for (const QString& g : guarded)
        if (path.size() >= g.size() && path.startsWith(g)
            && (path.size() == g.size() || path.at(g.size()) == QLatin1Char('/') || g == QLatin1String("/")))
            return true;
    return false;
}

QString joined(const QString& folder, const QString& name)
{
    // The top of a place has the empty relative path, so a name directly in it gets no leading
    // slash.
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

std::optional<QDateTime> dateOf(const timespec& time)
{
    // Nanoseconds are cut to whole milliseconds: 10 s and 1,999,999 ns give 10,001 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000, Qt::UTC);
}

// The earlier of the creation and the modification time.
std::optional<QDateTime> earliest(const FolderWalk::Finding& finding)
{
    const timespec& modified = finding.info.st_mtim;
    // Not every file system records a creation time; the modification time then stands alone.
    if (!finding.birth)
        return dateOf(modified);
    const timespec& born = *finding.birth;
    // The nanoseconds decide only when the seconds are equal.
    const bool bornFirst =
        born.tv_sec < modified.tv_sec || (born.tv_sec == modified.tv_sec && born.tv_nsec < modified.tv_nsec);
    return dateOf(bornFirst ? born : modified);
}

bool isMediaKind(OrganizeKind kind)
{
    return kind == OrganizeKind::rawPhoto || kind == OrganizeKind::photo || kind == OrganizeKind::video
        || kind == OrganizeKind::audio;
}

// Sorts in Finder order, each text keyed once.
template <typename T, typename TextOf> void sortFinderOrder(QList<T>& items, TextOf textOf)
{
    // Indices are sorted instead of the items, because the comparison still reads each item's
    // text; the items have to stay in place until the order is settled. Items that compare equal
    // keep their former order.
    struct Keyed {
        QByteArray key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        keyed.push_back({unicode::finderOrderKey(textOf(items[i])), i});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        return unicode::compareFinderOrder(a.key, textOf(items[a.index]), b.key, textOf(items[b.index])) < 0;
    });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const Keyed& k : keyed)
        sorted.push_back(std::move(items[k.index]));
    items = std::move(sorted);
}

// One walk of one folder of a place: an area of the computer's home folder,
// or a drive or chosen folder as a whole.
class SurveyWalk : public FolderWalk::Visitor {
public:
    // With an area, relative paths start with the area's name and the group prefix is 1; a place
    // walked as a whole starts at the empty path with prefix 0. Loose files are collected only for
    // a whole place that is not the computer.
    SurveyWalk(OrganizeScanner::Reader& reader, OrganizePlace& place, const QString& root,
               const std::optional<QString>& area, const std::stop_token& stop)
        : m_reader(reader), m_place(place), m_stop(stop), m_isMac(place.kind == OrganizePlace::Kind::mac),
          m_prefix(area ? 1 : 0), m_collectLoose(!area && !m_isMac)
    {
        // Takes up the tallies of the place's earlier walks. finish replaces the place's folders
        // with this table, so without this step each area would wipe out the one before it.
        for (const OrganizeFolder& folder : std::as_const(place.folders))
            m_tallies.insert(folder.path, folder);
        Level top;
        top.rel = area.value_or(QString());
        top.path = root;
        m_levels.push_back(std::move(top));
    }

    // Borrows the descriptor; walkFolder closes it. The device is noted before the walk, as
    // enterFound compares bundles with it.
    void run(int start)
    {
        struct stat info {};
        if (posix::fstat(start, &info) != 0)
            return;
        m_device = info.st_dev;
        FolderWalk::walk(start, *this);
    }

    // Writes the tallies back and derives the empty folders: those recorded but never marked as a
    // parent. If "a" holds only "b" and "b" holds nothing, only "a/b" is listed, because finding
    // "b" marked "a". The folder the walk starts in is never recorded and so never listed.
    void finish()
    {
        report(m_place.name);
        m_place.folders = m_tallies.values();
        QStringList empty;
        for (const QString& directory : std::as_const(m_directories))
            if (!m_parents.contains(directory))
                empty.push_back(directory);
        sortFinderOrder(empty, [](const QString& text) -> const QString& { return text; });
        // Cut after sorting, so the entries kept are the first in Finder order and not a chance
        // selection from the hash set.
        m_place.emptyFolders.append(empty.mid(0, kMostEmptyFolders));
    }

    // earliest needs them for the dates of files and junk.
    bool wantsBirthTimes() const override { return true; }

    bool listed(FolderWalk::Folder& folder, int) override
    {
        if (ended())
            return false;
        // Levels are reused by every folder of the same depth, so what the previous folder left
        // here (names, parent mark, group) has to be replaced before entries are looked at.
        Level& level = levelAt(folder.depth);
        level.names.clear();
        level.names.reserve(qsizetype(folder.entries.size()));
        // Hidden entries are included although look skips them: the other callbacks find a name by
        // its index in the folder's entries, so both lists must match position by position.
        for (const posix::DirEntry& entry : folder.entries)
            level.names.push_back(QFile::decodeName(entry.name.c_str()));
        level.counted = false;
        level.group.reset();
        if (level.pending) {
            // A folder under the camera rule: a code project is passed over
            // whole, and only now is it known not to be one.
            const Pending pending = std::move(*level.pending);
            // A moved-from optional still counts as filled; without the reset the level would keep
            // a hollow entry.
            level.pending.reset();
            if (OrganizeCamera::isCodeFolder(level.names))
                return false;
            // Recorded only now, so a code project passed over above reaches neither the empty
            // folders nor the library inventory.
            record(pending);
        }
        return true;
    }

    bool look(const FolderWalk::Folder& folder, std::size_t index) override
    {
        if (ended())
            return false;
        // Hidden entries are not looked at further, so a folder that holds nothing else counts as
        // empty.
        return !folder.entries[index].name.starts_with('.');
    }

    // Decides what becomes of a subfolder. An ordinary one is left in m_next for entered and
    // walked; one with a kind, a junk kind or a package name is measured here as a single item and
    // not walked. False means do not enter.
    bool enterFound(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        if (ended())
            return false;
        Level& parent = m_levels[std::size_t(folder.depth)];
        // Marked before any of the early returns, so a folder holding just a bundle or a code
        // project is not taken for empty.
        counted(parent);
        const QString& name = parent.names[qsizetype(index)];
        Pending pending;
        pending.rel = joined(parent.rel, name);
        pending.path = parent.path + QLatin1Char('/') + name;
        pending.libRel = libraryRelative(pending.path);
        const bool cameraRule = usesCameraRule(pending.rel, pending.path);
        const bool package = PackageFolders::isPackage(name);
        const std::optional<OrganizeKind> dk = organizekind::classify(name, true);
        const std::optional<OrganizeJunk::Kind> jk = OrganizeJunk::classify(name, true);
        if (!dk && !jk && !package) {
            pending.cameraRule = cameraRule;
            m_next = std::move(pending);
            return true;
        }
        // A folder handled as a bundle never reaches listed, where the names would be tested for a
        // code project, so the test is made by path here. Packages are exempt from it.
        if (cameraRule && !package && OrganizeCamera::isCodeFolder(pending.path))
            return false;
        if (finding.info.st_dev != m_device)
            return false; // a bundle on another file system is not measured either
        // A bundle folder: counted as one item, measured, never entered.
        const qint64 size = folderBytes(pending.path);
        if (pending.libRel)
            m_reader.inventory.add(*pending.libRel, size, dk);
        if (dk) {
            // The group is worked out from a file's path, so a file "x" inside the bundle is asked
            // for: the bundle "A/B" gets the group of "A/B/x".
            const QString key = OrganizeFolder::group(pending.rel + QStringLiteral("/x"), m_prefix);
            tally(key).add(*dk, size, dateOf(finding.info.st_mtim));
        }
        // Previews count as junk only when no catalog is found for them.
        if (jk && !(*jk == OrganizeJunk::Kind::lightroomPreviews && OrganizeCatalogs::hasCatalog(pending.path)))
            m_place.junk.push_back(OrganizeJunk::Item{*jk, pending.rel, size, earliest(finding)});
        return false;
    }

    bool entered(const FolderWalk::Folder&, std::size_t, const FolderWalk::Folder& child) override
    {
        // Taken out of the single slot at once, since the next subfolder found will fill it again.
        Pending pending = std::move(m_next);
        Level& level = levelAt(child.depth);
        level.rel = pending.rel;
        level.path = pending.path;
        level.pending.reset();
        // Under the camera rule the folder waits for its listing, which tells whether it is a code
        // project; any other is recorded right away.
        if (pending.cameraRule)
            level.pending = std::move(pending);
        else
            record(pending);
        return true;
    }

    void found(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        if (finding.kind != FolderWalk::Found::file || ended())
            return;
        Level& parent = m_levels[std::size_t(folder.depth)];
        // Comes before the kind is known, so a file that is not counted further still keeps its
        // folder from being empty.
        counted(parent);
        const QString& name = parent.names[qsizetype(index)];
        const QString rel = joined(parent.rel, name);
        const QString path = parent.path + QLatin1Char('/') + name;
        const qint64 size = qint64(finding.info.st_size);
        const std::optional<QString> libRel = libraryRelative(path);

        std::optional<OrganizeKind> kind;
        // The camera make is handed over as a function, so the file is examined for it only if the
        // rule asks.
        if (usesCameraRule(rel, path))
            kind = OrganizeCamera::kind(name, size, [&path] { return OrganizeCamera::make(path); });
        else
            kind = organizekind::classify(name, false);
        if (!kind)
            return;
        // On the computer, pictures, videos and sidecars below a folder with "preset" in its path
        // belong to some program's presets. As `other` they are still tallied, but they stay out
        // of the media list and so out of the duplicate search.
        if (m_isMac
            && (*kind == OrganizeKind::rawPhoto || *kind == OrganizeKind::photo || *kind == OrganizeKind::video
                || *kind == OrganizeKind::sidecar)
            && organizekind::lowered(parent.rel).contains(QLatin1String("preset")))
            kind = OrganizeKind::other;

        ++m_reader.seen;
        // The count runs on across all places. With a limit of 1,000 the 1,001st file sets the
        // flag and is itself not tallied; from then on ended stops this walk and walkFolder starts
        // no new one.
        if (m_reader.seen > m_reader.limits.files) {
            m_reader.truncated = true;
            return;
        }
        // The group depends on the folder alone, so it is worked out once for all its files.
        if (!parent.group)
            parent.group = OrganizeFolder::group(joined(parent.rel, QStringLiteral("x")), m_prefix);
        const QString& key = *parent.group;
        tally(key).add(*kind, size, earliest(finding));
        if (libRel)
            m_reader.inventory.add(*libRel, size, kind);
        // The set keeps one entry per folder, however many catalogs lie in it.
        if (*kind == OrganizeKind::lightroomCatalog)
            m_reader.catalogFolders.insert(m_place.root + QLatin1Char('|') + parent.rel);

        if (const std::optional<OrganizeJunk::Kind> jk = OrganizeJunk::classify(name, false)) {
            // Proxies are junk only with their original beside them; the names already listed save
            // reading the folder again. A proxy without one is not added to the loose files
            // either.
            if (*jk != OrganizeJunk::Kind::cameraProxies || OrganizeCleanup::hasOriginalBeside(path, parent.names))
                m_place.junk.push_back(OrganizeJunk::Item{*jk, rel, size, earliest(finding)});
        } else if (m_collectLoose && parent.rel.isEmpty()) {
            m_place.looseFiles.push_back(OrganizePlace::Loose{rel, size});
        }
        // Only collected here; the fingerprint is left empty until the candidates are known, so
        // that most reading is spared for files that match no other.
        if (isMediaKind(*kind))
            m_reader.media.push_back(OrganizeDuplicates::File{m_place.root, rel, size, std::nullopt});
        else if (*kind == OrganizeKind::davinciProject) {
            // Only the last ending is cut: "Reel.v2.abc" gives "Reel.v2".
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            m_place.projectFiles.push_back(dot > 0 ? name.left(dot) : name);
        }
        if (m_reader.seen % kProgressEvery == 0)
            report(m_place.name + QStringLiteral(" · ") + key);
    }

private:
    // A subfolder on its way from enterFound to record, with its paths already worked out.
    struct Pending {
        QString rel;
        QString path;
        std::optional<QString> libRel;
        bool cameraRule = false;
    };

    // One folder the walk is in.
    struct Level {
        // Relative to the place's root and empty at its top; `path` is the same folder as an
        // absolute path.
        QString rel;
        QString path;
        QStringList names;
        // An entry of it was counted: it is somebody's parent.
        bool counted = false;
        // The group of the files directly in this folder, filled by the first one that is counted.
        std::optional<QString> group;
        std::optional<Pending> pending;
    };

    // Growing the vector can move all levels, so a reference to a level must not be used after a
    // call with a greater depth.
    Level& levelAt(int depth)
    {
        if (m_levels.size() <= std::size_t(depth))
            m_levels.resize(std::size_t(depth) + 1);
        return m_levels[std::size_t(depth)];
    }

    // Asked at the start of the callbacks, so a stop request or a reached limit ends the walk
    // soon, with what was gathered so far kept.
    bool ended() { return m_reader.truncated || m_stop.stop_requested(); }

    void counted(Level& level)
    {
        if (!level.counted) {
            level.counted = true;
            m_parents.insert(level.rel);
        }
    }

    std::optional<QString> libraryRelative(const QString& path)
    {
        // Gives only paths strictly inside the library: with "/v/Lib", "/v/Lib/a" gives "a", while
        // "/v/Lib" itself and "/v/Libx/a" give nothing. A hit also sets sawLibrary, without which
        // survey does not hand out the inventory.
        const std::optional<QString>& library = m_reader.library;
        if (!library || path.size() <= library->size() + 1 || !path.startsWith(*library)
            || path.at(library->size()) != QLatin1Char('/'))
            return std::nullopt;
        m_reader.sawLibrary = true;
        return path.mid(library->size() + 1);
    }

    bool usesCameraRule(const QString& rel, const QString& path) const
    {
        // On the computer the rule holds everywhere; on other places only in managed folders that
        // no protected path covers.
        return m_isMac || (OrganizeRepair::isManaged(rel) && !isGuarded(path, m_reader.guarded));
    }

    void record(const Pending& folder)
    {
        m_directories.insert(folder.rel);
        if (folder.libRel)
            m_reader.inventory.add(*folder.libRel);
    }

    OrganizeFolder& tally(const QString& key)
    {
        // A group comes into being with its first item. The reference is meant for immediate use,
        // since a later insertion can move the entries.
        auto it = m_tallies.find(key);
        if (it == m_tallies.end())
            it = m_tallies.insert(key, OrganizeFolder(key));
        return *it;
    }

    void report(const QString& current)
    {
        if (m_reader.progress)
            m_reader.progress(OrganizeScanner::Progress{m_reader.seen, current});
    }

    OrganizeScanner::Reader& m_reader;
    OrganizePlace& m_place;
    // A reference only: the caller's token must outlive the walk.
    const std::stop_token& m_stop;
    const bool m_isMac;
    const int m_prefix;
    const bool m_collectLoose;
    dev_t m_device = 0;
    std::vector<Level> m_levels;
    // One slot is enough because entered directly follows the enterFound that filled it.
    Pending m_next;
    QHash<QString, OrganizeFolder> m_tallies;
    // Both sets hold paths relative to the place's root, which is what lets finish compare them.
    QSet<QString> m_directories;
    QSet<QString> m_parents;
};

// Walks one folder into the place; nothing when the survey is already cut
// short or the folder cannot be opened.
void walkFolder(OrganizeScanner::Reader& reader, OrganizePlace& place, const QString& folder,
                const std::optional<QString>& area, const std::stop_token& stop)
{
    if (reader.truncated)
        return;
    // Brought to the same form as the library and the protected paths, since those are compared
    // with it as plain text.
    const QString root = standardized(folder);
    const int fd = FolderWalk::openStart(QFile::encodeName(root).constData());
    if (fd < 0)
        return;
    SurveyWalk walk(reader, place, root, area, stop);
    walk.run(fd);
    posix::close(fd);
    // Also done after a walk cut short, so the place keeps the partial tallies.
    walk.finish();
}

// The project folders of a Resolve disk database: the folders that hold a
// "Project.db" or "Project.xml".
class ResolveWalk : public FolderWalk::Visitor {
public:
    // Folder names, not paths, each listed once: two projects of the same name in different
    // folders appear as one.
    QStringList names;

    bool listed(FolderWalk::Folder&, int) override { return m_looked < kMostResolveEntries; }
    bool look(const FolderWalk::Folder& folder, std::size_t index) override
    {
        // The limit counts entries over the whole walk, hidden ones included, not per folder.
        if (m_looked >= kMostResolveEntries)
            return false;
        ++m_looked;
        const std::string& name = folder.entries[index].name;
        if (name.starts_with('.'))
            return false;
        const QString lower = QFile::decodeName(name.c_str()).toLower();
        if (lower == QLatin1String("project.db") || lower == QLatin1String("project.xml")) {
            // The project is named after the folder that holds the file, which is the one at the
            // current depth.
            const QString& holder = m_folders[std::size_t(folder.depth)];
            if (!names.contains(holder))
                names.push_back(holder);
            return false;
        }
        return true;
    }
    void found(const FolderWalk::Folder&, std::size_t, const FolderWalk::Finding&) override {}
    bool entered(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Folder& child) override
    {
        // Keeps one name per depth on the way down; resizing also drops those left over from a
        // deeper branch.
        m_folders.resize(std::size_t(child.depth) + 1);
        m_folders[std::size_t(child.depth)] = QFile::decodeName(folder.entries[index].name.c_str());
        return true;
    }

    // The start folder's name fills depth 0, as entered is told only about the folders below it.
    explicit ResolveWalk(QString start) : m_folders{std::move(start)} {}

private:
    int m_looked = 0;
    std::vector<QString> m_folders;
};

// Two lower-case hexadecimal digits per byte.
QString hexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace detail_OrganizeScanner

QString OrganizeScanner::checkingDuplicates()
{
    return QStringLiteral("Doppeltes prüfen");
}

QString OrganizeScanner::checkingResidues()
{
    return QStringLiteral("Reste suchen");
}

QString OrganizeScanner::Source::id() const
{
    // The standardized path serves as identity, so different spellings that standardize alike give
    // the same place. survey uses it as the place's root.
    return detail_OrganizeScanner::standardized(url);
}

OrganizeScanner::Reader::Reader(ProgressCallback progress, QStringList guarded, std::optional<QString> library,
                                Limits limits)
    : progress(std::move(progress)), guarded(std::move(guarded)), library(std::move(library)), limits(limits)
{}

// Digests the size, the first 64 KiB and, above 131,072 bytes, the last 64 KiB, shortened to 12
// bytes or 24 digits. For 200,000 bytes the samples start at 0 and 134,464. The middle is not
// read, so equal fingerprints suggest but do not prove equal contents. Empty, unreadable and
// non-regular files give none.
std::optional<QString> OrganizeScanner::fingerprint(const QString& path, qint64 bytes)
{
    // O_NONBLOCK keeps the open from hanging on a named pipe; the check for a regular file then
    // turns such an entry away.
    const int fd = posix::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct Closing {
        int fd;
        ~Closing() { posix::close(fd); }
    } closing{fd};
    struct stat info {};
    if (posix::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;

    Digest digest(Digest::Algorithm::sha256);
    // Written lowest byte first whatever the machine's byte order: 258 becomes 02 01 followed by
    // six zeros.
    std::array<unsigned char, 8> size{};
    for (std::size_t i = 0; i < size.size(); ++i)
        size[i] = static_cast<unsigned char>((quint64(bytes) >> (8 * i)) & 0xff);
    digest.update(size.data(), size.size());

    // One buffer per thread, since survey runs this on several threads at once, and kept for that
    // thread's next file.
    thread_local std::vector<char> buffer = std::vector<char>(std::size_t(detail_OrganizeScanner::kSampleBytes));
    auto sample = [&](qint64 offset) {
        if (offset < 0)
            return false;
        const ssize_t n = posix::preadFull(fd, buffer.data(), buffer.size(), off_t(offset));
        if (n <= 0)
            return false;
        // Only the bytes really read count, as a file shorter than the sample fills just part of
        // the buffer.
        digest.update(buffer.data(), std::size_t(n));
        return true;
    };
    if (!sample(0))
        return std::nullopt;
    // The offset comes from the size given by the caller. If the file has shrunk so far that the
    // offset lies past its end, nothing is read and there is no fingerprint.
    if (bytes > 2 * detail_OrganizeScanner::kSampleBytes && !sample(bytes - detail_OrganizeScanner::kSampleBytes))
        return std::nullopt;
    return detail_OrganizeScanner::hexOf(digest.finalize().left(12));
}

QStringList OrganizeScanner::resolveProjects(const QString& home)
{
    const QString folder = detail_OrganizeScanner::standardized(home)
        + QStringLiteral("/.local/share/DaVinciResolve/Resolve Disk Database/Resolve Projects/Users");
    // A missing folder simply means no projects.
    const int fd = FolderWalk::openStart(QFile::encodeName(folder).constData());
    if (fd < 0)
        return {};
    detail_OrganizeScanner::ResolveWalk walk(QStringLiteral("Users"));
    FolderWalk::walk(fd, walk);
    posix::close(fd);
    detail_OrganizeScanner::sortFinderOrder(walk.names, [](const QString& text) -> const QString& { return text; });
    return walk.names;
}

OrganizeScanner::Survey OrganizeScanner::survey(const QList<Source>& sources, const QStringList& protectedPaths,
                                                const std::optional<QString>& library, const ProgressCallback& progress,
                                                std::stop_token stop)
{
    return survey(sources, protectedPaths, library, progress, std::move(stop), Limits{});
}

OrganizeScanner::Survey OrganizeScanner::survey(const QList<Source>& sources, const QStringList& protectedPaths,
                                                const std::optional<QString>& library, const ProgressCallback& progress,
                                                std::stop_token stop, Limits limits)
{
    using namespace detail_OrganizeScanner;
    QStringList guarded;
    for (const QString& path : protectedPaths)
        guarded.push_back(standardized(path));
    Reader reader(progress, guarded, library ? std::optional<QString>(standardized(*library)) : std::nullopt, limits);
    auto report = [&](const QString& current) {
        if (progress)
            progress(Progress{reader.seen, current});
    };

    Survey result;
    for (const Source& source : sources) {
        // A stop keeps the places already surveyed; the sources after it do not appear in the
        // result at all.
        if (stop.stop_requested())
            break;
        OrganizePlace place(source.id(), source.name, source.kind);
        place.capacity = source.capacity;
        place.available = source.available;
        // The computer is walked area by area, not as one home folder; the areas add up in the
        // same place.
        if (source.kind == OrganizePlace::Kind::mac) {
            for (const platform::UserFolders::Area& area : platform::UserFolders::areas(place.root))
                walkFolder(reader, place, area.path, area.name, stop);
            place.resolveProjects = resolveProjects(place.root);
        } else {
            walkFolder(reader, place, place.root, std::nullopt, stop);
        }
        // The tallies come out of a hash table in no fixed order.
        sortFinderOrder(place.folders, [](const OrganizeFolder& folder) -> const QString& { return folder.path; });
        result.places.push_back(std::move(place));
    }

    // Duplicates: the candidates by name and size, the largest fingerprinted.
    report(checkingDuplicates());
    OrganizeDuplicates::PlaceKinds kinds;
    // If two sources share a root, the kind of the first one holds.
    for (const OrganizePlace& place : std::as_const(result.places))
        if (!kinds.contains(place.root))
            kinds.insert(place.root, place.kind);
    QList<OrganizeDuplicates::File> candidates;
    for (const QList<OrganizeDuplicates::File>& bucket : OrganizeDuplicates::candidates(reader.media, kinds))
        candidates.append(bucket);
    // Past the limit the largest files are kept, where a duplicate costs the most space. With a
    // limit of 2, sizes 5, 9 and 7 leave 9 and 7. A negative limit counts as 0.
    if (candidates.size() > limits.candidates) {
        std::stable_sort(
            candidates.begin(), candidates.end(),
            [](const OrganizeDuplicates::File& a, const OrganizeDuplicates::File& b) { return a.bytes > b.bytes; });
        candidates.resize(std::max<qsizetype>(limits.candidates, 0));
    }
    // One reader per core, up to eight: a warm cache leaves the digest as the
    // whole cost, and one reader alone waits on the disk, then on the digest.
    OrganizeDuplicates::File* const files = candidates.data();
    const qsizetype count = candidates.size();
    // Fewer than 64 files are read on a single thread.
    parallelEach(count, count < 64 ? 1 : parallelThreads(count, kMostFingerprintThreads, 1), 1, [&](qsizetype i) {
        if (!stop.stop_requested())
            files[i].fingerprint =
                fingerprint(OrganizeCleanup::appended(files[i].place, files[i].path), files[i].bytes);
    });
    QList<OrganizeDuplicates::File> fingerprinted;
    // Files that could not be read, were empty or were left out after a stop have no fingerprint
    // and take no part in the grouping.
    for (const OrganizeDuplicates::File& file : std::as_const(candidates))
        if (file.fingerprint)
            fingerprinted.push_back(file);
    result.duplicates = OrganizeDuplicates::groups(fingerprinted, kinds);

    // Stray copies on this computer that the primary drive holds.
    if (!stop.stop_requested()) {
        const auto mac = std::find_if(result.places.cbegin(), result.places.cend(), [](const OrganizePlace& place) {
            return place.kind == OrganizePlace::Kind::mac;
        });
        if (mac != result.places.cend()) {
            const OrganizePlace* primary = OrganizeStrategy::primaryPlace(result.places);
            // Needs a computer among the places and a primary place that is not the computer
            // itself; otherwise there is nothing to compare.
            if (primary && primary->kind != OrganizePlace::Kind::mac) {
                report(checkingResidues());
                result.strays = OrganizeRepair::strayCopies(
                    primary->root, mac->root, platform::UserFolders::areaNames(mac->root), protectedPaths);
            }
        }
    }

    QStringList keys(reader.catalogFolders.cbegin(), reader.catalogFolders.cend());
    // A set has no fixed order; sorting makes the catalogs come out the same way each time.
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    for (const QString& key : std::as_const(keys)) {
        const qsizetype bar = key.indexOf(QLatin1Char('|'));
        result.catalogs.push_back(OrganizeCatalogs::read(key.left(bar), key.mid(bar + 1)));
    }
    if (reader.sawLibrary)
        result.library = std::move(reader.inventory);
    // Tells of the file limit only; a stop request does not set it.
    result.truncated = reader.truncated;
    result.finished = QDateTime::currentDateTimeUtc();
    return result;
}

} // namespace kelvast
