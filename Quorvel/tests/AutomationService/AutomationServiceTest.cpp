// The automation service: its server lifecycle with the connection files,
// the dispatch of tool calls, the date readers, the argument reader and the
// status tool; end to end with the real MCP client on 127.0.0.1.

#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/AutomationService/AutomationArguments.h"
#include "Quorvel/EditsBridge/URLSessionMCPTransport.h"
#include "Quorvel/tests/StatusTestSupport.h"

#include "KelvastCloud/TeamUIError.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "mcp/MCPClient.h"
#include "mcp/MCPConnectionFile.h"
#include "mcp/MCPForeignText.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QPromise>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <unicode/simpletz.h>

#include <algorithm>
#include <stdexcept>

namespace quorvel::testing {
namespace detail_AutomationServiceTest {

using kelvast::JSONValue;
using kelvast::MCPConnectionFile;
using kelvast::MCPContent;
using kelvast::MCPToolCall;
using kelvast::MCPToolResult;

// The flag is part of the returned value, so comparing against textResult(text) also demands that
// the answer is no error; error answers must be expected with `true`.
MCPToolResult textResult(const QString& text, bool isError = false)
{
    return MCPToolResult{{MCPContent::text(text)}, isError};
}

// Listening on port 0 lets the system pick an unused port. The probe closes when the function
// returns, so the number is free at that moment but not reserved; callers should use it soon.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A blocking attempt of at most 500 ms. It works without turning the event loop, because the
// system completes the connection for a listening socket before the server accepts it.
bool listens(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(500);
}

/// Runs `work` off the GUI thread while serving the GUI thread's events.
template <typename Work> auto offGuiThread(Work work)
{
    // The server under test answers from the GUI thread's event loop. Calling the blocking client
    // directly on that thread would stop the very loop it waits for, so the call moves to a pool
    // thread while waitFor() keeps events flowing.
    auto future = QtConcurrent::run(std::move(work));
    // EXPECT rather than ASSERT, because ASSERT contains a bare `return`, which does not compile
    // in a function that returns a value.
    EXPECT_TRUE(kelvast::testing::waitFor([&future] { return future.isFinished(); }));
    // result() also rethrows an exception that `work` threw, so a failing client call shows up in
    // the calling test.
    return future.result();
}

// Owns the service under test and feeds it a lock answer and a clock that a test can change at any
// time, even after the service was built.
class AutomationServiceTest : public statustest::StatusModelTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the temporary folder made next comes from it.
        StatusModelTest::SetUp();
        support = folder(QStringLiteral("automation-support"));
    }
    void TearDown() override
    {
        // The service holds a pointer to the defaults and may be attached to the model's links,
        // both of which come from the base, so it has to go before the base tears down.
        service.reset();
        StatusModelTest::TearDown();
    }

    AutomationService::Environment environment()
    {
        AutomationService::Environment made;
        made.supportFolder = support;
        // This and the clock are callbacks that read the fixture's fields at each call. A test
        // that sets `holdsLock` or `clock` later therefore affects a service that already exists.
        made.holdsInstanceLock = [this] { return holdsLock; };
        made.now = [this] { return clock; };
        // A plain pointer: the defaults have to outlive each service made from this environment.
        made.defaults = &defaults();
        made.version = QStringLiteral("3.0");
        return made;
    }
    // Replaces the fixture's service and returns a reference to the new one. References from an
    // earlier make() dangle afterwards. The new service is built before the old one is destroyed,
    // so the two exist together for a moment.
    AutomationService& make()
    {
        service = std::make_unique<AutomationService>(environment());
        return *service;
    }
    /// A service on a free port, running.
    AutomationService& running()
    {
        // Port and wish are stored before attach(), because attach() is what starts the server
        // when the wish is on.
        defaults().setInteger(QStringLiteral("automationPort"), freePort());
        defaults().setBool(QStringLiteral("automationEnabled"), true);
        make().attach(&model->automationLinks());
        // The start finishes through the event loop, so the service is not yet running when
        // attach() returns. Port and key can be read once this wait has succeeded.
        EXPECT_TRUE(waitFor([this] { return service->isRunning(); }));
        return *service;
    }
    QString file(const QString& name) const { return support + QLatin1Char('/') + name; }
    // Turns whatever load() throws into "no file", so a test can compare the result with an
    // expected descriptor and get an ordinary failed expectation instead of an escaping exception.
    std::optional<MCPConnectionFile> stored(const QString& name) const
    {
        try {
            return MCPConnectionFile::load(file(name));
        } catch (...) {
            return std::nullopt;
        }
    }
    // Goes straight to handleToolCall(), past the HTTP server and past the queue that
    // toolHandler() puts in front of it. The third value is the tag with which foreign text in the
    // answer is fenced.
    MCPToolResult call(const QString& name, JSONValue::Object arguments = {}, const QString& tag = QString())
    {
        QFuture<MCPToolResult> answer = service->handleToolCall(MCPToolCall{name, std::move(arguments), tag});
        EXPECT_TRUE(waitFor([&answer] { return answer.isFinished(); }));
        return answer.result();
    }
    // Learns address and key from mcp.json as an outside program would, so it needs a running
    // service. Its calls block and belong inside offGuiThread().
    std::unique_ptr<kelvast::MCPClient> client()
    {
        const std::optional<MCPConnectionFile> connection = stored(QStringLiteral("mcp.json"));
        EXPECT_TRUE(connection);
        auto transport = std::make_shared<URLSessionMCPTransport>(std::make_shared<kelvast::URLSessionHTTPClient>());
        // Without a descriptor the client still gets built, with an empty address and no key; the
        // expectation above has already recorded the failure.
        return std::make_unique<kelvast::MCPClient>(connection ? connection->endpoint() : QString(),
                                                    connection ? std::optional(connection->token) : std::nullopt,
                                                    std::move(transport), QStringLiteral("Test"),
                                                    QStringLiteral("1.0"));
    }

    QString support;
    // Stands for being the first instance. With false the service starts no server and leaves the
    // connection files alone, except on a key renewal.
    bool holdsLock = true;
    // The time stands still until a test moves it, which makes the one-minute rule for the last
    // contact exact.
    QDateTime clock = QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC);
    std::unique_ptr<AutomationService> service;
};

// ---- end to end ---------------------------------------------------------------

