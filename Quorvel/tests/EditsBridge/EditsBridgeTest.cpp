// The Edits bridge against a real MCP server on 127.0.0.1 standing in for
// the Edits automation, and the automation secrets on an in-memory keychain.

#include "Quorvel/EditsBridge/EditsBridge.h"
#include "Quorvel/EditsBridge/AutomationSecrets.h"
#include "Quorvel/tests/AppTestSupport.h"

#include "mcp/MCPHTTPServer.h"
#include "mcp/MCPServerCore.h"
#include "platform/DefaultsKeys.h"
#include "platform/Keychain.h"
#include "testsupport/TestHelpers.h"

#include <QHostAddress>
#include <QPromise>
#include <QSignalSpy>
#include <QTcpServer>

#include <memory>
#include <mutex>
#include <vector>

namespace quorvel::testing {

namespace detail_editsbridgetest {

using kelvast::JSONValue;
using kelvast::MCPToolDefinition;
using kelvast::MCPToolResult;

const QString bridgeTestKey = QStringLiteral("Edits-Schluessel_0123456789");

MCPToolDefinition bridgeTestTool(const QString& name, const QStringList& properties = {})
{
    MCPToolDefinition tool;
    tool.name = name;
    tool.description = QStringLiteral("Werkzeug ") + name;
    JSONValue::Object props;
    for (const QString& property : properties) {
        if (property == QLatin1String("paths"))
            props.insert(property, JSONValue::Object{{QStringLiteral("type"), "array"}});
        else
            props.insert(property, JSONValue::Object{{QStringLiteral("type"), "string"}});
    }
    tool.inputSchema =
        JSONValue::Object{{QStringLiteral("type"), "object"}, {QStringLiteral("properties"), std::move(props)}};
    return tool;
}

/// What the stand-in for Edits was asked: the arguments of each call.
struct BridgeTestCalls {
    std::mutex mutex;
    std::vector<std::pair<QString, QString>> calls;
    bool answerWithError = false;
};

/// An MCP server with the tools and the key given; its calls are recorded.
class StandInEdits {
public:
    StandInEdits(QList<MCPToolDefinition> tools, const QString& key = bridgeTestKey)
        : m_calls(std::make_shared<BridgeTestCalls>()),
          m_server(kelvast::MCPServerCore(
                       QStringLiteral("Edits"), QStringLiteral("2.0"), QString(), key, std::move(tools),
                       [calls = m_calls](const kelvast::MCPToolCall& call) {
                           bool failing = false;
                           {
                               std::lock_guard lock(calls->mutex);
                               calls->calls.emplace_back(call.name, JSONValue(call.arguments).jsonString());
                               failing = calls->answerWithError;
                           }
                           QPromise<MCPToolResult> promise;
                           promise.start();
                           promise.addResult(MCPToolResult{{kelvast::MCPContent::text(QStringLiteral("ok"))}, failing});
                           promise.finish();
                           return promise.future();
                       }),
                   0)
    {
        m_port = m_server.start();
    }
    quint16 port() const { return m_port; }
    void answerWithError() { m_calls->answerWithError = true; }
    std::vector<std::pair<QString, QString>> calls()
    {
        std::lock_guard lock(m_calls->mutex);
        return m_calls->calls;
    }

private:
    std::shared_ptr<BridgeTestCalls> m_calls;
    kelvast::MCPHTTPServer m_server;
    quint16 m_port = 0;
};

} // namespace detail_editsbridgetest

using namespace detail_editsbridgetest;

class EditsBridgeTest : public KeychainAppTest {
protected:
    /// A bridge that believes Edits runs, with the key and the port given.
    std::unique_ptr<EditsBridge> runningBridge(quint16 port, const QString& key = bridgeTestKey)
    {
        defaults().setInteger(EditsBridge::portKey(), port);
        auto bridge = std::make_unique<EditsBridge>();
        bridge->setCachedToken(key);
        bridge->setRunningCheck([] { return true; });
        return bridge;
    }
    static void checked(EditsBridge& bridge)
    {
        QFuture<void> done = bridge.check();
        ASSERT_TRUE(waitFor([&done] { return done.isFinished(); }));
    }
    static std::optional<QString> imported(EditsBridge& bridge, const QStringList& files,
                                           const std::optional<QString>& note)
    {
        QFuture<std::optional<QString>> answer = bridge.importFiles(files, QStringLiteral("Sommer"), note);
        EXPECT_TRUE(waitFor([&answer] { return answer.isFinished(); }));
        return answer.resultCount() > 0 ? answer.result() : std::optional<QString>(QStringLiteral("(kein Ergebnis)"));
    }
};

TEST_F(EditsBridgeTest, ThePortRuleAndTheClient)
{
    EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(QStringLiteral("editsPort")));
    const struct Row {
        std::optional<qint64> stored;
        const char* url;
    } rows[] = {
        {std::nullopt, "http://127.0.0.1:19501/mcp"},
        {0, "http://127.0.0.1:19501/mcp"},
        {-1, "http://127.0.0.1:19501/mcp"},
        {8080, "http://127.0.0.1:8080/mcp"},
    };
    for (const Row& row : rows) {
        if (row.stored)
            defaults().setInteger(EditsBridge::portKey(), *row.stored);
        else
            defaults().remove(EditsBridge::portKey());
        EXPECT_EQ(EditsBridge::endpointURL(defaults()), QString::fromLatin1(row.url)) << row.url;
    }
    defaults().setInteger(EditsBridge::portKey(), 70000);
    EXPECT_EQ(EditsBridge::endpointURL(defaults()), std::nullopt);

