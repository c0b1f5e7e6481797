/*
 * Reads the version from QCoreApplication at call time, so nothing is cached here.
 */
#include "Quorvel/AppUpdates/AppVersionString.h"

#include <QCoreApplication>

namespace quorvel {

QString appVersionString()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

} // namespace quorvel
