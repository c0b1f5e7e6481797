#include "platform/Autostart.h"

#include "platform/DesktopEntry.h"
#include "platform/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <unistd.h>

namespace kelvast::platform::Autostart {

QString folder()
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir(config).filePath(QStringLiteral("autostart"));
}

QString entryPath()
{
    return QDir(folder()).filePath(entryName);
}

QByteArray entry(const QString& executable)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quorvel\n"
                                        "Exec=%1\n"
                                        "Icon=quorvel\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(DesktopEntry::execValue({executable}));
    return text.toUtf8();
}

bool isEnabled(const QString& path)
{
    QByteArray contents;
    if (readRegularFile(path, contents, 64 * 1024) != 0)
        return false;
    const std::optional<DesktopEntry::Group> group = DesktopEntry::readGroup(contents);
    if (!group)
        return false;
    if (group->boolean(QStringLiteral("Hidden")))
        return false;
    if (group->contains(QStringLiteral("X-GNOME-Autostart-enabled"))
        && group->string(QStringLiteral("X-GNOME-Autostart-enabled")).trimmed() == QStringLiteral("false"))
        return false;
    return true;
}

int enable(const QString& path, const QString& executable)
{
    return writeFileAtomically(path, entry(executable), 0644);
}

int disable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

} // namespace kelvast::platform::Autostart
