/*
 * Drives TeamService through its public calls, with preferences and an in-memory keychain as its
 * storage, and checks what it reads, writes and signals. The fixture's make() builds a service on
 * that storage, so a second make() in the same test acts as the next start of the application and
 * shows what was really saved. Time comes from the fixture's variable, which tests move to age
 * failures and seen marks. Table-driven tests reuse one storage or one service for several cases,
 * so the reset or the order of cases matters there. Refreshing several projects is tested with a
 * subclass whose refreshes end on demand.
 */
#include "Quorvel/Team/TeamService.h"

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "core/DistantDates.h"
#include "platform/Keychain.h"
#include "tasks/Assignment.h"

#include <QPromise>
#include <QSignalSpy>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace quorvel::testing {

namespace detail_teamservicetest {

// The same seconds appear again as literals, in the suffix of set-aside keys and in the stored
// seen time 1'800'000'090, so changing this value means changing those as well.
const QDateTime teamTestNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Compared byte for byte with what adoption writes, so key order and the empty name and address
// belong to the expectation.
const QByteArray primaryOnly = R"({"accounts":[{"id":"default","displayName":"","email":"","kind":"personal"}]})";

// The primary account stands second on purpose: reading and saving must keep this order, and the
// text must survive a decode and encode unchanged.
const QByteArray workThenPrimary =
    R"({"accounts":[{"id":"account-1","displayName":"Anna","email":"anna@firma.de","kind":"work"},)"
    R"({"id":"default","displayName":"Ich","email":"ich@x.de","kind":"personal"}]})";

// A complete record without an adventure link. It has to decode without a notice, and its fixed id
// makes two decodings equal.
const QByteArray oneConnection =
    R"([{"id":"0C9D7A3E-5B1F-4E2A-9C8D-1A2B3C4D5E6F","accountID":"default","drive":{"personal":{}},)"
    R"("driveName":"OneDrive","root":"Team/Alpen","projectName":"Alpen"}])";

/// Refreshes that wait until the test lets them end.
class HeldRefreshTeam : public TeamService {
public:
    using TeamService::TeamService;
    // Overriding works because refreshAll calls this method once per connection. The future it
    // returns stays unfinished until finishOne, which lets a test look at the state between two
    // refreshes.
    QFuture<void> refresh(const kelvast::team::TeamConnection& connection) override
    {
        started.append(connection.projectName);
        // The promise has to be kept: a QPromise destroyed before finish() cancels its future, and
        // the refresh would seem to end by itself.
        held.push_back(std::make_shared<QPromise<void>>());
        held.back()->start();
        return held.back()->future();
    }
    // Ends the refresh that has waited longest. At least one must be waiting, since front() of an
    // empty vector is undefined.
    void finishOne()
    {
        held.front()->finish();
        // Dropped only after finish(), so the future ends normally and not as cancelled. If ending
        // it starts the next refresh at once, that one is pushed to the back and the first entry
        // is still the right one to erase.
        held.erase(held.begin());
    }
    // Project names in the order their refreshes began. Finished ones stay in the list.
    QStringList started;
    std::vector<std::shared_ptr<QPromise<void>>> held;
};

} // namespace detail_teamservicetest

using namespace detail_teamservicetest;

// Services built in one test see the same preferences and keychain, so what one saves the next one
// reads.
class TeamServiceTest : public KeychainAppTest {
protected:
    /// Puts tokens of the application's own Microsoft sign-in into the keychain.
    void signIn()
    {
        // Scope and account id together pick the keychain entry. Construction looks for the own
        // sign-in in this place and adopts it as the account "default".
        kelvast::keychainScope::tokenStore(MakerServices::keychainScope(), QStringLiteral("default"))
            ->save(kelvast::OAuthTokens{QStringLiteral("zugang"), QStringLiteral("erneuern"), teamTestNow});
    }

