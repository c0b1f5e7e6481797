/*
 * Runs a real notifier on a private D-Bus against a fake notification server or a tray callback,
 * with a fake model for cards, volumes and protection. Notices start from a post function, from
 * addNow(), or from pass(), which compares one snapshot with the one before; delivery is queued,
 * so the tests wait on the event loop before they count. Answers run the other way: a server or
 * tray click raises answered(), and answer() turns the decision into one call on the model. The
 * fixture fixes the clock, the UUIDs and the active flag. A server has to be offered before a
 * notice is posted, or the tray path is taken.
 */
#include "Quorvel/tests/AppTestSupport.h"

#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/Notifier/NotifierAnswers.h"
#include "Quorvel/Protection/Protection.h"
#include "core/Calendar.h"
#include "sync/NightLog.h"
#include "tasks/Assignment.h"
#include "tasks/ReminderPlanner.h"
#include "testsupport/FakeNotificationServer.h"
#include "testsupport/PrivateBus.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace quorvel::detail_notifiertest {

using kelvast::MacNoticeWatch;
using kelvast::platform::Notifications;
using kelvast::testing::FakeNotificationServer;

// Both overrides are empty, so sessions and protection can be given a library without a refresh or
// an access check doing any work in a test.
class NoticeLibrary : public LibraryStore {
public:
    void refresh() override {}
    void recheckAccess() override {}
};

/// A card session whose comparison, import and release wish the test sets.
class NoticeSession : public CardSession {
public:
    // The volume is built unlocked: its fourth field is false, where lockedCard() further down
    // passes true. The camera card is a default one, so a new session starts without any
    // comparison results until setMissing() is called.
    NoticeSession(const QString& url, const QString& name, LibraryStore& library)
        : CardSession(MountedVolume{url, name, std::nullopt, false, kelvast::CameraCard{}, std::nullopt, std::nullopt},
                      kelvast::CameraCard{}, library)
    {}
    // Replaces the whole comparison instead of adding to it. The first two counts are files that
    // exist only on the card, the third is files the library already holds: setMissing(2, 3, 0)
    // yields five results, and the card notice then speaks of 5 files.
    void setMissing(int count, int nameClashes = 0, int alreadyThere = 0)
    {
        QList<kelvast::ImportCheckResult> results;
        for (int i = 0; i < count; ++i)
            results.append(kelvast::ImportCheckResult::missing(kelvast::CardItem{}));
        // The clash and already-there results each need a library path. The constant is a valid
        // relative path, so the result of make() can be dereferenced unchecked; all results may
        // share it because the tests only compare how many there are of each kind.
        const kelvast::RelativePath inLibrary = *kelvast::RelativePath::make(QStringLiteral("2026/Mai/DSC_0001.JPG"));
        for (int i = 0; i < nameClashes; ++i)
            results.append(kelvast::ImportCheckResult::nameClash(kelvast::CardItem{}, inLibrary));
        for (int i = 0; i < alreadyThere; ++i)
            results.append(kelvast::ImportCheckResult::alreadyThere(kelvast::CardItem{}, inLibrary));
        setResults(results);
    }
    void setImportingNow(bool importing) { setImporting(importing); }
    // Only the sizes of the two lists matter to FakeModel::noticeCards(), so they are filled with
    // default entries. The report is stored before the signal goes out, because a listener that
    // reads lastImport() in response must find the new one.
    void finishImport(int copied, int failed)
    {
        kelvast::BatchCopyReport report;
        report.copied.resize(copied);
        report.failed.resize(failed);
        m_lastImport = report;
        emit lastImportChanged();
    }
    // Sets the wish without a signal, so a listener hears nothing of it; it takes effect when
    // noticeCards() is read the next time.
    void wantRelease() { m_wantsRelease = true; }
};

class NoticeProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setPhase;
};

/// The model as the notifier reads it.
class FakeModel : public QObject, public NoticeModel {
public:
    // Members are constructed in the order of their declaration, so library and oneDrive exist by
    // the time protectionObject is given them. Keep their declarations above it.
    FakeModel() : protectionObject(library, oneDrive) {}
    QObject* noticeModelObject() override { return this; }
    // Builds the cards afresh from the sessions on each call, in the order in which they were
    // added, so a change in a session shows at the next read even when no signal was sent.
    QList<NoticeCard> noticeCards() const override
    {
        QList<NoticeCard> cards;
        for (const auto& session : sessions) {
            NoticeCard card{
                session->volume.url, session->volume.name, session->isImporting(), session->wantsRelease(), {}};
            // Without a finished import the optional stays empty, which keeps "no import yet"
            // apart from "an import of nothing", {0, 0, false}. The third value says whether the
            // release book holds an entry for this card: finishImport(3, 0) on a card without one
            // gives {3, 0, false}.
            if (const auto& report = session->lastImport())
                card.lastImport = kelvast::MacNoticeWatch::State::Finished{
                    report->copied.size(), report->failed.size(),
                    releaseStore.book().release(session->identity).has_value()};
            cards.append(card);
        }
        return cards;
    }
    QList<MountedVolume> lockedVolumes() const override { return locked; }
    Protection& protection() override { return protectionObject; }
    std::optional<qint64> uploadsWaitingForWiFi() const override { return uploads; }
    // Connects only the sessions that exist at the moment of the call. One added later has no
    // connection, and its changes reach the listener only through cardsChanged(). The context
    // object ends the signal connections when it is destroyed.
    void connectCardChanges(QObject* context, std::function<void()> changed) override
    {
        connect(&releaseStore, &CardReleaseStore::bookChanged, context, changed);
        for (const auto& session : sessions) {
            connect(session.get(), &CardSession::isImportingChanged, context, changed);
            connect(session.get(), &CardSession::lastImportChanged, context, changed);
        }
        // The move has to stay last: the connections above copy the callback, and after the move
        // it may be empty. The QPointer turns null with its context, which lets cardsChanged()
        // pass over listeners that are gone.
        listeners.append({QPointer<QObject>(context), std::move(changed)});
    }
    /// The card sessions or the volumes changed.
    void cardsChanged()
    {
        for (const auto& [context, changed] : listeners)
            if (context)
                changed();
    }
    // The reference points at the heap object, not into the vector, so it stays valid when further
    // sessions are added. It ends with sessions.clear().
    NoticeSession& addSession(const QString& url, const QString& name)
    {
        sessions.push_back(std::make_unique<NoticeSession>(url, name, library));
        return *sessions.back();
    }

    NoticeLibrary library;
    kelvast::OneDriveService oneDrive;
    NoticeProtection protectionObject;
    CardReleaseStore releaseStore;
    // Declared after library, so the sessions are destroyed before the library they were
    // constructed with.
    std::vector<std::unique_ptr<NoticeSession>> sessions;
    QList<MountedVolume> locked;
    std::optional<qint64> uploads;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
};

/// A notifier that counts its permission requests.
class CountingNotifier : public Notifier {
public:
    using Notifier::Notifier;
    // Does not call the base class, so no real request is made and the count shows how often the
    // notifier wanted one.
    void requestPermission() override { ++permissionRequests; }
    int permissionRequests = 0;
};

// The clock for the whole suite. Its seconds come back in expected identifiers, as
// "night-1767225600.0" and "fassungen-2026/Rom-1767225600", so changing the value means changing
// those strings too.
const QDateTime fixedNow = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
const QUuid assignmentId = QUuid(QStringLiteral("{6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b}"));
// The written form that identifiers, links and user info carry: upper case without braces. QUuid's
// own toString() gives lower case with braces, so comparing against that would fail.
const QString assignmentText = QStringLiteral("6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B");

// Numbers the versions from 1, so assignment(2) holds v1.jpg and v2.jpg and its review notice ends
// in "-2". With 0 the list stays empty, the case of a review without versions.
kelvast::tasks::Assignment assignment(int versions)
{
    kelvast::tasks::Assignment a;
    a.id = assignmentId;
    a.title = QStringLiteral("Hochzeit Berg");
    for (int n = 1; n <= versions; ++n)
        a.versions.append(kelvast::tasks::AssignmentVersion(n, QStringLiteral("v%1.jpg").arg(n), fixedNow));
    return a;
}

// Fills only the set of importing paths; finished imports, interruption and waiting uploads keep
// their defaults, so a pass with this state differs from an idle one in the imports alone.
MacNoticeWatch::State importing(const QStringList& paths)
{
    MacNoticeWatch::State state;
    for (const QString& path : paths)
        state.importing.insert(path);
    return state;
}

