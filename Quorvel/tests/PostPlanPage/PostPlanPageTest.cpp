// The post plan page over the real assignment, brand and export services of
// a temporary library, with the publishing side faked (its calls logged) and
// a fixed "now": the brand choice and its picker, the modes and what
// outlives the page, the sheet of a requested post, the preparation on
// showing, the header's sentences and buttons (as tables over plain facts),
// the release, and the banner of new exports.

#include "Quorvel/PostPlanPage/PostPlanPage.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/KelvastApp/PostSheets.h"
#include "Quorvel/PostEditor/PostEditor.h"
#include "Quorvel/PostEditor/ReelSheet.h"
#include "Quorvel/PostPlanPage/NewExportsBanner.h"
#include "Quorvel/PostPlanPage/PostPlanHeader.h"
#include "Quorvel/PostViews/PostCard.h"
#include "Quorvel/PostViews/PostGridView.h"
#include "Quorvel/PostViews/PostPlanList.h"
#include "Quorvel/PostViews/PostWeekView.h"
#include "Quorvel/PublishService/PublishService.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "platform/Clipboard.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPromise>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::ExportRef;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;
using kelvast::testing::waitFor;
using PlanAccess = kelvast::publish::PublishAccess;
using PlanAction = PostPlanPage::Action;

/// Wednesday 18 November 2026, 10:00 UTC (11:00 in Berlin).
const QDateTime planNow = QDateTime(QDate(2026, 11, 18), QTime(10, 0), QTimeZone::utc());

// Builds a value only; nothing reaches the library until it goes through store(). The post is
// planned for Instagram and holds one page with one item, created three days before planNow.
// Without a file the title names it: "Ufer" becomes "Ufer.jpg" with the hash "hash-Ufer.jpg". The
// result of RelativePath::make is dereferenced unchecked, so a title or file passed here has to be
// a valid relative path. Two posts over the same file would share their content hash.
Assignment planPost(const QUuid& brand, const QString& title, const QDateTime& at,
                    AssignmentFormat format = AssignmentFormat::photo, const QString& file = {})
{
    Assignment made(QUuid::createUuid(), title, format, planNow.addDays(-3));
    made.platform = kelvast::tasks::Platform::instagram;
    made.brandID = brand;
    made.status = AssignmentStatus::planned;
    made.postAt = at;
    const QString name = file.isEmpty() ? title + QStringLiteral(".jpg") : file;
    made.postPages = {PostPage({PostItem{ExportRef{QStringLiteral("library"), *kelvast::RelativePath::make(name),
                                                   QStringLiteral("hash-") + name},
                                         {}}},
                               PostLayoutKind::fill)};
    return made;
}

// For the table tests over plain facts: the brand exists only as this value, with a fresh id and
// no service behind it. An empty handle is left unset instead of being stored as an empty one.
// Tests with a page use makeBrand() instead.
BrandProfile planBrand(const QString& name, const QString& handle = {})
{
    BrandProfile brand(QUuid::createUuid(), name, planNow.addDays(-30));
    brand.timeZoneID = QStringLiteral("Europe/Berlin");
    if (!handle.isEmpty())
        brand.setHandle(handle, kelvast::tasks::Platform::instagram);
    return brand;
}

// Without an expiry the connection carries nullopt, which the tables treat as still valid.
PlanAccess::Connection planConnection(const QUuid& brand, const QString& user,
                                      std::optional<QDateTime> expires = std::nullopt)
{
    return PlanAccess::Connection{brand, user, QStringLiteral("ig"), expires};
}

/// The publishing side as the page sees it: every call logged, the access
/// set by the test, refreshes and releases answered when the test says.
struct PlanPublishingFake {
    // The tests compare this log in order, so a call that moves fails them just as a missing one
    // does. Reading the access and releasing posts leave no entry here; releases go to their own
    // list below.
    QStringList calls;
    // nullopt stands for an access not known yet, which differs from a known access that forbids
    // posting.
    std::optional<PlanAccess> access;
    // One inner list per release call, with the ids in the order the page sent them.
    QList<QList<QUuid>> released;
    // The problem lines the next release answers with; empty means that every post went through.
    QStringList releaseAnswer;
    /// Set: the next refresh waits for it.
    std::shared_ptr<QPromise<void>> heldRefresh;

    // The functions capture this fake by pointer, so it has to outlive the page that holds them.
    // They also read its fields at the time of the call: a test may change access or releaseAnswer
    // after the page is made, and the next call sees the new value.
    PostPlanPublishing functions()
    {
        PostPlanPublishing made;
        // Logged in UTC so that the entry does not depend on the zone of the machine: planNow
        // gives "startPosting 2026-11-18T10:00:00Z".
        made.startPosting = [this](const QDateTime& at) {
            calls << QStringLiteral("startPosting ") + at.toUTC().toString(Qt::ISODate);
        };
        made.refreshAccess = [this] {
            calls << QStringLiteral("refreshAccess");
            // A held refresh is started but not finished, so the caller's continuation stays
            // pending until the test calls finish() on the promise. A test has to drop the promise
            // before the page refreshes again, or that call would start the same one a second
            // time.
            if (heldRefresh) {
                heldRefresh->start();
                return heldRefresh->future();
            }
            return QtFuture::makeReadyFuture();
        };
        made.access = [this] { return access; };
        made.syncJobStates = [this] {
            calls << QStringLiteral("syncJobStates");
            return QtFuture::makeReadyFuture();
        };
        made.resumeUploads = [this] {
            calls << QStringLiteral("resumeUploads");
            return QtFuture::makeReadyFuture();
        };
        // The answer is copied into a finished future at the call, so changing releaseAnswer later
        // affects the next release only.
        made.releasePosts = [this](const QList<QUuid>& ids) {
            released << ids;
            return QtFuture::makeReadyFuture(releaseAnswer);
        };
        return made;
    }
};

