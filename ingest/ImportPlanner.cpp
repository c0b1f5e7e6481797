#include "ingest/ImportPlanner.h"

#include "core/CardPackage.h"

#include <QSet>

namespace kelvast {

namespace detail_importplanner {

QString folderOf(const RelativePath& path)
{
    const auto parent = path.parent();
    return parent ? parent->string() : QString();
}

QString joinFolder(const QString& base, const QString& rest)
{
    if (base.isEmpty())
        return rest;
    if (rest.isEmpty())
        return base;
    return base + QLatin1Char('/') + rest;
}

std::optional<QString> mostCommon(const QStringList& list)
{
    if (list.isEmpty())
        return std::nullopt;
    QHash<QString, int> counts;
    for (const QString& s : list)
        ++counts[s];
    QString best;
    int bestCount = 0;
    for (const QString& s : list) {
        const int c = counts.value(s);
        if (c > bestCount) {
            best = s;
            bestCount = c;
        }
    }
    return best;
}

QString defaultFolder(const CardItem& item, const QString& base)
{
    const QString cardFolder = folderOf(item.path);
    if (const auto root = CardPackage::root(item.path); root && !cardFolder.isEmpty()) {
        const QString rootParent = folderOf(*root);
        QString rest = cardFolder;
        if (!rootParent.isEmpty())
            rest = cardFolder.mid(rootParent.size() + 1);
        return joinFolder(base, QStringLiteral("videos/") + rest);
    }
    if (item.kind == MediaKind::video || item.kind == MediaKind::sidecar)
        return joinFolder(base, QStringLiteral("videos"));
    const qsizetype slash = cardFolder.lastIndexOf(QLatin1Char('/'));
    const QString last = slash < 0 ? cardFolder : cardFolder.mid(slash + 1);
    return joinFolder(base, QStringLiteral("fotos/") + last).chopped(last.isEmpty() ? 1 : 0);
}

bool isDifferent(const CardItem& item, const CardSafety::Contents& contents)
{
    const auto found = contents.constFind(item.path);
    return found != contents.constEnd() && *found == CardSafety::ContentCheck::different;
}

QString nameIdentityOf(const RelativePath& path)
{
    return ImportCheck::nameIdentity(path.name());
}

QString pathIdentityOf(const RelativePath& path)
{
    return ImportCheck::nameIdentity(path.string());
}

// The library path of a copy: the strict form, since it will be written to
// disk; absent for a name or folder with a control or format character.
std::optional<RelativePath> inFolder(const QString& folder, const QString& name)
{
    return RelativePath::strict(joinFolder(folder, name));
}

/// One run of `ImportPlanner::plan`, in its steps: what the library shows
/// already, where the new shots go, the base for other files, the names
/// that are taken, and then the plan itself. The steps run in this order;
/// each one reads what the ones before it found.
class ImportPlanning {
public:
    ImportPlanning(const QList<ImportCheckResult>& results, const RelativePath& fallbackFolder,
                   const CardSafety::Contents& contents, const QHash<RelativePath, QString>& elsewhere)
        : m_results(results), m_contents(contents), m_elsewhere(elsewhere), m_fallback(fallbackFolder.string())
    {}

    /// Step 1: the folders of the groups and card folders already in the
    /// library, and the trip bases they lie in.
    void readWhatTheLibraryShows()
    {
        for (const ImportCheckResult& r : m_results) {
            if (!r.isAlreadyThere() || !r.path || isDifferent(r.item, m_contents))
                continue;
            const QString f = folderOf(*r.path);
            if (!m_groupFolders.contains(r.item.group))
                m_groupFolders.insert(r.item.group, f);
            m_history[folderOf(r.item.path)].push_back(f);
            if (r.item.kind != MediaKind::sidecar)
                m_tripBases.push_back(ImportPlanner::tripBase(f));
        }
    }

    /// Step 2: where the new shots go.
    void placeNewShots()
    {
        for (qsizetype i = 0; i < m_results.size(); ++i) {
            const ImportCheckResult& r = m_results.at(i);
            if (r.item.kind == MediaKind::sidecar || r.item.isBlocked)
                continue;
            const bool wanted =
                r.which == ImportCheckResult::Case::missing || (r.isAlreadyThere() && isDifferent(r.item, m_contents));
            if (!wanted)
                continue;
            const QString d = shotFolder(r.item);
            m_shotFolders.insert(i, d);
            if (!m_plannedGroups.contains(r.item.group))
                m_plannedGroups.insert(r.item.group, d);
            m_plannedHistory[folderOf(r.item.path)].push_back(d);
        }
    }

