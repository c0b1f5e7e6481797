#include "Quorvel/tests/AppTestSupport.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace quorvel::testing {

namespace detail_apptestsupport {

// Runs during static initialisation, before main and before any folder of
// the application is computed.
struct HomeSetup {
    QString home;
    HomeSetup()
    {
        std::string pattern = QDir::tempPath().toStdString() + "/quorvel-apptests-XXXXXX";
        if (char* made = ::mkdtemp(pattern.data()))
            home = QString::fromLocal8Bit(made);
        const char* names[] = {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"};
        for (const char* name : names) {
            const QString folder = home + QLatin1Char('/') + QString::fromLatin1(name);
            QDir().mkpath(folder);
            ::chmod(QFile::encodeName(folder).constData(), 0700);
            ::setenv(name, QFile::encodeName(folder).constData(), 1);
        }
        // The machine's buses are never asked (the sleep guard of a compare
        // pass would otherwise inhibit this machine's sleep).
        const QByteArray nowhere = "unix:path=" + QFile::encodeName(home) + "/no-bus";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", nowhere.constData(), 1);
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", nowhere.constData(), 1);
    }
    ~HomeSetup()
    {
        if (!home.isEmpty())
            QDir(home).removeRecursively();
    }
};

HomeSetup& homeSetup()
{
    static HomeSetup setup;
    return setup;
}

const bool homeReady = !homeSetup().home.isEmpty();

} // namespace detail_apptestsupport

QString appTestHome()
{
    return detail_apptestsupport::homeSetup().home;
}

} // namespace quorvel::testing