// Gives each test a fresh library, a watched export folder and a model rebuilt over both. Pages
// are made over this model and the fake by raw pointer, which is why the tests keep them in
// locals: those are gone before the fixture is torn down.
class PostPlanPageTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // First, because the lines below already use the services, the defaults and the model of
        // the base.
        SidebarModelTest::SetUp();
        registerTestFonts();
        library = tempPath(QStringLiteral("Bibliothek"));
        exports = tempPath(QStringLiteral("Exporte"));
        QDir().mkpath(library);
        QDir().mkpath(exports);
        // The export watch reads its folders and its ledger when the model
        // is made; the ledger lies in the run's support folder, where an
        // earlier test of this program may have left one.
        defaults().setArray(ExportWatchStore::foldersKey(), {exports});
        // The old model goes before the ledger files do, and the new one is made after both: it
        // then reads the folder list set above and finds no ledger. Made any earlier, it could
        // start with exports of a previous test.
        model.reset();
        forgetLedger();
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        model->assignments().setLibrary(library);
        // Reading the library is asynchronous, and store() writes into the solo scope, so the
        // scope has to be there first. A failed ASSERT in SetUp makes gtest skip the test body.
        ASSERT_TRUE(waitFor([this] { return model->assignments().readScopes().contains(AssignmentScope::solo()); }));
        model->brands().useLibrary(library);
        EXPECT_EQ(futureError(model->brands().reload()), std::nullopt);
    }
    void TearDown() override
    {
        // The setting is global to the program and one test turns it on. Resetting it here also
        // covers a test that ended early at an ASSERT.
        ReduceMotion::setOn(false);
        SidebarModelTest::TearDown();
        forgetLedger();
    }
    // Removing a file that does not exist just returns false, and the result is ignored, so this
    // also works on the first run, when there is no ledger.
    static void forgetLedger()
    {
        QFile::remove(ExportWatchStore::ledgerFile());
        QFile::remove(ExportWatchStore::seenFile());
    }

    // Goes through the real service: create, then set the handle as a separate change, then wait
    // until the model can look the brand up by its id. Only then is the id returned, so a caller
    // can store posts for it at once. Unlike planBrand() it sets no time zone.
    QUuid makeBrand(const QString& name, const QString& handle = {})
    {
        QFuture<std::optional<BrandProfile>> made = model->brands().createBrand(name);
        EXPECT_EQ(futureError(made), std::nullopt);
        const QUuid id = made.result()->id;
        if (!handle.isEmpty())
            changeBrand(id, [handle](BrandProfile& b) { b.setHandle(handle, kelvast::tasks::Platform::instagram); });
        EXPECT_TRUE(waitFor([this, id] { return model->brands().brand(id).has_value(); }));
        return id;
    }
    // Returns when the service has finished the update. A page may hear of it later, so tests that
    // look at the page after this call use waitFor.
    void changeBrand(const QUuid& id, std::function<void(BrandProfile&)> change)
    {
        EXPECT_EQ(futureError(model->brands().updateBrand(id, std::move(change))), std::nullopt);
    }
    // Hands back the value it was given, not one read from the library, so that a test can create
    // and keep a post in one line. Its id is the one the page reports later.
    Assignment store(const Assignment& post)
    {
        EXPECT_EQ(futureError(model->assignments().create(post, AssignmentScope::solo())), std::nullopt);
        return post;
    }
    /// An exported image in the watched folder, in the ledger.
    void exportImage(const QString& name, const QString& digest = {})
    {
        // The file is written and closed before it is recorded, so the ledger entry points at a
        // complete file. The bytes are the same in each file and are no real picture; what tells
        // the exports apart is the digest, which comes from the name: "see-01.jpg" gets
        // "digest-see-01.jpg".
        const QString path = exports + QStringLiteral("/") + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        file.close();
        ExportWatchStore::ExportFacts facts;
        facts.digest = digest.isEmpty() ? QStringLiteral("digest-") + name : digest;
        model->exportWatch().record(path, facts, std::nullopt, std::nullopt);
    }
    // The page is returned hidden. Its preparation starts with show(), so a test can still set the
    // fake's access or hold its refresh in between. The clock is a function that answers planNow
    // each time, which keeps weeks and due times stable.
    std::unique_ptr<PostPlanPage> makePage(PostPlanPage::SheetOpener opener = &openPostSheet)
    {
        auto page = std::make_unique<PostPlanPage>(
            model->contentPlanFaces(), &model->brands(), &model->postPublishing(), &model->postPublishing(),
            &model->postExports(), std::move(opener), [] { return planNow; }, fake.functions());
        page->resize(1200, 900);
        return page;
    }

    QUndoStack undo;
    QString library;
    QString exports;
    PlanPublishingFake fake;
};

// --- Brand choice -----------------------------------------------------------

TEST_F(PostPlanPageTest, TheShownBrandIsTheChoiceWhileActiveElseTheFirstWithAHandleElseTheFirst)
{
    // Neither brand has a handle yet, so the last fallback decides. "Alpen" comes first both by
    // creation and by name; the test does not settle which of the two orders counts.
    const QUuid first = makeBrand(QStringLiteral("Alpen"));
    const QUuid second = makeBrand(QStringLiteral("Bergsee"));
    auto page = makePage();
    page->show();
    ASSERT_TRUE(page->brand());
    EXPECT_EQ(page->brand()->id, first);
    // Two brands: the picker, with no row marked while nothing was chosen.
    ASSERT_NE(page->brandPicker(), nullptr);
    EXPECT_FALSE(page->brandPicker()->isHidden());
    EXPECT_EQ(page->brandPicker()->accessibleName(), QStringLiteral("Marke"));
    EXPECT_EQ(page->brandPicker()->count(), 2);
    // The picker marks the user's choice, not the brand shown: a brand is on the page, yet no row
    // is current.
    EXPECT_EQ(page->brandPicker()->currentIndex(), -1);

    // Only the second has a handle: it is shown.
    changeBrand(second,
                [](BrandProfile& b) { b.setHandle(QStringLiteral("bergsee"), kelvast::tasks::Platform::instagram); });
    // The page hears of the change through the model, so the new brand is waited for. The picker
    // still marks nothing afterwards, since a fallback is not a choice.
    ASSERT_TRUE(waitFor([&] { return page->brand() && page->brand()->id == second; }));
    EXPECT_EQ(page->brandPicker()->currentIndex(), -1);

    // The user picks the first.
    page->brandPicker()->activated(0);
    // Qt emits activated for a pick by the user and not for setCurrentIndex, so the test emits it
    // by hand. "Alpen" has no handle while "Bergsee" has one, which shows that a choice ranks
    // above the handle rule.
    ASSERT_EQ(page->brandID(), first);
    EXPECT_EQ(page->brand()->id, first);
    EXPECT_EQ(page->brandPicker()->currentIndex(), 0);
    ASSERT_NE(page->week(), nullptr);
    EXPECT_EQ(page->week()->brand().id, first);

    // Archived: the page falls back silently; the choice is kept.
    changeBrand(first, [](BrandProfile& b) { b.archived = true; });
    ASSERT_TRUE(waitFor([&] { return page->brand() && page->brand()->id == second; }));
    // The two getters part here: brandID() is the stored choice, still "Alpen", while brand() is
    // the one resolved for display, now "Bergsee". Code that acts on what the user sees needs
    // brand().
    EXPECT_EQ(page->brandID(), first);
    EXPECT_TRUE(page->messageLines().isEmpty());
    // One active brand left: no picker.
    EXPECT_TRUE(page->brandPicker()->isHidden());
    EXPECT_EQ(page->week()->brand().id, second);
}