    std::unique_ptr<TeamService> make()
    {
        TeamService::Environment environment;
        // Reads the member at each call, so assigning `now` moves the time of a service that
        // already exists. The lambda holds `this`, so the service must not outlive the fixture.
        environment.now = [this] { return now; };
        return std::make_unique<TeamService>(oneDrive, environment);
    }

    /// The keys written while `action` ran.
    QStringList writtenBy(const std::function<void()>& action)
    {
        // One entry per signal, in order, so a key written twice is listed twice. Comparing with a
        // list of one key therefore also rules out a second write.
        QSignalSpy spy(&defaults(), &kelvast::platform::Defaults::changed);
        action();
        QStringList keys;
        for (const QList<QVariant>& call : spy)
            keys.append(call.at(0).toString());
        return keys;
    }

    // Used by the services of a test, which are locals of the test body and so are destroyed
    // before this member.
    kelvast::OneDriveService oneDrive;
    QDateTime now = teamTestNow;
};

// Each row arranges a storage, constructs a service and compares the keys written, the accounts in
// order, the number of connections, the publishing switch and the notices.
TEST_F(TeamServiceTest, ConstructionReadsWhatIsStoredAndAdoptsTheOwnSignIn)
{
    // The suffix is the clock's seconds: "teamAccounts" damaged at 1800000000 is kept as
    // "teamAccounts.defekt-1800000000".
    const QString damagedKey = QStringLiteral(".defekt-1800000000");
    struct Case {
        const char* name;
        // Runs after the reset and before the snapshot, so its own writes count neither as
        // leftovers nor as writes of the constructor.
        std::function<void()> arrange;
        QList<QString> accountIDs;
        int connections;
        // True is also the answer when nothing is stored, or when the stored value is a text and
        // not a boolean.
        bool publishesHere;
        QStringList written;
        /// The set-aside key and the notice of a damaged record.
        QString setAside;
    } cases[]{
        {"nothing stored, not signed in", [] {}, {}, 0, true, {}, {}},
        {"signed in, nothing stored", [this] { signIn(); }, {"default"}, 0, true, {"teamAccounts"}, {}},
        {"signed in, default listed second",
         [this] {
             signIn();
             // The own sign-in is listed already, so adoption has nothing to add. It must not move
             // the account to the front either, which is why no write is expected.
             defaults().setData(QStringLiteral("teamAccounts"), workThenPrimary);
         },
         {"account-1", "default"},
         0,
         true,
         {},
         {}},
        {"publishing switch stored as text",
         [this] { defaults().setString(QStringLiteral("teamPublishesHere"), QStringLiteral("false")); },
         {},
         0,
         true,
         {},
         {}},
        {"publishing switch off",
         [this] { defaults().setBool(QStringLiteral("teamPublishesHere"), false); },
         {},
         0,
         false,
         {},
         {}},
        {"a stored connection",
         [this] { defaults().setData(QStringLiteral("teamConnections"), oneConnection); },
         {},
         1,
         true,
         {},
         {}},
        {"damaged accounts",
         [this] { defaults().setData(QStringLiteral("teamAccounts"), "kaputt"); },
         {},
         0,
         true,
         {"teamAccounts.defekt-1800000000"},
         QStringLiteral("teamAccounts")},
        {"damaged connections",
         [this] {
             // Valid JSON, but the record has an id and nothing else. One incomplete record makes
             // the whole value count as damaged, and no connection is taken from it.
             defaults().setData(QStringLiteral("teamConnections"),
                                R"([{"id":"0C9D7A3E-5B1F-4E2A-9C8D-1A2B3C4D5E6F"}])");
         },
         {},
         0,
         true,
         {"teamConnections.defekt-1800000000"},
         QStringLiteral("teamConnections")},
        {"keychain fails",
         [this] {
             signIn();
             // Set after signIn, so the tokens are there and only reading them fails. The service
             // then adopts no account, writes nothing and raises no notice.
             keychain->failWith(kelvast::platform::InMemorySecretStore::Operation::read, -25308);
         },
         {},
         0,
         true,
         {},
         {}},
    };
    for (const Case& c : cases) {
        for (const QString& key : defaults().keys())
            defaults().remove(key);
        // A new store drops the tokens of the case before and also a failure set by failWith.
        keychain = std::make_shared<kelvast::platform::InMemorySecretStore>();
        // The service reaches the keychain through the shared one, so it has to be the same object
        // the fixture's pointer names. Otherwise signIn and failWith could act on different
        // stores.
        kelvast::platform::Keychain::setShared(keychain);
        // Lets anything the case before left in the queue arrive first. Cleared the other way
        // round, a late notice would be counted for this case.
        QCoreApplication::processEvents();
        AppNotices::shared().clearForTesting();
        c.arrange();
        // Taken between arranging and constructing, because the checks below compare the set-aside
        // copy and the original with the bytes as they were before the service saw them.
        const QVariantMap before = [this] {
            QVariantMap values;
            for (const QString& key : defaults().keys())
                values.insert(key, defaults().value(key));
            return values;
        }();

        std::unique_ptr<TeamService> team;
        // Construction happens inside the recorded action, while the service itself is kept
        // outside for the checks that follow.
        EXPECT_EQ(writtenBy([&] { team = make(); }), c.written) << c.name;
        QList<QString> ids;
        for (const kelvast::CloudAccount& account : team->accounts().accounts)
            ids.append(account.id);
        EXPECT_EQ(ids, c.accountIDs) << c.name;
        EXPECT_EQ(team->connections().size(), c.connections) << c.name;
        EXPECT_EQ(team->publishesHere(), c.publishesHere) << c.name;
        // Constructing a service must not start polling by itself.
        EXPECT_FALSE(team->isPolling()) << c.name;
        // True for the adoption case alone. The damaged cases write a longer key, the original
        // name with the dated suffix.
        if (c.written == QStringList{QStringLiteral("teamAccounts")}) {
            EXPECT_EQ(defaults().data(QStringLiteral("teamAccounts")), primaryOnly) << c.name;
            // A second start finds the list as it should be and writes nothing.
            EXPECT_EQ(writtenBy([&] { make(); }), QStringList{}) << c.name;
        }

        // Notices are read after the event loop has run, so one that is delivered through the
        // queue is seen, also in the cases that expect none.
        QCoreApplication::processEvents();
        if (c.setAside.isEmpty()) {
            EXPECT_EQ(AppNotices::shared().messages(), QStringList{}) << c.name;
            continue;
        }
        // The damaged bytes lie under the dated key too, the original stays
        // until the next save, and the user is told in these words.
        const QString keptAs = c.setAside + damagedKey;
        EXPECT_EQ(defaults().value(keptAs), before.value(c.setAside)) << c.name;
        EXPECT_EQ(defaults().value(c.setAside), before.value(c.setAside)) << c.name;
        EXPECT_EQ(AppNotices::shared().messages(),
                  QStringList{QStringLiteral("Die Einstellung „") + c.setAside
                              + QStringLiteral("“ ließ sich nicht lesen. Die alte Fassung ist als „") + keptAs
                              + QStringLiteral("“ aufgehoben.")})
            << c.name;
    }
}

