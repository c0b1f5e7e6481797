// The team post sheet offscreen, over a team service that holds a project
// the test sets and records the changes it is asked for (applying them to
// its copy as the real one applies them to the stored post): which controls
// each status shows and enables, the header's counts, the member chips, the
// plan and confirm changes, the caption's autosave, the upload and a run
// that outlives the sheet. Then once for real: the model's team service over
// a fake Microsoft Graph on 127.0.0.1, the sheet assigning, planning and
// saving a caption into the stored post file.

#include "Quorvel/TeamViews/TeamPostSheet.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/AppServices.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/GraphTeamServices.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "Quorvel/Components/GermanDate.h"
#include "core/ErrorMessage.h"
#include "core/KelvastError.h"
#include "team/ProjectLayout.h"
#include "team/TeamPost.h"
#include "testsupport/FakeGraph.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QTest>
#include <QTimeZone>

namespace quorvel::testing {

using kelvast::team::MemberStatus;
using kelvast::team::TeamConnection;
using kelvast::team::TeamHandover;
using kelvast::team::TeamMember;
using kelvast::team::TeamPlatform;
using kelvast::team::TeamPost;
using kelvast::team::TeamPostStatus;
using kelvast::team::TeamProject;
using kelvast::team::TeamProjectState;
using kelvast::team::TeamRole;

namespace detail_TeamPostSheetTest {

// Noon UTC on 10 June 2026, the moment the tests count from. The fixture's open() gives it to the
// sheet as its clock, so due dates, plan dates and history lines come out the same whatever day
// and time zone the tests run in. The post dates are offsets from it, such as addDays(2) for 12
// June.
const QDateTime sheetNow = QDateTime(QDate(2026, 6, 10), QTime(12, 0), QTimeZone::utc());

/// A team service whose one project the test sets. Changes run on the GUI
/// thread against its copy of the post, with the real service's rules: a
/// change that throws stores nothing and its sentence becomes the message.
/// Transfers and publishing wait until the test finishes them.
class SheetTeam : public TeamService {
public:
    using TeamService::TeamService;

    // Null until setProject() has run, and for a connection whose id is not the fixture's.
    // Otherwise a new copy is made at each call, so a caller that keeps the pointer holds a
    // snapshot that later edits of projectState cannot change under it; to see such an edit it has
    // to ask again.
    std::shared_ptr<const TeamProjectState> state(const TeamConnection& connection) const override
    {
        return connection.id == projectConnection.id && loaded ? std::make_shared<TeamProjectState>(projectState)
                                                               : nullptr;
    }
    std::optional<QString> myEmail(const TeamConnection&) const override { return me; }
    QFuture<void> refresh(const TeamConnection&) override { return QtFuture::makeReadyFuture(); }

    // Looks the post up by id and ignores the rest of the post passed in, so a change works on
    // what is stored now and not on what the sheet last read. The change runs inside this call:
    // the returned future is already finished, with false for a rejected change or an unknown id.
    QFuture<bool> updatePost(TeamPost post, TeamConnection, PostChange change) override
    {
        // Counted before the lookup, so updates holds attempts, the failed ones included, while
        // saved grows on success alone. A test that expects updates to be 0 therefore proves that
        // the sheet did not even ask.
        ++updates;
        for (TeamPost& stored : projectState.posts) {
            if (stored.id != post.id)
                continue;
            // The change works on a copy. If it throws halfway, for instance after setting a date
            // but before setting the status, the stored post has not been touched and there is
            // nothing to roll back.
            TeamPost changed = stored;
            try {
                change(changed, me);
            } catch (...) {
                setMessage(kelvast::errorMessage(std::current_exception()));
                return QtFuture::makeReadyFuture(false);
            }
            stored = changed;
            saved.append(changed);
            // Hands the base class its own states again. The posts themselves are read through
            // state(), so the value does not matter here; the call is what makes an open sheet
            // read the post again, and without it the sheet would go on showing the old status.
            setStates(states());
            return QtFuture::makeReadyFuture(true);
        }
        return QtFuture::makeReadyFuture(false);
    }
    QFuture<void> fetchRaw(TeamPost post, TeamConnection) override
    {
        return waiting(QStringLiteral("holen ") + post.title);
    }
    QFuture<void> publishNow(TeamPost post, TeamConnection) override
    {
        return waiting(QStringLiteral("posten ") + post.title);
    }
    QFuture<void> uploadEdited(QString file, TeamPost post, TeamConnection) override
    {
        uploaded.append({file, post});
        return waiting(QStringLiteral("hochladen ") + file);
    }