class NotifierTest : public testing::AppCoreTest {
protected:
    // The base class is set up first, since the tests use its settings store. GTEST_SKIP leaves
    // SetUp at once and GoogleTest then does not run the test body, so no test works with the
    // unconnected buses. Server and notifier get a connection each, which makes their calls cross
    // the bus as between two programs.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon";
        services = bus.connect(QStringLiteral("services"));
        client = bus.connect(QStringLiteral("client"));
    }
    // Swaps the notifier's outside dependencies for controlled ones. The hooks capture the
    // fixture, so the notifier must not outlive it.
    std::unique_ptr<CountingNotifier> makeNotifier()
    {
        auto notifications = std::make_unique<Notifications>(client);
        notifications->setDesktopEntry(QStringLiteral("quorvel"));
        auto notifier = std::make_unique<CountingNotifier>(std::move(notifications));
        // Reads the flag at the time of the call, so a test can set active after the notifier has
        // been made.
        notifier->isActive = [this] { return active; };
        // Even without a delay the delivery waits for the event loop; a count taken directly after
        // a post would still be the old one.
        notifier->deliveryDelayMs = 0;
        notifier->now = [] { return fixedNow; };
        // Counts up from 1 and pads the number to twelve digits, so the first UUID ends in
        // 000000000001. That makes the identifier of a team notice predictable.
        notifier->newUuid = [this] {
            return QUuid::fromString(
                QStringLiteral("00000000-0000-4000-8000-%1").arg(++uuids, 12, 10, QLatin1Char('0')));
        };
        return notifier;
    }
    /// Lets every queued delivery run.
    static void settle()
    {
        // The condition is false at each try, so waitFor() uses its whole time limit while events
        // are processed. Its result says nothing here and is dropped.
        kelvast::testing::waitFor([] { return false; }, 150);
    }
    /// Waits until the server has been asked for at least `count` notices,
    /// then lets a late extra one arrive, so the caller can check the count.
    static bool notified(const FakeNotificationServer& server, qsizetype count)
    {
        if (!kelvast::testing::waitFor([&] { return server.notified.size() >= count; }))
            return false;
        settle();
        return true;
    }

    // Declared before the two connections, so that it is destroyed after them and the bus outlives
    // its users.
    kelvast::testing::PrivateBus bus;
    // QDBusConnection has no default constructor; the empty name stands for a connection that is
    // not open until SetUp() assigns a real one.
    QDBusConnection services{QString()};
    QDBusConnection client{QString()};
    bool active = false;
    // The number of UUIDs handed out so far. A test that expects a certain team identifier several
    // times sets it back to 0 before each round.
    int uuids = 0;
};

// Posts ten kinds of notice under eight combinations of the settings switch, the active flag and
// the presence of the service. What a notice contains is checked only where it reaches the server;
// with the tray only the title is compared.
TEST_F(NotifierTest, EachPostingOperationBuildsItsNotice)
{
    // One posting operation with the notice it must produce. The name does more than label the
    // trace: it is looked up in the governed set below to decide whether the settings switch
    // applies.
    struct Row {
        const char* name;
        std::function<void(Notifier&, FakeModel&)> post;
        QString identifier;
        QStringList actions;
        QMap<QString, QString> userInfo;
        QString title;
        QString body;
    };
    // The plain click is an action of its own, with an empty label, and comes after the buttons.
    // Notices without buttons carry just this pair.
    const QStringList click{QStringLiteral("default"), QString()};
    // Headline and detail of the night row are taken from this log itself, so the row checks that
    // they are passed on unchanged, not how they are worded.
    kelvast::NightLog night(fixedNow, 3, 3000);
    const QList<Row> rows{
        {"card found",
         [](Notifier& n, FakeModel& m) {
             // Each combination has a new model, so the session is added once per model and the
             // card found here is the only one mounted for the rows after it.
             NoticeSession& s = m.addSession(QStringLiteral("/media/u/EOS"), QStringLiteral("Urlaub"));
             s.setMissing(2);
             n.postCardFoundNotice(s.volume, s.results());
         },
         QStringLiteral("kelvast.karte"),
         QStringList{QStringLiteral("import"), QStringLiteral("Sichern"), QStringLiteral("show"),
                     QStringLiteral("Anzeigen")}
             + click,
         {{QStringLiteral("volume"), QStringLiteral("/media/u/EOS")}},
         QStringLiteral("2 Dateien gibt es nur auf der Karte."),
         QStringLiteral("„Urlaub“ steckt.")},
        {"allow card",
         [](Notifier& n, FakeModel&) { n.postAllowCardNotice(QStringLiteral("Urlaub")); },
         QStringLiteral("kelvast.karte"),
         QStringList{QStringLiteral("show"), QStringLiteral("Karte erlauben …")} + click,
         {{QStringLiteral("allow"), QStringLiteral("Urlaub")}, {QStringLiteral("link"), QStringLiteral("uebersicht")}},
         QStringLiteral("Erlaub Quorvel die Karte „Urlaub“."),
         QStringLiteral("Quorvel liest sie nur, geschrieben wird dort nie.")},
        {"secured",
         [](Notifier& n, FakeModel&) { n.postSecuredNotice(5, 0); },
         QStringLiteral("kelvast.sichern"),
         QStringList{QStringLiteral("show"), QStringLiteral("Anzeigen")} + click,
         {{QStringLiteral("link"), QStringLiteral("sync")}},
         QStringLiteral("Die Sicherung ist fertig."),
         QStringLiteral("5 Dateien geprüft gesichert.")},
        {"card free",
         [](Notifier& n, FakeModel&) {
             // The only mounted card is "Urlaub", so "Reise" has no volume to point at and the
             // notice links to "sync". The mounted case is checked in ConditionsOfTheCardNotices.
             n.postCardFreeNotice(kelvast::CardRelease{
                 kelvast::CardIdentity{QStringLiteral("id"), QStringLiteral("Reise"), 1, 10, {}}, fixedNow});
         },
         QStringLiteral("kelvast.frei"),
         QStringList{QStringLiteral("show"), QStringLiteral("Anzeigen")} + click,
         {{QStringLiteral("link"), QStringLiteral("sync")}},
         QStringLiteral("„Reise“ ist frei."),
         QStringLiteral("1 Datei liegt zweimal geprüft. Formatieren tust du in der Kamera.")},
        {"night",
         [&night](Notifier& n, FakeModel&) { n.postNightNotice(night); },
         QStringLiteral("night-1767225600.0"),
         click,
         {{QStringLiteral("link"), QStringLiteral("uebersicht")}},
         night.headline(),
         night.detail(fixedNow)},
        {"review",
         [](Notifier& n, FakeModel&) { n.postReviewNotice(assignment(2), QStringLiteral("Nur ich")); },
         QStringLiteral("review-") + assignmentText + QStringLiteral("-2"),
         QStringList{QStringLiteral("show"), QStringLiteral("Ansehen")} + click,
         {{QStringLiteral("link"), QStringLiteral("auftrag:") + assignmentText}},
         QStringLiteral("Abnahme wartet"),
         QStringLiteral("v2 von „Hochzeit Berg“ wartet auf Abnahme (Nur ich).")},
        {"assigned",
         [](Notifier& n, FakeModel&) { n.postAssignedNotice(assignment(0), QStringLiteral("Projekt")); },
         QStringLiteral("assigned-") + assignmentText,
         QStringList{QStringLiteral("show"), QStringLiteral("Ansehen")} + click,
         {{QStringLiteral("link"), QStringLiteral("auftrag:") + assignmentText}},
         QStringLiteral("Dir zugewiesen"),
         QStringLiteral("„Hochzeit Berg“ wartet darauf, dass du ihn annimmst (Projekt).")},
        {"versions",
         [](Notifier& n, FakeModel&) {
             n.postVersionsNotice(QStringLiteral("Neue Fassungen"), QStringLiteral("2 neu"),
                                  QStringLiteral("2026/Rom"));
         },
         QStringLiteral("fassungen-2026/Rom-1767225600"),
         click,
         {{QStringLiteral("link"), QStringLiteral("trip:2026/Rom")}},
         QStringLiteral("Neue Fassungen"),
         QStringLiteral("2 neu")},
        {"team",
         [](Notifier& n, FakeModel&) { n.postTeamNotice(QStringLiteral("Team"), QStringLiteral("<b>x</b> & y")); },
         QStringLiteral("team-00000000-0000-4000-8000-000000000001"),
         click,
         {{QStringLiteral("link"), QStringLiteral("auftraege")}},
         QStringLiteral("Team"),
         QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y")},
        {"organize",
         [](Notifier& n, FakeModel&) { n.postOrganizeNotice(QStringLiteral("Ordnen"), QStringLiteral("3 Funde")); },
         QStringLiteral("ordnen"),
         click,
         {},
         QStringLiteral("Ordnen"),
         QStringLiteral("3 Funde")},
    };
    // The rows that the settings switch silences. Night, versions, team and organize are left out
    // on purpose: they must show with the switch off as well. The strings have to match Row::name
    // exactly, or the row is expected to ignore the switch.
    const QSet<QString> governed{QStringLiteral("card found"), QStringLiteral("allow card"),
                                 QStringLiteral("secured"),    QStringLiteral("card free"),
                                 QStringLiteral("review"),     QStringLiteral("assigned")};

    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    // The service is the innermost loop and begins with true, so each round that takes it off the
    // bus must put it back before the next one starts.
    for (const bool enabled : {true, false}) {
        for (const bool isActive : {false, true}) {
            for (const bool present : {true, false}) {
                SCOPED_TRACE(::testing::Message()
                             << "switch " << enabled << ", active " << isActive << ", service " << present);
                defaults().setBool(QStringLiteral("notifyOnCard"), enabled);
                active = isActive;
                // The team row expects the first UUID in every combination; without the reset the
                // second round would already yield a higher number.
                uuids = 0;
                // The server lives through all combinations, so what it recorded and what it still
                // shows have to be emptied by hand.
                server.notified.clear();
                server.showing.clear();
                // Only the bus name is given up; the server object stays. It happens before the
                // notifier is made, so the notifier meets a bus without the service from its
                // start.
                if (!present)
                    services.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
                // Model and notifier are new in each round, so no kept notice or remembered card
                // carries over from the one before.
                FakeModel model;
                auto notifier = makeNotifier();
                QStringList trayMessages;
                notifier->trayMessage = [&](const QString& title, const QString&) { trayMessages << title; };
                notifier->registerCategories(&model);
                for (const Row& row : rows) {
                    SCOPED_TRACE(row.name);
                    // Adds up both channels, so the same wait works whether the notice goes to the
                    // server or to the tray.
                    const qsizetype before = server.notified.size() + trayMessages.size();
                    row.post(*notifier, model);
                    // An active application silences all ten rows; the switch silences just the
                    // governed ones. With the switch off and the application inactive, "secured"
                    // stays away while "night" shows; with it active, neither does.
                    const bool shows = !isActive && (enabled || !governed.contains(QLatin1String(row.name)));
                    // A notice that shows is waited for; one that does not
                    // is given the time it would have taken.
                    if (shows)
                        kelvast::testing::waitFor(
                            [&] { return server.notified.size() + trayMessages.size() > before; });
                    else
                        settle();
                    if (!present) {
                        // The tray's message stands in for the service.
                        ASSERT_EQ(trayMessages.size() + server.notified.size(), before + (shows ? 1 : 0));
                        // The total alone would not tell which channel was used; the last tray
                        // title has to be this row's, which shows that the message went there.
                        if (shows) {
                            EXPECT_EQ(trayMessages.last(), row.title);
                        }
                        continue;
                    }
                    // An assertion rather than an expectation, because server.notified.last()
                    // below would otherwise belong to an earlier row or to an empty list.
                    ASSERT_EQ(server.notified.size(), before + (shows ? 1 : 0));
                    if (!shows)
                        continue;
                    const FakeNotificationServer::Notify& call = server.notified.last();
                    EXPECT_EQ(call.appName, QStringLiteral("Quorvel"));
                    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("quorvel"));
                    EXPECT_EQ(call.actions, row.actions);
                    EXPECT_EQ(call.summary, row.title);
                    // Bodies arrive escaped: in the team row the angle brackets and the ampersand
                    // must come as entities, so that a server which reads body markup shows them
                    // as plain characters.
                    EXPECT_EQ(call.body, row.body);
                    // The server's id comes back with the answer to the call;
                    // a notice that replaces another one gets that one's id,
                    // so the wait is for this row's notice under it.
                    kelvast::testing::waitFor([&] {
                        const auto known = notifier->center().notice(call.id);
                        return known && known->identifier == row.identifier && known->userInfo == row.userInfo;
                    });
                    // Looks the notice up by the server's id, the way an answer finds it later.
                    // Identifier and user info are not part of the checked call, so this is where
                    // they are verified.
                    const auto kept = notifier->center().notice(call.id);
                    ASSERT_TRUE(kept.has_value());
                    EXPECT_EQ(kept->identifier, row.identifier);
                    EXPECT_EQ(kept->userInfo, row.userInfo);
                }
                // Restores the name for the next combination, which starts with the service
                // present. If this failed, all later rounds would run against the tray.
                if (!present) {
                    ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.Notifications")));
                }
            }
        }
    }
}

