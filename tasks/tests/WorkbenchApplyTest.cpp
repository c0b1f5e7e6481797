#include "tasks/WorkbenchApply.h"

#include "tasks/ContentDraft.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <string>
#include <variant>

namespace detail_workbench_apply_test {

using kelvast::KelvastError;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentError;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentPage;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::AssignmentVersion;
using kelvast::tasks::ContentDraft;
using kelvast::tasks::PageKind;
using kelvast::tasks::testing::utc;
using kelvast::tasks::testing::uuid;
using kelvast::tasks::WorkbenchExchange::Change;
using kelvast::tasks::WorkbenchExchange::checksum;
using kelvast::tasks::WorkbenchExchange::Entry;
using kelvast::tasks::WorkbenchExchange::InboxChange;
using kelvast::tasks::WorkbenchExchange::Mismatch;
using kelvast::tasks::WorkbenchExchange::NotAllowed;
using kelvast::tasks::WorkbenchExchange::Outcome;
using kelvast::tasks::WorkbenchExchange::Sheet;
using S = kelvast::tasks::AssignmentStatus;

const QUuid assignmentID = uuid("0F8FAD5B-D9CB-469F-A165-70867728950E");
const QUuid scriptID = uuid("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const QUuid notesID = uuid("16FD2706-8BAF-433B-82EB-8C7FADA847DA");
const QUuid listID = uuid("886313E1-3B8A-5372-9B90-0C9AEE199E5D");
const QUuid unknownID = uuid("A8098C1A-F86E-11DA-BD1A-00112444BE1E");
const QString lena = QStringLiteral("lena@example.com");
const QString teamOnlyMine = QStringLiteral("Im Team ändert das iPhone nur Aufträge, die dir zugewiesen sind.");
const QString acceptOnlyMine = QStringLiteral("Annehmen geht nur bei Aufträgen, die dir zugewiesen sind.");
const QString tooLong = QStringLiteral("Der Text ist zu lang.");
const QString shotlist = QStringLiteral("- [ ] Akku laden\n- [x] Karte formatieren\nDanach los");

/// An assignment in progress, given to Lena, with a script, notes and a
/// shot list; every page last written on 2 March.
Assignment assignment()
{
    Assignment a(assignmentID, QStringLiteral("Gipfel-Reel"), AssignmentFormat::reel, utc(2026, 3, 1));
    a.status = S::inProgress;
    a.assignee = lena;
    a.briefing.notes = QStringLiteral("Sonnenaufgang filmen");
    a.caption = QStringLiteral("Oben 🌄");
    a.pages = {
        AssignmentPage(scriptID, PageKind::script, QStringLiteral("Skript"), QStringLiteral("Mac-Text"),
                       utc(2026, 3, 2)),
        AssignmentPage(notesID, PageKind::notes, QStringLiteral("Notizen"), QStringLiteral("alt"), utc(2026, 3, 2)),
        AssignmentPage(listID, PageKind::shotlist, QStringLiteral("Shotlist"), shotlist, utc(2026, 3, 2))};
    return a;
}

/// What `apply` came to: its outcome or the error it threw.
using Result = std::variant<Outcome, Mismatch, NotAllowed, AssignmentError>;

std::string describe(const Result& result)
{
    if (const auto* outcome = std::get_if<Outcome>(&result)) {
        const char* names[] = {"changed", "unchanged", "stale", "conflict"};
        return std::string(names[int(outcome->kind)]) + " " + outcome->title.toStdString();
    }
    return std::visit(
        [](const auto& value) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, Outcome>)
                return {};
            else
                return "throws " + value.message().toStdString();
        },
        result);
}

/// Applies the change and checks that a throw left the assignment alone.
Result run(const Change& change, Assignment& target, bool team = false, const QString& by = lena,
           const QDateTime& at = utc(2026, 3, 5))
{
    const Assignment before = target;
    try {
        return kelvast::tasks::WorkbenchExchange::apply(change, target, team, by, at);
    } catch (const Mismatch& error) {
        EXPECT_EQ(target, before);
        return error;
    } catch (const NotAllowed& error) {
        EXPECT_EQ(target, before);
        return error;
    } catch (const AssignmentError& error) {
        EXPECT_EQ(target, before);
        return error;
    }
}

QString lastActivity(const Assignment& a)
{
    return a.activity.isEmpty() ? QString() : a.activity.last().what;
}

QString pageBody(const Assignment& a, const QUuid& id)
{
    const auto page = a.page(id);
    return page ? page->body : QStringLiteral("<keine Seite>");
}

} // namespace detail_workbench_apply_test