// Saves through one service and reads through others. The records differ in what is optional or
// has variants: the drive by id or personal, with and without an adventure.
TEST_F(TeamServiceTest, SavedConnectionsAndAccountsAreReadBackByTheNextStart)
{
    const std::unique_ptr<TeamService> team = make();
    kelvast::team::TeamConnection linked{QUuid::createUuid(),
                                         QStringLiteral("account-1"),
                                         kelvast::DriveLocation::drive(QStringLiteral("b!bibliothek")),
                                         QStringLiteral("Dokumente"),
                                         QStringLiteral("Team/Messe"),
                                         QStringLiteral("Messe"),
                                         QStringLiteral("2026/Messe")};
    kelvast::team::TeamConnection plain{QUuid::createUuid(),
                                        QStringLiteral("default"),
                                        kelvast::DriveLocation::personal(),
                                        QStringLiteral("OneDrive"),
                                        QStringLiteral("Team/Alpen"),
                                        QStringLiteral("Alpen"),
                                        std::nullopt};
    team->setConnections({linked, plain});
    // Setting and saving are two steps; the save call is what the next start relies on.
    team->saveConnections();
    team->setAccounts(kelvast::CloudAccountList::decode(workThenPrimary));
    team->saveAccounts();
    // Encoding gives back the decoded text exactly, so loading and saving an unchanged list leaves
    // the stored bytes the same.
    EXPECT_EQ(defaults().data(QStringLiteral("teamAccounts")), workThenPrimary);

    const std::unique_ptr<TeamService> next = make();
    EXPECT_EQ(next->connections(), (QList<kelvast::team::TeamConnection>{linked, plain}));
    EXPECT_EQ(next->accounts(), team->accounts());
    // A connection is found by its own id or by the adventure linked to it.
    EXPECT_EQ(next->connection(plain.id), plain);
    EXPECT_EQ(next->connection(QStringLiteral("2026/Messe")), linked);
    // A null id matches nothing and gives an empty optional.
    EXPECT_EQ(next->connection(QUuid()), std::nullopt);

    // Unlinking alone stores nothing; the next save of the list (here by
    // disconnecting) takes it along.
    QSignalSpy changes(next.get(), &TeamService::connectionsChanged);
    next->unlinkAdventure(QStringLiteral("2026/Messe"));
    // The link is gone by now, so this call finds nothing to do and sends no signal; the count
    // stays at 1.
    next->unlinkAdventure(QStringLiteral("2026/Messe"));
    EXPECT_EQ(changes.count(), 1);
    // A fresh service still sees the link, which proves that unlinking changed the memory of
    // `next` alone.
    EXPECT_EQ(make()->connections(), (QList<kelvast::team::TeamConnection>{linked, plain}));
    next->disconnect(plain.id);
    // Brings the expected value in line with the one save made by disconnecting: `plain` is gone
    // and `linked` has lost its adventure.
    linked.adventureID.reset();
    EXPECT_EQ(make()->connections(), QList<kelvast::team::TeamConnection>{linked});
}