// Posts six notices of which four may remain: the allow notice takes the place of the card notice,
// the second organize notice that of the first, and the two team notices stand side by side
// because each has its own UUID.
TEST_F(NotifierTest, IdentifiersDecideWhichNoticesReplaceEachOther)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    FakeModel model;
    auto notifier = makeNotifier();
    notifier->registerCategories(&model);
    NoticeSession& card = model.addSession(QStringLiteral("/media/u/EOS"), QStringLiteral("EOS_DIGITAL"));
    card.setMissing(1);

    notifier->postCardFoundNotice(card.volume, card.results());
    // A replacement names the server's id of the earlier notice, and that id is known only once
    // the server has replied. Posting the next one without this wait would not test the
    // replacement reliably.
    ASSERT_TRUE(notified(server, 1));
    notifier->postAllowCardNotice(QStringLiteral("Urlaub"));
    notifier->postTeamNotice(QStringLiteral("A"), QStringLiteral("a"));
    ASSERT_TRUE(notified(server, 3));
    notifier->postTeamNotice(QStringLiteral("B"), QStringLiteral("b"));
    notifier->postOrganizeNotice(QStringLiteral("Erst"), QStringLiteral("1"));
    // The same wait for the organize notice: "Erst" must have its id before "Dann" is posted under
    // the identifier both share.
    ASSERT_TRUE(notified(server, 5));
    notifier->postOrganizeNotice(QStringLiteral("Dann"), QStringLiteral("2"));
    ASSERT_TRUE(notified(server, 6));

    QStringList shown;
    for (const auto& notice : std::as_const(server.showing))
        shown << notice.summary;
    // The order of the notices on screen is not what is tested, so sorting makes the comparison
    // depend on the titles alone.
    shown.sort();
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Dann"),
                           QStringLiteral("Erlaub Quorvel die Karte „Urlaub“.")}));
    ASSERT_EQ(server.notified.size(), 6);
    EXPECT_EQ(server.notified.at(1).replacesId, server.notified.at(0).id); // the allow notice replaced the card one
}