TEST_F(AutomationServiceTest, TheRealClientListsAndCallsToolsOnLoopback)
{
    AutomationService& automation = running();
    // Replaces the tool's handler with one that shows both names: `sentName` is what the client
    // asked for, `name` is the tool it was resolved to. Sending list_folders therefore yields
    // "list_folders → list_collections".
    automation.setTool(QStringLiteral("list_collections"),
                       AutomationService::textTool(
                           [](AutomationService&, AutomationModel&, const AutomationService::CallContext& context) {
                               return context.sentName + QStringLiteral(" → ") + context.name;
                           }));
    std::unique_ptr<kelvast::MCPClient> mcp = client();
    // The port is dereferenced in the next line, so an empty one has to end the test here.
    ASSERT_TRUE(automation.port());
    EXPECT_EQ(mcp->url(), QStringLiteral("http://127.0.0.1:%1/mcp").arg(*automation.port()));

    const QList<kelvast::MCPToolDefinition> tools = offGuiThread([&] { return mcp->listTools(); });
    EXPECT_EQ(tools.size(), 35);
    EXPECT_EQ(tools.first().name, QStringLiteral("status"));

    // The argument "egal" is not one the status tool knows; it must be ignored rather than
    // refused.
    const MCPToolResult status = offGuiThread([&] {
        return mcp->callTool(QStringLiteral("status"), kelvast::JSONObject{{"egal", 1}});
    });
    EXPECT_EQ(status,
              textResult(QStringLiteral("Noch keine Bibliothek gewählt.\n"
                                        "Noch nicht verglichen, wie oft jede Datei gesichert ist.\n"
                                        "Backup: keins eingerichtet\n"
                                        "OneDrive: nicht verbunden")));

    // An earlier name reaches the tool that took over its job.
    EXPECT_EQ(offGuiThread([&] { return mcp->callTool(QStringLiteral("list_folders"), {}); }),
              textResult(QStringLiteral("list_folders → list_collections")));
    // A group tool answers through the same road.
    EXPECT_EQ(
        offGuiThread([&] { return mcp->callTool(QStringLiteral("list_brands"), {}); }),
        textResult(QStringLiteral("Noch keine Marke. Marken legt der Nutzer in der App an (Aufträge › Marken).")));
    // A post tool answers through the same road; a missing post is named.
    EXPECT_EQ(offGuiThread([&] { return mcp->callTool(QStringLiteral("update_post"), {}); }),
              textResult(QStringLiteral("Es fehlt assignment (Titel oder ID)."), true));
    // An earlier name with an argument of its own: the user's open work.
    EXPECT_EQ(offGuiThread([&] { return mcp->callTool(QStringLiteral("my_tasks"), {}); }),
              textResult(QStringLiteral("Nichts für dich offen.")));

    // The key is in no defaults entry.
    for (const QString& key : defaults().keys())
        EXPECT_FALSE(defaults().value(key).toString().contains(*automation.token())) << key.toStdString();

    // The model gone: the service answers that Quorvel is not ready.
    model.reset();
    // The server itself outlives the model, so the call still travels over HTTP and comes back as
    // an error result, not as a broken connection.
    EXPECT_EQ(offGuiThread([&] { return mcp->callTool(QStringLiteral("status"), {}); }),
              textResult(QStringLiteral("Quorvel ist nicht bereit."), true));
}

TEST_F(AutomationServiceTest, AHandlerOfAServiceThatIsGoneAnswersThatQuorvelEnds)
{
    // The handler is kept by value and can be called after the service is destroyed. It has to
    // notice that and still deliver a finished answer, or a client would wait forever.
    kelvast::MCPToolHandler handler = make().toolHandler();
    service.reset();
    // The answer need not be ready at once, so the test waits for it before reading the result.
    QFuture<MCPToolResult> answer = handler(MCPToolCall{QStringLiteral("status"), {}, QStringLiteral("abc")});
    ASSERT_TRUE(waitFor([&answer] { return answer.isFinished(); }));
    EXPECT_EQ(answer.result(), textResult(QStringLiteral("Quorvel beendet sich gerade."), true));
}

TEST_F(AutomationServiceTest, CallsArrivingTogetherStartOnePerTurnOfTheEventLoopInTheirOrder)
{
    // The spacing of calls is done by the function from toolHandler(). handleToolCall() starts its
    // call immediately, as the test with the suspended calls relies on, and would not show this
    // order.
    AutomationService& automation = make();
    automation.attach(&model->automationLinks());
    QStringList happened;
    automation.setTool(QStringLiteral("browse"),
                       AutomationService::textTool([&happened](AutomationService&, AutomationModel&,
                                                               const AutomationService::CallContext& context) {
                           // The number travels as text. A missing or differently typed "n"
                           // becomes an empty string, which would show up as a gap in `happened`.
                           const kelvast::JSONValue* n = context.arguments.find(QStringLiteral("n"));
                           const QString text = n ? n->stringValue().value_or(QString()) : QString();
                           // Recorded when the tool really starts, not when its answer is
                           // delivered, since the order of starts is what is being tested.
                           happened << text;
                           // Something the window does in between, posted by the first call.
                           if (happened.size() == 1)
                               QMetaObject::invokeMethod(
                                   QCoreApplication::instance(), [&happened] { happened << QStringLiteral("Fenster"); },
                                   Qt::QueuedConnection);
                           return text;
                       }));
    // All three calls are handed over before the event loop turns. Call 1 then runs and posts
    // "Fenster"; call 2 has to wait for a later turn, so the posted event gets in ahead of it.
    kelvast::MCPToolHandler handler = automation.toolHandler();
    QList<QFuture<MCPToolResult>> answers;
    for (const char* n : {"1", "2", "3"}) {
        JSONValue::Object arguments;
        arguments.insert(QStringLiteral("n"), JSONValue(QString::fromLatin1(n)));
        answers.append(handler(MCPToolCall{QStringLiteral("browse"), arguments, QStringLiteral("abc")}));
    }
    // The futures are watched together because each one needs further turns of the loop to finish.
    ASSERT_TRUE(waitFor([&answers] {
        return std::all_of(answers.cbegin(), answers.cend(), [](const auto& a) { return a.isFinished(); });
    }));
    // The window's event ran before the second call, not after all three.
    EXPECT_EQ(happened, (QStringList{"1", "Fenster", "2", "3"}));
    // The answers also belong to their own calls: index 0 must hold "1", index 2 must hold "3".
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(answers[i].result(), textResult(QString::number(i + 1)));
}

// ---- lifecycle ----------------------------------------------------------------

TEST_F(AutomationServiceTest, ThePortSettingIsUsedOnlyWithinItsRange)
{
    // The accepted range is 1024 to 65535, both ends included. 80 and 0 lie below it, 70000 does
    // not fit a port at all, and these, like an absent setting, fall back to 19502 instead of
    // being clipped to the nearest end.
    const struct {
        std::optional<qint64> setting;
        quint16 asked;
    } rows[] = {{80, 19502}, {70000, 19502}, {std::nullopt, 19502}, {1024, 1024}, {65535, 65535}, {0, 19502}};
    AutomationService& automation = make();
    for (const auto& row : rows) {
        if (row.setting)
            defaults().setInteger(QStringLiteral("automationPort"), *row.setting);
        else
            defaults().remove(QStringLiteral("automationPort"));
        // The setting is read anew at each call, so one service can serve all rows. In a failure
        // message -1 marks the row without a setting.
        EXPECT_EQ(automation.requestedPort(), row.asked) << row.setting.value_or(-1);
    }
}

