// The property pills of an assignment offscreen: the face of a pill, which
// pills the row shows and where, the date texts, every menu and popover and
// the change it starts (over a model that applies the change to a copy and
// records its name), the brand pill over a real brand service, the format
// cards, and one run over the real assignment service with its store, where
// each change is written and undone. Pictures of the row and the popovers
// are saved under the build folder.

#include "Quorvel/AssignmentViews/Detail/AssignmentPropertyRow.h"
#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarPicker.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentBrandPills.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHeader.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentPropertyRowPills.h"
#include "Quorvel/AssignmentViews/Detail/FormatCards.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AssignmentChangesTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "tasks/AssignmentDocument.h"

#include "team/TeamProjectState.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

namespace quorvel::testing {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::Platform;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using Pill = AssignmentPropertyRow::Pill;

namespace detail_assignmentpropertyrowtest {

QDateTime pillRowTime(int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, minute), QTimeZone::utc());
}

kelvast::Calendar pillRowBerlin()
{
    return *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
}

Assignment pillRowAssignment(const QString& title, AssignmentFormat format = AssignmentFormat::reel)
{
    return Assignment(QUuid::createUuid(), title, format, pillRowTime(1));
}

/// A team whose members and own address the test sets.
class PillRowTeam : public TeamService {
public:
    using TeamService::TeamService;
    std::shared_ptr<const kelvast::team::TeamProjectState> state(const TeamConnection&) const override
    {
        auto made = std::make_shared<kelvast::team::TeamProjectState>();
        made->project = kelvast::team::TeamProject();
        made->project->members = members;
        return made;
    }
    std::optional<QString> myEmail(const TeamConnection&) const override { return QStringLiteral("ich@x.de"); }
    QList<TeamMember> members;

protected:
    void runPolling() override {}
};

class PillRowServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    PillRowTeam* pillTeam = nullptr;
    std::unique_ptr<TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<PillRowTeam>(oneDrive);
        pillTeam = made.get();
        return made;
    }
};

/// Records each change's name, applies the change to a copy of the held
/// entry and puts the copy back.
std::unique_ptr<RecordingAssignmentChanges> pillRowChanges(AppModel& model)
{
    auto made = std::make_unique<RecordingAssignmentChanges>(model.assignmentChanges());
    made->changing = [&model](const QUuid& id, const QString&, AssignmentChangesModel::Change change) {
        AssignmentService& assignments = model.assignments();
        QList<AssignmentEntry> all = assignments.entries();
        for (AssignmentEntry& entry : all) {
            if (entry.assignment.id != id)
                continue;
            Assignment copy = entry.assignment;
            change(copy, QStringLiteral("ich@x.de"));
            entry.assignment = copy;
            assignments.setEntries(all);
            return QtFuture::makeReadyFuture(true);
        }
        return QtFuture::makeReadyFuture(false);
    };
    return made;
}

QStringList pillRowMenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            texts << (action->text().isEmpty() ? QStringLiteral("—") : QStringLiteral("# ") + action->text());
        else
            texts << (action->isChecked() ? QStringLiteral("✓ ") : QString()) + action->text();
    }
    return texts;
}

QAction* pillRowAction(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->text() == text)
            return action;
    return nullptr;
}

} // namespace detail_assignmentpropertyrowtest

using namespace detail_assignmentpropertyrowtest;

class AssignmentPropertyRowTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<PillRowServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        changes = pillRowChanges(*model);
        model->setUsageMode(kelvast::UsageMode::solo);
        QCoreApplication::processEvents();
        team = services->pillTeam;
        team->members = {TeamMember(QStringLiteral("kai@x.de"), QStringLiteral("Kai Brand"),
                                    kelvast::team::TeamRole::editor, kelvast::team::MemberStatus::joined),
                         TeamMember(QStringLiteral("lea@x.de"), QString(), kelvast::team::TeamRole::editor,
                                    kelvast::team::MemberStatus::joined)};
        alpen.id = QUuid::createUuid();
        alpen.accountID = QStringLiteral("default");
        alpen.drive = kelvast::DriveLocation::drive(QStringLiteral("b!drive"));
        alpen.root = QStringLiteral("Team/Alpen");
        alpen.projectName = QStringLiteral("Alpen");
        team->setConnections({alpen});
    }
    void TearDown() override
    {
        changes.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    AssignmentService& service() { return model->assignments(); }
    /// The model's planning set with the recording changes in it.
    ContentPlanFaces faces()
    {
        ContentPlanFaces made = model->contentPlanFaces();
        made.assignmentChanges = changes.get();
        return made;
    }
    AssignmentEntry hold(const Assignment& assignment, bool inTeam = false)
    {
        const AssignmentEntry entry{inTeam ? AssignmentScope::team(alpen.id) : AssignmentScope::solo(), assignment};
        QList<AssignmentEntry> all = service().entries();
        all << entry;
        service().setEntries(all);
        return entry;
    }
    Assignment current(const QUuid& id) { return service().entry(id).value_or(AssignmentEntry{}).assignment; }
    /// Two projects, the second inside the first, and a third inside that.
    void addProjects()
    {
        kelvast::CampaignProjectList list;
        const auto top = list.create(QStringLiteral("Sommer"), std::nullopt, pillRowTime(1));
        const auto middle = list.create(QStringLiteral("Alpen & Seen"), top->id, pillRowTime(1));
        deep = list.create(QStringLiteral("Reels"), middle->id, pillRowTime(1))->id;
        topProject = top->id;
        model->projects().setList(list);
    }

    std::unique_ptr<PillRowServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<RecordingAssignmentChanges> changes;
    PillRowTeam* team = nullptr;
    TeamConnection alpen;
    QUuid topProject;
    QUuid deep;
};

// ---------------------------------------------------------------------------
// The face