    auto bridge = runningBridge(8080);
    const std::unique_ptr<kelvast::MCPClient> client = bridge->makeClient();
    ASSERT_TRUE(client);
    EXPECT_EQ(client->url(), "http://127.0.0.1:8080/mcp");
    EXPECT_EQ(client->clientName(), "Kelvast");
    EXPECT_EQ(client->clientVersion(), "1.0");

    // This computer has no Edits that could run.
    EXPECT_FALSE(EditsBridge().isEditsRunning());
    bridge->setRunningCheck({});
    EXPECT_FALSE(bridge->makeClient());
}

TEST_F(EditsBridgeTest, WithoutKeyOrWithoutEditsNothingIsSent)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    defaults().setInteger(EditsBridge::portKey(), listener.serverPort());

    EditsBridge bridge;
    bridge.setRunningCheck([] { return true; });
    checked(bridge);
    EXPECT_EQ(bridge.lastCheck(), "Noch kein Zugangsschlüssel eingetragen.");
    EXPECT_FALSE(bridge.isVerified());
    EXPECT_EQ(bridge.cachedToken(), QString());
    EXPECT_EQ(imported(bridge, {QStringLiteral("/tmp/a.mov")}, std::nullopt), std::nullopt);

    // The key stored, but Edits does not run (as always on this computer).
    EditsBridge closed;
    AutomationSecrets::write(bridgeTestKey, AutomationSecrets::editsTokenAccount());
    checked(closed);
    EXPECT_EQ(closed.lastCheck(), "Edits läuft gerade nicht.");
    EXPECT_FALSE(closed.isVerified());
    EXPECT_EQ(imported(closed, {QStringLiteral("/tmp/a.mov")}, std::nullopt), std::nullopt);

    EXPECT_FALSE(listener.waitForNewConnection(200));
    EXPECT_FALSE(listener.hasPendingConnections());
}

TEST_F(EditsBridgeTest, TheCheckTellsTheToolsOfTheEndpoint)
{
    const struct Row {
        const char* name;
        QList<MCPToolDefinition> tools;
        const char* sentence;
    } rows[] = {
        {"three tools, none imports",
         {bridgeTestTool(QStringLiteral("zaehlen")), bridgeTestTool(QStringLiteral("anzeigen")),
          bridgeTestTool(QStringLiteral("suche"))},
         "Verbunden: 3 Werkzeuge. Kein Import-Werkzeug erkannt.\nanzeigen, suche, zaehlen"},
        {"no tools", {}, "Verbunden: 0 Werkzeuge. Kein Import-Werkzeug erkannt."},
        {"one import tool",
         {bridgeTestTool(QStringLiteral("importMedia"), {QStringLiteral("paths")})},
         "Verbunden: 1 Werkzeuge, Import über „importMedia“.\nimportMedia"},
    };
    for (const Row& row : rows) {
        StandInEdits edits(row.tools);
        auto bridge = runningBridge(edits.port());
        checked(*bridge);
        EXPECT_EQ(bridge->lastCheck(), QString::fromUtf8(row.sentence)) << row.name;
        EXPECT_TRUE(bridge->isVerified()) << row.name;
        EXPECT_TRUE(edits.calls().empty()) << row.name;
    }
}

