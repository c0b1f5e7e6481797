#include "ingest/ImportCheck.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <vector>

namespace kelvast {

namespace detail_importcheck {

bool isAsciiView(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool isAsciiText(const QString& text)
{
    return isAsciiView(QStringView(text));
}

QString parentOf(const RelativePath& path)
{
    const auto parent = path.parent();
    return parent ? parent->string() : QString();
}

const QString& otherFolderIdentity()
{
    static const QString text = QStringLiteral("sonstiges");
    return text;
}

// A library file lies below a folder named "sonstiges" (any letter case),
// its own name not counted.
bool liesInOtherFolder(const RelativePath& path)
{
    const QString& text = path.string();
    const qsizetype lastSlash = text.lastIndexOf(QLatin1Char('/'));
    if (lastSlash < 0)
        return false;
    const QString folders = text.left(lastSlash);
    if (isAsciiText(folders) && !folders.contains(QLatin1String("sonstiges"), Qt::CaseInsensitive))
        return false;
    for (const QString& part : folders.split(QLatin1Char('/')))
        if (RelativePath::identity(part) == otherFolderIdentity())
            return true;
    return false;
}

size_t foldedAsciiHash(QStringView text)
{
    size_t h = 1469598103934665603ull;
    for (QChar c : text) {
        char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + 32);
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

} // namespace detail_importcheck

ImportCheck::NameFilter::NameFilter(const QSet<QString>& identities)
{
    for (const QString& identity : identities)
        if (detail_importcheck::isAsciiText(identity))
            m_hashes.insert(detail_importcheck::foldedAsciiHash(identity));
}

bool ImportCheck::NameFilter::mightMatch(QStringView name) const
{
    // A name with "(" may be a numbered form; a name beyond ASCII has an
    // identity that the hash does not model. Both are looked at in full.
    if (name.contains(QLatin1Char('(')) || !detail_importcheck::isAsciiView(name))
        return true;
    return m_hashes.contains(detail_importcheck::foldedAsciiHash(name));
}

ImportCheckResult ImportCheckResult::alreadyThere(CardItem item, RelativePath at)
{
    return {Case::alreadyThere, std::move(item), std::move(at)};
}

ImportCheckResult ImportCheckResult::nameClash(CardItem item, RelativePath with)
{
    return {Case::nameClash, std::move(item), std::move(with)};
}

ImportCheckResult ImportCheckResult::missing(CardItem item)
{
    return {Case::missing, std::move(item), std::nullopt};
}

size_t qHash(const ImportCheckResult& result, size_t seed)
{
    size_t h = qHashMulti(seed, int(result.which), result.item);
    return result.path ? qHash(*result.path, h) : h;
}

ImportCheck::Summary::Summary(const QList<ImportCheckResult>& results)
{
    for (const auto& r : results) {
        switch (r.which) {
        case ImportCheckResult::Case::alreadyThere:
            ++alreadyThere;
            break;
        case ImportCheckResult::Case::missing:
            ++missing;
            break;
        case ImportCheckResult::Case::nameClash:
            ++nameClashes;
            break;
        }
    }
}

QString ImportCheck::nameIdentity(const QString& name)
{
    // ASCII folds to its lower case and is already composed.
    if (detail_importcheck::isAsciiText(name))
        return name.toLower();
    return RelativePath::identity(name);
}

std::optional<QString> ImportCheck::clashFreeForm(const QString& identity)
{
    if (!identity.contains(QLatin1Char('(')))
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^(.+) \\((\\d+)\\)(\\.[^.]*)?$"));
    const auto match = pattern.match(identity);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1) + match.captured(3);
}

ImportCheck::SizeIndex::SizeIndex(const QList<LibraryFile>& library) : m_library(&library)
{
    m_bySize.reserve(library.size());
    for (qsizetype i = 0; i < library.size(); ++i)
        m_bySize[library.at(i).size].push_back(i);
}

QList<RelativePath> ImportCheck::SizeIndex::candidates(const CardItem& item) const
{
    QList<RelativePath> first;
    QList<RelativePath> second;
    const auto found = m_bySize.constFind(item.size);
    if (found == m_bySize.constEnd())
        return first;
    const QString wantedName = item.path.name();
    const QString wanted = nameIdentity(wantedName);
    const bool wantedAscii = detail_importcheck::isAsciiText(wantedName);
    for (qsizetype index : *found) {
        const LibraryFile& file = m_library->at(index);
        const QString& text = file.path.string();
        const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
        const QStringView name = QStringView(text).mid(slash + 1);
        // Plain ASCII names compare without building their identity.
        if (wantedAscii && detail_importcheck::isAsciiView(name)) {
            if (name.compare(QStringView(wantedName), Qt::CaseInsensitive) == 0)
                first.push_back(file.path);
            else if (name.contains(QLatin1Char('(')) && clashFreeForm(name.toString().toLower()) == wanted)
                second.push_back(file.path);
            continue;
        }
        const QString identity = nameIdentity(name.toString());
        if (identity == wanted)
            first.push_back(file.path);
        else if (clashFreeForm(identity) == wanted)
            second.push_back(file.path);
    }
    first.append(second);
    return first;
}

QList<RelativePath> ImportCheck::candidates(const CardItem& item, const QList<LibraryFile>& library)
{
    return SizeIndex(library).candidates(item);
}

QList<ImportCheckResult> ImportCheck::check(const QList<CardItem>& items, const QList<LibraryFile>& library,
                                            const QHash<RelativePath, RelativePath>& known)
{
    using namespace detail_importcheck;
    // Only names that some card item carries can ever be looked up, so the
    // name index keeps just those.
    QSet<QString> wantedNames;
    bool anyOther = false;
    for (const CardItem& item : items) {
        if (item.isBlocked)
            continue;
        if (item.isOther)
            anyOther = true;
        else
            wantedNames.insert(nameIdentity(item.path.name()));
    }

    QHash<QString, QList<qsizetype>> byName;
    QHash<RelativePath, qint64> sizes;
    QHash<RelativePath, qsizetype> indexOf;
    QList<qsizetype> others;
    if (!known.isEmpty()) {
        sizes.reserve(library.size());
        indexOf.reserve(library.size());
    }
    const NameFilter filter(wantedNames);
    for (qsizetype i = 0; i < library.size(); ++i) {
        const LibraryFile& file = library.at(i);
        if (!known.isEmpty()) {
            sizes.insert(file.path, file.size);
            indexOf.insert(file.path, i);
        }
        const QString& text = file.path.string();
        const QStringView name = QStringView(text).mid(text.lastIndexOf(QLatin1Char('/')) + 1);
        if (!wantedNames.isEmpty() && filter.mightMatch(name)) {
            const QString identity = nameIdentity(name.toString());
            if (wantedNames.contains(identity))
                byName[identity].push_back(i);
        }
        if (anyOther && liesInOtherFolder(file.path))
            others.push_back(i);
    }

    // Matched by name and size alone, one library file stands for one card
    // file only: two card files of one name (case twins, or the same name
    // in two card folders) are never both counted by the one copy.
    QSet<qsizetype> claimed;
    std::vector<std::optional<ImportCheckResult>> found(std::size_t(items.size()));
    // Those claimed by name and size alone (not by what the import proved).
    QSet<qsizetype> claimedByName;
    const auto claim = [&](qsizetype index) {
        claimed.insert(index);
        claimedByName.insert(index);
        return library.at(index).path;
    };
    // First what this import proved itself.
    for (qsizetype k = 0; k < items.size(); ++k) {
        const CardItem& item = items.at(k);
        if (item.isBlocked) {
            found[std::size_t(k)] = ImportCheckResult::missing(item);
            continue;
        }
        const auto place = known.constFind(item.path);
        if (place != known.constEnd()) {
            const auto size = sizes.constFind(*place);
            if (size != sizes.constEnd() && *size == item.size) {
                claimed.insert(indexOf.value(*place));
                found[std::size_t(k)] = ImportCheckResult::alreadyThere(item, *place);
            }
        }
    }
    // Then the library file of the very same name and size, then one whose
    // name differs only in case or composition.
    const auto pick = [&](const CardItem& item, const QList<qsizetype>* list,
                          const std::function<bool(const LibraryFile&)>& fits) -> std::optional<qsizetype> {
        if (!list)
            return std::nullopt;
        for (qsizetype index : *list)
            if (!claimed.contains(index) && library.at(index).size == item.size && fits(library.at(index)))
                return index;
        return std::nullopt;
    };
    for (int round = 0; round < 2; ++round) {
        for (qsizetype k = 0; k < items.size(); ++k) {
            const CardItem& item = items.at(k);
            if (found[std::size_t(k)] || item.isOther)
                continue;
            const QString identity = nameIdentity(item.path.name());
            std::optional<qsizetype> same;
            if (round == 0) {
                const auto list = byName.constFind(identity);
                same = pick(item, list == byName.constEnd() ? nullptr : &*list,
                            [&](const LibraryFile& file) { return file.path.name() == item.path.name(); });
            } else {
                const auto list = byName.constFind(identity);
                same =
                    pick(item, list == byName.constEnd() ? nullptr : &*list, [](const LibraryFile&) { return true; });
            }
            if (same)
                found[std::size_t(k)] = ImportCheckResult::alreadyThere(item, claim(*same));
        }
    }

    QList<ImportCheckResult> results;
    results.reserve(items.size());
    for (qsizetype k = 0; k < items.size(); ++k) {
        const CardItem& item = items.at(k);
        if (found[std::size_t(k)]) {
            results.push_back(std::move(*found[std::size_t(k)]));
            continue;
        }
        const QString identity = nameIdentity(item.path.name());
        if (!item.isOther) {
            const auto list = byName.constFind(identity);
            if (list == byName.constEnd() || list->isEmpty()) {
                results.push_back(ImportCheckResult::missing(item));
                continue;
            }
            // A file of this name and the same size that stands for another
            // card file by its name already is not this one's copy: this one
            // is missing (and gets a name of its own). Else a file of this
            // name and another size is a name clash.
            bool sameSizeTaken = false;
            std::optional<qsizetype> other;
            for (qsizetype index : *list) {
                if (library.at(index).size == item.size) {
                    if (claimedByName.contains(index))
                        sameSizeTaken = true;
                } else if (!other)
                    other = index;
            }
            if (other && !sameSizeTaken)
                results.push_back(ImportCheckResult::nameClash(item, library.at(*other).path));
            else
                results.push_back(ImportCheckResult::missing(item));
            continue;
        }
        // An other file: it lies below "sonstiges", then its card folder.
        const QString cardFolder = parentOf(item.path);
        const QString expected = RelativePath::identity(
            cardFolder.isEmpty() ? QStringLiteral("sonstiges") : QStringLiteral("sonstiges/") + cardFolder);
        std::optional<qsizetype> match;
        for (qsizetype index : others) {
            const LibraryFile& file = library.at(index);
            if (file.size != item.size || claimed.contains(index))
                continue;
            const QString fileIdentity = nameIdentity(file.path.name());
            if (fileIdentity != identity && clashFreeForm(fileIdentity) != identity)
                continue;
            const QString folder = RelativePath::identity(parentOf(file.path));
            if (folder == expected || folder.endsWith(QLatin1Char('/') + expected)) {
                match = index;
                break;
            }
        }
        if (match)
            results.push_back(ImportCheckResult::alreadyThere(item, claim(*match)));
        else
            results.push_back(ImportCheckResult::missing(item));
    }
    return results;
}

} // namespace kelvast
