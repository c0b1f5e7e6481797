// The assignment card offscreen: its three labels, the personal and team
// card, clicks, the status changer's visibility, the card's accessibility,
// the status rows and context menu over a real personal store (with undo),
// the cover of an assignment and the placeholder assignments page that
// lists the cards.

#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/AssignmentPages/AssignmentsPage.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "team/TeamProjectState.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>
#include <QUndoStack>

namespace quorvel::testing {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentLength;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::AssignmentVersion;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;

namespace detail_AssignmentCardTest {

// Times are fixed in June 2026 and in UTC, so what counts as overdue here never depends on the
// clock of the machine. `day` must be 1 to 30, because QDate is invalid outside the month.
// cardTime(8) is 8 June, 12:00 UTC.
QDateTime cardTime(int day, int hour = 12)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, 0), QTimeZone::utc());
}

// Draws a new random id on each call, so two assignments with the same title stay distinct. Only
// title, format and creation time are given. The tests lean on the defaults for the rest, such as
// the status that reads "Idee" and the missing due date.
Assignment cardAssignment(const QString& title, AssignmentFormat format = AssignmentFormat::reel)
{
    return Assignment(QUuid::createUuid(), title, format, cardTime(1));
}

/// A team service whose project members and own address the test sets.
class CardTeam : public TeamService {
public:
    using TeamService::TeamService;
    // Answers with the same project whatever connection is asked for. The state is built anew from
    // `members` on each call, so a changed list shows up the next time someone asks, while a state
    // handed out earlier keeps its old members.
    std::shared_ptr<const kelvast::team::TeamProjectState> state(const TeamConnection&) const override
    {
        auto made = std::make_shared<kelvast::team::TeamProjectState>();
        // The project has to be set before the next line can reach its member list.
        made->project = kelvast::team::TeamProject();
        made->project->members = members;
        return made;
    }
    std::optional<QString> myEmail(const TeamConnection&) const override { return QStringLiteral("ich@x.de"); }
    QList<TeamMember> members;

protected:
    // Does nothing, so a request to poll starts no work in these tests.
    void runPolling() override {}
};

// Swaps in the CardTeam when the team service is made and keeps a way to reach it, so the fixture
// can set members that the application code then reads.
class CardServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // Does not own the service. It is null until makeTeam() has run, and it is valid only as long
    // as the holder of the returned pointer keeps the object.
    CardTeam* cardTeam = nullptr;
    std::unique_ptr<TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<CardTeam>(oneDrive);
        // The raw pointer is taken before the return moves ownership out to the caller.
        cardTeam = made.get();
        return made;
    }
};

