/*
 * Tests MCPClient over real loopback HTTP, first against the module's own MCPHTTPServer and then
 * against a scripted server that can misbehave. The first fixture looks at what goes out through a
 * recording transport, the second at the log of the server. Message numbers run through both
 * halves: initialize takes id 1, the notification after it none, so the first call after a
 * handshake has id 2, which the canned bodies carry. Tests that need this number anew build a
 * fresh client for each case. gtest constructs the fixture anew for each test, so ids and logs do
 * not carry over.
 */
#include "mcp/MCPClient.h"

#include "mcp/MCPHTTPServer.h"
#include "mcp/tests/FixtureCore.h"
#include "mcp/tests/LoopbackTransport.h"
#include "testsupport/LocalServer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace kelvast {
namespace detail_MCPClientTest {

using test::LocalServer;
using test::RecordingTransport;
using Answer = LocalServer::Answer;

// Parses the body afresh on each call. The result is a value of its own and does not depend on the
// request staying alive.
JSONValue bodyOf(const MCPTransportRequest& request)
{
    return JSONValue::parse(request.body);
}

// Needs a body with a "method" member, which requests and notifications both have; a method that
// is no string reads as empty.
QString methodOf(const MCPTransportRequest& request)
{
    return bodyOf(request)[QStringLiteral("method")]->stringValue().value_or(QString());
}

// Keeps the order of the listing, so comparisons with it also check the order in which tools
// arrive.
QStringList namesOf(const QList<MCPToolDefinition>& tools)
{
    QStringList names;
    for (const MCPToolDefinition& tool : tools)
        names.append(tool.name);
    return names;
}

// ---- Our client against our own server -------------------------------------

struct MCPClientWithOurServer : ::testing::Test {
    // Created in SetUp() rather than here, because the address depends on the port the server gets
    // when it starts.
    std::unique_ptr<MCPHTTPServer> server;
    // Shared by the clients of a test, so the log spans them: the refused-key test finds the
    // requests of both its clients in it.
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    QString url;

    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so parallel runs do not collide. start()
        // returns the port that the address is built with, and so has to run before client().
        server = std::make_unique<MCPHTTPServer>(fixture::core(), 0);
        url = QStringLiteral("http://127.0.0.1:%1/mcp").arg(server->start());
    }

    // Each call makes a client with no session and its own numbering. std::nullopt stands for no
    // key at all, which is not the same as a wrong one.
    std::unique_ptr<MCPClient> client(std::optional<QString> token = fixture::kKey)
    {
        return std::make_unique<MCPClient>(url, std::move(token), transport, QStringLiteral("Quorvel"),
                                           QStringLiteral("3.0"));
    }
};

TEST_F(MCPClientWithOurServer, FirstListingOpensTheSessionWithIdOne)
{
    // Building the client sends nothing; the listing below is what opens the session.
    auto mcp = client();
    EXPECT_EQ(namesOf(mcp->listTools()), (QStringList{"suche", "kaputt", "wirft"}));

    const auto sent = transport->requests();
    // The handshake takes two messages and the listing one. Fatal, because the entries are indexed
    // below.
    ASSERT_EQ(sent.size(), 3u);
    const JSONValue initialize = bodyOf(sent[0]);
    EXPECT_EQ(methodOf(sent[0]), "initialize");
    EXPECT_EQ(initialize[QStringLiteral("id")]->intValue(), 1);
    // Compares the whole object, so an additional member in the params or in the client info would
    // fail too.
    EXPECT_EQ(*initialize[QStringLiteral("params")],
              (JSONValue(JSONValue::Object{
                  {QStringLiteral("protocolVersion"), "2025-06-18"},
                  {QStringLiteral("capabilities"), JSONValue::Object{}},
                  {QStringLiteral("clientInfo"),
                   JSONValue::Object{{QStringLiteral("name"), "Quorvel"}, {QStringLiteral("version"), "3.0"}}}})));
    EXPECT_EQ(methodOf(sent[1]), "notifications/initialized");
    // A notification has no id, since no answer to it is expected, and it uses up no number
    // either. That is why the listing below has id 2 and the next number is 3.
    EXPECT_FALSE(bodyOf(sent[1])[QStringLiteral("id")]);
    EXPECT_FALSE(bodyOf(sent[1])[QStringLiteral("params")]);
    EXPECT_EQ(methodOf(sent[2]), "tools/list");
    EXPECT_EQ(bodyOf(sent[2])[QStringLiteral("id")]->intValue(), 2);
    EXPECT_EQ(mcp->nextID(), 3);

    // The version goes along only once the handshake agreed on it.
    EXPECT_FALSE(sent[0].headers.value("MCP-Protocol-Version"));
    // Both messages after the initialize answer carry the version, the notification included.
    EXPECT_EQ(sent[1].headers.value("MCP-Protocol-Version"), "2025-06-18");
    EXPECT_EQ(sent[2].headers.value("MCP-Protocol-Version"), "2025-06-18");
    for (const MCPTransportRequest& request : sent) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.timeout, 60s);
        EXPECT_EQ(request.headers.value("Content-Type"), "application/json");
        // The client has to announce both forms, because a server may answer a POST with plain
        // JSON or with an event stream.
        EXPECT_EQ(request.headers.value("Accept"), "application/json, text/event-stream");
        EXPECT_EQ(request.headers.value("Authorization"), "Bearer " + fixture::kKey.toUtf8());
    }

    // A later call sends no second handshake.
    const MCPServerInfo info = mcp->initialize();
    // These values come from the first handshake: the count of four below is three messages from
    // before plus the ping, which leaves none for this initialize().
    EXPECT_EQ(info, (MCPServerInfo{"kelvast", "1.4.0", "2025-06-18", QStringLiteral("Hinweise für Assistenten.")}));
    mcp->ping();
    EXPECT_EQ(transport->requests().size(), 4u);
    EXPECT_EQ(methodOf(transport->requests().back()), "ping");
}

