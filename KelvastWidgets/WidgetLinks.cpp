#include "KelvastWidgets/WidgetLinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kelvast {

WidgetLinks::WidgetLinks()
    : m_launch([](const QString& program, const QStringList& arguments) {
          return QProcess::startDetached(program, arguments);
      }),
      m_find([](const QString& name) { return QStandardPaths::findExecutable(name); }),
      m_programFolder(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString())
{}

QString WidgetLinks::open(const QUrl& url) const
{
    const QString link = url.toString(QUrl::FullyEncoded);
    const QString opener = m_find(QStringLiteral("xdg-open"));
    if (!opener.isEmpty() && m_launch(opener, {link}))
        return {};
    const QString quorvel = QDir(m_programFolder).filePath(QStringLiteral("quorvel"));
    const QFileInfo program(quorvel);
    if (!m_programFolder.isEmpty() && program.isFile() && program.isExecutable() && m_launch(quorvel, {link}))
        return {};
    return QStringLiteral("Quorvel konnte nicht geöffnet werden: weder xdg-open noch das Programm „quorvel“ "
                          "neben den Widgets ließ sich starten.");
}

} // namespace kelvast