/// Sends the pointer into or out of a widget.
void cardHover(QWidget* widget, bool inside)
{
    // sendEvent() delivers at once, so the widget has handled the event when this function
    // returns. The enter event needs a position in local, window and screen coordinates; (5, 5)
    // serves for the first two and is mapped for the third.
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// Separators are written as "—", so comparing the list also checks where they stand. They take up
// an index in actions() as well.
QStringList cardMenuTexts(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

} // namespace detail_AssignmentCardTest

using namespace detail_AssignmentCardTest;

TEST(AssignmentCardLabelsTest, DueLabelFormatSummaryAndProgressPill)
{
    // Now is 10 June: a due date on the 8th has passed, one on the 20th is still ahead.
    const QDateTime now = cardTime(10);
    struct DueCase {
        const char* name;
        std::optional<QDateTime> due;
        std::optional<QDateTime> postAt;
        AssignmentStatus status;
        // An empty symbol means that no label at all is expected for the row.
        std::optional<QString> symbol;
        // Stands for two expectations, the alert colour and the emphasis, which must appear and
        // vanish together.
        bool red;
        QString spoken;
    };
    const QString dueDay = GermanDate::weekdayDayMonth(cardTime(8));
    const QString laterDay = GermanDate::weekdayDayMonth(cardTime(20));
    // The due date wins over the post date, which is used only when there is no due date. Rows one
    // and five share the due date of 8 June: planned turns red and adds "überfällig", readyToPost
    // keeps the flag but gets neither.
    const DueCase dues[] = {
        {"overdue", cardTime(8), cardTime(25), AssignmentStatus::planned, QStringLiteral("flag"), true,
         QStringLiteral("fertig bis ") + dueDay + QStringLiteral(", überfällig")},
        {"due later, post date ignored", cardTime(20), cardTime(25), AssignmentStatus::planned, QStringLiteral("flag"),
         false, QStringLiteral("fertig bis ") + laterDay},
        {"post only", std::nullopt, cardTime(20), AssignmentStatus::planned, QStringLiteral("paperplane"), false,
         QStringLiteral("Post ") + laterDay},
        {"neither", std::nullopt, std::nullopt, AssignmentStatus::planned, std::nullopt, false, QString()},
        {"ready past due is not red", cardTime(8), std::nullopt, AssignmentStatus::readyToPost, QStringLiteral("flag"),
         false, QStringLiteral("fertig bis ") + dueDay},
    };
    for (const DueCase& c : dues) {
        SCOPED_TRACE(c.name);
        Assignment assignment = cardAssignment(QStringLiteral("A"));
        assignment.due = c.due;
        assignment.postAt = c.postAt;
        assignment.status = c.status;
        const std::optional<DueLabel::Look> look = DueLabel::look(assignment, now);
        // Stops the test if a look is present where none is expected or the reverse. After it, a
        // present look guarantees a symbol to dereference below.
        ASSERT_EQ(look.has_value(), c.symbol.has_value());
        if (!look)
            continue;
        EXPECT_EQ(look->symbol, *c.symbol);
        EXPECT_EQ(look->colour == Palette::alert(), c.red);
        EXPECT_EQ(look->emphasised, c.red);
        EXPECT_EQ(look->accessibleText, c.spoken);
        // The visible text must be part of the spoken one, so both name the same date.
        EXPECT_TRUE(look->accessibleText.contains(look->text));
    }

    Assignment sized = cardAssignment(QStringLiteral("A"));
    EXPECT_EQ(sized.formatSummary(), "Reel");
    // The first value is a duration in seconds: 90 gives one minute and 30 seconds, written "1:30
    // min". A value below a minute, such as 45, reads "45 s" on the card further down.
    sized.length = AssignmentLength{90, std::nullopt};
    EXPECT_EQ(sized.formatSummary(), "Reel · 1:30 min");
    sized.format = AssignmentFormat::carousel;
    // The second value is a number of pictures, which the carousel shows in place of a duration.
    sized.length = AssignmentLength{std::nullopt, 5};
    EXPECT_EQ(sized.formatSummary(), "Karussell · 5 Bilder");
    // A length that is set but has neither value adds nothing, just like no length at all.
    sized.length = AssignmentLength{};
    EXPECT_EQ(sized.formatSummary(), "Karussell");

    using Tone = Assignment::ProgressPill::Tone;
    Assignment progress = cardAssignment(QStringLiteral("A"));
    progress.status = AssignmentStatus::inProgress;
    // Work in progress without steps has no pill, so there is no "0 von 0".
    EXPECT_EQ(progress.progressPill(), std::nullopt);
    for (int i = 0; i < 5; ++i)
        progress.addStep(QStringLiteral("Schritt %1").arg(i));
    // Steps 0 and 3 are ticked, with gaps between and after them. The pill reads "2 von 5", so it
    // counts ticked steps and does not report how far the last tick lies.
    progress.toggleStep(progress.steps[0].id);
    progress.toggleStep(progress.steps[3].id);
    EXPECT_EQ(progress.progressPill(), (Assignment::ProgressPill{QStringLiteral("2 von 5 Schritten"), Tone::neutral}));
    progress.status = AssignmentStatus::review;
    // The steps are still there, but in review they no longer matter, and there is no version yet
    // to name.
    EXPECT_EQ(progress.progressPill(), std::nullopt);
    progress.versions = {AssignmentVersion(1, QStringLiteral("a_v1.mp4"), cardTime(2)),
                         AssignmentVersion(2, QStringLiteral("a_v2.mp4"), cardTime(3)),
                         AssignmentVersion(3, QStringLiteral("a_v3.mp4"), cardTime(4))};
    EXPECT_EQ(progress.progressPill(),
              (Assignment::ProgressPill{QStringLiteral("v3 wartet auf Abnahme"), Tone::review}));
    // Being ready to post is not enough for a pill: none of the three versions is approved yet.
    progress.status = AssignmentStatus::readyToPost;
    EXPECT_EQ(progress.progressPill(), std::nullopt);
    // Index 1 is version 2. The pill must name this approved version and not the newest one, v3.
    progress.versions[1].approved = true;
    EXPECT_EQ(progress.progressPill(), (Assignment::ProgressPill{QStringLiteral("v2 abgenommen"), Tone::approved}));
    progress.status = AssignmentStatus::posted;
    EXPECT_EQ(progress.progressPill(), std::nullopt);

    registerTestFonts();
    progress.status = AssignmentStatus::review;
    // The pill is made without a parent, so the unique_ptr has to delete it. The fonts are
    // registered first because the pill is a widget with text.
    std::unique_ptr<StatusPill> pill(makeProgressPill(progress));
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->style(), StatusPill::Style::review);
    EXPECT_EQ(pill->symbol(), std::nullopt);
}