TEST_F(MCPClientWithOurServer, ToolResultsAreReturnedAlsoWhenTheToolFailed)
{
    auto mcp = client();
    const MCPToolResult found = mcp->callTool(QStringLiteral("suche"), JSONObject{{QStringLiteral("text"), "Berg"}});
    // The fixture's tool echoes its arguments, so the text also shows that they reached the server
    // as sent.
    EXPECT_EQ(found, (MCPToolResult{{MCPContent::text(QStringLiteral("gefunden: {\"text\":\"Berg\"}"))}, false}));

    const MCPToolResult failed = mcp->callTool(QStringLiteral("kaputt"), {});
    // A tool that fails is still an answered request: the flag and the text arrive as a result,
    // and nothing is thrown.
    EXPECT_TRUE(failed.isError);
    ASSERT_EQ(failed.content.size(), 1);
    EXPECT_EQ(failed.content[0], MCPContent::text(QStringLiteral("Die Bibliothek ist nicht verbunden.")));
    // Empty arguments still go as an object.
    EXPECT_EQ(*bodyOf(transport->requests().back())[QStringLiteral("params")],
              JSONValue(JSONValue::Object{{QStringLiteral("name"), "kaputt"},
                                          {QStringLiteral("arguments"), JSONValue::Object{}}}));
}

TEST_F(MCPClientWithOurServer, AWrongOrMissingKeyIsRefused)
{
    // The case without a key has to come last, because the check after the loop looks at the last
    // request sent.
    for (const std::optional<QString>& token :
         {std::optional<QString>(QStringLiteral("falsch")), std::optional<QString>()}) {
        auto mcp = client(token);
        try {
            mcp->listTools();
            // Without this line a listing that went through would leave the test green, as the
            // checks below sit in the handler.
            ADD_FAILURE() << "listed without the right key";
        } catch (const MCPClientError& error) {
            // The refusal already meets the initialize request, and the caller of listTools() sees
            // it as the HTTP error with its status.
            EXPECT_EQ(error, MCPClientError::http(401));
            EXPECT_EQ(error.message(), "Zugangsschlüssel abgelehnt (HTTP 401)");
        }
    }
    // Without a key no Authorization field goes out at all.
    EXPECT_FALSE(transport->requests().back().headers.value("Authorization"));
}