TEST_F(AutomationServiceTest, AStartWritesBothFilesOwnerOnlyAndAStopKeepsTheKey)
{
    AutomationService& automation = running();
    const QString key = *automation.token();
    EXPECT_EQ(key.size(), 43);
    // Both files are expected to hold the same pair of port and key; they differ in how long they
    // live, as the stop below shows.
    const MCPConnectionFile written{*automation.port(), key};
    EXPECT_EQ(stored(QStringLiteral("mcp.json")), written);
    EXPECT_EQ(stored(QStringLiteral("mcp-schluessel.json")), written);
    // Qt reports the rights of the file's owner and those of the current user separately. For a
    // file the process owns both pairs are set, so this is read and write for the owner and
    // nothing for group or others.
    const auto ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    EXPECT_EQ(QFile::permissions(file(QStringLiteral("mcp.json"))), ownerOnly);
    EXPECT_EQ(QFile::permissions(file(QStringLiteral("mcp-schluessel.json"))), ownerOnly);
    EXPECT_EQ(automation.terminalCommand(), QStringLiteral("kelvast verbinden %1 %2").arg(*automation.port()).arg(key));
    EXPECT_FALSE(automation.problem());

    // Copied before the stop, because port() is empty as soon as the server is gone and the port
    // is still needed for the connection attempt.
    const quint16 port = *automation.port();
    // Stopping withdraws what describes a live server: mcp.json, the port and the terminal
    // command. The key stays in memory and in the second file, so a later start can take it up.
    automation.stopServer();
    EXPECT_FALSE(automation.isRunning());
    EXPECT_FALSE(automation.port());
    EXPECT_EQ(automation.token(), key);
    EXPECT_FALSE(automation.terminalCommand());
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("mcp.json"))));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("mcp-schluessel.json"))));
    EXPECT_FALSE(listens(port));

    // The restart must reuse the kept key instead of creating one; otherwise a client that was set
    // up with the old command would be locked out after each stop.
    automation.startServer();
    ASSERT_TRUE(waitFor([&] { return automation.isRunning(); }));
    EXPECT_EQ(automation.token(), key);
    EXPECT_EQ(stored(QStringLiteral("mcp.json"))->token, key);
}

TEST_F(AutomationServiceTest, ARenewedKeyIsInBothFilesAndTheCommand)
{
    AutomationService& automation = running();
    // A copy, since the service's own key changes with the renewal.
    const QString old = *automation.token();
    // The wait that follows allows for the server being restarted with the new key; files and
    // command are compared once it is running.
    automation.renewKey();
    ASSERT_TRUE(waitFor([&] { return automation.isRunning(); }));
    const QString renewed = *automation.token();
    EXPECT_NE(renewed, old);
    EXPECT_EQ(stored(QStringLiteral("mcp.json"))->token, renewed);
    EXPECT_EQ(stored(QStringLiteral("mcp-schluessel.json"))->token, renewed);
    // The space in front makes sure the key is the whole last word of the command, not merely the
    // tail of a longer one.
    EXPECT_TRUE(automation.terminalCommand()->endsWith(QLatin1Char(' ') + renewed));
}

TEST_F(AutomationServiceTest, ATakenPortGivesTheProblemAndWritesNoFile)
{
    // This server stays in scope until the end of the test, which keeps the port occupied while
    // the service tries to bind it.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    defaults().setInteger(QStringLiteral("automationPort"), taken.serverPort());
    AutomationService& automation = make();
    automation.startServer();
    // hasServer() is already true while a start is under way, isRunning() only once it has
    // succeeded. The failure arrives through the event loop, which then drops the server again and
    // sets the problem text.
    EXPECT_TRUE(automation.hasServer());
    ASSERT_TRUE(waitFor([&] { return !automation.hasServer(); }));
    EXPECT_FALSE(automation.isRunning());
    EXPECT_EQ(automation.problem(),
              QStringLiteral("Port %1 ist belegt oder nicht erlaubt. Anderen Port wählen.").arg(taken.serverPort()));
    // The descriptor may appear only after the port is really bound. Written earlier, it would
    // send clients with the key to whoever holds the port.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("mcp.json"))));
}

TEST_F(AutomationServiceTest, AStopDuringTheStartLeavesNoFileAndNoListener)
{
    const quint16 port = freePort();
    defaults().setInteger(QStringLiteral("automationPort"), port);
    AutomationService& automation = make();
    automation.startServer();
    // Called before the event loop has turned, so the start is still pending. Its late completion
    // must find itself cancelled and neither write the descriptor nor keep the listener.
    automation.stopServer();
    // The start's own end comes back through the event loop.
    waitFor([] { return false; }, 500);
    // The condition in the wait above is never true, so it simply serves events for 500 ms; with
    // nothing expected to happen there is no state to wait for.
    EXPECT_FALSE(automation.isRunning());
    EXPECT_FALSE(automation.hasServer());
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("mcp.json"))));
    EXPECT_FALSE(listens(port));
}

TEST_F(AutomationServiceTest, ASecondInstanceStartsNothingAndOnlyItsRenewalRemovesTheFiles)
{
    // Plays the first instance, whose descriptor and key file are already in the folder shared by
    // both.
    const MCPConnectionFile other{4711, QStringLiteral("schluessel-der-ersten-instanz")};
    other.save(file(QStringLiteral("mcp.json")));
    other.save(file(QStringLiteral("mcp-schluessel.json")));
    holdsLock = false;
    defaults().setBool(QStringLiteral("automationEnabled"), true);
    AutomationService& automation = make();
    // The wish is on, yet without the instance lock no server may be created, not even a pending
    // one.
    automation.attach(&model->automationLinks());
    EXPECT_FALSE(automation.hasServer());
    defaults().setBool(QStringLiteral("automationEnabled"), false);
    // With the wish off, attach() would remove a leftover descriptor if this instance held the
    // lock. Without it the file belongs to a live server elsewhere and must stay, as it must after
    // stopServer().
    automation.attach(&model->automationLinks());
    automation.stopServer();
    EXPECT_FALSE(automation.problem());
    EXPECT_EQ(stored(QStringLiteral("mcp.json")), other);
    EXPECT_EQ(stored(QStringLiteral("mcp-schluessel.json")), other);

    // Renewal is the exception: it removes both files even without the lock, so the old key can't
    // be read from them any more, and still starts no server here.
    automation.renewKey();
    EXPECT_FALSE(automation.hasServer());
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("mcp.json"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("mcp-schluessel.json"))));
}