TEST(AssignmentPillFaceTest, NoneIsRegularAndMutedOtherValuesMediumInkAlertRedAndIconsByRank)
{
    const struct {
        const char* name;
        PillFace face;
        bool medium;
        QColor valueColour;
        PillLabel::Icon icon;
    } cases[] = {
        {"none",
         {QStringLiteral("Projekt"), QStringLiteral("Ohne"), QStringLiteral("folder"), {}, false, {}},
         false,
         Palette::inkFaint(),
         PillLabel::Icon::symbol},
        {"value",
         {QStringLiteral("Projekt"), QStringLiteral("Sommer"), QStringLiteral("folder"), {}, false, {}},
         true,
         Palette::ink(),
         PillLabel::Icon::symbol},
        {"alert value",
         {QStringLiteral("Fertig bis"), QStringLiteral("Gestern"), QStringLiteral("flag"), {}, true, {}},
         true,
         Palette::alert(),
         PillLabel::Icon::symbol},
        {"alert none",
         {QStringLiteral("Fertig bis"), QStringLiteral("Ohne"), QStringLiteral("flag"), {}, true, {}},
         false,
         Palette::alert(),
         PillLabel::Icon::symbol},
        {"platform beats dot and symbol",
         {QStringLiteral("Plattform"), QStringLiteral("Instagram"), QStringLiteral("tag"), Platform::instagram, false,
          Palette::ok()},
         true,
         Palette::ink(),
         PillLabel::Icon::platform},
        {"dot beats symbol",
         {QStringLiteral("Stand"), QStringLiteral("Idee"), QStringLiteral("tag"), {}, false, Palette::ok()},
         true,
         Palette::ink(),
         PillLabel::Icon::dot},
        {"nothing",
         {QStringLiteral("Stand"), QStringLiteral("Idee"), {}, {}, false, {}},
         true,
         Palette::ink(),
         PillLabel::Icon::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PillLabel::Look look = PillLabel::look(c.face);
        EXPECT_EQ(look.valueMedium, c.medium);
        EXPECT_EQ(look.valueColour, c.valueColour);
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(look.iconColour, c.face.isAlert ? Palette::alert() : Palette::inkFaint());
    }

    // The alert red is really drawn, and the hover fill only while hovering.
    PillLabel label(
        PillFace{QStringLiteral("Fertig bis"), QStringLiteral("Gestern"), QStringLiteral("flag"), {}, true, {}});
    const QImage drawn = saveGrab(&label, QStringLiteral("PillLabel-alert"), QSize(240, PillLabel::rowHeight));
    bool red = false;
    for (int x = PillLabel::captionWidth; x < drawn.width() && !red; ++x)
        for (int y = 0; y < drawn.height() && !red; ++y)
            red = nearColour(drawn.pixelColor(x, y), Palette::alert(), 30);
    EXPECT_TRUE(red);
}

TEST_F(AssignmentPropertyRowTest, APillNamesItselfAndOpensItsPopoverWithTheCloseAction)
{
    int built = 0;
    std::function<void()> kept;
    PropertyPill pill(
        PillFace{QStringLiteral("Kunde"), QStringLiteral("Ohne"), QStringLiteral("briefcase"), {}, false, {}},
        PropertyPill::Opens::popover);
    pill.setPopoverContent([&](QWidget* parent, std::function<void()> close) {
        ++built;
        kept = close;
        return new QLabel(QStringLiteral("Inhalt"), parent);
    });
    pill.resize(300, PillLabel::rowHeight);
    pill.show();
    EXPECT_EQ(pill.toolTip(), QStringLiteral("Kunde ändern"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&pill);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Kunde"));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Ohne"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Ändern"));

    QTest::mouseClick(&pill, Qt::LeftButton);
    ASSERT_TRUE(pill.isOpen());
    EXPECT_EQ(built, 1);
    ASSERT_NE(pill.popoverContent(), nullptr);
    // Clicking elsewhere (the popover's own dismissal) closes it.
    pill.popover()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pill.isOpen());
    // The close action of a popover that is gone does nothing.
    kept();
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_EQ(built, 2);
    kept();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pill.isOpen());
}

// ---------------------------------------------------------------------------
// The row

TEST_F(AssignmentPropertyRowTest, ShownPillsFollowFormatProjectsScopeAndProfile)
{
    using Mode = kelvast::UsageMode;
    Assignment reel = pillRowAssignment(QStringLiteral("Reel"));
    Assignment delivery = pillRowAssignment(QStringLiteral("Abgabe"), AssignmentFormat::delivery);
    Assignment deleted = reel;
    deleted.projectID = QUuid::createUuid();
    const AssignmentEntry solo{AssignmentScope::solo(), reel};
    const AssignmentEntry teamEntry{AssignmentScope::team(QUuid::createUuid()), reel};
    const QList<Pill> base{Pill::status, Pill::format, Pill::due, Pill::post, Pill::platform, Pill::adventure};
    const struct {
        const char* name;
        AssignmentEntry entry;
        Mode mode;
        bool projects;
        bool brand;
        QList<Pill> shown;
    } cases[] = {
        {"solo, nothing else", solo, Mode::solo, false, false, base},
        {"a delivery has no post date; the platform moves up",
         {AssignmentScope::solo(), delivery},
         Mode::solo,
         false,
         false,
         {Pill::status, Pill::format, Pill::due, Pill::platform, Pill::adventure}},
        {"projects and brands",
         solo,
         Mode::solo,
         true,
         true,
         {Pill::status, Pill::format, Pill::due, Pill::post, Pill::platform, Pill::brand, Pill::adventure,
          Pill::project}},
        {"a deleted project keeps its pill",
         {AssignmentScope::solo(), deleted},
         Mode::solo,
         false,
         false,
         base + QList<Pill>{Pill::project}},
        {"solo never shows the person", solo, Mode::teamClients, false, false, base + QList<Pill>{Pill::client}},
        {"a team entry in the team mode", teamEntry, Mode::team, false, false, base + QList<Pill>{Pill::person}},
        {"a team entry without the team area", teamEntry, Mode::solo, false, false, base},
        {"clients", teamEntry, Mode::teamClients, false, false, base + QList<Pill>{Pill::person, Pill::client}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssignmentPropertyRow::shownPills(c.entry, kelvast::profile(c.mode), c.projects, c.brand), c.shown);
    }
}