// Runs from the empty library to the first brand with the same page open, so it also checks that
// the placeholder gives way without a rebuild of the page.
TEST_F(PostPlanPageTest, WithoutABrandThePageSaysSoAndOffersNoButton)
{
    auto page = makePage();
    page->show();
    ASSERT_NE(page->noBrand(), nullptr);
    EXPECT_EQ(page->noBrand()->titleLabel()->text(), QStringLiteral("Noch keine Marke"));
    EXPECT_EQ(page->week(), nullptr);
    EXPECT_TRUE(page->actionButton()->isHidden());
    // Either a picker that was not built or a hidden one will do; the test leaves that open to the
    // page.
    EXPECT_TRUE(!page->brandPicker() || page->brandPicker()->isHidden());
    EXPECT_EQ(page->planSummary(), QString());
    EXPECT_EQ(page->postingStatus(), QString());
    // The mode switch is there all the same.
    ASSERT_NE(page->viewSwitch(), nullptr);
    // The order matters beyond the wording: the switch speaks in indexes, so 0 is the week, 1 the
    // grid and 2 the list.
    EXPECT_EQ(page->viewSwitch()->labels(), (QStringList{"Woche", "Raster", "Liste"}));
    EXPECT_EQ(page->viewSwitch()->accessibleName(), QStringLiteral("Ansicht"));
    saveGrab(page.get(), QStringLiteral("post-plan-page-no-brand"));
    // A brand arrives: the page shows its plan.
    makeBrand(QStringLiteral("Nordlicht"));
    // The placeholder is gone once the week view exists, so noBrand() returns null, not a hidden
    // widget.
    ASSERT_TRUE(waitFor([&] { return page->week() != nullptr; }));
    EXPECT_EQ(page->noBrand(), nullptr);
}

// --- Modes ------------------------------------------------------------------

TEST_F(PostPlanPageTest, OnlyTheModeOutlivesThePage)
{
    // Each page lives in its own block. The first is destroyed before the second is made, so
    // whatever the second knows must come from the stored defaults.
    makeBrand(QStringLiteral("Nordlicht"));
    {
        auto page = makePage();
        page->show();
        EXPECT_EQ(page->mode(), PostPlanMode::week);
        EXPECT_EQ(page->column()->maximumWidth(), PostPlanPage::weekWidth);
        ASSERT_NE(page->navigator(), nullptr);
        // The stepper sits inside the week item of the header, an item that outlives it when the
        // mode changes.
        EXPECT_EQ(page->navigator()->parentWidget(), page->weekItem());
        // The week stepper moves the shown week; it survives mode switches.
        page->navigator()->forwardButton()->click();
        // The offset counts weeks from the current one: 0 holds 18 November, 1 holds 25 November.
        // The page and its week view have to agree on it.
        EXPECT_EQ(page->weekOffset(), 1);
        EXPECT_EQ(page->week()->weekOffset(), 1);
        // Index 1 is the grid. The signal is emitted directly, as the switch would on a click.
        page->viewSwitch()->selectionRequested(1);
        EXPECT_EQ(page->mode(), PostPlanMode::grid);
        ASSERT_NE(page->grid(), nullptr);
        // The view of the mode left behind is taken down, so its getter returns null. Callers have
        // to check the getter for the current mode.
        EXPECT_EQ(page->week(), nullptr);
        // Grid: the "woche" item stays, empty; the content narrows.
        EXPECT_NE(page->weekItem(), nullptr);
        EXPECT_EQ(page->navigator(), nullptr);
        // Searching the children as well proves that the stepper really left the item and that the
        // page did not merely forget its pointer.
        EXPECT_EQ(page->weekItem()->findChild<PostWeekNavigator*>(), nullptr);
        EXPECT_EQ(page->column()->maximumWidth(), PostPlanPage::narrowWidth);
        EXPECT_EQ(page->planSummary(), QStringLiteral("So sieht das Profil aus."));
        page->setMode(PostPlanMode::list);
        ASSERT_NE(page->list(), nullptr);
        EXPECT_EQ(page->column()->maximumWidth(), PostPlanPage::narrowWidth);
        page->setMode(PostPlanMode::week);
        ASSERT_NE(page->week(), nullptr);
        // The first week view was gone in grid mode, so this is a new one. It can show week 1 only
        // because the page itself holds the offset and hands it on.
        EXPECT_EQ(page->week()->weekOffset(), 1);
        EXPECT_EQ(page->navigator()->weekOffset(), 1);
        // Ends in the grid on purpose: the week is also the default, so a stored week could not be
        // told from nothing stored.
        page->setMode(PostPlanMode::grid);
    }
    EXPECT_EQ(defaults().string(QStringLiteral("postPlanView")), QStringLiteral("grid"));
    {
        // A rebuild: grid again, the current week.
        auto page = makePage();
        page->show();
        EXPECT_EQ(page->mode(), PostPlanMode::grid);
        EXPECT_EQ(page->viewSwitch()->selection(), 1);
        // The offset went back from 1 to 0 although the mode was kept: it lives in the page, not
        // in the defaults.
        EXPECT_EQ(page->weekOffset(), 0);
        EXPECT_NE(page->grid(), nullptr);
    }
    // An unknown stored value reads as the week.
    defaults().setString(QStringLiteral("postPlanView"), QStringLiteral("kalender"));
    auto page = makePage();
    EXPECT_EQ(page->mode(), PostPlanMode::week);
    EXPECT_EQ(PostPlanModes::fromString(QStringLiteral("list")), PostPlanMode::list);
    // The stored words are not the labels of the switch. "list" is read, the label "Woche" is not,
    // and the page turns such a nullopt into the week.
    EXPECT_EQ(PostPlanModes::fromString(QStringLiteral("Woche")), std::nullopt);
}

// --- The sheet ----------------------------------------------------------------

