#include "Quorvel/KelvastApp/SingleInstance.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/KelvastApp.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "platform/Posix.h"
#include "platform/UserAccount.h"
#include "testsupport/WaitAsserts.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QShowEvent>
#include <QSignalSpy>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel::testing {

class SingleInstanceTest : public AppCoreTest {
protected:
    QString socket() const { return tempPath(QStringLiteral("instance.socket")); }

    // The running instance answers on its GUI thread; on a loaded machine
    // that may take longer than a user's second start waits, so these
    // deliveries get a generous wait.
    SingleInstance::Forward forwardInThread(const QStringList& arguments, const QString& path = {})
    {
        QFuture<SingleInstance::Forward> future =
            QtConcurrent::run([path = path.isEmpty() ? socket() : path, arguments] {
                return SingleInstance::forward(path, arguments, 30000);
            });
        waitFor([&] { return future.isFinished(); });
        return future.result();
    }
};

TEST_F(SingleInstanceTest, ArgumentsReachTheRunningInstance)
{
    SingleInstanceServer server;
    ASSERT_TRUE(server.listen(socket())) << server.errorString().toStdString();
    QSignalSpy opened(&server, &SingleInstanceServer::openRequested);
    EXPECT_EQ(forwardInThread({QStringLiteral("brevlin://adventure/2026%2FAlpen")}),
              SingleInstance::Forward::delivered);
    ASSERT_TRUE(waitFor([&] { return opened.count() == 1; }));
    EXPECT_EQ(opened.first().first().toStringList(), QStringList{"brevlin://adventure/2026%2FAlpen"});

    // The running application hands them to its main window's link handler.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    KelvastApp application;
    application.start();
    const QString appSocket = tempPath(QStringLiteral("application.socket"));
    ASSERT_TRUE(application.listen(appSocket));
    ASSERT_NE(AppModel::current(), nullptr);
    EXPECT_EQ(forwardInThread({QStringLiteral("brevlin://auftraege")}, appSocket), SingleInstance::Forward::delivered);
    // The main window's root view takes the request as its page.
    ASSERT_TRUE(waitFor(
        [] { return AppModel::current()->windowState().currentSelection() == SidebarSelection::assignments(); }));
    EXPECT_FALSE(AppModel::current()->windowState().requestedSelection());
}

// A link from a later start while the window lies minimised in the task
// bar: the window comes back on the link's page, from either page.
TEST_F(SingleInstanceTest, ALinkReachesAMinimisedWindowAndNavigates)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    KelvastApp application;
    application.start();
    const QString appSocket = tempPath(QStringLiteral("application.socket"));
    ASSERT_TRUE(application.listen(appSocket));
    AppModel* model = AppModel::current();
    ASSERT_NE(model, nullptr);
    MainWindow* window = application.mainWindow();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* link;
        const char* fromLink; // brings the window, not minimised, to `from`
        SidebarSelection from;
        SidebarSelection to;
    };
    const Case cases[] = {
        {"brevlin://start", "brevlin://auftraege", SidebarSelection::assignments(), SidebarSelection::today()},
        {"brevlin://auftraege", "brevlin://start", SidebarSelection::today(), SidebarSelection::assignments()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(forwardInThread({QString::fromLatin1(c.fromLink)}, appSocket), SingleInstance::Forward::delivered);
        ASSERT_TRUE(waitFor([&] { return model->windowState().currentSelection() == c.from; }));
        window->showMinimized();
        ASSERT_TRUE(window->windowState() & Qt::WindowMinimized);
        EXPECT_EQ(forwardInThread({QString::fromLatin1(c.link)}, appSocket), SingleInstance::Forward::delivered);
        EXPECT_TRUE(waitFor([&] { return model->windowState().currentSelection() == c.to; }));
        // Nothing puts the old page back once the window is up again.
        waitFor([] { return false; }, 200);
        EXPECT_EQ(model->windowState().currentSelection(), c.to);
        EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    }
    // The cloud link of a second start opens the sync details on the today page.
    EXPECT_EQ(forwardInThread({QStringLiteral("brevlin://cloud")}, appSocket), SingleInstance::Forward::delivered);
    EXPECT_TRUE(waitFor([&] { return model->windowState().showsSyncDetails(); }));
    EXPECT_TRUE(waitFor([&] { return model->windowState().currentSelection() == SidebarSelection::today(); }));
}

