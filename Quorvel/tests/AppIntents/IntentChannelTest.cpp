/*
 * Exercises how outside requests reach the running program: entities and their search, the intent
 * channel itself, and the same channel behind a local socket. A request is one JSON line; the
 * channel waits for a model, resolves names to entities, runs the registered action and answers
 * with a reply. The channel tests call IntentChannel::handle() directly, while the socket tests
 * send the line from a second thread because the server answers on the test's own thread.
 * Registered intents outlive a single test, so the fixture clears them before and after each one.
 */
#include "Quorvel/AppIntents/IntentChannel.h"
#include "Quorvel/AppIntents/IntentEntities.h"
#include "Quorvel/KelvastApp/SingleInstance.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "platform/UserAccount.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QLocalSocket>
#include <QPromise>
#include <QSignalSpy>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace quorvel::testing {

namespace detail_intentchanneltest {

using kelvast::Json;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;

// Due dates are worded in a given zone; a fixed one keeps the expected weekday and day independent
// of the machine.
const QTimeZone intentTestBerlin("Europe/Berlin");

// Builds a trip with `photos` made-up files named 0.jpg, 1.jpg and so on below its folder. The
// entity's detail text comes from their number and the year.
kelvast::Trip intentTrip(const QString& folder, const QString& title, std::optional<int> year, int photos)
{
    kelvast::Trip trip;
    trip.folder = folder;
    trip.title = title;
    trip.year = year;
    for (int i = 0; i < photos; ++i)
        trip.photos.append(sidebarFile(folder + QStringLiteral("/%1.jpg").arg(i)));
    return trip;
}

// The id is new on every call, so tests that look an assignment up have to keep the object or its
// id. The creation time is fixed.
Assignment intentAssignment(const QString& title, AssignmentFormat format, AssignmentStatus status,
                            std::optional<QDateTime> due = std::nullopt)
{
    Assignment made;
    made.id = QUuid::createUuid();
    made.title = title;
    made.format = format;
    made.status = status;
    made.due = due;
    made.created = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    return made;
}

/// Sends one line from another thread (the server answers on this one)
/// and reads until the server closes; what came back.
QByteArray intentExchange(const QString& path, const QByteArray& line, int waitMs = 20000)
{
    // The blocking waits must not run on the thread that serves the socket: the server could not
    // answer and both sides would wait. The values are captured by copy, so the task stays valid
    // even if the caller gives up first.
    QFuture<QByteArray> future = QtConcurrent::run([path, line, waitMs] {
        QLocalSocket socket;
        socket.connectToServer(path);
        // The text is no JSON, so a caller that expects a reply fails on it, and the failure
        // output tells where the exchange stopped.
        if (!socket.waitForConnected(5000))
            return QByteArray("not connected");
        socket.write(line);
        socket.waitForBytesWritten(5000);
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        // Ends when the server closes the connection or after `waitMs`. Waiting in steps of 200 ms
        // lets the loop look at both conditions again even if nothing arrives.
        while (socket.state() == QLocalSocket::ConnectedState && clock.elapsed() < waitMs) {
            socket.waitForReadyRead(200);
            answer += socket.readAll();
        }
        // Bytes that came together with the disconnect are still in the buffer after the loop has
        // ended.
        answer += socket.readAll();
        return answer;
    });
    // Runs this thread's event loop, so the server can work meanwhile. The extra 10000 ms cover
    // the 5000 for connecting and the 5000 for writing that the task may use before its own clock
    // starts.
    kelvast::testing::waitFor([&] { return future.isFinished(); }, waitMs + 10000);
    // result() on an unfinished future would block this thread, so an unfinished exchange is
    // reported as text instead.
    return future.isFinished() ? future.result() : QByteArray("still waiting");
}

Json intentReplyJson(const QByteArray& answer)
{
    // A reply ends with a newline: for {"ok":true} it is found at index 11 and the first 11 bytes
    // are parsed. Without a newline the whole answer is taken.
    const qsizetype end = answer.indexOf('\n');
    const QByteArray line = end < 0 ? answer : answer.left(end);
    // The last argument turns exceptions off, so text that is no JSON gives a discarded value
    // instead of ending the test by a throw.
    return Json::parse(line.constData(), line.constData() + line.size(), nullptr, false);
}

QByteArray intentLine(const Json& request)
{
    // dump() without indentation gives one line and escapes newlines inside strings, so the added
    // '\n' is the only one and marks the end of the request.
    return QByteArray::fromStdString(request.dump()) + '\n';
}

} // namespace detail_intentchanneltest