// Covers the cases in which a card notice is held back or points elsewhere. The steps share one
// server whose list is not cleared, so the expected totals rise from 0 to 4.
TEST_F(NotifierTest, ConditionsOfTheCardNotices)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    FakeModel model;
    auto notifier = makeNotifier();
    notifier->registerCategories(&model);

    // A card that holds nothing new, and securing while a card waits for its release.
    NoticeSession& known = model.addSession(QStringLiteral("/media/u/A"), QStringLiteral("A"));
    // No comparison was set for this card, so there is nothing that exists only on it and no
    // notice may come.
    notifier->postCardFoundNotice(known.volume, known.results());
    model.addSession(QStringLiteral("/media/u/B"), QStringLiteral("B")).wantRelease();
    // Four files secured without a failure would normally be announced, but card B waits for its
    // release, so the success notice is held back.
    notifier->postSecuredNotice(4, 0);
    settle();
    EXPECT_TRUE(server.notified.isEmpty());
    // With one failure the same call must show although B still waits: a failure is reported in
    // any case, and the title names the 1 failed file instead of the 4 secured ones.
    notifier->postSecuredNotice(4, 1);
    ASSERT_TRUE(notified(server, 1));
    ASSERT_EQ(server.notified.size(), 1);
    EXPECT_EQ(server.notified.last().summary, QStringLiteral("1 Datei nicht gesichert."));

    // A free card still mounted points at its volume; a gone one at the backup status.
    notifier->postCardFreeNotice(
        kelvast::CardRelease{kelvast::CardIdentity{QStringLiteral("1"), QStringLiteral("B"), 2, 9, {}}, fixedNow});
    ASSERT_TRUE(notified(server, 2));
    ASSERT_EQ(server.notified.size(), 2);
    EXPECT_EQ(notifier->center().notice(server.notified.last().id)->userInfo,
              (QMap<QString, QString>{{QStringLiteral("volume"), QStringLiteral("/media/u/B")}}));
    // The name "b" differs from the mounted "B" only in case and must not match it, so this notice
    // gets the link and no volume.
    notifier->postCardFreeNotice(
        kelvast::CardRelease{kelvast::CardIdentity{QStringLiteral("2"), QStringLiteral("b"), 2, 9, {}}, fixedNow});
    ASSERT_TRUE(notified(server, 3));
    ASSERT_EQ(server.notified.size(), 3);
    EXPECT_EQ(notifier->center().notice(server.notified.last().id)->userInfo,
              (QMap<QString, QString>{{QStringLiteral("link"), QStringLiteral("sync")}}));

    // A review without versions.
    notifier->postReviewNotice(assignment(0), QStringLiteral("Projekt"));
    ASSERT_TRUE(notified(server, 4));
    ASSERT_EQ(server.notified.size(), 4);
    // With versions the body begins with "v2 von"; without any, that part is left out and the text
    // starts at the quoted title. The identifier ends in "-0" accordingly.
    EXPECT_TRUE(server.notified.last().body.startsWith(QStringLiteral("„")));
    EXPECT_EQ(notifier->center().notice(server.notified.last().id)->identifier,
              QStringLiteral("review-") + assignmentText + QStringLiteral("-0"));
}

// The card notice counts what stays on the card: a file whose name a
// different recording in the library has stays there too, so a card of
// only such files is announced like one with new files.
TEST_F(NotifierTest, TheCardNoticeCountsWhatExistsOnlyOnTheCard)
{
    struct Row {
        const char* what;
        int missing;
        int nameClashes;
        int alreadyThere;
        QString title; // empty: no notice
    };
    // Only the first two counts enter the title. Two new files beside one already there give 2,
    // three clashing names beside two already there give 3, and two new with three clashing give
    // 5. The row with a single clash also checks the singular form.
    const QList<Row> rows{
        {"nothing new", 0, 0, 3, QString()},
        {"new files", 2, 0, 1, QStringLiteral("2 Dateien gibt es nur auf der Karte.")},
        {"one clashing name", 0, 1, 0, QStringLiteral("1 Datei gibt es nur auf der Karte.")},
        {"only clashing names", 0, 3, 2, QStringLiteral("3 Dateien gibt es nur auf der Karte.")},
        {"new files and clashing names", 2, 3, 0, QStringLiteral("5 Dateien gibt es nur auf der Karte.")},
    };
    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    FakeModel model;
    auto notifier = makeNotifier();
    notifier->registerCategories(&model);
    // The running total of notices expected so far, since the server's list is kept across the
    // rows. It stays 0 after the first row and ends at 4.
    qsizetype posted = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The sessions of earlier rows remain in the model, so each row's card needs a path of its
        // own; the row's name supplies it.
        NoticeSession& card = model.addSession(QStringLiteral("/media/u/") + QString::fromLatin1(row.what),
                                               QStringLiteral("Zweitkamera"));
        card.setMissing(row.missing, row.nameClashes, row.alreadyThere);
        notifier->postCardFoundNotice(card.volume, card.results());
        // "No notice" can only be seen after the time a delivery would take, so this branch
        // settles first and then expects the total to be unchanged.
        if (row.title.isEmpty()) {
            settle();
            EXPECT_EQ(server.notified.size(), posted);
            continue;
        }
        // Raised before the wait, so that the total already includes this row's notice, both here
        // and in the check that follows.
        ASSERT_TRUE(notified(server, ++posted));
        ASSERT_EQ(server.notified.size(), posted);
        EXPECT_EQ(server.notified.last().summary, row.title);
        EXPECT_EQ(server.notified.last().body, QStringLiteral("„Zweitkamera“ steckt."));
        EXPECT_EQ(notifier->center().notice(server.notified.last().id)->identifier, QStringLiteral("kelvast.karte"));
    }
}

// Feeds hand-made snapshots to pass(), without a model. Each pass is judged against the one
// before, so the steps build on one another: removing or reordering one changes what the next must
// report.
TEST_F(NotifierTest, TheWatchPostsWhatEachChangeCallsFor)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    auto notifier = makeNotifier();
    // What the server was asked to show since the last call; waits for the
    // `expected` notices first (none expected: the time one would take).
    const auto posted = [&](qsizetype expected) {
        if (expected > 0)
            kelvast::testing::waitFor([&] { return server.notified.size() >= expected; });
        settle();
        QStringList lines;
        for (const auto& call : std::as_const(server.notified)) {
            // Looked up after all deliveries are through. Two calls under one server id therefore
            // both show the identifier and user info of the later notice, while the title comes
            // from the call itself.
            const auto kept = notifier->center().notice(call.id);
            // Each line reads title, identifier, target. The target is the volume if there is one,
            // otherwise the link, and empty if the notice has neither or is no longer known.
            lines << call.summary + QStringLiteral(" | ") + (kept ? kept->identifier : QString())
                    + QStringLiteral(" | ")
                    + (kept ? kept->userInfo.value(QStringLiteral("volume"),
                                                   kept->userInfo.value(QStringLiteral("link")))
                            : QString());
        }
        // Clearing makes the next `expected` count from zero again. What the server still shows is
        // left alone, which the check on server.showing further down depends on.
        server.notified.clear();
        return lines;
    };
    using Snapshot = Notifier::Snapshot;
    const QString a = QStringLiteral("/media/u/A");
    const QString b = QStringLiteral("/media/u/B");

    // Started while a card imports: nothing; then its end.
    notifier->pass(Snapshot{importing({a}), true, true});
    // The first pass only sets the baseline. The import was already under way, so neither a notice
    // nor a permission request may follow from it.
    EXPECT_EQ(posted(0), QStringList{});
    MacNoticeWatch::State done;
    // Twelve files copied, none failed, no release entry. The card moves from importing to
    // finished between two passes, and that move is what triggers the notice.
    done.finished.insert(a, {12, 0, false});
    notifier->pass(Snapshot{done, false, true});
    EXPECT_EQ(posted(1), QStringList{QStringLiteral("Die Karte ist gesichert. | kelvast.frei | /media/u/A")});

    // An import of nothing ends silently.
    notifier->pass(Snapshot{importing({b}), true, true});
    MacNoticeWatch::State empty;
    // Zero copied and zero failed: the card has finished, yet there is nothing to tell.
    empty.finished.insert(b, {0, 0, false});
    notifier->pass(Snapshot{empty, false, true});
    EXPECT_EQ(posted(0), QStringList{});

    // Two cards end in one pass: both under the first path, the later stays.
    notifier->pass(Snapshot{importing({a, b}), true, true});
    MacNoticeWatch::State both;
    both.finished.insert(a, {3, 0, true});
    // This card copied nothing and failed on two files, so it gets the failure title, while the
    // other one, with three copied, gets the success title.
    both.finished.insert(b, {0, 2, false});
    notifier->pass(Snapshot{both, false, true});
    EXPECT_EQ(posted(2),
              (QStringList{QStringLiteral("Die Karte ist gesichert. | kelvast.frei | /media/u/A"),
                           QStringLiteral("2 Dateien nicht gesichert. | kelvast.frei | /media/u/A")}));
    // Every end of an import so far was posted under "kelvast.frei", so each took the place of the
    // one before and a single notice is left on screen.
    EXPECT_EQ(server.showing.size(), 1);

    // An interruption appears, stays, leaves and returns.
    MacNoticeWatch::State stopped;
    stopped.interruption = MacNoticeWatch::State::Interruption{4, 10, {QStringLiteral("Backup")}};
    notifier->pass(Snapshot{stopped, false, false});
    // The same interruption a second time is no change; the check below expects one notice for
    // both passes.
    notifier->pass(Snapshot{stopped, false, false});
    EXPECT_EQ(posted(1), QStringList{QStringLiteral("Sichern angehalten. | kelvast.sichern | sync")});
    // An idle snapshot in between makes the watch forget the interruption. Without it the next
    // pass would again count as "still stopped" and stay silent.
    notifier->pass(Snapshot{});
    notifier->pass(Snapshot{stopped, false, false});
    EXPECT_EQ(posted(1), QStringList{QStringLiteral("Sichern angehalten. | kelvast.sichern | sync")});

    // Uploads wait once while they stay held back.
    MacNoticeWatch::State waiting;
    waiting.uploadWaiting = 3;
    notifier->pass(Snapshot{waiting, false, false});
    // The number grows from 3 to 5 while uploads are still held back. Only the step from none to
    // some counts, so the second pass adds nothing.
    waiting.uploadWaiting = 5;
    notifier->pass(Snapshot{waiting, false, false});
    EXPECT_EQ(posted(1), QStringList{QStringLiteral("Der Upload wartet. | kelvast.upload | sync")});

    // Switched off: nothing, but the memory follows, so nothing replays later.
    defaults().setBool(QStringLiteral("notifyOnCard"), false);
    notifier->pass(Snapshot{});
    // The interruption appears while the switch is off: no notice is posted, but the pass still
    // records it as seen.
    notifier->pass(Snapshot{stopped, false, false});
    defaults().setBool(QStringLiteral("notifyOnCard"), true);
    // The switch is on again and the interruption is the one already recorded, so it must not be
    // announced late.
    notifier->pass(Snapshot{stopped, false, false});
    EXPECT_EQ(posted(0), QStringList{});
    // The two imports that started after idle asked; the one under way at the start did not.
    EXPECT_EQ(notifier->permissionRequests, 2);
}

