// The nine intents through the channel's dispatch on a test model: the
// backup answers, a new assignment in a real store, this week's
// assignments on an injected clock in Berlin, the open intents, the
// catalogue of shortcuts and the phrases a user says.

#include "Quorvel/AppIntents/KelvastIntents.h"
#include "Quorvel/AppIntents/IntentChannel.h"
#include "Quorvel/AppIntents/KelvastShortcuts.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "core/GermanFormat.h"
#include "sync/DepartureCheck.h"
#include "sync/StatusSentence.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_kelvastintentstest {

using kelvast::Json;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;

// The test passes this calendar in through the clock, so week limits and weekday names follow
// Berlin whatever zone the machine runs in. The result of create() is dereferenced unchecked, so
// the machine needs time zone data for Europe/Berlin.
kelvast::Calendar intentsBerlin()
{
    return *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
}

/// Wednesday, 14 October 2026, 10:00 in Berlin.
QDateTime intentsWednesday()
{
    // The moment is given in UTC: Berlin is still on summer time, two hours ahead, so 08:00 UTC is
    // 10:00 there. The week around it runs from Monday the 12th to Sunday the 18th, and the due
    // dates in the tests below are picked against those two ends.
    return QDateTime(QDate(2026, 10, 14), QTime(8, 0), Qt::UTC);
}

// Builds a reel created thirty days before the test's Wednesday, which is 14 September. Status and
// due date are set afterwards because the constructor call takes neither. Each call draws a new
// id, so two assignments with the same title stay different.
Assignment intentsAssignment(const QString& title, AssignmentStatus status, std::optional<QDateTime> due)
{
    Assignment made(QUuid::createUuid(), title, AssignmentFormat::reel, intentsWednesday().addDays(-30));
    made.status = status;
    made.due = due;
    return made;
}

// Fills just the four fields that the departure sentence is tested on. The speed is in bytes per
// second, and measured decides whether the sentence must add that it reckons with hotel WiFi.
kelvast::DepartureCheck intentsDeparture(qint64 files, qint64 bytes, double speed, bool measured)
{
    kelvast::DepartureCheck check;
    check.singleFiles = files;
    check.singleBytes = bytes;
    check.bytesPerSecond = speed;
    check.speedIsMeasured = measured;
    return check;
}

// The folder is what the open intent takes as its target, while the title is what a spoken phrase
// matches. Two trips may therefore share a title as long as their folders differ.
kelvast::Trip intentsTrip(const QString& folder, const QString& title, int year)
{
    kelvast::Trip made;
    made.folder = folder;
    made.title = title;
    made.year = year;
    return made;
}

} // namespace detail_kelvastintentstest

using namespace detail_kelvastintentstest;
using namespace statustest;