// A card narrower than its date cuts the date with "…", never in a letter.
TEST(AssignmentCardLabelsTest, ADueDateWithoutRoomIsCutWithAnEllipsis)
{
    // The checks below depend on measured text widths, so the fonts have to be there before the
    // label is built.
    testing::registerTestFonts();
    Assignment assignment = cardAssignment(QStringLiteral("A"));
    assignment.due = cardTime(8);
    DueLabel label(assignment, cardTime(10));
    ASSERT_TRUE(label.shown());
    const QString whole = label.shown()->text;
    label.resize(label.sizeHint());
    EXPECT_EQ(label.shownText(), whole);
    // The minimum lies below the preferred width, which lets a layout squeeze the label under the
    // room its full text needs.
    EXPECT_LT(label.minimumSizeHint().width(), label.sizeHint().width());
    // Twenty pixels less than the text needs forces a cut.
    label.resize(label.sizeHint().width() - 20, label.sizeHint().height());
    EXPECT_TRUE(label.shownText().endsWith(QStringLiteral("…"))) << label.shownText().toStdString();
    // Without its last character, the ellipsis, the cut text must be the untouched beginning of
    // the full one.
    EXPECT_TRUE(whole.startsWith(label.shownText().chopped(1)));
}

// Gives each test a model in team mode with one joined member, one connected project and an empty
// library folder under the temporary path. `undo` is declared after `model`, so plain member
// destruction would remove it first, while the model still has its address. TearDown() prevents
// this by resetting the model itself.
class AssignmentCardTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        // Stored before the services and the model are built, so they find it set whenever they
        // read it.
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<CardServices>(tempPath(QStringLiteral("support/arrangement.json")));
        // The model gets a plain pointer to the services, so they are created before it and must
        // outlive it.
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        model->setUsageMode(kelvast::UsageMode::team);
        QCoreApplication::processEvents();
        // makeTeam() must have run by now. Otherwise this pointer is null and the next line
        // dereferences it.
        team = services->cardTeam;
        team->members = {TeamMember(QStringLiteral("kai@x.de"), QStringLiteral("Kai Brand"),
                                    kelvast::team::TeamRole::editor, kelvast::team::MemberStatus::joined)};
        // The one known connection. Its id is the scope inTeam() uses, and its project name is the
        // "Alpen" that team cards show in their format line.
        alpen.id = QUuid::createUuid();
        alpen.accountID = QStringLiteral("default");
        alpen.drive = kelvast::DriveLocation::drive(QStringLiteral("b!drive"));
        alpen.root = QStringLiteral("Team/Alpen");
        alpen.projectName = QStringLiteral("Alpen");
        team->setConnections({alpen});
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        services->library->setFolder(library);
    }
    void TearDown() override
    {
        // The model goes first because it works on the services through a plain pointer.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    AssignmentService& service() { return model->assignments(); }
    /// Puts the assignments into the service, each in its scope.
    void hold(const QList<AssignmentEntry>& entries) { service().setEntries(entries); }
    AssignmentEntry solo(const Assignment& assignment) { return {AssignmentScope::solo(), assignment}; }
    // The scope must carry the id of the known connection. With another id a card finds no project
    // and falls back to the word "Projekt".
    AssignmentEntry inTeam(const Assignment& assignment) { return {AssignmentScope::team(alpen.id), assignment}; }

    std::unique_ptr<CardServices> services;
    std::unique_ptr<AppModel> model;
    QUndoStack undo;
    CardTeam* team = nullptr;
    TeamConnection alpen;
    QString library;
};