    /// Ends the oldest waiting run; its sentence becomes the message.
    void finishNext()
    {
        // Calling this with nothing waiting fails the test and returns. The oldest run is taken
        // first, so with two runs waiting the tests end them in the order the sheet started them.
        ASSERT_FALSE(pending.isEmpty());
        auto [sentence, promise] = pending.takeFirst();
        // The message is in place before the promise finishes, so whatever continues on the future
        // already finds it. The events processed afterwards let continuations that were queued
        // run, which is why a test can check isBusy() or isUploading() right after this call.
        setMessage(sentence + QStringLiteral(" fertig"));
        promise->finish();
        QCoreApplication::processEvents();
    }
    // Replaces project and posts together, under a new project id at each call. Sheets that are
    // still open react at once: passing an empty post list is how a test takes the post away from
    // a sheet the user is looking at.
    void setProject(const QList<TeamMember>& members, const QList<TeamPost>& posts)
    {
        projectState.project = TeamProject(QUuid::createUuid(), QStringLiteral("Sommer"), std::nullopt, members);
        projectState.posts = posts;
        loaded = true;
        setStates(states());
    }
    // Returns a copy of the post as it stands now, or nothing for an unknown id. The tests
    // dereference the result directly, which holds because they ask for posts they have just
    // handed to setProject().
    std::optional<TeamPost> stored(const QUuid& id) const
    {
        for (const TeamPost& post : projectState.posts)
            if (post.id == id)
                return post;
        return std::nullopt;
    }
    // A change from elsewhere, such as another member's edit arriving. It goes past updatePost(),
    // so neither updates nor saved moves and a test can still tell the sheet's own changes apart
    // from this one.
    void replace(const TeamPost& post)
    {
        for (TeamPost& stored : projectState.posts)
            if (stored.id == post.id)
                stored = post;
        setStates(states());
    }

    TeamConnection projectConnection;
    TeamProjectState projectState;
    bool loaded = false;
    QString me = QStringLiteral("ich@x.de");
    int updates = 0;
    QList<TeamPost> saved;
    QList<std::pair<QString, TeamPost>> uploaded;
    // Runs that have started and not ended, oldest first, each with the sentence it will leave as
    // the message. A QPromise cannot be copied, so the entry shares it by pointer; the entry also
    // keeps it alive, because a promise destroyed unfinished cancels its future.
    QList<std::pair<QString, std::shared_ptr<QPromise<void>>>> pending;

protected:
    // Nothing polls in the background, so the state changes when the test or the sheet changes it
    // and at no other time. The exact counts in updates depend on that.
    void runPolling() override {}

private:
    // Marks the promise as started and keeps it in pending, so the future the sheet receives stays
    // running until finishNext() ends it. That gives the test a stretch of time in which to look
    // at the busy controls.
    QFuture<void> waiting(const QString& sentence)
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        pending.append({sentence, promise});
        return promise->future();
    }
};

// Makes the model build a SheetTeam in place of the real team service and remembers where it is.
// The caller owns the service; sheetTeam is a plain pointer beside it and must not be used once
// the model is gone.
class SheetServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    SheetTeam* sheetTeam = nullptr;
    std::unique_ptr<TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<SheetTeam>(oneDrive);
        sheetTeam = made.get();
        return made;
    }
};

TeamMember sheetMember(const QString& email, const QString& name)
{
    return TeamMember(email, name, TeamRole::editor, MemberStatus::joined);
}

// The smallest post a status can be tried on: one raw file, no edited files, no platforms, no
// assignee and no date. A test adds what its case needs, so whatever is missing, such as the
// platform in the confirm test, is missing on purpose.
TeamPost sheetPost(TeamPostStatus status)
{
    TeamPost post;
    post.id = QUuid::createUuid();
    post.title = QStringLiteral("Sommer-Reel");
    post.folder = QStringLiteral("Sommer-Reel");
    post.format = kelvast::PostFormat::reel;
    post.status = status;
    post.rawAssets = {QStringLiteral("01 Roh/Sommer-Reel/a.mp4")};
    return post;
}

} // namespace detail_TeamPostSheetTest

using namespace detail_TeamPostSheetTest;

class TeamPostSheetTest : public AppCoreTest {
protected:
    // The defaults are written before the model is built, so the model starts with the onboarding
    // already done. The team pointer is read after the model exists, since makeTeam() is what
    // fills it, and the connection's id is copied into the service so that state() answers for it.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<SheetServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->setUsageMode(kelvast::UsageMode::team);
        QCoreApplication::processEvents();
        team = services->sheetTeam;
        connection.id = QUuid::createUuid();
        connection.accountID = QStringLiteral("default");
        connection.projectName = QStringLiteral("Sommerkampagne");
        team->projectConnection = connection;
    }
    void TearDown() override
    {
        // Runs still waiting are ended while the model and its service live, because finishNext()
        // calls into the service and lets continuations run. The null check covers a SetUp() that
        // stopped before the service was made.
        while (team && !team->pending.isEmpty())
            team->finishNext();
        // The model holds a plain pointer to the services, so it goes first.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // Clock and file chooser are set before the sheet is shown. The chooser answers as a cancelled
    // dialog would, so a click on the upload button cannot open a native dialog and stall an
    // offscreen run; the upload test puts its own chooser in place.
    std::unique_ptr<TeamPostSheet> open(const TeamPost& post)
    {
        auto sheet = std::make_unique<TeamPostSheet>(model->contentPlanFaces(), connection, post.id);
        sheet->setClock([] { return sheetNow; });
        sheet->setFileChooser([](QWidget*) { return std::optional<QString>(); });
        sheet->show();
        QCoreApplication::processEvents();
        return sheet;
    }

    std::unique_ptr<SheetServices> services;
    std::unique_ptr<AppModel> model;
    SheetTeam* team = nullptr;
    TeamConnection connection;
    const TeamMember anna = sheetMember(QStringLiteral("anna@x.de"), QStringLiteral("Anna"));
    // Has no display name, so views have to fall back to the address. The address is also the one
    // SheetTeam reports as the signed-in user's.
    const TeamMember ich = sheetMember(QStringLiteral("ich@x.de"), QString());
};