TEST_F(AssignmentPropertyRowTest, TheGridFillsRowByRowAndFollowsTheModel)
{
    Assignment reel = pillRowAssignment(QStringLiteral("Reel Alpen"));
    reel.due = pillRowTime(20, 16);
    const AssignmentEntry entry = hold(reel, true);
    model->setUsageMode(kelvast::UsageMode::team);
    // Projects another test left in the shared support folder would add the
    // project pill: this row starts without any.
    model->projects().setList(kelvast::CampaignProjectList());

    AssignmentPropertyRow two(faces(), entry, 2);
    two.setClock([] { return pillRowTime(10); }, pillRowBerlin());
    const QList<Pill> start{Pill::status,   Pill::format,    Pill::due,   Pill::post,
                            Pill::platform, Pill::adventure, Pill::person};
    EXPECT_EQ(two.shown(), start);
    EXPECT_EQ(two.cell(Pill::status), std::make_pair(0, 0));
    EXPECT_EQ(two.cell(Pill::format), std::make_pair(0, 1));
    EXPECT_EQ(two.cell(Pill::person), std::make_pair(3, 0));
    EXPECT_EQ(two.cell(Pill::project), std::nullopt);
    EXPECT_FALSE(two.pill(Pill::project)->isVisibleTo(&two));
    saveGrab(&two, QStringLiteral("AssignmentPropertyRow-two-columns"), QSize(640, 160));
    for (const Pill shown : two.shown()) {
        const std::pair<int, int> at = *two.cell(shown);
        QLayoutItem* item = static_cast<QGridLayout*>(two.layout())->itemAtPosition(at.first, at.second);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->widget(), two.pill(shown));
    }
    // Every column takes the same share of the width.
    EXPECT_EQ(two.pill(Pill::status)->width(), two.pill(Pill::format)->width());

    // New projects show the project pill at once; the clients mode the client
    // pill and the due pill's other caption.
    addProjects();
    EXPECT_TRUE(two.shown().contains(Pill::project));
    EXPECT_EQ(two.pill(Pill::due)->face().label, QStringLiteral("Fertig bis"));
    model->setUsageMode(kelvast::UsageMode::teamClients);
    EXPECT_TRUE(two.shown().contains(Pill::client));
    EXPECT_EQ(two.pill(Pill::due)->face().label, QStringLiteral("Abgabe"));
    model->setUsageMode(kelvast::UsageMode::solo);
    EXPECT_FALSE(two.shown().contains(Pill::person));
    EXPECT_FALSE(two.shown().contains(Pill::client));
    EXPECT_EQ(two.pill(Pill::due)->face().label, QStringLiteral("Fertig bis"));

    // One column: every pill on its own row.
    AssignmentPropertyRow one(faces(), entry, 1);
    for (qsizetype i = 0; i < one.shown().size(); ++i)
        EXPECT_EQ(one.cell(one.shown()[i]), std::make_pair(int(i), 0));
    saveGrab(&one, QStringLiteral("AssignmentPropertyRow-one-column"), QSize(340, 300));

    // A stored change reaches the row without the page.
    Assignment posted = current(entry.id());
    posted.status = AssignmentStatus::posted;
    service().setEntries({AssignmentEntry{entry.scope, posted}});
    EXPECT_EQ(two.pill(Pill::status)->face().value, QStringLiteral("Gepostet"));
    EXPECT_EQ(two.pill(Pill::status)->face().statusDot, Palette::inkMuted());
}

// ---------------------------------------------------------------------------
// Dates