TEST_F(MCPClientWithOurServer, ConcurrentFirstCallsShareOneHandshake)
{
    auto mcp = client();
    // The handshake is held up so that the second caller comes while it
    // runs: a pause of the scenario, not a wait for the server. A caller held
    // up longer still finds one handshake, only one already done.
    transport->holdUp("initialize", 300ms);
    // Each thread writes a list of its own. `second` is read only after join(), which makes the
    // other thread's write visible here.
    QStringList first, second;
    std::thread other([&] { second = namesOf(mcp->listTools()); });
    first = namesOf(mcp->listTools());
    other.join();

    EXPECT_EQ(first, (QStringList{"suche", "kaputt", "wirft"}));
    EXPECT_EQ(second, first);
    int handshakes = 0;
    QList<qint64> listIds;
    for (const MCPTransportRequest& request : transport->requests()) {
        if (methodOf(request) == "initialize")
            ++handshakes;
        // Collects the ids of the two listings, which may have gone out in either order.
        if (methodOf(request) == "tools/list")
            listIds.append(*bodyOf(request)[QStringLiteral("id")]->intValue());
    }
    EXPECT_EQ(handshakes, 1);
    // Which caller gets which number depends on the threads, so the ids are sorted first. One
    // handshake takes id 1 and leaves 2 and 3; a second handshake would take a further number.
    std::sort(listIds.begin(), listIds.end());
    EXPECT_EQ(listIds, (QList<qint64>{2, 3}));
}

// ---- Against a scripted server: what our server never sends ----------------

/// Answers "initialize" (the result below, the session id when set), the
/// notification with 202, and everything else with `answer`.
struct MCPClientScripted : ::testing::Test {
    // Comes before `mcp`, whose initializer asks it for the address. Members are built in this
    // order and destroyed in reverse, so the client goes before the transport and the server.
    LocalServer server;
    // The version differs on purpose from the 2025-06-18 that the client proposes, so a test can
    // tell which of the two is in use after the handshake.
    JSONValue initializeResult =
        JSONValue::Object{{QStringLiteral("protocolVersion"), "2025-03-26"},
                          {QStringLiteral("serverInfo"),
                           JSONValue::Object{{QStringLiteral("name"), "edits"}, {QStringLiteral("version"), "2.1"}}},
                          {QStringLiteral("instructions"), "Nur lokal."}};
    // Empty means that no session header is sent at all.
    std::string sessionID;
    std::vector<Answer> initializeAnswers; // before the normal one, in turn
    int notificationStatus = 202;
    // Has to be set by a test before anything beyond the handshake is sent, since calling an empty
    // std::function throws. Tests that stop within the handshake leave it unset.
    std::function<Answer(const JSONValue& message)> answer;

    // A plain transport is enough here, because the server keeps the log.
    std::shared_ptr<test::LoopbackTransport> transport = std::make_shared<test::LoopbackTransport>();
    // Bound to this server with a key. Tests that need several handshakes build further clients
    // over the same transport.
    MCPClient mcp{server.url("/mcp"), QStringLiteral("edits-key"), transport, QStringLiteral("Quorvel"),
                  QStringLiteral("3.0")};

    void SetUp() override
    {
        // The handler captures `this` and reads the members at each request, so a test can change
        // the script between two calls.
        server.handle("POST", "/mcp", [this](const LocalServer::Request& request) {
            const JSONValue message = JSONValue::parse(QByteArray::fromStdString(request.body));
            const QString method = message[QStringLiteral("method")]->stringValue().value_or(QString());
            if (method == "initialize") {
                // Each scripted answer serves one request and is then removed; once they are used
                // up the normal answer follows. This is how a first attempt fails and the second
                // succeeds.
                if (!initializeAnswers.empty()) {
                    Answer first = initializeAnswers.front();
                    initializeAnswers.erase(initializeAnswers.begin());
                    return first;
                }
                // Sends back the id of the request, as the client accepts an answer under its own
                // number only.
                Answer reply = json(JSONValue::Object{{QStringLiteral("jsonrpc"), "2.0"},
                                                      {QStringLiteral("id"), *message[QStringLiteral("id")]},
                                                      {QStringLiteral("result"), initializeResult}});
                if (!sessionID.empty())
                    reply.header("Mcp-Session-Id", sessionID);
                return reply;
            }
            if (method == "notifications/initialized")
                return Answer::text(notificationStatus, "");
            return answer(message);
        });
    }

    static Answer json(const JSONValue& value)
    {
        return Answer::text(200, value.write().toStdString()).header("Content-Type", "application/json");
    }
    static Answer events(std::string body, std::string contentType = "text/event-stream")
    {
        return Answer::text(200, std::move(body)).header("Content-Type", std::move(contentType));
    }
    // Reads the server's log in the order of arrival, handshake messages included.
    std::vector<QString> methodsSent() const
    {
        std::vector<QString> methods;
        for (const auto& request : server.requests())
            methods.push_back(JSONValue::parse(QByteArray::fromStdString(request.body))[QStringLiteral("method")]
                                  ->stringValue()
                                  .value_or(QString()));
        return methods;
    }
};