TEST_F(AutomationServiceTest, AFileAnotherProcessRewroteStaysAtStopAndAtQuit)
{
    AutomationService& automation = running();
    // Port and key both differ from the service's own, as if another process had written its
    // descriptor over this one.
    const MCPConnectionFile other{*automation.port() + 1, QStringLiteral("fremd")};
    other.save(file(QStringLiteral("mcp.json")));
    // Before deleting, the stop has to compare what the file holds now with what this service
    // wrote; deleting by name would cut off the other process's clients.
    automation.stopServer();
    EXPECT_EQ(stored(QStringLiteral("mcp.json")), other);
    // The cleanup at quit is called on the class, without a service object, and has to keep the
    // same rule.
    AutomationService::removeConnectionFile();
    EXPECT_EQ(stored(QStringLiteral("mcp.json")), other);
}

TEST_F(AutomationServiceTest, AttachWithAutomationOffRemovesAStaleDescriptor)
{
    // A descriptor left behind, for example by a run that ended without cleaning up.
    MCPConnectionFile{4711, QStringLiteral("alt")}.save(file(QStringLiteral("mcp.json")));
    // The lock is held here, in contrast to the second instance above, so no live server can own
    // the file and attach() may delete it although automation is off.
    make().attach(&model->automationLinks());
    EXPECT_FALSE(service->hasServer());
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("mcp.json"))));
}

TEST_F(AutomationServiceTest, EveryAssignedConfirmationIsNewsAndKeepsItsOwnAction)
{
    AutomationService& automation = make();
    int notified = 0;
    QObject::connect(&automation, &AutomationService::confirmationChanged, [&notified] { ++notified; });
    QStringList ran;
    // Makes an action that notes its name when run. The name is captured by value because the
    // action outlives this call; the empty string is its ready answer.
    const auto running = [&ran](const QString& name) {
        return [&ran, name] {
            ran << name;
            return QtFuture::makeReadyFuture(QString());
        };
    };
    AutomationService::Confirmation first{QUuid::createUuid(),
                                          QStringLiteral("Titel"),
                                          QStringLiteral("Text"),
                                          QStringLiteral("Ja"),
                                          {},
                                          running(QStringLiteral("erste"))};
    // A copy with the same id and the same texts. If the service compared confirmations by these
    // to skip repeats, the second notice would be missing or the first action would stay in place.
    AutomationService::Confirmation second = first;
    second.action = running(QStringLiteral("zweite"));
    automation.setConfirmation(first);
    automation.setConfirmation(second);
    EXPECT_EQ(notified, 2);
    // Runs the action of the confirmation set last and clears it, and the clearing is the third
    // notice.
    automation.confirmPending();
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(ran, QStringList{QStringLiteral("zweite")});
    EXPECT_FALSE(automation.confirmation());
}

// ---- last contact ---------------------------------------------------------------

TEST_F(AutomationServiceTest, TheLastContactMovesOnlyAfterAMinute)
{
    make().attach(&model->automationLinks());
    // Kept as a copy, since `clock` is moved below.
    const QDateTime first = clock;
    call(QStringLiteral("status"));
    EXPECT_EQ(service->lastContact(), first);
    EXPECT_EQ(defaults().date(QStringLiteral("automationLastContact")), first);

    // 30 seconds after the stored contact: too little, so neither the field nor the defaults entry
    // is rewritten for each call of a busy client.
    clock = first.addSecs(30);
    call(QStringLiteral("status"));
    EXPECT_EQ(service->lastContact(), first);

    // 61 seconds, counted from the stored contact and not from the call at 30 seconds, which left
    // no trace. Now both places move.
    clock = first.addSecs(61);
    call(QStringLiteral("status"));
    EXPECT_EQ(service->lastContact(), clock);
    EXPECT_EQ(defaults().date(QStringLiteral("automationLastContact")), clock);

    // Read back at the next start; a stored value that is no date is none.
    EXPECT_EQ(make().lastContact(), clock);
    // "gestern" cannot be read as a date, so a fresh service reports no contact instead of an
    // invalid one.
    defaults().setString(QStringLiteral("automationLastContact"), QStringLiteral("gestern"));
    EXPECT_FALSE(make().lastContact());
}

// ---- dispatch -------------------------------------------------------------------

TEST_F(AutomationServiceTest, SuspendedCallsEachFenceWithTheirOwnTag)
{
    AutomationService& automation = make();
    automation.attach(&model->automationLinks());
    // The group hands out futures and the test keeps the promises, so it can decide when and in
    // which order the calls continue.
    QList<std::shared_ptr<QPromise<QString>>> waiting;
    automation.setGroup(AutomationService::Group::assignments,
                        [&](AutomationService& self, AutomationModel&, const AutomationService::CallContext& context) {
                            auto promise = std::make_shared<QPromise<QString>>();
                            // A QPromise must be started before it takes results; finish() later
                            // releases the continuation.
                            promise->start();
                            waiting.append(promise);
                            // The continuation runs after this handler has returned, when
                            // `context` may be gone, so the tag is copied into it.
                            const QString tag = context.answerTag;
                            // Naming the service as context ties the continuation to its thread
                            // and cancels it if the service is destroyed first.
                            return promise->future().then(&self, [tag](const QString& text) {
                                return std::optional(textResult(kelvast::MCPForeignText::inlineSpan(text, tag)));
                            });
                        });
    QFuture<MCPToolResult> first = automation.handleToolCall(MCPToolCall{"get_assignment", {}, "aaaaaaaaaaaa"});
    QFuture<MCPToolResult> second = automation.handleToolCall(MCPToolCall{"get_assignment", {}, "bbbbbbbbbbbb"});
    // No event loop has turned since the two calls, so handleToolCall() reaches the group
    // synchronously and both calls are now suspended at the same time.
    ASSERT_EQ(waiting.size(), 2);
    // The later call resumes first.
    waiting[1]->addResult(QStringLiteral("Zweiter Titel"));
    waiting[1]->finish();
    waiting[0]->addResult(QStringLiteral("Erster Titel"));
    waiting[0]->finish();
    ASSERT_TRUE(waitFor([&] { return first.isFinished() && second.isFinished(); }));
    // If the tag were kept in the service rather than per call, the second call would have
    // overwritten it and this title would be fenced with the b tag.
    EXPECT_EQ(first.result(),
              textResult(kelvast::MCPForeignText::inlineSpan(QStringLiteral("Erster Titel"), "aaaaaaaaaaaa")));
    EXPECT_EQ(second.result(),
              textResult(kelvast::MCPForeignText::inlineSpan(QStringLiteral("Zweiter Titel"), "bbbbbbbbbbbb")));
    // Checks the finished text itself, since the comparisons above build their expectation with
    // the same fencing function.
    EXPECT_TRUE(std::get<MCPContent::Text>(first.result().content[0].value).text.contains("daten-aaaaaaaaaaaa"));
}