TEST_F(AssignmentPropertyRowTest, TheDuePillIsAlertOnlyWhenOverdue)
{
    const QDateTime now = pillRowTime(10);
    const kelvast::Calendar berlin = pillRowBerlin();
    const kelvast::ModeProfile profile = kelvast::profile(kelvast::UsageMode::solo);
    const struct {
        const char* name;
        std::optional<QDateTime> due;
        AssignmentStatus status;
        bool alert;
        QString value;
    } cases[] = {
        {"overdue", pillRowTime(9, 16), AssignmentStatus::inProgress, true, QStringLiteral("Gestern")},
        {"ahead", pillRowTime(11, 16), AssignmentStatus::inProgress, false, QStringLiteral("Morgen")},
        {"ready", pillRowTime(5, 16), AssignmentStatus::readyToPost, false, QStringLiteral("5. Juni")},
        {"posted", pillRowTime(5, 16), AssignmentStatus::posted, false, QStringLiteral("5. Juni")},
        {"no date", std::nullopt, AssignmentStatus::inProgress, false, QStringLiteral("Ohne")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Assignment a = pillRowAssignment(QStringLiteral("A"));
        a.due = c.due;
        a.status = c.status;
        const PillFace face = DuePropertyPill::faceOf(a, profile, now, berlin);
        EXPECT_EQ(face.isAlert, c.alert);
        EXPECT_EQ(face.symbol, QStringLiteral("flag"));
        if (c.value != QStringLiteral("5. Juni")) {
            EXPECT_EQ(face.value, c.value);
        } else {
            EXPECT_EQ(face.value, AssignmentPropertyRow::dayText(*c.due, now, berlin));
        }
    }
    EXPECT_EQ(AssignmentPropertyRow::dayText(pillRowTime(10, 20), now, berlin), QStringLiteral("Heute"));
}

TEST_F(AssignmentPropertyRowTest, TheHomeHourKeepsSixToTwentyThree)
{
    const struct {
        std::optional<qint64> stored;
        int hour;
    } cases[] = {{5, 19}, {24, 19}, {6, 6}, {23, 23}, {-7, 19}, {std::nullopt, 19}, {0, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? *c.stored : -100);
        EXPECT_EQ(WorkflowStore::homeHour(c.stored), c.hour);
        if (c.stored) {
            defaults().setInteger(WorkflowStore::homeHourKey(), *c.stored);
        } else {
            defaults().remove(WorkflowStore::homeHourKey());
        }
        EXPECT_EQ(WorkflowStore::homeHour(), c.hour);
    }
    // A hour stored as text is no hour.
    defaults().setString(WorkflowStore::homeHourKey(), QStringLiteral("8"));
    EXPECT_EQ(WorkflowStore::homeHour(), 19);

    // A change of the setting reaches the row.
    QSignalSpy home(&model->workflow(), &WorkflowStore::homeChanged);
    defaults().setInteger(WorkflowStore::homeHourKey(), 8);
    EXPECT_EQ(home.count(), 1);
}

TEST_F(AssignmentPropertyRowTest, TheOnlineTextNamesTheHomeClockOnlyWhenTheOffsetDiffers)
{
    const QDateTime now = pillRowTime(10);
    const kelvast::Calendar berlin = pillRowBerlin();
    const QTimeZone newYork("America/New_York");
    const QTimeZone home("Europe/Berlin");
    // 11 June, 18:00 in Berlin (16:00 UTC).
    EXPECT_EQ(AssignmentPropertyRow::onlineText(pillRowTime(11, 16), home, now, berlin),
              QStringLiteral("Morgen, 18 Uhr"));
    // Minutes show only when there are some.
    EXPECT_EQ(AssignmentPropertyRow::onlineText(pillRowTime(11, 16, 5), home, now, berlin),
              QStringLiteral("Morgen, 18:05 Uhr"));
    // Here New York, home Berlin: 12:00 here, 18:00 at home.
    const kelvast::Calendar here = *kelvast::Calendar::create(newYork);
    EXPECT_EQ(AssignmentPropertyRow::onlineText(pillRowTime(11, 16), home, now, here),
              QStringLiteral("Morgen, 12 Uhr · zu Hause 18 Uhr"));
    // Here Berlin, home New York.
    EXPECT_EQ(AssignmentPropertyRow::onlineText(pillRowTime(11, 16, 30), newYork, now, berlin),
              QStringLiteral("Morgen, 18:30 Uhr · zu Hause 12:30 Uhr"));

    Assignment a = pillRowAssignment(QStringLiteral("A"));
    EXPECT_EQ(PostPropertyPill::faceOf(a, home, now, berlin).value, QStringLiteral("Ohne"));
    a.postAt = pillRowTime(11, 16);
    const PillFace face = PostPropertyPill::faceOf(a, home, now, berlin);
    EXPECT_EQ(face.label, QStringLiteral("Online"));
    EXPECT_EQ(face.symbol, QStringLiteral("paperplane"));
    EXPECT_FALSE(face.isAlert);
}

TEST_F(AssignmentPropertyRowTest, DatePopoversStoreTheirChoiceUnderTheirNames)
{
    defaults().setString(WorkflowStore::homeTimeZoneKey(), QStringLiteral("Europe/Berlin"));
    defaults().setInteger(WorkflowStore::homeHourKey(), 20);
    Assignment reel = pillRowAssignment(QStringLiteral("Reel"));
    reel.due = pillRowTime(20, 16);
    const AssignmentEntry entry = hold(reel);
    AssignmentPropertyRow row(faces(), entry, 2);
    row.setClock([] { return pillRowTime(10, 8); }, pillRowBerlin());
    row.resize(640, 160);
    row.show();

    auto* due = row.pill(Pill::due);
    due->open();
    ASSERT_TRUE(due->isOpen());
    auto* quick = due->popoverContent()->findChild<QuickDatePicker*>();
    auto* month = due->popoverContent()->findChild<MonthCalendarView*>();
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(month, nullptr);
    saveGrab(due->popover(), QStringLiteral("AssignmentPropertyRow-due-popover"));
    // A quick day lands on 18:00 of that day.
    quick->choose(quick->options().value(0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(due->isOpen());
    EXPECT_EQ(changes->actions.value(0), QStringLiteral("Termin ändern"));
    ASSERT_TRUE(current(entry.id()).due);
    EXPECT_EQ(pillRowBerlin().components(*current(entry.id()).due)->hour, DuePropertyPill::dueHour);
    // Without a date.
    due->open();
    due->popoverContent()->findChild<QuickDatePicker*>()->noneChip()->click();
    EXPECT_EQ(current(entry.id()).due, std::nullopt);
    EXPECT_EQ(due->face().value, QStringLiteral("Ohne"));

    // The post date's picker starts at the home hour and adjusts a picked day.
    auto* post = row.pill(Pill::post);
    post->open();
    auto* picker = qobject_cast<QuickDatePicker*>(post->popoverContent());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->width(), 400);
    saveGrab(post->popover(), QStringLiteral("AssignmentPropertyRow-post-popover"));
    picker->choose(picker->options().value(0));
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Posttermin ändern"));
    ASSERT_TRUE(current(entry.id()).postAt);
    EXPECT_EQ(pillRowBerlin().components(*current(entry.id()).postAt)->hour, 20);
    EXPECT_TRUE(post->face().value.endsWith(QStringLiteral("20 Uhr")));
}

// ---------------------------------------------------------------------------
// Menus

TEST_F(AssignmentPropertyRowTest, ANewFormatResetsTheSafeZoneProfile)
{
    Assignment reel = pillRowAssignment(QStringLiteral("Reel"));
    reel.briefing.safeZoneProfile = QStringLiteral("eigenes");
    const AssignmentEntry entry = hold(reel);
    AssignmentPropertyRow row(faces(), entry, 2);
    row.show();
    auto* format = row.pill(Pill::format);
    EXPECT_EQ(format->face().value, QStringLiteral("Reel"));
    EXPECT_EQ(format->face().symbol, QStringLiteral("film"));
    const struct {
        AssignmentFormat format;
        std::optional<QString> profile;
    } cases[] = {{AssignmentFormat::story, kelvast::tasks::AssignmentDocument::safeZone(AssignmentFormat::story)},
                 {AssignmentFormat::photo, std::nullopt},
                 {AssignmentFormat::reel, kelvast::tasks::AssignmentDocument::safeZone(AssignmentFormat::reel)}};
    for (const auto& c : cases) {
        format->open();
        auto* cards = qobject_cast<FormatCards*>(format->popoverContent());
        ASSERT_NE(cards, nullptr);
        if (c.format == AssignmentFormat::story)
            saveGrab(format->popover(), QStringLiteral("AssignmentPropertyRow-format-popover"));
        for (FormatCard* card : cards->cards())
            if (card->format() == c.format)
                card->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(format->isOpen());
        EXPECT_EQ(changes->actions.last(), QStringLiteral("Format ändern"));
        EXPECT_EQ(current(entry.id()).format, c.format);
        EXPECT_EQ(current(entry.id()).briefing.safeZoneProfile, c.profile);
    }
    EXPECT_TRUE(kelvast::tasks::AssignmentDocument::safeZone(AssignmentFormat::reel).has_value());
}

TEST_F(AssignmentPropertyRowTest, TheStatusMenuFollowsTheScopeAndThePostedWords)
{
    model->setUsageMode(kelvast::UsageMode::team);
    Assignment solo = pillRowAssignment(QStringLiteral("Solo"));
    solo.status = AssignmentStatus::planned;
    StatusPropertyPill soloPill(faces(), hold(solo));
    soloPill.fillMenu();
    const QStringList soloMenu = pillRowMenuTexts(soloPill.menu());
    EXPECT_FALSE(soloMenu.contains(QStringLiteral("Zur Abnahme")));
    EXPECT_TRUE(soloMenu.contains(QStringLiteral("✓ Geplant")));
    EXPECT_FALSE(pillRowAction(soloPill.menu(), QStringLiteral("Geplant"))->isEnabled());
    EXPECT_EQ(soloPill.face().statusDot, Palette::ok());

    StatusPropertyPill teamPill(faces(), hold(pillRowAssignment(QStringLiteral("Team")), true));
    teamPill.fillMenu();
    EXPECT_TRUE(pillRowMenuTexts(teamPill.menu()).contains(QStringLiteral("Zur Abnahme")));

    const kelvast::ModeProfile profile = kelvast::profile(kelvast::UsageMode::solo);
    const struct {
        AssignmentFormat format;
        QString word;
    } words[] = {{AssignmentFormat::podcast, QStringLiteral("Veröffentlicht")},
                 {AssignmentFormat::stock, QStringLiteral("Eingereicht")},
                 {AssignmentFormat::delivery, QStringLiteral("Abgegeben")},
                 {AssignmentFormat::reel, profile.words.posted}};
    for (const auto& w : words) {
        Assignment posted = pillRowAssignment(QStringLiteral("P"), w.format);
        posted.status = AssignmentStatus::posted;
        const PillFace face = StatusPropertyPill::faceOf(posted, profile);
        EXPECT_EQ(face.value, w.word);
        EXPECT_EQ(face.statusDot, Palette::inkMuted());
    }
}

TEST_F(AssignmentPropertyRowTest, ThePlatformMenuListsEachPlatformOnce)
{
    Assignment reel = pillRowAssignment(QStringLiteral("Reel"));
    const AssignmentEntry entry = hold(reel);
    PlatformPropertyPill pill(faces(), entry);
    EXPECT_EQ(pill.face().value, QStringLiteral("Ohne"));
    EXPECT_EQ(pill.face().platform, std::nullopt);
    pill.fillMenu();
    const QStringList lines = pillRowMenuTexts(pill.menu());
    EXPECT_EQ(lines.value(0), QStringLiteral("# Passt zu Reel"));
    EXPECT_EQ(lines.last(), QStringLiteral("Ohne"));
    EXPECT_EQ(lines.value(lines.size() - 2), QStringLiteral("—"));
    for (const Platform platform : kelvast::tasks::allPlatforms)
        EXPECT_EQ(lines.count(kelvast::tasks::label(platform)), 1) << kelvast::tasks::label(platform).toStdString();
    // The fitting ones come first, right after their heading.
    const QList<Platform> suggested = kelvast::tasks::suggestedPlatforms(AssignmentFormat::reel);
    for (qsizetype i = 0; i < suggested.size(); ++i)
        EXPECT_EQ(lines.value(1 + i), kelvast::tasks::label(suggested[i]));
    // A family gets its heading only while it has a platform left.
    for (const kelvast::tasks::PlatformFamily family : kelvast::tasks::allPlatformFamilies) {
        bool left = false;
        for (const Platform platform : kelvast::tasks::allPlatforms)
            left = left || (kelvast::tasks::family(platform) == family && !suggested.contains(platform));
        EXPECT_EQ(lines.contains(QStringLiteral("# ") + kelvast::tasks::label(family)), left);
    }

    pillRowAction(pill.menu(), kelvast::tasks::label(Platform::instagram))->trigger();
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Plattform ändern"));
    EXPECT_EQ(current(entry.id()).platform, Platform::instagram);
    pill.setEntry(*service().entry(entry.id()));
    EXPECT_EQ(pill.face().platform, Platform::instagram);
    EXPECT_EQ(pill.face().value, PlatformPropertyPill::value(current(entry.id())));
    pill.fillMenu();
    pillRowAction(pill.menu(), QStringLiteral("Ohne"))->trigger();
    EXPECT_EQ(current(entry.id()).platform, std::nullopt);

    // The value: name, aspect and time limit where present; the name alone
    // without either.
    for (const Platform platform : kelvast::tasks::allPlatforms) {
        for (const AssignmentFormat format : kelvast::tasks::allAssignmentFormats) {
            Assignment a = pillRowAssignment(QStringLiteral("A"), format);
            a.platform = platform;
            const kelvast::tasks::FormatRule rule = kelvast::tasks::formatRule(platform, format);
            const QString value = PlatformPropertyPill::value(a);
            EXPECT_TRUE(value.startsWith(kelvast::tasks::label(platform)));
            if (!rule.aspect && !rule.maxSeconds) {
                EXPECT_EQ(value, kelvast::tasks::label(platform));
            }
            if (rule.maxSeconds) {
                EXPECT_TRUE(value.contains(QStringLiteral(" · bis ")));
            }
        }
    }
    Assignment timed = pillRowAssignment(QStringLiteral("A"));
    timed.platform = Platform::instagram;
    const kelvast::tasks::FormatRule instagramReel =
        kelvast::tasks::formatRule(Platform::instagram, AssignmentFormat::reel);
    if (instagramReel.maxSeconds && *instagramReel.maxSeconds == 90) {
        EXPECT_EQ(PlatformPropertyPill::value(timed), QStringLiteral("Instagram · 9:16 · bis 1:30 min"));
    }
}

TEST_F(AssignmentPropertyRowTest, ProjectsAreIndentedByDepthAndADeletedOneIsNamed)
{
    addProjects();
    Assignment reel = pillRowAssignment(QStringLiteral("Reel"));
    const AssignmentEntry entry = hold(reel);
    ProjectPropertyPill pill(faces(), entry);
    EXPECT_EQ(pill.face().value, QStringLiteral("Ohne"));
    pill.fillMenu();
    EXPECT_EQ(pillRowMenuTexts(pill.menu()),
              (QStringList{QStringLiteral("Ohne"), QStringLiteral("—"), QStringLiteral("Sommer"),
                           QStringLiteral("   Alpen && Seen"), QStringLiteral("      Reels")}));
    pillRowAction(pill.menu(), QStringLiteral("      Reels"))->trigger();
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Projekt ändern"));
    EXPECT_EQ(current(entry.id()).projectID, deep);
    pill.setEntry(*service().entry(entry.id()));
    EXPECT_EQ(pill.face().value, QStringLiteral("Sommer › Alpen & Seen › Reels"));

    Assignment gone = reel;
    gone.projectID = QUuid::createUuid();
    pill.setEntry({AssignmentScope::solo(), gone});
    EXPECT_EQ(pill.face().value, QStringLiteral("Gelöschtes Projekt"));
}

TEST_F(AssignmentPropertyRowTest, TheAdventurePillUsesTheSidebarOrderAndTheProfilesWord)
{
    services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
    services->library->setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen")),
                                 adventure(QStringLiteral("2025/Rom"), QStringLiteral("Rom"))});
    QCoreApplication::processEvents();
    Assignment reel = pillRowAssignment(QStringLiteral("Reel"));
    reel.adventureID = QStringLiteral("2024/Unbekannt");
    const AssignmentEntry entry = hold(reel);
    AdventurePropertyPill pill(faces(), entry);
    const QString word = kelvast::profile(kelvast::UsageMode::solo).words.adventure;
    EXPECT_EQ(pill.face().label, word);
    EXPECT_EQ(pill.face().value, QStringLiteral("2024/Unbekannt"));
    pill.fillMenu();
    QStringList expected{QStringLiteral("Ohne"), QStringLiteral("—")};
    for (const kelvast::Trip& trip : model->library().arrangement().apply(model->library().trips()).all)
        expected << trip.title;
    EXPECT_EQ(pillRowMenuTexts(pill.menu()), expected);
    pillRowAction(pill.menu(), QStringLiteral("Alpen"))->trigger();
    EXPECT_EQ(changes->actions.last(), word + QStringLiteral(" ändern"));
    EXPECT_EQ(current(entry.id()).adventureID, QStringLiteral("2026/Alpen"));
    pill.setEntry(*service().entry(entry.id()));
    EXPECT_EQ(pill.face().value, QStringLiteral("Alpen"));
}

