#pragma once

// Shared setup of the application tests: the XDG folders of the whole test
// process point into one temporary folder (set before main), and every test
// gets its own user defaults and empty notices.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "core/KelvastError.h"
#include "files/StoredJSON.h"
#include "files/VolumeCheck.h"
#include "platform/Defaults.h"
#include "platform/Keychain.h"
#include "platform/VolumeIdentity.h"
#include "testsupport/TestHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::testing {

/// The temporary home of the test process (XDG folders below it).
QString appTestHome();

/// Empties the run's support folder as a first start finds it, all but this
/// process's instance lock: with the lock file gone, a second program of the
/// same home would take a new one and run as the first. False when an entry
/// could not be removed.
inline bool emptySupportFolder()
{
    bool emptied = true;
    const QDir folder(SupportFile::supportFolder());
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == kelvast::InstanceLock::fileName())
            continue;
        emptied &= entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                       : QFile::remove(entry.filePath());
    }
    return emptied;
}

/// Stores the library folder's disk as choosing it in the app does (else one on the system disk is offline).
inline void recordLibraryDisk(const QString& folder)
{
    kelvast::platform::Defaults::standard().setString(
        LibraryStore::volumeKey(), kelvast::VolumeCheck::identityOf(folder).value_or(QStringLiteral("uuid:weg")));
}

/// A stand-in for the whole disks under the folders of a test, for the
/// backup's folder check (`Protection::sameDisk`): two paths below `root`
/// lie on one disk exactly when they share their first folder there
/// ("Bibliothek" and "Sicherung" are two disks, "QLIB/Bibliothek" and
/// "QLIB/Backup" share one); for any other pair the system's tables answer.
inline std::function<bool(const QString&, const QString&)> foldersAsDisks(const QString& root)
{
    const QString base = QDir::cleanPath(root) + QLatin1Char('/');
    return [base](const QString& a, const QString& b) {
        const auto diskOf = [&base](const QString& path) -> std::optional<QString> {
            const QString clean = QDir::cleanPath(path);
            if (!clean.startsWith(base))
                return std::nullopt;
            return clean.mid(base.size()).section(QLatin1Char('/'), 0, 0);
        };
        const std::optional<QString> first = diskOf(a);
        const std::optional<QString> second = diskOf(b);
        if (!first || !second)
            return kelvast::platform::onSameDisk(a, b);
        return *first == *second;
    };
}

/// A volume monitor that scans nothing and watches no mount table: a
/// rescan reports the volumes the test set, later, as an applied scan would.
class SetVolumesMonitor : public VolumeMonitor {
public:
    SetVolumesMonitor() : VolumeMonitor(Scan{}) {}
    void setVolumes(const QList<MountedVolume>& volumes) { m_volumes = volumes; }
    void rescan() override
    {
        QMetaObject::invokeMethod(
            this, [this] { emit scanApplied(m_volumes); }, Qt::QueuedConnection);
    }
};

/// A library store that is ready at the folder and generation a test names;
/// it never reads a disk, and its adventures are the ones the test sets.
class ReadyLibrary : public LibraryStore {
public:
    using LibraryStore::setTrips;
    void ready(const QString& folder, qint64 generation)
    {
        m_folder = folder;
        m_state = State::ready;
        m_generation = generation;
    }
    void refresh() override {}
    void recheckAccess() override {}
};

/// Two real file systems standing in for a removable disk (a library or
/// backup disk) and the system disk: a folder in /dev/shm (tmpfs) and one in the build tree.
struct TwoDisks {
    QTemporaryDir libraryDisk{QStringLiteral("/dev/shm/quorvel-library-XXXXXX")};
    QTemporaryDir systemDisk{QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                             + QStringLiteral("/quorvel-system-XXXXXX")};
    std::optional<QString> libraryVolume = kelvast::VolumeCheck::identityOf(libraryDisk.path());