// Each row is tried on the same post: assigned to Anna, dated a day ahead, with Instagram as
// platform. Differences between rows therefore come from the status, the handover or the lease,
// and not from a missing field. The two scheduled rows show this: the handover alone disables
// posting now and renames the confirm button.
TEST_F(TeamPostSheetTest, EachStatusShowsEnablesAndSuggestsItsOwnControls)
{
    struct Case {
        const char* name;
        TeamPostStatus status;
        bool handover;
        bool unclear;
        // Shown extras, and the next step among the step buttons.
        bool markEdited, backToEditing, publishRow;
        // The title of the step button that should stand out. It is empty for a published post,
        // and since no button carries an empty title, the loop below then requires that none of
        // the buttons shown is the next step.
        QString next;
        bool assignEnabled, planEnabled, publishNowEnabled, uploadEnabled, planningEnabled;
        QString planTitle, confirmTitle;
    };
    const Case cases[] = {
        {"shared", TeamPostStatus::shared, false, false, false, false, false, "Zuweisen", true, false, true, true, true,
         "Planen", "Als veröffentlicht markieren"},
        {"assigned", TeamPostStatus::assigned, false, false, false, false, false, "Holen", true, false, true, true,
         true, "Planen", "Als veröffentlicht markieren"},
        {"inEdit", TeamPostStatus::inEdit, false, false, true, false, false, "Als bearbeitet markieren", true, false,
         true, true, true, "Planen", "Als veröffentlicht markieren"},
        {"edited", TeamPostStatus::edited, false, false, false, true, true, "Planen", true, true, true, true, true,
         "Planen", "Als veröffentlicht markieren"},
        {"scheduled", TeamPostStatus::scheduled, false, true, false, true, true, "Jetzt in Edits posten", true, true,
         true, true, true, "Neu planen", "Als veröffentlicht markieren"},
        {"scheduled-handover", TeamPostStatus::scheduled, true, false, false, true, true, "Jetzt in Edits posten", true,
         true, false, true, true, "Neu planen", "Veröffentlichen bestätigen"},
        {"published", TeamPostStatus::published, false, false, false, false, false, "", false, false, true, false,
         false, "Planen", "Als veröffentlicht markieren"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamPost post = sheetPost(c.status);
        post.assignee = anna.email;
        post.scheduled = sheetNow.addDays(1);
        post.platforms = {TeamPlatform::instagram};
        if (c.handover)
            post.handover = TeamHandover{QStringLiteral("Edits"), QStringLiteral("Werkbank"), sheetNow.addSecs(-600)};
        if (c.unclear)
            post.lease = kelvast::team::PublishLease{QStringLiteral("ich · Werkbank"), sheetNow.addSecs(-60),
                                                     QUuid::createUuid()};
        team->setProject({anna, ich}, {post});
        const auto sheet = open(post);

        EXPECT_EQ(sheet->statusPill()->text(), kelvast::team::label(c.status));
        EXPECT_EQ(sheet->statusPill()->style(),
                  c.status == TeamPostStatus::published ? StatusPill::Style::neutral : StatusPill::Style::status);
        // stepButton() gives null for a step the sheet does not show, hence the assertion before
        // the pointer is used. The optional steps further down are compared with null instead,
        // which checks their presence without touching them.
        ASSERT_TRUE(sheet->stepButton("Zuweisen"));
        EXPECT_EQ(sheet->stepButton("Zuweisen")->isEnabled(), c.assignEnabled);
        EXPECT_TRUE(sheet->stepButton("Holen")->isEnabled());
        EXPECT_EQ(sheet->stepButton("Als bearbeitet markieren") != nullptr, c.markEdited);
        EXPECT_EQ(sheet->backToEditingButton()->isVisibleTo(sheet.get()), c.backToEditing);
        EXPECT_EQ(sheet->stepButton("Jetzt in Edits posten") != nullptr, c.publishRow);
        ASSERT_TRUE(sheet->stepButton(c.planTitle));
        EXPECT_EQ(sheet->stepButton(c.planTitle)->isEnabled(), c.planEnabled);
        if (c.publishRow) {
            EXPECT_EQ(sheet->stepButton("Jetzt in Edits posten")->isEnabled(), c.publishNowEnabled);
            EXPECT_EQ(sheet->confirmButton()->text(), c.confirmTitle);
        }
        EXPECT_EQ(sheet->uploadButton()->isEnabled(), c.uploadEnabled);
        EXPECT_EQ(sheet->planningSection()->isEnabled(), c.planningEnabled);
        for (const QString title :
             {"Zuweisen", "Holen", "Als bearbeitet markieren", "Planen", "Neu planen", "Jetzt in Edits posten"}) {
            // Titles that are not shown in this status are skipped. For an edited post that leaves
            // Zuweisen, Holen, Planen and Jetzt in Edits posten, of which Planen alone may be the
            // next step.
            if (sheet->stepButton(title)) {
                EXPECT_EQ(sheet->isNextStep(title), title == c.next) << title.toStdString();
            }
        }
        EXPECT_EQ(sheet->handoverNote()->isVisibleTo(sheet.get()), c.handover);
        if (c.handover) {
            // The end of the sentence is compared and its beginning left open.
            EXPECT_TRUE(sheet->handoverNote()->text().endsWith(" an Edits übergeben. Ob der Post online ist, sieht "
                                                               "Quorvel nicht. Bestätige es, sobald er online ist."));
        }
        EXPECT_EQ(sheet->unclearNote()->isVisibleTo(sheet.get()), c.unclear);
        saveGrab(sheet.get(), QStringLiteral("team-post-sheet-") + c.name);
    }
}

// Separates what follows the post from what is read once. Labels such as the file count change in
// the open sheet when the post is replaced, while the platform toggles keep what they had at
// showing, so a change from elsewhere does not overwrite a choice the user is making.
TEST_F(TeamPostSheetTest, TheHeaderCountsFilesAndTheFieldsStartFromThePost)
{
    TeamPost post = sheetPost(TeamPostStatus::shared);
    team->setProject({anna}, {post});
    auto sheet = open(post);
    EXPECT_EQ(sheet->titleLabel()->text(), "Sommer-Reel");
    EXPECT_EQ(sheet->subtitleLabel()->text(), "Reel · Sommerkampagne");
    EXPECT_EQ(sheet->materialLabel()->text(),
              "Material: 01 Roh/Sommer-Reel (eine Datei) · Ergebnis: 02 Bearbeitet/Sommer-Reel (0 Dateien)");
    // Without platforms the post opens with Instagram.
    EXPECT_EQ(sheet->platforms(), QList<TeamPlatform>{TeamPlatform::instagram});
    EXPECT_TRUE(sheet->platformToggle(TeamPlatform::instagram)->isChecked());

    post.platforms = {TeamPlatform::instagram, TeamPlatform::tiktok};
    post.editedAssets.clear();
    // 1234 files reach the thousands separator, which German writes as a dot: 1.234.
    for (int i = 0; i < 1234; ++i)
        post.editedAssets.append(QStringLiteral("e%1.jpg").arg(i));
    team->replace(post);
    EXPECT_TRUE(sheet->materialLabel()->text().endsWith("(1.234 Dateien)"));
    EXPECT_EQ(sheet->subtitleLabel()->text(), "Instagram, TikTok · Reel · Sommerkampagne");
    // The fields were loaded once, at showing.
    EXPECT_EQ(sheet->platforms(), QList<TeamPlatform>{TeamPlatform::instagram});

    post.platforms = {TeamPlatform::tiktok};
    team->replace(post);
    sheet = open(post);
    EXPECT_EQ(sheet->platforms(), QList<TeamPlatform>{TeamPlatform::tiktok});
    EXPECT_FALSE(sheet->platformToggle(TeamPlatform::instagram)->isChecked());

    // Hours from 6 to 23 are taken as stored. The values just outside, 5 and 24, and a missing
    // setting give 19, so the pairs 5 and 6 and 23 and 24 pin both ends of the range.
    const struct {
        std::optional<qint64> stored;
        int hour;
    } hours[] = {{std::nullopt, 19}, {5, 19}, {24, 19}, {6, 6}, {23, 23}};
    for (const auto& h : hours) {
        if (h.stored)
            defaults().setInteger(WorkflowStore::homeHourKey(), *h.stored);
        else
            defaults().remove(WorkflowStore::homeHourKey());
        // Built and asked without being shown, so the hour has to be ready when the constructor
        // returns.
        EXPECT_EQ(TeamPostSheet(model->contentPlanFaces(), connection, post.id).scheduleHour(), h.hour);
    }

    // A post the state no longer holds.
    team->setProject({anna}, {});
    // The sheet stays open when its post disappears and shows a view that says so. The next check
    // shows that the footer still passes on the service's message in that state.
    EXPECT_TRUE(sheet->notFoundView()->isVisibleTo(sheet.get()));
    team->setMessage(QStringLiteral("Das Konto ist nicht angemeldet."));
    EXPECT_EQ(sheet->footerLabel()->text(), "Das Konto ist nicht angemeldet.");
}

// Follows one post through three ways of having an assignee: chosen by chip, stored but no longer
// a member, and chosen together with a due date. The checks on updates tell a button that is
// enabled but does nothing from one that changes the post.
TEST_F(TeamPostSheetTest, ChipsChooseTheAssigneeAndAssigningNeedsAMember)
{
    TeamPost post = sheetPost(TeamPostStatus::shared);
    post.activity = {{QStringLiteral("anna@x.de"), sheetNow.addDays(-2), QStringLiteral("Freigegeben mit 1 Datei")},
                     {QStringLiteral("weg@x.de"), sheetNow.addDays(-1), QStringLiteral("Stand: zugewiesen")}};
    team->setProject({anna, ich}, {post});
    auto sheet = open(post);
    ASSERT_EQ(sheet->memberChips().size(), 2);
    EXPECT_EQ(sheet->memberChips()[1]->text(), "ich@x.de");
    // Newest first; someone who left shows the stored address.
    EXPECT_EQ(sheet->historyLines(),
              (QStringList{GermanDate::dateTime(sheetNow.addDays(-1)) + " | weg@x.de | Stand: zugewiesen",
                           GermanDate::dateTime(sheetNow.addDays(-2)) + " | Anna | Freigegeben mit 1 Datei"}));

    QTest::mouseClick(sheet->memberChips()[0], Qt::LeftButton);
    EXPECT_EQ(sheet->assignee(), "anna@x.de");
    EXPECT_TRUE(sheet->memberChips()[0]->isChecked());
    EXPECT_TRUE(sheet->stepButton("Zuweisen")->isEnabled());
    // A second click on the chosen chip takes the choice back, and with nobody chosen the assign
    // button is disabled again.
    QTest::mouseClick(sheet->memberChips()[0], Qt::LeftButton);
    EXPECT_EQ(sheet->assignee(), std::nullopt);
    EXPECT_FALSE(sheet->stepButton("Zuweisen")->isEnabled());

    // A stored assignee who left the project: no chip, yet "Zuweisen" is
    // enabled and does nothing.
    post.assignee = QStringLiteral("weg@x.de");
    team->replace(post);
    sheet = open(post);
    for (QAbstractButton* chip : sheet->memberChips())
        EXPECT_FALSE(chip->isChecked());
    ASSERT_TRUE(sheet->stepButton("Zuweisen")->isEnabled());
    sheet->stepButton("Zuweisen")->click();
    // The address is stored in the post but belongs to no member, so there is nobody to hand to
    // the change. The sheet stops before it calls updatePost(), and it must not stay busy for a
    // run that was never started.
    EXPECT_EQ(team->updates, 0);
    EXPECT_FALSE(sheet->isBusy());

    // A member and a due date: one change, the post assigned with both.
    sheet->toggleAssignee(anna.email);
    const QDateTime due = sheetNow.addDays(3);
    sheet->setDue(due);
    sheet->stepButton("Zuweisen")->click();
    // SheetTeam applies the change inside the click, so the saved post can be checked at once. The
    // sheet's busy flag is checked after the events have run, since the end of the future may
    // reach it through the event loop.
    ASSERT_EQ(team->saved.size(), 1);
    EXPECT_EQ(team->saved.front().status, TeamPostStatus::assigned);
    EXPECT_EQ(team->saved.front().assignee, "anna@x.de");
    EXPECT_EQ(team->saved.front().due, due);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_TRUE(sheet->isNextStep("Holen"));
}

// Plans, plans again, then confirms. The clicks below choose TikTok before Instagram, yet the
// stored list has Instagram first: the order comes from the platforms themselves and not from the
// order of clicking.
TEST_F(TeamPostSheetTest, PlanningStoresPlatformsInTheirOrderAndConfirmingSaysWhyNot)
{
    TeamPost post = sheetPost(TeamPostStatus::edited);
    team->setProject({anna, ich}, {post});
    auto sheet = open(post);
    const QDateTime when = sheetNow.addDays(2);
    sheet->setScheduled(when);
    // TikTok first, then Instagram (on from the start: off and on again).
    sheet->platformToggle(TeamPlatform::instagram)->click();
    sheet->platformToggle(TeamPlatform::tiktok)->click();
    sheet->platformToggle(TeamPlatform::instagram)->click();
    sheet->captionEditor()->setPlainText(QStringLiteral("Sonne!"));
    sheet->stepButton("Planen")->click();
    // The last saved post is the one checked, and the number of saves is left open, because the
    // caption typed just before may be stored by a change of its own.
    ASSERT_FALSE(team->saved.isEmpty());
    EXPECT_EQ(team->saved.back().platforms, (QList<TeamPlatform>{TeamPlatform::instagram, TeamPlatform::tiktok}));
    EXPECT_EQ(team->saved.back().status, TeamPostStatus::scheduled);
    EXPECT_EQ(team->saved.back().scheduled, when);
    EXPECT_EQ(team->saved.back().caption, "Sonne!");
    QCoreApplication::processEvents();

    // Planned again: the date moves, the post stays planned.
    ASSERT_TRUE(sheet->stepButton("Neu planen"));
    sheet->setScheduled(when.addDays(1));
    sheet->stepButton("Neu planen")->click();
    EXPECT_EQ(team->stored(post.id)->status, TeamPostStatus::scheduled);
    EXPECT_EQ(team->stored(post.id)->scheduled, when.addDays(1));

    // Confirming an edited post without platforms fails and changes nothing.
    TeamPost bare = sheetPost(TeamPostStatus::edited);
    team->setProject({anna, ich}, {bare});
    sheet = open(bare);
    // The sheet shows Instagram as switched on for a post without platforms, but that is a preset
    // in the fields and not stored. Confirming goes by the stored post, so it fails with
    // noPlatform, the copy is dropped and the number of saved posts stays where it was.
    const int before = team->saved.size();
    sheet->confirmButton()->click();
    EXPECT_EQ(team->saved.size(), before);
    EXPECT_EQ(team->stored(bare.id)->status, TeamPostStatus::edited);
    EXPECT_EQ(sheet->footerLabel()->text(), kelvast::team::TeamError::noPlatform().message());

    // With its platform it is planned for now and published by hand.
    bare.platforms = {TeamPlatform::tiktok};
    team->replace(bare);
    QCoreApplication::processEvents();
    sheet->confirmButton()->click();
    EXPECT_EQ(team->stored(bare.id)->status, TeamPostStatus::published);
    EXPECT_EQ(team->stored(bare.id)->activity.back().what, "Veröffentlicht über Hand");
}

// Four situations in which the caption could be written too often or not at all: opening the
// sheet, typing with short pauses, typing back to the stored text and closing before the delay is
// over. updates goes 0, 1, 1, 2 across them.
TEST_F(TeamPostSheetTest, TheCaptionSavesOnceAfterTypingPausesAndNeverWritesBackTheLoadedText)
{
    TeamPost post = sheetPost(TeamPostStatus::inEdit);
    post.caption = QStringLiteral("Alt");
    team->setProject({anna, ich}, {post});
    auto sheet = open(post);
    EXPECT_EQ(sheet->caption(), "Alt");
    QCoreApplication::processEvents();
    EXPECT_EQ(team->updates, 0);

    QElapsedTimer clock;
    sheet->captionEditor()->setFocus();
    sheet->captionEditor()->moveCursor(QTextCursor::End);
    // Four keys with pauses of 90 ms, then the fifth with the clock started just before it. If the
    // delay ran from the first key, the save would come too early by the time those four keys
    // took; the 60 ms taken off below allow for timer tolerance.
    QTest::keyClicks(sheet->captionEditor(), QStringLiteral("1234"), Qt::NoModifier, 90);
    clock.start();
    QTest::keyClick(sheet->captionEditor(), Qt::Key_5);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return team->updates > 0; }));
    EXPECT_GE(clock.elapsed(), TeamPostSheet::captionDelayMs - 60);
    // Time for a second save to show itself if one of the earlier keys had left a timer running.
    QTest::qWait(150);
    EXPECT_EQ(team->updates, 1);
    EXPECT_EQ(team->stored(post.id)->caption, "Alt12345");

    // Typed back to the stored text: nothing to save.
    sheet->captionEditor()->setPlainText(QStringLiteral("x"));
    sheet->captionEditor()->setPlainText(QStringLiteral("Alt12345"));
    QTest::qWait(TeamPostSheet::captionDelayMs + 150);
    EXPECT_EQ(team->updates, 1);

    // Closed right after typing: the text is saved at the close, once.
    sheet->captionEditor()->setPlainText(QStringLiteral("Neu"));
    sheet->accept();
    // No waiting between accept() and this check: closing has to save at once. The wait after the
    // sheet is destroyed then shows that the delayed save does not follow as a second one.
    EXPECT_EQ(team->updates, 2);
    EXPECT_EQ(team->stored(post.id)->caption, "Neu");
    sheet.reset();
    QTest::qWait(TeamPostSheet::captionDelayMs + 100);
    EXPECT_EQ(team->updates, 2);
}