using namespace detail_intentchanneltest;

TEST(IntentEntitiesTest, DetailsOfTheEntities)
{
    struct TripCase {
        std::optional<int> year;
        int photos;
        const char* detail;
    };
    // Covers the singular „Eine Datei“, zero as a plural, the thousands dot in 1.234, and the
    // year, which with its separator disappears when there is none.
    const TripCase trips[] = {
        {std::nullopt, 1, "Eine Datei"},
        {2024, 0, "2024 · 0 Dateien"},
        {std::nullopt, 1234, "1.234 Dateien"},
        {2026, 2, "2026 · 2 Dateien"},
    };
    for (const TripCase& c : trips) {
        const AdventureEntity entity(
            intentTrip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), c.year, c.photos));
        EXPECT_EQ(entity.detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(entity.id, QStringLiteral("2026/Alpen"));
        EXPECT_EQ(entity.title, QStringLiteral("Alpen"));
    }

    // Friday, 3 October 2025 in Berlin.
    const QDateTime friday = QDateTime::fromString(QStringLiteral("2025-10-03T10:00:00Z"), Qt::ISODate);
    // 10:00 UTC on that day is 12:00 in Berlin, the same calendar day, hence „Fr., 3. Okt.“ in the
    // row with a due date.
    struct AssignmentCase {
        AssignmentFormat format;
        AssignmentStatus status;
        std::optional<QDateTime> due;
        const char* detail;
    };
    const AssignmentCase assignments[] = {
        {AssignmentFormat::reel, AssignmentStatus::idea, std::nullopt, "Reel · Idee"},
        {AssignmentFormat::reel, AssignmentStatus::idea, friday, "Reel · Idee · bis Fr., 3. Okt."},
        {AssignmentFormat::youtube, AssignmentStatus::review, std::nullopt, "YouTube-Video · Zur Abnahme"},
        {AssignmentFormat::delivery, AssignmentStatus::readyToPost, std::nullopt, "Kundenabgabe · Fertig"},
    };
    for (const AssignmentCase& c : assignments) {
        const Assignment assignment = intentAssignment(QStringLiteral("Gipfel"), c.format, c.status, c.due);
        // The zone is handed in because the due date is a moment in time; which day it falls on
        // depends on the zone.
        const AssignmentEntity entity(assignment, intentTestBerlin);
        EXPECT_EQ(entity.detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(entity.id, assignment.id);
    }

    EXPECT_EQ(AdventureEntity::typeName(), QStringLiteral("Abenteuer"));
    EXPECT_EQ(AssignmentEntity::typeName(), QStringLiteral("Auftrag"));
    EXPECT_EQ(CollectionEntity::typeName(), QStringLiteral("Sammlung"));
}