TEST_F(AssignmentCardTest, APersonalCardHasNoAvatarOrProjectAndATeamCardHasBoth)
{
    Assignment own = cardAssignment(QStringLiteral("Gipfelreel mit einem Titel, der über zwei Zeilen geht"));
    own.platform = kelvast::tasks::Platform::instagram;
    own.length = AssignmentLength{45, std::nullopt};
    Assignment shared = cardAssignment(QStringLiteral("Hüttenabend"), AssignmentFormat::carousel);
    Assignment orphan = cardAssignment(QStringLiteral("Verwaist"));
    // The third entry belongs to a team scope with a random id, to which no connection fits.
    hold({solo(own), inTeam(shared), {AssignmentScope::team(QUuid::createUuid()), orphan}});

    AssignmentCard personal(model->contentPlanFaces(), &service(), solo(own), std::nullopt);
    EXPECT_EQ(personal.titleText()->lineLimit(), 2);
    // The platform set above does not appear in this line; it holds the format and the length
    // only.
    EXPECT_EQ(personal.formatLine()->text(), "Reel · 45 s");
    EXPECT_EQ(personal.avatar(), nullptr);
    EXPECT_EQ(personal.cover(), nullptr);
    EXPECT_EQ(personal.progressPill(), nullptr);
    EXPECT_FALSE(personal.dueLabel()->shown());

    // Nobody is assigned: the avatar shows without a member.
    AssignmentCard teamCard(model->contentPlanFaces(), &service(), inTeam(shared), std::nullopt);
    EXPECT_EQ(teamCard.formatLine()->text(), "Karussell · Alpen");
    ASSERT_NE(teamCard.avatar(), nullptr);
    EXPECT_EQ(teamCard.avatar()->text(), "–");
    // Only the copy passed to the card gets the assignee; the entry in the service stays without
    // one. The avatar's "KB" are the initials of the member with this address.
    shared.assignee = QStringLiteral("kai@x.de");
    teamCard.setAssignment(shared);
    ASSERT_NE(teamCard.avatar(), nullptr);
    EXPECT_EQ(teamCard.avatar()->text(), "KB");

    // This scope has yet another random id, so neither the given scope nor the held one leads to a
    // known project.
    AssignmentCard gone(model->contentPlanFaces(), &service(), {AssignmentScope::team(QUuid::createUuid()), orphan},
                        std::nullopt);
    EXPECT_EQ(gone.formatLine()->text(), "Reel · Projekt");

    // A card the service no longer holds reads as personal.
    hold({});
    // The assignment on the card still has its assignee, yet the avatar goes: whether it shows
    // depends on the scope, not on the assignee alone.
    teamCard.refresh();
    EXPECT_EQ(teamCard.formatLine()->text(), "Karussell");
    EXPECT_EQ(teamCard.avatar(), nullptr);
}

TEST_F(AssignmentCardTest, OnlyAnUnfocusedSingleClickAndEveryDoubleClickOpen)
{
    const Assignment assignment = cardAssignment(QStringLiteral("Reel"));
    hold({solo(assignment)});
    struct Case {
        // Three states count here. Empty means the card is used without focus, and a single click
        // opens it. With true or false the card takes part in focusing, and a single click does
        // not open it in either state.
        std::optional<bool> focused;
        bool doubleClick;
        bool opens;
    };
    const Case cases[] = {
        {std::nullopt, false, true}, {std::nullopt, true, true}, {true, false, false},
        {true, true, true},          {false, false, false},      {false, true, true},
    };
    for (const Case& c : cases) {
        // An empty focus is printed as -1, next to 0 and 1 for false and true.
        SCOPED_TRACE(::testing::Message()
                     << "focused " << (c.focused ? int(*c.focused) : -1) << " double " << c.doubleClick);
        // The rows share one assignment, so a selection left over from the row before would look
        // like a click that opened.
        model->setRequestedSelection(std::nullopt);
        QWidget host;
        // The host owns the card and deletes it at the end of the round.
        auto* card = new AssignmentCard(model->contentPlanFaces(), &service(), solo(assignment), c.focused, &host);
        card->resize(240, card->heightForWidth(240));
        host.show();
        const QPoint inside(30, 20);
        if (c.doubleClick)
            QTest::mouseDClick(card, Qt::LeftButton, {}, inside);
        else
            QTest::mouseClick(card, Qt::LeftButton, {}, inside);
        // Compares in both directions: where `opens` is false, the assignment must not have been
        // requested.
        EXPECT_EQ(model->windowState().requestedSelection() == SidebarSelection::assignment(assignment.id), c.opens);
    }
}