TEST_F(TeamPostSheetTest, UploadTakesThePostAsItStoodWhenTheDialogClosedAndRunsOutliveTheSheet)
{
    TeamPost post = sheetPost(TeamPostStatus::inEdit);
    team->setProject({anna, ich}, {post});
    auto sheet = open(post);
    // The fixture's chooser returns no file, so neither the uploading state nor the service may be
    // touched.
    sheet->uploadButton()->click();
    EXPECT_FALSE(sheet->isUploading());
    EXPECT_TRUE(team->uploaded.isEmpty());

    // While the dialog is open, the post changes elsewhere.
    TeamPost moved = post;
    moved.caption = QStringLiteral("von Anna");
    // The chooser replaces the post before it returns, as if Anna's caption had arrived while the
    // dialog was open. The upload has to carry her caption, so the sheet must read the post after
    // the dialog and not before it.
    sheet->setFileChooser([&](QWidget*) {
        team->replace(moved);
        return std::optional<QString>(QStringLiteral("/tmp/final.mp4"));
    });
    sheet->uploadButton()->click();
    EXPECT_TRUE(sheet->isUploading());
    EXPECT_EQ(sheet->uploadButton()->text(), "Lädt hoch …");
    EXPECT_FALSE(sheet->uploadButton()->isEnabled());
    // Uploading has its own flag beside the busy one, so the other steps stay usable while a long
    // file goes up.
    EXPECT_FALSE(sheet->isBusy());
    ASSERT_EQ(team->uploaded.size(), 1);
    EXPECT_EQ(team->uploaded.front().first, "/tmp/final.mp4");
    EXPECT_EQ(team->uploaded.front().second.caption, "von Anna");
    team->finishNext();
    EXPECT_FALSE(sheet->isUploading());
    EXPECT_EQ(sheet->footerLabel()->text(), "hochladen /tmp/final.mp4 fertig");

    // The one busy flag, cleared by the first run that ends.
    sheet->stepButton("Holen")->click();
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_FALSE(sheet->stepButton("Holen")->isEnabled());
    EXPECT_TRUE(sheet->stepButton("Als bearbeitet markieren")->isEnabled());
    // Progress is kept per post id. While there is an entry for this post the footer shows it; it
    // is removed before the run ends so that the footer is free for the message.
    team->setProgress({{post.id, QStringLiteral("Hole: 1 von 3")}});
    EXPECT_EQ(sheet->footerLabel()->text(), "Hole: 1 von 3");
    team->setProgress({});
    team->finishNext();
    EXPECT_FALSE(sheet->isBusy());

    // Closed while publishing runs: the run still ends in the service.
    TeamPost planned = sheetPost(TeamPostStatus::scheduled);
    planned.platforms = {TeamPlatform::instagram};
    planned.scheduled = sheetNow;
    team->setProject({anna, ich}, {planned});
    sheet = open(planned);
    sheet->stepButton("Jetzt in Edits posten")->click();
    EXPECT_TRUE(sheet->isBusy());
    sheet->accept();
    sheet.reset();
    // The sheet is already destroyed when its run finishes. The end of the future must therefore
    // not reach into the sheet, while the service still leaves its message.
    team->finishNext();
    EXPECT_EQ(team->message(), "posten Sommer-Reel fertig");
}