TEST(IntentEntitiesTest, FormatOptions)
{
    QStringList titles;
    for (const AssignmentFormatOption option : allAssignmentFormatOptions) {
        titles.append(title(option));
        // Three checks tie the option to its stored text: reading the text back gives the same
        // option, and the matching assignment format uses the identical text.
        EXPECT_EQ(assignmentFormatOptionFromString(toString(option)), option);
        EXPECT_EQ(kelvast::tasks::toString(assignmentFormat(option)), toString(option));
    }
    EXPECT_EQ(titles, (QStringList{"Reel", "Karussell", "Story", "Foto", "Kundenabgabe"}));
    // youtube is a valid assignment format but not among the options offered here. The next line
    // shows that this function takes the stored text only: „Reel“ with a capital is the title.
    EXPECT_EQ(assignmentFormatOptionFromString(QStringLiteral("youtube")), std::nullopt);
    EXPECT_EQ(assignmentFormatOptionFromString(QStringLiteral("Reel")), std::nullopt);
    struct Case {
        const char* text;
        std::optional<AssignmentFormatOption> option;
    };
    // The reader for typed text is more generous: it takes the stored text or the German title, in
    // any case and with spaces around it. Formats that are not offered and empty text give
    // nothing.
    const Case cases[] = {
        {"carousel", AssignmentFormatOption::carousel},
        {"Karussell", AssignmentFormatOption::carousel},
        {"KARUSSELL", AssignmentFormatOption::carousel},
        {" foto ", AssignmentFormatOption::photo},
        {"kundenabgabe", AssignmentFormatOption::delivery},
        {"youtube", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(assignmentFormatOptionFromText(QString::fromUtf8(c.text)), c.option) << c.text;
}

TEST(IntentEntitiesTest, QueriesKeepTheSourceOrder)
{
    // In the second and third trip the title differs from the folder's last component, so the
    // cases below can tell which of the two a search matched.
    const QList<kelvast::Trip> trips{
        intentTrip(QStringLiteral("2026/München"), QStringLiteral("München"), 2026, 1),
        intentTrip(QStringLiteral("2026/Alpen"), QStringLiteral("Sommer in den Bergen"), 2026, 2),
        intentTrip(QStringLiteral("2025/Straße"), QStringLiteral("Küste"), 2025, 3),
    };
    const QList<AdventureEntity> suggested = AdventureQuery::suggestedEntities(trips);
    ASSERT_EQ(suggested.size(), 3);
    // Reduces a result to its ids in order, so that a comparison covers content and sequence at
    // once.
    const auto ids = [](const QList<AdventureEntity>& entities) {
        QStringList found;
        for (const AdventureEntity& entity : entities)
            found.append(entity.id);
        return found;
    };
    // Reversed identifiers, one twice, one unknown: library order, each once.
    EXPECT_EQ(ids(AdventureQuery::entities(
                  suggested, QStringList{"2025/Straße", "nirgends", "2026/Alpen", "2025/Straße", "2026/München"})),
              (QStringList{"2026/München", "2026/Alpen", "2025/Straße"}));
    // Every search must give its hits in the order of the source list, as „2026“ with its two
    // results shows. „Bergen“ is found in the middle of a title.
    struct Case {
        const char* matching;
        QStringList found;
    };
    const Case cases[] = {
        {"alpen", {"2026/Alpen"}}, // the folder's last component, lower case
        {"munchen", {"2026/München"}}, // without the mark
        {"MÜNCHEN", {"2026/München"}}, {"strasse", {"2025/Straße"}}, // full folding
        {"KÜSTE", {"2025/Straße"}},    {"2026", {"2026/München", "2026/Alpen"}},
        {"Bergen", {"2026/Alpen"}},    {"Paris", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(AdventureQuery::entities(suggested, QString::fromUtf8(c.matching))), c.found) << c.matching;

    // A posted assignment is neither offered nor found.
    const Assignment open =
        intentAssignment(QStringLiteral("Gipfel-Reel"), AssignmentFormat::reel, AssignmentStatus::planned);
    const Assignment posted =
        intentAssignment(QStringLiteral("Gipfel-Post"), AssignmentFormat::photo, AssignmentStatus::posted);
    // The posted assignment comes first in the board, so an offer that simply took the first entry
    // would fail.
    const kelvast::tasks::AssignmentBoard board({posted, open}, {}, false);
    const QList<AssignmentEntity> offered = AssignmentQuery::suggestedEntities(board, intentTestBerlin);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.first().id, open.id);
    // Searches run over the offered list and not over the board, so even the exact id of the
    // posted assignment finds nothing.
    EXPECT_TRUE(AssignmentQuery::entities(offered, QList<QUuid>{posted.id}).isEmpty());
    EXPECT_TRUE(AssignmentQuery::entities(offered, QStringLiteral("Post")).isEmpty());
    EXPECT_EQ(AssignmentQuery::entities(offered, QStringLiteral("gipfel")).size(), 1);

    kelvast::SmartCollectionList list;
    list.collections = {{QUuid::createUuid(), QStringLiteral("Beste Fotos"), {}},
                        {QUuid::createUuid(), QStringLiteral("Drohne"), {}}};
    const QList<CollectionEntity> collections = CollectionQuery::suggestedEntities(list);
    ASSERT_EQ(collections.size(), 2);
    // The ids are given in reverse, and the result still equals the full list in its own order.
    EXPECT_EQ(CollectionQuery::entities(collections, QList<QUuid>{list.collections[1].id, list.collections[0].id}),
              collections);
    EXPECT_EQ(CollectionQuery::entities(collections, QStringLiteral("drohne")),
              QList<CollectionEntity>{collections[1]});
}

// Supplies a model with two trips, one open and one posted assignment, one smart collection and
// one manual one. The tests' expected replies are built on exactly this content.
class IntentChannelTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the services below already ask for a path in its
        // temporary folder.
        AppCoreTest::SetUp();
        // Registrations are reached through static functions and belong to no test object; an
        // intent left by an earlier test would still be answered.
        IntentChannel::clearRegistrations();
        services = std::make_unique<SidebarServices>(tempPath(QStringLiteral("support/arrangement.json")));
        // The model gets a bare pointer to the services, so they have to be created before it and
        // live longer.
        model = std::make_unique<AppModel>(services.get());
        // Lets events queued during construction run before the test's own content is set.
        QCoreApplication::processEvents();
        services->library->setTrips({intentTrip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 2026, 2),
                                     intentTrip(QStringLiteral("2025/Küste"), QStringLiteral("Küste"), 2025, 1)});
        const Assignment open =
            intentAssignment(QStringLiteral("Gipfel"), AssignmentFormat::reel, AssignmentStatus::idea);
        const Assignment posted =
            intentAssignment(QStringLiteral("Schon draußen"), AssignmentFormat::photo, AssignmentStatus::posted);
        model->assignments().setEntries(
            {AssignmentEntry{AssignmentScope::solo(), open}, AssignmentEntry{AssignmentScope::solo(), posted}});
        // Kept because the id is random and EntitiesOfTheRunningModel has to find this assignment
        // in the reply.
        openAssignment = open.id;
        // The stores read the shared support folder: start without the
        // collections of earlier tests.
        for (const kelvast::SmartCollection& earlier : model->collections().list().collections)
            model->collections().remove(earlier.id);
        smart = {QUuid::createUuid(), QStringLiteral("Beste Fotos"), {}};
        model->collections().upsert(smart);
        // A manual collection next to the smart one. It must not show up as an entity nor be
        // accepted as a target.
        model->folders().create(QStringLiteral("Handverlesen"), std::nullopt);
    }
    void TearDown() override
    {
        IntentChannel::clearRegistrations();
        // Later tests read the same support folder: end without this one's collection.
        model->collections().remove(smart.id);
        // Model before services, the reverse of SetUp(), because the model still points to them.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }

    /// Runs a request through the channel with the wait given.
    std::optional<IntentReply> ask(const Json& request,
                                   IntentChannel::ModelWait wait = IntentChannel::ModelWait::standard())
    {
        // Shared with the callback: if the wait below runs out, a late reply still writes into
        // living memory instead of a dead stack variable.
        auto reply = std::make_shared<std::optional<IntentReply>>();
        IntentChannel::handle(
            request, QCoreApplication::instance(), [reply](IntentReply answer) { *reply = answer; }, std::move(wait));
        // The reply may come at once or many event loop turns later. If it never comes, the
        // returned optional is empty, which is why the tests assert it before reading it.
        waitFor([&] { return reply->has_value(); });
        return *reply;
    }

    /// A wait whose ticks are 1 ms timers and whose model shows up at the
    /// read `appearsAt` (never for 0); counts the reads.
    IntentChannel::ModelWait countedWait(int appearsAt, std::shared_ptr<int> reads)
    {
        IntentChannel::ModelWait wait = IntentChannel::ModelWait::standard();
        AppModel* running = model.get();
        wait.current = [reads, appearsAt, running]() -> AppModel* {
            ++*reads;
            // With appearsAt 21 the reads 1 to 20 give null and read 21 gives the model; with 0
            // the first condition fails each time and the model never appears.
            return appearsAt > 0 && *reads >= appearsAt ? running : nullptr;
        };
        // Ticks pass through the event loop like the real ones but take 1 ms, so even a wait that
        // runs to its limit ends quickly.
        wait.tick = [](QObject* context, std::function<void()> next) {
            QTimer::singleShot(1, context, std::move(next));
        };
        return wait;
    }

    std::unique_ptr<SidebarServices> services;
    std::unique_ptr<AppModel> model;
    QUuid openAssignment;
    kelvast::SmartCollection smart;
};

