#include "KelvastCloud/CloudPath.h"

#include "KelvastCloud/CloudServiceError.h"

namespace kelvast::CloudPath {

QStringList segments(const QString& path)
{
    QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (piece == QLatin1String(".") || piece == QLatin1String(".."))
            throw CloudServiceError::unsafePath(path);
    }
    return pieces;
}

std::optional<QString> basicProblem(const QStringList& segments, const QString& place)
{
    // 255 bytes is the longest name the common file systems and services take.
    constexpr qsizetype longestName = 255;
    for (const QString& segment : segments) {
        if (segment.isEmpty())
            return QStringLiteral("Ein leerer Name ist in %1 nicht erlaubt.").arg(place);
        if (segment.contains(QLatin1Char('/')) || segment.contains(QLatin1Char('\\')))
            return QStringLiteral("„%1“ enthält einen Schrägstrich, das erlaubt %2 nicht.").arg(segment, place);
        if (segment.toUtf8().size() > longestName)
            return QStringLiteral("„%1“ ist für %2 zu lang.").arg(segment, place);
    }
    return std::nullopt;
}

} // namespace kelvast::CloudPath
