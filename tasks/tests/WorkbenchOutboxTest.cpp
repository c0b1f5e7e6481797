/*
 * Tests an outbox of changes that wait for another device to acknowledge them, and the German
 * texts shown about such changes. A change enters the pending list through record, which makes an
 * id, or adopt, which brings one. wrote then ties ids to a file name, and from there undo refuses
 * them. confirm drops acknowledged changes and hands back the names of files with nothing left to
 * wait for, while forget and forgetAllFiles only cut the tie to the files. The text tests are
 * tables of input and exact expected sentence.
 */
#include "tasks/WorkbenchOutbox.h"

#include "core/KelvastError.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace detail_workbench_outbox_test {

using kelvast::DecodingError;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::PageKind;
using kelvast::tasks::testing::utc;
using kelvast::tasks::testing::uuid;
using kelvast::tasks::WorkbenchExchange::Change;
using kelvast::tasks::WorkbenchExchange::InboxChange;
using kelvast::tasks::WorkbenchExchange::Outbox;
using kelvast::tasks::WorkbenchExchange::Outcome;

const QUuid assignmentID = uuid("0F8FAD5B-D9CB-469F-A165-70867728950E");
// The ids end in letter digits, so upper and lower case give different text. The confirm test
// depends on this when it passes third in lower case.
const QUuid first = uuid("10000000-0000-0000-0000-0000000000AA");
const QUuid second = uuid("20000000-0000-0000-0000-0000000000BB");
const QUuid third = uuid("30000000-0000-0000-0000-0000000000CC");

// The time and assignment are fixed, so two calls with equal arguments give equal values and an
// expected list can be built afresh. Passing another status makes two changes with one id
// distinguishable.
InboxChange change(const QUuid& id, AssignmentStatus to = AssignmentStatus::inProgress)
{
    return InboxChange{id, utc(2026, 3, 5), Change{Change::Status{assignmentID, to, std::nullopt}}};
}

QString text(const QUuid& id)
{
    // QUuid::toString writes lower-case hex digits, while confirm matches ids by their upper-case
    // text, hence the conversion.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace detail_workbench_outbox_test

TEST(WorkbenchOutbox, RecordAdoptAndUndo)
{
    using namespace detail_workbench_outbox_test;
    Outbox outbox;
    EXPECT_TRUE(outbox.pending.isEmpty());
    EXPECT_TRUE(outbox.files.isEmpty());

    const Change status{Change::Status{assignmentID, AssignmentStatus::planned, std::nullopt}};
    const InboxChange a = outbox.record(status, utc(2026, 3, 5));
    // The same change at the same time is recorded twice on purpose: each call must make its own
    // id and append an entry, with no merging of equal content.
    const InboxChange b = outbox.record(status, utc(2026, 3, 5));
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.change, status);
    EXPECT_EQ(a.at, utc(2026, 3, 5));
    EXPECT_EQ(outbox.pending, (QList<InboxChange>{a, b}));

    // The second adopt brings the same id with another status and is ignored. The comparison below
    // expects the inProgress version, so an adopted entry is neither replaced nor doubled.
    outbox.adopt(change(first));
    outbox.adopt(change(first, AssignmentStatus::posted)); // the id decides
    EXPECT_EQ(outbox.pending, (QList<InboxChange>{a, b, change(first)}));

    // A change in a file on the drive cannot be taken back.
    outbox.wrote({a.id}, QStringLiteral("iPhone-20260305T090000Z.json"));
    EXPECT_FALSE(outbox.undo(a.id));
    // The refused undo must leave the list as it was: a, b and first, so three entries.
    EXPECT_EQ(outbox.pending.size(), 3);
    // first is pending and in no file, so it can go once. The second call finds it gone, and third
    // was never there, so both return false.
    EXPECT_TRUE(outbox.undo(first));
    EXPECT_FALSE(outbox.undo(first));
    EXPECT_FALSE(outbox.undo(third));
    EXPECT_EQ(outbox.pending, (QList<InboxChange>{a, b}));

    // Only the first of two pending changes with one id goes.
    Outbox twice;
    // Here second stands at both ends with different statuses. After one undo the list is first,
    // then second as posted, which shows that the search runs from the front and stops at the
    // first match.
    twice.pending = {change(second), change(first), change(second, AssignmentStatus::posted)};
    EXPECT_TRUE(twice.undo(second));
    EXPECT_EQ(twice.pending, (QList<InboxChange>{change(first), change(second, AssignmentStatus::posted)}));
}