// A window restored under a real desktop can receive a show of its own
// after the link that raised it has navigated: the stored route must not
// take the page back. Hidden (closed to the tray) and shown again, the
// window appears anew and the route applies again.
TEST_F(SingleInstanceTest, AShowAfterALinkKeepsTheLinksPage)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    defaults().setString(QStringLiteral("KelvastSelect"), QStringLiteral("auftraege"));
    KelvastApp application;
    application.start();
    const QString appSocket = tempPath(QStringLiteral("application.socket"));
    ASSERT_TRUE(application.listen(appSocket));
    AppModel* model = AppModel::current();
    ASSERT_NE(model, nullptr);
    MainWindow* window = application.mainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return model->windowState().currentSelection() == SidebarSelection::assignments(); }))
        << "the stored route applies when the window first appears";

    EXPECT_EQ(forwardInThread({QStringLiteral("brevlin://start")}, appSocket), SingleInstance::Forward::delivered);
    ASSERT_TRUE(waitFor([&] { return model->windowState().currentSelection() == SidebarSelection::today(); }));
    QShowEvent shown;
    QCoreApplication::sendEvent(window, &shown);
    waitFor([] { return false; }, 200);
    EXPECT_EQ(model->windowState().currentSelection(), SidebarSelection::today());

    window->hide();
    window->show();
    EXPECT_TRUE(waitFor([&] { return model->windowState().currentSelection() == SidebarSelection::assignments(); }));
}

TEST_F(SingleInstanceTest, NobodyListeningAndStaleSocketFile)
{
    EXPECT_EQ(forwardInThread({}), SingleInstance::Forward::noServer);
    {
        SingleInstanceServer first;
        ASSERT_TRUE(first.listen(socket()));
    }
    // The server that ends takes its socket file with it.
    EXPECT_FALSE(QFileInfo::exists(socket()));
    // A socket file left by a process that died is taken over by the next
    // holder of the lock.
    const int left = kelvast::platform::UserAccount::listenForThisUser(socket());
    ASSERT_GE(left, 0);
    kelvast::posix::close(left);
    ASSERT_TRUE(QFileInfo::exists(socket()));
    EXPECT_EQ(forwardInThread({}), SingleInstance::Forward::noServer);
    SingleInstanceServer second;
    EXPECT_TRUE(second.listen(socket())) << second.errorString().toStdString();
    // Only the user may open it.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(socket()) & others, QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(socket()) & QFile::WriteOwner);
    EXPECT_EQ(forwardInThread({}), SingleInstance::Forward::delivered);
}

TEST_F(SingleInstanceTest, UnknownOrOversizedRequestsAreRefused)
{
    SingleInstanceServer server;
    ASSERT_TRUE(server.listen(socket()));
    QSignalSpy opened(&server, &SingleInstanceServer::openRequested);

    QLocalSocket client;
    client.connectToServer(socket());
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write("{\"kind\":\"delete\",\"arguments\":[]}\n");
    client.flush();
    QByteArray reply;
    ASSERT_TRUE(waitFor([&] {
        reply += client.readAll();
        return reply.contains('\n');
    }));
    EXPECT_TRUE(reply.contains("\"ok\":false"));

    // A request over the limit is answered before its line ends; the rest
    // of the line is read and dropped, then the server closes.
    QLocalSocket big;
    big.connectToServer(socket());
    ASSERT_TRUE(big.waitForConnected(2000));
    big.write(QByteArray(SingleInstanceServer::maximumRequest + 10, 'a'));
    big.flush();
    QByteArray refusal;
    KELVAST_WAIT_TRUE((refusal += big.readAll()).contains('\n'));
    EXPECT_EQ(refusal,
              QByteArray(R"({"error":"too long","ok":false})"
                         "\n"));
    EXPECT_EQ(big.state(), QLocalSocket::ConnectedState);
    big.write(QByteArray(1000, 'a') + "\n");
    big.flush();
    KELVAST_WAIT_TRUE(big.state() == QLocalSocket::UnconnectedState);
    EXPECT_EQ(opened.count(), 0);
}