TEST_F(AutomationServiceTest, GroupsAreAskedInOrderAndAFailingClaimStopsTheChain)
{
    AutomationService& automation = make();
    automation.attach(&model->automationLinks());
    QStringList asked;
    // Wraps an outcome as a group that first notes its name, so `asked` shows how far the chain
    // went. The outcome is a function because each call needs a future of its own.
    auto group = [&asked](QString name, std::function<QFuture<std::optional<MCPToolResult>>()> outcome) {
        return [&asked, name, outcome](AutomationService&, AutomationModel&, const AutomationService::CallContext&) {
            asked << name;
            return outcome();
        };
    };
    // An empty optional means "not mine" and passes the call on to the next group; a value or a
    // failure ends the search.
    auto none = [] { return QtFuture::makeReadyFuture(std::optional<MCPToolResult>()); };
    automation.setGroup(AutomationService::Group::assignments, group("assignments", none));
    automation.setGroup(AutomationService::Group::brands, group("brands", [] {
                            // The group claims the call and fails through its future. The text of
                            // a TeamUIError is meant for the user and becomes the error result as
                            // it stands.
                            return QtFuture::makeExceptionalFuture<std::optional<MCPToolResult>>(
                                kelvast::TeamUIError(QStringLiteral("Marke fehlt.")));
                        }));
    automation.setGroup(AutomationService::Group::posts, group("posts", [] {
                            return QtFuture::makeReadyFuture(
                                std::optional(textResult(QStringLiteral("Post kaputt"), true)));
                        }));

    // The assignments pass, the brands fail, and the posts must not be asked, although their group
    // would have produced an answer of its own.
    EXPECT_EQ(call(QStringLiteral("get_brand")), textResult(QStringLiteral("Marke fehlt."), true));
    EXPECT_EQ(asked, (QStringList{"assignments", "brands"}));

    // A result group's own error result passes unchanged.
    automation.setGroup(AutomationService::Group::brands, group("brands", none));
    // Cleared so that the next list shows the groups of one call and not of two.
    asked.clear();
    EXPECT_EQ(call(QStringLiteral("get_post_plan")), textResult(QStringLiteral("Post kaputt"), true));
    EXPECT_EQ(asked, (QStringList{"assignments", "brands", "posts"}));

    // A group that throws at once stops the chain too.
    automation.setGroup(AutomationService::Group::assignments,
                        [](AutomationService&, AutomationModel&,
                           const AutomationService::CallContext&) -> QFuture<std::optional<MCPToolResult>> {
                            // Thrown before any future exists. The lambda spells out its return
                            // type because one that only throws would be deduced as returning
                            // void.
                            throw AutomationService::ToolError(QStringLiteral("Auftrag fehlt."));
                        });
    asked.clear();
    EXPECT_EQ(call(QStringLiteral("get_assignment")), textResult(QStringLiteral("Auftrag fehlt."), true));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(AutomationServiceTest, APlainExceptionBecomesAnErrorResult)
{
    AutomationService& automation = make();
    automation.attach(&model->automationLinks());
    automation.setTool(
        QStringLiteral("browse"),
        [](AutomationService&, AutomationModel&, const AutomationService::CallContext&) -> QFuture<MCPToolResult> {
            // The first of two ways to fail: at once, while the handler is being called. The
            // other, below, is a future that carries the exception.
            throw std::runtime_error("kaputt");
        });
    automation.setTool(
        QStringLiteral("open"), [](AutomationService&, AutomationModel&, const AutomationService::CallContext&) {
            return QtFuture::makeExceptionalFuture<MCPToolResult>(std::make_exception_ptr(std::logic_error("x")));
        });
    // A plain exception's what() is not written for the user, so "kaputt" and "x" must not appear;
    // both calls get the same general sentence.
    const MCPToolResult general = textResult(QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden."), true);
    EXPECT_EQ(call(QStringLiteral("browse")), general);
    EXPECT_EQ(call(QStringLiteral("open")), general);
    EXPECT_FALSE(automation.setTool(QStringLiteral("get_brand"), {}));
    // Without a model nothing is routed.
    AutomationService& detached = make();
    // call() uses the fixture's service, which make() has just replaced with one that was never
    // attached. `automation` refers to the destroyed one from here on.
    EXPECT_EQ(call(QStringLiteral("status")), textResult(QStringLiteral("Quorvel ist nicht bereit."), true));
    (void)detached;
}

// ---- dates ----------------------------------------------------------------------

QDateTime utc(int y, int mo, int d, int h, int mi = 0)
{
    // Expected times are written in UTC so that a wrong offset in the reader can't cancel itself
    // out in the expectation.
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

TEST(AutomationDates, ReadTimestampsAndBareDays)
{
    const kelvast::Calendar berlin = *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(AutomationService::isoDate(QStringLiteral("2026-05-04T18:30:00Z"), berlin), utc(2026, 5, 4, 18, 30));
    // The offset is honoured: 20:30 at +02:00 is 18:30 UTC, the same moment as the line above. The
    // calendar plays no part once the text names its zone.
    EXPECT_EQ(AutomationService::isoDate(QStringLiteral("2026-05-04T20:30:00+02:00"), berlin), utc(2026, 5, 4, 18, 30));
    // A bare day begins at midnight in the given calendar. Berlin is two hours ahead of UTC in
    // May, so the 4th starts at 22:00 UTC on the 3rd.
    EXPECT_EQ(AutomationService::isoDate(QStringLiteral("2026-05-04"), berlin), utc(2026, 5, 3, 22));
    EXPECT_FALSE(AutomationService::isoDate(QStringLiteral("04.05.2026"), berlin));
    // A day that does not exist is refused, not rolled over to 2 March; the hour 25 below is
    // likewise not carried into the next day.
    EXPECT_FALSE(AutomationService::isoDate(QStringLiteral("2026-02-30"), berlin));
    EXPECT_FALSE(AutomationService::isoDate(QStringLiteral("2026-05-04T25:00:00Z"), berlin));

    // This reader places a bare day at 18:00 local time. In November Berlin is one hour ahead,
    // which gives 17:00 UTC.
    EXPECT_EQ(AutomationService::parseDate(QStringLiteral("2026-11-14"), berlin), utc(2026, 11, 14, 17));
    EXPECT_EQ(AutomationService::parseDate(QStringLiteral("2026-11-14T09:30:00Z"), berlin), utc(2026, 11, 14, 9, 30));
    // The same bare day: 18:00 for the one reader, midnight for the other.
    EXPECT_EQ(AutomationService::isoDate(QStringLiteral("2026-11-14"), berlin), utc(2026, 11, 13, 23));
    for (const QString& text : {QStringLiteral("14.11.2026"), QStringLiteral("2026-11-14 09:30")}) {
        try {
            // isoDate() reports unreadable text by an empty result, parseDate() by throwing, with
            // the offending text quoted in the message. Getting past this call is therefore the
            // failure.
            AutomationService::parseDate(text, berlin);
            ADD_FAILURE() << "read " << text.toStdString();
        } catch (const kelvast::TeamUIError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("„") + text + QStringLiteral("“ ist kein ISO-8601-Datum, z. B. 2026-11-14."));
        }
    }
}

TEST(AutomationDates, SixInTheEveningInAGapIsTheNextValidTimeAndOfARepeatedHourTheFirst)
{
    // Clocks go forward at 18:00 on 10 March and back at 19:00 summer time
    // on 10 October, so 18:00 is missing on the one day and twice on the other.
    UErrorCode status = U_ZERO_ERROR;
    // One hour ahead of UTC in winter and two in summer. A weekday of 0 makes ICU take the 10th as
    // an exact date. Both changes are given in the wall time in force just before them, so the
    // autumn one is 19:00 summer time.
    icu::SimpleTimeZone zone(3600 * 1000, icu::UnicodeString("Test/Abendsprung"), UCAL_MARCH, 10, 0, 18 * 3600 * 1000,
                             UCAL_OCTOBER, 10, 0, 19 * 3600 * 1000, status);
    ASSERT_TRUE(U_SUCCESS(status));
    const std::optional<kelvast::Calendar> calendar = kelvast::Calendar::create(zone);
    ASSERT_TRUE(calendar);
    // At 17:00 UTC the clock jumps from 18:00 to 19:00. The next valid time is 19:00 summer time,
    // which is that same 17:00 UTC.
    EXPECT_EQ(AutomationService::parseDate(QStringLiteral("2026-03-10"), *calendar), utc(2026, 3, 10, 17));
    // At 19:00 summer time the clock returns to 18:00, so 18:00 comes at 16:00 UTC and again at
    // 17:00 UTC. The first one counts.
    EXPECT_EQ(AutomationService::parseDate(QStringLiteral("2026-10-10"), *calendar), utc(2026, 10, 10, 16));
    // Ordinary days for comparison: 18:00 is 16:00 UTC in summer and 17:00 UTC in January.
    EXPECT_EQ(AutomationService::parseDate(QStringLiteral("2026-06-01"), *calendar), utc(2026, 6, 1, 16));
    EXPECT_EQ(AutomationService::parseDate(QStringLiteral("2026-01-05"), *calendar), utc(2026, 1, 5, 17));
}

// ---- arguments ------------------------------------------------------------------

TEST(AutomationArgumentsTest, ValuesCountOnlyInTheirKind)
{
    const AutomationArguments arguments(JSONValue::Object{{"count", 5.0},
                                                          {"whole", 5},
                                                          {"flag", 1},
                                                          {"yes", true},
                                                          {"title", "  Fjord \n"},
                                                          {"blank", " \t"},
                                                          {"list", JSONValue::Array{"a", 2, "b"}}});
    // 5.0 was sent as a fraction and is not taken for a whole number, even though nothing would be
    // lost.
    EXPECT_FALSE(arguments.integer("count"));
    EXPECT_EQ(arguments.integer("whole"), 5);
    // The number 1 is no yes; a flag has to be a real boolean, and a missing one counts as off.
    EXPECT_FALSE(arguments.flag("flag"));
    EXPECT_TRUE(arguments.flag("yes"));
    EXPECT_FALSE(arguments.flag("missing"));
    EXPECT_FALSE(arguments.string("whole"));
    EXPECT_EQ(arguments.trimmed("title"), QStringLiteral("Fjord"));
    // Text of nothing but blanks counts as missing, so callers need no separate check for an empty
    // string.
    EXPECT_FALSE(arguments.trimmed("blank"));
    // The 2 is dropped and the texts keep their order; one item of the wrong kind does not spoil
    // the list.
    EXPECT_EQ(arguments.strings("list"), (QStringList{"a", "b"}));
    // A single text is not read as a list with one item.
    EXPECT_FALSE(arguments.strings("title"));
    // Compared by full case folding, where "ß" equals "ss". Comparing letter by letter would
    // already fail on the different lengths.
    EXPECT_TRUE(AutomationArguments::equalIgnoringCase(QStringLiteral("Straße"), QStringLiteral("STRASSE")));
    // Counts what a reader sees as one character: the e with its combining accent, and the thumb
    // with its skin tone, although together they take six UTF-16 units.
    EXPECT_EQ(AutomationArguments::characterCount(QStringLiteral("e\u0301👍🏽")), 2);
}

TEST(AutomationArgumentsTest, TextsAndListsAreCappedAtAndOnePastTheLimit)
{
    const QString atLimit(AutomationArguments::maxTextLength, QLatin1Char('x'));
    const QString pastLimit = atLimit + QLatin1Char('x');
    // Combined characters count once: twice the units, still at the limit.
    QString combined;
    // Each round adds two UTF-16 units but one visible character, so the text reaches the limit
    // exactly while its size() is double.
    for (qsizetype i = 0; i < AutomationArguments::maxTextLength; ++i)
        combined += QStringLiteral("e\u0301");
    const JSONValue::Array listAtLimit(size_t(AutomationArguments::maxListLength), JSONValue(1));
    JSONValue::Array listPastLimit = listAtLimit;
    listPastLimit.push_back(1);
    // The limits reach into nested values: a text that is too long inside an object inside an
    // array refuses the whole call. Exactly at the limit is still allowed.
    const struct {
        const char* name;
        JSONValue value;
        bool refused;
    } rows[] = {
        {"text", atLimit, false},
        {"text", pastLimit, true},
        {"text", combined, false},
        {"list", listAtLimit, false},
        {"list", listPastLimit, true},
        {"nested", JSONValue::Array{JSONValue::Object{{"body", pastLimit}}}, true},
        {"nested", JSONValue::Object{{"body", atLimit}}, false},
    };
    for (const auto& row : rows) {
        try {
            // The check happens in the constructor. The harmless "first" is there so that the
            // message has to pick out the right argument.
            AutomationArguments arguments(JSONValue::Object{{"first", "kurz"}, {row.name, row.value}});
            EXPECT_FALSE(row.refused) << row.name;
        } catch (const AutomationService::ToolError& error) {
            EXPECT_TRUE(row.refused) << row.name;
            // The message names the top-level argument. For the nested row that is "nested" and
            // not "body", where the long text actually sits.
            EXPECT_EQ(error.message(),
                      QStringLiteral("„") + QString::fromUtf8(row.name) + QStringLiteral("“ ist zu lang."));
        }
    }
}

// ---- status ---------------------------------------------------------------------

class AutomationStatusTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // The model is built on a plain pointer to the services, so they are made first and
        // destroyed last.
        services = std::make_unique<statustest::PlanServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        // Lets events that were posted while the model was being built run now, before a test
        // starts changing the stores.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        model.reset();
        services.reset();
        AccessCoreTest::TearDown();
    }
    // Splits the status into lines, so a failure shows which line is missing or out of place.
    QStringList lines() { return model->automation().status(model->automationLinks()).split(QLatin1Char('\n')); }

    std::unique_ptr<statustest::PlanServices> services;
    std::unique_ptr<AppModel> model;
};