TEST_F(AssignmentPropertyRowTest, ThePersonPopoverAssignsAndTheCurrentRowUnassigns)
{
    model->setUsageMode(kelvast::UsageMode::team);
    const AssignmentEntry entry = hold(pillRowAssignment(QStringLiteral("Team")), true);
    PersonPropertyPill pill(faces(), entry);
    pill.resize(300, PillLabel::rowHeight);
    pill.show();
    EXPECT_EQ(pill.face().value, QStringLiteral("Ohne"));
    pill.open();
    ASSERT_EQ(pill.memberRows().size(), 2);
    EXPECT_EQ(pill.memberRows()[1]->nameLabel()->text(), QStringLiteral("lea@x.de"));
    EXPECT_EQ(pill.noneButton(), nullptr);
    pill.memberRows()[0]->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pill.isOpen());
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Person ändern"));
    EXPECT_EQ(current(entry.id()).assignee, QStringLiteral("kai@x.de"));

    pill.setEntry(*service().entry(entry.id()));
    EXPECT_EQ(pill.face().value, service().personName(QStringLiteral("kai@x.de"), entry.scope));
    pill.open();
    ASSERT_EQ(pill.memberRows().size(), 2);
    EXPECT_TRUE(pill.memberRows()[0]->isCurrent());
    EXPECT_FALSE(pill.memberRows()[1]->isCurrent());
    ASSERT_NE(pill.noneButton(), nullptr);
    saveGrab(pill.popover(), QStringLiteral("AssignmentPropertyRow-person-popover"));
    // The assignee's own row takes the assignment away.
    pill.memberRows()[0]->click();
    EXPECT_EQ(current(entry.id()).assignee, std::nullopt);
    // "Ohne" does the same.
    pill.setEntry(*service().entry(entry.id()));
    pill.open();
    pill.memberRows()[1]->click();
    EXPECT_EQ(current(entry.id()).assignee, QStringLiteral("lea@x.de"));
    pill.setEntry(*service().entry(entry.id()));
    pill.open();
    pill.noneButton()->click();
    EXPECT_EQ(current(entry.id()).assignee, std::nullopt);
}