TEST_F(IntentChannelTest, TheWaitForTheModel)
{
    // Reused for all three waits, so the replies differ only by when the model was there.
    const Json request = {{"kind", "entities"}, {"type", "adventure"}};
    const std::optional<IntentReply> atOnce = ask(request);
    ASSERT_TRUE(atOnce);
    ASSERT_TRUE(atOnce->ok) << atOnce->message.toStdString();
    ASSERT_EQ(atOnce->value.size(), 2u);

    // The model shows up after 20 ticks: the same answer, and another timer
    // kept firing during the wait.
    int otherTicks = 0;
    // A timer with interval 0 fires on each turn of the event loop. If the channel blocked the
    // thread while waiting, its count would stay at 0.
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&otherTicks] { ++otherTicks; });
    other.start(0);
    auto reads = std::make_shared<int>(0);
    // The first read happens before any tick, so 20 ticks lead to read 21.
    const std::optional<IntentReply> later = ask(request, countedWait(21, reads));
    other.stop();
    ASSERT_TRUE(later);
    EXPECT_EQ(*later, *atOnce);
    EXPECT_EQ(*reads, 21);
    EXPECT_GT(otherTicks, 0);

    // None within 50 reads: the sentence, after exactly 50 reads.
    auto none = std::make_shared<int>(0);
    // Not ready is no mistake of the caller, so the reply carries a sentence to show but no usage
    // mark.
    const std::optional<IntentReply> gaveUp = ask(request, countedWait(0, none));
    ASSERT_TRUE(gaveUp);
    EXPECT_FALSE(gaveUp->ok);
    EXPECT_FALSE(gaveUp->usage);
    EXPECT_EQ(gaveUp->message, QStringLiteral("Quorvel startet noch. Versuch es gleich noch einmal."));
    EXPECT_EQ(*none, 50);

    // The future form of the wait ends in the error with that sentence.
    auto direct = std::make_shared<int>(0);
    // The same wait without a request around it: the failure arrives as an exception in the
    // future.
    QFuture<AppModel*> waited = IntentChannel::awaitModel(QCoreApplication::instance(), countedWait(0, direct));
    EXPECT_EQ(futureError(waited), KelvastIntentError::notRunning());
}

