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
    using namespace detail_importplanner;
    const QString fallback = fallbackFolder.string();

    // Step 1: what the library shows already.
    QHash<QString, QString> groupFolders;
    QHash<QString, QStringList> history;
    QStringList tripBases;
    for (const ImportCheckResult& r : results) {
        if (!r.isAlreadyThere() || !r.path || isDifferent(r.item, contents))
            continue;
        const QString f = folderOf(*r.path);
        if (!groupFolders.contains(r.item.group))
            groupFolders.insert(r.item.group, f);
        history[folderOf(r.item.path)].push_back(f);
        if (r.item.kind != MediaKind::sidecar)
            tripBases.push_back(tripBase(f));
    }

    // The most common entries are asked for once per card folder (the lists
    // no longer change once built), not once per file.
    QHash<QString, std::optional<QString>> commonHistory;
    auto commonOf = [&](const QString& cardFolder) -> std::optional<QString> {
        const auto found = commonHistory.constFind(cardFolder);
        if (found != commonHistory.constEnd())
            return *found;
        const auto common = mostCommon(history.value(cardFolder));
        commonHistory.insert(cardFolder, common);
        return common;
    };
    QHash<QString, std::optional<QString>> commonWithin;
    auto commonWithinOf = [&](const QString& cardFolder, const QString& prefix) -> std::optional<QString> {
        const QString key = cardFolder + QChar(0) + prefix;
        const auto found = commonWithin.constFind(key);
        if (found != commonWithin.constEnd())
            return *found;
        QStringList within;
        for (const QString& f : history.value(cardFolder))
            if (f.startsWith(prefix))
                within.push_back(f);
        const auto common = mostCommon(within);
        commonWithin.insert(key, common);
        return common;
    };

    auto shotFolder = [&](const CardItem& item) -> QString {
        const QString cardFolder = folderOf(item.path);
        const auto group = groupFolders.constFind(item.group);
        const auto other = elsewhere.constFind(item.path);
        if (other != elsewhere.constEnd()) {
            if (const auto e = RelativePath::make(*other)) {
                const QString prefix = *other + QLatin1Char('/');
                if (group != groupFolders.constEnd() && group->startsWith(prefix))
                    return *group;
                if (const auto common = commonWithinOf(cardFolder, prefix))
                    return *common;
                return defaultFolder(item, e->string());
            }
        }
        if (group != groupFolders.constEnd())
            return *group;
        if (const auto common = commonOf(cardFolder))
            return *common;
        return defaultFolder(item, fallback);
    };

    // Step 2: where the new shots go.
    QHash<QString, QString> plannedGroups;
    QHash<QString, QStringList> plannedHistory;
    QHash<qsizetype, QString> shotFolders;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const ImportCheckResult& r = results.at(i);
        if (r.item.kind == MediaKind::sidecar || r.item.isBlocked)
            continue;
        const bool wanted =
            r.which == ImportCheckResult::Case::missing || (r.isAlreadyThere() && isDifferent(r.item, contents));
        if (!wanted)
            continue;
        const QString d = shotFolder(r.item);
        shotFolders.insert(i, d);
        if (!plannedGroups.contains(r.item.group))
            plannedGroups.insert(r.item.group, d);
        plannedHistory[folderOf(r.item.path)].push_back(d);
    }

    // Step 3: the base for other files.
    const QString otherBase = mostCommon(tripBases).value_or(fallback);

    // Names that are taken. Every destination is named after its card file,
    // plain or with a number ("DSC0001 (2).ARW"), so only library files whose
    // name, or name without such a number, is the name of a card file can
    // ever be in the way; the others need not be remembered.
    QSet<QString> cardNames;
    for (const ImportCheckResult& r : results)
        cardNames.insert(nameIdentityOf(r.item.path));
    QSet<QString> takenPaths;
    QSet<QString> takenNames;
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
        takenPaths.insert(pathIdentityOf(f.path));
        takenNames.insert(name);
    }

    QHash<QString, std::optional<QString>> commonPlanned;
    auto commonPlannedOf = [&](const QString& cardFolder) -> std::optional<QString> {
        const auto found = commonPlanned.constFind(cardFolder);
        if (found != commonPlanned.constEnd())
            return *found;
        const auto common = mostCommon(plannedHistory.value(cardFolder));
        commonPlanned.insert(cardFolder, common);
        return common;
    };

    auto folderFor = [&](qsizetype index, const CardItem& item) -> QString {
        if (item.kind != MediaKind::sidecar) {
            const auto found = shotFolders.constFind(index);
            return found != shotFolders.constEnd() ? *found : shotFolder(item);
        }
        const QString cardFolder = folderOf(item.path);
        if (const auto g = groupFolders.constFind(item.group); g != groupFolders.constEnd())
            return *g;
        if (item.isOther)
            return joinFolder(joinFolder(otherBase, otherFolder()), cardFolder);
        if (const auto g = plannedGroups.constFind(item.group); g != plannedGroups.constEnd())
            return *g;
        if (const auto common = commonOf(cardFolder))
            return *common;
        if (const auto common = commonPlannedOf(cardFolder))
            return *common;
        return defaultFolder(item, fallback);
    };

    auto take = [&](const RelativePath& destination) {
        takenPaths.insert(pathIdentityOf(destination));
        takenNames.insert(nameIdentityOf(destination));
    };

    ImportPlan plan;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const ImportCheckResult& r = results.at(i);
        if (r.item.isBlocked) {
            plan.blocked.push_back(r.item);
            continue;
        }
        if (r.which == ImportCheckResult::Case::nameClash) {
            plan.heldBack.push_back(r);
            continue;
        }
        const bool isNew = r.which == ImportCheckResult::Case::missing;
        const bool isSecondCopy = r.isAlreadyThere() && isDifferent(r.item, contents);
        if (!isNew && !isSecondCopy)
            continue;
        const QString folder = folderFor(i, r.item);
        const std::optional<RelativePath> strict = inFolder(folder, r.item.path.name());
        if (!strict) {
            // Nothing that no library path may carry is written to disk.
            plan.blocked.push_back(r.item);
            continue;
        }
        const RelativePath plain = *strict;
        RelativePath destination = plain;
        if (isNew && !takenPaths.contains(pathIdentityOf(plain))) {
            destination = plain;
        } else {
            for (qint64 n = 2;; ++n) {
                const RelativePath candidate = plain.addingSuffix(QString::number(n));
                if (takenPaths.contains(pathIdentityOf(candidate)))
                    continue;
                if (isSecondCopy && takenNames.contains(nameIdentityOf(candidate)))
                    continue;
                destination = candidate;
                break;
            }
        }
        take(destination);
        plan.steps.push_back({r.item, destination});
    }
    return plan;
}

} // namespace kelvast