// Turns each "\n" into "\r\n" and copies the other characters, so "a\n\n" becomes "a\r\n\r\n". It
// expects text without "\r", which it would leave in place in addition.
std::string crlf(std::string text)
{
    std::string result;
    for (char c : text)
        result += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return result;
}

// The 2 is the id of the first call after a handshake, so this body fits only the first listing of
// a new client.
const char* const kToolsOfTwo =
    R"({"jsonrpc":"2.0","id":2,"result":{"tools":[{"name":"import_media","inputSchema":{"type":"object"}}]}})";

TEST_F(MCPClientScripted, EventStreamsAreSplitIntoEvents)
{
    // One JSON text over two data lines of a single event. The client has to join them; the break
    // falls after a comma, where JSON allows white space, so the joined text still parses.
    const std::string split = R"({"jsonrpc":"2.0","id":2,)"
                              "\ndata: "
                              R"("result":{"tools":[{"name":"import_media","inputSchema":{"type":"object"}}]}})";
    // Well formed but under id 99. If the client took the first result it met, the listing would
    // return "falsch" instead of "import_media".
    const std::string other = R"({"jsonrpc":"2.0","id":99,"result":{"tools":[{"name":"falsch","inputSchema":{}}]}})";
    const std::string note = R"({"jsonrpc":"2.0","method":"notifications/message","params":{}})";
    // One way to deliver the same single tool; an empty content type means that the header is left
    // out.
    struct Case {
        const char* what;
        std::string body;
        std::string contentType;
    };
    // Two breaks in a row end an event, whichever characters they are: "\r\r" in the case with CR,
    // and there also a form feed followed by the UTF-8 bytes of U+2028. The case without an empty
    // line shows that the end of the body closes an event as well.
    const std::vector<Case> cases = {
        {"comment, event name, data over two lines", ": kommentar\nevent: message\nid: 7\ndata: " + split + "\n\n",
         "text/event-stream"},
        {"data without a blank after the colon", std::string("data:") + kToolsOfTwo + "\n\n", "text/event-stream"},
        {"last event without an empty line", "event: message\ndata: " + std::string(kToolsOfTwo), "text/event-stream"},
        {"another id and a notification first",
         "data: " + other + "\n\ndata: " + note + "\n\ndata: " + kToolsOfTwo + "\n\n", "text/event-stream"},
        {"media type in capitals with parameters", "data: " + std::string(kToolsOfTwo) + "\n\n",
         "Text/Event-Stream; charset=utf-8"},
        {"CR LF line breaks", crlf(": kommentar\nevent: message\ndata: " + split + "\n\n"), "text/event-stream"},
        {"CR, form feed and line separator as breaks",
         "data: " + other + "\r\rdata: " + std::string(kToolsOfTwo) + "\f\xE2\x80\xA8", "text/event-stream"},
        {"a plain JSON body", kToolsOfTwo, "application/json"},
        {"a body without content type", kToolsOfTwo, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new client for each case, so that the listing has id 2 again. With one client the
        // second case would ask under id 3 and never find its answer.
        MCPClient fresh(server.url("/mcp"), std::nullopt, transport, QStringLiteral("Quorvel"), QStringLiteral("3.0"));
        // Refers to the current case and is replaced in the next round, before the next request is
        // made.
        answer = [&](const JSONValue&) {
            Answer reply = Answer::text(200, c.body);
            if (!c.contentType.empty())
                reply.header("Content-Type", c.contentType);
            return reply;
        };
        EXPECT_EQ(namesOf(fresh.listTools()), QStringList{"import_media"});
    }
}

TEST_F(MCPClientScripted, OnlyAnAnswerToTheRequestsOwnIdCounts)
{
    // The ways a listing can end. Each branch below compares its own value with the expected one,
    // so a case that ends in the wrong branch fails.
    enum class Outcome { tools, noResponse, serverError };
    struct Case {
        const char* what;
        const char* body;
        Outcome outcome;
    };
    // Apart from "a result beside an error" the bodies lack something the client needs. The id "2"
    // is a string and does not match the number 2, a null result counts as none, and an error
    // under the right id is raised as such. Where both members stand, the result wins.
    const std::vector<Case> cases = {
        {"the id as text", R"({"jsonrpc":"2.0","id":"2","result":{"tools":[]}})", Outcome::noResponse},
        {"a null result", R"({"jsonrpc":"2.0","id":2,"result":null})", Outcome::noResponse},
        {"neither result nor error", R"({"jsonrpc":"2.0","id":2})", Outcome::noResponse},
        {"no id", R"({"jsonrpc":"2.0","result":{"tools":[]}})", Outcome::noResponse},
        {"not JSON", "<html>Fehler</html>", Outcome::noResponse},
        {"an error", R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Unbekannt"}})", Outcome::serverError},
        {"a result beside an error",
         R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Unbekannt"},"result":{"tools":[{"name":"import_media","inputSchema":{}}]}})",
         Outcome::tools},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MCPClient fresh(server.url("/mcp"), std::nullopt, transport, QStringLiteral("Quorvel"), QStringLiteral("3.0"));
        answer = [&](const JSONValue&) { return Answer::text(200, c.body).header("Content-Type", "application/json"); };
        try {
            const QStringList names = namesOf(fresh.listTools());
            EXPECT_EQ(c.outcome, Outcome::tools);
            EXPECT_EQ(names, QStringList{"import_media"});
        } catch (const MCPClientError& error) {
            EXPECT_EQ(c.outcome, Outcome::noResponse);
            // A body that is not JSON ends here too: for the caller there is no difference between
            // an unreadable answer and one meant for another request.
            EXPECT_EQ(error, MCPClientError::noResponse());
        } catch (const JSONRPCError& error) {
            EXPECT_EQ(c.outcome, Outcome::serverError);
            // Code and message of the server come through unchanged, in a type other than that of
            // the client's own errors.
            EXPECT_EQ(error, JSONRPCError(-32601, QStringLiteral("Unbekannt")));
        }
    }
}

TEST_F(MCPClientScripted, TheSessionIdAndVersionGoWithEveryLaterMessage)
{
    // Set before the first call, since the header goes with the answer to initialize.
    sessionID = "sitzung-7";
    // An empty object is enough for both calls that follow: ping needs no content, and a listing
    // without "tools" is an empty one.
    answer = [](const JSONValue& message) {
        return json(JSONValue::Object{{QStringLiteral("jsonrpc"), "2.0"},
                                      {QStringLiteral("id"), *message[QStringLiteral("id")]},
                                      {QStringLiteral("result"), JSONValue::Object{}}});
    };
    const MCPServerInfo info = mcp.initialize();
    EXPECT_EQ(info, (MCPServerInfo{"edits", "2.1", "2025-03-26", QStringLiteral("Nur lokal.")}));
    mcp.ping();
    EXPECT_TRUE(mcp.listTools().isEmpty());
    EXPECT_EQ(mcp.sessionID(), QStringLiteral("sitzung-7"));

    const auto sent = server.requests();
    // In order: initialize, the notification, ping and tools/list.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_FALSE(sent[0].hasHeader("Mcp-Session-Id"));
    EXPECT_FALSE(sent[0].hasHeader("MCP-Protocol-Version"));
    // Starts at 1, because the first request goes out before the server has named a session or a
    // version.
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].header("Mcp-Session-Id"), "sitzung-7");
        // The version the server answered with, not the newer one the client proposed.
        EXPECT_EQ(sent[i].header("MCP-Protocol-Version"), "2025-03-26");
        EXPECT_EQ(sent[i].header("Authorization"), "Bearer edits-key");
    }
}

