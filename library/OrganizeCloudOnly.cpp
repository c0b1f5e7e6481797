#include "library/OrganizeCloudOnly.h"

#include "core/RelativePath.h"
#include "library/OrganizeKind.h"
#include "library/OrganizeLibrary.h"

#include <QHashFunctions>

#include <algorithm>

namespace kelvast::OrganizeCloudOnly {

namespace detail_OrganizeCloudOnly {

const QString& projekteIdentity()
{
    static const QString text = QStringLiteral("projekte");
    return text;
}

const QString& materialIdentity()
{
    static const QString text = QStringLiteral("material");
    return text;
}

QString identity(const QString& text)
{
    return RelativePath::identity(text);
}

QStringList parts(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool isProjekte(QStringView part)
{
    // Plain ASCII folds to its lower case; anything else goes through the
    // full rule.
    const bool ascii = std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return part.compare(QLatin1String("projekte"), Qt::CaseInsensitive) == 0;
    return identity(part.toString()) == projekteIdentity();
}

/// The area of a library folder by its parts alone.
OrganizeLibrary::Role areaOfPath(const QStringList& parts)
{
    if (parts.isEmpty() || !isProjekte(parts.first()))
        return OrganizeLibrary::Role::adventure;
    if (parts.size() == 1)
        return OrganizeLibrary::Role::project;
    return identity(parts.at(1)) == materialIdentity() ? OrganizeLibrary::Role::material
                                                       : OrganizeLibrary::Role::project;
}

} // namespace detail_OrganizeCloudOnly

QString noteName()
{
    return QStringLiteral("Nur in OneDrive.txt");
}

size_t qHash(const Note& note, size_t seed)
{
    return qHashMulti(seed, note.place, note.cloudPath, note.from.value_or(QString()), note.from.has_value(),
                      note.files, note.bytes);
}

std::optional<QString> group(const QString& path)
{
    using namespace detail_OrganizeCloudOnly;
    // Called for every file of a library and its mirror: views, no copies.
    const QList<QStringView> pieces = QStringView(path).split(u'/', Qt::SkipEmptyParts);
    const qsizetype folders = pieces.size() - 1; // the file name dropped
    if (folders < 1)
        return std::nullopt;
    qsizetype depth = 0;
    if (OrganizeLibrary::isYearFolder(pieces.first()))
        depth = folders >= 2 && OrganizeLibrary::isContainer(pieces.at(1).toString()) ? 3 : 2;
    else if (isProjekte(pieces.first()))
        depth = 3;
    else
        return std::nullopt;
    if (folders < depth)
        return std::nullopt;
    QString result = pieces.first().toString();
    for (qsizetype i = 1; i < depth; ++i) {
        result += QLatin1Char('/');
        result += pieces.at(i);
    }
    return result;
}

LibraryGroups::LibraryGroups(const QStringList& folders)
{
    using namespace detail_OrganizeCloudOnly;
    m_folders.reserve(folders.size());
    for (const QString& path : folders) {
        const qsizetype index = m_folders.size();
        m_folders.append({path, parts(path)});
        const QStringList& folderParts = m_folders.last().parts;
        // Of two folders of one identity the first answers.
        const QString joined = identity(folderParts.join(QLatin1Char('/')));
        if (!m_byIdentity.contains(joined))
            m_byIdentity.insert(joined, index);
        if (!folderParts.isEmpty())
            m_byName[identity(OrganizeLibrary::clean(folderParts.last()))].append(index);
    }
}

const QString* LibraryGroups::withIdentity(const QString& identity) const
{
    const auto found = m_byIdentity.constFind(identity);
    return found == m_byIdentity.cend() ? nullptr : &m_folders.at(*found).path;
}

QList<const LibraryGroups::Folder*> LibraryGroups::named(const QString& identity) const
{
    QList<const Folder*> result;
    for (const qsizetype index : m_byName.value(identity))
        result.append(&m_folders.at(index));
    return result;
}

std::optional<QString> place(const QString& folder, const QStringList& files, const QStringList& library)
{
    return place(folder, files, LibraryGroups(library));
}

std::optional<QString> place(const QString& folder, const QStringList& files, const LibraryGroups& library)
{
    using namespace detail_OrganizeCloudOnly;
    using Candidate = LibraryGroups::Folder;
    using OrganizeLibrary::Role;
    const QStringList own = parts(folder);
    if (own.size() < 2)
        return std::nullopt;
    const QString joined = own.join(QLatin1Char('/'));
    if (const QString* same = library.withIdentity(identity(joined)))
        return *same;

    const bool isProject = isProjekte(own.first());
    Role area = Role::adventure;
    if (isProject) {
        area = areaOfPath(own);
    } else {
        OrganizeLibrary::Inventory inventory;
        for (const QString& file : files) {
            const QStringList fileParts = parts(file);
            if (fileParts.isEmpty())
                continue;
            inventory.add(file, 0, organizekind::classify(fileParts.last(), false));
        }
        if (const auto entry = inventory.folders.constFind(joined); entry != inventory.folders.cend())
            area = OrganizeLibrary::role(*entry, inventory);
    }

    const QString name = OrganizeLibrary::clean(own.last());
    const QString nameIdentity = identity(name);
    QList<Candidate> candidates;
    for (const Candidate* candidate : library.named(nameIdentity))
        if (!isProject || areaOfPath(candidate->parts) != Role::adventure)
            candidates.append(*candidate);

    std::optional<QString> picked;
    if (candidates.size() == 1) {
        picked = candidates.first().path;
    } else if (!candidates.isEmpty()) {
        QList<Candidate> sameArea;
        for (const Candidate& candidate : candidates)
            if (areaOfPath(candidate.parts) == area)
                sameArea.append(candidate);
        if (sameArea.isEmpty())
            sameArea = candidates;
        if (sameArea.size() == 1) {
            picked = sameArea.first().path;
        } else {
            const QString anchor = identity(isProject ? own.at(1) : own.first());
            QList<Candidate> anchored;
            for (const Candidate& candidate : sameArea) {
                const qsizetype count = std::min<qsizetype>(2, candidate.parts.size());
                for (qsizetype i = 0; i < count; ++i)
                    if (identity(candidate.parts.at(i)) == anchor) {
                        anchored.append(candidate);
                        break;
                    }
            }
            if (anchored.size() == 1)
                picked = anchored.first().path;
        }
    }
    if (picked)
        return picked;

    QString proposal;
    if (isProject)
        proposal = joined;
    else if (area == Role::adventure)
        proposal = own.first() + QLatin1Char('/') + name;
    else if (area == Role::project)
        proposal = QStringLiteral("Projekte/") + own.first() + QLatin1Char('/') + name;
    else
        proposal = QStringLiteral("Projekte/Material/") + name;
    if (const QString* existing = library.withIdentity(identity(proposal)))
        return *existing;
    return proposal;
}

} // namespace kelvast::OrganizeCloudOnly