    /// Why the two cannot stand for two disks here; empty when they can.
    std::string unusable() const
    {
        if (!libraryDisk.isValid() || !systemDisk.isValid())
            return "no folder in /dev/shm or the build tree";
        const auto systemVolume = kelvast::VolumeCheck::identityOf(systemDisk.path());
        if (!libraryVolume || !systemVolume || *libraryVolume == *systemVolume)
            return "/dev/shm and the build tree lie on one volume";
        return {};
    }
};

class AppCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What an earlier test handed to the file writer is on the disk
        // before this one clears or reads a file.
        SupportFile::waitForWrites();
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_unique<kelvast::platform::Defaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        kelvast::platform::Defaults::setStandard(m_defaults.get());
        QCoreApplication::processEvents();
        AppNotices::shared().clearForTesting();
    }
    void TearDown() override
    {
        SupportFile::waitForWrites();
        QCoreApplication::processEvents();
        AppNotices::shared().clearForTesting();
        kelvast::platform::Defaults::setStandard(nullptr);
        m_defaults.reset();
    }

    kelvast::platform::Defaults& defaults() { return *m_defaults; }
    QString tempPath(const QString& name) const { return m_dir.filePath(name); }

    /// Starts this test program again as a second process that runs only
    /// `test` (whichever shard of the run this one is), with the variables
    /// `extra` added and its temporary files in our folder; its output and
    /// errors merged. The caller waits for it.
    void startSecondProcess(QProcess& process, const QString& test, const QHash<QString, QString>& extra)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            environment.insert(it.key(), it.value());
        for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE"})
            environment.remove(QString::fromLatin1(name));
        // Its own home lies in ours: a process that ends at once leaves it.
        const QString secondTemp = tempPath(QStringLiteral("second-tmp"));
        ASSERT_TRUE(QDir().mkpath(secondTemp));
        environment.insert(QStringLiteral("TMPDIR"), secondTemp);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    }

    /// Runs `test` of this program as a second process with `variable` set
    /// and expects its one test to pass.
    void expectSecondProcessPasses(const QString& test, const QString& variable)
    {
        QProcess second;
        ASSERT_NO_FATAL_FAILURE(startSecondProcess(second, test, {{variable, QStringLiteral("1")}}));
        ASSERT_TRUE(second.waitForStarted(10000));
        ASSERT_TRUE(second.waitForFinished(60000));
        const QByteArray output = second.readAll();
        ASSERT_EQ(second.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }

    /// Runs the event loop until `done` or the shared bound passed.
    static bool waitFor(const std::function<bool()>& done, int ms = kelvast::testing::defaultWaitMs)
    {
        return kelvast::testing::waitFor(done, ms);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<kelvast::platform::Defaults> m_defaults;
};

/// An application test whose keychain is an in-memory one in place of the
/// shared keychain, put back afterwards.
class KeychainAppTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        m_before = kelvast::platform::Keychain::shared();
        kelvast::platform::Keychain::setShared(keychain);
    }
    void TearDown() override
    {
        kelvast::platform::Keychain::setShared(m_before);
        AppCoreTest::TearDown();
    }

    std::shared_ptr<kelvast::platform::InMemorySecretStore> keychain =
        std::make_shared<kelvast::platform::InMemorySecretStore>();

private:
    std::shared_ptr<kelvast::platform::SecretStore> m_before;
};

/// A personal entry of an assignment with only an identifier and a title.
inline AssignmentEntry titledEntry(const QUuid& id, const QString& title)
{
    AssignmentEntry entry;
    entry.assignment.id = id;
    entry.assignment.title = title;
    return entry;
}

/// Waits (serving events) until the future is done; the German sentence of
/// its error, if any.
template <typename T> std::optional<QString> futureError(QFuture<T> future)
{
    EXPECT_TRUE(kelvast::testing::waitFor([&future] { return future.isFinished(); }));
    try {
        future.waitForFinished();
    } catch (const kelvast::KelvastError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

} // namespace quorvel::testing