TEST_F(EditsBridgeTest, ARefusedKeyUnverifiesAndChangesAreToldOnce)
{
    StandInEdits edits({bridgeTestTool(QStringLiteral("suche"))});
    auto bridge = runningBridge(edits.port());
    QSignalSpy sentences(bridge.get(), &EditsBridge::lastCheckChanged);
    QSignalSpy verified(bridge.get(), &EditsBridge::isVerifiedChanged);
    checked(*bridge);
    checked(*bridge);
    EXPECT_TRUE(bridge->isVerified());
    EXPECT_EQ(sentences.count(), 1);
    EXPECT_EQ(verified.count(), 1);

    bridge->setCachedToken(QStringLiteral("falsch"));
    checked(*bridge);
    EXPECT_EQ(bridge->lastCheck(),
              "Edits antwortet nicht: Zugangsschlüssel abgelehnt (HTTP 401). Läuft Edits mit "
              "eingeschalteter Automation?");
    EXPECT_FALSE(bridge->isVerified());
    EXPECT_EQ(sentences.count(), 2);
    EXPECT_EQ(verified.count(), 2);
    EXPECT_EQ(imported(*bridge, {QStringLiteral("/tmp/a.mov")}, std::nullopt), std::nullopt);
}

TEST_F(EditsBridgeTest, ImportsGoThroughTheImportTool)
{
    const QStringList files{QStringLiteral("/media/SSD/2026/Alpen/A 1.mov")};
    {
        StandInEdits edits(
            {bridgeTestTool(QStringLiteral("suche")),
             bridgeTestTool(QStringLiteral("importMedia"),
                            {QStringLiteral("paths"), QStringLiteral("title"), QStringLiteral("note")})});
        auto bridge = runningBridge(edits.port());
        EXPECT_EQ(imported(*bridge, files, QStringLiteral("Cover bei 0:03")),
                  "Edits hat 1 Dateien über die Automation übernommen (importMedia), mit Cover-Vorschlag.");
        EXPECT_EQ(imported(*bridge, files, QString()),
                  "Edits hat 1 Dateien über die Automation übernommen (importMedia).");
        const auto calls = edits.calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].first, "importMedia");
        EXPECT_EQ(calls[0].second,
                  "{\"note\":\"Cover bei 0:03\",\"paths\":[\"/media/SSD/2026/Alpen/A 1.mov\"],\"title\":\"Sommer\"}");
        EXPECT_EQ(calls[1].second, "{\"paths\":[\"/media/SSD/2026/Alpen/A 1.mov\"],\"title\":\"Sommer\"}");
        // The import leaves the check's outcome alone.
        EXPECT_EQ(bridge->lastCheck(), std::nullopt);
        EXPECT_FALSE(bridge->isVerified());
    }
    {
        StandInEdits edits({bridgeTestTool(QStringLiteral("importClips"), {QStringLiteral("files")})});
        auto bridge = runningBridge(edits.port());
        EXPECT_EQ(imported(*bridge, files, QStringLiteral("Cover bei 0:03")),
                  "Edits hat 1 Dateien über die Automation übernommen (importClips).");
        edits.answerWithError();
        EXPECT_EQ(imported(*bridge, files, std::nullopt), std::nullopt);
        EXPECT_EQ(edits.calls().size(), 2u);
    }
    {
        StandInEdits edits({bridgeTestTool(QStringLiteral("suche"))});
        auto bridge = runningBridge(edits.port());
        EXPECT_EQ(imported(*bridge, files, std::nullopt), std::nullopt);
        EXPECT_TRUE(edits.calls().empty());
    }
}

