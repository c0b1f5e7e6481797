/*
 * Opens a widget's link by trying the program the desktop names first and the one in
 * m_programFolder second; a handler that fails to start falls through to the second way. Launcher
 * and lookup are replaceable functions, which the constructor fills with the system's own.
 */
#include "KelvastWidgets/WidgetLinks.h"

#include "platform/MimeApps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kelvast {

// applicationDirPath() needs an application object. Without one the folder stays empty, and open()
// then skips the second way.
WidgetLinks::WidgetLinks()
    : m_launch([](const QString& program, const QStringList& arguments) {
          return QProcess::startDetached(program, arguments);
      }),
      m_handler([](const QUrl& url) { return platform::MimeApps::handlerFor(url, platform::DesktopApps::shared()); }),
      m_programFolder(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString())
{}

QString WidgetLinks::open(const QUrl& url) const
{
    const QString link = url.toString(QUrl::FullyEncoded);
    if (const std::optional<platform::DesktopApp> handler = m_handler ? m_handler(url) : std::nullopt) {
        if (m_launch(handler->program, platform::DesktopApps::launchArguments(*handler, {link})))
            return {};
    }
    const QString quorvel = QDir(m_programFolder).filePath(QStringLiteral("quorvel"));
    const QFileInfo program(quorvel);
    if (!m_programFolder.isEmpty() && program.isFile() && program.isExecutable() && m_launch(quorvel, {link}))
        return {};
    return QStringLiteral("Quorvel konnte nicht geöffnet werden: Kein Programm ist für „brevlin:“-Links "
                          "eingetragen, und das Programm „quorvel“ neben den Widgets ließ sich nicht starten.");
}

} // namespace kelvast