// Asking needs three things at once: an earlier idle pass, the start of a securing run, and the
// switch turned on. The passes leave out one of them at a time before all three come together.
TEST_F(NotifierTest, PermissionIsAskedOnTheFirstSecuringAfterIdleWhileNoticesAreOn)
{
    auto notifier = makeNotifier();
    using Snapshot = Notifier::Snapshot;
    notifier->pass(Snapshot{{}, true, false}); // securing already at the first pass
    // Idle, so that the next securing pass is a real start and only the switch can be what
    // prevents the request.
    notifier->pass(Snapshot{});
    defaults().setBool(QStringLiteral("notifyOnCard"), false);
    notifier->pass(Snapshot{{}, true, false});
    // Idle again; otherwise the pass after switching on would look like a run that is merely
    // continuing, and no request would come.
    notifier->pass(Snapshot{});
    // The request is made from the event loop, so a count of 0 means something only after waiting.
    settle();
    EXPECT_EQ(notifier->permissionRequests, 0);
    defaults().setBool(QStringLiteral("notifyOnCard"), true);
    notifier->pass(Snapshot{{}, true, false});
    // The run goes on and must not ask a second time; the final count of 1 covers both passes.
    notifier->pass(Snapshot{{}, true, false});
    EXPECT_TRUE(kelvast::testing::waitFor([&] { return notifier->permissionRequests >= 1; }));
    settle();
    EXPECT_EQ(notifier->permissionRequests, 1);
}

// Here the changes come from the model's signals instead of hand-made snapshots, which covers the
// way from a session or the protection through the notifier to the server.
TEST_F(NotifierTest, TheWatchFollowsTheModelAndClearsTheCardNoticeWhenTheLastCardGoes)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    FakeModel model;
    auto notifier = makeNotifier();
    NoticeSession& card = model.addSession(QStringLiteral("/media/u/EOS"), QStringLiteral("EOS_DIGITAL"));
    card.setMissing(3);
    card.setImportingNow(true);
    // The session has to exist by now: registering connects the sessions present and takes the
    // first reading, from which the two flags below are set without waiting for the event loop.
    notifier->registerCategories(&model);
    EXPECT_TRUE(notifier->hadCard);
    EXPECT_EQ(notifier->wasSecuring, true);
    notifier->postCardFoundNotice(card.volume, card.results());
    ASSERT_TRUE(notified(server, 1));
    ASSERT_EQ(server.showing.size(), 1);

    // The import ends: one pass for the two changes, one notice.
    card.finishImport(3, 0);
    // Follows the report without returning to the event loop, so both signals fall into one queued
    // pass. The finished import and the end of importing are seen together and yield one notice,
    // not two.
    card.setImportingNow(false);
    ASSERT_TRUE(notified(server, 2));
    ASSERT_EQ(server.notified.size(), 2);
    EXPECT_EQ(server.notified.last().summary, QStringLiteral("Die Karte ist gesichert."));
    // The finished imports are keyed by volume path. No release was entered in the book, hence the
    // false in third place.
    EXPECT_EQ(notifier->snapshot().state.finished.value(QStringLiteral("/media/u/EOS")),
              (MacNoticeWatch::State::Finished{3, 0, false}));

    // Stopped with a missing drive and idle: the interruption is read.
    model.protectionObject.setInterruption(
        Protection::Interruption{Protection::Interruption::DrivesMissing{{QStringLiteral("Backup")}}, 2, 5, fixedNow});
    ASSERT_TRUE(notified(server, 3));
    ASSERT_EQ(server.notified.size(), 3);
    // The 2 and 5 of the interruption appear as progress, and the missing drive is named as the
    // one to plug in again.
    EXPECT_EQ(server.notified.last().body, QStringLiteral("Bei 2 von 5. Steck Backup wieder an."));

    // The card goes: its notice is closed, the others stay.
    const uint cardId = server.notified.first().id;
    // Destroys the sessions along with their signal connections, so nothing announces the change
    // by itself and cardsChanged() has to be called. The reference `card` must not be used after
    // this.
    model.sessions.clear();
    model.cardsChanged();
    EXPECT_TRUE(kelvast::testing::waitFor([&] { return !server.closeRequests.isEmpty(); }));
    settle();
    // Exactly one close request, for the card notice; the notices on the finished import and on
    // the interruption are about results and stay.
    EXPECT_EQ(server.closeRequests, QList<uint>{cardId});
    EXPECT_FALSE(server.showing.contains(cardId));
    EXPECT_FALSE(notifier->hadCard);

    // A locked card alone counts as a card too.
    model.locked = {MountedVolume{QStringLiteral("/media/u/X"), QStringLiteral("X"), std::nullopt, true, std::nullopt,
                                  std::nullopt, std::nullopt}};
    model.cardsChanged();
    // There are no sessions any more at this point, so the flag can only come from the locked
    // volume.
    EXPECT_TRUE(kelvast::testing::waitFor([&] { return notifier->hadCard; }));
}

// Covers both ways of having no model: not yet registered, and destroyed after registration. In
// both, snapshot() must give a default value and not touch an object that is gone.
TEST_F(NotifierTest, WithoutTheModelTheSnapshotIsEmpty)
{
    auto notifier = makeNotifier();
    EXPECT_EQ(notifier->snapshot(), Notifier::Snapshot{});
    auto model = std::make_unique<FakeModel>();
    model->addSession(QStringLiteral("/media/u/A"), QStringLiteral("A")).setImportingNow(true);
    notifier->registerCategories(model.get());
    // snapshot() reads the model directly: the event loop has not run since registration, yet the
    // import is already visible.
    EXPECT_TRUE(notifier->snapshot().isSecuring);
    // The notifier does not own the model. Destroying it here must turn model() into null, which
    // is what the empty snapshot afterwards depends on.
    model.reset();
    EXPECT_EQ(notifier->model(), nullptr);
    EXPECT_EQ(notifier->snapshot(), Notifier::Snapshot{});
}

TEST_F(NotifierTest, AnswersCarryTheNoticeTheButtonAndTheToken)
{
    // The server reports "body" as its only capability and no "actions". The button that the allow
    // notice normally has is then left out, and only the plain click remains.
    FakeNotificationServer server({QStringLiteral("body")}); // no buttons on this desktop
    ASSERT_TRUE(server.offer(services));
    auto notifier = makeNotifier();
    notifier->postAllowCardNotice(QStringLiteral("Urlaub"));
    ASSERT_TRUE(notified(server, 1));
    ASSERT_EQ(server.notified.size(), 1);
    EXPECT_EQ(server.notified.first().actions, (QStringList{QStringLiteral("default"), QString()}));

    QSignalSpy answers(notifier.get(), &Notifier::answered);
    server.invoke(server.notified.first().id, QStringLiteral("default"), QStringLiteral("tok"));
    ASSERT_TRUE(waitFor([&] { return answers.size() == 1; }));
    const auto answer = answers.first().at(0).value<NoticeAnswer>();
    EXPECT_EQ(answer.notice.identifier, QStringLiteral("kelvast.karte"));
    EXPECT_EQ(answer.notice.category, QStringLiteral("allow"));
    // The plain click is not one of the named actions, so the parsed value is empty while the raw
    // identifier is kept next to it. Code that reads the action has to expect both forms.
    EXPECT_EQ(answer.action, std::nullopt);
    EXPECT_EQ(answer.actionIdentifier, QStringLiteral("default"));
    EXPECT_EQ(answer.activationToken, QStringLiteral("tok"));
}