TEST_F(AssignmentPropertyRowTest, TheClientFieldCommitsOnReturnOnlyAndOffersSixNames)
{
    model->setUsageMode(kelvast::UsageMode::soloClients);
    Assignment mine = pillRowAssignment(QStringLiteral("Auftrag"));
    mine.setClient(QStringLiteral("Hotel Adler"));
    const AssignmentEntry entry = hold(mine);
    for (int i = 0; i < 7; ++i) {
        Assignment other = pillRowAssignment(QStringLiteral("Alt"));
        other.setClient(QStringLiteral("Kunde %1").arg(i));
        hold(other);
    }
    ClientPropertyPill pill(faces(), entry);
    pill.resize(300, PillLabel::rowHeight);
    pill.show();
    EXPECT_EQ(pill.face().value, QStringLiteral("Hotel Adler"));
    pill.open();
    ASSERT_NE(pill.field(), nullptr);
    EXPECT_EQ(pill.field()->text(), QStringLiteral("Hotel Adler"));
    EXPECT_EQ(pill.field()->placeholderText(), QStringLiteral("Name des Kunden"));
    ASSERT_NE(pill.chips(), nullptr);
    EXPECT_EQ(pill.chips()->chips().size(), ClientPropertyPill::shownSuggestions);
    saveGrab(pill.popover(), QStringLiteral("AssignmentPropertyRow-client-popover"));

    // Typed, then closed without Return: dropped; the field starts again
    // from the stored name.
    pill.field()->setText(QStringLiteral("Vergessen"));
    pill.popover()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(changes->actions.isEmpty());
    pill.open();
    EXPECT_EQ(pill.field()->text(), QStringLiteral("Hotel Adler"));

    // Return stores the trimmed name; a blank one clears it.
    pill.field()->setText(QStringLiteral("  Gasthof Post\t"));
    QTest::keyClick(pill.field(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pill.isOpen());
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Kunde ändern"));
    EXPECT_EQ(current(entry.id()).client(), QStringLiteral("Gasthof Post"));
    pill.open();
    pill.field()->setText(QStringLiteral("   "));
    QTest::keyClick(pill.field(), Qt::Key_Return);
    EXPECT_EQ(current(entry.id()).client(), std::nullopt);
    // A chip stores its name.
    pill.setEntry(*service().entry(entry.id()));
    pill.open();
    QuickChip* chip = pill.chips()->chips().value(0);
    const QString picked = chip->text();
    chip->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pill.isOpen());
    EXPECT_EQ(current(entry.id()).client(), picked);
}

// ---------------------------------------------------------------------------
// The brand pill

class AssignmentBrandPillTest : public AssignmentPropertyRowTest {
protected:
    void SetUp() override
    {
        AssignmentPropertyRowTest::SetUp();
        model->brands().useLibrary(tempPath(QStringLiteral("Bibliothek")));
        EXPECT_EQ(futureError(model->brands().reload()), std::nullopt);
        nordlicht = make(QStringLiteral("Nordlicht"),
                         {QStringLiteral("Reisen"), QStringLiteral("Technik"), QStringLiteral("Reisen")});
        fjord = make(QStringLiteral("Fjord"), {QStringLiteral("Essen")});
    }
    QUuid make(const QString& name, const QStringList& pillars)
    {
        QFuture<std::optional<BrandProfile>> made = model->brands().createBrand(name);
        EXPECT_EQ(futureError(made), std::nullopt);
        const QUuid id = made.result()->id;
        QFuture<bool> written = model->brands().updateBrand(id, [pillars](BrandProfile& b) { b.pillars = pillars; });
        EXPECT_EQ(futureError(written), std::nullopt);
        return id;
    }
    QUuid nordlicht;
    QUuid fjord;
};

