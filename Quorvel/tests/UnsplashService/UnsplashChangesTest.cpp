// The changes at Unsplash against the fake Unsplash API: the profile, the
// texts of an own photo and collections, each checked against the rights of
// a token from the keychain before anything is sent, with the outcome
// sentence, the service's copies of the changed data and the rate limit.

#include "Quorvel/tests/UnsplashSyncTestSupport.h"

#include "KelvastCloud/KeychainScope.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "core/Json.h"
#include "unsplash/UnsplashAuth.h"
#include "unsplash/UnsplashOwnPhotos.h"
#include "unsplash/UnsplashPortfolio.h"
#include "unsplash/UnsplashProfile.h"
#include "unsplash/UnsplashTokenStore.h"

#include <QCoroTask>
#include <QMap>
#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::testing {

namespace detail_unsplashchangestest {

using kelvast::unsplash::UnsplashCollection;
using kelvast::unsplash::UnsplashOwnPhoto;
using kelvast::unsplash::UnsplashPhotoMetadata;
using kelvast::unsplash::UnsplashProfileUpdate;
using kelvast::unsplash::UnsplashScope;

// The three sentences are compared word for word and differ only in the right they quote. The
// tests expect the profile and collection ones in the account message, the photo one in the
// portfolio message.
const QString changesProfileRight = QStringLiteral("Dafür fehlt das Recht „Profil ändern“. Melde dich neu an.");
const QString changesPhotosRight = QStringLiteral("Dafür fehlt das Recht „Fotos ändern“. Melde dich neu an.");
const QString changesCollectionsRight = QStringLiteral("Dafür fehlt das Recht „Sammlungen“. Melde dich neu an.");

/// The form fields of a request body.
QMap<QString, QString> changesForm(const std::string& body)
{
    // A map makes comparisons independent of the order of the fields in the body. A name that came
    // twice would keep only its last value.
    QMap<QString, QString> fields;
    const QUrlQuery query(QString::fromStdString(body));
    // FullyDecoded undoes percent encoding but leaves a plus sign as it is, so "Berge und Seen"
    // matches only if its spaces travel as %20. A field sent without text stays in the map with an
    // empty value, which keeps it apart from a field that was not sent.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        fields.insert(name, value);
    return fields;
}

// The tags are deliberately untidy, with a capital letter and a leading "#", so a test can see how
// they are rewritten on the way out: "See" and "#Nebel" arrive as "see,nebel".
UnsplashPhotoMetadata changesTexts()
{
    UnsplashPhotoMetadata texts;
    texts.title = QStringLiteral("Morgen am See");
    texts.description = QStringLiteral("Nebel über dem Wasser");
    texts.city = QStringLiteral("Füssen");
    texts.tags = {QStringLiteral("See"), QStringLiteral("#Nebel")};
    return texts;
}

// Carries the same id, title and count as the collection that signIn lets the server list. The
// expected totals build on its 4 photos, so a change here has to be made in signIn and in those
// totals as well.
UnsplashCollection changesCollection()
{
    UnsplashCollection collection;
    collection.id = QStringLiteral("c1");
    collection.title = QStringLiteral("Berge");
    collection.totalPhotos = 4;
    return collection;
}

} // namespace detail_unsplashchangestest

using namespace detail_unsplashsynctest;
using namespace detail_unsplashchangestest;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioState;
using kelvast::unsplash::UnsplashToken;

// Each test prepares the server's answers first, then runs an operation to its end, and then
// compares three things: the requests in the server's log, the message shown, and the service's
// own copy of the data.
class UnsplashChangesTest : public UnsplashSyncTestBase {
protected:
    /// All sign-in scopes.
    static QList<UnsplashScope> allRights()
    {
        // Tests of a missing right take this list and remove one scope, so the list has to hold
        // each scope that a change asks for.
        return {UnsplashScope::publicData, UnsplashScope::readUser, UnsplashScope::writeUser,
                UnsplashScope::writePhotos, UnsplashScope::writeCollections};
    }