TEST_F(IntentChannelTest, EntitiesOfTheRunningModel)
{
    const std::optional<IntentReply> adventures = ask({{"kind", "entities"}, {"type", "adventure"}});
    ASSERT_TRUE(adventures && adventures->ok);
    // Compared as a whole array: order, field names and detail texts all belong to what a client
    // relies on.
    EXPECT_EQ(adventures->value, Json::parse(R"([{"id":"2026/Alpen","title":"Alpen","detail":"2026 · 2 Dateien"},
                                                  {"id":"2025/Küste","title":"Küste","detail":"2025 · Eine Datei"}])"));
    // Typed without the umlaut; the search folds marks, so „kuste“ finds „Küste“.
    const std::optional<IntentReply> matching =
        ask({{"kind", "entities"}, {"type", "adventure"}, {"matching", "kuste"}});
    ASSERT_TRUE(matching && matching->ok);
    ASSERT_EQ(matching->value.size(), 1u);
    EXPECT_EQ(matching->value[0]["id"], "2025/Küste");

    // The posted assignment is not offered.
    const std::optional<IntentReply> assignments = ask({{"kind", "entities"}, {"type", "assignment"}});
    ASSERT_TRUE(assignments && assignments->ok);
    ASSERT_EQ(assignments->value.size(), 1u);
    EXPECT_EQ(assignments->value[0]["id"], kelvast::json::uuidText(openAssignment).toStdString());
    EXPECT_EQ(assignments->value[0]["detail"], "Reel · Idee");

    // Smart collections only: the manual one is no entity.
    const std::optional<IntentReply> collections = ask({{"kind", "entities"}, {"type", "collection"}});
    ASSERT_TRUE(collections && collections->ok);
    EXPECT_EQ(collections->value,
              Json::array({{{"id", kelvast::json::uuidText(smart.id).toStdString()}, {"name", "Beste Fotos"}}}));

    // A type the channel does not know is the caller's mistake, so this reply carries the usage
    // mark.
    const std::optional<IntentReply> unknown = ask({{"kind", "entities"}, {"type", "people"}});
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->ok);
    EXPECT_TRUE(unknown->usage);
}

