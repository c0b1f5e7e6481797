#include "library/OrganizeLibrary.h"

#include "core/Saturating.h"
#include "core/Unicode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringBuilder>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace kelvast::OrganizeLibrary {

namespace detail_OrganizeLibrary {

// Counting stops at this folder depth below the library root.
constexpr int deepestLevel = 4;

QSet<QString> wordSet(std::initializer_list<const char*> words)
{
    QSet<QString> set;
    for (const char* word : words)
        set.insert(QString::fromUtf8(word));
    return set;
}

QList<QStringView> pieces(const QString& path)
{
    return QStringView(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString joined(const QList<QStringView>& parts, qsizetype count)
{
    QString result;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            result += QLatin1Char('/');
        result += parts[i];
    }
    return result;
}

QString preparedName(const QString& name)
{
    return organizekind::lowered(unicode::trimmedSpaces(name));
}

int bumped(int value)
{
    return value < std::numeric_limits<int>::max() ? value + 1 : value;
}

// Equal under canonical equivalence, case-sensitive.
bool sameText(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    if (unicode::isNfc(a) && unicode::isNfc(b))
        return false;
    return unicode::nfc(a) == unicode::nfc(b);
}

// The inventory's folders by the path of their parent, each list in the
// order of children(); built once for a whole plan instead of a pass over
// the inventory per folder.
class ChildIndex {
public:
    explicit ChildIndex(const Inventory& inventory)
    {
        m_children.reserve(inventory.folders.size() / 4 + 1);
        for (const Folder& folder : inventory.folders) {
            const QString& path = folder.path;
            // One pass: the number of "/", the last one, and whether a piece is empty.
            qsizetype slashes = 0;
            qsizetype last = -1;
            bool emptyPiece = path.isEmpty();
            for (qsizetype i = 0; i < path.size(); ++i) {
                if (path[i] != QLatin1Char('/'))
                    continue;
                emptyPiece = emptyPiece || i == 0 || i == path.size() - 1 || last == i - 1;
                ++slashes;
                last = i;
            }
            if (!emptyPiece) {
                if (slashes == 1 || slashes == 2)
                    m_children[QStringView(path).first(last)].push_back(&folder);
                continue;
            }
            // A path with empty pieces ("2024//Alpen/") counts by its pieces.
            const QList<QStringView> parts = pieces(path);
            if (parts.size() >= 2 && parts.size() <= 3) {
                m_keys.push_back(joined(parts, parts.size() - 1));
                m_children[QStringView(m_keys.back())].push_back(&folder);
            }
        }
    }

    // Direct subfolders of a folder of the top two levels.
    const QList<const Folder*>& of(const Folder& parent)
    {
        static const QList<const Folder*> none;
        QString key;
        QStringView view(parent.path);
        if (!isPlain(parent.path)) {
            key = joined(pieces(parent.path), pieces(parent.path).size());
            view = key;
        }
        auto it = m_children.find(view);
        if (it == m_children.end())
            return none;
        if (!it->sorted) {
            sortInFinderOrder(it->folders);
            it->sorted = true;
        }
        return it->folders;
    }

private:
    // Finder order of the paths, each path keyed once (all keys in one
    // buffer) rather than handed to the collator at every comparison.
    static void sortInFinderOrder(QList<const Folder*>& folders)
    {
        struct Keyed {
            qsizetype start;
            qsizetype length;
            const Folder* folder;
        };
        QByteArray keys;
        keys.reserve(folders.size() * 48);
        std::vector<Keyed> keyed;
        keyed.reserve(std::size_t(folders.size()));
        for (const Folder* folder : std::as_const(folders)) {
            const qsizetype start = keys.size();
            keyed.push_back({start, unicode::appendFinderOrderKey(folder->path, keys), folder});
        }
        const QByteArrayView all(keys);
        std::sort(keyed.begin(), keyed.end(), [all](const Keyed& a, const Keyed& b) {
            return unicode::compareFinderOrder(all.sliced(a.start, a.length), a.folder->path,
                                               all.sliced(b.start, b.length), b.folder->path)
                < 0;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            folders[qsizetype(i)] = keyed[i].folder;
    }

    struct Children {
        QList<const Folder*> folders;
        bool sorted = false;

        void push_back(const Folder* folder) { folders.push_back(folder); }
    };

    // No empty piece: not empty, no leading, trailing or doubled "/".
    static bool isPlain(const QString& path)
    {
        return !path.isEmpty() && !path.startsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('/'))
            && !path.contains(QLatin1String("//"));
    }

    // Keys view the inventory's paths (or m_keys), which outlive the index.
    QHash<QStringView, Children> m_children;
    std::deque<QString> m_keys;
};

struct Candidate {
    const Folder* folder = nullptr;
    bool direct = true;
    /// The cleaned last component.
    QString title;
    /// Adventures: the number of the group, in order of first appearance.
    int group = 0;
    /// The last component trimmed of spaces and lowered.
    QString prepared;
};

// Whether `target` is, under canonical equivalence, `prefix` + `path`,
// without building that text in the common cases.
bool isLibraryPath(const QString& target, const QString& prefix, const QString& path)
{
    if (target.size() == prefix.size() + path.size() && target.startsWith(prefix)
        && QStringView(target).sliced(prefix.size()) == path)
        return true;
    // Texts composed already are canonically equal only when equal ("/" ends
    // the prefix and composes with nothing, so the joined text is composed).
    if (unicode::isNfc(target) && unicode::isNfc(prefix) && unicode::isNfc(path))
        return false;
    return sameText(prefix + path, target);
}

// One move of the plan, kept light until the plan is complete and the
// records are written once, each into its final place.
struct PlannedMove {
    const Folder* folder = nullptr;
    QString target;
};

void fillLibraryMove(OrganizeCleanup::Action& action, const QString& drive, QString source, QString target,
                     qint64 bytes)
{
    action.kind = OrganizeCleanup::Action::Kind::move;
    action.place = drive;
    action.path = std::move(source);
    action.target = std::move(target);
    action.bytes = bytes;
    action.merges = true;
    action.sameToTrash = true;
}

bool hasAnyOf(const QStringList& words, std::initializer_list<QLatin1String> parts)
{
    for (const QString& word : words)
        for (const QLatin1String part : parts)
            if (word.contains(part))
                return true;
    return false;
}

} // namespace detail_OrganizeLibrary

QString Folder::name() const
{
    // Most paths end in a name: the text after the last "/".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < path.size() - 1)
        return path.sliced(slash + 1);
    const QList<QStringView> parts = detail_OrganizeLibrary::pieces(path);
    return parts.isEmpty() ? QString() : parts.last().toString();
}

size_t qHash(const Folder& folder, size_t seed)
{
    return qHashMulti(seed, folder.path, folder.files, folder.bytes, folder.photos, folder.raws, folder.videos,
                      folder.material, folder.markers);
}

size_t qHash(const Inventory& inventory, size_t seed)
{
    // Independent of the dictionary's order, as equality is.
    size_t sum = 0;
    for (const Folder& folder : inventory.folders)
        sum += qHash(folder, 0);
    return qHashMulti(seed, sum, inventory.folders.size());
}

void Inventory::add(const QString& file, qint64 bytes, std::optional<OrganizeKind> kind)
{
    using namespace detail_OrganizeLibrary;
    const QList<QStringView> parts = pieces(file);
    const qsizetype count = parts.size();
    if (count < 2)
        return;
    const QString extension = organizekind::extension(organizekind::lowered(parts.last())).toString();
    const bool isMaterial = kind == OrganizeKind::audio || materialExtensions().contains(extension);
    const bool isMarker = kind == OrganizeKind::davinciProject || kind == OrganizeKind::davinciArchive
        || projectExtensions().contains(extension);
    QString key;
    for (qsizetype i = 1; i <= std::min<qsizetype>(count - 1, deepestLevel); ++i) {
        if (i > 1)
            key += QLatin1Char('/');
        key += parts[i - 1];
        auto it = folders.find(key);
        if (it == folders.end())
            it = folders.insert(key, Folder(key));
        Folder& folder = *it;
        folder.files = bumped(folder.files);
        folder.bytes = saturatingAdd(folder.bytes, bytes);
        if (kind == OrganizeKind::video)
            folder.videos = bumped(folder.videos);
        if (kind == OrganizeKind::photo)
            folder.photos = bumped(folder.photos);
        if (kind == OrganizeKind::rawPhoto) {
            folder.raws = bumped(folder.raws);
            folder.photos = bumped(folder.photos);
        }
        if (isMaterial)
            folder.material = bumped(folder.material);
        if (isMarker && i == count - 1)
            folder.markers = bumped(folder.markers);
    }
}

void Inventory::add(const QString& directory)
{
    using namespace detail_OrganizeLibrary;
    const QList<QStringView> parts = pieces(directory);
    const qsizetype count = parts.size();
    if (count < 1 || count > deepestLevel)
        return;
    if (!folders.contains(directory))
        folders.insert(directory, Folder(directory));
    if (count >= 2 && markerFolders().contains(organizekind::lowered(parts.last()))) {
        const QString parent = joined(parts, count - 1);
        auto it = folders.find(parent);
        if (it == folders.end())
            it = folders.insert(parent, Folder(parent));
        it->markers = bumped(it->markers);
    }
}

QString toString(Role role)
{
    switch (role) {
    case Role::adventure:
        return QStringLiteral("adventure");
    case Role::project:
        return QStringLiteral("project");
    case Role::material:
        return QStringLiteral("material");
    }
    return QStringLiteral("adventure");
}

const QSet<QString>& containerNames()
{
    static const QSet<QString> set =
        detail_OrganizeLibrary::wordSet({"import", "imports", "importe", "adventure", "adventures", "abenteuer",
                                         "ohne namen", "unsortiert", "unsorted", "reisen", "trips"});
    return set;
}

const QSet<QString>& projectNames()
{
    static const QSet<QString> set = detail_OrganizeLibrary::wordSet(
        {"davinci", "davinci resolve", "resolve", "premiere", "premiere pro", "final cut", "schnitt"});
    return set;
}

const QSet<QString>& materialNames()
{
    static const QSet<QString> set =
        detail_OrganizeLibrary::wordSet({"luts", "lut", "music", "musik", "sfx", "effects", "effekte", "overlays",
                                         "material", "assets", "templates", "vorlagen", "stock", "fonts", "schriften"});
    return set;
}

const QSet<QString>& footageNames()
{
    static const QSet<QString> set =
        detail_OrganizeLibrary::wordSet({"motion", "footage", "sound", "sounds", "audio", "grafik", "graphics"});
    return set;
}

const QSet<QString>& markerFolders()
{
    static const QSet<QString> set = detail_OrganizeLibrary::wordSet({"resolve projects", "resolve disk database"});
    return set;
}

const QSet<QString>& projectExtensions()
{
    static const QSet<QString> set = detail_OrganizeLibrary::wordSet({"drp", "dra", "prproj", "fcpbundle", "fcpxml"});
    return set;
}

const QSet<QString>& materialExtensions()
{
    static const QSet<QString> set = detail_OrganizeLibrary::wordSet(
        {"cube", "3dl", "look", "lut", "drfx", "setting", "mogrt", "aep", "motn", "moti", "moef", "ttf", "otf"});
    return set;
}

namespace detail_OrganizeLibrary {

// role() of a folder whose name is prepared (trimmed of spaces, lowered) already.
Role roleOfPrepared(const Folder& folder, const QString& name, const Inventory& inventory)
{
    if (projectNames().contains(name))
        return Role::project;
    if (folder.markers > 0 && folder.raws == 0)
        return Role::project;
    if (materialNames().contains(name))
        return Role::material;
    const double share = folder.files > 0 ? double(folder.material) / double(folder.files) : 0.0;
    if (footageNames().contains(name)) {
        if (share > 0.3)
            return Role::material;
        for (const Folder& child : children(folder.path, inventory))
            if (materialNames().contains(organizekind::lowered(child.name())))
                return Role::material;
    }
    if (share > 0.6 && qint64(folder.photos) + qint64(folder.videos) == 0)
        return Role::material;
    return Role::adventure;
}

// isContainer() of a prepared name.
bool isContainerPrepared(const QString& prepared)
{
    qsizetype underscores = 0;
    while (underscores < prepared.size() && prepared[underscores] == QLatin1Char('_'))
        ++underscores;
    return containerNames().contains(underscores == 0 ? prepared : prepared.sliced(underscores));
}

// isUntouchable() of a name already lowered.
bool isUntouchableLowered(const QString& lower)
{
    return lower.startsWith(QLatin1Char('.')) || lower.startsWith(QLatin1String("_gsdata_"))
        || lower.startsWith(QLatin1Char('$')) || lower == QLatin1String("system volume information");
}

} // namespace detail_OrganizeLibrary

Role role(const Folder& folder, const Inventory& inventory)
{
    return detail_OrganizeLibrary::roleOfPrepared(folder, detail_OrganizeLibrary::preparedName(folder.name()),
                                                  inventory);
}

bool isUntouchable(const QString& name)
{
    return detail_OrganizeLibrary::isUntouchableLowered(organizekind::lowered(name));
}

bool isContainer(const QString& name)
{
    return detail_OrganizeLibrary::isContainerPrepared(detail_OrganizeLibrary::preparedName(name));
}

std::optional<int> yearOfFolder(QStringView name)
{
    if (name.size() != 4)
        return std::nullopt;
    int value = 0;
    for (const QChar c : name) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1900 || value > 2100)
        return std::nullopt;
    return value;
}

bool isYearFolder(QStringView name)
{
    return yearOfFolder(name).has_value();
}

QList<Folder> children(const QString& path, const Inventory& inventory)
{
    using namespace detail_OrganizeLibrary;
    // The library top ("") has the top-level folders as its children.
    const qsizetype depth = pieces(path).size() + 1;
    const QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('/');
    QList<Folder> result;
    for (const Folder& folder : inventory.folders)
        if (folder.path.startsWith(prefix) && pieces(folder.path).size() == depth)
            result.push_back(folder);
    std::sort(result.begin(), result.end(),
              [](const Folder& a, const Folder& b) { return unicode::compareFinderOrder(a.path, b.path) < 0; });
    return result;
}

QList<Folder> yearFolders(const Inventory& inventory)
{
    using namespace detail_OrganizeLibrary;
    QList<Folder> result;
    for (const Folder& folder : inventory.folders) {
        // A year folder's path holds four characters besides any "/".
        qsizetype letters = 0;
        for (const QChar c : folder.path)
            if (c != QLatin1Char('/') && ++letters > 4)
                break;
        if (letters != 4)
            continue;
        const QList<QStringView> parts = pieces(folder.path);
        if (parts.size() == 1 && isYearFolder(parts.first()))
            result.push_back(folder);
    }
    std::sort(result.begin(), result.end(),
              [](const Folder& a, const Folder& b) { return unicode::compareCodePoints(a.path, b.path) < 0; });
    return result;
}

QString clean(const QString& name)
{
    // Names of plain ASCII (most folder names) are composed already, and
    // their first character is a whole grapheme cluster.
    const char16_t* units = reinterpret_cast<const char16_t*>(name.constData());
    if (std::all_of(units, units + name.size(), [](char16_t u) { return u < 0x80; })) {
        const auto blank = [](char16_t u) { return u == u' ' || (u >= u'\t' && u <= u'\r'); };
        qsizetype begin = 0;
        qsizetype end = name.size();
        while (begin < end && blank(units[begin]))
            ++begin;
        while (end > begin && blank(units[end - 1]))
            --end;
        if (begin == end)
            return name;
        QString result = name.sliced(begin, end - begin);
        if (result[0].unicode() >= u'a' && result[0].unicode() <= u'z')
            result[0] = QChar(result[0].unicode() - u'a' + u'A');
        return result;
    }
    const QString trimmed = unicode::trimmed(name);
    const QString composed = unicode::isNfc(trimmed) ? trimmed : unicode::nfc(trimmed);
    if (composed.isEmpty())
        return name;
    // A first character of plain ASCII followed by plain ASCII is a whole
    // grapheme cluster; only other names need the break rules.
    qsizetype first = 1;
    if (composed[0].unicode() >= 0x80 || (composed.size() > 1 && composed[1].unicode() >= 0x80)) {
        const QStringList clusters = unicode::graphemes(composed);
        first = clusters.isEmpty() ? composed.size() : clusters.first().size();
    }
    return unicode::uppercase(composed.left(first)) + composed.sliced(first);
}

QList<OrganizeCleanup::Action> plan(const Inventory& inventory, const QString& library, const QString& drive)
{
    using namespace detail_OrganizeLibrary;
    ChildIndex index(inventory);
    const QString prefix = library + QLatin1Char('/');
    std::vector<PlannedMove> moves;
    // At most one move per folder; the room is taken only as it is used.
    moves.reserve(std::size_t(inventory.folders.size()));
    const auto move = [&](const Folder& folder, const QString& target) {
        if (!isLibraryPath(target, prefix, folder.path))
            moves.push_back({&folder, target});
    };
    // A folder of a year or of a collecting folder: untouchable names are
    // left alone, collecting folders are looked into (by the caller), the
    // rest are candidates. The name is prepared once for every test.
    enum class Kind { untouchable, container, candidate };
    const auto kindOf = [](const QString& name, QString& prepared) {
        const QString trimmed = unicode::trimmedSpaces(name);
        prepared = organizekind::lowered(trimmed);
        // Without spaces or tabs at its ends the name lowered is the prepared one.
        if (isUntouchableLowered(trimmed.size() == name.size() ? prepared : organizekind::lowered(name)))
            return Kind::untouchable;
        return isContainerPrepared(prepared) ? Kind::container : Kind::candidate;
    };

    std::vector<Candidate> candidates;
    std::vector<const Candidate*> adventures;
    QHash<QString, int> groups;
    for (const Folder& year : yearFolders(inventory)) {
        const QList<const Folder*>& children = index.of(year);
        candidates.clear();
        candidates.reserve(std::size_t(children.size()));
        QString prepared;
        for (const Folder* child : children) {
            const QString name = child->name();
            const Kind kind = kindOf(name, prepared);
            if (kind == Kind::untouchable)
                continue;
            if (kind == Kind::candidate) {
                candidates.push_back({child, true, clean(name), 0, std::move(prepared)});
                continue;
            }
            for (const Folder* inner : index.of(*child)) {
                const QString innerName = inner->name();
                if (kindOf(innerName, prepared) == Kind::candidate)
                    candidates.push_back({inner, false, clean(innerName), 0, std::move(prepared)});
            }
        }

        // Projects and material in candidate order; adventures numbered by
        // the first appearance of their group.
        groups.clear();
        groups.reserve(qsizetype(candidates.size()));
        adventures.clear();
        for (Candidate& candidate : candidates) {
            switch (roleOfPrepared(*candidate.folder, candidate.prepared, inventory)) {
            case Role::project:
                move(*candidate.folder, QStringLiteral("Projekte/") % year.path % QLatin1Char('/') % candidate.title);
                break;
            case Role::material:
                move(*candidate.folder, QStringLiteral("Projekte/Material/") % candidate.title);
                break;
            case Role::adventure: {
                const QString key = organizekind::lowered(candidate.title);
                auto it = groups.constFind(key);
                if (it == groups.cend())
                    it = groups.insert(key, int(groups.size()));
                candidate.group = it.value();
            }
                adventures.push_back(&candidate);
                break;
            }
        }

        // Each group with direct members first, then the larger, then by path.
        std::stable_sort(adventures.begin(), adventures.end(), [](const Candidate* a, const Candidate* b) {
            if (a->group != b->group)
                return a->group < b->group;
            if (a->direct != b->direct)
                return a->direct;
            if (a->folder->bytes != b->folder->bytes)
                return a->folder->bytes > b->folder->bytes;
            return unicode::compareCodePoints(a->folder->path, b->folder->path) < 0;
        });
        QString target;
        for (std::size_t i = 0; i < adventures.size(); ++i) {
            if (i == 0 || adventures[i]->group != adventures[i - 1]->group)
                target = prefix % year.path % QLatin1Char('/') % adventures[i]->title;
            move(*adventures[i]->folder, target);
        }
    }

    // Each record written once, in its place of the finished list.
    QList<OrganizeCleanup::Action> actions;
    actions.reserve(qsizetype(moves.size()));
    for (PlannedMove& planned : moves)
        fillLibraryMove(actions.emplace_back(), drive, prefix % planned.folder->path, std::move(planned.target),
                        planned.folder->bytes);
    return actions;
}

bool operator<(const KeeperKey& a, const KeeperKey& b)
{
    if (a.place != b.place)
        return a.place < b.place;
    if (a.fit != b.fit)
        return a.fit < b.fit;
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.length != b.length)
        return a.length < b.length;
    return unicode::compareCodePoints(a.path, b.path) < 0;
}

