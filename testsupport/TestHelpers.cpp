#include "testsupport/TestHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>

#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvast::testing {

bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool longRun()
{
    return qEnvironmentVariable("QUORVEL_LONG_TESTS") == QLatin1String("1");
}

bool waitForPools(int ms)
{
    QDeadlineTimer deadline(ms);
    // Work ending on one pool may hand more to another: again until a round
    // finds every pool idle.
    for (;;) {
        QList<QThreadPool*> pools{QThreadPool::globalInstance()};
        if (QCoreApplication* app = QCoreApplication::instance())
            pools += app->findChildren<QThreadPool*>(Qt::FindDirectChildrenOnly);
        bool idle = true;
        for (QThreadPool* pool : std::as_const(pools)) {
            if (pool->activeThreadCount() > 0)
                idle = false;
            if (!pool->waitForDone(int(std::max<qint64>(0, deadline.remainingTime()))))
                return false;
        }
        if (idle)
            return true;
    }
}

bool writeFile(const QString& path, const QByteArray& bytes, bool executable)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    if (executable)
        return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                   | QFileDevice::ExeOther);
    return true;
}

void releaseFifoReaders(const QStringList& paths, const std::function<bool()>& done)
{
    while (!done()) {
        for (const QString& path : paths) {
            const QByteArray native = QFile::encodeName(path);
            struct stat info {};
            if (::lstat(native.constData(), &info) != 0 || !S_ISFIFO(info.st_mode))
                continue;
            // Fails (ENXIO) while no reader has the FIFO open; a reader
            // waiting in open() goes on, one in read() sees the end.
            const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

MountNamespaceRun runInMountNamespace(const QString& mounts, const QString& folder, const QString& test,
                                      const QString& variable, bool realRoot)
{
    MountNamespaceRun run;
    if (realRoot && ::geteuid() != 0) {
        run.skipped = QStringLiteral("mounting a disk image needs root");
        return run;
    }
    const QStringList namespaceArguments = realRoot
        ? QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")}
        : QStringList{QStringLiteral("--mount"), QStringLiteral("--map-root-user"), QStringLiteral("--propagation"),
                      QStringLiteral("private")};
    // One run with disk images at a time on this machine, whichever test
    // program runs it; the lock goes with the descriptor.
    int lock = -1;
    if (realRoot) {
        lock = ::open("/tmp/kelvast-test-loop-devices.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock >= 0)
            while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    const auto unlock = qScopeGuard([lock] {
        if (lock >= 0)
            ::close(lock);
    });
    QProcess probe;
    probe.start(QStringLiteral("unshare"), namespaceArguments + QStringList{QStringLiteral("true")});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        run.skipped = QStringLiteral("no private mount namespace here");
        return run;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    environment.insert(variable, folder);
    QProcess inside;
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(QStringLiteral("unshare"),
                 namespaceArguments
                     + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                   mounts
                                       + QStringLiteral(" || exit 77; exec \"$2\" --gtest_also_run_disabled_tests "
                                                        "--gtest_filter=\"$3\""),
                                   QStringLiteral("sh"), folder, QCoreApplication::applicationFilePath(), test});
    if (!inside.waitForFinished(120000)) {
        inside.kill();
        inside.waitForFinished();
    }
    run.output = inside.readAll();
    run.exitCode = inside.exitStatus() == QProcess::NormalExit ? inside.exitCode() : -1;
    if (run.exitCode == 77)
        run.skipped = QStringLiteral("no mount in the namespace: ") + QString::fromLocal8Bit(run.output);
    return run;
}

} // namespace kelvast::testing
