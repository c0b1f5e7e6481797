// Quitting while a card is imported: the way out stops the import through
// its cancel flag and waits only briefly for the file in flight; a file
// that takes longer is not waited for. And the program itself ends at once,
// and cleanly, on SIGTERM and SIGINT.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Cards/CardSheet.h"
#include "Quorvel/KelvastApp/KelvastApp.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/SingleInstance.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "files/Posix.h"
#include "ingest/CardScanner.h"
#include "platform/VolumeIdentity.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace quorvel::testing {

namespace detail_quitwhilesecuringtest {

class QuitServices : public AppServices {
public:
    SetVolumesMonitor* monitor = nullptr;
    QList<MountedVolume> volumes;
    /// Called on the import's copy thread after each card file.
    std::function<void()> copied;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<SetVolumesMonitor>();
        made->setVolumes(volumes);
        monitor = made.get();
        return made;
    }
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& library) override
    {
        CardSession::Environment environment = CardSession::Environment::standard();
        environment.copied = [this](const kelvast::BatchProgress&) {
            if (copied)
                copied();
        };
        return std::make_unique<CardSession>(volume, card, library, environment);
    }
};

} // namespace detail_quitwhilesecuringtest

using namespace detail_quitwhilesecuringtest;

class QuitWhileSecuringTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // The second process of a quit test works on the first one's disks.
        const QString shared = qEnvironmentVariable(sharedFolderVariable);
        const QString base = QDir::cleanPath(shared.isEmpty() ? tempPath(QString()) : shared);
        cardRoot = base + QStringLiteral("/EOS_DIGITAL");
        libraryFolder = base + QStringLiteral("/Bibliothek");
        ASSERT_TRUE(QDir().mkpath(libraryFolder));
        const QString folder = cardRoot + QStringLiteral("/DCIM/100CANON/");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int n = 1; n <= cardFiles; ++n) {
            QFile file(folder + QStringLiteral("MVI_%1.MP4").arg(n, 4, 10, QLatin1Char('0')));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(QByteArray(256 * 1024, char('a' + n % 26))), 256 * 1024);
        }
        defaults().setString(LibraryStore::folderKey(), libraryFolder);
        defaults().setString(LibraryStore::volumeKey(), kelvast::platform::volumeIdentity(libraryFolder).value_or(""));
        services = std::make_unique<QuitServices>();
        services->volumes = {MountedVolume{cardRoot, QStringLiteral("EOS_DIGITAL"), QStringLiteral("3366-4A1B"), false,
                                           kelvast::CardScanner::scan(cardRoot), qint64(1) << 30, qint64(1) << 29}};
        model = std::make_unique<AppModel>(services.get());
        ASSERT_TRUE(waitFor([this] { return session() && session()->isChecked(); }));
    }
    void TearDown() override
    {
        release = true;
        if (model)
            waitFor([this] { return !session() || !session()->isImporting(); }, 20000);
        model.reset();
        kelvast::testing::waitForPools();
        QCoreApplication::processEvents();
        services.reset();
        AppCoreTest::TearDown();
    }
    CardSession* session() const
    {
        const QList<CardSession*> sessions = model->cardRoad().cardSessions();
        return sessions.isEmpty() ? nullptr : sessions.first();
    }
    /// The hidden partial files of copies in the library.
    int partials() const
    {
        int found = 0;
        QDirIterator it(libraryFolder, {QStringLiteral("*.brevlin-partial")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++found;
        }
        return found;
    }
    /// The card files that lie finished in the library.
    int finishedCopies() const
    {
        int found = 0;
        QDirIterator it(libraryFolder, {QStringLiteral("MVI_*.MP4")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++found;
        }
        return found;
    }

    static constexpr int cardFiles = 24;
    static constexpr const char* sharedFolderVariable = "QUORVEL_QUIT_TEST_FOLDER";
    /// Set for the second process that quits from the open card sheet.
    static constexpr const char* sheetVariable = "QUORVEL_QUIT_TEST_SHEET";
    QString cardRoot;
    QString libraryFolder;
    std::unique_ptr<QuitServices> services;
    std::unique_ptr<AppModel> model;
    std::atomic<int> copies{0};
    std::atomic<bool> release{false};
};

TEST_F(QuitWhileSecuringTest, QuittingStopsTheImportAfterTheFilesInFlight)
{
    // Each copy takes a while, so the import would run for seconds.
    services->copied = [this] {
        ++copies;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    model->cardRoad().secureCard(*session());
    ASSERT_TRUE(session()->isImporting());
    ASSERT_TRUE(waitFor([this] { return copies >= 1; }));

    // The wait ends once the file in flight is done, however long a loaded
    // machine takes for it; what counts is that no further file starts.
    EXPECT_TRUE(KelvastApp::endRunningWork(120000)) << "the import still ran";
    const int atQuit = copies;
    EXPECT_LT(atQuit, cardFiles);
    // Nothing goes on copying after the way out (which runs no event loop).
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(copies, atQuit);
    EXPECT_LE(finishedCopies(), atQuit);
}

TEST_F(QuitWhileSecuringTest, AFileThatOutlastsTheWaitIsNotWaitedFor)
{
    // The first file is still in flight long after the quit.
    services->copied = [this] {
        ++copies;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    model->cardRoad().secureCard(*session());
    ASSERT_TRUE(waitFor([this] { return copies >= 1; }));

    QElapsedTimer clock;
    clock.start();
    // It returns while the file is still in flight, after its wait.
    EXPECT_FALSE(KelvastApp::endRunningWork(300));
    EXPECT_GE(clock.elapsed(), 250);
    ASSERT_TRUE(session()->importCancel());
    EXPECT_TRUE(session()->importCancel()->isCancelled()) << "the import was told to stop";
    release = true;
}

// The second process of the test below: an import whose two copies in
// flight never end (each write of a partial waits an hour), quit the way
// the program quits. Runs only when started by that test.
TEST_F(QuitWhileSecuringTest, SecondProcessQuitsWithTwoFilesInFlight)
{
    if (!qEnvironmentVariableIsSet(sharedFolderVariable))
        GTEST_SKIP() << "runs as the second process of QuittingWithFilesInFlightLeavesNoPartial";
    const kelvast::posix::faults::Scope faults;
    kelvast::posix::faults::add(kelvast::posix::faults::delay(kelvast::posix::faults::Call::write, 3'600'000)
                                    .always()
                                    .onPath("brevlin-partial"));
    model->cardRoad().secureCard(*session());
    ASSERT_TRUE(waitFor([this] { return partials() >= 2; })) << "two copies at once";
    QFile quitAt(QFileInfo(libraryFolder).path() + QStringLiteral("/quit-at"));
    ASSERT_TRUE(quitAt.open(QIODevice::WriteOnly));
    quitAt.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    quitAt.close();
    KelvastApp::leave(0, 300);
    ADD_FAILURE() << "the copies in flight ended although their writes wait";
    release = true;
}

// Quitting while the import copies two large files at once: the process
// ends although both writes still wait, and leaves at most the one unfinished file the
// quit question speaks of; the next start clears the library of partials
// and secures the card in full.
TEST_F(QuitWhileSecuringTest, QuittingWithFilesInFlightLeavesNoPartial)
{
    if (qEnvironmentVariableIsSet(sharedFolderVariable))
        GTEST_SKIP() << "the second process runs its own half";
    model.reset();
    kelvast::testing::waitForPools();
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(
        startSecondProcess(second, QStringLiteral("QuitWhileSecuringTest.SecondProcessQuitsWithTwoFilesInFlight"),
                           {{QString::fromLatin1(sharedFolderVariable), QFileInfo(libraryFolder).path()}}));
    ASSERT_TRUE(second.waitForStarted(10000));
    // Its writes wait an hour: it ends only if the way out left them.
    ASSERT_TRUE(second.waitForFinished(600'000));
    const QByteArray output = second.readAll();
    ASSERT_EQ(second.exitStatus(), QProcess::NormalExit) << output.toStdString();
    ASSERT_EQ(second.exitCode(), 0) << output.toStdString();
    QFile quitAt(QFileInfo(libraryFolder).path() + QStringLiteral("/quit-at"));
    ASSERT_TRUE(quitAt.exists()) << output.toStdString();
    EXPECT_LE(partials(), 1) << "the quit question speaks of one unfinished file";
    EXPECT_EQ(finishedCopies(), 0);

    // The next start.
    model = std::make_unique<AppModel>(services.get());
    ASSERT_TRUE(waitFor([this] { return session() && session()->isChecked(); }));
    EXPECT_TRUE(waitFor([this] { return partials() == 0; }));
    model->cardRoad().secureCard(*session());
    ASSERT_TRUE(waitFor([this] { return !session()->isImporting(); }));
    EXPECT_EQ(finishedCopies(), cardFiles);
    EXPECT_EQ(partials(), 0);
}

// The second process of the test below: the card sheet is open over the
// main window while its card is secured; the quit keys go to the sheet, the
// quit question comes up over it and is answered "Trotzdem beenden", and
// the process takes the program's way out. Runs only when started by that
// test.
TEST_F(QuitWhileSecuringTest, SecondProcessQuitsFromTheOpenCardSheet)
{
    if (!qEnvironmentVariableIsSet(sheetVariable))
        GTEST_SKIP() << "runs as the second process of TheQuitKeysReachTheQuestionOverTheOpenCardSheet";
    // Each copy takes a while, so the import would run for seconds.
    services->copied = [this] {
        ++copies;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    KelvastApp application;
    MainWindow window(model.get());
    window.show();
    model->cardRoad().showCardSheet(session());
    CardSheet* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = window.findChild<CardSheet*>();
        return sheet && sheet->isVisible();
    })) << "the card sheet did not open";
    model->cardRoad().secureCard(*session());
    ASSERT_TRUE(session()->isImporting());
    ASSERT_TRUE(waitFor([this] { return copies >= 1; }));
    // The sheet is the window the user works in.
    sheet->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == sheet; }));

    QString question;
    QWidget* questionParent = nullptr;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || box->objectName() != QLatin1String("quitGuard") || !box->isVisible())
                continue;
            answer.stop();
            question = box->text();
            questionParent = box->parentWidget();
            QFile quitAt(QFileInfo(libraryFolder).path() + QStringLiteral("/quit-at"));
            if (quitAt.open(QIODevice::WriteOnly))
                quitAt.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
            quitAt.close();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QLatin1String("Trotzdem beenden"))
                    button->click();
            return;
        }
    });
    answer.start(20);
    QTimer::singleShot(0, sheet, [sheet] {
        QWidget* focus = sheet->focusWidget() ? sheet->focusWidget() : static_cast<QWidget*>(sheet);
        QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier);
    });
    // Should the question never come, the loop ends all the same.
    QTimer::singleShot(20000, &window, [] { QCoreApplication::exit(2); });
    const int result = QApplication::exec();
    EXPECT_EQ(question, QStringLiteral("Quorvel sichert gerade."));
    EXPECT_EQ(questionParent, sheet) << "the question stands over the sheet";
    ASSERT_EQ(result, 0) << "the quit keys did not reach the quit question";
    if (HasFailure())
        return;
    // The program's way out, as after its event loop.
    KelvastApp::leave(result, 1200);
}