// No server is offered, so each notice must take the tray path. A tray click does not say which
// message it belongs to; the notifier therefore answers for the one shown last.
TEST_F(NotifierTest, WithoutAServiceTheTrayShowsAndItsClickAnswersTheLastNotice)
{
    auto notifier = makeNotifier();
    QSignalSpy answers(notifier.get(), &Notifier::answered);
    // Neither service nor tray: nothing can be shown.
    std::optional<bool> authorized;
    // The reply comes later through the callback, hence the optional: it tells "no reply yet" from
    // "not allowed". With neither service nor tray the reply is false.
    notifier->isAuthorized([&](bool answer) { authorized = answer; });
    ASSERT_TRUE(waitFor([&] { return authorized.has_value(); }));
    EXPECT_EQ(authorized, false);
    // Nothing has been shown yet, so the click has no notice to answer and must raise no signal.
    notifier->trayMessageClicked();
    EXPECT_EQ(answers.size(), 0);

    QStringList shown;
    notifier->trayMessage = [&](const QString& title, const QString& body) {
        shown << title + QLatin1Char('/') + body;
    };
    notifier->postOrganizeNotice(QStringLiteral("Erst"), QStringLiteral("1"));
    notifier->postTeamNotice(QStringLiteral("Dann"), QStringLiteral("2"));
    EXPECT_TRUE(kelvast::testing::waitFor([&] { return shown.size() >= 2; }));
    // Gives a surplus message time to arrive, so that the comparison below also proves that each
    // notice was shown once, in the order of posting.
    settle();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Erst/1"), QStringLiteral("Dann/2")}));
    notifier->trayMessageClicked();
    // No wait is needed: the signal is raised within trayMessageClicked() itself.
    ASSERT_EQ(answers.size(), 1);
    const auto answer = answers.first().at(0).value<NoticeAnswer>();
    EXPECT_EQ(answer.notice.title, QStringLiteral("Dann"));
    EXPECT_EQ(answer.notice.userInfo.value(QStringLiteral("link")), QStringLiteral("auftraege"));
}

// First checks how a planned reminder is turned into a request, then how requests are delivered
// while the application is active.
TEST_F(NotifierTest, RemindersAndTheirPresentation)
{
    const auto calendar = *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    using Kind = kelvast::tasks::PlannedReminder::Kind;
    // The user info differs by kind. A due reminder has link and assignment, or nothing if it has
    // no assignment; shot requests link to the assignment list; a reel carries the assignment but
    // no link, so that its click is not handled as an ordinary link.
    struct Row {
        Kind kind;
        std::optional<QUuid> assignment;
        NoticeCategory category;
        QMap<QString, QString> userInfo;
    };
    const QString link = QStringLiteral("auftrag:") + assignmentText;
    for (const Row& row :
         {Row{Kind::dueToday, std::nullopt, NoticeCategory::due, {}},
          Row{Kind::dueTomorrow,
              assignmentId,
              NoticeCategory::due,
              {{QStringLiteral("link"), link}, {QStringLiteral("assignment"), assignmentText}}},
          Row{Kind::shotRequests,
              std::nullopt,
              NoticeCategory::shots,
              {{QStringLiteral("link"), QStringLiteral("auftraege")}}},
          Row{Kind::reelReady, assignmentId, NoticeCategory::reel, {{QStringLiteral("assignment"), assignmentText}}}}) {
        SCOPED_TRACE(toString(row.category).toStdString());
        kelvast::tasks::PlannedReminder reminder{QStringLiteral("erinnerung-1"),
                                                 row.kind,
                                                 QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC),
                                                 QStringLiteral("Titel"),
                                                 QStringLiteral("Text"),
                                                 row.assignment,
                                                 std::nullopt};
        const NoticeRequest request = Notifier::request(reminder, calendar);
        EXPECT_EQ(request.identifier, QStringLiteral("erinnerung-1"));
        EXPECT_EQ(request.category, row.category);
        EXPECT_EQ(request.userInfo, row.userInfo);
        EXPECT_TRUE(request.sound);
        EXPECT_EQ(request.threadIdentifier, QStringLiteral("erinnerungen"));
        // 01:30 UTC is 03:30 in Berlin on the day the clocks went forward.
        EXPECT_EQ(request.fireAt, (NoticeFireMinute{2026, 3, 29, 3, 30}));
        // The reel is the only one of the tested kinds that may show while the application is in
        // front; the delivery below relies on the same rule.
        EXPECT_EQ(Notifier::presentsWhileActive(row.category), row.category == NoticeCategory::reel);
    }

    // Added at once while the application is active: only the reel reminder shows.
    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    auto notifier = makeNotifier();
    // Set after makeNotifier(), which works because the hook reads the flag on each call.
    active = true;
    NoticeRequest due{
        QStringLiteral("erinnerung-due"), QStringLiteral("Fällig"), {}, NoticeCategory::due, {}, true, {}, {}};
    NoticeRequest reel{
        QStringLiteral("erinnerung-reel"), QStringLiteral("Reel"), {}, NoticeCategory::reel, {}, true, {}, {}};
    // The due request goes first, so it has had its turn by the time the reel arrives; a total of
    // 1 then means it was dropped and not merely late.
    notifier->addNow(due);
    notifier->addNow(reel);
    ASSERT_TRUE(notified(server, 1));
    ASSERT_EQ(server.notified.size(), 1);
    EXPECT_EQ(server.notified.first().summary, QStringLiteral("Reel"));
    EXPECT_EQ(server.notified.first().actions,
              (QStringList{QStringLiteral("edits"), QStringLiteral("In Edits öffnen"), QStringLiteral("snooze"),
                           QStringLiteral("Später"), QStringLiteral("default"), QString()}));
    // The sound flag of the request becomes a sound name in the hints, taken from the desktop's
    // sound theme.
    EXPECT_EQ(server.notified.first().hints.value(QStringLiteral("sound-name")).toString(),
              QStringLiteral("message-new-instant"));
}

// Each name must lead back to its own value. Anything else reads as empty: "default" is no named
// action, and "Card" fails because upper and lower case count.
TEST(NoticeNames, CategoriesAndActionsReadOnlyTheirIdentifiers)
{
    for (NoticeCategory category :
         {NoticeCategory::allow, NoticeCategory::card, NoticeCategory::release, NoticeCategory::secured,
          NoticeCategory::due, NoticeCategory::review, NoticeCategory::shots, NoticeCategory::reel})
        EXPECT_EQ(noticeCategoryFromString(toString(category)), category);
    for (NoticeAction action :
         {NoticeAction::import, NoticeAction::show, NoticeAction::open, NoticeAction::snooze, NoticeAction::edits})
        EXPECT_EQ(noticeActionFromString(toString(action)), action);
    EXPECT_EQ(noticeActionFromString(QStringLiteral("default")), std::nullopt);
    EXPECT_EQ(noticeCategoryFromString(QStringLiteral("Card")), std::nullopt);
}

// ---- answers ---------------------------------------------------------------------

/// The facts of one row of the decision table.
class AnswerTableFacts : public NoticeAnswerFacts {
public:
    QStringList cardSessionPaths() const override { return paths; }
    QList<MountedVolume> lockedVolumes() const override { return locked; }
    QStringList paths;
    QList<MountedVolume> locked;
};

// Builds an answer as the notifier would pass it on. Leaving the action out means the plain click:
// the identifier becomes the default action and the parsed action is empty. With "snooze" both
// fields are set.
NoticeAnswer answerOf(const QString& category, const QMap<QString, QString>& userInfo, const QString& action = {})
{
    NoticeAnswer answer;
    answer.notice = Notifications::Notice{QStringLiteral("kennung"), QStringLiteral("Titel"), QStringLiteral("Text"),
                                          category, userInfo};
    answer.actionIdentifier = action.isEmpty() ? Notifications::defaultAction : action;
    // Parsed from the identifier set in the line before, so the two fields cannot contradict each
    // other, whichever action the test names.
    answer.action = noticeActionFromString(answer.actionIdentifier);
    return answer;
}