TEST_F(AssignmentCardTest, TheChangerShowsOnlyWhileHoveredOrFocusedAndIsNoAccessibleChild)
{
    // Switched on to keep animation out of the waits below and off again at the end of the visual
    // part. The checks in between are EXPECTs, which do not leave the test, so a failed one cannot
    // skip the switching back.
    ReduceMotion::setOn(true);
    const Assignment assignment = cardAssignment(QStringLiteral("Reel"));
    hold({solo(assignment)});
    AssignmentCard card(model->contentPlanFaces(), &service(), solo(assignment), false);
    card.resize(240, card.heightForWidth(240));
    card.show();
    EXPECT_EQ(card.changer()->shownOpacity(), 0);
    // The changer is hidden by its opacity alone. At 0 it still counts as visible to Qt.
    EXPECT_TRUE(card.changer()->isVisible());
    EXPECT_EQ(card.changer()->toolTip(), "Stand ändern");
    EXPECT_EQ(card.changer()->accessibleName(), "Stand ändern");

    cardHover(&card, true);
    EXPECT_TRUE(card.isHovering());
    EXPECT_TRUE(waitFor([&] { return card.changer()->shownOpacity() == 1; }));
    const QImage hovered = saveGrab(&card, QStringLiteral("assignment-card-hovered"), card.size());
    cardHover(&card, false);
    // The changer has to be gone again before the focus is set; otherwise the next wait could not
    // show that focus alone brings it back.
    EXPECT_TRUE(waitFor([&] { return card.changer()->shownOpacity() == 0; }));
    card.setFocused(true);
    EXPECT_TRUE(waitFor([&] { return card.changer()->shownOpacity() == 1 && card.focusAmount() == 1; }));
    saveGrab(&card, QStringLiteral("assignment-card-focused"), card.size());
    ReduceMotion::setOn(false);

    // One element: no children, the changer kept out of the tree.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&card);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->childCount(), 0);
    EXPECT_EQ(face->role(), QAccessible::Button);
    // The selected state comes from setFocused(true) above. A card built without focus reports it
    // as false in the next test.
    EXPECT_TRUE(face->state().selected);
    EXPECT_TRUE(isHiddenFromAccessibility(card.changer()));
    EXPECT_FALSE(hovered.isNull());
}

TEST_F(AssignmentCardTest, TheAccessibleCardReadsItsSummaryHintAndStatusActions)
{
    Assignment late = cardAssignment(QStringLiteral("Hüttenabend"));
    late.status = AssignmentStatus::inProgress;
    late.due = cardTime(8);
    late.assignee = QStringLiteral("kai@x.de");
    // make() may yield nothing, and the result is dereferenced unchecked, so these literals must
    // be valid relative paths. Pictures and the video count alike: three entries read "3 Dateien",
    // a single one "eine Datei".
    late.material = {*kelvast::RelativePath::make(QStringLiteral("Tour/a.jpg")),
                     *kelvast::RelativePath::make(QStringLiteral("Tour/b.jpg")),
                     *kelvast::RelativePath::make(QStringLiteral("Tour/c.mp4"))};
    Assignment own = cardAssignment(QStringLiteral("Eigenes"));
    own.material = {*kelvast::RelativePath::make(QStringLiteral("Tour/a.jpg"))};
    hold({inTeam(late), solo(own)});

    AssignmentCard teamCard(model->contentPlanFaces(), &service(), inTeam(late), true);
    // The time is passed in, so 8 June is overdue as seen from the 10th. The assignee's address is
    // replaced by the member's name.
    EXPECT_EQ(teamCard.accessibleSummary(cardTime(10)),
              QStringLiteral("Reel, Stand In Arbeit, bis ") + GermanDate::weekdayDayMonth(cardTime(8))
                  + QStringLiteral(", überfällig, für Kai Brand, 3 Dateien"));
    EXPECT_EQ(teamCard.accessibleHint(), "Return öffnet, Strg und Pfeil verschiebt, Strg Rücktaste archiviert");
    // The current status is left out: of the six team statuses "In Arbeit" is missing, and five
    // remain.
    EXPECT_EQ(teamCard.statusActionNames(),
              (QStringList{"Stand: Idee", "Stand: Geplant", "Stand: Zur Abnahme", "Stand: Fertig", "Stand: Gepostet"}));

    AssignmentCard personal(model->contentPlanFaces(), &service(), solo(own), std::nullopt);
    EXPECT_EQ(personal.accessibleSummary(cardTime(10)), "Reel, Stand Idee, eine Datei");
    EXPECT_EQ(personal.accessibleHint(), "Öffnet den Auftrag");
    // A personal assignment has no review step, and "Idee" is missing because it is the current
    // status.
    EXPECT_FALSE(personal.statusActionNames().contains("Stand: Zur Abnahme"));
    EXPECT_FALSE(personal.statusActionNames().contains("Stand: Idee"));

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&personal);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), "Eigenes");
    EXPECT_EQ(face->text(QAccessible::Description), "Öffnet den Auftrag");
    EXPECT_FALSE(face->state().selected);
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The press action comes first, followed by the four statuses left from five once the current
    // one is taken out.
    EXPECT_EQ(actions->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), "Stand: Geplant", "Stand: In Arbeit",
                           "Stand: Fertig", "Stand: Gepostet"}));
    // Pressing through accessibility must request the same selection as a click that opens the
    // card.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(own.id));
}