// Covers the stored form too, a dictionary from the upper-case id without braces to seconds as a
// double. Changing the key's spelling would make marks already stored unreadable.
TEST_F(TeamServiceTest, MarkSeenKeepsOneTimePerProject)
{
    const std::unique_ptr<TeamService> team = make();
    const QUuid alpen = QUuid::createUuid();
    const QUuid messe = QUuid::createUuid();
    // A project without a mark counts as last seen in the distant past and not as seen now.
    EXPECT_EQ(team->lastSeen(alpen), kelvast::distantPast());

    team->markSeen(alpen);
    now = teamTestNow.addSecs(90);
    // The second mark replaces the first: 1'800'000'000 plus 90 gives the 1'800'000'090 checked
    // below, and the dictionary still has one entry for this project.
    team->markSeen(alpen);
    now = teamTestNow.addSecs(300);
    team->markSeen(messe);

    const QVariantMap seen = *defaults().dictionary(QStringLiteral("teamSeen"));
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.value(alpen.toString(QUuid::WithoutBraces).toUpper()).metaType().id(), QMetaType::Double);
    EXPECT_EQ(seen.value(alpen.toString(QUuid::WithoutBraces).toUpper()).toDouble(), 1'800'000'090.0);
    EXPECT_EQ(team->lastSeen(alpen), teamTestNow.addSecs(90));
    EXPECT_EQ(team->lastSeen(messe), teamTestNow.addSecs(300));

    // A value of the wrong kind is replaced by a fresh dictionary.
    const QVariantMap withText{{alpen.toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("gestern")}};
    // First a text where the dictionary should be, then a dictionary whose value is a text. Both
    // read as never seen, and the next mark drops the old content.
    for (const QVariant& wrong : {QVariant(QStringLiteral("kaputt")), QVariant(withText)}) {
        // Asserted, because the good dictionary would remain if this write failed and the checks
        // after it would say nothing about wrong values.
        ASSERT_TRUE(defaults().setValue(QStringLiteral("teamSeen"), wrong));
        EXPECT_EQ(team->lastSeen(alpen), kelvast::distantPast());
        team->markSeen(messe);
        // Only the project just marked is left; the entry with the text is not carried over.
        EXPECT_EQ(defaults().dictionary(QStringLiteral("teamSeen"))->keys(),
                  QStringList{messe.toString(QUuid::WithoutBraces).toUpper()});
    }
}