    /// A service signed in with a token of these scopes from the keychain;
    /// its profile and the collection "Berge" are read, then the log is emptied.
    void signIn(const QList<UnsplashScope>& scopes)
    {
        // The token has to be in the keychain before makeService, because isSignedIn is asserted
        // directly after it with no waiting in between.
        kelvast::unsplash::UnsplashTokenStore::forScope(kelvast::KeychainScope::release)
            .save(UnsplashToken{QStringLiteral("tok-1"), scopes, unsplashSyncNow});
        // The user name in this answer is the one in the path of the collections request below;
        // with another name the list would not be found.
        answerJson("GET", "/me", 200, kelvast::Json{{"id", "u1"}, {"username", "alex"}, {"total_photos", 12}});
        answerJson("GET", "/users/alex/collections", 200,
                   kelvast::Json::array({kelvast::Json{{"id", "c1"}, {"title", "Berge"}, {"total_photos", 4}}}));
        makeService();
        // A failed ASSERT here leaves only signIn, not the test that called it, so the calling
        // test runs on.
        ASSERT_TRUE(service->isSignedIn());
        // The list is waited for before the log is emptied. A read that reached the server later
        // would show up in the log and break the tests that expect no requests at all.
        ASSERT_TRUE(waitFor([this] { return service->collections().size() == 1; }));
        server.clearLog();
    }

    /// Runs an operation to its end.
    static bool finished(QCoro::Task<> task)
    {
        // The flag is shared with the callback, so a task that ends after the wait was given up
        // still writes to living memory. The result is that of the wait: false means the task did
        // not end in time, not that the operation failed.
        auto done = std::make_shared<bool>(false);
        QCoro::Task<> chained = task.then([done] { *done = true; });
        return waitFor([done] { return *done; });
    }
    static std::optional<bool> answerOf(QCoro::Task<bool> task)
    {
        // Two levels are kept apart: no value means the task did not end in time, a value is its
        // answer. A comparison with false therefore passes only for a task that ended and said
        // false.
        auto result = std::make_shared<std::optional<bool>>();
        QCoro::Task<> chained = task.then([result](bool sent) { *result = sent; });
        if (!waitFor([result] { return result->has_value(); }))
            return std::nullopt;
        return *result;
    }

    /// The photo text answer of Unsplash for `id`.
    void answerPhotoTexts(const std::string& id, int status = 200)
    {
        // Only status 200 carries a photo; any other status answers with an empty object, so a
        // failure has no data that could be taken over.
        answerJson("PUT", "/photos/" + id, status,
                   status == 200 ? unsplashSyncApiPhoto(server.origin(), id, 4000, 3000) : kelvast::Json::object());
    }
    /// Adding to "c1": the ids in `failing` answer 500.
    void answerAdding(const QStringList& failing = {})
    {
        // The list is captured by value because the handler runs long after this call has
        // returned. The decision is made per request from its photo_id: with "p2" failing, p1 gets
        // 201 and p2 gets 500.
        server.handle("POST", "/collections/c1/add", [failing](const LocalServer::Request& request) {
            const bool fails = failing.contains(changesForm(request.body).value(QStringLiteral("photo_id")));
            LocalServer::Answer reply = LocalServer::Answer::text(fails ? 500 : 201, "{}");
            reply.header("Content-Type", "application/json");
            return reply;
        });
    }
    QStringList addedIDs() const
    {
        // Read from the log in the order of arrival, whatever was answered. An id that was refused
        // is therefore listed too.
        QStringList ids;
        for (const auto& request : server.requests("POST", "/collections/c1/add"))
            ids.append(changesForm(request.body).value(QStringLiteral("photo_id")));
        return ids;
    }
    static UnsplashOwnPhoto ownPhoto(const char* id, std::optional<RelativePath> original)
    {
        // Without an original the photo stands for one at Unsplash that has no counterpart in the
        // library.
        UnsplashOwnPhoto photo;
        photo.photo.id = QString::fromUtf8(id);
        photo.original = std::move(original);
        return photo;
    }
    /// Entries of the portfolio, set through the texts of online photos.
    void putOnline(const char* path, const std::optional<QString>& photoID)
    {
        if (photoID) {
            // The task is not waited for, so the sending may still be under way on return. The
            // answer for the photo has to be set up before, and the caller has to wait for a
            // visible effect before it goes on.
            service->sendText(changesTexts(), ownPhoto(photoID->toUtf8().constData(), unsplashSyncPath(path)));
            return;
        }
        // Only notes the texts; the entry gets no photo id and no request goes out.
        service->setMetadata(changesTexts(), unsplashSyncPath(path));
    }
};