TEST(WorkbenchOutbox, FilesWrittenConfirmedAndForgotten)
{
    using namespace detail_workbench_outbox_test;
    Outbox outbox;
    outbox.pending = {change(first), change(second), change(third)};
    // While no file lists an id, everything pending counts as unwritten, in the same order.
    EXPECT_EQ(outbox.unwritten(), outbox.pending);

    // An empty id list must not create a file entry, because confirm would report such an entry as
    // finished at once.
    outbox.wrote({}, QStringLiteral("leer.json"));
    EXPECT_TRUE(outbox.files.isEmpty());
    outbox.wrote({first}, QStringLiteral("b.json"));
    // Writing under a name already in use sets its ids anew. Appending would leave first in the
    // list twice.
    outbox.wrote({first, second}, QStringLiteral("b.json")); // replaces the list
    EXPECT_EQ(outbox.files.value(QStringLiteral("b.json")), (QList<QUuid>{first, second}));
    // written is the set of ids over the file lists, and unwritten is what remains of pending
    // without them, here third alone.
    EXPECT_EQ(outbox.written(), (QSet<QUuid>{first, second}));
    EXPECT_EQ(outbox.unwritten(), (QList<InboxChange>{change(third)}));

    outbox.wrote({third}, QStringLiteral("a.json"));
    // Part of b confirmed: those changes go, the file stays. Lower-case text names nothing.
    EXPECT_EQ(outbox.confirm({text(first), text(third).toLower()}), QStringList());
    // Only first has left. third is still pending because its lower-case text did not match the
    // upper-case form of its id.
    EXPECT_EQ(outbox.pending, (QList<InboxChange>{change(second), change(third)}));
    // Neither file is finished yet: b.json still waits for second, and a.json for third.
    EXPECT_EQ(outbox.files.size(), 2);
    // The receipt names every change done so far: both files come back, sorted by name.
    EXPECT_EQ(outbox.confirm({text(first), text(second), text(third)}),
              (QStringList{QStringLiteral("a.json"), QStringLiteral("b.json")}));
    EXPECT_TRUE(outbox.pending.isEmpty());
    EXPECT_TRUE(outbox.files.isEmpty());

    // A file entry with no ids counts as fully confirmed.
    Outbox empty;
    // The entry is put into the map directly, since wrote would skip an empty list. Even an empty
    // confirmation then returns the name.
    empty.files.insert(QStringLiteral("x.json"), {});
    EXPECT_EQ(empty.confirm({}), QStringList{QStringLiteral("x.json")});

    Outbox forgetting;
    forgetting.pending = {change(first), change(second)};
    forgetting.wrote({first}, QStringLiteral("Z.json"));
    // second now lies in two files, so forgetting one of them would not be enough to make it
    // unwritten again.
    forgetting.wrote({second}, QStringLiteral("ä.json"));
    forgetting.wrote({second}, QStringLiteral("a.json"));
    // Forgetting Z.json makes first unwritten again without removing it from pending. The unknown
    // name on the next line changes nothing.
    forgetting.forget(QStringLiteral("Z.json"));
    forgetting.forget(QStringLiteral("nie.json"));
    EXPECT_EQ(forgetting.unwritten(), (QList<InboxChange>{change(first)}));
    // The names come back sorted, "a" (U+0061) before "ä" (U+00E4), although ä.json was written
    // first. Z.json is missing because it was forgotten above.
    EXPECT_EQ(forgetting.forgetAllFiles(), (QStringList{QStringLiteral("a.json"), QStringLiteral("ä.json")}));
    EXPECT_TRUE(forgetting.files.isEmpty());
    // With the files gone both changes are unwritten again and can go into a new file. Nothing
    // pending is lost.
    EXPECT_EQ(forgetting.unwritten(), forgetting.pending);
    EXPECT_EQ(forgetting.pending.size(), 2);
}