kelvast::Trip trip(int i)
{
    kelvast::Trip made;
    // The number makes each folder distinct, so trips in one list don't share a path.
    made.folder = QStringLiteral("2026/Reise %1").arg(i);
    return made;
}

TEST_F(AutomationStatusTest, LinesFollowTheStores)
{
    auto& library = *services->library;
    auto& protection = *services->planned;
    auto& oneDrive = *services->oneDrive;
    // The rows build on one another: each `arrange` changes a few stores and the rest keeps its
    // state from the rows before. Reordering or removing a row changes what the later ones expect.
    const struct Row {
        const char* name;
        std::function<void()> arrange;
        QStringList expected;
    } rows[] = {
        {"nothing set up",
         [] {},
         {"Noch keine Bibliothek gewählt.", "Noch nicht verglichen, wie oft jede Datei gesichert ist.",
          "Backup: keins eingerichtet", "OneDrive: nicht verbunden"}},
        {"ready on this computer",
         [&] {
             // A folder that is not on a mounted volume is described as being on this computer.
             // The files are left unset, hence 0 files beside 1234 trips.
             library.setFolder(folder(QStringLiteral("Bibliothek")));
             QList<kelvast::Trip> trips;
             for (int i = 0; i < 1234; ++i)
                 trips.append(trip(i));
             library.setTrips(trips);
             library.setState(LibraryStore::State::ready);
         },
         {"Bibliothek diesem Rechner: 0 Dateien in 1234 Abenteuern.",
          "Noch nicht verglichen, wie oft jede Datei gesichert ist.", "Backup: keins eingerichtet",
          "OneDrive: nicht verbunden"}},
        {"offline without permission",
         [&] {
             // The volume name in the path, SSD, is what later lines call the library's drive.
             library.setFolder(QStringLiteral("/media/u/SSD/Bibliothek"));
             library.setState(LibraryStore::State::offline);
             // Missing permission is reported ahead of the drive being offline: both hold here,
             // and the line asks for access.
             library.setNeedsAccess(true);
         },
         {"Quorvel darf die Bibliothek noch nicht lesen. Erlaub den Ordner in Quorvel auf „Heute“.",
          "Noch nicht verglichen, wie oft jede Datei gesichert ist.", "Backup: keins eingerichtet",
          "OneDrive: nicht verbunden"}},
        {"offline with permission, a phase, a missing backup, OneDrive default folder",
         [&] {
             library.setFolder(QStringLiteral("/media/u/SSD/Bibliothek"));
             library.setState(LibraryStore::State::offline);
             library.setNeedsAccess(false);
             // The first two numbers are the files done and the total, shown as "0 von 214".
             protection.setPhase(Protection::Phase::hashing, QStringLiteral("Backup"), {0, 214, 0, 0});
             // The backup is named after its volume, Archiv. As nothing has marked it available
             // yet, the line adds that it is not plugged in.
             protection.setBackupFolder(QStringLiteral("/media/u/Archiv/Backup"));
             oneDrive.setDefaultFolder(QStringLiteral("Kamera"));
             oneDrive.setState(kelvast::OneDriveService::State::connected);
         },
         {"SSD ist nicht angesteckt. Zu sehen ist der letzte Stand.",
          "Noch nicht verglichen, wie oft jede Datei gesichert ist.", "Läuft: vergleiche Backup, 0 von 214.",
          "Backup: Archiv, nicht angesteckt", "OneDrive: verbunden, Ordner „Kamera“"}},
        {"copying to an available backup with pending copies, OneDrive signing in",
         [&] {
             // The last two numbers now differ from zero, yet the line still shows just "12 von
             // 214".
             protection.setPhase(Protection::Phase::copying, QStringLiteral("Backup"), {12, 214, 5, 50});
             protection.available = true;
             kelvast::SyncPlan plan;
             // 1234 transfers of 1,000,000 bytes make 1,234,000,000 bytes, shown as 1,23 GB: sizes
             // count in powers of ten.
             for (int i = 0; i < 1234; ++i) {
                 kelvast::Transfer transfer;
                 transfer.source = *kelvast::RelativePath::make(QStringLiteral("a/%1.jpg").arg(i));
                 transfer.destination = transfer.source;
                 transfer.fingerprint.size = 1000000;
                 plan.transfers.append(transfer);
             }
             protection.setPlan(kelvast::ListingPlan::of(plan));
             // Signing in does not count as connected, and the folder set two rows earlier must
             // disappear from the line with the connection.
             oneDrive.setState(kelvast::OneDriveService::State::signingIn);
         },
         {"SSD ist nicht angesteckt. Zu sehen ist der letzte Stand.",
          "Noch nicht verglichen, wie oft jede Datei gesichert ist.",
          "„Jetzt sichern“ würde 1.234 Dateien kopieren (1,23 GB).", "Läuft: sichere nach Backup, 12 von 214.",
          "Backup: Archiv", "OneDrive: nicht verbunden"}},
        {"listing",
         [&] {
             // This phase comes without numbers, so its line ends after the name instead of
             // showing "0 von 0".
             protection.setPhase(Protection::Phase::listing, QStringLiteral("OneDrive"));
             // Without a plan the line about pending copies has to go; the backup is still
             // available and would otherwise allow it.
             protection.setPlan(std::nullopt);
         },
         {"SSD ist nicht angesteckt. Zu sehen ist der letzte Stand.",
          "Noch nicht verglichen, wie oft jede Datei gesichert ist.", "Läuft: lese OneDrive.", "Backup: Archiv",
          "OneDrive: nicht verbunden"}},
        {"one file in one adventure, one copy pending",
         [&] {
             // The library folder from the earlier rows is in force again, now ready, so the line
             // names SSD rather than this computer.
             library.setState(LibraryStore::State::ready);
             library.setFiles({kelvast::LibraryFile{*kelvast::RelativePath::make(QStringLiteral("a/1.jpg")), 1000000,
                                                    std::nullopt}});
             library.setTrips({trip(1)});
             // The idle phase removes the running line.
             protection.setPhase(Protection::Phase::idle, QString());
             kelvast::SyncPlan plan;
             kelvast::Transfer transfer;
             transfer.source = *kelvast::RelativePath::make(QStringLiteral("a/1.jpg"));
             transfer.destination = transfer.source;
             // One transfer of 1,000,000 bytes tests the wording for a single file and a size
             // without decimals, 1 MB.
             transfer.fingerprint.size = 1000000;
             plan.transfers.append(transfer);
             protection.setPlan(kelvast::ListingPlan::of(plan));
         },
         {"Bibliothek SSD: eine Datei in einem Abenteuer.", "Noch nicht verglichen, wie oft jede Datei gesichert ist.",
          "„Jetzt sichern“ würde eine Datei kopieren (1 MB).", "Backup: Archiv", "OneDrive: nicht verbunden"}},
    };
    for (const Row& row : rows) {
        row.arrange();
        // Reset after `arrange`, so that the count covers the one status call below and nothing
        // the stores asked while being changed.
        protection.availabilityAsked = 0;
        EXPECT_EQ(lines(), row.expected) << row.name;
        // Once, for both the pending count and the backup line.
        EXPECT_EQ(protection.availabilityAsked, 1) << row.name;
    }

    // A backup inside the library is no second place: the status says why
    // and counts nothing for it, and a request to secure says it too.
    protection.setBackupFolder(QStringLiteral("/media/u/SSD/Bibliothek/Kopie"));
    // The place is judged by this call, so it has to follow the change of folder before the status
    // can give the reason.
    protection.checkBackupPlace();
    const QString inside =
        QStringLiteral("Der Ordner liegt in der Bibliothek. Wähl einen Ordner auf einer anderen Platte.");
    // The plan of the last row is still set, yet no line offers to copy anything, because the
    // backup's place is refused.
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("Bibliothek SSD: eine Datei in einem Abenteuer."),
                           QStringLiteral("Noch nicht verglichen, wie oft jede Datei gesichert ist."),
                           QStringLiteral("Backup: SSD. ") + inside, QStringLiteral("OneDrive: nicht verbunden")}));
    // The request returns the reason for refusing as its text, the same sentence the status line
    // shows.
    EXPECT_EQ(model->automation().requestBackup(model->automationLinks()), inside);
}