// Whatever a running copy answers, a second start of the program never
// becomes a second program: only a delivered request ends it well; a
// refusal, a request too long and a copy that does not answer end it with
// the German reason on its error output and without a window.
TEST_F(SingleInstanceTest, ASecondStartNeverBecomesASecondProgram)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "program not built";
    using SingleInstance::Forward;
    enum class Peer { instance, refusing, silent };
    const QString shortLink = QStringLiteral("brevlin://today");
    const QString longLink = QStringLiteral("brevlin://adventure/") + QString(100 * 1024, QLatin1Char('a'));
    const struct {
        const char* name;
        Peer peer;
        QString link;
        Forward outcome;
        int exitCode;
    } cases[] = {
        {"delivered", Peer::instance, shortLink, Forward::delivered, 0},
        {"refused", Peer::refusing, shortLink, Forward::refused, 2},
        {"too long", Peer::instance, longLink, Forward::tooLong, 2},
        {"nothing answered", Peer::silent, shortLink, Forward::noAnswer, 2},
    };
    const QString path = *SingleInstance::socketPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstanceServer instance;
        QLocalServer other;
        QList<QLocalSocket*> held;
        if (c.peer == Peer::instance) {
            ASSERT_TRUE(instance.listen(path));
        } else {
            QLocalServer::removeServer(path);
            ASSERT_TRUE(other.listen(path));
            QObject::connect(&other, &QLocalServer::newConnection, &other, [&] {
                while (QLocalSocket* client = other.nextPendingConnection()) {
                    held.append(client);
                    if (c.peer == Peer::refusing)
                        QObject::connect(client, &QLocalSocket::readyRead, client, [client] {
                            if (client->peek(client->bytesAvailable()).contains('\n')) {
                                client->write(R"({"ok":false,"error":"unknown request"})"
                                              "\n");
                                client->disconnectFromServer();
                            }
                        });
                }
            });
        }
        QSignalSpy opened(&instance, &SingleInstanceServer::openRequested);

        QFuture<Forward> future = QtConcurrent::run([&] { return SingleInstance::forward(path, {c.link}, 1000); });
        KELVAST_WAIT_TRUE_FOR(future.isFinished(), 10000);
        EXPECT_EQ(future.result(), c.outcome);

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        second.start(program, {c.link});
        KELVAST_WAIT_TRUE_FOR(second.state() == QProcess::NotRunning, 60000);
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), c.exitCode);
        const QString errors = QString::fromUtf8(second.readAllStandardError());
        if (c.outcome == Forward::delivered) {
            KELVAST_WAIT_EQ(opened.count(), 2);
            EXPECT_EQ(opened.last().first().toStringList(), QStringList{c.link});
        } else {
            EXPECT_TRUE(errors.contains(SingleInstance::failureMessage(c.outcome))) << errors.toStdString();
            EXPECT_FALSE(SingleInstance::failureMessage(c.outcome).isEmpty());
            EXPECT_EQ(opened.count(), 0);
        }
        qDeleteAll(held);
    }
}

TEST_F(SingleInstanceTest, ASecondStartOfTheProgramHandsOverAndEnds)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "program not built";
    SingleInstanceServer server;
    ASSERT_TRUE(server.listen(*SingleInstance::socketPath()));
    QSignalSpy opened(&server, &SingleInstanceServer::openRequested);
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(program, {QStringLiteral("brevlin://today")});
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(waitFor([&] { return opened.count() == 1; }));
    EXPECT_EQ(opened.first().first().toStringList(), QStringList{"brevlin://today"});
}

TEST_F(SingleInstanceTest, OnlyLinksAreHandedToTheWindow)
{
    EXPECT_EQ(SingleInstance::linksIn({QStringLiteral("--x"), QStringLiteral("brevlin://a"), QStringLiteral("/tmp/f")}),
              QStringList{"brevlin://a"});
}

} // namespace quorvel::testing

namespace quorvel::testing {

TEST_F(SingleInstanceTest, ASecondProgramThatGetsNoAnswerWritesNoSettings)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "program not built";
    // This test process holds the instance lock and does not listen: the
    // program finds nobody to hand over to and runs without writing.
    ASSERT_EQ(SupportFile::instanceLockState(), LockState::held);
    // Held on the file the program opens: with the file removed, it would
    // make a new one and take that lock.
    ASSERT_TRUE(QFile::exists(SupportFile::supportFolder() + QLatin1Char('/') + kelvast::InstanceLock::fileName()));
    // The program's settings in a folder of their own (the lock and the
    // channel stay the shared ones): this process's own settings store, and
    // whatever an earlier test left on its way there, never write into it.
    const QString config = tempPath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config));
    const QString settings = config + QStringLiteral("/Brevlin/defaults.json");
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    second.setProcessEnvironment(environment);
    second.start(program, {});
    ASSERT_TRUE(second.waitForStarted(5000));
    // Long enough for the window to show and the version to be stored.
    waitFor([] { return false; }, 2500);
    EXPECT_EQ(second.state(), QProcess::Running);
    second.terminate();
    second.waitForFinished(5000);
    EXPECT_FALSE(QFile::exists(settings));
    EXPECT_FALSE(QFileInfo::exists(*SingleInstance::socketPath()));
}

} // namespace quorvel::testing