TEST(WorkbenchApply, ChecksTheAssignmentAndTheTeamRuleBeforeTheKind)
{
    using namespace detail_workbench_apply_test;
    // A status change to the status it has: unchanged unless refused first.
    const Change same{Change::Status{assignmentID, S::inProgress, std::nullopt}};
    const struct {
        const char* name;
        Change change;
        std::optional<QString> assignee;
        bool team;
        QString by;
        Result expected;
    } cases[] = {
        {"another assignment", Change{Change::Status{unknownID, S::inProgress, std::nullopt}}, lena, false, lena,
         Mismatch()},
        {"accepted draft", Change{Change::AcceptDraft{unknownID, assignmentID}}, lena, false, lena, Mismatch()},
        {"rejected draft", Change{Change::RejectDraft{unknownID}}, lena, false, lena, Mismatch()},
        {"author trimmed and lower-cased", same, QStringLiteral("name@x.de"), true, QStringLiteral(" Name@X.de\n"),
         Outcome::unchanged()},
        {"stored assignee with capitals", same, QStringLiteral("Name@x.de"), true, QStringLiteral("Name@x.de"),
         NotAllowed(teamOnlyMine)},
        {"no assignee in a team", same, std::nullopt, true, lena, NotAllowed(teamOnlyMine)},
        {"someone else in a team", same, QStringLiteral("kai@example.com"), true, lena, NotAllowed(teamOnlyMine)},
        {"a page edit by someone else in a team",
         Change{Change::Page{assignmentID, scriptID, PageKind::script, QStringLiteral("Skript"), QStringLiteral("x"),
                             std::nullopt}},
         QStringLiteral("kai@example.com"), true, lena, NotAllowed(teamOnlyMine)},
        {"someone else outside a team", same, QStringLiteral("kai@example.com"), false, lena, Outcome::unchanged()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Assignment a = assignment();
        a.assignee = c.assignee;
        const Assignment before = a;
        const Result result = run(c.change, a, c.team, c.by);
        EXPECT_EQ(result, c.expected) << describe(result);
        EXPECT_EQ(a, before);
    }
}

TEST(WorkbenchApply, StatusChanges)
{
    using namespace detail_workbench_apply_test;
    const QString rechnerOnly = QStringLiteral("“ setzt im Team nur der Rechner.");
    const struct {
        const char* name;
        S current;
        bool team;
        bool approved;
        S to;
        std::optional<S> from;
        Result expected;
    } cases[] = {
        {"already there, outdated from", S::inProgress, false, false, S::inProgress, S::planned, Outcome::unchanged()},
        {"moved on the computer meanwhile", S::inProgress, false, false, S::readyToPost, S::planned, Outcome::stale()},
        {"without from", S::inProgress, false, false, S::readyToPost, std::nullopt, Outcome::changed()},
        {"from as seen", S::planned, false, false, S::inProgress, S::planned, Outcome::changed()},
        {"review in a team", S::inProgress, true, true, S::review, S::inProgress,
         NotAllowed(QStringLiteral("„Zur Abnahme") + rechnerOnly)},
        {"posted in a team", S::readyToPost, true, true, S::posted, std::nullopt,
         NotAllowed(QStringLiteral("„Gepostet") + rechnerOnly)},
        {"in progress in a team", S::planned, true, false, S::inProgress, S::planned, Outcome::changed()},
        {"ready in a team without approval", S::inProgress, true, false, S::readyToPost, std::nullopt,
         AssignmentError::needsApprovedVersion()},
        {"posted straight from an idea", S::idea, false, false, S::posted, std::nullopt,
         AssignmentError::invalidTransition(S::idea, S::posted)},
        {"review outside a team", S::inProgress, false, false, S::review, std::nullopt,
         AssignmentError::reviewOnlyInTeam()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Assignment a = assignment();
        a.status = c.current;
        if (c.approved) {
            AssignmentVersion version(1, QStringLiteral("Gipfel_v1.mp4"), utc(2026, 3, 3));
            version.approved = true;
            a.versions = {version};
        }
        const Assignment before = a;
        const Result result = run(Change{Change::Status{assignmentID, c.to, c.from}}, a, c.team);
        EXPECT_EQ(result, c.expected) << describe(result);
        if (result == Result(Outcome::changed())) {
            EXPECT_EQ(a.status, c.to);
            EXPECT_EQ(a.activity.size(), before.activity.size() + 1);
            EXPECT_EQ(lastActivity(a), QStringLiteral("Stand: ") + label(c.to));
            EXPECT_EQ(a.activity.last().who, lena);
            EXPECT_EQ(a.activity.last().at, utc(2026, 3, 5));
        } else {
            EXPECT_EQ(a, before);
        }
    }
}

TEST(WorkbenchApply, Accepting)
{
    using namespace detail_workbench_apply_test;
    const Change accept{Change::Accept{assignmentID}};
    const struct {
        const char* name;
        std::optional<QString> assignee;
        bool alreadyAccepted;
        bool archived;
        S status;
        Result expected;
    } cases[] = {
        {"assigned to me", lena, false, false, S::inProgress, Outcome::changed()},
        {"a second time", lena, true, false, S::inProgress, Outcome::unchanged()},
        {"archived", lena, false, true, S::inProgress, NotAllowed(acceptOnlyMine)},
        {"posted", lena, false, false, S::posted, NotAllowed(acceptOnlyMine)},
        {"someone else's", QStringLiteral("kai@example.com"), false, false, S::inProgress, NotAllowed(acceptOnlyMine)},
        {"nobody's", std::nullopt, false, false, S::inProgress, NotAllowed(acceptOnlyMine)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Assignment a = assignment();
        a.assignee = c.assignee;
        a.archived = c.archived;
        a.status = c.status;
        if (c.alreadyAccepted)
            a.accept(lena, utc(2026, 3, 4));
        const Assignment before = a;
        const Result result = run(accept, a, false, QStringLiteral("  Lena@Example.com\n"));
        EXPECT_EQ(result, c.expected) << describe(result);
        if (result == Result(Outcome::changed())) {
            EXPECT_EQ(a.acceptedBy(), lena);
            EXPECT_EQ(a.acceptedAt(), utc(2026, 3, 5));
            EXPECT_EQ(lastActivity(a), QStringLiteral("Angenommen"));
            EXPECT_EQ(a.activity.last().who, lena);
        } else {
            EXPECT_EQ(a, before);
        }
    }
}

TEST(WorkbenchApply, PageChanges)
{
    using namespace detail_workbench_apply_test;
    // One user-perceived character of four UTF-16 units and eight bytes.
    const QString thumb = QStringLiteral("👍🏽");
    const QString limit = thumb.repeated(100'000);
    const QString wrongBase = checksum(QStringLiteral("ganz alt"));
    const struct {
        const char* name;
        Change::Page change;
        Result expected;
        QUuid written; // the page that then holds the text
        QString activity;
    } cases[] = {
        {"100,000 characters",
         {assignmentID, notesID, PageKind::notes, QStringLiteral("Notizen"), limit, std::nullopt},
         Outcome::changed(),
         notesID,
         QStringLiteral("Seite „Notizen“ am iPhone geschrieben")},
        {"100,001 characters",
         {assignmentID, notesID, PageKind::notes, QStringLiteral("Notizen"), limit + thumb, std::nullopt},
         NotAllowed(tooLong),
         {},
         {}},
        {"the text it has, whatever the base",
         {assignmentID, scriptID, PageKind::script, QStringLiteral("Skript"), QStringLiteral("Mac-Text"), wrongBase},
         Outcome::unchanged(),
         {},
         {}},
        {"found by id although kind and title differ",
         {assignmentID, scriptID, PageKind::notes, QStringLiteral("Anders"), QStringLiteral("neu"),
          checksum(QStringLiteral("Mac-Text"))},
         Outcome::changed(),
         scriptID,
         QStringLiteral("Seite „Skript“ am iPhone geschrieben")},
        {"no id, notes found by title ignoring case",
         {assignmentID, unknownID, PageKind::notes, QStringLiteral("NOTIZEN"), QStringLiteral("neu"), std::nullopt},
         Outcome::changed(),
         notesID,
         QStringLiteral("Seite „Notizen“ am iPhone geschrieben")},
        {"briefing without its id is written as new",
         {assignmentID, unknownID, PageKind::briefing, QStringLiteral("Briefing"), QStringLiteral("neu"), std::nullopt},
         Outcome::changed(),
         Assignment::briefingPageID,
         QStringLiteral("Seite „Briefing“ am iPhone angelegt")},
        {"the same, from the text the briefing has",
         {assignmentID, unknownID, PageKind::briefing, QStringLiteral("Briefing"), QStringLiteral("neu"),
          checksum(QStringLiteral("Sonnenaufgang filmen"))},
         Outcome::changed(),
         Assignment::briefingPageID,
         QStringLiteral("Seite „Briefing“ am iPhone angelegt")},
        {"a caption without its id, the text it has",
         {assignmentID, unknownID, PageKind::caption, QStringLiteral("Caption"), QStringLiteral("Oben 🌄"), wrongBase},
         Outcome::unchanged(),
         {},
         {}},
        {"the briefing by its id",
         {assignmentID, Assignment::briefingPageID, PageKind::briefing, QStringLiteral("Briefing"),
          QStringLiteral("neu"), checksum(QStringLiteral("Sonnenaufgang filmen"))},
         Outcome::changed(),
         Assignment::briefingPageID,
         QStringLiteral("Seite „Briefing“ am iPhone geschrieben")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Assignment a = assignment();
        const Assignment before = a;
        const Result result = run(Change{c.change}, a);
        EXPECT_EQ(result, c.expected) << describe(result);
        if (result == Result(Outcome::changed())) {
            EXPECT_EQ(pageBody(a, c.written), c.change.text);
            EXPECT_EQ(lastActivity(a), c.activity);
            EXPECT_EQ(a.pages.size(), before.pages.size());
        } else {
            EXPECT_EQ(a, before);
        }
    }
}

TEST(WorkbenchApply, APageThatIsNotThereIsMadeAndNamedByTheChange)
{
    using namespace detail_workbench_apply_test;
    Assignment a = assignment();
    const Change change{Change::Page{assignmentID, unknownID, PageKind::outline, QStringLiteral("Ablauf"),
                                     QStringLiteral("1. Aufstieg"), std::nullopt}};
    EXPECT_EQ(run(change, a), Result(Outcome::changed()));
    ASSERT_EQ(a.pages.size(), 4);
    EXPECT_EQ(a.pages.last().kind, PageKind::outline);
    EXPECT_EQ(a.pages.last().title, QStringLiteral("Ablauf"));
    EXPECT_EQ(a.pages.last().body, QStringLiteral("1. Aufstieg"));
    ASSERT_GE(a.activity.size(), 2);
    EXPECT_EQ(a.activity[a.activity.size() - 2].what, QStringLiteral("Seite „Ablauf“ geschrieben"));
    EXPECT_EQ(lastActivity(a), QStringLiteral("Seite „Ablauf“ am iPhone angelegt"));
}

TEST(WorkbenchApply, APageWrittenOnBothDevicesKeepsThePhoneVersionBeside)
{
    using namespace detail_workbench_apply_test;
    Assignment a = assignment();
    const QString seen = checksum(QStringLiteral("Stand vom Montag"));
    const auto edit = [](const QString& text, const QString& base) {
        return Change{Change::Page{assignmentID, scriptID, PageKind::script, QStringLiteral("Skript"), text, base}};
    };
    const auto beside = [&a](const QString& title) {
        const auto page = a.page(PageKind::script, title);
        return page ? page->body : QStringLiteral("<keine Seite>");
    };

    // The first conflicting edit.
    EXPECT_EQ(run(edit(QStringLiteral("iPhone eins"), seen), a),
              Result(Outcome::conflict(QStringLiteral("Skript (iPhone)"))));
    ASSERT_EQ(a.pages.size(), 4);
    EXPECT_EQ(a.pages.last().kind, PageKind::script);
    EXPECT_EQ(a.pages.last().updated, utc(2026, 3, 5));
    EXPECT_EQ(beside(QStringLiteral("Skript (iPhone)")), QStringLiteral("iPhone eins"));
    EXPECT_EQ(lastActivity(a),
              QStringLiteral("Seite „Skript“ an beiden Geräten geschrieben, die iPhone-Fassung liegt als „Skript "
                             "(iPhone)“ daneben"));

    // Another one from a phone that has not seen that page.
    EXPECT_EQ(run(edit(QStringLiteral("iPhone zwei"), seen), a),
              Result(Outcome::conflict(QStringLiteral("Skript (iPhone 2)"))));
    EXPECT_EQ(beside(QStringLiteral("Skript (iPhone 2)")), QStringLiteral("iPhone zwei"));

    // The text of the first again: its title, nothing written.
    Assignment before = a;
    EXPECT_EQ(run(edit(QStringLiteral("iPhone eins"), seen), a),
              Result(Outcome::conflict(QStringLiteral("Skript (iPhone)"))));
    EXPECT_EQ(a, before);

    // Going on from the first phone version overwrites it without a line.
    before = a;
    EXPECT_EQ(run(edit(QStringLiteral("iPhone eins, weiter"), checksum(QStringLiteral("iPhone eins"))), a, false, lena,
                  utc(2026, 3, 6)),
              Result(Outcome::conflict(QStringLiteral("Skript (iPhone)"))));
    EXPECT_EQ(beside(QStringLiteral("Skript (iPhone)")), QStringLiteral("iPhone eins, weiter"));
    EXPECT_EQ(a.page(PageKind::script, QStringLiteral("Skript (iPhone)"))->updated, utc(2026, 3, 6));
    EXPECT_EQ(a.activity, before.activity);
    EXPECT_EQ(a.pages.size(), before.pages.size());

    // The computer's text was never touched.
    EXPECT_EQ(pageBody(a, scriptID), QStringLiteral("Mac-Text"));
}

TEST(WorkbenchApply, ConflictTitlesAndKinds)
{
    using namespace detail_workbench_apply_test;
    const QString base = checksum(QStringLiteral("vorher"));
    const struct {
        const char* name;
        QList<AssignmentPage> extra;
        Change::Page change;
        QString title;
        PageKind kind;
    } cases[] = {
        {"a caption becomes a custom page",
         {},
         {assignmentID, Assignment::captionPageID, PageKind::caption, QStringLiteral("Caption"),
          QStringLiteral("iPhone"), base},
         QStringLiteral("Caption (iPhone)"),
         PageKind::custom},
        {"a briefing without its id, from a text it no longer has",
         {},
         {assignmentID, unknownID, PageKind::briefing, QStringLiteral("Briefing"), QStringLiteral("iPhone"), base},
         QStringLiteral("Briefing (iPhone)"),
         PageKind::custom},
        {"the briefing too",
         {},
         {assignmentID, Assignment::briefingPageID, PageKind::briefing, QStringLiteral("Briefing"),
          QStringLiteral("iPhone"), base},
         QStringLiteral("Briefing (iPhone)"),
         PageKind::custom},
        {"a title taken in other letter case",
         {AssignmentPage(unknownID, PageKind::notes, QStringLiteral("skript (iphone)"), QStringLiteral("iPhone"),
                         utc(2026, 3, 3))},
         {assignmentID, scriptID, PageKind::script, QStringLiteral("Skript"), QStringLiteral("iPhone"), base},
         QStringLiteral("Skript (iPhone 2)"),
         PageKind::script},
        {"numbers go on past a taken one",
         {AssignmentPage(unknownID, PageKind::notes, QStringLiteral("Skript (iPhone)"), QStringLiteral("x"),
                         utc(2026, 3, 3)),
          AssignmentPage(QUuid::createUuid(), PageKind::notes, QStringLiteral("SKRIPT (IPHONE 2)"), QStringLiteral("y"),
                         utc(2026, 3, 3))},
         {assignmentID, scriptID, PageKind::script, QStringLiteral("Skript"), QStringLiteral("iPhone"), base},
         QStringLiteral("Skript (iPhone 3)"),
         PageKind::script},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Assignment a = assignment();
        a.pages.append(c.extra);
        const Assignment before = a;
        const Result result = run(Change{c.change}, a);
        EXPECT_EQ(result, Result(Outcome::conflict(c.title))) << describe(result);
        ASSERT_EQ(a.pages.size(), before.pages.size() + 1);
        EXPECT_EQ(a.pages.last().title, c.title);
        EXPECT_EQ(a.pages.last().kind, c.kind);
        EXPECT_EQ(a.pages.last().body, c.change.text);
        EXPECT_EQ(a.briefing, before.briefing);
        EXPECT_EQ(a.caption, before.caption);
    }
}

TEST(WorkbenchApply, TaskChanges)
{
    using namespace detail_workbench_apply_test;
    const QString ticked = QStringLiteral("- [x] Akku laden\n- [x] Karte formatieren\nDanach los");
    const QString reopened = QStringLiteral("- [ ] Akku laden\n- [ ] Karte formatieren\nDanach los");
    const QString outdated = checksum(QStringLiteral("- [ ] Akku laden"));
    const QDateTime older = utc(2026, 3, 1);
    const QDateTime newer = utc(2026, 3, 5);
    const QString akku = QStringLiteral("Akku laden");
    const QString karte = QStringLiteral("Karte formatieren");
    const struct {
        const char* name;
        Change::Task change;
        QDateTime at;
        Result expected;
        QString body;
        QString activity;
    } cases[] = {
        {"ticked where it was seen",
         {assignmentID, listID, 0, akku, true, checksum(shotlist)},
         older,
         Outcome::changed(),
         ticked,
         QStringLiteral("„Akku laden“ am iPhone abgehakt")},
        {"moved to another line, found by its text",
         {assignmentID, listID, 7, akku, true, std::nullopt},
         newer,
         Outcome::changed(),
         ticked,
         QStringLiteral("„Akku laden“ am iPhone abgehakt")},
        {"reopened",
         {assignmentID, listID, 1, karte, false, std::nullopt},
         newer,
         Outcome::changed(),
         reopened,
         QStringLiteral("„Karte formatieren“ am iPhone wieder geöffnet")},
        {"text edited on the computer",
         {assignmentID, listID, 0, QStringLiteral("Akku aufladen"), true, std::nullopt},
         newer,
         Outcome::stale(),
         shotlist,
         {}},
        {"the state it has",
         {assignmentID, listID, 1, karte, true, outdated},
         older,
         Outcome::unchanged(),
         shotlist,
         {}},
        {"a page that is gone",
         {assignmentID, unknownID, 0, akku, true, std::nullopt},
         newer,
         Outcome::stale(),
         shotlist,
         {}},
        {"older edit of a page changed since",
         {assignmentID, listID, 0, akku, true, outdated},
         older,
         Outcome::stale(),
         shotlist,
         {}},
        {"newer edit of a page changed since",
         {assignmentID, listID, 0, akku, true, outdated},
         newer,
         Outcome::changed(),
         ticked,
         QStringLiteral("„Akku laden“ am iPhone abgehakt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Assignment a = assignment();
        const Assignment before = a;
        const Result result = run(Change{c.change}, a, false, lena, c.at);
        EXPECT_EQ(result, c.expected) << describe(result);
        EXPECT_EQ(pageBody(a, listID), c.body);
        if (result == Result(Outcome::changed())) {
            EXPECT_EQ(lastActivity(a), c.activity);
            EXPECT_EQ(a.page(listID)->updated, c.at);
        } else {
            EXPECT_EQ(a, before);
        }
    }
}

TEST(WorkbenchApply, TaskOnTheBriefingAndNoLengthLimit)
{
    using namespace detail_workbench_apply_test;
    Assignment a = assignment();
    // Far beyond the page limit: a tick is no page text and is not measured.
    a.briefing.notes = QStringLiteral("- [ ] Stativ\n") + QStringLiteral("x").repeated(100'010);
    const Change tick{
        Change::Task{assignmentID, Assignment::briefingPageID, 0, QStringLiteral("Stativ"), true, std::nullopt}};
    EXPECT_EQ(run(tick, a), Result(Outcome::changed()));
    EXPECT_TRUE(a.briefing.notes.startsWith(QStringLiteral("- [x] Stativ\n")));
}

namespace detail_workbench_apply_test {

/// Random assignments and changes aimed mostly at them.
class RandomCases {
public:
    explicit RandomCases(quint32 seed) : m_random(seed) {}

    Assignment assignment()
    {
        Assignment a = detail_workbench_apply_test::assignment();
        a.status = status();
        a.assignee = pick<std::optional<QString>>({lena, QStringLiteral("kai@example.com"), std::nullopt});
        a.archived = chance(4);
        if (chance(3))
            a.accept(pick<QString>({lena, QStringLiteral("kai@example.com")}), utc(2026, 3, 3));
        if (chance(2)) {
            AssignmentVersion version(1, QStringLiteral("v1.mp4"), utc(2026, 3, 3));
            version.approved = chance(2);
            a.versions = {version};
        }
        if (chance(2))
            a.pages.append(AssignmentPage(QUuid::createUuid(), PageKind::script, QStringLiteral("Skript (iPhone)"),
                                          text(), utc(2026, 3, 4)));
        return a;
    }

    Change change()
    {
        const QUuid target = chance(8) ? unknownID : assignmentID;
        const QUuid page =
            pick<QUuid>({scriptID, notesID, listID, Assignment::briefingPageID, Assignment::captionPageID, unknownID});
        switch (m_random.bounded(6)) {
        case 0:
            return Change{Change::Status{target, status(), chance(2) ? std::optional<S>(status()) : std::nullopt}};
        case 1:
            return Change{Change::Accept{target}};
        case 2:
            return Change{Change::Page{target, page, kelvast::tasks::allPageKinds[m_random.bounded(9)],
                                       pick<QString>({QStringLiteral("Skript"), QStringLiteral("notizen"), {}}),
                                       chance(20) ? QStringLiteral("ä").repeated(100'001) : text(), base()}};
        case 3:
            return Change{Change::Task{target, page, qint64(m_random.bounded(4)),
                                       pick<QString>({QStringLiteral("Akku laden"), QStringLiteral("Karte formatieren"),
                                                      QStringLiteral("Stativ")}),
                                       chance(2), base()}};
        case 4:
            return Change{Change::AcceptDraft{unknownID, target}};
        default:
            return Change{Change::RejectDraft{unknownID}};
        }
    }

    QString author()
    {
        return pick<QString>({lena, QStringLiteral(" LENA@example.com\n"), QStringLiteral("kai@example.com")});
    }
    bool chance(quint32 oneIn) { return m_random.bounded(oneIn) == 0; }
    S status() { return kelvast::tasks::allAssignmentStatuses[m_random.bounded(6)]; }
    QDateTime at() { return utc(2026, 3, 1).addSecs(qint64(m_random.bounded(6 * 86'400))); }

private:
    template <typename T> T pick(std::initializer_list<T> choices)
    {
        return *(choices.begin() + m_random.bounded(int(choices.size())));
    }
    QString text() { return pick<QString>({QStringLiteral("Mac-Text"), QStringLiteral("iPhone"), shotlist, {}}); }
    std::optional<QString> base()
    {
        if (chance(3))
            return std::nullopt;
        return checksum(pick<QString>({QStringLiteral("Mac-Text"), QStringLiteral("iPhone"), shotlist}));
    }

    QRandomGenerator m_random;
};

} // namespace detail_workbench_apply_test

TEST(WorkbenchApply, ARefusedChangeLeavesTheAssignmentAsItWas)
{
    using namespace detail_workbench_apply_test;
    RandomCases random(76'105);
    int thrown[3] = {0, 0, 0};
    int applied = 0;
    for (int round = 0; round < 3'000; ++round) {
        const Assignment original = random.assignment();
        const Change change = random.change();
        Assignment target = original;
        const Result result = run(change, target, random.chance(2), random.author(), random.at());
        if (!std::holds_alternative<Outcome>(result)) {
            ++thrown[result.index() - 1];
            ASSERT_EQ(target, original) << describe(result);
        } else if (target != original) {
            ++applied;
        }
    }
    // Every kind of refusal came up, and so did real changes.
    EXPECT_GT(thrown[0], 0);
    EXPECT_GT(thrown[1], 0);
    EXPECT_GT(thrown[2], 0);
    EXPECT_GT(applied, 0);
}

// ---------------------------------------------------------------------------
// A whole sheet

namespace detail_workbench_apply_test {

const QUuid draftID = uuid("9B2D4F6A-1C3E-4A5B-8D7F-0E1F2A3B4C5D");
const QUuid madeID = uuid("E3B0C442-98FC-1C14-9AFB-F4C8996FB924");
const QUuid otherDraftID = uuid("6FA459EA-EE8A-3CA4-894E-DB77E160355E");

Sheet sheet()
{
    Sheet s;
    s.writtenAt = utc(2026, 3, 4);
    s.checkedAt = utc(2026, 3, 4, 10);
    s.me = lena;
    s.hasWorkSide = true;
    s.sharesTeam = true;
    Assignment mine = assignment();
    mine.assignee.reset();
    s.entries = {Entry(mine, false)};
    ContentDraft draft(draftID, QStringLiteral("Hüttenabend"), AssignmentFormat::reel, utc(2026, 3, 2));
    draft.body = QStringLiteral("Szene 1");
    ContentDraft other(otherDraftID, QStringLiteral("Seilbahn"), AssignmentFormat::photo, utc(2026, 3, 2));
    s.drafts = {draft, other};
    s.versions = {{QStringLiteral("2026/Alpen/C0042.MP4"), 2}};
    s.appliedInbox = {QStringLiteral("16FD2706-8BAF-433B-82EB-8C7FADA847DA")};
    s.pairingCheck = QByteArray(32, '\x07');
    return s;
}

InboxChange inbox(const char* id, const QDateTime& at, Change::Kind kind)
{
    return InboxChange{uuid(id), at, Change{std::move(kind)}};
}

} // namespace detail_workbench_apply_test

TEST(WorkbenchApplying, TakesChangesByTimeThenByIdText)
{
    using namespace detail_workbench_apply_test;
    using kelvast::tasks::WorkbenchExchange::applying;
    const QDateTime noon = utc(2026, 3, 5, 12);
    // Only in this order do both apply: planned first, then in progress.
    const InboxChange toPlanned =
        inbox("10000000-0000-0000-0000-000000000000", noon, Change::Status{assignmentID, S::planned, S::inProgress});
    const InboxChange toWorking =
        inbox("20000000-0000-0000-0000-000000000000", noon, Change::Status{assignmentID, S::readyToPost, S::planned});
    const InboxChange laterBack = inbox("00000000-0000-0000-0000-000000000001", noon.addSecs(1),
                                        Change::Status{assignmentID, S::inProgress, S::readyToPost});
    const Sheet result = applying({laterBack, toWorking, toPlanned}, sheet());
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].assignment.status, S::inProgress);
    QStringList lines;
    for (const auto& line : result.entries[0].assignment.activity)
        lines << line.what;
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("Stand: Geplant"), QStringLiteral("Stand: Fertig"),
                           QStringLiteral("Stand: In Arbeit")}));
}

TEST(WorkbenchApplying, DraftsUnknownAssignmentsAndRefusals)
{
    using namespace detail_workbench_apply_test;
    using kelvast::tasks::WorkbenchExchange::applying;
    const Sheet start = [] {
        Sheet s = sheet();
        Assignment team = assignment();
        team.id = madeID;
        team.assignee = QStringLiteral("kai@example.com");
        s.entries.append(Entry(team, true, QStringLiteral("Alpenverein"), QStringLiteral("Kai")));
        Assignment nobodys = assignment();
        nobodys.id = listID;
        nobodys.assignee.reset();
        s.entries.append(Entry(nobodys, true));
        s.drafts.append(s.drafts[1]); // the same draft twice
        return s;
    }();
    const QUuid newID = uuid("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    const QDateTime at = utc(2026, 3, 6);
    const QList<InboxChange> changes{
        inbox("A0000000-0000-0000-0000-000000000001", at, Change::AcceptDraft{draftID, newID}),
        inbox("A0000000-0000-0000-0000-000000000002", at, Change::RejectDraft{otherDraftID}),
        inbox("A0000000-0000-0000-0000-000000000003", at, Change::AcceptDraft{unknownID, unknownID}),
        inbox("A0000000-0000-0000-0000-000000000004", at, Change::Status{unknownID, S::posted, std::nullopt}),
        // A team entry is changed for its assignee, not for `me`.
        inbox("A0000000-0000-0000-0000-000000000005", at, Change::Status{madeID, S::planned, std::nullopt}),
        // Refused (nobody is assigned in the team): the entry stays.
        inbox("A0000000-0000-0000-0000-000000000006", at, Change::Status{listID, S::readyToPost, std::nullopt}),
    };
    const Sheet result = applying(changes, start);

    EXPECT_TRUE(result.drafts.isEmpty());
    ASSERT_EQ(result.entries.size(), 4);
    EXPECT_EQ(result.entries[0], start.entries[0]);
    EXPECT_EQ(result.entries[2], start.entries[2]);
    EXPECT_EQ(result.entries[1].assignment.status, S::planned);
    ASSERT_FALSE(result.entries[1].assignment.activity.isEmpty());
    EXPECT_EQ(result.entries[1].assignment.activity.last().who, QStringLiteral("kai@example.com"));
    EXPECT_EQ(result.entries[1].project, QStringLiteral("Alpenverein"));

    const Entry& made = result.entries[3];
    Assignment expected = start.drafts[0].makeAssignment(newID, nullptr, lena, at);
    ASSERT_EQ(made.assignment.pages.size(), expected.pages.size());
    for (qsizetype i = 0; i < expected.pages.size(); ++i)
        expected.pages[i].id = made.assignment.pages[i].id; // new random ids
    EXPECT_EQ(made, Entry(expected, false));
    EXPECT_FALSE(made.isTeam);
    EXPECT_EQ(made.project, std::nullopt);
    EXPECT_EQ(made.personName, std::nullopt);
    EXPECT_EQ(made.assignment.id, newID);
    EXPECT_EQ(made.assignment.title, QStringLiteral("Hüttenabend"));
    EXPECT_EQ(made.assignment.created, at);
    EXPECT_EQ(made.assignment.activity.last().who, lena);

    // Nothing but entries and drafts changed.
    Sheet rest = result;
    rest.entries = start.entries;
    rest.drafts = start.drafts;
    EXPECT_EQ(rest, start);
}

TEST(WorkbenchApplying, ApplyingTheSameChangesAgainChangesNothing)
{
    using namespace detail_workbench_apply_test;
    using kelvast::tasks::WorkbenchExchange::applying;
    RandomCases random(40'105);
    const QList<QUuid> ids{assignmentID, madeID, listID, notesID};
    for (int round = 0; round < 300; ++round) {
        Sheet start = sheet();
        start.entries.clear();
        QList<InboxChange> changes;
        for (const QUuid& id : ids) {
            Assignment a = random.assignment();
            a.id = id;
            start.entries.append(Entry(a, random.chance(2)));
            // One change per assignment: a second one may undo the first.
            Change change = random.change();
            if (auto* status = std::get_if<Change::Status>(&change.kind))
                status->assignment = id;
            else if (auto* accept = std::get_if<Change::Accept>(&change.kind))
                accept->assignment = id;
            else if (auto* page = std::get_if<Change::Page>(&change.kind))
                page->assignment = id;
            else if (auto* task = std::get_if<Change::Task>(&change.kind))
                task->assignment = id;
            else if (auto* accepted = std::get_if<Change::AcceptDraft>(&change.kind))
                *accepted = Change::AcceptDraft{random.chance(2) ? draftID : otherDraftID, QUuid::createUuid()};
            else
                change.kind = Change::RejectDraft{random.chance(2) ? draftID : otherDraftID};
            changes.append(InboxChange{QUuid::createUuid(), random.at(), change});
        }
        const Sheet once = applying(changes, start);
        const Sheet twice = applying(changes, once);
        ASSERT_EQ(twice, once) << "round " << round;
        if (round == 0) {
            EXPECT_NE(once, start);
        }
    }
}