TEST_F(EditsBridgeTest, TheKeyIsReadOnceAndCached)
{
    AutomationSecrets::write(QStringLiteral("erster"), AutomationSecrets::editsTokenAccount());
    EditsBridge bridge;
    EXPECT_EQ(bridge.cachedToken(), std::nullopt);
    EXPECT_EQ(bridge.token(), "erster");
    EXPECT_TRUE(bridge.hasToken());
    const int reads = keychain->calls(kelvast::platform::InMemorySecretStore::Operation::read);
    AutomationSecrets::write(QStringLiteral("zweiter"), AutomationSecrets::editsTokenAccount());
    EXPECT_EQ(bridge.token(), "erster");
    EXPECT_EQ(keychain->calls(kelvast::platform::InMemorySecretStore::Operation::read), reads);
    bridge.setCachedToken(QStringLiteral("zweiter"));
    EXPECT_EQ(bridge.token(), "zweiter");
}

TEST_F(EditsBridgeTest, AutomationSecretsLiveUnderTheAutomationService)
{
    using kelvast::KeychainScope;
    using Operation = kelvast::platform::InMemorySecretStore::Operation;
    const QString account = AutomationSecrets::unsplashAccessKeyAccount();
    EXPECT_EQ(AutomationSecrets::service(), "com.brevlin.Brevlin.automation");
    EXPECT_EQ(account, "unsplashAccessKey");

    AutomationSecrets::write(QStringLiteral("Zugang-ä"), account, KeychainScope::release);
    EXPECT_EQ(keychain->peek(QStringLiteral("com.brevlin.Brevlin.automation"), account),
              QStringLiteral("Zugang-ä").toUtf8());
    EXPECT_EQ(AutomationSecrets::read(account, KeychainScope::release), "Zugang-ä");

    AutomationSecrets::write(QStringLiteral("Fehlersuche"), account, KeychainScope::debug);
    EXPECT_EQ(keychain->peek(QStringLiteral("com.brevlin.Brevlin.automation.debug"), account), "Fehlersuche");
    EXPECT_EQ(AutomationSecrets::read(account, KeychainScope::debug), "Fehlersuche");

    // The sealed scope keeps nothing and reads nothing.
    const int writes = keychain->calls(Operation::write);
    AutomationSecrets::write(QStringLiteral("versiegelt"), account, KeychainScope::sealed);
    EXPECT_EQ(keychain->calls(Operation::write), writes);
    EXPECT_EQ(AutomationSecrets::read(account, KeychainScope::sealed), std::nullopt);

    // An empty text removes the item.
    AutomationSecrets::write(QString(), account, KeychainScope::release);
    EXPECT_EQ(keychain->peek(QStringLiteral("com.brevlin.Brevlin.automation"), account), std::nullopt);
    EXPECT_EQ(AutomationSecrets::read(account, KeychainScope::release), std::nullopt);

    // Bytes that are no UTF-8 read as none.
    keychain->write({QStringLiteral("com.brevlin.Brevlin.automation"), account}, QByteArray("\xff\xfe", 2));
    EXPECT_EQ(AutomationSecrets::read(account, KeychainScope::release), std::nullopt);

    // A failing keychain reads as none, and a failed write is swallowed.
    keychain->failWith(Operation::read, kelvast::platform::KeychainStatus::denied);
    EXPECT_EQ(AutomationSecrets::read(account, KeychainScope::debug), std::nullopt);
    keychain->failWith(Operation::write, kelvast::platform::KeychainStatus::timedOut);
    AutomationSecrets::write(QStringLiteral("neu"), account, KeychainScope::debug);
    EXPECT_EQ(keychain->peek(QStringLiteral("com.brevlin.Brevlin.automation.debug"), account), "Fehlersuche");
    keychain->failWith(Operation::read, 0);
    EXPECT_EQ(AutomationSecrets::read(account, KeychainScope::debug), "Fehlersuche");
}

} // namespace quorvel::testing
