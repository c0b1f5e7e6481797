#include "ingest/CardScanner.h"

#include "core/CameraMaker.h"
#include "core/CardPackage.h"
#include "core/GermanFormat.h"
#include "core/Unicode.h"
#include "files/FolderNames.h"
#include "files/FolderWalk.h"
#include "files/Posix.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvast {

namespace detail_cardscanner {

// The card vendors in their order; each is a maker of the one table of
// makers, except the generic camera.
struct VendorRow {
    CameraVendor vendor;
    std::optional<CameraMaker> maker;
};

const VendorRow kVendors[] = {
    {CameraVendor::sony, CameraMaker::sony},
    {CameraVendor::canon, CameraMaker::canon},
    {CameraVendor::nikon, CameraMaker::nikon},
    {CameraVendor::fujifilm, CameraMaker::fujifilm},
    {CameraVendor::panasonic, CameraMaker::panasonic},
    {CameraVendor::olympus, CameraMaker::olympus},
    {CameraVendor::leica, CameraMaker::leica},
    {CameraVendor::sigma, CameraMaker::sigma},
    {CameraVendor::gopro, CameraMaker::gopro},
    {CameraVendor::dji, CameraMaker::dji},
    {CameraVendor::insta360, CameraMaker::insta360},
    {CameraVendor::apple, CameraMaker::apple},
    {CameraVendor::red, CameraMaker::red},
    {CameraVendor::blackmagic, CameraMaker::blackmagic},
    {CameraVendor::generic, std::nullopt},
};

QString vendorRaw(const VendorRow& row)
{
    return row.maker ? cameramaker::rawValue(*row.maker) : QStringLiteral("generic");
}

// The names the walk leaves out anywhere, and the camera's housekeeping
// paths, upper case.
constexpr QLatin1String kSystemNames[] = {
    QLatin1String("SYSTEM VOLUME INFORMATION"),
    QLatin1String("$RECYCLE.BIN"),
    QLatin1String("THUMBS.DB"),
    QLatin1String("DESKTOP.INI"),
    QLatin1String("_GSDATA_"),
};

constexpr QLatin1String kHousekeepingPaths[] = {
    QLatin1String("AVF_INFO"),
    QLatin1String("PRIVATE/SONY/SONYCARD.IND"),
    QLatin1String("PRIVATE/M4ROOT/MEDIAPRO.XML"),
    QLatin1String("PRIVATE/M4ROOT/STATUS.BIN"),
    QLatin1String("PRIVATE/M4ROOT/THMBNL"),
    QLatin1String("PRIVATE/AVCHD/AVCHDTN"),
    QLatin1String("DCIM/CANONMSC"),
    QLatin1String("NIKON001.DSC"),
    QLatin1String("MISC"),
    QLatin1String("PRODUCT_DATA"),
};

template <std::size_t N> QSet<QString> setOf(const QLatin1String (&members)[N])
{
    QSet<QString> set;
    for (const QLatin1String member : members)
        set.insert(member);
    return set;
}

const QSet<QString>& systemNames()
{
    static const QSet<QString> names = setOf(kSystemNames);
    return names;
}

const QSet<QString>& housekeepingPaths()
{
    static const QSet<QString> paths = setOf(kHousekeepingPaths);
    return paths;
}

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Lower and upper case without a locale; plain ASCII (almost every card
// name) takes Qt's mapping, which agrees with the Unicode one there.
QString lower(const QString& text)
{
    return isAscii(text) ? text.toLower() : unicode::lowercase(text);
}

QString upper(const QString& text)
{
    return isAscii(text) ? text.toUpper() : unicode::uppercase(text);
}

// The longest system name and housekeeping path: longer texts never match.
constexpr qsizetype kLongestSystemName = 25;
constexpr qsizetype kLongestHousekeepingPath = 27;

// `text` upper-cased is one of `members` (`set` holds the same). Plain
// ASCII (every camera's names) is compared in place, by length first,
// without making an upper-cased copy.
template <std::size_t N>
bool upperIsIn(const QString& text, const QLatin1String (&members)[N], const QSet<QString>& set)
{
    if (!isAscii(text))
        return set.contains(upper(text));
    for (const QLatin1String member : members)
        if (member.size() == text.size() && QStringView(text).compare(member, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isManagedName(const QString& name, const QString& relative)
{
    if (name.startsWith(QLatin1Char('.')))
        return true;
    if (name.size() <= kLongestSystemName && upperIsIn(name, kSystemNames, systemNames()))
        return true;
    return relative.size() <= kLongestHousekeepingPath && upperIsIn(relative, kHousekeepingPaths, housekeepingPaths());
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            posix::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool isDirectoryAt(int dirfd, const char* name)
{
    struct stat info {};
    if (posix::fstatat(dirfd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISDIR(info.st_mode);
}

std::optional<QString> rootPrefixOf(const QString& root)
{
    const std::optional<std::string> resolved = posix::realPath(root.toUtf8().constData());
    if (!resolved)
        return std::nullopt;
    QString prefix = QString::fromUtf8(resolved->data(), qsizetype(resolved->size()));
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return prefix;
}

// Only a path below a ".rdm"/".rdc" folder or below "CONTENTS" can lie in
// a camera package; plain ASCII paths without either skip the package rules.
bool mayLieInPackage(const RelativePath& path)
{
    const QString& text = path.string();
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QStringView folders = QStringView(text).left(slash);
    if (!isAscii(text))
        return true;
    return folders.startsWith(QLatin1String("CONTENTS/"), Qt::CaseInsensitive)
        || folders.contains(QLatin1String(".rdm"), Qt::CaseInsensitive)
        || folders.contains(QLatin1String(".rdc"), Qt::CaseInsensitive);
}

QString sonyHint()
{
    return QStringLiteral("PRIVATE/M4ROOT");
}

std::optional<CameraVendor> vendorFromDcimNames(const QStringList& names)
{
    static const std::pair<const char*, CameraVendor> suffixes[] = {
        {"MSDCF", CameraVendor::sony},     {"CANON", CameraVendor::canon},     {"NIKON", CameraVendor::nikon},
        {"_FUJI", CameraVendor::fujifilm}, {"_PANA", CameraVendor::panasonic}, {"OLYMP", CameraVendor::olympus},
        {"LEICA", CameraVendor::leica},    {"SIGMA", CameraVendor::sigma},     {"GOPRO", CameraVendor::gopro},
        {"MEDIA", CameraVendor::dji},      {"APPLE", CameraVendor::apple},
    };
    QStringList upperNames;
    upperNames.reserve(names.size());
    for (const QString& n : names)
        upperNames.push_back(upper(n));
    for (const auto& [suffix, vendor] : suffixes) {
        const QString s = QLatin1String(suffix);
        for (const QString& n : upperNames)
            if (n.endsWith(s))
                return vendor;
    }
    for (const QString& n : upperNames)
        if (n.startsWith(QLatin1String("DJI_")))
            return CameraVendor::dji;
    for (const QString& n : upperNames)
        if (n.startsWith(QLatin1String("CAMERA")))
            return CameraVendor::insta360;
    return std::nullopt;
}

QString parentText(const RelativePath& path)
{
    const QString& text = path.string();
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : text.left(slash);
}

// What the walk knows of a file's folder and name when it makes the
// file's group key.
struct KnownParts {
    /// The folder's path lower-cased; null when it is not plain ASCII.
    const QString* lowerFolder = nullptr;
    /// Whether the file may lie in a camera package (mayLieInPackage).
    bool mayLieInPackage = true;
    /// The stem of the name lower-cased, when known.
    const QString* lowerStem = nullptr;
};

// CardScanner::groupKey() with what is known already.
QString groupKeyIn(const RelativePath& path, MediaKind kind, const QSet<QString>& mediaStems, const KnownParts& known);

// The names of a folder whose folder path may lie in a camera package,
// by mayLieInPackage's rule on the folder's part of a file's path.
bool folderMayHoldPackage(const QString& folderText)
{
    if (folderText.isEmpty())
        return false;
    if (!isAscii(folderText))
        return true;
    return folderText.startsWith(QLatin1String("CONTENTS/"), Qt::CaseInsensitive)
        || folderText.contains(QLatin1String(".rdm"), Qt::CaseInsensitive)
        || folderText.contains(QLatin1String(".rdc"), Qt::CaseInsensitive);
}

// A plain ASCII text lower-cased (as QString::toLower does there) onto `out`.
void appendLowerAscii(QString& out, QStringView text)
{
    const qsizetype at = out.size();
    out.append(text);
    char16_t* p = reinterpret_cast<char16_t*>(out.data()) + at;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (p[i] >= u'A' && p[i] <= u'Z')
            p[i] = char16_t(p[i] + (u'a' - u'A'));
}

bool isAsciiView(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The order of the card's lists: plain string order of the paths; two
// spellings of one name (equal paths) by their exact text, so the order is
// the same from scan to scan.
bool pathLess(const RelativePath& first, const RelativePath& second)
{
    const auto byPath = first <=> second;
    return byPath != 0 ? byPath < 0 : first.string() < second.string();
}

struct NotedFile {
    RelativePath path;
    /// Where the name begins in the path's text.
    qsizetype nameAt = 0;
    std::optional<MediaKind> kind;
    qint64 size;
    QDateTime modified;
    quint64 inode = 0;
    std::pair<qint64, qint64> changed;
};

// The card's side of the walk (FolderWalk owns the rules of the walk
// itself): what is skipped, counted, blocked and listed.
class Walker : public FolderWalk::Visitor {
public:
    explicit Walker(CardScanner::Walk& walk) : m_walk(walk) {}

    /// The card's items in order: each folder's files were sorted when the
    /// folder was done, so the whole order is a merge of those runs (most
    /// often their concatenation); each item is moved once, into the list.
    QList<CardItem> takeItems();

    bool listed(FolderWalk::Folder& folder, int error) override
    {
        std::optional<RelativePath> relative = std::move(m_next);
        m_next.reset();
        if (error != 0) {
            if (!relative)
                throw PosixError(error);
            listBlocked(m_walk.unreadable, *relative);
            return false;
        }
        m_places.push_back(Place{std::move(relative), FolderNames::check(folder.entries), {}, {}});
        return true;
    }

    bool look(const FolderWalk::Folder&, std::size_t index) override
    {
        Place& place = m_places.back();
        const FolderNames::Verdict& verdict = place.verdicts[index];
        const QString& name = verdict.shown;
        QString text;
        if (place.relative) {
            const QString& folder = place.relative->string();
            text.reserve(folder.size() + 1 + name.size());
            text.append(folder).append(QLatin1Char('/')).append(name);
        } else {
            text = name;
        }
        place.current = RelativePath::make(text);
        if (!place.current)
            return false; // cannot happen for a name a folder lists ("." and ".." are left out)
        if (isManagedName(name, text)) {
            m_walk.skipped.push_back(*place.current);
            return false;
        }
        // A name the library listing refuses too (not UTF-8, or the twin of
        // another name but for its Unicode form), or one with a control
        // character that no library path may carry: a file of that name is
        // kept as a blocked name clash with its own size, so it holds the
        // card and is never matched, copied or counted as checked.
        place.clashes = !verdict.isAccepted() || !RelativePath::isFileName(name);
        return true;
    }

    bool enter(const FolderWalk::Folder&, std::size_t, const struct stat&) override
    {
        Place& place = m_places.back();
        if (!place.clashes)
            return true; // counted once entered, or in `found` when the walk cannot enter it
        countFolder();
        // Nothing below such a folder could be named in the library.
        listBlocked(m_walk.unreadable, *place.current);
        return false;
    }

    void found(const FolderWalk::Folder&, std::size_t index, const FolderWalk::Finding& finding) override
    {
        Place& place = m_places.back();
        if (finding.kind != FolderWalk::Found::leftOut)
            countFile(); // a file, or what the listing holds in its place (link, unreadable entry)
        switch (finding.kind) {
        case FolderWalk::Found::leftOut: {
            // The file system's own folder at the root of a Linux-formatted
            // card: left out like the camera's housekeeping files.
            const QString& name = place.verdicts[index].shown;
            if (const auto path =
                    RelativePath::make(place.relative ? place.relative->string() + QLatin1Char('/') + name : name))
                m_walk.skipped.push_back(*path);
            return;
        }
        case FolderWalk::Found::file: {
            const struct stat& info = finding.info;
            if (place.clashes) {
                listBlocked(m_walk.nameClashes, *place.current, qint64(info.st_size));
                return;
            }
            const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + qint64(info.st_mtim.tv_nsec) / 1000000;
            // The extension as RelativePath::fileExtension() gives it, read
            // from the listed name.
            const QString& name = place.verdicts[index].shown;
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const qsizetype nameAt = place.current->string().lastIndexOf(QLatin1Char('/')) + 1;
            place.files.push_back(
                {std::move(*place.current),
                 nameAt,
                 mediakind::fromFileExtension(dot <= 0 ? QStringView() : QStringView(name).mid(dot + 1)),
                 qint64(info.st_size),
                 QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC),
                 quint64(info.st_ino),
                 {qint64(info.st_ctim.tv_sec), qint64(info.st_ctim.tv_nsec)}});
            place.current.reset();
            return;
        }
        case FolderWalk::Found::link:
        case FolderWalk::Found::otherFileSystem:
        case FolderWalk::Found::replaced: // by a link (or a file) since it was looked at
            listBlocked(m_walk.links, *place.current);
            return;
        case FolderWalk::Found::special: // FIFO, socket, device: never opened, never copied
        case FolderWalk::Found::unreadable:
        case FolderWalk::Found::tooDeep:
        case FolderWalk::Found::unopenable:
            listBlocked(m_walk.unreadable, *place.current);
            return;
        }
    }

    bool entered(const FolderWalk::Folder&, std::size_t, const FolderWalk::Folder& child) override
    {
        countFolder();
        const RelativePath& path = *m_places.back().current;
        // Its real path must lie below the card's root as well.
        bool inside = m_walk.rootPrefix.has_value();
        if (inside) {
            if (const auto real = posix::pathOfDescriptor(child.fd)) {
                QString withSlash = QString::fromUtf8(real->data(), qsizetype(real->size()));
                if (!withSlash.endsWith(QLatin1Char('/')))
                    withSlash += QLatin1Char('/');
                inside = withSlash.startsWith(*m_walk.rootPrefix);
            }
        }
        if (!inside) {
            listBlocked(m_walk.links, path);
            return false;
        }
        m_next = path;
        return true;
    }

    void done(FolderWalk::Folder&) override
    {
        Place& place = m_places.back();
        std::vector<NotedFile>& files = place.files;
        // The folder's files in the card's order (their folder is the same).
        std::vector<std::uint32_t> order(files.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return pathLess(files[a].path, files[b].path); });

        // The lower-cased stems of the photos and videos: only the group
        // keys of GoPro's sidecars ("GL…") ask for them.
        const auto stemOf = [](const NotedFile& f) {
            const QStringView name = QStringView(f.path.string()).mid(f.nameAt);
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            return dot <= 0 ? name : name.left(dot);
        };
        bool hasMedia = false;
        bool asksForStems = false;
        for (const NotedFile& f : files) {
            hasMedia = hasMedia || f.kind == MediaKind::photo || f.kind == MediaKind::video;
            asksForStems = asksForStems
                || (f.kind.value_or(MediaKind::sidecar) == MediaKind::sidecar
                    && stemOf(f).startsWith(QLatin1String("GL"), Qt::CaseInsensitive));
        }
        QSet<QString> mediaStems;
        if (asksForStems)
            for (const NotedFile& f : files)
                if (f.kind == MediaKind::photo || f.kind == MediaKind::video)
                    mediaStems.insert(lower(stemOf(f).toString()));

        // The folder's path is lower-cased once for all its files.
        const QString folderText = place.relative ? place.relative->string() : QString();
        const bool asciiFolder = isAscii(folderText);
        const QString lowerFolder = asciiFolder ? folderText.toLower() : QString();
        const bool folderPackage = folderMayHoldPackage(folderText);

        std::vector<CardItem> run;
        run.reserve(files.size());
        QString lowerStem;
        for (const std::uint32_t i : order) {
            NotedFile& f = files[i];
            CardItem item;
            item.kind = f.kind.value_or(MediaKind::sidecar);
            KnownParts known;
            known.lowerFolder = asciiFolder ? &lowerFolder : nullptr;
            const QStringView stem = stemOf(f);
            known.mayLieInPackage =
                place.relative && (folderPackage || !isAsciiView(QStringView(f.path.string()).mid(f.nameAt)));
            if (isAsciiView(stem)) {
                lowerStem.clear();
                appendLowerAscii(lowerStem, stem);
                known.lowerStem = &lowerStem;
            }
            item.group = groupKeyIn(f.path, item.kind, mediaStems, known);
            // A recording and its companions, next to each other in this
            // order, share one group text.
            if (!run.empty() && run.back().group == item.group)
                item.group = run.back().group;
            item.path = std::move(f.path);
            item.size = f.size;
            item.captured = std::move(f.modified);
            if (f.inode != 0) {
                item.inode = f.inode;
                item.changed = f.changed;
            }
            item.isOther = item.kind == MediaKind::sidecar && !hasMedia;
            item.isBlocked = false;
            run.push_back(std::move(item));
        }
        if (!run.empty())
            m_runs.push_back(std::move(run));
        m_places.pop_back();
    }

private:
    // A folder being walked: its path (absent for the root), its names'
    // verdicts, the path of the name being looked at, and its files.
    struct Place {
        std::optional<RelativePath> relative;
        std::vector<FolderNames::Verdict> verdicts;
        std::optional<RelativePath> current;
        std::vector<NotedFile> files;
        /// The name being looked at cannot be a library name of its own.
        bool clashes = false;
    };

    void listBlocked(QList<RelativePath>& list, const RelativePath& path, qint64 size = 0)
    {
        list.push_back(path);
        CardItem item;
        item.path = path;
        item.kind = MediaKind::sidecar;
        item.group = CardScanner::groupKey(path, MediaKind::sidecar, {});
        item.size = size;
        item.isOther = true;
        item.isBlocked = true;
        m_blocked.push_back(std::move(item));
    }

    // Files and folders count apart, each against the limit: a card of as
    // many files as the limit scans whatever its folders, and a volume of
    // endless empty folders still ends the walk.
    void countFile()
    {
        ++m_walk.seen;
        if (m_walk.seen > m_walk.limit)
            throw CardScanner::ScanError(m_walk.limit, CardScanner::ScanError::Counted::files);
    }
    void countFolder()
    {
        ++m_walk.folders;
        if (m_walk.folders > m_walk.limit)
            throw CardScanner::ScanError(m_walk.limit, CardScanner::ScanError::Counted::folders);
    }

    CardScanner::Walk& m_walk;
    std::optional<RelativePath> m_next;
    std::vector<Place> m_places;
    /// Each folder's files, sorted, and the blocked entries in the order found.
    std::vector<std::vector<CardItem>> m_runs;
    std::vector<CardItem> m_blocked;
};

QList<CardItem> Walker::takeItems()
{
    const auto less = [](const CardItem& a, const CardItem& b) { return pathLess(a.path, b.path); };
    if (!m_blocked.empty()) {
        std::sort(m_blocked.begin(), m_blocked.end(), less);
        m_runs.push_back(std::move(m_blocked));
        m_blocked = {};
    }
    std::size_t total = 0;
    for (const std::vector<CardItem>& run : m_runs)
        total += run.size();
    QList<CardItem> items;
    items.reserve(qsizetype(total));
    std::sort(m_runs.begin(), m_runs.end(), [&](const std::vector<CardItem>& a, const std::vector<CardItem>& b) {
        return less(a.front(), b.front());
    });
    bool apart = true;
    for (std::size_t r = 1; r < m_runs.size() && apart; ++r)
        apart = less(m_runs[r - 1].back(), m_runs[r].front());
    if (apart) {
        // Each run lies wholly before the next: the order is their sequence.
        for (std::vector<CardItem>& run : m_runs) {
            for (CardItem& item : run)
                items.push_back(std::move(item));
            std::vector<CardItem>().swap(run);
        }
        m_runs.clear();
        return items;
    }
    // Runs that interleave (a folder's files around a folder of its own):
    // merged by their heads.
    struct Head {
        std::size_t run;
        std::size_t at;
    };
    const auto later = [&](const Head& x, const Head& y) { return less(m_runs[y.run][y.at], m_runs[x.run][x.at]); };
    std::vector<Head> heads;
    heads.reserve(m_runs.size());
    for (std::size_t r = 0; r < m_runs.size(); ++r)
        heads.push_back({r, 0});
    std::make_heap(heads.begin(), heads.end(), later);
    while (!heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), later);
        Head head = heads.back();
        heads.pop_back();
        std::vector<CardItem>& run = m_runs[head.run];
        items.push_back(std::move(run[head.at]));
        if (++head.at < run.size()) {
            heads.push_back(head);
            std::push_heap(heads.begin(), heads.end(), later);
        } else {
            std::vector<CardItem>().swap(run);
        }
    }
    m_runs.clear();
    return items;
}

QString stripSidecarSuffix(const QString& stem)
{
    // "M\d{2}$"
    const qsizetype n = stem.size();
    if (n >= 3 && stem.at(n - 3) == QLatin1Char('M') && stem.at(n - 2).isDigit() && stem.at(n - 1).isDigit()
        && stem.at(n - 2).unicode() < 0x80 && stem.at(n - 1).unicode() < 0x80)
        return stem.left(n - 3);
    return stem;
}

const QRegularExpression& insta360Pattern()
{
    static const QRegularExpression re(QStringLiteral("^(VID|LRV)_\\d{8}_\\d{6}_\\d{2}_\\d{3}$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString nameWithoutLastExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

void removeProxies(QList<CardItem>& items, QList<RelativePath>& skipped)
{
    auto isProxyExtension = [](const CardItem& item) {
        const QString& text = item.path.string();
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || text.size() - dot != 4)
            return false;
        const QStringView extension = QStringView(text).mid(dot + 1);
        if (isAsciiView(extension))
            return extension.compare(QLatin1String("lrf"), Qt::CaseInsensitive) == 0
                || extension.compare(QLatin1String("lrv"), Qt::CaseInsensitive) == 0;
        const QString ext = lower(extension.toString());
        return ext == QLatin1String("lrf") || ext == QLatin1String("lrv");
    };
    if (std::none_of(items.cbegin(), items.cend(),
                     [&](const CardItem& i) { return !i.isBlocked && isProxyExtension(i); }))
        return;
    QHash<QString, QSet<QString>> videoNames;
    for (const CardItem& item : items) {
        if (item.isBlocked || item.kind != MediaKind::video)
            continue;
        videoNames[parentText(item.path)].insert(lower(nameWithoutLastExtension(item.path.name())));
    }
    QList<CardItem> kept;
    kept.reserve(items.size());
    for (CardItem& item : items) {
        bool proxy = false;
        if (!item.isBlocked && isProxyExtension(item)) {
            const QString name = item.path.name();
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const QString ext = dot < 0 ? QString() : lower(name.mid(dot + 1));
            if (dot >= 0 && (ext == QLatin1String("lrf") || ext == QLatin1String("lrv"))) {
                const auto found = videoNames.constFind(parentText(item.path));
                if (found != videoNames.constEnd()) {
                    const QString base = lower(name.left(dot));
                    QStringList candidates{base};
                    if (base.startsWith(QLatin1String("lrv_"))) {
                        const QString vid = QStringLiteral("vid_") + base.mid(4);
                        candidates << vid;
                        candidates << QString(vid).replace(QLatin1String("_01_"), QLatin1String("_00_"));
                        candidates << QString(vid).replace(QLatin1String("_11_"), QLatin1String("_10_"));
                    }
                    if (base.startsWith(QLatin1String("gl"))) {
                        candidates << QStringLiteral("gx") + base.mid(2);
                        candidates << QStringLiteral("gh") + base.mid(2);
                    }
                    for (const QString& c : candidates)
                        if (found->contains(c)) {
                            proxy = true;
                            break;
                        }
                }
            }
        }
        if (proxy)
            skipped.push_back(item.path);
        else
            kept.push_back(std::move(item));
    }
    items = std::move(kept);
}

} // namespace detail_cardscanner

QString cameravendor::toString(CameraVendor vendor)
{
    for (const auto& row : detail_cardscanner::kVendors)
        if (row.vendor == vendor)
            return detail_cardscanner::vendorRaw(row);
    return QStringLiteral("generic");
}

std::optional<CameraVendor> cameravendor::fromString(const QString& text)
{
    for (const auto& row : detail_cardscanner::kVendors)
        if (text == detail_cardscanner::vendorRaw(row))
            return row.vendor;
    return std::nullopt;
}

QString cameravendor::label(CameraVendor vendor)
{
    for (const auto& row : detail_cardscanner::kVendors)
        if (row.vendor == vendor && row.maker)
            return cameramaker::label(*row.maker);
    return QStringLiteral("Kamera");
}

const QList<CameraVendor>& cameravendor::allCases()
{
    static const QList<CameraVendor> all = [] {
        QList<CameraVendor> list;
        for (const auto& row : detail_cardscanner::kVendors)
            list.push_back(row.vendor);
        return list;
    }();
    return all;
}

size_t qHash(const CardItem& item, size_t seed)
{
    size_t h = qHashMulti(seed, item.path, int(item.kind), item.group, item.size, item.isOther, item.isBlocked);
    h = qHashMulti(h, item.captured.has_value(), item.captured ? item.captured->toMSecsSinceEpoch() : 0);
    return qHashMulti(h, item.inode.value_or(0), item.changed ? item.changed->first : 0,
                      item.changed ? item.changed->second : 0);
}

size_t qHash(const CameraCard& card, size_t seed)
{
    size_t h = qHash(cameravendor::toString(card.vendor), seed);
    for (const CardItem& item : card.items)
        h = qHash(item, h);
    for (const auto* list : {&card.skipped, &card.unreadable, &card.links, &card.nameClashes}) {
        h = qHashMulti(h, list->size());
        for (const RelativePath& p : *list)
            h = qHash(p, h);
    }
    return h;
}

QString CardScanner::ScanError::message() const
{
    // Says what was counted: the files (with the links and unreadable
    // entries listed in their place), or the folders.
    const QString text = m_counted == Counted::files
        ? QStringLiteral("Auf dem Datenträger liegen mehr als %1 Dateien; er wird nicht als Speicherkarte gelesen.")
        : QStringLiteral("Auf dem Datenträger liegen mehr als %1 Ordner; er wird nicht als Speicherkarte gelesen.");
    return text.arg(GermanFormat::number(m_limit));
}

bool CardScanner::isManaged(const RelativePath& path)
{
    return detail_cardscanner::isManagedName(path.name(), path.string());
}

QString CardScanner::groupKey(const RelativePath& path, MediaKind kind, const QSet<QString>& mediaStems)
{
    return detail_cardscanner::groupKeyIn(path, kind, mediaStems,
                                          {nullptr, detail_cardscanner::mayLieInPackage(path), nullptr});
}

QString detail_cardscanner::groupKeyIn(const RelativePath& path, MediaKind kind, const QSet<QString>& mediaStems,
                                       const KnownParts& known)
{
    if (known.mayLieInPackage) {
        if (const auto clip = CardPackage::clip(path))
            return lower(clip->string());
    }
    const QString* lowerFolder = known.lowerFolder;
    // The plain case, a stem that stays as it is, with its lower case known.
    const QString& text = path.string();
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (lowerFolder && known.lowerStem && slash >= 0) {
        const QStringView name = QStringView(text).mid(slash + 1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QStringView plain = dot <= 0 ? name : name.left(dot);
        const qsizetype n = plain.size();
        const bool sidecarSuffix = n >= 3 && plain.at(n - 3) == QLatin1Char('M') && plain.at(n - 2).isDigit()
            && plain.at(n - 1).isDigit() && plain.at(n - 2).unicode() < 0x80 && plain.at(n - 1).unicode() < 0x80;
        const bool changes = (kind == MediaKind::sidecar && (sidecarSuffix || n == 8)) || n == 26;
        if (!changes) {
            QString key;
            key.reserve(lowerFolder->size() + 1 + known.lowerStem->size());
            key.append(*lowerFolder).append(QLatin1Char('/')).append(*known.lowerStem);
            return key;
        }
    }
    QString stem = path.stem();
    if (kind == MediaKind::sidecar) {
        stem = stripSidecarSuffix(stem);
        if (stem.size() == 8 && upper(stem).startsWith(QLatin1String("GL"))) {
            const QString tail = lower(stem.right(6));
            for (const char* prefix : {"gx", "gh"}) {
                const QString candidate = QLatin1String(prefix) + tail;
                if (mediaStems.contains(candidate)) {
                    stem = candidate;
                    break;
                }
            }
        }
    }
    if (stem.size() == 26 && insta360Pattern().match(stem).hasMatch()) {
        const QStringList parts = stem.split(QLatin1Char('_'));
        stem = QStringLiteral("VID_") + parts.at(1) + QLatin1Char('_') + parts.at(2) + QLatin1Char('_') + parts.at(4);
    }
    // A "/" ends every case context, so the folder's part lowers on its own.
    if (lowerFolder && isAscii(stem))
        return *lowerFolder + QLatin1Char('/') + stem.toLower();
    return lower(parentText(path) + QLatin1Char('/') + stem);
}

std::optional<std::pair<CardMarker, QString>> CardScanner::marker(const QString& volumeRoot)
{
    using namespace detail_cardscanner;
    const QByteArray rootBytes = volumeRoot.toUtf8();
    Fd root(posix::open(rootBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (!root.valid())
        return std::nullopt;
    QString base = volumeRoot;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    if (isDirectoryAt(root.get(), "DCIM"))
        return std::pair{CardMarker::dcim, base + QStringLiteral("DCIM")};
    if (isDirectoryAt(root.get(), "CONTENTS") && isDirectoryAt(root.get(), "CONTENTS/CLIPS001"))
        return std::pair{CardMarker::canonCinema, base + QStringLiteral("CONTENTS/CLIPS001")};
    std::vector<posix::DirEntry> entries;
    if (posix::readDirectory(root.get(), entries) != 0)
        return std::nullopt;
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    for (const auto& e : entries)
        names.push_back(QString::fromUtf8(e.name.data(), qsizetype(e.name.size())));
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    for (const QString& name : names) {
        if (!CardPackage::isPackageName(name))
            continue;
        if (isDirectoryAt(root.get(), name.toUtf8().constData()))
            return std::pair{CardMarker::red, volumeRoot};
        break;
    }
    for (const QString& name : names)
        if (!name.startsWith(QLatin1Char('.')) && lower(name).endsWith(QLatin1String(".braw")))
            return std::pair{CardMarker::blackmagic, volumeRoot};
    return std::nullopt;
}

CardScanner::Access CardScanner::access(const QString& volumeRoot)
{
    const auto found = marker(volumeRoot);
    if (!found)
        return Access::notACard;
    const QByteArray bytes = found->second.toUtf8();
    detail_cardscanner::Fd folder(posix::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (!folder.valid())
        return Access::locked;
    std::vector<posix::DirEntry> entries;
    return posix::readDirectory(folder.get(), entries) == 0 ? Access::readable : Access::locked;
}

std::optional<CameraCard> CardScanner::scan(const QString& volumeRoot, qint64 limit)
{
    using namespace detail_cardscanner;
    const auto found = marker(volumeRoot);
    if (!found)
        return std::nullopt;

    std::vector<posix::DirEntry> markerEntries;
    {
        const QByteArray bytes = found->second.toUtf8();
        Fd folder(posix::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
        if (!folder.valid())
            throw PosixError(errno);
        if (const int error = posix::readDirectory(folder.get(), markerEntries))
            throw PosixError(error);
    }

    CameraVendor vendor = CameraVendor::generic;
    const QByteArray rootBytes = volumeRoot.toUtf8();
    Fd root(posix::open(rootBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (!root.valid())
        throw PosixError(errno);
    switch (found->first) {
    case CardMarker::canonCinema:
        vendor = CameraVendor::canon;
        break;
    case CardMarker::red:
        vendor = CameraVendor::red;
        break;
    case CardMarker::blackmagic:
        vendor = CameraVendor::blackmagic;
        break;
    case CardMarker::dcim: {
        if (isDirectoryAt(root.get(), "PRIVATE") && isDirectoryAt(root.get(), sonyHint().toUtf8().constData())) {
            vendor = CameraVendor::sony;
        } else {
            QStringList names;
            for (const auto& e : markerEntries)
                names.push_back(QString::fromUtf8(e.name.data(), qsizetype(e.name.size())));
            vendor = vendorFromDcimNames(names).value_or(CameraVendor::generic);
        }
        break;
    }
    }

    Walk walk;
    walk.limit = limit;
    walk.rootPrefix = rootPrefixOf(volumeRoot);
    Walker walker(walk);
    if (const int error = FolderWalk::walk(root.get(), walker))
        throw PosixError(error);
    walk.items = walker.takeItems();
    // Taking proxies out keeps the order.
    removeProxies(walk.items, walk.skipped);
    for (auto* list : {&walk.skipped, &walk.unreadable, &walk.links, &walk.nameClashes})
        std::sort(list->begin(), list->end());
    return CameraCard{vendor,
                      std::move(walk.items),
                      std::move(walk.skipped),
                      std::move(walk.unreadable),
                      std::move(walk.links),
                      std::move(walk.nameClashes)};
}

} // namespace kelvast