// Ctrl+Q while the card sheet is open and its card is secured: the quit
// question comes up over the sheet, and "Trotzdem beenden" ends the process
// before the import got through the card, with no partial file left behind.
TEST_F(QuitWhileSecuringTest, TheQuitKeysReachTheQuestionOverTheOpenCardSheet)
{
    if (qEnvironmentVariableIsSet(sharedFolderVariable))
        GTEST_SKIP() << "the second process runs its own half";
    model.reset();
    kelvast::testing::waitForPools();
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(
        startSecondProcess(second, QStringLiteral("QuitWhileSecuringTest.SecondProcessQuitsFromTheOpenCardSheet"),
                           {{QString::fromLatin1(sharedFolderVariable), QFileInfo(libraryFolder).path()},
                            {QString::fromLatin1(sheetVariable), QStringLiteral("1")}}));
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(second.waitForFinished(600'000)) << second.readAll().toStdString();
    const QByteArray output = second.readAll();
    ASSERT_EQ(second.exitStatus(), QProcess::NormalExit) << output.toStdString();
    ASSERT_EQ(second.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
    QFile quitAt(QFileInfo(libraryFolder).path() + QStringLiteral("/quit-at"));
    ASSERT_TRUE(quitAt.exists()) << output.toStdString() << ": the quit question never came";
    EXPECT_EQ(partials(), 0);
    EXPECT_LT(finishedCopies(), cardFiles) << "the import went on";
}

TEST(QuitOnSignals, TheProgramEndsAtOnceAndCleanlyOnTerminationSignals)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "program not built";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        // A home of its own, so the program holds its own instance lock.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"}) {
            const QString folder = home.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QString::fromLatin1(name), folder);
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(program, {});
        ASSERT_TRUE(run.waitForStarted(10000));
        // Up once it answers a later start: its event loop runs then, and
        // its signal handling was in place before it listened at all.
        const QString runtime = home.filePath(QStringLiteral("XDG_RUNTIME_DIR"));
        const QString socket = runtime + QStringLiteral("/quorvel-%1.socket").arg(::getuid());
        ASSERT_TRUE(kelvast::testing::waitFor([&] { return QFileInfo::exists(socket); }))
            << "the program did not come up";
        ASSERT_TRUE(kelvast::testing::waitFor(
            [&] { return SingleInstance::forward(socket, {}, 2000) == SingleInstance::Forward::delivered; }, 60000))
            << "the program did not answer a later start";
        ASSERT_EQ(::kill(pid_t(run.processId()), signal), 0);
        ASSERT_TRUE(run.waitForFinished(120'000)) << "the signal did not end the program";
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    }
}

} // namespace quorvel::testing