TEST_F(AssignmentCardTest, StatusRowsFollowScopeFormatAndProfile)
{
    Assignment own = cardAssignment(QStringLiteral("Eigenes"));
    own.status = AssignmentStatus::planned;
    Assignment shared = cardAssignment(QStringLiteral("Geteilt"));
    hold({solo(own), inTeam(shared)});

    QMenu personal;
    StatusRows::fill(personal, model->contentPlanFaces(), service(), own);
    EXPECT_EQ(cardMenuTexts(personal), (QStringList{"Idee", "Geplant", "In Arbeit", "Fertig", "Gepostet"}));
    // Row 1 is "Geplant", the status set above. The current status stays in the menu, checked but
    // disabled, whereas the accessible actions leave it out.
    const QAction* current = personal.actions()[1];
    EXPECT_TRUE(current->isChecked());
    EXPECT_FALSE(current->isEnabled());
    for (QAction* other : {personal.actions()[0], personal.actions()[2]})
        EXPECT_TRUE(other->isEnabled() && !other->isChecked());

    QMenu teamRows;
    StatusRows::fill(teamRows, model->contentPlanFaces(), service(), shared);
    EXPECT_EQ(cardMenuTexts(teamRows),
              (QStringList{"Idee", "Geplant", "In Arbeit", "Zur Abnahme", "Fertig", "Gepostet"}));

    struct Last {
        AssignmentFormat format;
        const char* word;
    };
    for (const Last& c :
         {Last{AssignmentFormat::podcast, "Veröffentlicht"}, Last{AssignmentFormat::stock, "Eingereicht"},
          Last{AssignmentFormat::delivery, "Abgegeben"}}) {
        // The service still holds this id as a reel, whose last row reads "Gepostet". Only the
        // copy has the other format, so the wording must come from the assignment that is passed
        // in.
        Assignment kind = own;
        kind.format = c.format;
        QMenu rows;
        StatusRows::fill(rows, model->contentPlanFaces(), service(), kind);
        EXPECT_EQ(rows.actions().last()->text(), QString::fromUtf8(c.word));
    }
}