// A locked volume has no camera card, since its fourth field is true and the one after it is
// empty; the sessions above are built the opposite way.
MountedVolume lockedCard(const QString& url, const QString& name)
{
    return MountedVolume{url, name, std::nullopt, true, std::nullopt, std::nullopt, std::nullopt};
}

// Runs decideNoticeAnswer() on facts given as they stand when the answer comes, not when the
// notice was posted. That is why several rows repeat one notice with the card present and then
// gone.
TEST(NoticeAnswerDecision, EachAnswerDoesOneThingInTheOrderOfTheSteps)
{
    using Kind = NoticeOutcome::Kind;
    const QString volume = QStringLiteral("volume");
    const QString allow = QStringLiteral("allow");
    const QString link = QStringLiteral("link");
    const QString entry = QStringLiteral("assignment");
    const QString assignmentLink = QStringLiteral("auftrag:") + assignmentText;
    // The same id in lower case, to tell apart the answers that keep the id as written from those
    // that put it into the standard form.
    const QString lower = assignmentText.toLower();
    // The defaults are expectations too: a row that gives no path, locked volume or link requires
    // the outcome to have none. This catches an outcome that fills in more than its kind calls
    // for.
    struct Row {
        const char* name;
        NoticeAnswer answer;
        QStringList sessions;
        QList<MountedVolume> locked;
        Kind kind;
        QString volumePath = {};
        QString lockedUrl = {};
        std::optional<kelvast::DeepLink> link = {};
        QString snoozeID = {};
        NoticeCategory snoozeCategory = NoticeCategory::due;
    };
    const QStringList eos{QStringLiteral("/media/u/EOS")};
    // The order matters: when the named card "C" is gone, the first locked one, "A", is taken
    // instead, whereas the name "B" must be found in second place.
    const QList<MountedVolume> twoLocked{lockedCard(QStringLiteral("/media/u/A"), QStringLiteral("A")),
                                         lockedCard(QStringLiteral("/media/u/B"), QStringLiteral("B"))};
    // A card path matches despite a trailing slash and is returned as the session writes it. For
    // snoozing, a due reminder keeps its id as written, so lower case stays lower case, while a
    // reel's id is read as a UUID and comes out in upper case. "kein" is no UUID: it snoozes as
    // due, and its click falls back to today's page, as do gone cards and unreadable links.
    const QList<Row> rows{
        {"Sichern on a mounted card",
         answerOf("card", {{volume, "/media/u/EOS"}}, "import"),
         eos,
         {},
         Kind::secureCard,
         "/media/u/EOS"},
        {"the same card written with a slash",
         answerOf("card", {{volume, "/media/u/EOS/"}}, "import"),
         eos,
         {},
         Kind::secureCard,
         "/media/u/EOS"},
        {"Sichern after ejection", answerOf("card", {{volume, "/media/u/EOS"}}, "import"), {}, {}, Kind::showToday},
        {"Anzeigen on a card",
         answerOf("card", {{volume, "/media/u/EOS"}}, "show"),
         eos,
         {},
         Kind::showCardSheet,
         "/media/u/EOS"},
        {"the named locked card",
         answerOf("allow", {{allow, "B"}, {link, "uebersicht"}}, "show"),
         {},
         twoLocked,
         Kind::allowCard,
         {},
         "/media/u/B"},
        {"a gone locked card with another one",
         answerOf("allow", {{allow, "C"}, {link, "uebersicht"}}),
         {},
         twoLocked,
         Kind::allowCard,
         {},
         "/media/u/A"},
        {"no locked card any more", answerOf("allow", {{allow, "C"}, {link, "uebersicht"}}), {}, {}, Kind::showToday},
        {"card free while mounted",
         answerOf("release", {{volume, "/media/u/EOS"}}),
         eos,
         {},
         Kind::showCardSheet,
         "/media/u/EOS"},
        {"card free, gone at posting",
         answerOf("release", {{link, "sync"}}),
         {},
         {},
         Kind::openLink,
         {},
         {},
         kelvast::DeepLink{kelvast::DeepLink::Sync{}}},
        {"card free, gone later", answerOf("release", {{volume, "/media/u/EOS"}}), {}, {}, Kind::showToday},
        {"night",
         answerOf("secured", {{link, "uebersicht"}}),
         {},
         {},
         Kind::openLink,
         {},
         {},
         kelvast::DeepLink{kelvast::DeepLink::Overview{}}},
        {"organize, no link", answerOf("", {}), {}, {}, Kind::showToday},
        {"review",
         answerOf("review", {{link, assignmentLink}}, "open"),
         {},
         {},
         Kind::openLink,
         {},
         {},
         kelvast::DeepLink{kelvast::DeepLink::Assignment{assignmentId}}},
        {"a link that is none", answerOf("review", {{link, "irgendwas"}}), {}, {}, Kind::showToday},
        {"Später erinnern",
         answerOf("due", {{link, assignmentLink}, {entry, assignmentText}}, "snooze"),
         {},
         {},
         Kind::snooze,
         {},
         {},
         {},
         assignmentText,
         NoticeCategory::due},
        {"Später erinnern keeps the id as written",
         answerOf("due", {{entry, lower}}, "snooze"),
         {},
         {},
         Kind::snooze,
         {},
         {},
         {},
         lower,
         NoticeCategory::due},
        {"a due click",
         answerOf("due", {{link, assignmentLink}, {entry, assignmentText}}),
         {},
         {},
         Kind::openLink,
         {},
         {},
         kelvast::DeepLink{kelvast::DeepLink::Assignment{assignmentId}}},
        {"reel Später",
         answerOf("reel", {{entry, lower}}, "snooze"),
         {},
         {},
         Kind::snooze,
         {},
         {},
         {},
         assignmentText,
         NoticeCategory::reel},
        {"reel In Edits öffnen", answerOf("reel", {{entry, assignmentText}}, "edits"), {}, {}, Kind::sendReelToEdits},
        {"reel click", answerOf("reel", {{entry, assignmentText}}), {}, {}, Kind::showPost},
        {"reel without a UUID snoozes as due",
         answerOf("reel", {{entry, "kein"}}, "snooze"),
         {},
         {},
         Kind::snooze,
         {},
         {},
         {},
         "kein",
         NoticeCategory::due},
        {"reel without a UUID, click", answerOf("reel", {{entry, "kein"}}), {}, {}, Kind::showToday},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnswerTableFacts facts;
        facts.paths = row.sessions;
        facts.locked = row.locked;
        const NoticeOutcome outcome = decideNoticeAnswer(row.answer, facts);
        EXPECT_EQ(outcome.kind, row.kind);
        EXPECT_EQ(outcome.volumePath, row.volumePath);
        // Empty in all rows but those that allow a card, where it identifies which of the locked
        // volumes was chosen.
        EXPECT_EQ(outcome.volume.url, row.lockedUrl);
        EXPECT_EQ(outcome.link, row.link);
        // The snooze category has a default in Row, which means nothing for other kinds, so it is
        // compared only here.
        if (row.kind == Kind::snooze) {
            EXPECT_EQ(outcome.snoozeID, row.snoozeID);
            EXPECT_EQ(outcome.snoozeCategory, row.snoozeCategory);
        }
        // These two kinds act on a post, so the id from the user info must have been parsed into
        // the UUID.
        if (row.kind == Kind::showPost || row.kind == Kind::sendReelToEdits) {
            EXPECT_EQ(outcome.assignment, assignmentId);
        }
    }
}

