#include "tasks/VersionDetection.h"

#include "team/EditedDetection.h"

#include "core/RelativePath.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>

namespace kelvast::tasks::VersionDetection {

namespace detail_version_detection {

const QRegularExpression& versionMark()
{
    // ASCII digits only: without the Unicode property option \d would be
    // ASCII as well, but the class says so plainly.
    static const QRegularExpression pattern(QStringLiteral("(?:^|[ _.\\-])v([0-9]{1,3})(?:$|[ _.\\-])"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

/// The number for a file without a usable mark: one more than the largest
/// used, or the smallest free positive number once the largest is the
/// highest a version can carry.
qint64 nextFree(const QSet<qint64>& used)
{
    if (used.isEmpty())
        return 1;
    const qint64 largest = *std::max_element(used.cbegin(), used.cend());
    if (largest < std::numeric_limits<qint64>::max())
        return largest + 1;
    qint64 candidate = 1;
    while (used.contains(candidate))
        ++candidate;
    return candidate;
}

} // namespace detail_version_detection

std::optional<qint64> number(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QRegularExpressionMatch match = detail_version_detection::versionMark().match(stem);
    if (!match.hasMatch())
        return std::nullopt;
    return match.capturedView(1).toLongLong();
}

QList<AssignmentVersion> newVersions(const QStringList& names, const QList<AssignmentVersion>& existing,
                                     const QDateTime& at)
{
    QStringList known;
    QSet<qint64> used;
    for (const AssignmentVersion& version : existing) {
        if (RelativePath::isFileName(version.file))
            known << version.file;
        used.insert(version.number);
    }
    QStringList candidates;
    for (const QString& name : names)
        if (RelativePath::isFileName(name))
            candidates << name;
    QList<AssignmentVersion> made;
    for (const QString& file : team::EditedDetection::newFiles(candidates, known)) {
        std::optional<qint64> found = number(file);
        const qint64 chosen =
            (!found || *found == 0 || used.contains(*found)) ? detail_version_detection::nextFree(used) : *found;
        used.insert(chosen);
        made.append(AssignmentVersion(chosen, file, at));
    }
    return made;
}

} // namespace kelvast::tasks::VersionDetection