TEST(WorkbenchOutbox, JsonRoundTripAndRequiredKeys)
{
    using namespace detail_workbench_outbox_test;
    Outbox outbox;
    // The two entries cover different kinds of change, a time with minutes, and text with German
    // quotes, a slash and a character outside the 16-bit range, all of which must survive the
    // encoding.
    outbox.pending = {change(first),
                      InboxChange{second, utc(2026, 3, 6, 7, 30),
                                  Change{Change::Page{assignmentID, third, PageKind::notes, QStringLiteral("Notizen"),
                                                      QStringLiteral("„neu“ / 🌄"), std::nullopt}}}};
    // This pair of names tells byte order from dictionary order: German sorting puts "Ö" beside
    // "O" and so before "Z", while in UTF-8 "Z" is 0x5A and "Ö" starts with 0xC3.
    outbox.wrote({first}, QStringLiteral("Ölberg.json"));
    outbox.wrote({first, second}, QStringLiteral("Zugspitze.json"));
    const QByteArray bytes = outbox.encode();
    EXPECT_EQ(Outbox::decode(bytes), outbox);
    // Values that compare equal must hash equal, or a decoded outbox could not be found in a QSet
    // or QHash that holds the original.
    EXPECT_EQ(qHash(Outbox::decode(bytes)), qHash(outbox));
    const QString written = QString::fromUtf8(bytes);
    // Keys in byte order ("Z" before "Ö"), ids in upper case, "/" as it is.
    EXPECT_LT(written.indexOf(QStringLiteral("\"Zugspitze.json\"")),
              written.indexOf(QStringLiteral("\"Ölberg.json\"")));
    EXPECT_LT(written.indexOf(QStringLiteral("\"files\"")), written.indexOf(QStringLiteral("\"pending\"")));
    EXPECT_TRUE(written.contains(QStringLiteral("\"10000000-0000-0000-0000-0000000000AA\"")));
    EXPECT_TRUE(written.contains(QStringLiteral("„neu“ / 🌄")));
    EXPECT_TRUE(written.contains(QStringLiteral("\"2026-03-06T07:30:00Z\"")));

    // Both keys must be present even when they hold nothing. This is the smallest text that
    // decodes.
    EXPECT_EQ(Outbox::decode(R"({"files": {}, "pending": []})"), Outbox());
    // In order: a key left out, the wrong container for files, an id that is not in a list, an id
    // that does not parse, a pending entry with nothing but its id, null, a top level that is no
    // object, and text that is no JSON.
    const char* unreadable[] = {
        R"({"pending": []})",
        R"({"files": {}})",
        R"({"files": [], "pending": []})",
        R"({"files": {"a.json": "10000000-0000-0000-0000-0000000000AA"}, "pending": []})",
        R"({"files": {"a.json": ["keine-id"]}, "pending": []})",
        R"({"files": {}, "pending": [{"id": "10000000-0000-0000-0000-0000000000AA"}]})",
        R"({"files": {}, "pending": null})",
        "[]",
        "kein JSON",
    };
    // Each failure must surface as DecodingError. An exception type of the JSON parser getting
    // through would fail here too, and the streamed text shows which input it was.
    for (const char* json : unreadable)
        EXPECT_THROW(Outbox::decode(json), DecodingError) << json;
}