// Failures are noted at two moments by moving the clock, then asked for at a third, so the limit
// is tested without waiting.
TEST_F(TeamServiceTest, AFailedPublishIsLeftOutForFifteenMinutes)
{
    const std::unique_ptr<TeamService> team = make();
    const QUuid older = QUuid::createUuid();
    const QUuid recent = QUuid::createUuid();
    // Sixteen minutes are 960 seconds, past the limit of 900; the second failure, at fourteen
    // minutes or 840 seconds, is still within it.
    now = teamTestNow.addSecs(-16 * 60);
    team->notePublishFailure(older);
    now = teamTestNow.addSecs(-14 * 60);
    team->notePublishFailure(recent);
    now = teamTestNow;
    EXPECT_EQ(team->recentPublishFailures(), QSet<QUuid>{recent});
    // Now the second failure is 840 + 60 = 900 seconds old. Exactly fifteen minutes already counts
    // as over.
    now = teamTestNow.addSecs(60);
    EXPECT_EQ(team->recentPublishFailures(), QSet<QUuid>{});
}

// Sets each value twice: the first time must send its own signal and the general one once, the
// second time neither.
TEST_F(TeamServiceTest, ObservedValuesSignalOnlyRealChanges)
{
    const std::unique_ptr<TeamService> team = make();
    TeamService* t = team.get();
    const kelvast::TeamInvitation invitation{std::nullopt, QStringLiteral("Team/Alpen"), QStringLiteral("Alpen")};
    const QUuid post = QUuid::createUuid();
    struct Case {
        const char* name;
        // The signals in the table take no arguments, so one pointer type fits them and the spy
        // can be built from the row.
        void (TeamService::*signal)();
        // Called twice and must give an equal value both times, or the second call would be a real
        // change.
        std::function<void()> setNew;
    } cases[]{
        {"message", &TeamService::messageChanged, [t] { t->setMessage(QStringLiteral("Kopiert.")); }},
        {"sign-in error", &TeamService::signInErrorChanged,
         [t] { t->setSignInError(QStringLiteral("Anmeldung fehlgeschlagen: x")); }},
        {"signing in", &TeamService::signingInChanged, [t] { t->setSigningIn(true); }},
        {"connecting", &TeamService::connectingChanged, [t] { t->setConnecting(true); }},
        {"prefill", &TeamService::connectPrefillChanged,
         [t] {
             t->setConnectPrefill(kelvast::team::ConnectPrefill{QStringLiteral("Alpen"), QStringLiteral("2026/Alpen")});
         }},
        {"invitation", &TeamService::pendingInvitationChanged,
         [t, invitation] { t->setPendingInvitation(invitation); }},
        {"progress", &TeamService::progressChanged,
         [t, post] {
             // The id is captured and not created here. A new one per call would make the second
             // map different and send the signal again.
             t->setProgress({{post, QStringLiteral("Lade hoch: 1 von 3")}});
         }},
        {"accounts", &TeamService::accountsChanged,
         [t] { t->setAccounts(kelvast::CloudAccountList::decode(workThenPrimary)); }},
        {"connections", &TeamService::connectionsChanged,
         [t] { t->setConnections(kelvast::team::decodeTeamConnections(oneConnection)); }},
        {"publishing", &TeamService::publishesHereChanged, [t] { t->setPublishesHere(false); }},
    };
    // The rows share one service and leave their values set, which the checks after the loop build
    // on.
    for (const Case& c : cases) {
        QSignalSpy own(t, c.signal);
        QSignalSpy any(t, &TeamService::changed);
        c.setNew();
        EXPECT_EQ(own.count(), 1) << c.name;
        EXPECT_EQ(any.count(), 1) << c.name;
        c.setNew();
        EXPECT_EQ(own.count(), 1) << c.name;
        EXPECT_EQ(any.count(), 1) << c.name;
    }
    EXPECT_EQ(t->pendingInvitation(), invitation);

    // The switch is written on every set, also when it does not change.
    defaults().remove(QStringLiteral("teamPublishesHere"));
    // The last row has already set false, so nothing changes here, yet the key removed just above
    // has to be back.
    t->setPublishesHere(false);
    EXPECT_EQ(defaults().boolean(QStringLiteral("teamPublishesHere")), false);

    // States signal on every assignment.
    QSignalSpy states(t, &TeamService::statesChanged);
    t->setStates({});
    // Even an empty set of states on top of an empty one signals, unlike the values in the table.
    t->setStates({});
    EXPECT_EQ(states.count(), 2);
}

