#include "testsupport/TestDesktop.h"

#include "platform/DesktopApps.h"
#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelvast::testing {

namespace {

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace

TestDesktop::TestDesktop()
{
    if (!m_root.isValid())
        return;
    for (const QString& folder : {configHome(), configDir(), dataHome() + QStringLiteral("/applications"),
                                  dataDir() + QStringLiteral("/applications")})
        QDir().mkpath(folder);
    // The types of files are the system's: its MIME database is read from
    // the same folders as the programs.
    const QString types = QStringLiteral("/usr/share/mime");
    if (QFileInfo(types).isDir())
        QFile::link(types, dataDir() + QStringLiteral("/mime"));
    m_environment.set("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    m_environment.set("XDG_CONFIG_DIRS", QFile::encodeName(configDir()));
    m_environment.set("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    m_environment.set("XDG_DATA_DIRS", QFile::encodeName(dataDir()));
    m_environment.unset("XDG_CURRENT_DESKTOP");
    writeDefaults();
}

TestDesktop::~TestDesktop()
{
    // The environment comes back after this; what was read from the test
    // desktop must not outlive it.
    platform::DesktopApps::shared().refresh();
}

QString TestDesktop::configHome() const
{
    return m_root.filePath(QStringLiteral("config"));
}

QString TestDesktop::configDir() const
{
    return m_root.filePath(QStringLiteral("etc-xdg"));
}

QString TestDesktop::dataHome() const
{
    return m_root.filePath(QStringLiteral("local-share"));
}

QString TestDesktop::dataDir() const
{
    return m_root.filePath(QStringLiteral("usr-share"));
}

void TestDesktop::installProgram(const QString& id, const QStringList& types, bool asDefault)
{
    const QString marker = m_root.filePath(QStringLiteral("started-") + id);
    const QString script = m_root.filePath(QStringLiteral("bin/") + id);
    writeWhole(script,
               "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\" >> '" + QFile::encodeName(marker)
                   + "'; done\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString exec = platform::DesktopEntry::execValue({script}, {QStringLiteral("%u")});
    QByteArray entry = "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec.toUtf8() + "\n";
    if (!types.isEmpty())
        entry += "MimeType=" + types.join(QLatin1Char(';')).toUtf8() + ";\n";
    writeWhole(dataDir() + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"), entry);
    if (asDefault)
        for (const QString& type : types)
            m_defaults.append({type, id + QStringLiteral(".desktop")});
    writeDefaults();
}

QStringList TestDesktop::started(const QString& id) const
{
    QFile file(m_root.filePath(QStringLiteral("started-") + id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestDesktop::write(const QString& relative, const QByteArray& bytes)
{
    writeWhole(m_root.filePath(relative), bytes);
    platform::DesktopApps::shared().refresh();
}

void TestDesktop::writeDefaults()
{
    QByteArray list = "[Default Applications]\n";
    for (const auto& [type, id] : std::as_const(m_defaults))
        list += type.toUtf8() + '=' + id.toUtf8() + ";\n";
    writeWhole(configHome() + QStringLiteral("/mimeapps.list"), m_defaults.isEmpty() ? QByteArray() : list);
    platform::DesktopApps::shared().refresh();
}

} // namespace kelvast::testing