// Runs the sentence builder directly, without a model or channel. The expected texts take sizes
// and durations from the same formatters the app uses, so the table pins the wording, the singular
// and plural, and the seconds handed to the duration, but not how a size is written.
TEST(KelvastIntentsTest, TheDepartureAnswer)
{
    using kelvast::DepartureCheck;
    const struct {
        const char* name;
        // No value means that nothing has been compared yet. That has to stay distinct from a
        // check with zero single files, which is the good news that everything lies twice.
        std::optional<DepartureCheck> check;
        // The seconds in the expected text are bytes divided by speed: 4,000,000 at 1e6 gives 4,
        // and 9,000,000,000 at 2e6 gives 4500. The last case has neither bytes nor speed, a
        // division of zero by zero, and must still read as less than a minute.
        QString sentence;
    } cases[]{
        {"not compared", std::nullopt,
         QStringLiteral("Noch nicht verglichen. Öffne Quorvel und prüf zuerst, was zweimal liegt.")},
        {"everything twice", intentsDeparture(0, 0, 2e6, false),
         QStringLiteral("Alles liegt mindestens zweimal. Du kannst los.")},
        {"one file, measured", intentsDeparture(1, 4'000'000, 1e6, true),
         QStringLiteral("Eine Datei liegt nur an einem Ort, ") + kelvast::GermanFormat::bytes(4'000'000)
             + QStringLiteral(". Hochladen dauert ") + DepartureCheck::roughDuration(4) + QLatin1Char('.')},
        {"1,234 files on hotel WiFi", intentsDeparture(1234, 9'000'000'000, 2e6, false),
         QStringLiteral("1.234 Dateien liegen nur an einem Ort, ") + kelvast::GermanFormat::bytes(9'000'000'000)
             + QStringLiteral(". Hochladen dauert ") + DepartureCheck::roughDuration(4500)
             + QStringLiteral(", gerechnet mit Hotel-WLAN.")},
        {"files of no bytes", intentsDeparture(3, 0, 0, false),
         QStringLiteral("3 Dateien liegen nur an einem Ort, ") + kelvast::GermanFormat::bytes(0)
             + QStringLiteral(". Hochladen dauert unter einer Minute, gerechnet mit Hotel-WLAN.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KelvastIntents::departureSentence(c.check), c.sentence) << c.name;
}

// An entry can end in a period of its own, as a date like "12." does. The three calls cover the
// three forms of the sentence: none, one without a count, and several with a count.
TEST(KelvastIntentsTest, TheWeekSentenceEndsWithOnePeriod)
{
    EXPECT_EQ(KelvastIntents::thisWeekSentence({}), QStringLiteral("Diese Woche ist kein Auftrag fällig."));
    EXPECT_EQ(KelvastIntents::thisWeekSentence({QStringLiteral("Reise")}), QStringLiteral("Diese Woche: Reise."));
    // The period of "12." stays in front of the comma, since it belongs to the date. The end of
    // the list gets a period here because "B" has none; a last entry that ends in a date is
    // covered by the table in ThisWeeksAssignments.
    EXPECT_EQ(KelvastIntents::thisWeekSentence({QStringLiteral("A bis Mo., 12."), QStringLiteral("B")}),
              QStringLiteral("Diese Woche 2 Aufträge: A bis Mo., 12., B."));
}

// The phrases are what a user has to say word for word, so a changed text here is a change in
// behaviour. The table repeats each text by hand rather than reading it from the catalogue, so an
// accidental edit there shows up.
TEST(KelvastIntentsTest, TheCatalogueOfShortcuts)
{
    const QList<AppShortcut>& shortcuts = KelvastShortcuts::appShortcuts();
    const struct {
        // The order of the rows matters as much as their content, because row, shortcut and
        // channel definition are compared by position.
        const char* intent;
        const char* shortTitle;
        const char* image;
        QStringList phrases;
    } table[]{
        {"card-free",
         "Ist die Karte frei?",
         "sdcard",
         {"Ist die Karte frei in ${applicationName}", "Ist meine Karte frei laut ${applicationName}",
          "Kann ich die Karte formatieren laut ${applicationName}"}},
        {"start-securing",
         "Sichern starten",
         "arrow.down.circle",
         {"Sichern starten in ${applicationName}", "Sichern mit ${applicationName}",
          "Karte sichern mit ${applicationName}"}},
        {"backup-status",
         "Sicherungsstatus",
         "checkmark.shield",
         {"Sicherungsstatus in ${applicationName}", "Ist alles gesichert in ${applicationName}",
          "Wie sicher sind meine Fotos in ${applicationName}"}},
        {"departure-check",
         "Abreise-Check",
         "airplane.departure",
         {"Abreise-Check in ${applicationName}", "Kann ich abreisen laut ${applicationName}"}},
        {"new-assignment",
         "Neuer Auftrag",
         "plus.rectangle.on.rectangle",
         {"Neuer Auftrag in ${applicationName}", "Auftrag anlegen in ${applicationName}"}},
        {"assignments-this-week",
         "Aufträge diese Woche",
         "rectangle.3.group",
         {"Aufträge diese Woche in ${applicationName}", "Was ist diese Woche fällig in ${applicationName}"}},
        {"open-adventure",
         "Abenteuer öffnen",
         "mountain.2",
         {"${target} in ${applicationName} öffnen", "Abenteuer in ${applicationName} öffnen"}},
        {"open-assignment",
         "Auftrag öffnen",
         "rectangle.3.group",
         {"Auftrag ${target} in ${applicationName} öffnen", "Auftrag in ${applicationName} öffnen"}},
        {"open-collection",
         "Sammlung öffnen",
         "sparkles.rectangle.stack",
         {"Sammlung ${target} in ${applicationName} öffnen", "Sammlung in ${applicationName} öffnen"}},
    };
    // This has to stop the test on a mismatch, since the loop below indexes the table with the
    // catalogue's size and would run past its end.
    ASSERT_EQ(shortcuts.size(), std::size(table));
    for (qsizetype i = 0; i < shortcuts.size(); ++i) {
        EXPECT_EQ(shortcuts[i].intent, QString::fromUtf8(table[i].intent));
        // Ties the catalogue to the channel: both lists must hold the same intents in the same
        // order. Inserting an intent in one of them alone fails here from that position on.
        EXPECT_EQ(shortcuts[i].intent, IntentChannel::definitions()[i].name);
        EXPECT_EQ(shortcuts[i].shortTitle, QString::fromUtf8(table[i].shortTitle));
        EXPECT_EQ(shortcuts[i].systemImage, QString::fromUtf8(table[i].image));
        // Compares the whole list, so the order of the phrases counts too. The placeholders are
        // still unfilled at this point.
        EXPECT_EQ(shortcuts[i].phrases, table[i].phrases) << table[i].intent;
    }
    // The titles of the first six are their short titles.
    for (qsizetype i = 0; i < 6; ++i)
        EXPECT_EQ(shortcuts[i].title, shortcuts[i].shortTitle);
    // These texts belong to the one intent that asks for parameters. The summary carries the
    // placeholders name, format and due, which are also the keys that the requests for
    // new-assignment use further down.
    const NewAssignmentTexts& texts = KelvastShortcuts::newAssignment();
    EXPECT_EQ(texts.nameTitle, QStringLiteral("Titel"));
    EXPECT_EQ(texts.formatTitle, QStringLiteral("Format"));
    EXPECT_EQ(texts.dueTitle, QStringLiteral("Fertig bis"));
    EXPECT_EQ(texts.question, QStringLiteral("Wie heißt der Auftrag?"));
    EXPECT_EQ(texts.summary, QStringLiteral("Neuer Auftrag ${name} als ${format} bis ${due}"));
    // Filling in the name replaces the placeholder and leaves the rest of the phrase as it is. The
    // result is the phrase that WhatAUserSays sends as its exact case.
    EXPECT_EQ(KelvastShortcuts::withApplicationName(shortcuts[0].phrases[0]),
              QStringLiteral("Ist die Karte frei in Quorvel"));
}

// Sends each request through the channel instead of calling the intents directly, so parameter
// checks, dispatch and the reply's form are tested along with the answer.
class KelvastIntentsChannelTest : public statustest::StatusModelTest {
protected:
    void SetUp() override
    {
        StatusModelTest::SetUp();
        // Registrations belong to the channel class and not to this fixture, so whatever an
        // earlier test left has to go before this one registers its own handlers.
        IntentChannel::clearRegistrations();
        KelvastIntents::Clock clock;
        // The lambda reads the member at each call, so a test that changes now moves the clock for
        // later requests without registering again. It also means the handlers hold a pointer to
        // this fixture.
        clock.now = [this] { return now; };
        clock.calendar = [] { return intentsBerlin(); };
        KelvastIntents::registerAll(clock);
    }
    void TearDown() override
    {
        // Comes before the base class takes the model down, since the registered handlers reach
        // this fixture through the clock and must not outlive it.
        IntentChannel::clearRegistrations();
        StatusModelTest::TearDown();
    }
    // Turns the callback into a plain return value by running the event loop until the answer is
    // there. If none comes, the wait fails the test and the caller gets a failure reply with the
    // text "no reply" instead of an empty optional.
    IntentReply ask(const Json& request)
    {
        // Shared between this function and the callback, so an answer that arrives after the wait
        // has given up still writes to living memory. A local variable captured by reference would
        // be gone by then.
        auto reply = std::make_shared<std::optional<IntentReply>>();
        IntentChannel::handle(request, QCoreApplication::instance(), [reply](IntentReply answer) { *reply = answer; });
        EXPECT_TRUE(waitFor([&] { return reply->has_value(); })) << request.dump();
        return reply->value_or(IntentReply::failure(QStringLiteral("no reply")));
    }
    // Without parameters an empty object is sent rather than null, so the request has the same
    // shape for intents with and without them.
    IntentReply intent(const char* name, Json params = Json::object())
    {
        return ask({{"kind", "intent"}, {"name", name}, {"params", params}});
    }
    IntentReply say(const QString& phrase) { return ask({{"kind", "say"}, {"phrase", phrase.toStdString()}}); }
    /// The library in a folder of its own, with its assignment store.
    void storedLibrary()
    {
        readyLibrary();
        model->assignments().setLibrary(folder(QStringLiteral("Bibliothek")));
        QCoreApplication::processEvents();
    }
    // Lists the names directly in the personal store's folder, without going into subfolders.
    // Without a library there is no such folder and the list is empty. The tests compare it before
    // and after a request to see whether something reached the disk.
    QStringList storedFiles() const
    {
        QStringList files;
        if (const std::optional<QString>& root = model->assignments().soloRoot())
            for (const QFileInfo& info : QDir(*root).entryInfoList(QDir::Files))
                files << info.fileName();
        return files;
    }

    // Initialised with the fixture, so it already holds Wednesday when SetUp registers the clock.
    QDateTime now = intentsWednesday();
};

// The expected sentences come partly from the model's own functions, which shows that the intents
// pass on the same text as the rest of the app instead of wording their own.
TEST_F(KelvastIntentsChannelTest, TheBackupQuestionsAnswerWithTheStatusSentences)
{
    const IntentReply card = intent("card-free");
    ASSERT_TRUE(card.ok) << card.message.toStdString();
    EXPECT_EQ(card.dialog,
              QStringLiteral("Es steckt keine Karte. Frei ist eine Karte, wenn jede Datei zweimal geprüft "
                             "liegt."));
    // Uses the same now as the injected clock. With the system time on one side the two could
    // differ as soon as the answer depends on the moment.
    EXPECT_EQ(card.dialog, model->cardAnswer(now));
    // The value repeats the dialog as a plain JSON string, so a caller that reads only the value
    // gets the full sentence.
    EXPECT_EQ(card.value, Json(card.dialog.toStdString()));

    // No library and no second place: the SSD.
    const IntentReply bare = intent("backup-status");
    // With no library the place falls back to "der SSD", and the expected sentence is built with
    // that name passed in. The check after it makes sure the name really appears in the spoken
    // form.
    EXPECT_EQ(bare.dialog,
              kelvast::StatusSentence::make(model->protection().status(), false, QStringLiteral("der SSD")).spoken());
    EXPECT_TRUE(bare.dialog.contains(QStringLiteral("der SSD"))) << bare.dialog.toStdString();
    // The library in a folder of this computer's disk.
    readyLibrary();
    const IntentReply here = intent("backup-status");
    EXPECT_TRUE(here.dialog.contains(QStringLiteral("diesem Rechner"))) << here.dialog.toStdString();
    // The place is named neutrally, since the same text is also spoken on computers that are not a
    // Mac.
    EXPECT_FALSE(here.dialog.contains(QStringLiteral("Mac")));

    const IntentReply leaving = intent("departure-check");
    EXPECT_EQ(leaving.dialog, KelvastIntents::departureSentence(model->protection().departureCheck()));
}

TEST_F(KelvastIntentsChannelTest, StartingWhileACardIsImportedChangesNothing)
{
    readyLibrary();
    mount({statusCard(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    session(0).setImporting(true);
    // Taken after the import is switched on and before the request, so only what the intent itself
    // starts could change the number.
    const qsizetype securedBefore = services->protection->securing.size();
    const IntentReply started = intent("start-securing");
    // Asking to start while a card is already being imported counts as success: the user gets a
    // sentence, not an error, and no second run begins.
    ASSERT_TRUE(started.ok) << started.message.toStdString();
    EXPECT_EQ(started.dialog, QStringLiteral("Quorvel sichert schon."));
    EXPECT_EQ(services->protection->securing.size(), securedBefore);
}

// Goes from refused input through two stored assignments to the weekly answer, so the last step
// also shows that a newly made assignment is visible without a reload.
TEST_F(KelvastIntentsChannelTest, ANewAssignmentIsStoredTrimmedAndSpoken)
{
    storedLibrary();
    ASSERT_TRUE(model->assignments().soloRoot());
    // The list before any request is the reference for both directions: unchanged after the
    // refusals, longer after the first success.
    const QStringList before = storedFiles();

    // An empty title, blanks alone and line breaks or tabs must all count as missing, so trimming
    // has to happen before the check for emptiness.
    for (const char* blank : {"", "   ", " \n\t "}) {
        const IntentReply refused = intent("new-assignment", {{"name", blank}});
        EXPECT_FALSE(refused.ok) << blank;
        EXPECT_EQ(refused.message, QStringLiteral("Ein Auftrag braucht einen Titel."));
    }
    EXPECT_EQ(storedFiles(), before);

    const IntentReply plain = intent("new-assignment", {{"name", "  Reise  "}});
    ASSERT_TRUE(plain.ok) << plain.message.toStdString();
    EXPECT_EQ(plain.dialog, QStringLiteral("„Reise“ ist angelegt."));
    EXPECT_EQ(plain.value["title"], "Reise");
    // With neither format nor date given, the assignment becomes a reel in the idea state, and the
    // detail leaves the date out.
    EXPECT_EQ(plain.value["detail"], "Reel · Idee");
    // Asks for more files, not for exactly one more, so the store is free to keep more than one
    // file per assignment.
    EXPECT_GT(storedFiles().size(), before.size());

    // Friday of this week, 18:00 in Berlin.
    const IntentReply dated =
        intent("new-assignment", {{"name", "Gipfel"}, {"format", "carousel"}, {"due", "2026-10-16T18:00:00+02:00"}});
    ASSERT_TRUE(dated.ok) << dated.message.toStdString();
    EXPECT_EQ(dated.dialog, QStringLiteral("„Gipfel“ ist angelegt. Fertig bis Fr., 16. Okt."))
        << dated.dialog.toStdString();
    EXPECT_TRUE(
        QString::fromStdString(dated.value["detail"].get<std::string>()).startsWith(QStringLiteral("Karussell")));

    // Due this week: the next answer names it.
    const IntentReply week = intent("assignments-this-week");
    // The week's answer shortens the date to "Fr., 16." where the confirmation said "Fr., 16.
    // Okt.". "Reise" has no due date and is left out, so a single entry remains and no count is
    // spoken.
    EXPECT_EQ(week.dialog, QStringLiteral("Diese Woche: Gipfel bis Fr., 16."));
    ASSERT_EQ(week.value.size(), 1u);
    EXPECT_EQ(week.value[0]["title"], "Gipfel");
}

TEST_F(KelvastIntentsChannelTest, ARefusingStoreGivesItsSentence)
{
    // Without a library the personal store cannot be reached.
    const IntentReply refused = intent("new-assignment", {{"name", "Reise"}});
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.message.isEmpty());
    // The request was well formed and the store said no, so this is not a usage error. An unknown
    // target or phrase does set the flag, as the tests further down check.
    EXPECT_FALSE(refused.usage);
}

TEST_F(KelvastIntentsChannelTest, ThisWeeksAssignments)
{
    const QDateTime thursday = QDateTime(QDate(2026, 10, 15), QTime(15, 0), Qt::UTC);
    // Monday 07:00 UTC is 09:00 in Berlin, two days before the test's now. An assignment that is
    // already overdue still belongs to this week, so the range starts on Monday and not at the
    // current moment.
    const QDateTime monday = QDateTime(QDate(2026, 10, 12), QTime(7, 0), Qt::UTC);
    const QDateTime nextWeek = QDateTime(QDate(2026, 10, 20), QTime(7, 0), Qt::UTC);
    // Wraps bare assignments in the personal scope, the form in which the model holds them.
    const auto entries = [](const QList<Assignment>& assignments) {
        QList<AssignmentEntry> made;
        for (const Assignment& assignment : assignments)
            made.append({AssignmentScope::solo(), assignment});
        return made;
    };
    const struct {
        const char* name;
        // The lists are deliberately out of order. In the third case B comes before A, and C falls
        // on B's day but one hour later, so sorting has to go by the time and not just the date.
        // The finished and posted ones are due on Thursday as well, so only their status can keep
        // them out.
        QList<Assignment> assignments;
        QString dialog;
        size_t count;
    } cases[]{
        {"none",
         {intentsAssignment(QStringLiteral("Später"), AssignmentStatus::idea, nextWeek)},
         QStringLiteral("Diese Woche ist kein Auftrag fällig."),
         0},
        {"one",
         {intentsAssignment(QStringLiteral("Alpen-Reel"), AssignmentStatus::inProgress, thursday)},
         QStringLiteral("Diese Woche: Alpen-Reel bis Do., 15."),
         1},
        {"three, earliest first, finished ones left out",
         {intentsAssignment(QStringLiteral("B"), AssignmentStatus::idea, thursday),
          intentsAssignment(QStringLiteral("A"), AssignmentStatus::planned, monday),
          intentsAssignment(QStringLiteral("Fertig"), AssignmentStatus::readyToPost, thursday),
          intentsAssignment(QStringLiteral("Gepostet"), AssignmentStatus::posted, thursday),
          intentsAssignment(QStringLiteral("C"), AssignmentStatus::review, thursday.addSecs(3600))},
         QStringLiteral("Diese Woche 3 Aufträge: A bis Mo., 12., B bis Do., 15., C bis Do., 15."),
         3},
    };
    for (const auto& c : cases) {
        // Replaces the model's list outright, so no case sees the entries of the one before. The
        // first case holds an assignment for next week instead of nothing, because an empty list
        // would lead to loading from the store.
        model->assignments().setEntries(entries(c.assignments));
        const IntentReply week = intent("assignments-this-week");
        ASSERT_TRUE(week.ok) << c.name;
        EXPECT_EQ(week.dialog, c.dialog) << c.name << ": " << week.dialog.toStdString();
        EXPECT_EQ(week.value.size(), c.count) << c.name;
    }
}

TEST_F(KelvastIntentsChannelTest, NothingLoadedYetLoadsThePersonalAssignmentsFirst)
{
    storedLibrary();
    ASSERT_TRUE(intent("new-assignment", {{"name", "Gipfel"}, {"due", "2026-10-15T12:00:00+02:00"}}).ok);
    // Empties the list in memory while the file stays in the store. The answer can then name
    // "Gipfel" only if the intent loads the personal assignments before it looks at the week.
    model->assignments().setEntries({});
    const IntentReply week = intent("assignments-this-week");
    ASSERT_TRUE(week.ok) << week.message.toStdString();
    EXPECT_EQ(week.dialog, QStringLiteral("Diese Woche: Gipfel bis Do., 15.")) << week.dialog.toStdString();
}

// Each of the three kinds has its own form of target: the folder for an adventure, and the id as
// text for an assignment and a collection.
TEST_F(KelvastIntentsChannelTest, TheOpenIntentsOpenTheirPageAndTheWindow)
{
    services->library->setTrips({intentsTrip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 2026)});
    const Assignment open = intentsAssignment(QStringLiteral("Reise"), AssignmentStatus::idea, std::nullopt);
    model->assignments().setEntries({{AssignmentScope::solo(), open}});
    const kelvast::SmartCollection smart{QUuid::createUuid(), QStringLiteral("Beste"), {}};
    model->collections().upsert(smart);

    const struct {
        const char* intent;
        std::string target;
        SidebarSelection selection;
    } cases[]{
        {"open-adventure", "2026/Alpen", SidebarSelection::trip(QStringLiteral("2026/Alpen"))},
        {"open-assignment", kelvast::json::uuidText(open.id).toStdString(), SidebarSelection::assignment(open.id)},
        {"open-collection", kelvast::json::uuidText(smart.id).toStdString(), SidebarSelection::collection(smart.id)},
    };
    for (const auto& c : cases) {
        // Read anew for each case, because the counter keeps growing over the loop and each intent
        // has to open the window itself.
        const int opened = windowOpened;
        const IntentReply reply = intent(c.intent, {{"target", c.target}});
        ASSERT_TRUE(reply.ok) << c.intent << ": " << reply.message.toStdString();
        EXPECT_EQ(reply.dialog, QString());
        // The three selections differ from each other, so one left over from the previous case
        // cannot pass for this one.
        EXPECT_EQ(model->windowState().requestedSelection(), c.selection) << c.intent;
        EXPECT_GT(windowOpened, opened) << c.intent;
    }
    // An identifier that names nothing never reaches the page router.
    model->setRequestedSelection(std::nullopt);
    // A freshly drawn id belongs to no assignment. The request is refused as a usage error, and
    // the selection cleared just before must still be empty.
    const IntentReply unknown = intent("open-assignment", {{"target", QUuid::createUuid().toString().toStdString()}});
    EXPECT_FALSE(unknown.ok);
    EXPECT_TRUE(unknown.usage);
    EXPECT_EQ(model->windowState().requestedSelection(), std::nullopt);
    model->collections().remove(smart.id);
}

// The trips hold "Alpen" twice, in 2026 and 2025, and "Küste" once, so the same phrase pattern
// leads to one match, several or none.
TEST_F(KelvastIntentsChannelTest, WhatAUserSays)
{
    services->library->setTrips({intentsTrip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), 2026),
                                 intentsTrip(QStringLiteral("2025/Alpen"), QStringLiteral("Alpen"), 2025),
                                 intentsTrip(QStringLiteral("2026/Küste"), QStringLiteral("Küste"), 2026)});
    const struct {
        const char* name;
        QString phrase;
        bool ok;
        std::optional<SidebarSelection> selection;
        // How many suggestions a refused phrase brings back: "Alpen" gives two because neither
        // trip may be picked for the user, and "Paris" gives none.
        qsizetype candidates;
    } cases[]{
        {"exact", QStringLiteral("Ist die Karte frei in Quorvel"), true, std::nullopt, 0},
        {"case and punctuation", QStringLiteral("IST DIE KARTE FREI IN quorvel?"), true, std::nullopt, 0},
        {"extra blanks", QStringLiteral("  Ist   die Karte frei in  Quorvel  "), true, std::nullopt, 0},
        {"a unique target", QStringLiteral("küste in Quorvel öffnen!"), true,
         SidebarSelection::trip(QStringLiteral("2026/Küste")), 0},
        {"two Alpen stay apart", QStringLiteral("Alpen in Quorvel öffnen"), false, std::nullopt, 2},
        {"unknown", QStringLiteral("Mach mir einen Kaffee"), false, std::nullopt, 0},
        {"unknown target", QStringLiteral("Paris in Quorvel öffnen"), false, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        // The model is shared by the cases, so a page requested by an earlier phrase has to be
        // cleared before the next one.
        model->setRequestedSelection(std::nullopt);
        const IntentReply reply = say(c.phrase);
        EXPECT_EQ(reply.ok, c.ok) << c.name << ": " << reply.message.toStdString();
        // The successful phrases without a page all ask about the card, which is why one
        // comparison serves them. A new case for another answering intent would need its own
        // expected dialog.
        if (c.ok && !c.selection) {
            EXPECT_EQ(reply.dialog, model->cardAnswer(now)) << c.name;
        }
        if (c.selection) {
            EXPECT_EQ(model->windowState().requestedSelection(), c.selection) << c.name;
        }
        if (!c.ok) {
            EXPECT_TRUE(reply.usage) << c.name;
            // A refusal need not carry a list at all, so anything but an array counts as zero
            // candidates.
            EXPECT_EQ(reply.value.is_array() ? qsizetype(reply.value.size()) : 0, c.candidates) << c.name;
        }
    }
}

} // namespace quorvel::testing