TEST_F(IntentChannelTest, TargetsResolveThroughTheQueries)
{
    // Collects what the actions receive. It is shared because the registered actions keep their
    // own copy of the pointer.
    auto performed = std::make_shared<QList<IntentParameters>>();
    // All three get the same action; what differs is the type of entity the channel looks up for
    // `target` before calling it. Phrases, title and image stay empty, as they play no part here.
    for (const char* name : {"open-adventure", "open-assignment", "open-collection"})
        IntentChannel::registerIntent({QString::fromLatin1(name),
                                       [performed](AppModel&, IntentParameters parameters) {
                                           performed->append(parameters);
                                           return QtFuture::makeReadyFuture(
                                               IntentReply::success(QStringLiteral("Offen.")));
                                       },
                                       {},
                                       {},
                                       {}});
    const std::optional<IntentReply> adventure =
        ask({{"kind", "intent"}, {"name", "open-adventure"}, {"params", {{"target", "2025/Küste"}}}});
    ASSERT_TRUE(adventure && adventure->ok) << adventure->message.toStdString();
    EXPECT_EQ(adventure->dialog, QStringLiteral("Offen."));
    ASSERT_EQ(performed->size(), 1);
    // The action gets the resolved entity and not the text from the request, so its title is
    // available although only the id was sent.
    ASSERT_TRUE(performed->last().adventure);
    EXPECT_EQ(performed->last().adventure->title, QStringLiteral("Küste"));

    // The id is sent without the braces that QUuid::toString() adds by default.
    const std::optional<IntentReply> collection =
        ask({{"kind", "intent"},
             {"name", "open-collection"},
             {"params", {{"target", smart.id.toString(QUuid::WithoutBraces).toStdString()}}}});
    ASSERT_TRUE(collection && collection->ok);
    ASSERT_TRUE(performed->last().collection);
    EXPECT_EQ(performed->last().collection->name, QStringLiteral("Beste Fotos"));

    // Text that names nothing never reaches the action: a usage error that
    // points to the list.
    struct Case {
        const char* name;
        const char* target;
        const char* pointer;
    };
    // A target has to be an exact id. „Alpen“ is only the title of 2026/Alpen, „Handverlesen“ is
    // the manual collection, and the path and the link match no id at all.
    const Case misses[] = {
        {"open-adventure", "Alpen", "quorvel --entities adventure"},
        {"open-adventure", "../../etc", "quorvel --entities adventure"},
        {"open-assignment", "brevlin://auftraege", "quorvel --entities assignment"},
        {"open-collection", "Handverlesen", "quorvel --entities collection"},
    };
    for (const Case& c : misses) {
        const std::optional<IntentReply> missed =
            ask({{"kind", "intent"}, {"name", c.name}, {"params", {{"target", c.target}}}});
        ASSERT_TRUE(missed);
        EXPECT_FALSE(missed->ok) << c.target;
        EXPECT_TRUE(missed->usage) << c.target;
        EXPECT_TRUE(missed->message.contains(QString::fromLatin1(c.pointer))) << missed->message.toStdString();
    }
    // One adventure and one collection got through; the four misses added nothing.
    EXPECT_EQ(performed->size(), 2);

    // An intent whose action is not there yet fails with a sentence; a
    // thrown intent error reaches the client as its sentence.
    const std::optional<IntentReply> missing = ask({{"kind", "intent"}, {"name", "card-free"}});
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->ok);
    EXPECT_FALSE(missing->usage);
    IntentChannel::registerIntent({QStringLiteral("card-free"),
                                   [](AppModel&, IntentParameters) -> QFuture<IntentReply> {
                                       // Thrown before any future exists, so the channel has to
                                       // catch exceptions from the call itself as well as failures
                                       // carried by the future.
                                       throw KelvastIntentError(QStringLiteral("Keine Karte steckt."));
                                   },
                                   {},
                                   {},
                                   {}});
    const std::optional<IntentReply> thrown = ask({{"kind", "intent"}, {"name", "card-free"}});
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->message, QStringLiteral("Keine Karte steckt."));
    // A failure inside the action is no usage error, even though the request ends without success.
    EXPECT_FALSE(thrown->usage);
}

