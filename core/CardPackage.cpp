#include "core/CardPackage.h"

#include "core/Unicode.h"

namespace kelvast {

namespace detail_CardPackage {

std::optional<RelativePath> joined(const QStringList& components, qsizetype count)
{
    return RelativePath::make(components.mid(0, count).join(QLatin1Char('/')));
}

enum class Direction { outermostFirst, innermostFirst };

std::optional<RelativePath> packageFolder(const RelativePath& path, Direction direction)
{
    const QStringList components = path.string().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.size() < 2)
        return std::nullopt;
    const QStringList folders = components.mid(0, components.size() - 1);
    if (direction == Direction::outermostFirst) {
        for (qsizetype i = 0; i < folders.size(); ++i) {
            if (CardPackage::isPackageName(folders[i]))
                return joined(components, i + 1);
        }
    } else {
        for (qsizetype i = folders.size() - 1; i >= 0; --i) {
            if (CardPackage::isPackageName(folders[i]))
                return joined(components, i + 1);
        }
    }
    const auto clipIndex = CardPackage::clipFolderIndex(folders);
    if (!clipIndex)
        return std::nullopt;
    return joined(components, *clipIndex + 1);
}

} // namespace detail_CardPackage

const QSet<QString>& CardPackage::extensions()
{
    static const QSet<QString> set{QStringLiteral("rdm"), QStringLiteral("rdc")};
    return set;
}

bool CardPackage::isPackageName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    return extensions().contains(unicode::lowercase(name.mid(dot + 1)));
}

std::optional<int> CardPackage::clipFolderIndex(const QStringList& folders)
{
    if (folders.size() > 2 && unicode::uppercase(folders[0]) == QLatin1String("CONTENTS")
        && unicode::uppercase(folders[1]).startsWith(QLatin1String("CLIPS")))
        return 2;
    return std::nullopt;
}

std::optional<RelativePath> CardPackage::root(const RelativePath& path)
{
    return detail_CardPackage::packageFolder(path, detail_CardPackage::Direction::outermostFirst);
}

std::optional<RelativePath> CardPackage::clip(const RelativePath& path)
{
    return detail_CardPackage::packageFolder(path, detail_CardPackage::Direction::innermostFirst);
}

} // namespace kelvast