// Looks up the user's address through the connection's account, then checks which accounts may be
// signed out.
TEST_F(TeamServiceTest, MyAddressAndThePrimaryAccount)
{
    const std::unique_ptr<TeamService> team = make();
    team->setAccounts(kelvast::CloudAccountList::decode(workThenPrimary));
    kelvast::team::TeamConnection connection{
        QUuid::createUuid(), QStringLiteral("account-1"), kelvast::DriveLocation::personal(), {}, {}, {}, std::nullopt};
    EXPECT_EQ(team->myEmail(connection), QStringLiteral("anna@firma.de"));
    // An account that is not in the list gives no address, which differs from an empty one.
    connection.accountID = QStringLiteral("unbekannt");
    EXPECT_EQ(team->myEmail(connection), std::nullopt);

    // The primary account is never signed out this way; another one is, once.
    QStringList removed;
    // A call without an id would be recorded as "-", so the comparison below also shows that the
    // signed-out account's id is passed.
    team->onAccountsChange = [&removed](const std::optional<QString>& id) { removed.append(id.value_or("-")); };
    team->signOut(QStringLiteral("default"));
    team->signOut(QStringLiteral("account-1"));
    // The account is gone from the list by now, so neither the callback nor a second sign-out
    // happens.
    team->signOut(QStringLiteral("account-1"));
    EXPECT_EQ(removed, QStringList{QStringLiteral("account-1")});
    // Read by a fresh service: signing out has saved the shorter list without a separate save
    // call.
    EXPECT_EQ(make()->accounts().accounts.size(), 1);

    // Not connected: nothing to adopt.
    team->adoptPrimaryAccount();
    EXPECT_EQ(team->accounts().accounts.size(), 1);
}