TEST_F(IntentChannelTest, EveryKindOverTheSocket)
{
    const QString path = tempPath(QStringLiteral("run/quorvel.socket"));
    SingleInstanceServer server;
    ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();
    QSignalSpy opened(&server, &SingleInstanceServer::openRequested);
    // Counts the actions that really ran; compared at the end with the two requests that should
    // have reached one.
    auto said = std::make_shared<QList<IntentParameters>>();
    IntentChannel::registerIntent(
        {QStringLiteral("open-adventure"),
         [said](AppModel&, IntentParameters parameters) {
             said->append(parameters);
             // Success with a value besides the sentence, so the reply can be checked for both
             // parts.
             return QtFuture::makeReadyFuture(
                 IntentReply::success(QStringLiteral("Ich öffne ") + parameters.adventure->title + QLatin1Char('.'),
                                      Json(parameters.adventure->id.toStdString())));
         },
         {QStringLiteral("${target} in ${applicationName} öffnen"),
          QStringLiteral("Abenteuer in ${applicationName} öffnen")},
         QStringLiteral("Abenteuer öffnen"),
         AdventureEntity::systemImage()});

    // "open" as before.
    const Json opening = intentReplyJson(
        intentExchange(path, intentLine({{"kind", "open"}, {"arguments", {"brevlin://adventure/2026%2FAlpen"}}})));
    EXPECT_EQ(opening, Json::parse(R"({"ok":true})"));
    // The reply to „open“ and the signal are separate, so the test waits for the signal instead of
    // expecting it to be there already.
    ASSERT_TRUE(waitFor([&] { return opened.count() == 1; }));

    const Json entities =
        intentReplyJson(intentExchange(path, intentLine({{"kind", "entities"}, {"type", "adventure"}})));
    EXPECT_EQ(entities["ok"], true);
    // A list of entities has nothing to say aloud; the dialog is present but empty.
    EXPECT_EQ(entities["dialog"], "");
    ASSERT_EQ(entities["value"].size(), 2u);
    EXPECT_EQ(entities["value"][0]["id"], "2026/Alpen");

    const Json intent = intentReplyJson(intentExchange(
        path, intentLine({{"kind", "intent"}, {"name", "open-adventure"}, {"params", {{"target", "2026/Alpen"}}}})));
    EXPECT_EQ(intent, Json::parse(R"({"ok":true,"dialog":"Ich öffne Alpen.","value":"2026/Alpen"})"));

    // „list“ is answered by the channel itself. Only one intent is registered here, so the array
    // has one entry. The program's name is filled into the phrases, while ${target} stays open
    // because it stands for any adventure.
    const Json list = intentReplyJson(intentExchange(path, intentLine({{"kind", "intent"}, {"name", "list"}})));
    EXPECT_EQ(list["ok"], true);
    EXPECT_EQ(list["value"], Json::parse(R"([{"intent":"open-adventure","shortTitle":"Abenteuer öffnen",
        "phrases":["${target} in Quorvel öffnen","Abenteuer in Quorvel öffnen"],
        "systemImage":"mountain.2"}])"));

    // A phrase with a target's title, in any case, with a question mark.
    const Json say =
        intentReplyJson(intentExchange(path, intentLine({{"kind", "say"}, {"phrase", "küste  in QUORVEL öffnen?"}})));
    // „küste  in QUORVEL öffnen?“ fits „${target} in ${applicationName} öffnen“ with Küste as
    // target: case, the doubled space and the question mark do not count.
    EXPECT_EQ(say["ok"], true) << say.dump();
    EXPECT_EQ(say["dialog"], "Ich öffne Küste.");
    const Json unknownPhrase =
        intentReplyJson(intentExchange(path, intentLine({{"kind", "say"}, {"phrase", "Mach Kaffee"}})));
    // An unknown phrase is marked as a usage error and runs nothing.
    EXPECT_EQ(unknownPhrase["ok"], false);
    EXPECT_EQ(unknownPhrase["usage"], true);

    // Broken JSON and unknown kinds get a usage reply; a link is never an intent.
    for (const QByteArray& line : {QByteArray("{\"kind\":\"intent\",\n"), QByteArray("[1,2]\n"),
                                   QByteArray("{\"kind\":\"delete\"}\n"), QByteArray("brevlin://adventure/x\n")}) {
        // In turn: an object cut off after a comma, JSON that is no object, an unknown kind, and a
        // bare link. Each gets a proper reply with a sentence, not just a closed connection.
        const Json broken = intentReplyJson(intentExchange(path, line));
        EXPECT_EQ(broken["ok"], false) << line.constData();
        EXPECT_EQ(broken["usage"], true) << line.constData();
        EXPECT_TRUE(broken["message"].is_string());
    }
    // The named intent and the spoken phrase, and nothing from the bad lines. The open count
    // likewise stays at the one real request.
    EXPECT_EQ(said->size(), 2);
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(IntentChannelTest, StrangersOversizeAndSilence)
{
    const QString path = tempPath(QStringLiteral("run/quorvel.socket"));
    SingleInstanceServer server;
    // Shortened so that the case with the unfinished line ends after 300 ms instead of the
    // server's usual time.
    server.setRequestTimeout(300);
    ASSERT_TRUE(server.listen(path));
    auto performed = std::make_shared<int>(0);
    IntentChannel::registerIntent({QStringLiteral("backup-status"),
                                   [performed](AppModel&, IntentParameters) {
                                       ++*performed;
                                       return QtFuture::makeReadyFuture(IntentReply::success(QStringLiteral("Gut.")));
                                   },
                                   {},
                                   {},
                                   {}});
    const QByteArray request = intentLine({{"kind", "intent"}, {"name", "backup-status"}});
    // First the good case: the same request is answered and runs once, so the refusals below come
    // from what is changed each time.
    ASSERT_EQ(intentReplyJson(intentExchange(path, request))["dialog"], "Gut.");
    ASSERT_EQ(*performed, 1);

    // 65 KiB without an end of line: refused as too long, nothing done.
    QByteArray big(65 * 1024, ' ');
    // Puts the valid request without its newline at the front. The length stays at 65 * 1024 =
    // 66560 bytes, so only the size and the missing line end can be the reason for the refusal.
    big.replace(0, request.size() - 1, request.left(request.size() - 1));
    EXPECT_EQ(intentReplyJson(intentExchange(path, big)), Json::parse(R"({"ok":false,"error":"too long"})"));
    // A client that sends nothing is dropped after the (shortened) time.
    EXPECT_EQ(intentExchange(path, QByteArray("{\"kind\":")), QByteArray());
    // A peer of another user is closed unanswered.
    server.setPeerUser([](qintptr) { return std::optional<uint>(kelvast::platform::UserAccount::userId() + 1); });
    // The request is the one that was answered before; only the reported user differs. The empty
    // answer means closed without any reply, not even an error.
    EXPECT_EQ(intentExchange(path, request), QByteArray());
    // A peer whose user cannot be determined is treated like a stranger, not let through.
    server.setPeerUser([](qintptr) { return std::optional<uint>(); });
    EXPECT_EQ(intentExchange(path, request), QByteArray());
    // Still 1 from the good case: none of the refused requests reached the action.
    EXPECT_EQ(*performed, 1);
}