TEST_F(AutomationStatusTest, CopyCountLinesFollowTheVerdict)
{
    using Verdict = kelvast::CopyStatus::Verdict;
    // The first row carries counts of 3 that must not appear, since nothing was compared. In the
    // other rows, apart from the one for `safe`, the lines follow the two counts and a zero yields
    // none; the last row shows single copies even under `notFullyCompared`.
    const struct {
        Verdict verdict;
        qint64 single;
        qint64 uncompared;
        QStringList expected;
    } rows[] = {
        {Verdict::notCompared, 3, 3, {"Noch nicht verglichen, wie oft jede Datei gesichert ist."}},
        {Verdict::safe, 0, 0, {"Alles liegt mindestens zweimal geprüft."}},
        {Verdict::singleCopies, 0, 0, {}},
        {Verdict::notFullyCompared, 0, 0, {}},
        {Verdict::singleCopies, 1234, 0, {"1.234 Dateien gibt es nur einmal."}},
        {Verdict::notFullyCompared, 0, 5, {"5 Dateien sind noch nicht verglichen und zählen nicht als gesichert."}},
        {Verdict::singleCopies,
         2,
         7,
         {"2 Dateien gibt es nur einmal.", "7 Dateien sind noch nicht verglichen und zählen nicht als gesichert."}},
        {Verdict::singleCopies, 1, 0, {"Eine Datei gibt es nur einmal."}},
        {Verdict::notFullyCompared, 0, 1, {"Eine Datei ist noch nicht verglichen und zählt nicht als gesichert."}},
        {Verdict::singleCopies,
         1,
         1,
         {"Eine Datei gibt es nur einmal.", "Eine Datei ist noch nicht verglichen und zählt nicht als gesichert."}},
        {Verdict::notFullyCompared,
         2,
         1,
         {"2 Dateien gibt es nur einmal.", "Eine Datei ist noch nicht verglichen und zählt nicht als gesichert."}},
    };
    for (const auto& row : rows) {
        kelvast::CopyStatus status;
        status.verdict = row.verdict;
        status.singleFiles = row.single;
        status.uncomparedFiles = row.uncompared;
        // The verdict is a scoped enum without an output operator, so it is cast to a number for
        // the message.
        EXPECT_EQ(AutomationService::copyCountLines(status), row.expected) << int(row.verdict);
    }
}