TEST(WorkbenchTexts, NoteForEveryKindAndOutcome)
{
    using namespace detail_workbench_outbox_test;
    using kelvast::tasks::WorkbenchExchange::note;
    const QString title = QStringLiteral("Gipfel-Reel");
    // The change goes from inProgress to review, and the expected note names only the new status,
    // "Zur Abnahme".
    const Change status{Change::Status{assignmentID, AssignmentStatus::review, AssignmentStatus::inProgress}};
    const Change accept{Change::Accept{assignmentID}};
    const Change page{Change::Page{assignmentID, third, PageKind::script, QStringLiteral("Skript"), QStringLiteral("x"),
                                   std::nullopt}};
    // tick and reopen differ in nothing but the flag, so the flag alone picks between "abgehakt"
    // and "wieder offen".
    const Change tick{Change::Task{assignmentID, third, 0, QStringLiteral("Akku"), true, std::nullopt}};
    const Change reopen{Change::Task{assignmentID, third, 0, QStringLiteral("Akku"), false, std::nullopt}};
    const Change acceptDraft{Change::AcceptDraft{first, second}};
    const Change rejectDraft{Change::RejectDraft{first}};
    // The kind of change picks the wording only for a changed outcome. unchanged and stale give no
    // note whatever the kind, and conflict names the copy by the title carried in the outcome,
    // "Skript (iPhone 2)", not by the page's own title "Skript".
    const struct {
        const char* name;
        Change change;
        Outcome outcome;
        std::optional<QString> expected;
    } cases[] = {
        {"status", status, Outcome::changed(), QStringLiteral("„Gipfel-Reel“ · Zur Abnahme")},
        {"accept", accept, Outcome::changed(), QStringLiteral("„Gipfel-Reel“ angenommen")},
        {"page", page, Outcome::changed(), QStringLiteral("Skript in „Gipfel-Reel“")},
        {"tick", tick, Outcome::changed(), QStringLiteral("„Gipfel-Reel“: Punkt abgehakt")},
        {"reopen", reopen, Outcome::changed(), QStringLiteral("„Gipfel-Reel“: Punkt wieder offen")},
        {"accepted draft", acceptDraft, Outcome::changed(), QStringLiteral("Entwurf „Gipfel-Reel“ angenommen")},
        {"rejected draft", rejectDraft, Outcome::changed(), QStringLiteral("Entwurf „Gipfel-Reel“ abgelehnt")},
        {"unchanged", status, Outcome::unchanged(), std::nullopt},
        {"stale", tick, Outcome::stale(), std::nullopt},
        {"stale draft", acceptDraft, Outcome::stale(), std::nullopt},
        {"conflict", page, Outcome::conflict(QStringLiteral("Skript (iPhone 2)")),
         QStringLiteral("„Gipfel-Reel“: an beiden Geräten geschrieben, die iPhone-Fassung liegt als „Skript (iPhone "
                        "2)“ daneben")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(note(c.change, c.outcome, title), c.expected) << c.name;
}

TEST(WorkbenchTexts, SummaryNamesTwoAndCountsTheRest)
{
    using kelvast::tasks::WorkbenchExchange::summary;
    QStringList many{QStringLiteral("A"), QStringLiteral("B")};
    // With A and B this makes 1,002 titles. Two are named, so 1,000 remain, enough to need the
    // German thousands dot in "1.000".
    for (int i = 0; i < 1'000; ++i)
        many << QStringLiteral("x");
    // No titles give no text at all. A single remaining title is written out as "eine weitere
    // Änderung", and from two on a number is used.
    const struct {
        QStringList titles;
        std::optional<QString> expected;
    } cases[] = {
        {{}, std::nullopt},
        {{QStringLiteral("A")}, QStringLiteral("Vom iPhone übernommen: A.")},
        {{QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("Vom iPhone übernommen: A, B.")},
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
         QStringLiteral("Vom iPhone übernommen: A, B und eine weitere Änderung.")},
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
         QStringLiteral("Vom iPhone übernommen: A, B und 2 weitere Änderungen.")},
        {many, QStringLiteral("Vom iPhone übernommen: A, B und 1.000 weitere Änderungen.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(c.titles), c.expected) << c.titles.size();
}

TEST(WorkbenchTexts, SyncLineTakesTheFirstRuleThatFits)
{
    using kelvast::tasks::WorkbenchExchange::syncLine;
    // This ending follows both the singular and the plural sentence, since "sie" fits either.
    const QString onDrive = QStringLiteral(" · der Rechner übernimmt sie, sobald die SSD am Rechner steckt.");
    // The order of the rules shows where several apply. Unwritten changes come first, even if
    // confirmed is set, and that sentence counts them and not pending: 3 pending with 1 unwritten
    // reads "Eine Änderung". Next come pending changes on the drive, then the confirmation, then
    // nothing. Counts below zero behave like zero, so -1 unwritten falls through to the second
    // rule and -5 pending to the third.
    const struct {
        qint64 pending;
        qint64 unwritten;
        bool confirmed;
        std::optional<QString> expected;
    } cases[] = {
        {3, 1, true, QStringLiteral("Eine Änderung wartet, bis die SSD steckt.")},
        {1'234, 1'234, false, QStringLiteral("1.234 Änderungen warten, bis die SSD steckt.")},
        {1, 0, true, QStringLiteral("Eine Änderung auf der SSD") + onDrive},
        {2, 0, false, QStringLiteral("2 Änderungen auf der SSD") + onDrive},
        {2, -1, false, QStringLiteral("2 Änderungen auf der SSD") + onDrive},
        {0, 0, true, QStringLiteral("Der Rechner hat deine Änderungen übernommen.")},
        {-5, -5, true, QStringLiteral("Der Rechner hat deine Änderungen übernommen.")},
        {0, 0, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(syncLine(c.pending, c.unwritten, c.confirmed), c.expected)
            << c.pending << " " << c.unwritten << " " << c.confirmed;
}