TEST_F(MCPClientScripted, AnInitializeResultWithoutVersionOrServerInfo)
{
    // The version is a number instead of a string, and server info and instructions are missing
    // altogether.
    initializeResult = JSONValue::Object{{QStringLiteral("capabilities"), JSONValue::Object{}},
                                         {QStringLiteral("protocolVersion"), 7}};
    const MCPServerInfo info = mcp.initialize();
    // None of this fails the handshake. Name and version become empty strings, missing
    // instructions stay empty, and the unreadable version is replaced by the one the client
    // proposed.
    EXPECT_EQ(info, (MCPServerInfo{"", "", "2025-06-18", std::nullopt}));
    EXPECT_EQ(mcp.negotiatedVersion(), QStringLiteral("2025-06-18"));
    EXPECT_FALSE(mcp.sessionID());
}

TEST_F(MCPClientScripted, StatusesOutsideTwoHundredFailTheMessage)
{
    struct Case {
        int status;
        const char* sentence;
    };
    // 401 and 403 have sentences of their own, others share the general one. The 302 is not
    // followed but counts as a failure like the 500.
    const std::vector<Case> cases = {{401, "Zugangsschlüssel abgelehnt (HTTP 401)"},
                                     {403, "Zugriff verweigert (HTTP 403)"},
                                     {500, "Der Server antwortet mit HTTP 500"},
                                     {302, "Der Server antwortet mit HTTP 302"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // For the notification too, though its body is never read.
        notificationStatus = c.status;
        // The handshake gets its normal 200 for initialize and fails at the second message, so the
        // error comes from the notification. No script for later messages is needed, as none is
        // reached.
        MCPClient fresh(server.url("/mcp"), std::nullopt, transport, QStringLiteral("Quorvel"), QStringLiteral("3.0"));
        try {
            fresh.initialize();
            ADD_FAILURE() << "the handshake succeeded";
        } catch (const MCPClientError& error) {
            EXPECT_EQ(error, MCPClientError::http(c.status));
            EXPECT_EQ(error.message(), QString::fromUtf8(c.sentence));
        }
    }
}

TEST_F(MCPClientScripted, AFailedHandshakeIsTriedAgain)
{
    // One 503 for the first attempt; the second gets the normal answer.
    initializeAnswers = {Answer::text(503, "")};
    answer = [](const JSONValue& message) {
        return json(JSONValue::Object{{QStringLiteral("jsonrpc"), "2.0"},
                                      {QStringLiteral("id"), *message[QStringLiteral("id")]},
                                      {QStringLiteral("result"), JSONValue::Object{}}});
    };
    // The error of the handshake reaches the caller of ping(), and the ping itself is not sent.
    EXPECT_THROW(mcp.ping(), MCPClientError);
    mcp.ping();
    // The first initialize failed, so neither a notification nor a ping follows it. The second
    // call starts the handshake from the beginning instead of keeping the failure.
    EXPECT_EQ(methodsSent(), (std::vector<QString>{"initialize", "initialize", "notifications/initialized", "ping"}));
    EXPECT_EQ(mcp.initialize().name, "edits");
    // Still four: the initialize() just before was answered from the session already open.
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(MCPClientScripted, ToolPagesFollowTheCursor)
{
    // Records what the client asks for, page by page; std::nullopt is the request for the first
    // page.
    std::vector<std::optional<QString>> cursorsSent;
    answer = [&](const JSONValue& message) {
        const JSONValue* params = message[QStringLiteral("params")];
        // The first request may come without params, and then there is no cursor to read.
        const std::optional<QString> cursor =
            params ? (*params)[QStringLiteral("cursor")]->stringValue() : std::optional<QString>();
        cursorsSent.push_back(cursor);
        JSONValue::Object page;
        if (!cursor) {
            page = {{QStringLiteral("tools"),
                     JSONValue::Array{JSONValue::Object{{QStringLiteral("name"), "a"},
                                                        {QStringLiteral("inputSchema"), JSONValue::Object{}}}}},
                    {QStringLiteral("nextCursor"), "seite-2"}};
        } else if (*cursor == "seite-2") {
            // A page without tools must not end the listing; what counts is whether a next cursor
            // is named.
            page = {{QStringLiteral("nextCursor"), "seite-3"}}; // no tools, yet more pages
        } else {
            // The last page names its cursor as null, which ends the listing just as a missing one
            // would.
            page = {{QStringLiteral("tools"),
                     JSONValue::Array{JSONValue::Object{{QStringLiteral("name"), "b"},
                                                        {QStringLiteral("inputSchema"), JSONValue::Object{}}}}},
                    {QStringLiteral("nextCursor"), nullptr}};
        }
        return json(JSONValue::Object{{QStringLiteral("jsonrpc"), "2.0"},
                                      {QStringLiteral("id"), *message[QStringLiteral("id")]},
                                      {QStringLiteral("result"), page}});
    };
    // Tools of the first and third page in order, with nothing from the empty page between them.
    EXPECT_EQ(namesOf(mcp.listTools()), (QStringList{"a", "b"}));
    EXPECT_EQ(
        cursorsSent,
        (std::vector<std::optional<QString>>{std::nullopt, QStringLiteral("seite-2"), QStringLiteral("seite-3")}));
}

TEST_F(MCPClientScripted, AListingThatNeverEndsIsRefused)
{
    // `cursor` gives the next cursor for a page counted from 1, and `pagesAsked` the number of
    // listing requests after which the client gives up.
    struct Case {
        const char* what;
        std::function<QString(int page)> cursor;
        std::size_t pagesAsked;
    };
    // The repeated cursor comes back with page 2, hence 2 requests. The alternating ones are c1,
    // c0 and c1 again, so the third page shows the loop and not merely a comparison with the
    // previous cursor. Cursors that never repeat are stopped by maximumToolPages alone.
    const std::vector<Case> cases = {
        {"a repeated cursor", [](int) { return QStringLiteral("immer-dieselbe"); }, 2},
        {"two cursors in turn", [](int page) { return QStringLiteral("c%1").arg(page % 2); }, 3},
        {"a new cursor on every page", [](int page) { return QStringLiteral("c%1").arg(page); },
         std::size_t(MCPClient::maximumToolPages)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int page = 0;
        answer = [&](const JSONValue& message) {
            // Counted before use, so the first page gets number 1; the counter starts again with
            // each case.
            ++page;
            return json(JSONValue::Object{{QStringLiteral("jsonrpc"), "2.0"},
                                          {QStringLiteral("id"), *message[QStringLiteral("id")]},
                                          {QStringLiteral("result"),
                                           JSONValue::Object{{QStringLiteral("tools"), JSONValue::Array{}},
                                                             {QStringLiteral("nextCursor"), c.cursor(page)}}}});
        };
        MCPClient fresh(server.url("/mcp"), std::nullopt, transport, QStringLiteral("Quorvel"), QStringLiteral("3.0"));
        // The server and its log are shared by the cases. Without clearing, the count below would
        // include the requests of the cases before.
        server.clearLog();
        try {
            fresh.listTools();
            ADD_FAILURE() << "the listing ended";
        } catch (const MCPClientError& error) {
            // What was read up to then is dropped: the caller gets the error and no partial list.
            EXPECT_EQ(error, MCPClientError::invalidResponse());
            EXPECT_EQ(error.message(), "Die Antwort des Servers ist unlesbar");
        }
        EXPECT_EQ(server.requests("POST", "/mcp").size(), c.pagesAsked + 2); // and the handshake's two
    }
}

TEST_F(MCPClientScripted, AResultThatIsNoObjectEndsTheListing)
{
    answer = [](const JSONValue& message) {
        return json(JSONValue::Object{{QStringLiteral("jsonrpc"), "2.0"},
                                      {QStringLiteral("id"), *message[QStringLiteral("id")]},
                                      {QStringLiteral("result"), JSONValue::Array{"a"}}});
    };
    // Nothing can be read from an array, neither tools nor a cursor, so the listing ends empty and
    // without an error.
    EXPECT_TRUE(mcp.listTools().isEmpty());
    // Tools that do not read as definitions are the reader's error.
    answer = [](const JSONValue& message) {
        return json(JSONValue::Object{
            {QStringLiteral("jsonrpc"), "2.0"},
            {QStringLiteral("id"), *message[QStringLiteral("id")]},
            {QStringLiteral("result"), JSONValue::Object{{QStringLiteral("tools"), JSONValue::Array{7}}}}});
    };
    // A list of tools that holds the number 7 is a different matter: the error of the JSON reader
    // passes through listTools() and is not turned into an MCPClientError. The same client is used
    // again, which works because the script copies the id from each request.
    EXPECT_THROW(mcp.listTools(), DecodingError);
}

TEST(MCPClientError, SentencesAndEquality)
{
    // A status without a sentence of its own, so the number is put into the general one.
    EXPECT_EQ(MCPClientError::http(418).message(), "Der Server antwortet mit HTTP 418");
    EXPECT_EQ(MCPClientError::noResponse().message(), "Der Server hat nicht auf die Anfrage geantwortet");
    EXPECT_EQ(MCPClientError::http(500), MCPClientError::http(500));
    // Equality takes in the status, not just the kind of error, which the tests above rely on when
    // they compare with http(401).
    EXPECT_FALSE(MCPClientError::http(500) == MCPClientError::http(501));
    EXPECT_FALSE(MCPClientError::noResponse() == MCPClientError::invalidResponse());
}

} // namespace detail_MCPClientTest
} // namespace kelvast