TEST_F(IntentChannelTest, AClientGoneBeforeTheReplyMissesOnlyTheReply)
{
    const QString path = tempPath(QStringLiteral("run/quorvel.socket"));
    SingleInstanceServer server;
    ASSERT_TRUE(server.listen(path));
    // Holds the promise outside the action, so the test decides when the work ends. It is empty
    // until the action has been called, which also serves as the sign that the request arrived.
    auto pending = std::make_shared<std::optional<QPromise<IntentReply>>>();
    auto finished = std::make_shared<int>(0);
    IntentChannel::registerIntent({QStringLiteral("start-securing"),
                                   [pending, finished](AppModel&, IntentParameters) {
                                       // The promise has to be created and started before its
                                       // future is handed out; the future then stays open until
                                       // the test finishes it.
                                       pending->emplace();
                                       (*pending)->start();
                                       QFuture<IntentReply> future = (*pending)->future();
                                       // Counts when the result passes through, which must happen
                                       // even though nobody waits for the reply any more.
                                       return future.then([finished](IntentReply reply) {
                                           ++*finished;
                                           return reply;
                                       });
                                   },
                                   {},
                                   {},
                                   {}});
    {
        // This client can live on the test's thread, because it never waits for an answer;
        // waitFor() below lets the server read the line.
        QLocalSocket client;
        client.connectToServer(path);
        ASSERT_TRUE(client.waitForConnected(5000));
        client.write(intentLine({{"kind", "intent"}, {"name", "start-securing"}}));
        client.flush();
        ASSERT_TRUE(waitFor([&] { return pending->has_value(); }));
        // Closes at once while the action is still open, so the server is left with a reply and
        // nowhere to send it.
        client.abort();
    }
    // The condition is never true, so this simply runs the event loop for 100 ms and lets the
    // server notice the lost connection before the result arrives.
    waitFor([] { return false; }, 100);
    (*pending)->addResult(IntentReply::success(QStringLiteral("Läuft.")));
    (*pending)->finish();
    EXPECT_TRUE(waitFor([&] { return *finished == 1; }));
    // Gives the server time to deal with the reply that has no receiver; trouble from that would
    // show here or in the next exchange.
    waitFor([] { return false; }, 100);
    // The server still answers the next client.
    EXPECT_EQ(intentReplyJson(intentExchange(path, intentLine({{"kind", "entities"}, {"type", "collection"}})))["ok"],
              true);
}

} // namespace quorvel::testing
