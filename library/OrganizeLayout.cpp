#include "library/OrganizeLayout.h"

#include "core/Unicode.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeName.h"

#include <utility>

namespace kelvast {

namespace detail_OrganizeLayout {

bool isInLibraryArea(const QString& lowerPath)
{
    return lowerPath == QLatin1String("bibliothek") || lowerPath.startsWith(QLatin1String("bibliothek/"));
}

// A year or date with nothing after it: "2026", "2026-05", "2026_05_17".
bool isPureYearName(QStringView name)
{
    return OrganizeName::year(name) && OrganizeName::title(name) == OrganizeName::untitled();
}

} // namespace detail_OrganizeLayout

using namespace detail_OrganizeLayout;

QString OrganizeLayout::libraryArea()
{
    return QStringLiteral("Bibliothek");
}

OrganizeLayout::OrganizeLayout(OrganizeTemplate::ID templateId, std::optional<QString> library)
    : m_template(templateId), m_library(std::move(library))
{
    if (m_library && m_library->isEmpty())
        m_library.reset();
}

OrganizeLayout OrganizeLayout::onDrive(OrganizeTemplate::ID templateId, const QString& drive,
                                       const std::optional<QString>& libraryPath)
{
    if (!libraryPath)
        return OrganizeLayout(templateId);
    const QString root = OrganizeCleanup::standardized(drive);
    const QString library = OrganizeCleanup::standardized(*libraryPath);
    // The file system root as the drive keeps its single "/".
    const QString prefix = root == QLatin1String("/") ? root : root + QLatin1Char('/');
    if (!library.startsWith(prefix))
        return OrganizeLayout(templateId);
    return OrganizeLayout(templateId, library.sliced(prefix.size()));
}

bool OrganizeLayout::mapsLibrary() const
{
    return m_library && (m_template == OrganizeTemplate::ID::kelvast || m_template == OrganizeTemplate::ID::ssd);
}

bool OrganizeLayout::hasLightroom() const
{
    return m_template == OrganizeTemplate::ID::lightroom || m_template == OrganizeTemplate::ID::ssd;
}

QStringList OrganizeLayout::folders() const
{
    const QStringList& all = OrganizeTemplate::of(m_template).folders;
    if (!mapsLibrary())
        return all;
    const QString area = libraryArea();
    QStringList kept;
    for (const QString& folder : all)
        if (folder != area && !folder.startsWith(area + QLatin1Char('/')))
            kept.push_back(folder);
    return kept;
}

QStringList OrganizeLayout::tree() const
{
    QStringList lines = OrganizeTemplate::of(m_template).tree;
    if (m_template != OrganizeTemplate::ID::ssd || !m_library)
        return lines;
    for (QString& line : lines)
        if (line == libraryArea())
            line = *m_library;
    return lines;
}

QString OrganizeLayout::resolve(const QString& path) const
{
    if (!m_library || m_template == OrganizeTemplate::ID::davinci || m_template == OrganizeTemplate::ID::lightroom)
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QStringView head = slash < 0 ? QStringView(path) : QStringView(path).first(slash);
    if (m_template == OrganizeTemplate::ID::ssd) {
        if (head != libraryArea())
            return path;
        QString resolved = *m_library;
        return resolved.append(QStringView(path).sliced(head.size()));
    }
    if (isPureYearName(head) || head == QLatin1String("Ohne Jahr"))
        return *m_library + QLatin1Char('/') + path;
    return path;
}

bool OrganizeLayout::isResidue(const QString& path) const
{
    if (!m_library || isInLibraryArea(unicode::lowercase(*m_library)))
        return false;
    return isInLibraryArea(unicode::lowercase(path));
}

std::optional<QString> OrganizeLayout::parallelLibrary() const
{
    if (!m_library || isInLibraryArea(unicode::lowercase(*m_library)))
        return std::nullopt;
    return libraryArea();
}

size_t qHash(const OrganizeLayout& layout, size_t seed)
{
    return qHashMulti(seed, layout.templateId(), bool(layout.library()), layout.library().value_or(QString()));
}

} // namespace kelvast