// ---- the real service over a fake Graph ---------------------------------------------

class TeamPostSheetGraphTest : public KeychainAppTest {};

// The same steps with nothing replaced in the team service. Success is read from the post files in
// the fake Graph, and the sheet is checked after that, because the file is written before the
// sheet has heard of it.
TEST_F(TeamPostSheetGraphTest, TheSheetAssignsPlansAndSavesTheCaptionIntoTheStoredPost)
{
    kelvast::test::FakeGraph graph;
    graph.setIntercept(
        [](const kelvast::test::FakeGraph::Request& request) -> std::optional<kelvast::test::FakeGraph::Answer> {
            // A search from position 0 that must match at 0, which means the target starts with
            // this text. Other requests get no answer here and fall through to the fake's own
            // handling.
            if (request.target.rfind("/me?", 0) == 0)
                return kelvast::test::FakeGraph::Answer::json(200, R"({"displayName":"Ich","mail":"ich@privat.de"})");
            return std::nullopt;
        });
    registerTestFonts();
    const kelvast::team::ProjectLayout layout(QStringLiteral("Team/Alpen"));
    const TeamMember me(QStringLiteral("ich@privat.de"), QStringLiteral("Ich"), TeamRole::owner, MemberStatus::joined);
    const TeamMember lena(QStringLiteral("lena@privat.de"), QStringLiteral("Lena"), TeamRole::editor,
                          MemberStatus::joined);
    const TeamProject project(QUuid::createUuid(), QStringLiteral("Alpen"), std::nullopt, {me, lena});
    graph.addFile(layout.projectFile().toStdString(), kelvast::team::codec::encode(project).toStdString());
    const TeamPost shared = TeamPost::share(project.id, QStringLiteral("Gipfel"), kelvast::PostFormat::reel,
                                            {TeamPlatform::instagram}, {QStringLiteral("a.jpg")},
                                            QStringLiteral("Gipfel"), me.email, sheetNow, QString(), std::nullopt);
    graph.addFile(layout.postFile(shared.id).toStdString(), kelvast::team::codec::encode(shared).toStdString());
    TeamPost edited =
        TeamPost::share(project.id, QStringLiteral("Tal"), kelvast::PostFormat::single, {}, {QStringLiteral("b.jpg")},
                        QStringLiteral("Tal"), me.email, sheetNow, QString(), std::nullopt);
    // The edited post is made by the same operations a team would use, shared, assigned to Lena,
    // then given its result, so its status and history fit together. It has no platforms, which
    // matters when it is planned below.
    edited.assign(lena, std::nullopt, me.email, sheetNow);
    edited.recordEdited({QStringLiteral("b-final.jpg")}, lena.email, sheetNow);
    graph.addFile(layout.postFile(edited.id).toStdString(), kelvast::team::codec::encode(edited).toStdString());
    const TeamConnection connection{QUuid::createUuid(),
                                    QStringLiteral("default"),
                                    kelvast::DriveLocation::personal(),
                                    QStringLiteral("OneDrive"),
                                    layout.root(),
                                    QStringLiteral("Alpen"),
                                    std::nullopt};
    // The connection and the Graph address are written to the defaults before the services and the
    // model are built; the test hands them over in no other way.
    defaults().setData(QStringLiteral("teamConnections"), kelvast::team::encodeTeamConnections({connection}));
    defaults().setString(MakerServices::graphBaseKey(), graph.baseURL());
    // Reads the file anew at each call. A missing file gives a default post and not a failure, so
    // the lambda can be used inside waitFor() conditions.
    const auto storedPost = [&](const QUuid& id) {
        const auto item = graph.item(layout.postFile(id).toStdString());
        return item ? kelvast::team::codec::decode<TeamPost>(QByteArray::fromStdString(item->content)) : TeamPost();
    };

    GraphTeamServices services(graph);
    AppModel model(&services);
    TeamService& team = model.team();
    team.startPolling();
    // Both posts have to be loaded and the signed-in address known before a sheet opens: the first
    // history line checked below is written under the name that belongs to that address.
    ASSERT_TRUE(waitFor([&] {
        const auto state = team.state(connection);
        return state && state->refreshed && state->posts.size() == 2 && team.myEmail(connection);
    }));

    // Through the window's sheet table, as a post row asks for it.
    {
        TeamPostSheet sheet(model.contentPlanFaces(), connection, shared.id);
        sheet.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet.titleLabel()->text(), "Gipfel");
        ASSERT_EQ(sheet.memberChips().size(), 2);
        QTest::mouseClick(sheet.memberChips()[1], Qt::LeftButton);
        sheet.stepButton("Zuweisen")->click();
        ASSERT_TRUE(waitFor([&] { return storedPost(shared.id).status == TeamPostStatus::assigned; }));
        EXPECT_EQ(storedPost(shared.id).assignee, "lena@privat.de");
        ASSERT_TRUE(waitFor([&] { return !sheet.isBusy(); }));
        EXPECT_EQ(sheet.statusPill()->text(), "zugewiesen");
        // A line reads date, person, action. Taking the part from section 1 on drops the date,
        // which is not fixed here because this sheet is not given the test clock.
        EXPECT_EQ(sheet.historyLines().front().section(" | ", 1), "Ich | Zugewiesen an Lena");

        sheet.captionEditor()->setPlainText(QStringLiteral("Oben angekommen"));
        // No step button is pressed, so the caption can reach the file through the autosave alone.
        ASSERT_TRUE(waitFor([&] { return storedPost(shared.id).caption == "Oben angekommen"; }));
        saveGrab(&sheet, QStringLiteral("team-post-sheet-graph"));
    }
    {
        TeamPostSheet sheet(model.contentPlanFaces(), connection, edited.id);
        sheet.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(sheet.isNextStep("Planen"));
        sheet.setScheduled(sheetNow.addDays(5));
        sheet.captionEditor()->setPlainText(QStringLiteral("Unten im Tal"));
        sheet.stepButton("Planen")->click();
        ASSERT_TRUE(waitFor([&] { return storedPost(edited.id).status == TeamPostStatus::scheduled; }));
        const TeamPost planned = storedPost(edited.id);
        EXPECT_EQ(planned.scheduled, sheetNow.addDays(5));
        // Stored without platforms, planned with Instagram: the sheet's preset becomes part of the
        // post once the user plans with it.
        EXPECT_EQ(planned.platforms, QList<TeamPlatform>{TeamPlatform::instagram});
        EXPECT_EQ(planned.caption, "Unten im Tal");
        ASSERT_TRUE(waitFor([&] { return sheet.stepButton("Neu planen") != nullptr; }));
    }
}

} // namespace quorvel::testing