TEST(NoticeAnswerDecision, TheSnoozedReminderCarriesWhatItsCategoryAllows)
{
    // A due reminder keeps both link and assignment, so it can be clicked or snoozed again. The
    // new identifier is "spaeter-" plus the id, which means that snoozing the same assignment
    // again yields the same identifier.
    const NoticeRequest due =
        snoozedNoticeRequest(QStringLiteral("Fällig"), QStringLiteral("Heute"), assignmentText, NoticeCategory::due);
    EXPECT_EQ(due,
              (NoticeRequest{QStringLiteral("spaeter-") + assignmentText,
                             QStringLiteral("Fällig"),
                             QStringLiteral("Heute"),
                             NoticeCategory::due,
                             {{QStringLiteral("link"), QStringLiteral("auftrag:") + assignmentText},
                              {QStringLiteral("assignment"), assignmentText}},
                             true,
                             QString(),
                             std::nullopt}));
    const NoticeRequest reel =
        snoozedNoticeRequest(QStringLiteral("Reel"), QStringLiteral("Fertig"), assignmentText, NoticeCategory::reel);
    // No link for a reel, just as in the reminder it comes from; with one, it would differ from
    // the notice that was snoozed.
    EXPECT_EQ(reel.userInfo, (QMap<QString, QString>{{QStringLiteral("assignment"), assignmentText}}));
    EXPECT_EQ(reel.category, NoticeCategory::reel);
    const NoticeRequest plain =
        snoozedNoticeRequest(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("kein"), NoticeCategory::due);
    EXPECT_EQ(plain.identifier, QStringLiteral("spaeter-kein"));
    // "kein" cannot be read as a UUID, so there is neither an assignment nor a link to carry. The
    // request is still built, under "spaeter-kein".
    EXPECT_TRUE(plain.userInfo.isEmpty());
    EXPECT_EQ(snoozeID(assignmentId), assignmentText);
}

/// The model as answers act on it: records each call.
class AnsweringModel : public FakeModel, public NoticeAnswerModel {
public:
    // Hands the notifier the side of the model that acts on answers; registerCategories() is given
    // the same object for reading.
    NoticeAnswerModel* noticeAnswerModel() override { return this; }
    QStringList cardSessionPaths() const override
    {
        QStringList paths;
        for (const auto& session : sessions)
            paths.append(session->volume.url);
        return paths;
    }
    QList<MountedVolume> lockedVolumes() const override { return locked; }
    // Each call is logged as one word and its argument, so a test can check the kind, the target
    // and the number of calls with plain string comparisons.
    void secureNoticeCard(const QString& path) override { calls << QStringLiteral("secure ") + path; }
    void showNoticeCardSheet(const QString& path) override { calls << QStringLiteral("sheet ") + path; }
    void allowNoticeCard(const MountedVolume& volume) override { calls << QStringLiteral("allow ") + volume.url; }
    void openNoticeLink(const kelvast::DeepLink& link) override { calls << QStringLiteral("open ") + link.rawValue(); }
    void showNoticeToday() override { calls << QStringLiteral("today"); }
    void showNoticePost(const QUuid& post) override { calls << QStringLiteral("post ") + snoozeID(post); }
    void sendNoticeReelToEdits(const QUuid& id) override { calls << QStringLiteral("edits ") + snoozeID(id); }
    // Recorded in both lists: a snooze also adds to the number of calls, which tests that wait for
    // a certain count have to include.
    void queueSnoozedNotice(const NoticeRequest& request) override
    {
        calls << QStringLiteral("queue ") + request.identifier;
        queued.append(request);
    }
    QStringList calls;
    QList<NoticeRequest> queued;
};

// Follows answers over the whole way, from the server's signal to the call on the model. The call
// list is not cleared between steps, so the awaited count is the total so far.
TEST_F(NotifierTest, AnswersThroughTheNotificationServerReachTheModel)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    auto notifier = makeNotifier();
    auto model = std::make_unique<AnsweringModel>();
    notifier->registerCategories(model.get());
    // The test itself joins the signal to answer(). The model is the context object, so the
    // connection ends when the model is destroyed.
    QObject::connect(notifier.get(), &Notifier::answered, model.get(),
                     [&](const NoticeAnswer& a) { notifier->answer(a); });
    NoticeSession& session = model->addSession(QStringLiteral("/media/u/EOS"), QStringLiteral("Urlaub"));
    session.setMissing(2);
    notifier->postCardFoundNotice(session.volume, session.results());
    ASSERT_TRUE(notified(server, 1));
    const uint card = server.notified.last().id;

    // The variable may be set in the environment the tests run in; unsetting it makes sure that a
    // value found afterwards comes from the answer.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    server.invoke(card, QStringLiteral("import"), QStringLiteral("tok-sichern"));
    ASSERT_TRUE(waitFor([&] { return model->calls.size() == 1; }));
    EXPECT_EQ(model->calls.last(), QStringLiteral("secure /media/u/EOS"));
    // Securing brings nothing forward, so the token stays unused.
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));

    // The same notice is answered a second time, now with a plain click. It brings the card sheet
    // to the front, so this time the token is put into the environment.
    server.invoke(card, QStringLiteral("default"), QStringLiteral("tok-klick"));
    ASSERT_TRUE(waitFor([&] { return model->calls.size() == 2; }));
    EXPECT_EQ(model->calls.last(), QStringLiteral("sheet /media/u/EOS"));
    EXPECT_EQ(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), QStringLiteral("tok-klick"));
    // The environment belongs to the whole process, so the token must not be left for later steps
    // or tests.
    qunsetenv("XDG_ACTIVATION_TOKEN");

    // "Später erinnern" on a due reminder: queued under "spaeter-" with the link and entry.
    const QMap<QString, QString> dueInfo{{QStringLiteral("link"), QStringLiteral("auftrag:") + assignmentText},
                                         {QStringLiteral("assignment"), assignmentText}};
    notifier->addNow(NoticeRequest{QStringLiteral("erinnerung-1"),
                                   QStringLiteral("Fällig"),
                                   QStringLiteral("Heute"),
                                   NoticeCategory::due,
                                   dueInfo,
                                   true,
                                   {},
                                   {}});
    ASSERT_TRUE(notified(server, 2));
    // Acts on the notice shown last, the due reminder; the wait above made sure that it was
    // delivered and that its id is known.
    server.invoke(server.notified.last().id, QStringLiteral("snooze"));
    ASSERT_TRUE(waitFor([&] { return model->queued.size() == 1; }));
    EXPECT_EQ(model->queued.first(),
              (NoticeRequest{QStringLiteral("spaeter-") + assignmentText, QStringLiteral("Fällig"),
                             QStringLiteral("Heute"), NoticeCategory::due, dueInfo, true, QString(), std::nullopt}));

    // The reel: "In Edits öffnen" hands it over and opens no page.
    notifier->addNow(NoticeRequest{QStringLiteral("erinnerung-reel"),
                                   QStringLiteral("Reel"),
                                   QStringLiteral("Fertig"),
                                   NoticeCategory::reel,
                                   {{QStringLiteral("assignment"), assignmentText}},
                                   true,
                                   {},
                                   {}});
    ASSERT_TRUE(notified(server, 3));
    server.invoke(server.notified.last().id, QStringLiteral("edits"));
    // Four calls by now: the secured card, the sheet, the queued reminder and this one.
    ASSERT_TRUE(waitFor([&] { return model->calls.size() == 4; }));
    EXPECT_EQ(model->calls.last(), QStringLiteral("edits ") + assignmentText);

    // An id the server never gave changes nothing.
    server.invoke(card + 1000, QStringLiteral("default"));
    // No call is expected, so the test waits out the time one would need before it compares the
    // total.
    settle();
    EXPECT_EQ(model->calls.size(), 4);

    // Once the model is gone, an answer does nothing.
    model.reset();
    // The connection went with the model, so answer() is called directly. The test passes if the
    // notifier notices the missing model and returns.
    notifier->answer(answerOf(QStringLiteral("card"), {{QStringLiteral("volume"), QStringLiteral("/media/u/EOS")}}));
    settle();
}

TEST_F(NotifierTest, TheTrayMessageClickIsAnsweredLikeAPlainClick)
{
    auto notifier = makeNotifier();
    AnsweringModel model;
    notifier->registerCategories(&model);
    QObject::connect(notifier.get(), &Notifier::answered, &model, [&](const NoticeAnswer& a) { notifier->answer(a); });
    QStringList shown;
    notifier->trayMessage = [&](const QString& title, const QString&) { shown << title; };
    notifier->postNightNotice(kelvast::NightLog(fixedNow, 3, 3000));
    // The click must come after the message, because it is answered for the last one shown;
    // without this wait there would be nothing to answer.
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
    notifier->trayMessageClicked();
    ASSERT_TRUE(waitFor([&] { return !model.calls.isEmpty(); }));
    // The night notice links to "uebersicht", so the click opens that page, the same outcome the
    // decision table expects for a plain click.
    EXPECT_EQ(model.calls, QStringList{QStringLiteral("open uebersicht")});
}

} // namespace quorvel::detail_notifiertest