    /// Step 3: the base for other files.
    void chooseOtherBase() { m_otherBase = mostCommon(m_tripBases).value_or(m_fallback); }

    /// Step 4: the names that are taken. Every destination is named after
    /// its card file, plain or with a number ("DSC0001 (2).ARW"), so only
    /// library files whose name, or name without such a number, is the name
    /// of a card file can ever be in the way; the others need not be
    /// remembered.
    void noteTakenNames(const QList<LibraryFile>& library)
    {
        QSet<QString> cardNames;
        for (const ImportCheckResult& r : m_results)
            cardNames.insert(nameIdentityOf(r.item.path));
        const ImportCheck::NameFilter filter(cardNames);
        for (const LibraryFile& f : library) {
            const QString& text = f.path.string();
            if (!filter.mightMatch(QStringView(text).mid(text.lastIndexOf(QLatin1Char('/')) + 1)))
                continue;
            const QString name = nameIdentityOf(f.path);
            if (!cardNames.contains(name)) {
                const auto plain = ImportCheck::clashFreeForm(name);
                if (!plain || !cardNames.contains(*plain))
                    continue;
            }
            m_takenPaths.insert(pathIdentityOf(f.path));
            m_takenNames.insert(name);
        }
    }

    /// Step 5: a step for every file to copy, in the order of the results,
    /// each onto a destination no earlier step and no library file takes.
    ImportPlan plan()
    {
        ImportPlan plan;
        for (qsizetype i = 0; i < m_results.size(); ++i) {
            const ImportCheckResult& r = m_results.at(i);
            if (r.item.isBlocked) {
                plan.blocked.push_back(r.item);
                continue;
            }
            if (r.which == ImportCheckResult::Case::nameClash) {
                plan.heldBack.push_back(r);
                continue;
            }
            const bool isNew = r.which == ImportCheckResult::Case::missing;
            const bool isSecondCopy = r.isAlreadyThere() && isDifferent(r.item, m_contents);
            if (!isNew && !isSecondCopy)
                continue;
            const QString folder = folderFor(i, r.item);
            const std::optional<RelativePath> strict = inFolder(folder, r.item.path.name());
            if (!strict) {
                // Nothing that no library path may carry is written to disk.
                plan.blocked.push_back(r.item);
                continue;
            }
            const RelativePath destination = freeDestination(*strict, isNew, isSecondCopy);
            take(destination);
            plan.steps.push_back({r.item, destination});
        }
        return plan;
    }

private:
    // The most common entries are asked for once per card folder (the lists
    // no longer change once built), not once per file.
    std::optional<QString> commonOf(const QString& cardFolder)
    {
        return cached(m_commonHistory, cardFolder, [&] { return mostCommon(m_history.value(cardFolder)); });
    }

    std::optional<QString> commonWithinOf(const QString& cardFolder, const QString& prefix)
    {
        return cached(m_commonWithin, cardFolder + QChar(0) + prefix, [&] {
            QStringList within;
            for (const QString& f : m_history.value(cardFolder))
                if (f.startsWith(prefix))
                    within.push_back(f);
            return mostCommon(within);
        });
    }

    std::optional<QString> commonPlannedOf(const QString& cardFolder)
    {
        return cached(m_commonPlanned, cardFolder, [&] { return mostCommon(m_plannedHistory.value(cardFolder)); });
    }

    template <typename Make>
    static std::optional<QString> cached(QHash<QString, std::optional<QString>>& cache, const QString& key, Make make)
    {
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return *found;
        const std::optional<QString> common = make();
        cache.insert(key, common);
        return common;
    }

    /// The folder of a shot: inside the folder it has elsewhere in the
    /// library when there is one, else where its group or its card folder
    /// went before, else the default folder.
    QString shotFolder(const CardItem& item)
    {
        const QString cardFolder = folderOf(item.path);
        const auto group = m_groupFolders.constFind(item.group);
        const auto other = m_elsewhere.constFind(item.path);
        if (other != m_elsewhere.constEnd()) {
            if (const auto e = RelativePath::make(*other)) {
                const QString prefix = *other + QLatin1Char('/');
                if (group != m_groupFolders.constEnd() && group->startsWith(prefix))
                    return *group;
                if (const auto common = commonWithinOf(cardFolder, prefix))
                    return *common;
                return defaultFolder(item, e->string());
            }
        }
        if (group != m_groupFolders.constEnd())
            return *group;
        if (const auto common = commonOf(cardFolder))
            return *common;
        return defaultFolder(item, m_fallback);
    }

