#include "platform/FontFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

namespace kelvast::platform::FontFiles {

QStringList registerAll(const QString& folder)
{
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/fonts") : folder;
    QStringList families;
    for (const QString& prefix : {QStringLiteral("HankenGrotesk"), QStringLiteral("FragmentMono")}) {
        const QStringList files = QDir(dir).entryList({prefix + QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const int id = QFontDatabase::addApplicationFont(QDir(dir).filePath(file));
            if (id < 0)
                continue;
            for (const QString& family : QFontDatabase::applicationFontFamilies(id))
                if (!families.contains(family))
                    families.append(family);
        }
    }
    return families;
}

} // namespace kelvast::platform::FontFiles