TEST_F(PostPlanPageTest, ARequestedPostSwitchesToItsBrandAndOpensItsSheetOnce)
{
    // Without handles the page starts on "Alpen", while both posts belong to "Bergsee", so a
    // request for either has to change the brand.
    const QUuid first = makeBrand(QStringLiteral("Alpen"));
    const QUuid second = makeBrand(QStringLiteral("Bergsee"));
    const Assignment photo = store(planPost(second, QStringLiteral("Ufer"), planNow.addDays(1)));
    const Assignment reel = store(planPost(second, QStringLiteral("Steg"), planNow.addDays(2), AssignmentFormat::reel,
                                           QStringLiteral("steg.mov")));
    QList<QUuid> opened;
    // Wraps the real opener, so the test can count the openings and still gets the real sheet to
    // inspect. The lambda refers to the list above, which is declared before the page and
    // therefore outlives it.
    PostPlanPage::SheetOpener counting = [&opened](const ContentPlanFaces& m, BrandsModel* brands,
                                                   PostPublishingModel* publishing, PostExportsModel* exports,
                                                   const PostEditorID& post, QWidget* window) {
        opened << post.id;
        return openPostSheet(m, brands, publishing, exports, post, window);
    };
    auto page = makePage(counting);
    page->show();
    ASSERT_EQ(page->brand()->id, first);

    // Waits for the sheet and the open post to clear, so that the next request meets a closed
    // page. An ASSERT in here leaves only the lambda; the test body goes on after it.
    const auto closeSheet = [&] {
        ASSERT_NE(page->sheet(), nullptr);
        page->sheet()->reject();
        ASSERT_TRUE(waitFor([&] { return page->sheet() == nullptr && !page->openPost(); }));
    };

    // A notice asks for the photo post of the other brand.
    model->publish().setRequestedPost(photo.id);
    ASSERT_TRUE(waitFor([&] { return page->sheet() != nullptr; }));
    // The page takes the request off the model when it opens the sheet. Left in place, the same
    // request could open the sheet again after it is closed.
    EXPECT_EQ(model->publish().requestedPost(), std::nullopt);
    // The request sets the choice itself, as the picker would, and not just the brand shown.
    EXPECT_EQ(page->brandID(), second);
    EXPECT_EQ(page->brand()->id, second);
    EXPECT_EQ(page->openPost(), photo.id);
    EXPECT_NE(qobject_cast<PostEditor*>(page->sheet()), nullptr);
    // Window modal blocks the page's own window only and, unlike exec(), does not hold up the
    // test.
    EXPECT_EQ(page->sheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(opened, QList<QUuid>{photo.id});
    closeSheet();
    // Still one after closing: clearing the sheet did not bring the post up again.
    EXPECT_EQ(opened.size(), 1);

    // A reel opens the reel sheet.
    model->publish().setRequestedPost(reel.id);
    ASSERT_TRUE(waitFor([&] { return page->sheet() != nullptr; }));
    // The format of the post picks the sheet: the same opener gave a PostEditor for the photo and
    // gives a ReelSheet for the reel.
    EXPECT_NE(qobject_cast<ReelSheet*>(page->sheet()), nullptr);
    closeSheet();

    // An unknown id: the editor for it, the brand left as it is.
    page->setBrandID(first);
    // No stored post has this id, so there is no brand to switch to and no format to go by. The
    // page was put back on "Alpen" just before, so an unwanted switch would show.
    const QUuid unknown = QUuid::createUuid();
    model->publish().setRequestedPost(unknown);
    ASSERT_TRUE(waitFor([&] { return page->sheet() != nullptr; }));
    EXPECT_NE(qobject_cast<PostEditor*>(page->sheet()), nullptr);
    EXPECT_EQ(page->brandID(), first);
    EXPECT_EQ(opened.last(), unknown);
    closeSheet();
    // Three requests, three openings: the photo, the reel and the unknown id.
    EXPECT_EQ(opened.size(), 3);
}

// Covers the other way into a sheet, from inside a view: a card in the week, then a row in the
// list. The grid is only built and captured here, not clicked.
TEST_F(PostPlanPageTest, AModeViewOpensItsPostAndTheClosedSheetClearsIt)
{
    const QUuid brand = makeBrand(QStringLiteral("Nordlicht"), QStringLiteral("nordlicht"));
    const Assignment post = store(planPost(brand, QStringLiteral("Seeblick"), planNow.addDays(1)));
    auto page = makePage();
    page->show();
    ASSERT_NE(page->week(), nullptr);
    // The post is in the library, but the card appears only once the plan has reached the view, so
    // it is waited for before the click.
    ASSERT_TRUE(waitFor([&] { return page->week()->card(post.id) != nullptr; }));
    saveGrab(page.get(), QStringLiteral("post-plan-page-week"), QSize(1200, 900));
    page->week()->card(post.id)->click();
    ASSERT_TRUE(waitFor([&] { return qobject_cast<PostEditor*>(page->sheet()) != nullptr; }));
    EXPECT_EQ(page->openPost(), post.id);
    page->sheet()->reject();
    ASSERT_TRUE(waitFor([&] { return page->sheet() == nullptr; }));
    EXPECT_EQ(page->openPost(), std::nullopt);
    // The view keeps its own record of the open post, and it has to be cleared together with the
    // page's.
    EXPECT_EQ(page->week()->openPost(), std::nullopt);

    // The list row opens it too.
    page->setMode(PostPlanMode::list);
    ASSERT_NE(page->list(), nullptr);
    QList<PostRow*> rows;
    // The assignment inside the condition is intended: each poll fetches the rows afresh, so the
    // pointer clicked below comes from the last look and not from rows that were replaced
    // meanwhile.
    ASSERT_TRUE(waitFor([&] { return (rows = page->list()->findChildren<PostRow*>()).size() == 1; }));
    saveGrab(page.get(), QStringLiteral("post-plan-page-list"), QSize(1200, 900));
    QTest::mouseClick(rows.first(), Qt::LeftButton, {}, QPoint(200, 20));
    ASSERT_TRUE(waitFor([&] { return page->sheet() != nullptr; }));
    page->sheet()->reject();
    ASSERT_TRUE(waitFor([&] { return page->sheet() == nullptr; }));
    page->setMode(PostPlanMode::grid);
    ASSERT_NE(page->grid(), nullptr);
    saveGrab(page.get(), QStringLiteral("post-plan-page-grid"), QSize(1200, 900));
}

// --- On showing ---------------------------------------------------------------

TEST_F(PostPlanPageTest, ShowingStartsPostingWithABrandAndSyncsOnlyWhenTheAccessAllows)
{
    // Each row gives the state before showing and the full log expected after it. Three rules come
    // out: starting needs a brand, the refresh runs in any case, and the sync and the uploads need
    // an access that allows posting.
    struct Case {
        const char* name;
        bool brand;
        std::optional<PlanAccess> access;
        QStringList calls;
    };
    // Built the same way as the fake's log entry, so the two strings match exactly.
    const QString start = QStringLiteral("startPosting ") + planNow.toUTC().toString(Qt::ISODate);
    // The row without a brand has to stay first: a brand made for a later row remains in the
    // library for the rest of the test. In the second and third rows the log ends after the
    // refresh, because an unknown access counts like a refused one; being able to connect, the
    // last flag, is not enough.
    const QList<Case> cases = {
        {"no brand, allowed", false, PlanAccess{true, {}, false}, {"refreshAccess", "syncJobStates", "resumeUploads"}},
        {"brand, unknown access", true, std::nullopt, {start, "refreshAccess"}},
        {"brand, not allowed", true, PlanAccess{false, {}, true}, {start, "refreshAccess"}},
        {"brand, allowed",
         true,
         PlanAccess{true, {}, false},
         {start, "refreshAccess", "syncJobStates", "resumeUploads"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made once, for the first row that needs it; the rows after it find it active and reuse
        // it.
        if (c.brand && model->brands().activeBrands().isEmpty())
            makeBrand(QStringLiteral("Nordlicht"));
        fake.calls.clear();
        fake.access = c.access;
        auto page = makePage();
        page->show();
        // The steps are chained through futures, so the log is complete only when the preparation
        // has been counted. Comparing right after show() could catch it halfway.
        ASSERT_TRUE(waitFor([&] { return page->preparations() == 1; }));
        // Joined into one string, a mismatch prints both sequences in readable form, and order and
        // number are compared at once.
        EXPECT_EQ(fake.calls.join(QStringLiteral(" | ")).toStdString(),
                  c.calls.join(QStringLiteral(" | ")).toStdString());
    }
}

TEST_F(PostPlanPageTest, HidingThePageAbandonsItsPreparation)
{
    // The access allows posting, so the held refresh is all that stands between the two calls made
    // by show() and the two that would follow. Hiding the page in that gap has to stop the rest.
    makeBrand(QStringLiteral("Nordlicht"));
    fake.access = PlanAccess{true, {}, false};
    fake.heldRefresh = std::make_shared<QPromise<void>>();
    auto page = makePage();
    page->show();
    // Checked without waiting: starting and refreshing both happen within show() itself.
    ASSERT_EQ(fake.calls.size(), 2);
    page->hide();
    // Finished only after the hide. The other way round, the continuation could run for a page
    // still on screen and log the sync.
    fake.heldRefresh->finish();
    // The service's own continuation runs; nothing follows it.
    fake.heldRefresh.reset();
    bool settled = false;
    // That nothing happens cannot be waited for. So another continuation is sent to the same
    // context and awaited, and the remaining events are processed, which gives a leftover step of
    // the abandoned run its chance to log before the count is checked.
    QtFuture::makeReadyFuture().then(&model->publish(), [&settled] { settled = true; });
    ASSERT_TRUE(waitFor([&] { return settled; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.calls.size(), 2);
    // An abandoned run is not counted; only one that reached its end is.
    EXPECT_EQ(page->preparations(), 0);
    // Showing again prepares anew.
    page->show();
    ASSERT_TRUE(waitFor([&] { return page->preparations() == 1; }));
    // The first two entries belong to the abandoned run and are cut off. The second run repeats
    // them, so it starts from the beginning instead of resuming. The promise was dropped above, so
    // this refresh answers at once.
    EXPECT_EQ(fake.calls.mid(2), (QStringList{fake.calls[0], "refreshAccess", "syncJobStates", "resumeUploads"}));
}

// --- Header -----------------------------------------------------------------

TEST(PostPlanHeaderTest, TheSummaryFollowsTheModeTheWeekAndItsPosts)
{
    // Needs neither a page nor a library: planSummary() works from the facts it is given, so each
    // sentence can be checked from plain values.
    const BrandProfile brand = planBrand(QStringLiteral("Nordlicht"), QStringLiteral("nordlicht"));
    // Due since 09:00 UTC, an hour before planNow, and still in the current week.
    Assignment dueReel = planPost(brand.id, QStringLiteral("Steg"), planNow.addSecs(-3600), AssignmentFormat::reel,
                                  QStringLiteral("steg.mov"));
    // A release in the ready state makes this post count as released, so it does not wait for
    // approval.
    Assignment released = planPost(brand.id, QStringLiteral("Fertig"), planNow.addDays(1));
    released.release = kelvast::tasks::PostRelease{};
    released.release->state = kelvast::tasks::PostJobState::ready;
    const Assignment soon = planPost(brand.id, QStringLiteral("Bald"), planNow.addDays(1));
    const Assignment later = planPost(brand.id, QStringLiteral("Später"), planNow.addDays(2));
    // Wednesday 25 November: outside the current week but inside the 14 days of the list, so the
    // two modes count it differently.
    const Assignment nextWeek = planPost(brand.id, QStringLiteral("Nächste"), planNow.addDays(7));
    // 8 December, 20 days ahead and so beyond the 14 days of the list.
    const Assignment farAway = planPost(brand.id, QStringLiteral("Fern"), planNow.addDays(20));
    struct Case {
        const char* name;
        PostPlanMode mode;
        qint64 offset;
        QList<Assignment> posts;
        bool brand;
        QString summary;
    };
    // The list counts by days and the week by its offset. For the list, {soon, farAway} gives 1,
    // since 20 days is too far; {soon, nextWeek} gives 2. For the week at offset 1, the same pair
    // gives 1, because only 25 November falls into it. An empty week says "in dieser Woche" only
    // at offset 0. A due reel comes before the count of waiting posts, even though "Bald" is
    // waiting in the same row.
    const QList<Case> cases = {
        {"no brand", PostPlanMode::week, 0, {soon}, false, ""},
        {"grid", PostPlanMode::grid, 0, {soon}, true, "So sieht das Profil aus."},
        {"list, none", PostPlanMode::list, 0, {farAway}, true, "Noch nichts geplant."},
        {"list, one", PostPlanMode::list, 0, {soon, farAway}, true, "1 Post in 14 Tagen."},
        {"list, two", PostPlanMode::list, 0, {soon, nextWeek}, true, "2 Posts in 14 Tagen."},
        {"week, empty now", PostPlanMode::week, 0, {nextWeek}, true, "Nichts geplant in dieser Woche."},
        {"week, empty later", PostPlanMode::week, 2, {nextWeek}, true, "Nichts geplant."},
        {"week, one waits", PostPlanMode::week, 0, {soon}, true, "1 Post wartet auf Freigabe."},
        {"week, two wait", PostPlanMode::week, 0, {soon, later}, true, "2 Posts warten auf Freigabe."},
        {"week, next week", PostPlanMode::week, 1, {soon, nextWeek}, true, "1 Post wartet auf Freigabe."},
        {"week, all released", PostPlanMode::week, 0, {released}, true, "Alles freigegeben."},
        {"week, the due reel first", PostPlanMode::week, 0, {soon, dueReel}, true, "Reel „Steg“ ist bereit für Edits."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostPlanFacts facts;
        facts.mode = c.mode;
        facts.weekOffset = c.offset;
        facts.posts = c.posts;
        if (c.brand)
            facts.brand = brand;
        facts.now = planNow;
        EXPECT_EQ(PostPlanHeader::planSummary(facts), c.summary);
    }
}

TEST(PostPlanHeaderTest, ThePostingStatusTakesTheFirstRuleThatApplies)
{
    // Two brands with the same name but different ids and handles; the second one serves the
    // mismatch.
    const BrandProfile brand = planBrand(QStringLiteral("Nordlicht"), QStringLiteral("nordlicht"));
    const BrandProfile otherHandle = planBrand(QStringLiteral("Nordlicht"), QStringLiteral("anders"));
    // The connection always belongs to the user "nordlicht" and carries the id of the brand passed
    // in. With otherHandle it therefore fits by id but not by handle, which is what the mismatch
    // row needs.
    const auto connected = [&](const BrandProfile& b, std::optional<QDateTime> expires = std::nullopt) {
        return PlanAccess{true, {planConnection(b.id, QStringLiteral("nordlicht"), expires)}, true};
    };
    struct Case {
        const char* name;
        bool brand = true;
        BrandProfile shown;
        std::optional<PlanAccess> access;
        bool signedIn = true;
        std::optional<QString> message;
        QString status;
    };
    const QString closed = QStringLiteral("auch wenn der Rechner zu ist.");
    // The rows follow the rank of the rules. Without a brand there is no sentence; a message beats
    // a valid connection; an expired connection asks to connect again. Expiry includes the moment
    // itself: planNow counts as expired, one second later does not. The connected row is signed
    // out and still names the account, so the connection ranks above the sign-in. Only without a
    // connection do the sign-in and the access decide, and there an unknown access reads like a
    // refused one. The mismatch row takes its text from the service, so it checks the choice of
    // the rule and not the wording.
    const QList<Case> cases = {
        {"no brand", false, brand, connected(brand), true, {}, ""},
        {"connection message", true, brand, connected(brand), true, QStringLiteral("Instagram ist verbunden."),
         "Instagram ist verbunden."},
        {"expired exactly now",
         true,
         brand,
         connected(brand, planNow),
         true,
         {},
         "Die Verbindung zu @nordlicht ist abgelaufen. Verbinde Instagram neu."},
        {"expires later",
         true,
         brand,
         connected(brand, planNow.addSecs(1)),
         true,
         {},
         "Gepostet wird als @nordlicht, " + closed},
        {"connected", true, brand, connected(brand), false, {}, "Gepostet wird als @nordlicht, " + closed},
        {"mismatch",
         true,
         otherHandle,
         connected(otherHandle),
         true,
         {},
         *kelvast::publish::InstagramConnection::mismatch(QStringLiteral("anders"),
                                                          planConnection(otherHandle.id, QStringLiteral("nordlicht")))},
        {"signed in, can connect",
         true,
         brand,
         PlanAccess{false, {}, true},
         true,
         {},
         "Verbinde Instagram, dann postet Quorvel zur Uhrzeit, " + closed + " Planen geht auch so."},
        {"signed in, allowed",
         true,
         brand,
         PlanAccess{true, {}, false},
         true,
         {},
         "Nordlicht ist noch nicht mit Instagram verbunden."},
        {"signed in, not allowed",
         true,
         brand,
         PlanAccess{false, {}, false},
         true,
         {},
         "Posten ist für dein Konto noch nicht freigeschaltet. Planen geht auch so."},
        {"signed in, unknown access",
         true,
         brand,
         std::nullopt,
         true,
         {},
         "Posten ist für dein Konto noch nicht freigeschaltet. Planen geht auch so."},
        {"signed out",
         true,
         brand,
         std::nullopt,
         false,
         {},
         "Melde dich an, dann postet Quorvel zur Uhrzeit. Planen geht auch so."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostPlanFacts facts;
        // Left unset, the brand is what the first rule looks for; the other facts are filled in
        // all the same, so the row proves that they do not matter then.
        if (c.brand)
            facts.brand = c.shown;
        facts.access = c.access;
        facts.signedIn = c.signedIn;
        facts.instagramMessage = c.message;
        facts.now = planNow;
        EXPECT_EQ(PostPlanHeader::postingStatus(facts), c.status);
    }
}

TEST(PostPlanHeaderTest, TheActionButtonOffersTheOneNextStep)
{
    // One button has to serve signing in, connecting and releasing, so the table checks which step
    // wins and also when it is disabled or missing.
    const BrandProfile brand = planBrand(QStringLiteral("Nordlicht"), QStringLiteral("nordlicht"));
    // Belongs to no brand in the table; it stands for a connection in progress elsewhere.
    const QUuid other = QUuid::createUuid();
    const Assignment soon = planPost(brand.id, QStringLiteral("Bald"), planNow.addDays(1));
    const Assignment nextWeek = planPost(brand.id, QStringLiteral("Nächste"), planNow.addDays(7));
    const PlanAccess live{true, {planConnection(brand.id, QStringLiteral("nordlicht"))}, true};
    // Expires exactly at planNow, which already counts as expired; the connection is present but
    // does not lead to a release.
    const PlanAccess expired{true, {planConnection(brand.id, QStringLiteral("nordlicht"), planNow)}, true};
    const PlanAccess noConnect{false, {}, false};
    const QString closed = QStringLiteral("auch wenn der Rechner zu ist.");
    const QString connectHelp = "Melde dich bei Instagram an. Danach postet Quorvel zur Uhrzeit, " + closed;
    const QString weekHelp = "Gibt alle fertigen Vorschläge dieser Woche frei. Gepostet wird zur Uhrzeit.";
    const QString listHelp = "Gibt alle fertigen Vorschläge der nächsten 14 Tage frei. Gepostet wird zur Uhrzeit.";
    using K = PlanAction::Kind;
    struct Case {
        const char* name;
        bool brand;
        bool signedIn;
        std::optional<PlanAccess> access;
        PostPlanMode mode;
        std::optional<QUuid> busy;
        bool releasing;
        QList<Assignment> posts;
        // An empty action means that there is no button to offer.
        PlanAction action;
    };
    // Signing in comes before everything else, even with a live connection. Connecting follows
    // when it is possible and no valid connection exists. While any brand connects the button is
    // disabled, but only the connecting brand reads "Verbindet …". A release needs a post in the
    // range shown: next week's post gives no button in the week at offset 0, yet "Alle freigeben"
    // in the list, as seven days lie within its 14. The grid has a live connection and a waiting
    // post and still offers nothing.
    const QList<Case> cases = {
        {"signed out with a brand",
         true,
         false,
         live,
         PostPlanMode::week,
         {},
         false,
         {soon},
         {K::signIn, "Anmelden …", true, "Mit deinem Quorvel-Konto postet Quorvel zur Uhrzeit, " + closed}},
        {"signed out without a brand", false, false, live, PostPlanMode::week, {}, false, {soon}, {}},
        {"connect",
         true,
         true,
         PlanAccess{false, {}, true},
         PostPlanMode::week,
         {},
         false,
         {soon},
         {K::connect, "Instagram verbinden …", true, connectHelp}},
        {"expired: connect again",
         true,
         true,
         expired,
         PostPlanMode::week,
         {},
         false,
         {soon},
         {K::connect, "Instagram verbinden …", true, connectHelp}},
        {"another brand connects",
         true,
         true,
         PlanAccess{false, {}, true},
         PostPlanMode::week,
         other,
         false,
         {soon},
         {K::connect, "Instagram verbinden …", false, connectHelp}},
        {"this brand connects",
         true,
         true,
         PlanAccess{false, {}, true},
         PostPlanMode::week,
         brand.id,
         false,
         {soon},
         {K::connect, "Verbindet …", false, connectHelp}},
        {"neither posting nor connecting", true, true, noConnect, PostPlanMode::week, {}, false, {soon}, {}},
        {"release the week",
         true,
         true,
         live,
         PostPlanMode::week,
         {},
         false,
         {soon},
         {K::release, "Woche freigeben", true, weekHelp}},
        {"nothing in the week", true, true, live, PostPlanMode::week, {}, false, {nextWeek}, {}},
        {"release all",
         true,
         true,
         live,
         PostPlanMode::list,
         {},
         false,
         {nextWeek},
         {K::release, "Alle freigeben", true, listHelp}},
        {"releasing",
         true,
         true,
         live,
         PostPlanMode::list,
         {},
         true,
         {soon},
         {K::release, "Gibt frei …", false, listHelp}},
        {"grid never releases", true, true, live, PostPlanMode::grid, {}, false, {soon}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostPlanFacts facts;
        if (c.brand)
            facts.brand = brand;
        facts.signedIn = c.signedIn;
        facts.access = c.access;
        facts.mode = c.mode;
        facts.instagramBusy = c.busy;
        facts.releasing = c.releasing;
        facts.posts = c.posts;
        facts.now = planNow;
        EXPECT_EQ(PostPlanHeader::action(facts), c.action);
    }
}

// Follows the sign-in step through the real page and model, where the tables above check only the
// values.
TEST_F(PostPlanPageTest, SigningInOpensTheSetupAtTheAccountStep)
{
    makeBrand(QStringLiteral("Nordlicht"));
    auto page = makePage();
    page->show();
    // A precondition: if the model were signed in, the button would offer another step and the
    // checks below would mean nothing.
    ASSERT_FALSE(model->account().isSignedIn());
    ASSERT_FALSE(page->actionButton()->isHidden());
    EXPECT_EQ(page->actionButton()->text(), QStringLiteral("Anmelden …"));
    // The two header sentences, summary and posting status, are read out as one text with a space
    // between them.
    EXPECT_EQ(page->header()->lineLabel()->accessibleName(),
              QStringLiteral("Nichts geplant in dieser Woche. Melde dich an, dann postet Quorvel zur Uhrzeit. "
                             "Planen geht auch so."));
    saveGrab(page.get(), QStringLiteral("post-plan-page-signed-out"));
    page->actionButton()->click();
    // The click does not sign in by itself. It opens the setup and points it at the account step.
    EXPECT_EQ(model->windowState().setupFocus(), kelvast::SetupJourney::Step::account);
    EXPECT_TRUE(model->windowState().showsSetup());
}

// --- Release ----------------------------------------------------------------

TEST_F(PostPlanPageTest, TheReleaseSendsTheCandidatesOfTheTapAndShowsWhatFailed)
{
    // The handle equals the user of the connection set below, so the two match.
    const QUuid brand = makeBrand(QStringLiteral("Nordlicht"), QStringLiteral("nordlicht"));
    const Assignment first = store(planPost(brand, QStringLiteral("Erster"), planNow.addDays(1)));
    // A video on a photo post: the rules hold it back.
    const Assignment video = store(planPost(brand, QStringLiteral("Clip"), planNow.addDays(1).addSecs(60),
                                            AssignmentFormat::photo, QStringLiteral("clip.mov")));
    // The video lies one minute after the first post and a day before this one. Left in, it would
    // stand between the two candidates.
    const Assignment second = store(planPost(brand, QStringLiteral("Zweiter"), planNow.addDays(2)));
    // Set before show(), so the preparation already finds the live connection.
    fake.access = PlanAccess{true, {planConnection(brand, QStringLiteral("nordlicht"))}, false};
    auto page = makePage();
    page->show();
    // The summary counts all three posts, the held-back video included, while the candidates below
    // are two. The sentence says what waits; the candidates are what a release would send. Waiting
    // for "3" also makes sure that every stored post has arrived.
    ASSERT_TRUE(waitFor([&] { return page->planSummary() == QStringLiteral("3 Posts warten auf Freigabe."); }));
    QList<QUuid> candidates;
    for (const Assignment& post : page->releaseCandidates())
        candidates << post.id;
    EXPECT_EQ(candidates, (QList<QUuid>{first.id, second.id}));
    EXPECT_FALSE(candidates.contains(video.id));

    // Has to be set before the release, since the fake answers at the moment of the call.
    fake.releaseAnswer = {QStringLiteral("„Zweiter“: Der Server antwortet nicht.")};
    page->releaseReady();
    ASSERT_TRUE(waitFor([&] { return !page->isReleasing(); }));
    ASSERT_EQ(fake.released.size(), 1);
    // One call for the whole batch, with the ids in the order of the candidates.
    EXPECT_EQ(fake.released[0], (QList<QUuid>{first.id, second.id}));
    // The page shows the lines as the release returned them, one label per line, and adds nothing
    // of its own.
    EXPECT_EQ(page->problems(), fake.releaseAnswer);
    ASSERT_EQ(page->messageLabels().size(), 1);
    EXPECT_EQ(page->messageLabels()[0]->text(), fake.releaseAnswer[0]);
    EXPECT_FALSE(page->messageBox()->isHidden());
    saveGrab(page.get(), QStringLiteral("post-plan-page-release-problems"));

    // A fully successful second release clears the lines.
    fake.releaseAnswer = {};
    // The fake marks nothing as released, so the candidates are still there for a second run.
    page->releaseReady();
    // The count is part of the condition so that a page that is idle because the second release
    // never happened cannot pass.
    ASSERT_TRUE(waitFor([&] { return !page->isReleasing() && fake.released.size() == 2; }));
    EXPECT_TRUE(page->problems().isEmpty());
    EXPECT_TRUE(page->messageLabels().isEmpty());
    EXPECT_TRUE(page->messageBox()->isHidden());
}

// The line comes from the publishing service through the model, with no release involved, so the
// message box has two sources: this message and the problems of the last release.
TEST_F(PostPlanPageTest, TheServicesMessageLeadsTheRedLines)
{
    makeBrand(QStringLiteral("Nordlicht"));
    auto page = makePage();
    page->show();
    EXPECT_TRUE(page->messageBox()->isHidden());
    model->publish().setMessage(QStringLiteral("Der Server antwortet nicht."));
    ASSERT_TRUE(waitFor([&] { return page->messageLabels().size() == 1; }));
    EXPECT_EQ(page->messageLabels()[0]->text(), QStringLiteral("Der Server antwortet nicht."));
    EXPECT_EQ(page->messageLabels()[0]->font().pixelSize(), 14);
    EXPECT_FALSE(page->messageBox()->isHidden());
}

// --- Banner -----------------------------------------------------------------

TEST_F(PostPlanPageTest, TheBannerCountsTheNewExportsAndTakesNoSpaceWithoutThem)
{
    // No brand is made here: the banner depends on the export watch alone and also shows over the
    // page without a brand.
    auto page = makePage();
    page->show();
    // Called on the watch directly, because the page's own startPosting goes to the fake, which
    // only logs it.
    model->exportWatch().startPosting(planNow);
    NewExportsBanner* banner = page->banner();
    // Open but empty: nothing at all.
    page->setShowsNew(true);
    EXPECT_TRUE(banner->isHidden());
    // Folded again, so that the button checked further down reads "Ansehen".
    page->setShowsNew(false);

    exportImage(QStringLiteral("see-01.jpg"));
    ASSERT_TRUE(waitFor([&] { return !banner->isHidden(); }));
    EXPECT_EQ(banner->countLabel()->text(), QStringLiteral("1 neues Bild aus Lightroom, noch nicht geplant."));
    exportImage(QStringLiteral("see-02.jpg"));
    // The banner is already visible by now, so its visibility would prove nothing; the text is
    // what changes with the second export.
    ASSERT_TRUE(waitFor([&] {
        return banner->countLabel()->text() == QStringLiteral("2 neue Bilder aus Lightroom, noch nicht geplant.");
    }));
    // Static, so the plural and the German thousands dot can be checked without 1,200 exports.
    EXPECT_EQ(NewExportsBanner::countText(1200),
              QStringLiteral("1.200 neue Bilder aus Lightroom, noch nicht geplant."));
    EXPECT_EQ(banner->copyButton()->text(), QStringLiteral("Satz für Claude kopieren"));
    EXPECT_EQ(
        banner->copyButton()->toolTip(),
        QStringLiteral("„Plan die neuen Bilder für nächste Woche.“ – Claude plant dann über das MCP von Quorvel."));
    EXPECT_EQ(banner->foldButton()->text(), QStringLiteral("Ansehen"));
    saveGrab(page.get(), QStringLiteral("post-plan-page-banner"));

    // Copying twice leaves only the sentence.
    kelvast::platform::Clipboard::setText(QStringLiteral("vorher"));
    // The clipboard holds another text beforehand, so the check proves that the sentence replaced
    // it. By the second click the button may already read "Kopiert", and what is copied must still
    // be the sentence.
    banner->copyButton()->click();
    banner->copyButton()->click();
    EXPECT_EQ(kelvast::platform::Clipboard::text(), QStringLiteral("Plan die neuen Bilder für nächste Woche."));
    EXPECT_EQ(banner->copyButton()->text(), QStringLiteral("Kopiert"));
}

TEST_F(PostPlanPageTest, TheUnfoldedGridShowsSixtyAndNeverPostTakesAnImageOut)
{
    auto page = makePage();
    page->show();
    model->exportWatch().startPosting(planNow);
    // Seventy-five is more than the grid shows, and still more after one is taken out. The padded
    // numbers run from 00 to 74, so each name, and with it each digest, is unique.
    for (int i = 0; i < 75; ++i)
        exportImage(QStringLiteral("bild-%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    NewExportsBanner* banner = page->banner();
    ASSERT_TRUE(waitFor([&] { return banner->entries().size() == 75; }));
    EXPECT_EQ(banner->countLabel()->text(), QStringLiteral("75 neue Bilder aus Lightroom, noch nicht geplant."));
    // Folded, the banner builds no cells at all, although it knows all 75 entries.
    EXPECT_TRUE(banner->cells().isEmpty());

    // The fold button asks the page; the spring unless motion is reduced.
    banner->foldButton()->click();
    EXPECT_TRUE(page->showsNew());
    EXPECT_FALSE(banner->lastFoldReduced());
    // The expected time is taken from the spring itself, so a change of the quick motion does not
    // break the test.
    EXPECT_EQ(banner->lastFoldDurationMs(), Spring(Motion::quick).durationMs());
    // The count in the label stays at 75; the limit applies to the cells only.
    ASSERT_EQ(banner->cells().size(), NewExportsBanner::maxCells);
    EXPECT_FALSE(banner->grid()->isHidden());
    EXPECT_EQ(banner->foldButton()->text(), QStringLiteral("Ausblenden"));
    saveGrab(page.get(), QStringLiteral("post-plan-page-banner-open"), QSize(1200, 1400));

    // "Nicht posten" on the first cell.
    const QString firstHash = banner->entries().first().ref.contentHash;
    QList<LinkButton*> never = banner->cells().first()->findChildren<LinkButton*>();
    // Exactly one link per cell, so the click below cannot hit something else.
    ASSERT_EQ(never.size(), 1);
    EXPECT_EQ(never[0]->text(), QStringLiteral("Nicht posten"));
    never[0]->click();
    ASSERT_TRUE(waitFor([&] { return banner->entries().size() == 74; }));
    // The refusal is kept by content hash and not by file name or path.
    EXPECT_TRUE(model->exportWatch().ledger().neverPost.contains(firstHash));
    for (const auto& entry : banner->entries())
        EXPECT_NE(entry.ref.contentHash, firstHash);
    EXPECT_EQ(banner->countLabel()->text(), QStringLiteral("74 neue Bilder aus Lightroom, noch nicht geplant."));
    // Still full with 74 entries: the next image moved up into the free place.
    EXPECT_EQ(banner->cells().size(), NewExportsBanner::maxCells);

    // Folding with reduced motion read at the tap.
    ReduceMotion::setOn(true);
    // The page and banner were made with motion on, so a value remembered from then would give the
    // spring here. The setting has to be read at each fold.
    banner->foldButton()->click();
    EXPECT_FALSE(page->showsNew());
    EXPECT_TRUE(banner->lastFoldReduced());
    EXPECT_EQ(banner->lastFoldDurationMs(), Motion::reducedMs);
    // Checked straight after the click, with no wait: the cells go at once and not at the end of
    // the motion.
    EXPECT_TRUE(banner->cells().isEmpty());
}

} // namespace
} // namespace quorvel::testing