TEST_F(AssignmentCardTest, TheChangerAndTheContextMenuSetTheStatusArchiveAndDeleteWithUndo)
{
    // A real personal store under the library.
    service().setLibrary(library);
    // The personal scope must have been read from the folder before anything is created in it.
    ASSERT_TRUE(waitFor([this] { return service().readScopes().contains(AssignmentScope::solo()); }));
    Assignment made = cardAssignment(QStringLiteral("Gipfelreel"));
    ASSERT_EQ(futureError(service().create(made, AssignmentScope::solo())), std::nullopt);
    // Asks the service anew on each call, so the waits see the latest state. It is empty once the
    // assignment has been deleted.
    const auto current = [&] { return service().entry(made.id); };

    AssignmentCard card(model->contentPlanFaces(), &service(), *current(), std::nullopt);
    QMenu* changerMenu = card.changer()->menu();
    ASSERT_NE(changerMenu, nullptr);
    // Fires the signal that a menu sends before it opens, without a popup on the screen. The rows
    // are counted only after it.
    QMetaObject::invokeMethod(changerMenu, "aboutToShow");
    ASSERT_EQ(changerMenu->actions().size(), 5);
    // Row 1 of the five personal statuses is "Geplant"; the assignment starts as "Idee" in row 0.
    changerMenu->actions()[1]->trigger();
    // The change is offered for undo once its write is done.
    ASSERT_TRUE(waitFor(
        [&] { return current() && current()->assignment.status == AssignmentStatus::planned && undo.canUndo(); }));
    EXPECT_EQ(undo.undoText(), "Stand ändern");

    QMenu context;
    // Filled from the current entry, so the submenu already has "Geplant" disabled as the current
    // status.
    BoardCardMenu::fill(context, model->contentPlanFaces(), service(), current()->assignment);
    EXPECT_EQ(cardMenuTexts(context), (QStringList{"Öffnen", "Stand", "—", "Archivieren", "Löschen"}));
    QMenu* statuses = context.actions()[1]->menu();
    ASSERT_NE(statuses, nullptr);
    EXPECT_FALSE(statuses->actions()[1]->isEnabled());
    statuses->actions()[2]->trigger();
    ASSERT_TRUE(waitFor([&] { return current()->assignment.status == AssignmentStatus::inProgress; }));
    // The changer's row and the submenu's row start the same action.
    EXPECT_EQ(undo.count(), 2);
    undo.undo();
    EXPECT_TRUE(waitFor([&] { return current()->assignment.status == AssignmentStatus::planned; }));

    context.actions()[0]->trigger();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(made.id));
    // The separator takes index 2, so "Archivieren" is 3 and "Löschen" is 4.
    context.actions()[3]->trigger();
    ASSERT_TRUE(waitFor([&] { return current() && current()->assignment.archived; }));
    EXPECT_EQ(undo.undoText(), "Archivieren");
    undo.undo();
    // Waits until the assignment is back on the board, so the new menu is filled from the restored
    // entry.
    ASSERT_TRUE(waitFor([&] { return current() && !current()->assignment.archived; }));

    QMenu again;
    BoardCardMenu::fill(again, model->contentPlanFaces(), service(), current()->assignment);
    again.actions()[4]->trigger();
    ASSERT_TRUE(waitFor([&] { return !current(); }));
    EXPECT_EQ(undo.undoText(), "Löschen");
    undo.undo();
    // The undo brings the assignment back under its old id, which is what `current` looks for.
    EXPECT_TRUE(waitFor([&] { return current().has_value(); }));
}