TEST_F(AutomationStatusTest, EveryMountedCardHasItsLine)
{
    const QList<MountedVolume> cards{
        statustest::statusCard(QStringLiteral("EOS_DIGITAL"), QStringLiteral("/media/u/EOS")),
        statustest::statusCard(QStringLiteral("NIKON"), QStringLiteral("/media/u/NIKON"))};
    services->monitor->setVolumes(cards);
    // The signal is emitted by hand because no real scan takes place; it tells the listeners that
    // the volumes set above are in force.
    emit services->monitor->scanApplied(cards);
    // The model takes up the cards in its own time, so the status is read once both sessions
    // exist.
    ASSERT_TRUE(waitFor([&] { return model->cardSessions().size() == 2; }));
    const QStringList shown = lines();
    // Guards the start index below, which would be negative with fewer than two lines.
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.mid(shown.size() - 2), (QStringList{"Karte angesteckt: EOS_DIGITAL.", "Karte angesteckt: NIKON."}));
}

// The wish and the port live in the service's defaults: the wish is off
// while absent or of another type, each setter stores once, and a start
// asks for the port stored.
TEST_F(AutomationServiceTest, TheWishAndThePortAreStoredThroughTheService)
{
    AutomationService& made = make();
    // The rows write to the defaults directly, past the service, so enabled() has to read the
    // stored value at each call. The text "ja" must not be taken for a yes.
    const struct {
        const char* what;
        std::function<void()> store;
        bool enabled;
    } rows[] = {
        {"nothing", [this] { defaults().remove(QStringLiteral("automationEnabled")); }, false},
        {"text", [this] { defaults().setString(QStringLiteral("automationEnabled"), QStringLiteral("ja")); }, false},
        {"true", [this] { defaults().setBool(QStringLiteral("automationEnabled"), true); }, true},
    };
    for (const auto& row : rows) {
        row.store();
        EXPECT_EQ(made.enabled(), row.enabled) << row.what;
    }

    // Created after the rows, so their stores are not counted.
    QSignalSpy stores(&defaults(), &kelvast::platform::Defaults::changed);
    made.setEnabled(false);
    EXPECT_EQ(defaults().boolean(QStringLiteral("automationEnabled")), false);
    made.setRequestedPort(20001);
    EXPECT_EQ(defaults().integer(QStringLiteral("automationPort")), 20001);
    EXPECT_EQ(made.requestedPort(), 20001);
    // One notice per setter. It is an ASSERT because the lines below index into the list.
    ASSERT_EQ(stores.size(), 2);
    EXPECT_EQ(stores[0][0].toString(), QStringLiteral("automationEnabled"));
    EXPECT_EQ(stores[1][0].toString(), QStringLiteral("automationPort"));
    // Storing a port must not start a server by itself.
    EXPECT_FALSE(made.isRunning());
}

} // namespace detail_AutomationServiceTest
} // namespace quorvel::testing