TEST_F(UnsplashChangesTest, WithoutASignInEveryChangeSaysItsMissingRightAndSendsNothing)
{
    // No token is saved first, so the service starts signed out.
    makeService();
    ASSERT_FALSE(service->isSignedIn());
    server.clearLog();
    // Each row names the sentence expected in either message; an empty optional demands that this
    // message stays unset. An ASSERT inside a row's function leaves only that function, so the
    // remaining checks and rows still run.
    const struct {
        const char* name;
        std::function<void()> run;
        std::optional<QString> account;
        std::optional<QString> portfolio;
    } cases[] = {
        {"profile", [this] { ASSERT_TRUE(finished(service->updateProfile(UnsplashProfileUpdate{}))); },
         changesProfileRight, std::nullopt},
        {"photo texts",
         [this] { EXPECT_EQ(answerOf(service->updatePhoto(changesTexts(), QStringLiteral("p1"))), false); },
         std::nullopt, changesPhotosRight},
        {"new collection",
         [this] { ASSERT_TRUE(finished(service->createCollection(QStringLiteral("Neu"), QString(), false))); },
         changesCollectionsRight, std::nullopt},
        {"add photos",
         [this] { ASSERT_TRUE(finished(service->addPhotos({QStringLiteral("p1")}, changesCollection()))); },
         changesCollectionsRight, std::nullopt},
        {"add the online portfolio",
         [this] { ASSERT_TRUE(finished(service->addOnlinePortfolio(changesCollection()))); }, changesCollectionsRight,
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Messages stay until they are cleared or replaced. Without this, the profile sentence of
        // the first row could still stand when the second row expects no account message.
        service->clearMessages();
        c.run();
        EXPECT_EQ(service->accountMessage(), c.account) << c.name;
        EXPECT_EQ(service->portfolioMessage(), c.portfolio) << c.name;
    }

    // The texts of a matched photo are still noted, without a sent time.
    service->clearMessages();
    // The texts are noted before the right is checked, so the entry exists as online with its
    // photo id although nothing was sent. The missing sent time is what marks the texts as
    // pending.
    ASSERT_TRUE(finished(service->sendText(changesTexts(), ownPhoto("p1", unsplashSyncPath("2026/See/a.jpg")))));
    EXPECT_EQ(service->portfolioMessage(), changesPhotosRight);
    const std::optional<kelvast::unsplash::UnsplashPortfolioEntry> entry =
        service->portfolio().entry(unsplashSyncPath("2026/See/a.jpg"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, UnsplashPortfolioState::online);
    EXPECT_EQ(entry->photoID, QStringLiteral("p1"));
    EXPECT_EQ(entry->metadata, changesTexts());
    EXPECT_FALSE(entry->metadataSentAt);
    EXPECT_TRUE(entry->hasPendingMetadata());
    // The log was emptied once before the table, so this one check covers all the operations
    // above.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UnsplashChangesTest, ATokenWithoutTheRightItNeedsSendsNothing)
{
    // Each row takes away exactly one scope and leaves the other four, so the sentence can only
    // come from the check of that one right.
    const struct {
        const char* name;
        UnsplashScope missing;
        std::function<void()> run;
        std::optional<QString> account;
        std::optional<QString> portfolio;
    } cases[] = {
        {"photo texts", UnsplashScope::writePhotos,
         [this] { EXPECT_EQ(answerOf(service->updatePhoto(changesTexts(), QStringLiteral("p1"))), false); },
         std::nullopt, changesPhotosRight},
        {"profile", UnsplashScope::writeUser,
         [this] { ASSERT_TRUE(finished(service->updateProfile(UnsplashProfileUpdate{}))); }, changesProfileRight,
         std::nullopt},
        {"collections", UnsplashScope::writeCollections,
         [this] { ASSERT_TRUE(finished(service->createCollection(QStringLiteral("Neu"), QString(), false))); },
         changesCollectionsRight, std::nullopt},
    };
    for (const auto& c : cases) {
        QList<UnsplashScope> scopes = allRights();
        scopes.removeAll(c.missing);
        // Signs in anew for each row, with a service that starts without messages. That is why no
        // clearMessages is needed between the rows.
        signIn(scopes);
        c.run();
        EXPECT_EQ(service->accountMessage(), c.account) << c.name;
        EXPECT_EQ(service->portfolioMessage(), c.portfolio) << c.name;
        EXPECT_TRUE(server.requests().empty()) << c.name;
    }
}

TEST_F(UnsplashChangesTest, TheProfileChangeSendsTheGivenFieldsAndTakesTheAnswer)
{
    signIn(allRights());
    // The answer carries a biography that the read profile did not have, so finding it in the
    // service shows that the answer was taken over.
    answerJson("PUT", "/me", 200,
               kelvast::Json{{"id", "u1"}, {"username", "alex"}, {"bio", "Berge und Seen"}, {"total_photos", 12}});
    UnsplashProfileUpdate update;
    update.bio = QStringLiteral("Berge und Seen");
    // An empty text is still a given field: it goes out as "location" without a value. Fields left
    // unset are missing from the body, so the comparison below finds exactly two.
    update.location = QString();
    ASSERT_TRUE(finished(service->updateProfile(update)));
    EXPECT_EQ(service->accountMessage(), QStringLiteral("Profil bei Unsplash geändert."));
    ASSERT_TRUE(service->profile());
    EXPECT_EQ(service->profile()->bio, QStringLiteral("Berge und Seen"));
    const auto sent = server.requests("PUT", "/me");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(changesForm(sent[0].body),
              (QMap<QString, QString>{{QStringLiteral("bio"), QStringLiteral("Berge und Seen")},
                                      {QStringLiteral("location"), QString()}}));

    // Failures keep the profile and say why.
    const auto before = service->profile();
    // The same update is sent again, now with a server error. The whole profile is compared
    // afterwards, not only the biography.
    answerJson("PUT", "/me", 503, kelvast::Json::object());
    ASSERT_TRUE(finished(service->updateProfile(update)));
    EXPECT_EQ(service->accountMessage(), QStringLiteral("Unsplash hat mit Fehler 503 geantwortet."));
    EXPECT_EQ(service->profile(), before);
    // Points the service at a port where nothing listens, so there is no answer at all and the
    // sentence differs from the one for an error status. The running service takes up the new base
    // without being built again.
    defaults().setString(QStringLiteral("unsplashApiBase"), QStringLiteral("http://127.0.0.1:1"));
    ASSERT_TRUE(finished(service->updateProfile(update)));
    EXPECT_EQ(service->accountMessage(), QStringLiteral("Unsplash war nicht erreichbar."));
    EXPECT_EQ(service->profile(), before);
}

TEST_F(UnsplashChangesTest, PhotoTextsAreNotedThenSentThenStamped)
{
    signIn(allRights());
    const RelativePath original = unsplashSyncPath("2026/See/a.jpg");
    answerPhotoTexts("p1");
    // The clock is moved on so that the stamp, one minute after the start time, can't be confused
    // with that start time.
    clock = unsplashSyncNow.addSecs(60);
    ASSERT_TRUE(finished(service->sendText(changesTexts(), ownPhoto("p1", original))));
    EXPECT_EQ(service->portfolioMessage(),
              QStringLiteral("Titel, Beschreibung, Ort und Stichworte stehen jetzt bei Unsplash."));
    const auto sent = server.requests("PUT", "/photos/p1");
    ASSERT_EQ(sent.size(), 1u);
    const QMap<QString, QString> form = changesForm(sent[0].body);
    // Title and description travel in one field, joined by a blank line.
    EXPECT_EQ(form.value(QStringLiteral("description")), QStringLiteral("Morgen am See\n\nNebel über dem Wasser"));
    EXPECT_EQ(form.value(QStringLiteral("location[city]")), QStringLiteral("Füssen"));
    EXPECT_EQ(form.value(QStringLiteral("tags")), QStringLiteral("see,nebel"));
    std::optional<kelvast::unsplash::UnsplashPortfolioEntry> entry = service->portfolio().entry(original);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, UnsplashPortfolioState::online);
    EXPECT_EQ(entry->photoID, QStringLiteral("p1"));
    EXPECT_EQ(entry->metadataSentAt, clock);
    EXPECT_FALSE(entry->hasPendingMetadata());
    // The file is written with a delay, so it is polled. It may not exist yet or may still hold
    // the noted but unsent state; each step is checked before the next is read, and only the new
    // stamp ends the wait.
    ASSERT_TRUE(waitFor([&] {
        const auto stored = UnsplashPortfolio::load(portfolioFile());
        return stored && stored->entry(original) && stored->entry(original)->metadataSentAt == clock;
    }));

    // A refused sending leaves the new texts noted and unsent.
    answerPhotoTexts("p1", 500);
    // Only the title differs. The stamp from the first sending belonged to the old texts, so it
    // has to be gone even though the new sending fails.
    UnsplashPhotoMetadata changed = changesTexts();
    changed.title = QStringLiteral("Abend am See");
    ASSERT_TRUE(finished(service->sendText(changed, ownPhoto("p1", original))));
    EXPECT_EQ(service->portfolioMessage(), QStringLiteral("Unsplash hat mit Fehler 500 geantwortet."));
    // The entry held so far is a copy from before the sending and has to be fetched again.
    entry = service->portfolio().entry(original);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->metadata, changed);
    EXPECT_FALSE(entry->metadataSentAt);
    EXPECT_TRUE(entry->hasPendingMetadata());

    // A photo without an original is sent and touches the portfolio not at all.
    const UnsplashPortfolio before = service->portfolio();
    answerPhotoTexts("p9");
    ASSERT_TRUE(finished(service->sendText(changesTexts(), ownPhoto("p9", std::nullopt))));
    EXPECT_EQ(server.requests("PUT", "/photos/p9").size(), 1u);
    EXPECT_EQ(service->portfolio(), before);
}

TEST_F(UnsplashChangesTest, TheStoredTextsOfAnEntryAreSentOnlyWithAPhotoID)
{
    signIn(allRights());
    // An entry without a photo id: nothing is asked, nothing said.
    putOnline("2026/See/ohne.jpg", std::nullopt);
    // This form of sendText takes only a path and sends the texts stored in that entry.
    ASSERT_TRUE(finished(service->sendText(unsplashSyncPath("2026/See/ohne.jpg"))));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(service->accountMessage());
    EXPECT_FALSE(service->portfolioMessage());
    // A path with no entry at all is passed over in the same way, without a request.
    ASSERT_TRUE(finished(service->sendText(unsplashSyncPath("2026/See/fehlt.jpg"))));
    EXPECT_TRUE(server.requests().empty());

    // An online entry whose sending failed before is sent again and stamped.
    answerPhotoTexts("p2", 500);
    putOnline("2026/See/b.jpg", QStringLiteral("p2"));
    // No message stands before this, so its appearance tells that the sending started by putOnline
    // has failed. Only then may the answer be switched to success; otherwise the first attempt
    // could already succeed.
    ASSERT_TRUE(waitFor([this] { return service->portfolioMessage().has_value(); }));
    ASSERT_TRUE(service->portfolio().entry(unsplashSyncPath("2026/See/b.jpg"))->hasPendingMetadata());
    answerPhotoTexts("p2");
    clock = unsplashSyncNow.addSecs(120);
    ASSERT_TRUE(finished(service->sendText(unsplashSyncPath("2026/See/b.jpg"))));
    // Two requests: the refused one and the repeated one.
    EXPECT_EQ(server.requests("PUT", "/photos/p2").size(), 2u);
    EXPECT_EQ(service->portfolio().entry(unsplashSyncPath("2026/See/b.jpg"))->metadataSentAt, clock);
}

TEST_F(UnsplashChangesTest, ANewCollectionComesFirstAndAnEmptyDescriptionIsNotSent)
{
    signIn(allRights());
    // The answer is built from what was sent, so title and privacy found in the service also prove
    // the form fields. A collection "Seen" comes back with the id "c-Seen".
    server.handle("POST", "/collections", [](const LocalServer::Request& request) {
        const QMap<QString, QString> form = changesForm(request.body);
        kelvast::Json body{{"id", "c-" + form.value(QStringLiteral("title")).toStdString()},
                           {"title", form.value(QStringLiteral("title")).toStdString()},
                           {"private", form.value(QStringLiteral("private")) == QStringLiteral("true")},
                           {"total_photos", 0}};
        LocalServer::Answer reply = LocalServer::Answer::text(201, body.dump());
        reply.header("Content-Type", "application/json");
        return reply;
    });
    ASSERT_TRUE(finished(service->createCollection(QStringLiteral("Seen"), QString(), true)));
    EXPECT_EQ(service->accountMessage(), QStringLiteral("Sammlung „Seen“ angelegt."));
    ASSERT_EQ(service->collections().size(), 2);
    // The new collection is put in front of the one that was read at sign-in. After "Wald" the
    // order is Wald, Seen, Berge.
    EXPECT_EQ(service->collections().at(0).title, QStringLiteral("Seen"));
    EXPECT_TRUE(service->collections().at(0).isPrivate);
    EXPECT_EQ(service->collections().at(1).title, QStringLiteral("Berge"));

    ASSERT_TRUE(finished(service->createCollection(QStringLiteral("Wald"), QStringLiteral("Grün"), false)));
    EXPECT_EQ(service->collections().at(0).title, QStringLiteral("Wald"));
    const auto sent = server.requests("POST", "/collections");
    ASSERT_EQ(sent.size(), 2u);
    // Tested with contains because value would give an empty text both for a missing field and for
    // an empty one.
    EXPECT_FALSE(changesForm(sent[0].body).contains(QStringLiteral("description")));
    EXPECT_EQ(changesForm(sent[1].body).value(QStringLiteral("description")), QStringLiteral("Grün"));

    // Replaces the handler above. Status 429 has its own sentence about the hourly limit instead
    // of the general one with the error number.
    server.handle("POST", "/collections",
                  [](const LocalServer::Request&) { return LocalServer::Answer::text(429, "{}"); });
    ASSERT_TRUE(finished(service->createCollection(QStringLiteral("Zu viel"), QString(), false)));
    EXPECT_EQ(service->accountMessage(),
              QStringLiteral("Unsplash lässt diese Stunde keine weiteren Anfragen zu. Quorvel macht später weiter."));
    // Still Wald, Seen and Berge; the refused collection is not added.
    EXPECT_EQ(service->collections().size(), 3);
}

TEST_F(UnsplashChangesTest, AddingPhotosStopsAtTheFirstFailureAndCountsWhatArrived)
{
    // The total is the 4 photos from sign-in plus those that arrived: 5 when only p1 gets through,
    // 9 for all five, 4 when the first is refused. As soon as one photo arrived, the count is
    // reported and not the error; the error sentence appears only when none did.
    const struct {
        const char* name;
        QStringList ids;
        QStringList failing;
        QStringList sent;
        QString message;
        qint64 total;
    } cases[] = {
        {"the second fails", {"p1", "p2", "p3"}, {"p2"}, {"p1", "p2"}, QStringLiteral("1 Foto liegt in „Berge“."), 5},
        {"all five arrive",
         {"p1", "p2", "p3", "p4", "p5"},
         {},
         {"p1", "p2", "p3", "p4", "p5"},
         QStringLiteral("5 Fotos liegen in „Berge“."),
         9},
        {"the first fails",
         {"p1", "p2"},
         {"p1"},
         {"p1"},
         QStringLiteral("Unsplash hat mit Fehler 500 geantwortet."),
         4},
    };
    for (const auto& c : cases) {
        // Signing in again brings the count back to 4, so no row builds on the total of the one
        // before.
        signIn(allRights());
        answerAdding(c.failing);
        ASSERT_TRUE(finished(service->addPhotos(c.ids, changesCollection())));
        // The refused id is in the log but the ones after it are not, so the photos go out one by
        // one, each after the answer to the last.
        EXPECT_EQ(addedIDs(), c.sent) << c.name;
        EXPECT_EQ(service->accountMessage(), c.message) << c.name;
        ASSERT_EQ(service->collections().size(), 1) << c.name;
        EXPECT_EQ(service->collections().at(0).totalPhotos, c.total) << c.name;
    }

    // No ids: nothing is asked.
    signIn(allRights());
    // A copy taken before the call, so the whole list can be compared after it.
    const QList<UnsplashCollection> before = service->collections();
    ASSERT_TRUE(finished(service->addPhotos({}, changesCollection())));
    EXPECT_EQ(service->accountMessage(), QStringLiteral("Davon liegt noch nichts auf Unsplash."));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(service->collections(), before);
}

TEST_F(UnsplashChangesTest, TheOnlinePortfolioGoesIntoACollectionInPortfolioOrder)
{
    signIn(allRights());
    // The portfolio is still empty here and is treated like an empty list of ids: a sentence, but
    // no request.
    ASSERT_TRUE(finished(service->addOnlinePortfolio(changesCollection())));
    EXPECT_EQ(service->accountMessage(), QStringLiteral("Davon liegt noch nichts auf Unsplash."));
    EXPECT_TRUE(server.requests().empty());

    answerPhotoTexts("p7");
    answerPhotoTexts("p3");
    // Neither the paths (z before a) nor the ids (p7 before p3) are sorted, so the expected order
    // can only be the one in which the entries were made.
    putOnline("2026/See/z.jpg", QStringLiteral("p7"));
    // Has no photo id and has to be left out of the collection.
    putOnline("2026/See/kandidat.jpg", std::nullopt);
    putOnline("2026/See/a.jpg", QStringLiteral("p3"));
    // Both text sendings have to reach the server before the portfolio is added. The entry without
    // a photo id causes no request, so two is the full number.
    ASSERT_TRUE(waitFor([this] { return server.requests().size() == 2; }));
    answerAdding();
    ASSERT_TRUE(finished(service->addOnlinePortfolio(changesCollection())));
    EXPECT_EQ(addedIDs(), (QStringList{QStringLiteral("p7"), QStringLiteral("p3")}));
    EXPECT_EQ(service->accountMessage(), QStringLiteral("2 Fotos liegen in „Berge“."));
    // The 4 photos from sign-in and the 2 added.
    EXPECT_EQ(service->collections().at(0).totalPhotos, 6);
}

TEST_F(UnsplashChangesTest, TheRateLimitIsWrittenOnlyWhenTheReadingChanges)
{
    signIn(allRights());
    // The reading to compare with: the signal counts below are changes from 41.
    ASSERT_EQ(service->rateLimit().remaining, 41);
    // Created after the sign-in, so signals from its requests are not counted.
    QSignalSpy changed(service.get(), &UnsplashService::rateLimitChanged);
    answerJson("PUT", "/me", 200, kelvast::Json{{"id", "u1"}, {"username", "alex"}});
    // An update without any field still goes out as a request, which makes it a simple way to
    // fetch another answer.
    ASSERT_TRUE(finished(service->updateProfile(UnsplashProfileUpdate{})));
    EXPECT_EQ(changed.count(), 0);
    answerJson("PUT", "/me", 200, kelvast::Json{{"id", "u1"}, {"username", "alex"}}, {{"X-Ratelimit-Remaining", "40"}});
    ASSERT_TRUE(finished(service->updateProfile(UnsplashProfileUpdate{})));
    // From 41 to 40 the reading changes, so the signal comes exactly once for this answer.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(service->rateLimit().remaining, 40);
    // Also a failure's answer is read.
    answerJson("PUT", "/me", 500, kelvast::Json::object(), {{"X-Ratelimit-Remaining", "39"}});
    ASSERT_TRUE(finished(service->updateProfile(UnsplashProfileUpdate{})));
    // The refused change brings the reading from 40 to 39, the second signal in all.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(service->rateLimit().remaining, 39);
}

} // namespace quorvel::testing