TEST_F(AssignmentBrandPillTest, ValuesChecksAndTheMenuOfTheBrandPill)
{
    Assignment reel = pillRowAssignment(QStringLiteral("Reel"));
    reel.brandID = nordlicht;
    reel.setPillar(QStringLiteral("Reisen"));
    const AssignmentEntry entry = hold(reel);
    BrandPropertyPill pill(faces(), entry);
    EXPECT_EQ(pill.face().label, QStringLiteral("Marke"));
    EXPECT_EQ(pill.face().symbol, QStringLiteral("tag"));
    EXPECT_EQ(pill.face().value, QStringLiteral("Nordlicht · Reisen"));
    pill.fillMenu();
    EXPECT_EQ(pillRowMenuTexts(pill.menu()),
              (QStringList{QStringLiteral("Ohne"), QStringLiteral("—"), QStringLiteral("✓ Nordlicht"),
                           QStringLiteral("Fjord"), QStringLiteral("# Säule"), QStringLiteral("Ohne"),
                           QStringLiteral("✓ Reisen"), QStringLiteral("Technik"), QStringLiteral("—"),
                           QStringLiteral("Marken …")}));

    // Another brand keeps the pillar, which the value shows only where the
    // brand lists it.
    pillRowAction(pill.menu(), QStringLiteral("Fjord"))->trigger();
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Marke ändern"));
    EXPECT_EQ(current(entry.id()).brandID, fjord);
    EXPECT_EQ(current(entry.id()).pillar(), QStringLiteral("Reisen"));
    pill.setEntry(*service().entry(entry.id()));
    EXPECT_EQ(pill.face().value, QStringLiteral("Fjord"));
    pill.fillMenu();
    EXPECT_FALSE(pillRowMenuTexts(pill.menu()).contains(QStringLiteral("✓ Essen")));
    pillRowAction(pill.menu(), QStringLiteral("Essen"))->trigger();
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Säule ändern"));
    EXPECT_EQ(current(entry.id()).pillar(), QStringLiteral("Essen"));
    pill.setEntry(*service().entry(entry.id()));
    pill.fillMenu();
    // The pillar section's "Ohne" comes after its heading.
    const QList<QAction*> actions = pill.menu()->actions();
    actions[5]->trigger();
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Säule entfernen"));
    EXPECT_EQ(current(entry.id()).pillar(), std::nullopt);
    EXPECT_EQ(current(entry.id()).brandID, fjord);

    // "Ohne" in the brand list clears the pillar too.
    model->changeAssignment(entry.id(), QStringLiteral("x"),
                            [](Assignment& a, const QString&) { a.setPillar(QStringLiteral("Essen")); });
    pill.setEntry(*service().entry(entry.id()));
    pill.fillMenu();
    pill.menu()->actions()[0]->trigger();
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Marke ändern"));
    EXPECT_EQ(current(entry.id()).brandID, std::nullopt);
    EXPECT_EQ(current(entry.id()).pillar(), std::nullopt);

    // "Marken …" opens the brands sheet.
    pill.fillMenu();
    pillRowAction(pill.menu(), QStringLiteral("Marken …"))->trigger();
    EXPECT_TRUE(model->brands().showsSheet());
}

TEST_F(AssignmentBrandPillTest, APutAwayBrandIsNamedButNotOfferedAndAnUnknownOneReadsOhne)
{
    QFuture<bool> away = model->brands().updateBrand(nordlicht, [](BrandProfile& b) { b.archived = true; });
    EXPECT_EQ(futureError(away), std::nullopt);
    Assignment reel = pillRowAssignment(QStringLiteral("Reel"));
    reel.brandID = nordlicht;
    reel.setPillar(QStringLiteral("Unbekannt"));
    BrandPropertyPill pill(faces(), hold(reel));
    EXPECT_EQ(pill.face().value, QStringLiteral("Nordlicht"));
    pill.fillMenu();
    const QStringList lines = pillRowMenuTexts(pill.menu());
    EXPECT_FALSE(lines.contains(QStringLiteral("Nordlicht")));
    EXPECT_FALSE(lines.contains(QStringLiteral("✓ Nordlicht")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Fjord")));
    // A stored pillar the brand does not list carries no check.
    EXPECT_TRUE(lines.contains(QStringLiteral("Reisen")));
    EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("✓ Reisen")));

    Assignment unknown = pillRowAssignment(QStringLiteral("X"));
    unknown.brandID = QUuid::createUuid();
    EXPECT_EQ(BrandPropertyPill::value(model->brands().brand(unknown.brandID), unknown), QStringLiteral("Ohne"));

    // Without active brands the pill goes unless the assignment has one.
    EXPECT_FALSE(BrandPropertyPill::isShown({}, std::nullopt));
    EXPECT_TRUE(BrandPropertyPill::isShown({}, model->brands().brand(nordlicht)));
    EXPECT_TRUE(BrandPropertyPill::isShown(model->brands().activeBrands(), std::nullopt));
}

// ---------------------------------------------------------------------------
// Format cards

TEST_F(AssignmentPropertyRowTest, FormatCardsFollowTheUsageModeAndMarkOnlyTheSelectedOne)
{
    QList<AssignmentFormat> chosen;
    const AssignmentFormat first = kelvast::tasks::orderedFormats(kelvast::profile(kelvast::UsageMode::solo)).value(0);
    FormatCards cards(faces(), first, [&](AssignmentFormat format) { chosen << format; });
    const auto order = [&] {
        QList<AssignmentFormat> shown;
        for (const FormatCard* card : cards.cards())
            shown << card->format();
        return shown;
    };
    EXPECT_EQ(order(), kelvast::tasks::orderedFormats(kelvast::profile(kelvast::UsageMode::solo)));
    EXPECT_EQ(cards.cards().size(), 8);
    for (const FormatCard* card : cards.cards()) {
        EXPECT_EQ(card->isSelected(), card->format() == first);
        EXPECT_EQ(card->size(), QSize(96, 96));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<FormatCard*>(card));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->state().selected, card->format() == first);
        EXPECT_EQ(face->text(QAccessible::Name), FormatCards::title(card->format()));
    }
    EXPECT_EQ(cards.cards().value(0)->fillColour(), Palette::accentTint());
    EXPECT_EQ(cards.cards().value(1)->fillColour(), Palette::well());
    cards.show();
    QTest::mouseClick(cards.cards().value(0), Qt::LeftButton);
    EXPECT_EQ(chosen, QList<AssignmentFormat>{first});
    saveGrab(&cards, QStringLiteral("FormatCards"));

    model->setUsageMode(kelvast::UsageMode::soloClients);
    EXPECT_EQ(order(), kelvast::tasks::orderedFormats(kelvast::profile(kelvast::UsageMode::soloClients)));

    const struct {
        AssignmentFormat format;
        const char* symbol;
        const char* title;
        const char* hint;
    } table[] = {
        {AssignmentFormat::photo, "photo", "Foto", "4:5"},
        {AssignmentFormat::carousel, "square.stack", "Karussell", "4:5"},
        {AssignmentFormat::reel, "film", "Reel", "9:16"},
        {AssignmentFormat::story, "rectangle.portrait.on.rectangle.portrait", "Story", "9:16"},
        {AssignmentFormat::youtube, "play.rectangle", "YouTube-Video", "16:9"},
        {AssignmentFormat::podcast, "mic", "Podcast-Folge", "Dateien"},
        {AssignmentFormat::stock, "photo.stack", "Stock-Foto", "Dateien"},
        {AssignmentFormat::delivery, "shippingbox", "Kundenabgabe", "Dateien"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(FormatCards::symbol(row.format), QString::fromUtf8(row.symbol));
        EXPECT_EQ(FormatCards::title(row.format), QString::fromUtf8(row.title));
        EXPECT_EQ(FormatCards::hint(row.format), QString::fromUtf8(row.hint));
    }
}