KeeperKey keeperKey(const QString& path, const std::optional<QString>& library)
{
    using namespace detail_OrganizeLibrary;
    const QString lower = organizekind::lowered(path);
    const QStringList parts = lower.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const bool inLibrary = library && lower.startsWith(organizekind::lowered(*library) + QLatin1Char('/'));
    const QString last = parts.isEmpty() ? QString() : parts.last();
    const std::optional<OrganizeKind> kind = organizekind::classify(last, false);

    QStringList words = parts.mid(0, std::max<qsizetype>(parts.size() - 1, 0));
    if (inLibrary)
        words = words.mid(std::min(library->split(QLatin1Char('/'), Qt::SkipEmptyParts).size(), words.size()));
    const bool photoHint = hasAnyOf(words, {QLatin1String("foto"), QLatin1String("photo"), QLatin1String("bild")});
    const bool videoHint = hasAnyOf(words, {QLatin1String("video"), QLatin1String("film"), QLatin1String("clip")});

    int fit = 1;
    if (kind == OrganizeKind::photo || kind == OrganizeKind::rawPhoto)
        fit = photoHint ? 0 : (videoHint ? 2 : 1);
    else if (kind == OrganizeKind::video)
        fit = videoHint ? 0 : (photoHint ? 2 : 1);

    KeeperKey key;
    key.place = inLibrary ? 0 : 1;
    key.fit = fit;
    key.depth = parts.size();
    key.length = unicode::graphemeCount(path);
    key.path = path;
    return key;
}

std::optional<QString> keeper(const QStringList& paths, const std::optional<QString>& library)
{
    if (paths.isEmpty())
        return std::nullopt;
    qsizetype best = 0;
    KeeperKey bestKey = keeperKey(paths.first(), library);
    for (qsizetype i = 1; i < paths.size(); ++i) {
        KeeperKey key = keeperKey(paths[i], library);
        if (key < bestKey) {
            best = i;
            bestKey = std::move(key);
        }
    }
    return paths[best];
}

} // namespace kelvast::OrganizeLibrary