TEST_F(AssignmentCardTest, TheCoverIsTheBriefingCoverElseTheFirstMaterialInsideTheLibrary)
{
    const auto path = [](const char* text) { return *kelvast::RelativePath::make(QString::fromUtf8(text)); };
    struct Case {
        const char* name;
        std::optional<kelvast::RelativePath> cover;
        QList<kelvast::RelativePath> material;
        bool hasLibrary;
        // Relative to the library: with "Tour/a.jpg" the loop expects the library folder, a slash
        // and "Tour/a.jpg".
        std::optional<QString> expected;
    };
    // The last row has usable material, yet nothing is expected: a cover that leads out of the
    // library yields no picture and does not fall back to the material. make() itself accepts the
    // "../" path, so the decision falls in coverURL().
    const Case cases[] = {
        {"cover beats material", path("Tour/titel.jpg"), {path("Tour/a.jpg")}, true, QStringLiteral("Tour/titel.jpg")},
        {"first material", std::nullopt, {path("Tour/a.jpg"), path("Tour/b.jpg")}, true, QStringLiteral("Tour/a.jpg")},
        {"neither", std::nullopt, {}, true, std::nullopt},
        {"no library folder", path("Tour/titel.jpg"), {}, false, std::nullopt},
        {"leaves the library", path("../Fremd/titel.jpg"), {path("Tour/a.jpg")}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services->library->setFolder(c.hasLibrary ? std::optional<QString>(library) : std::nullopt);
        Assignment assignment = cardAssignment(QStringLiteral("A"));
        if (c.cover)
            assignment.briefing.cover = kelvast::tasks::BriefingCover{*c.cover, std::nullopt};
        assignment.material = c.material;
        // SetUp() creates only the empty library folder, so a path is returned even though no such
        // file exists there.
        const std::optional<QString> url = model->coverURL(assignment);
        EXPECT_EQ(url, c.expected ? std::optional<QString>(library + QLatin1Char('/') + *c.expected) : std::nullopt);
    }
    // The table changes the folder from row to row. Setting it again keeps the card below
    // independent of how the last row left it.
    services->library->setFolder(library);
    Assignment covered = cardAssignment(QStringLiteral("Mit Titelbild"));
    covered.material = {path("Tour/a.jpg")};
    hold({solo(covered)});
    AssignmentCard card(model->contentPlanFaces(), &service(), solo(covered), std::nullopt);
    ASSERT_NE(card.cover(), nullptr);
    EXPECT_EQ(card.cover()->size(), QSize(22, 22));
}

TEST_F(AssignmentCardTest, ThePlaceholderPageShowsTheOpenAssignmentsOfItsRealmOrProjectAsCardsInDueOrder)
{
    Assignment later = cardAssignment(QStringLiteral("Später"));
    later.due = cardTime(20);
    Assignment sooner = cardAssignment(QStringLiteral("Bald"), AssignmentFormat::carousel);
    sooner.due = cardTime(12);
    sooner.platform = kelvast::tasks::Platform::instagram;
    sooner.status = AssignmentStatus::review;
    sooner.versions = {AssignmentVersion(1, QStringLiteral("bald_v1.jpg"), cardTime(2))};
    Assignment undated = cardAssignment(QStringLiteral("Irgendwann"));
    Assignment put = cardAssignment(QStringLiteral("Archiviert"));
    put.archived = true;
    // The undated assignment is put in first although it must come out last, so the order on the
    // page cannot simply be the order of the entries.
    hold({solo(undated), solo(later), inTeam(sooner), solo(put)});

    // With a team set up, the personal realm's board: the personal cards.
    AssignmentsPage page(model->contentPlanFaces(), std::nullopt);
    page.resize(900, 900);
    QStringList titles;
    for (const AssignmentCard* card : page.cards())
        titles.append(card->assignment().title);
    // The team card and the archived one are missing, and the assignment without a due date
    // follows the dated one.
    EXPECT_EQ(titles, (QStringList{"Später", "Irgendwann"}));

    AssignmentsPage project(model->contentPlanFaces(), alpen.id);
    ASSERT_EQ(project.cards().size(), 1);
    EXPECT_EQ(project.cards().first()->assignment().title, "Bald");
    saveGrab(project.cards().first(), QStringLiteral("assignment-card-team"), QSize(300, 110));

    // A context menu outlives its card: the entries change while it is open.
    page.show();
    // The last card is the undated one. This pointer must not be used once its entry is gone and
    // the deferred deletion below has run.
    AssignmentCard* leaving = page.cards().last();
    ASSERT_EQ(leaving->assignment().id, undated.id);
    QContextMenuEvent opened(QContextMenuEvent::Mouse, QPoint(20, 20), leaving->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(leaving, &opened);
    QMenu* menu = nullptr;
    // The menu is not handed out by the card, so it is looked up among the top-level widgets. The
    // visibility check passes over menus that exist but are not open.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QMenu*>(top); shown && shown->isVisible())
            menu = shown;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(cardMenuTexts(*menu), (QStringList{"Öffnen", "Stand", "—", "Archivieren", "Löschen"}));

    later.status = AssignmentStatus::planned;
    // The undated entry is dropped while its menu is open; the remaining one keeps its id but has
    // a new status.
    hold({solo(later)});
    // Objects given to deleteLater() are destroyed here at the latest, so the menu is used below
    // after its card has really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(page.cards().size(), 1);
    // "Geplant" is missing from the actions because it is now the current status: the remaining
    // card has taken over the changed assignment.
    EXPECT_EQ(page.cards().first()->statusActionNames().contains("Stand: Geplant"), false);
    // The action still requests the undated assignment, although neither its card nor its entry
    // exists any more, so it must not reach back to the card.
    menu->actions().first()->trigger();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(undated.id));
    menu->close();
}

} // namespace quorvel::testing