    /// The folder of the result at `index`: a shot's as placed, a sidecar
    /// or other file's after its group, its card folder or the other base.
    QString folderFor(qsizetype index, const CardItem& item)
    {
        if (item.kind != MediaKind::sidecar) {
            const auto found = m_shotFolders.constFind(index);
            return found != m_shotFolders.constEnd() ? *found : shotFolder(item);
        }
        const QString cardFolder = folderOf(item.path);
        if (const auto g = m_groupFolders.constFind(item.group); g != m_groupFolders.constEnd())
            return *g;
        if (item.isOther)
            return joinFolder(joinFolder(m_otherBase, ImportPlanner::otherFolder()), cardFolder);
        if (const auto g = m_plannedGroups.constFind(item.group); g != m_plannedGroups.constEnd())
            return *g;
        if (const auto common = commonOf(cardFolder))
            return *common;
        if (const auto common = commonPlannedOf(cardFolder))
            return *common;
        return defaultFolder(item, m_fallback);
    }

    /// `plain` when it is free for a new file; else the first numbered form
    /// ("DSC0001 (2).ARW") whose path is free and, for a second copy, whose
    /// name is not taken either.
    RelativePath freeDestination(const RelativePath& plain, bool isNew, bool isSecondCopy) const
    {
        if (isNew && !m_takenPaths.contains(pathIdentityOf(plain)))
            return plain;
        for (qint64 n = 2;; ++n) {
            const RelativePath candidate = plain.addingSuffix(QString::number(n));
            if (m_takenPaths.contains(pathIdentityOf(candidate)))
                continue;
            if (isSecondCopy && m_takenNames.contains(nameIdentityOf(candidate)))
                continue;
            return candidate;
        }
    }

    void take(const RelativePath& destination)
    {
        m_takenPaths.insert(pathIdentityOf(destination));
        m_takenNames.insert(nameIdentityOf(destination));
    }

    const QList<ImportCheckResult>& m_results;
    const CardSafety::Contents& m_contents;
    const QHash<RelativePath, QString>& m_elsewhere;
    const QString m_fallback;

    QHash<QString, QString> m_groupFolders;
    QHash<QString, QStringList> m_history;
    QStringList m_tripBases;
    QHash<QString, QString> m_plannedGroups;
    QHash<QString, QStringList> m_plannedHistory;
    QHash<qsizetype, QString> m_shotFolders;
    QString m_otherBase;
    QSet<QString> m_takenPaths;
    QSet<QString> m_takenNames;
    QHash<QString, std::optional<QString>> m_commonHistory;
    QHash<QString, std::optional<QString>> m_commonWithin;
    QHash<QString, std::optional<QString>> m_commonPlanned;
};

} // namespace detail_importplanner

size_t qHash(const ImportStep& step, size_t seed)
{
    return qHashMulti(seed, step.item, step.destination);
}

qint64 ImportPlan::totalBytes() const
{
    qint64 sum = 0;
    for (const ImportStep& s : steps)
        sum += s.item.size;
    return sum;
}

size_t qHash(const ImportPlan& plan, size_t seed)
{
    size_t h = seed;
    for (const auto& s : plan.steps)
        h = qHash(s, h);
    for (const auto& r : plan.heldBack)
        h = qHash(r, h);
    for (const auto& b : plan.blocked)
        h = qHash(b, h);
    return h;
}

QString ImportPlanner::tripBase(const QString& folder)
{
    const QStringList parts = folder.split(QLatin1Char('/'));
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        const QString lower = parts.at(i).toLower();
        if (lower == QLatin1String("fotos") || lower == QLatin1String("videos"))
            return parts.mid(0, i).join(QLatin1Char('/'));
    }
    return folder;
}

ImportPlan ImportPlanner::plan(const QList<ImportCheckResult>& results, const RelativePath& fallbackFolder,
                               const CardSafety::Contents& contents, const QList<LibraryFile>& library,
                               const QHash<RelativePath, QString>& elsewhere)
{
    detail_importplanner::ImportPlanning planning(results, fallbackFolder, contents, elsewhere);
    planning.readWhatTheLibraryShows();
    planning.placeNewShots();
    planning.chooseOtherBase();
    planning.noteTakenNames(library);
    return planning.plan();
}

} // namespace kelvast