// ---------------------------------------------------------------------------
// Over the real service and its store

class AssignmentPropertyRowStoreTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        model->setUndoManager(&undo);
        const QString library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        services->library->setFolder(library);
        service().setLibrary(library);
        ASSERT_TRUE(waitFor([this] { return service().readScopes().contains(AssignmentScope::solo()); }));
        model->brands().useLibrary(library);
        EXPECT_EQ(futureError(model->brands().reload()), std::nullopt);
        QFuture<std::optional<BrandProfile>> made = model->brands().createBrand(QStringLiteral("Nordlicht"));
        EXPECT_EQ(futureError(made), std::nullopt);
        brand = made.result()->id;
        kelvast::CampaignProjectList list;
        project = list.create(QStringLiteral("Sommer"), std::nullopt, QDateTime::currentDateTimeUtc())->id;
        model->projects().setList(list);
    }
    AssignmentService& service() { return model->assignments(); }
    Assignment current(const QUuid& id) { return service().entry(id).value_or(AssignmentEntry{}).assignment; }
    QUndoStack undo;
    QUuid brand;
    QUuid project;
};

TEST_F(AssignmentPropertyRowStoreTest, EachPillsChangeIsStoredAndUndone)
{
    Assignment made(QUuid::createUuid(), QStringLiteral("Reel Alpen"), AssignmentFormat::reel,
                    QDateTime::currentDateTimeUtc());
    ASSERT_EQ(futureError(service().create(made, AssignmentScope::solo())), std::nullopt);
    const QUuid id = made.id;
    AssignmentPropertyRow row(model->contentPlanFaces(), *service().entry(id), 2);
    row.resize(640, 200);
    row.show();
    EXPECT_TRUE(row.shown().contains(Pill::brand));
    EXPECT_TRUE(row.shown().contains(Pill::project));

    const auto trigger = [&](Pill which, const QString& text) {
        AssignmentPill* pill = row.pill(which);
        pill->fillMenu();
        QAction* action = pillRowAction(pill->menu(), text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        action->trigger();
    };
    const struct {
        const char* name;
        std::function<void()> choose;
        std::function<bool(const Assignment&)> changed;
        QString undoName;
    } steps[] = {
        {"format",
         [&] {
             row.pill(Pill::format)->open();
             for (FormatCard* card : qobject_cast<FormatCards*>(row.pill(Pill::format)->popoverContent())->cards())
                 if (card->format() == AssignmentFormat::photo)
                     card->click();
         },
         [](const Assignment& a) { return a.format == AssignmentFormat::photo; }, QStringLiteral("Format ändern")},
        {"due",
         [&] {
             row.pill(Pill::due)->open();
             auto* picker = row.pill(Pill::due)->popoverContent()->findChild<QuickDatePicker*>();
             picker->choose(picker->options().value(0));
         },
         [](const Assignment& a) { return a.due.has_value(); }, QStringLiteral("Termin ändern")},
        {"project", [&] { trigger(Pill::project, QStringLiteral("Sommer")); },
         [&](const Assignment& a) { return a.projectID == project; }, QStringLiteral("Projekt ändern")},
        {"brand", [&] { trigger(Pill::brand, QStringLiteral("Nordlicht")); },
         [&](const Assignment& a) { return a.brandID == brand; }, QStringLiteral("Marke ändern")},
        {"platform", [&] { trigger(Pill::platform, kelvast::tasks::label(Platform::tiktok)); },
         [](const Assignment& a) { return a.platform == Platform::tiktok; }, QStringLiteral("Plattform ändern")},
        {"status", [&] { trigger(Pill::status, QStringLiteral("Geplant")); },
         [](const Assignment& a) { return a.status == AssignmentStatus::planned; }, QStringLiteral("Stand ändern")},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const Assignment before = current(id);
        const int count = undo.count();
        step.choose();
        ASSERT_TRUE(waitFor([&] { return step.changed(current(id)) && undo.count() == count + 1; }));
        EXPECT_EQ(undo.undoText(), step.undoName);
        // Written to the store, and shown by the row.
        QFuture<void> reloaded = service().reload(AssignmentScope::solo());
        ASSERT_TRUE(waitFor([&] { return reloaded.isFinished(); }));
        EXPECT_TRUE(step.changed(current(id)));
        undo.undo();
        ASSERT_TRUE(waitFor([&] { return !step.changed(current(id)); }));
        undo.redo();
        ASSERT_TRUE(waitFor([&] { return step.changed(current(id)); }));
        (void)before;
    }
    EXPECT_EQ(row.pill(Pill::brand)->face().value, QStringLiteral("Nordlicht"));
    EXPECT_EQ(row.pill(Pill::project)->face().value, QStringLiteral("Sommer"));
}

TEST_F(AssignmentPropertyRowStoreTest, TheAssignmentPageShowsTheRowUnderItsTitle)
{
    Assignment made(QUuid::createUuid(), QStringLiteral("Reel Alpen"), AssignmentFormat::reel,
                    QDateTime::currentDateTimeUtc());
    ASSERT_EQ(futureError(service().create(made, AssignmentScope::solo())), std::nullopt);
    AssignmentDetailPage page(model->contentPlanFaces(), &model->postPrep(), made.id);
    // Before it is measured the page is wide: the pills in one column beside the sections.
    ASSERT_NE(page.properties(), nullptr);
    EXPECT_EQ(page.properties()->columns(), 1);
    EXPECT_EQ(page.properties()->parentWidget(), page.propertyBlock());
    EXPECT_EQ(page.properties()->pill(Pill::format)->face().value, QStringLiteral("Reel"));
    // Narrow: two columns, under the title and above the sections.
    page.resize(800, 700);
    page.show();
    ASSERT_TRUE(waitFor([&] { return !page.isWide() && page.properties()->columns() == 2; }));
    const auto top = [&](QWidget* widget) { return widget->mapTo(&page, QPoint()).y(); };
    ASSERT_TRUE(waitFor([&] { return top(page.propertyBlock()) < top(page.mainColumn()); }));
    EXPECT_GT(top(page.propertyBlock()), top(page.header()->titleField()));
    EXPECT_EQ(page.properties()->pill(Pill::format)->face().value, QStringLiteral("Reel"));
    saveGrab(&page, QStringLiteral("AssignmentDetailPage-properties"), QSize(800, 700));
}

} // namespace quorvel::testing