// Builds project states through applyLocally alone, without a drive, and tests the lookup between
// an assignment and its team post in both directions of precedence.
TEST_F(TeamServiceTest, LocalChangesAndLookupsReadTheProjectStates)
{
    const std::unique_ptr<TeamService> team = make();
    const kelvast::team::TeamConnection first{QUuid::createUuid(),
                                              QStringLiteral("default"),
                                              kelvast::DriveLocation::personal(),
                                              {},
                                              {},
                                              QStringLiteral("Eins"),
                                              {}};
    kelvast::team::TeamConnection second = first;
    // The copy needs its own id, because states and disconnecting go by the connection's id.
    second.id = QUuid::createUuid();
    second.projectName = QStringLiteral("Zwei");
    team->setConnections({first, second});
    EXPECT_EQ(team->state(first), nullptr);
    // As long as no state is loaded, inviting is not held back.
    EXPECT_TRUE(team->mayInvite(first));

    kelvast::tasks::Assignment assignment;
    assignment.id = QUuid::createUuid();
    kelvast::team::TeamPost shared;
    shared.id = QUuid::createUuid();
    shared.title = QStringLiteral("Geteilt");
    // This is the link back to the assignment: the lookup can find the post through it even when
    // the assignment knows no team post id.
    shared.sourcePostID = assignment.id;
    kelvast::team::TeamPost other;
    other.id = QUuid::createUuid();
    other.title = QStringLiteral("Anders");

    QSignalSpy states(team.get(), &TeamService::statesChanged);
    // No state exists for this project yet; applying a post creates it.
    team->applyLocally(other, first.id);
    team->applyLocally(shared, second.id);
    shared.title = QStringLiteral("Geteilt, neu");
    // The same post id with a new title replaces the entry, so three calls give three signals but
    // one post in the second project.
    team->applyLocally(shared, second.id);
    EXPECT_EQ(states.count(), 3);
    ASSERT_NE(team->state(second), nullptr);
    EXPECT_EQ(team->state(second)->posts, QList<kelvast::team::TeamPost>{shared});

    // Found by the post shared from it, also when its own post id names a
    // post that is not loaded; by that id once it is.
    EXPECT_EQ(team->teamPost(assignment), std::pair(second, shared));
    assignment.teamPostID = QUuid::createUuid();
    EXPECT_EQ(team->teamPost(assignment), std::pair(second, shared));
    // Both ways now lead to a post: the id to `other`, the source to `shared`. The id of a loaded
    // post wins, even though that post lies in another project.
    assignment.teamPostID = other.id;
    EXPECT_EQ(team->teamPost(assignment), std::pair(first, other));
    EXPECT_EQ(team->teamPost(QUuid::createUuid()), std::nullopt);

    // Disconnecting drops the project's state with it.
    team->disconnect(second.id);
    EXPECT_EQ(team->state(second), nullptr);
    EXPECT_EQ(team->connections(), QList<kelvast::team::TeamConnection>{first});
}

// Steps through a run of refreshAll: the second refresh waits for the first, and projects added
// meanwhile are left to the next run.
TEST_F(TeamServiceTest, RefreshAllTakesTheConnectionsOfItsStartOneAfterAnother)
{
    TeamService::Environment environment;
    HeldRefreshTeam team(oneDrive, environment);
    // Without connections there is nothing to wait for, and the future is finished on return.
    EXPECT_TRUE(team.refreshAll().isFinished());

    const auto project = [](const char* name) {
        return kelvast::team::TeamConnection{QUuid::createUuid(),
                                             QStringLiteral("default"),
                                             kelvast::DriveLocation::personal(),
                                             {},
                                             {},
                                             QString::fromUtf8(name),
                                             {}};
    };
    team.setConnections({project("Eins"), project("Zwei")});
    const QFuture<void> all = team.refreshAll();
    // The first refresh starts within the call itself, the second has not begun while the first is
    // held.
    EXPECT_EQ(team.started, QStringList{QStringLiteral("Eins")});
    // Replaces the list in the middle of the run. The third name must not turn up at the end,
    // since the run keeps the list it started with.
    team.setConnections({project("Eins"), project("Zwei"), project("Drei")});
    team.finishOne();
    // Waits, because the next refresh need not start within finishOne.
    ASSERT_TRUE(waitFor([&] { return team.started.size() == 2; }));
    // One of two refreshes is done, so the whole is not finished yet.
    EXPECT_FALSE(all.isFinished());
    team.finishOne();
    ASSERT_TRUE(waitFor([&] { return all.isFinished(); }));
    EXPECT_EQ(team.started, (QStringList{QStringLiteral("Eins"), QStringLiteral("Zwei")}));
}

} // namespace quorvel::testing
