// The material, cover and shot wish sections of an assignment's page and
// the briefing's cover preview, offscreen over a real temporary library:
// generated pictures, the tiny video of the media readers' test data, the
// assignment service on a real store (team entries held in the service),
// a thumbnail cache of its own, and a model that records the names of the
// undoable changes. Pictures of each section are saved under the build
// folder.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/AssignmentPages/CoverAndCropFields.h"
#include "Quorvel/AssignmentPages/MaterialSection.h"
#include "Quorvel/AssignmentPages/ShotSection.h"
#include "Quorvel/AssignmentViews/Detail/BriefingCoverPreview.h"
#include "Quorvel/AssignmentViews/Detail/ChooseOtherMenu.h"
#include "Quorvel/AssignmentViews/Detail/CropField.h"
#include "Quorvel/AssignmentViews/Detail/ShotWishSheet.h"
#include "Quorvel/AssignmentViews/List/ShotRequestViews.h"
#include "Quorvel/AssignmentViews/Material/MaterialVersionsLine.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/PostPrep/PostPrepService.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/AssignmentChangesTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/TestPaths.h"

#include "core/KelvastError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QUndoStack>

#include <atomic>
#include <memory>
#include <mutex>

namespace quorvel::testing {

using kelvast::RelativePath;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::BriefingCover;

namespace detail_briefingsectionstest {

/// Records the names of the undoable changes; a personal assignment's
/// change runs as the application runs it, a team one is applied to the
/// service's entries.
std::unique_ptr<RecordingAssignmentChanges> sectionsChanges(AppModel& model)
{
    // The reference stays good after the pointer is handed out, because moving a unique_ptr leaves
    // the object where it is on the heap.
    auto made = std::make_unique<RecordingAssignmentChanges>(model.assignmentChanges());
    RecordingAssignmentChanges& changes = *made;
    // The hook is stored inside the object it refers to and also holds the model by reference, so
    // the model has to outlive the recorder. The fixture's TearDown keeps to that by dropping the
    // recorder first.
    changes.changing = [&model, &changes](const QUuid& id, const QString& actionName,
                                          AssignmentChangesModel::Change change) {
        return changeInEntries(model.assignments(), changes, id, actionName, std::move(change));
    };
    return made;
}

/// A frame sampler that counts, can be held and answers with a picture of
/// the largest size asked for.
struct HeldSampler {
    // The three flags and counters are atomic because the sampler may run on another thread than
    // the test. The calls counter rises before the wait and the returned counter after it, so a
    // test can tell a frame on its way from one already handed back.
    std::atomic<int> calls{0};
    std::atomic<bool> hold{false};
    std::atomic<int> returned{0};
    // Guards the list of times and the largest side, which are plain values written by each
    // sampler run.
    std::mutex lock;
    QList<double> times;
    int maxSide = 0;

    // The function keeps a pointer to this struct. The struct must therefore stay alive until the
    // last run has come back, also when the preview that asked is already gone.
    BriefingCoverPreview::Sampler sampler()
    {
        return [this](const QString&, const QList<double>& asked, int side) {
            ++calls;
            {
                // The guard has a scope of its own so that the lock is free again before the wait
                // below. Otherwise a test reading the times during a held run would block.
                std::lock_guard guard(lock);
                times = asked;
                maxSide = side;
            }
            // The hold is bounded: 4000 rounds of 2 ms give way after about eight seconds. A test
            // that stops early without letting go then delays the pool's end but doesn't hang it.
            for (int i = 0; i < 4000 && hold; ++i)
                QThread::msleep(2);
            // A 16:9 picture whose longer side is the side asked for. A request for 320 gives 320
            // by 180, so the size of the answer shows which bound was passed in.
            QImage image(side, side * 9 / 16, QImage::Format_RGB32);
            image.fill(QColor(200, 40, 40));
            ++returned;
            // value(0) yields 0.0 for an empty list where an index access would assert. A single
            // frame comes back, however many times were asked for.
            return QList<kelvast::VideoFrameSampler::Frame>{{asked.value(0), asked.value(0), image}};
        };
    }
};

/// Made-up cover searches of the post preparation, held until let go.
struct HeldCoverReaders {
    // Has to be set before the search starts; it delays the frames only, while the duration
    // answers at once.
    std::atomic<bool> hold{false};
    PostPrepService::Readers readers()
    {
        // Starts from the system's readers and replaces just the duration and the frames, so
        // whatever else the set holds keeps its real behaviour.
        PostPrepService::Readers made = PostPrepService::Readers::system();
        made.duration = [](const QString&) { return std::optional<double>(20.0); };
        made.frames = [this](const QString&, const QList<double>& times, int maxSide, std::stop_token) {
            // Same bounded wait as in the frame sampler above. The stop token is not looked at, so
            // a cancelled search still runs to the end of the hold.
            for (int i = 0; i < 4000 && hold; ++i)
                QThread::msleep(2);
            QList<kelvast::VideoFrameSampler::Frame> frames;
            // Gives one frame for each time asked, in the same order, so the caller can match them
            // by index.
            for (qsizetype i = 0; i < times.size(); ++i) {
                QImage image(std::min(maxSide, 64), std::min(maxSide, 36), QImage::Format_RGB32);
                // Makes neighbouring frames differ. The hue steps by 40 degrees and the brightness
                // by 9 from 60: frame 0 has hue 0 and brightness 60, and frame 9 is back at hue 0
                // (360 % 360) but at brightness 141. The modulo keeps the brightness between 60
                // and 239.
                image.fill(QColor::fromHsv(int(i * 40) % 360, 160, 60 + int(i * 9) % 180));
                frames.append({times[i], times[i], image});
            }
            return frames;
        };
        return made;
    }
};

QString sectionsVideoFixture()
{
    // Lies in the source tree, so the tests work on copies of it inside their temporary library.
    return kelvast::testing::sourcePath("files/tests/data/sampler-10s.mp4");
}

} // namespace detail_briefingsectionstest

using namespace detail_briefingsectionstest;

// Fixture with one temporary library for each test. Solo assignments go through the real store,
// while team assignments and shot wishes are set directly in the service. Widgets made by a test
// must be gone before TearDown, because they use the model, the recorder and the cache.
class AssignmentBriefingSectionsTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<SidebarServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        changes = sectionsChanges(*model);
        // Lets events queued while the model was built run before the library appears, so they are
        // not mixed up with those of the library.
        QCoreApplication::processEvents();
        library = tempPath(QStringLiteral("Bibliothek"));
        // A failed assertion leaves SetUp here, before the thumbnail cache exists. TearDown has to
        // cope with that.
        ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/2026/Alpen")));
        // The folder is told to two places: the library store, which a test can clear on its own
        // later, and the assignment service, which reads its entries from it.
        services->library->setFolder(library);
        service().setLibrary(library);
        // Reading the library finishes later. Without the wait a test could create an assignment
        // while the first read of the solo scope is still under way.
        ASSERT_TRUE(waitFor([this] { return service().readScopes().contains(AssignmentScope::solo()); }));
        cache = std::make_unique<ThumbnailCache>(tempPath(QStringLiteral("thumbnails")));
        QFile::remove(SupportFile::url(QStringLiteral("posting"), library));
    }
    void TearDown() override
    {
        // The order matters. Background work ends first, then the events it queued are delivered
        // while their receivers still exist, and only then are the objects taken down.
        kelvast::testing::waitForPools();
        // The cache is null when SetUp stopped early.
        if (cache)
            cache->waitForIdle();
        QCoreApplication::processEvents();
        // The recorder refers to the model and the model was given a pointer to the services, so
        // they go in the order recorder, model, services.
        changes.reset();
        model.reset();
        cache.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    AssignmentService& service() { return model->assignments(); }
    /// The model's planning set with the recording changes in it.
    ContentPlanFaces faces()
    {
        // Takes the model's own set and swaps a single member, so edits made by the widgets pass
        // through the recorder and everything else stays as in the application. The set holds a
        // plain pointer; the fixture keeps ownership.
        ContentPlanFaces made = model->contentPlanFaces();
        made.assignmentChanges = changes.get();
        return made;
    }
    // An unknown id gives a default-made assignment instead of a failure, so the waits can poll
    // without checking first.
    Assignment current(const QUuid& id) { return service().entry(id).value_or(AssignmentEntry{}).assignment; }
    AssignmentEntry entryOf(const QUuid& id) { return service().entry(id).value_or(AssignmentEntry{}); }
    static Assignment make(const QString& title, AssignmentFormat format = AssignmentFormat::reel,
                           QStringList material = {})
    {
        Assignment made(QUuid::createUuid(), title, format, QDateTime::currentDateTimeUtc());
        made.status = AssignmentStatus::planned;
        for (const QString& path : material)
            made.material << *RelativePath::make(path);
        return made;
    }
    QUuid storeSolo(const Assignment& assignment)
    {
        // Waits for the store's answer. An error is reported as a failed expectation but the id is
        // still returned, so the test goes on and may fail again further down.
        EXPECT_EQ(futureError(service().create(assignment, AssignmentScope::solo())), std::nullopt);
        return assignment.id;
    }
    QUuid holdTeam(const Assignment& assignment)
    {
        // setEntries takes the whole list, so the new entry is added to a copy of the present one;
        // entries already held stay.
        QList<AssignmentEntry> all = service().entries();
        all << AssignmentEntry{teamScope, assignment};
        service().setEntries(all);
        return assignment.id;
    }
    /// A JPEG of one colour at a library path.
    bool writePhoto(const QString& path, QColor colour = QColor(40, 120, 200), QSize size = QSize(300, 200))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        // JPEG is lossy, so a colour read back from a grab can be off by a little; the tests
        // compare with a tolerance. The folder must exist already, and SetUp makes 2026/Alpen.
        // False means the file was not written.
        return image.save(library + QLatin1Char('/') + path, "JPEG", 90);
    }
    bool copyVideo(const QString& path)
    {
        // QFile::copy doesn't overwrite, so it returns false when the target exists. The target's
        // name sets the extension, which lets a test store the same bytes as .mp4 or .MOV.
        return QFile::copy(sectionsVideoFixture(), library + QLatin1Char('/') + path);
    }
    QString inLibrary(const QString& path) const { return library + QLatin1Char('/') + path; }

    // Declared before the model so that it is destroyed after it, since the model is given its
    // address.
    QUndoStack undo;
    std::unique_ptr<SidebarServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<RecordingAssignmentChanges> changes;
    std::unique_ptr<ThumbnailCache> cache;
    QString library;
    // A fresh team for each test. Entries, wishes and the board must use this same scope to find
    // each other.
    AssignmentScope teamScope = AssignmentScope::team(QUuid::createUuid());
};

// ---- material ---------------------------------------------------------------------------

TEST_F(AssignmentBriefingSectionsTest, MaterialTitlesCountTheFilesInGermanDigits)
{
    struct Case {
        qsizetype count;
        QString title;
    };
    // Covers the three wordings and the grouping: no number for an empty list, a word for one
    // file, digits from there on, and the German point in 1.234.
    for (const Case& c :
         {Case{0, QStringLiteral("Material")}, Case{1, QStringLiteral("Material · eine Datei")},
          Case{3, QStringLiteral("Material · 3 Dateien")}, Case{1234, QStringLiteral("Material · 1.234 Dateien")}})
        EXPECT_EQ(MaterialSection::titleFor(c.count), c.title) << c.count;

    // The section's own title and accessory follow the entry.
    QStringList many;
    // Pads the number to four digits, from IMG_0000 to IMG_1233, which gives 1234 different names.
    // The files themselves are never written; the count and the tiles need the paths alone.
    for (int i = 0; i < 1234; ++i)
        many << QStringLiteral("2026/Alpen/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    const QUuid id = storeSolo(make(QStringLiteral("Viele"), AssignmentFormat::photo, many));
    int adds = 0;
    // In a scroll area of one screen, as on the page.
    QScrollArea area;
    area.setWidgetResizable(true);
    // The scroll area takes ownership in setWidget and deletes the section. The counter is
    // declared before the area, so the callback never outlives it.
    auto* made = new MaterialSection(faces(), entryOf(id), [&adds] { ++adds; });
    MaterialSection& section = *made;
    // Set before the area is shown, so the first painting already has a cache to ask.
    section.setThumbnailCache(cache.get());
    area.setWidget(made);
    area.resize(700, 600);
    area.show();
    EXPECT_EQ(section.titleLabel()->text(), QStringLiteral("Material · 1.234 Dateien"));
    ASSERT_TRUE(section.addButton());
    // With material present the button for adding is the one beside the title; without it the
    // section may name the one under the empty sentence instead.
    EXPECT_EQ(section.addButton(), section.addAccessory());
    EXPECT_EQ(section.addAccessory()->text(), QStringLiteral("Hinzufügen …"));
    QTest::mouseClick(section.addAccessory(), Qt::LeftButton);
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(section.tiles()->rowCount(), 1234);
    EXPECT_FALSE(section.emptyLabel()->isVisibleTo(&section));
    ASSERT_TRUE(section.versionsLine());
    EXPECT_EQ(section.versionsLine()->entry().id(), id);
    // Below the grid, in the same column.
    ASSERT_EQ(section.versionsLine()->parentWidget(), section.grid()->parentWidget());
    QLayout* column = section.grid()->parentWidget()->layout();
    EXPECT_EQ(column->indexOf(section.versionsLine()), column->indexOf(section.grid()) + 1);
    // Only what is on screen asks for pictures: the rows in the 600 high
    // window, not the 1,234 tiles.
    ASSERT_TRUE(waitFor([&] { return section.tiles()->requests() > 0; }));
    const int columns = section.grid()->columns();
    const int rowHeight = MaterialGrid::cellSizeFor(section.grid()->viewport()->width()).height();
    EXPECT_EQ(columns, 5);
    // Whole rows that fit, plus one that is partly visible. Were a row 130 high, 600 / 130 gives
    // 4, so 5 rows of 5 columns and at most 25 requests.
    EXPECT_LE(section.tiles()->requests(), columns * (600 / rowHeight + 1));
    // Scrolling down asks for the tiles that come into view.
    const qsizetype before = section.tiles()->requests();
    // Jumps straight to the end, so the rows in between never come into view.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    ASSERT_TRUE(waitFor([&] { return section.tiles()->requests() > before; }));
    // Requests add up over the section's life: one window's worth at the top and one at the
    // bottom. A higher number would mean that tiles passed over were asked for too.
    EXPECT_LE(section.tiles()->requests(), 2 * columns * (600 / rowHeight + 1));
}

TEST_F(AssignmentBriefingSectionsTest, WithoutMaterialTheEmptySentenceOffersAddingUnlessTheNextStepDoes)
{
    bool sawOffer = false;
    bool sawStep = false;
    for (AssignmentStatus status : {AssignmentStatus::idea, AssignmentStatus::planned, AssignmentStatus::inProgress}) {
        Assignment a = make(QStringLiteral("Leer"));
        a.status = status;
        const QUuid id = storeSolo(a);
        MaterialSection section(faces(), entryOf(id), [] {});
        section.show();
        EXPECT_EQ(section.titleLabel()->text(), QStringLiteral("Material"));
        EXPECT_FALSE(section.addAccessory()->isVisibleTo(&section));
        EXPECT_TRUE(section.emptyLabel()->isVisibleTo(&section));
        EXPECT_EQ(section.emptyLabel()->text(), QStringLiteral("Noch kein Material."));
        // The expectation is worked out from the display's own next step for this entry, not from
        // a fixed list of statuses. If the rule for the next step changes, the button has to
        // follow it.
        const bool stepOffers = model->assignmentDisplay().nextAction(entryOf(id))
            == kelvast::tasks::AssignmentDocument::NextAction::addMaterial;
        EXPECT_EQ(section.emptyAddButton()->isVisibleTo(&section), !stepOffers) << int(status);
        if (!stepOffers) {
            EXPECT_EQ(section.addButton(), section.emptyAddButton());
        }
        EXPECT_EQ(section.emptyAddButton()->text(), QStringLiteral("Material hinzufügen …"));
        (stepOffers ? sawStep : sawOffer) = true;
    }
    // Without these two checks the loop could pass with each status taking the same branch,
    // leaving the other one untested.
    EXPECT_TRUE(sawOffer);
    EXPECT_TRUE(sawStep) << "some status offers adding material as the next step";
}

TEST_F(AssignmentBriefingSectionsTest, TilesMarkVideosAndTheCoverAndTheMenuSuggestsRevealsAndRemoves)
{
    ASSERT_TRUE(writePhoto(QStringLiteral("2026/Alpen/A.jpg")));
    ASSERT_TRUE(copyVideo(QStringLiteral("2026/Alpen/B.MOV")));
    // C.jpg is named but not written to disk: a tile, its tooltip and its menu come from the path,
    // not from the file.
    Assignment a = make(
        QStringLiteral("Grat"), AssignmentFormat::reel,
        {QStringLiteral("2026/Alpen/A.jpg"), QStringLiteral("2026/Alpen/B.MOV"), QStringLiteral("2026/Alpen/C.jpg")});
    // A cover with a second, so that suggesting the same video again makes a visible difference:
    // 4.5 becomes no second at all.
    a.briefing.cover = BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/B.MOV")), 4.5};
    const QUuid id = storeSolo(a);
    MaterialSection section(faces(), entryOf(id), [] {});
    section.setThumbnailCache(cache.get());
    QStringList revealed;
    section.setReveal([&revealed](const QStringList& paths) { revealed << paths; });
    // The section shows the entry it was handed, so the test passes on each change as its owner
    // would. With the section as context the connection ends together with it.
    QObject::connect(&service(), &AssignmentService::entriesChanged, &section, [&] { section.setEntry(entryOf(id)); });
    section.resize(640, 400);
    section.show();

    MaterialTileModel* tiles = section.tiles();
    ASSERT_EQ(tiles->rowCount(), 3);
    const auto data = [tiles](int row, int role) { return tiles->data(tiles->index(row), role); };
    EXPECT_FALSE(data(0, MaterialTileModel::VideoRole).toBool());
    EXPECT_TRUE(data(1, MaterialTileModel::VideoRole).toBool()) << "an upper-case .MOV is a video";
    EXPECT_EQ(data(0, Qt::AccessibleTextRole).toString(), QStringLiteral("A.jpg"));
    EXPECT_EQ(data(1, Qt::AccessibleTextRole).toString(), QStringLiteral("B.MOV, Cover"));
    EXPECT_EQ(data(2, Qt::ToolTipRole).toString(), QStringLiteral("2026/Alpen/C.jpg"));
    EXPECT_EQ(data(1, MaterialTileModel::URLRole).toString(), inLibrary(QStringLiteral("2026/Alpen/B.MOV")));
    // The photo's picture arrives once its tile is painted.
    ASSERT_TRUE(waitFor([&] {
        // Waits through two stages: a null pointer and an empty optional both mean there is no
        // picture to draw yet.
        const std::optional<QImage>* picture = tiles->picture(0);
        return picture && picture->has_value();
    }));
    const QImage grabbed = saveGrab(&section, QStringLiteral("MaterialSection"), QSize(640, 300));
    const QRect first = section.grid()->visualRect(tiles->index(0));
    // The tile's rectangle is given in the grid's coordinates and the grabbed picture in the
    // section's, hence the mapping.
    const QPoint middle = section.grid()->mapTo(&section, first.center());
    EXPECT_TRUE(nearColour(grabbed.pixelColor(middle), QColor(40, 120, 200), 12)) << "the photo's own picture";

    // The menu, in order, with the platform's word for the file manager.
    std::unique_ptr<QMenu> menu(section.menuFor(1));
    // The separator counts as an action too, so the positions used below are 0 for the cover, 1
    // for revealing and 3 for removing.
    EXPECT_EQ(menuLines(menu.get()),
              (QStringList{QStringLiteral("Als Cover vorschlagen"), KeyCommands::reveal().title, QStringLiteral("—"),
                           QStringLiteral("Verweis entfernen")}));
    EXPECT_FALSE(KeyCommands::reveal().title.contains(QStringLiteral("Finder")));

    // Suggesting the cover video again drops its second and logs it.
    menu->actions().at(0)->trigger();
    // Asks for a cover that is present and has no second. Checking for the missing second alone
    // would not tell a changed cover from a removed one.
    ASSERT_TRUE(waitFor([&] { return current(id).briefing.cover && !current(id).briefing.cover->seconds; }));
    EXPECT_EQ(current(id).briefing.cover->path.string(), QStringLiteral("2026/Alpen/B.MOV"));
    ASSERT_FALSE(current(id).activity.isEmpty());
    EXPECT_EQ(current(id).activity.last().what, QStringLiteral("Cover-Vorschlag: B.MOV"));
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Cover setzen"));
    // The undo step may arrive after the change is visible in the service, so it gets a wait of
    // its own.
    ASSERT_TRUE(waitFor([&] { return undo.count() == 1; }));
    EXPECT_EQ(undo.text(0), QStringLiteral("Cover setzen"));

    // The reveal seam gets the file's path inside the library.
    std::unique_ptr<QMenu> again(section.menuFor(1));
    again->actions().at(1)->trigger();
    EXPECT_EQ(revealed, QStringList{inLibrary(QStringLiteral("2026/Alpen/B.MOV"))});

    // Removing the cover's reference clears the pill and the cover; the file stays.
    again->actions().at(3)->trigger();
    // The service changes first and the tiles follow through the connection above, so the two are
    // awaited one after the other.
    ASSERT_TRUE(waitFor([&] { return current(id).material.size() == 2; }));
    EXPECT_FALSE(current(id).briefing.cover);
    ASSERT_TRUE(waitFor([&] { return tiles->rowCount() == 2; }));
    // The rows have moved up: A.jpg and C.jpg are left, and neither may have taken over the
    // cover's mark.
    for (int row = 0; row < tiles->rowCount(); ++row)
        EXPECT_FALSE(data(row, MaterialTileModel::CoverRole).toBool()) << row;
    EXPECT_EQ(section.titleLabel()->text(), QStringLiteral("Material · 2 Dateien"));
    EXPECT_TRUE(QFile::exists(inLibrary(QStringLiteral("2026/Alpen/B.MOV"))));
}

TEST_F(AssignmentBriefingSectionsTest, WithoutALibraryTilesShowTheirKindAndNoRevealEntry)
{
    const Assignment a = make(QStringLiteral("Ohne"), AssignmentFormat::reel,
                              {QStringLiteral("2026/Alpen/A.jpg"), QStringLiteral("2026/Alpen/B.mp4")});
    // Handed straight to the section without being stored; showing tiles needs no entry in the
    // service.
    AssignmentEntry entry{AssignmentScope::solo(), a};
    services->library->setFolder(std::nullopt);
    MaterialSection section(faces(), entry, [] {});
    section.setThumbnailCache(cache.get());
    section.resize(500, 200);
    section.show();
    for (int row = 0; row < 2; ++row) {
        // The role gives an invalid value, not an empty string, so a caller can tell that there is
        // no address.
        EXPECT_FALSE(section.tiles()->data(section.tiles()->index(row), MaterialTileModel::URLRole).isValid());
        std::unique_ptr<QMenu> menu(section.menuFor(row));
        // The entry for revealing is left out altogether, so removing moves from position 3 to 2.
        EXPECT_EQ(menuLines(menu.get()),
                  (QStringList{QStringLiteral("Als Cover vorschlagen"), QStringLiteral("—"),
                               QStringLiteral("Verweis entfernen")}));
    }
    const QImage grabbed = saveGrab(&section, QStringLiteral("MaterialSection-noLibrary"), QSize(500, 200));
    // Checked after the grab, which has painted the tiles: painting a tile without an address must
    // not ask for a picture.
    EXPECT_EQ(section.tiles()->requests(), 0) << "nothing is asked of the cache";
    // A path that would leave the library gets no address either.
    services->library->setFolder(library);
    // The name holds a zero width space. make() accepts it, as the dereference shows, so the
    // refusal has to come from the step that builds the address.
    const auto tiles =
        MaterialTileModel::tilesFor({*RelativePath::make(QStringLiteral("a/\u200Bb.jpg"))}, library, std::nullopt);
    EXPECT_FALSE(tiles.first().url);
}

// ---- the cover preview -------------------------------------------------------------------

TEST_F(AssignmentBriefingSectionsTest, AVideoCoverWithASecondShowsTheFrameThereAtMost320Wide)
{
    ASSERT_TRUE(copyVideo(QStringLiteral("2026/Alpen/clip.mp4")));
    HeldSampler held;
    // Starts on a photo that doesn't exist, so that the cache and the sampler are in place before
    // the video is set. A preview made with the video at once would begin with the real sampler,
    // as the second half of the test does on purpose.
    BriefingCoverPreview preview(faces(), BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/x.jpg")), {}});
    preview.setCache(cache.get());
    preview.setSampler(held.sampler());
    preview.setCover(BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/clip.mp4")), 12.4});
    EXPECT_EQ(preview.nameLabel()->text(), QStringLiteral("clip.mp4"));
    // The label shows whole seconds, 12.4 as 0:12, while the sampler below still receives the
    // exact 12.4.
    EXPECT_EQ(preview.secondsLabel()->text(), QStringLiteral("Standbild bei 0:12"));
    ASSERT_TRUE(waitFor([&] { return preview.still().has_value(); }));
    EXPECT_EQ(preview.shown(), BriefingCoverPreview::Shown::still);
    EXPECT_EQ(held.times, QList<double>{12.4});
    EXPECT_EQ(held.maxSide, 320);
    // The held sampler answers with 320 by 180 here, so the longer side just meets the bound.
    EXPECT_LE(std::max(preview.still()->width(), preview.still()->height()), 320);

    // The real sampler on the tiny video: a frame, bounded the same way.
    BriefingCoverPreview real(faces(), BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/clip.mp4")), 4.0});
    // Waits for an answer of either kind. If the video could not be read, the next line fails at
    // once instead of the wait running out.
    ASSERT_TRUE(waitFor([&] { return real.answers() > 0; }));
    ASSERT_TRUE(real.still().has_value());
    EXPECT_GT(real.still()->width(), 0);
    EXPECT_LE(std::max(real.still()->width(), real.still()->height()), 320);
    // A frame from the sampler is enough; the large preview is only the way out when there is no
    // second or no file.
    EXPECT_EQ(real.previewCalls(), 0);
    const QImage grabbed = saveGrab(&real, QStringLiteral("BriefingCoverPreview-video"), QSize(320, 60));
    EXPECT_FALSE(grabbed.isNull());
}

TEST_F(AssignmentBriefingSectionsTest, WithoutASecondOrWithoutTheFileTheVideoTakesTheLargePreview)
{
    ASSERT_TRUE(copyVideo(QStringLiteral("2026/Alpen/clip.mp4")));
    // The cache holds a picture of the video already.
    bool primed = false;
    cache->image(inLibrary(QStringLiteral("2026/Alpen/clip.mp4")), 220, model.get(),
                 [&primed](std::optional<QImage> image) { primed = image.has_value(); });
    ASSERT_TRUE(waitFor([&] { return primed; }));

    HeldSampler held;
    BriefingCoverPreview preview(faces(), BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/y.jpg")), {}});
    preview.setSampler(held.sampler());
    preview.setCache(cache.get());
    preview.setCover(BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/clip.mp4")), std::nullopt});
    EXPECT_FALSE(preview.secondsLabel()->isVisibleTo(&preview));
    ASSERT_TRUE(waitFor([&] { return preview.still().has_value(); }));
    // Counts from the start of the preview's life, so the photo it began with has not used the
    // large preview either.
    EXPECT_EQ(preview.previewCalls(), 1);
    EXPECT_EQ(held.calls, 0);

    // A chosen second of a file that is gone: the sampler is not asked.
    preview.setCover(BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/fehlt.mp4")), 3.0});
    // Checked without letting events run in between, so the old still must be emptied by setCover
    // itself and not by the later answer.
    EXPECT_FALSE(preview.still().has_value()) << "a new key empties the still";
    // Both numbers are running totals: the second request and the second answer belong to the
    // missing file. The request alone would be too early, as the still is empty before the answer
    // anyway.
    ASSERT_TRUE(waitFor([&] { return preview.previewCalls() == 2 && preview.answers() >= 2; }));
    EXPECT_EQ(held.calls, 0);
    EXPECT_FALSE(preview.still().has_value());
    EXPECT_EQ(preview.shown(), BriefingCoverPreview::Shown::symbol);
    EXPECT_EQ(preview.symbol(), QStringLiteral("film"));
}

TEST_F(AssignmentBriefingSectionsTest, APhotoCoverShowsItsThumbnailAndWithoutALibraryItsSymbol)
{
    ASSERT_TRUE(writePhoto(QStringLiteral("2026/Alpen/P.jpg"), QColor(30, 160, 90)));
    HeldSampler held;
    BriefingCoverPreview preview(faces(), BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/P.jpg")), {}});
    preview.setSampler(held.sampler());
    preview.setCache(cache.get());
    // The kind of picture is settled by the cover at once; the thumbnail itself arrives later,
    // which is what the next line waits for.
    EXPECT_EQ(preview.shown(), BriefingCoverPreview::Shown::thumbnail);
    ASSERT_TRUE(waitFor([&] { return preview.thumbnail().has_value(); }));
    EXPECT_EQ(held.calls, 0);
    EXPECT_EQ(preview.previewCalls(), 0);
    const QImage grabbed = saveGrab(&preview, QStringLiteral("BriefingCoverPreview-photo"), QSize(320, 60));
    EXPECT_TRUE(nearColour(grabbed.pixelColor(preview.pictureArea().center()), QColor(30, 160, 90), 12));

    // The preview isn't told about this directly. Its address and kind must follow the library's
    // folder, with the cover unchanged.
    services->library->setFolder(std::nullopt);
    EXPECT_EQ(preview.fileURL(), std::nullopt);
    EXPECT_EQ(preview.shown(), BriefingCoverPreview::Shown::symbol);
    EXPECT_EQ(preview.symbol(), QStringLiteral("photo"));
}

TEST_F(AssignmentBriefingSectionsTest, AStaleOrOrphanedStillIsDropped)
{
    ASSERT_TRUE(copyVideo(QStringLiteral("2026/Alpen/clip.mp4")));
    HeldSampler held;
    // Set before the video is, so that the first run is sure to be caught in the wait.
    held.hold = true;
    // Held by pointer because the test destroys the preview in the middle of a request.
    auto preview = std::make_unique<BriefingCoverPreview>(
        faces(), BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/x.jpg")), {}});
    preview->setSampler(held.sampler());
    preview->setCover(BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/clip.mp4")), 2.0});
    // Makes sure the first run has really begun before the second changes; otherwise there might
    // be no stale answer to drop.
    ASSERT_TRUE(waitFor([&] { return held.calls == 1; }));
    // The second changes while the first frame is on its way: only the new one counts.
    preview->setCover(BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/clip.mp4")), 5.0});
    held.hold = false;
    // Both runs have handed back a frame, yet only one may count as an answer.
    ASSERT_TRUE(waitFor([&] { return preview->answers() == 1 && held.returned == 2; }));
    EXPECT_EQ(preview->samplerCalls(), 1) << "the stale answer is dropped";
    {
        std::lock_guard guard(held.lock);
        // Each run overwrites the times. The run for 5.0 began after the one for 2.0 had already
        // noted its own, so 5.0 is what is left.
        EXPECT_EQ(held.times, QList<double>{5.0});
    }

    // A preview that goes while its frame is on its way receives nothing.
    held.hold = true;
    preview->setCover(BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/clip.mp4")), 7.0});
    // The counter runs on through the whole test: 2.0 and 5.0 were the first two runs, 7.0 is the
    // third.
    ASSERT_TRUE(waitFor([&] { return held.calls == 3; }));
    preview.reset();
    held.hold = false;
    ASSERT_TRUE(waitFor([&] { return held.returned == 3; }));
    // The returned counter rises inside the sampler, just before it gives back its frame. Waiting
    // for the pools covers the rest of the task, so that its continuation is queued when the
    // events are processed.
    kelvast::testing::waitForPools();
    QCoreApplication::processEvents(); // the continuation runs and finds no preview
    SUCCEED();
}

// ---- the cover and crop fields -----------------------------------------------------------

TEST_F(AssignmentBriefingSectionsTest, TheFieldsFollowTheFormatAndTheMaterial)
{
    struct Case {
        AssignmentFormat format;
        QStringList material;
        bool shown;
        std::optional<QString> aspect;
    };
    const QStringList one{QStringLiteral("2026/Alpen/A.jpg")};
    // Format and material decide together. A delivery shows no fields even with a file, a reel
    // none without one, and a podcast shows the cover but has no crop. The crop's aspect comes
    // from the format: 9:16 for a reel, 4:5 for a photo.
    for (const Case& c : {Case{AssignmentFormat::delivery, one, false, std::nullopt},
                          Case{AssignmentFormat::reel, {}, false, std::nullopt},
                          Case{AssignmentFormat::podcast, one, true, std::nullopt},
                          Case{AssignmentFormat::reel, one, true, QStringLiteral("9:16")},
                          Case{AssignmentFormat::photo, one, true, QStringLiteral("4:5")}}) {
        const Assignment a = make(QStringLiteral("Feld"), c.format, c.material);
        QWidget host;
        // The host owns the fields and deletes them at the end of each round.
        auto* made =
            new CoverAndCropFields(faces(), &model->postPrep(), AssignmentEntry{AssignmentScope::solo(), a}, &host);
        CoverAndCropFields& fields = *made;
        host.show();
        // Visibility is asked relative to the host, so it tells whether the fields hide
        // themselves, whatever the window's own state.
        EXPECT_EQ(fields.isVisibleTo(&host), c.shown) << kelvast::tasks::toString(c.format).toStdString();
        EXPECT_EQ(fields.cropAspect(), c.aspect) << kelvast::tasks::toString(c.format).toStdString();
        EXPECT_EQ(fields.cropField() != nullptr, c.aspect.has_value());
        if (fields.cropField()) {
            EXPECT_EQ(fields.cropField()->aspect(), *c.aspect);
        }
    }

    // A photo before a video: the video is the candidate.
    EXPECT_EQ(CoverField::candidate(
                  {*RelativePath::make(QStringLiteral("a/1.jpg")), *RelativePath::make(QStringLiteral("a/2.mp4"))})
                  ->string(),
              QStringLiteral("a/2.mp4"));
    // With no video in the list the first photo is taken, in the order of the material.
    EXPECT_EQ(CoverField::candidate(
                  {*RelativePath::make(QStringLiteral("a/1.jpg")), *RelativePath::make(QStringLiteral("a/2.jpg"))})
                  ->string(),
              QStringLiteral("a/1.jpg"));
    // No material gives no candidate, so callers must check before using the result, as the two
    // calls above can do without.
    EXPECT_EQ(CoverField::candidate({}), std::nullopt);
}

TEST_F(AssignmentBriefingSectionsTest, PhotosOnlyAdoptTheFirstPhotoAndRemovingIsUndone)
{
    ASSERT_TRUE(writePhoto(QStringLiteral("2026/Alpen/A.jpg")));
    ASSERT_TRUE(writePhoto(QStringLiteral("2026/Alpen/B.jpg"), QColor(200, 180, 20)));
    const QUuid id = storeSolo(make(QStringLiteral("Fotos"), AssignmentFormat::photo,
                                    {QStringLiteral("2026/Alpen/A.jpg"), QStringLiteral("2026/Alpen/B.jpg")}));
    CoverAndCropFields fields(faces(), &model->postPrep(), entryOf(id));
    QObject::connect(&service(), &AssignmentService::entriesChanged, &fields, [&] { fields.setEntry(entryOf(id)); });
    fields.resize(720, 200);
    fields.show();
    CoverField* cover = fields.coverField();
    EXPECT_EQ(cover->titleLabel()->text(), QStringLiteral("Cover"));
    // Nothing is stored yet: the proposal is worked out from the material, and the first photo
    // stands in while the assignment has no cover.
    EXPECT_TRUE(cover->showsProposal());
    EXPECT_TRUE(cover->proposalPill()->isVisibleTo(cover));
    EXPECT_EQ(cover->proposalPill()->text(), QStringLiteral("Vorschlag"));
    EXPECT_TRUE(cover->adoptButton()->isVisibleTo(cover));
    EXPECT_FALSE(cover->removeButton()->isVisibleTo(cover));
    EXPECT_EQ(cover->preview()->cover(), (BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/A.jpg")), {}}));
    saveGrab(&fields, QStringLiteral("CoverAndCropFields-proposal"), QSize(720, 200));

    QTest::mouseClick(cover->adoptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return current(id).briefing.cover.has_value(); }));
    EXPECT_EQ(*current(id).briefing.cover,
              (BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/A.jpg")), {}}));
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Cover übernehmen"));
    // The field changes its look only after the service has announced the change and the entry was
    // handed in again, so this needs a wait after the stored value is right.
    ASSERT_TRUE(waitFor([&] { return !cover->showsProposal(); }));
    EXPECT_FALSE(cover->proposalPill()->isVisibleTo(cover));
    EXPECT_TRUE(cover->removeButton()->isVisibleTo(cover));
    // The menu still lists every file, the chosen one too.
    std::unique_ptr<QMenu> menu(cover->chooseMenu()->buildMenu());
    EXPECT_EQ(menuLines(menu.get()), (QStringList{QStringLiteral("A.jpg"), QStringLiteral("B.jpg")}));
    // The menu follows the order of the material, so position 1 is B.jpg.
    menu->actions().at(1)->trigger();
    ASSERT_TRUE(waitFor([&] {
        return current(id).briefing.cover && current(id).briefing.cover->path.name() == QStringLiteral("B.jpg");
    }));
    EXPECT_EQ(changes->actions.last(), QStringLiteral("Cover ändern"));
    saveGrab(&fields, QStringLiteral("CoverAndCropFields-cover"), QSize(720, 200));

    QTest::mouseClick(cover->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !current(id).briefing.cover; }));
    // One step each for adopting, changing and removing, which puts the removal at position 2.
    ASSERT_TRUE(waitFor([&] { return undo.count() == 3; }));
    EXPECT_EQ(undo.text(2), QStringLiteral("Cover entfernen"));
    undo.undo();
    ASSERT_TRUE(waitFor([&] { return current(id).briefing.cover.has_value(); }));
    // Undoing takes back the removal alone, so the cover is B.jpg, the one chosen last, and not
    // the A.jpg adopted before it.
    EXPECT_EQ(current(id).briefing.cover->path.name(), QStringLiteral("B.jpg"));
    // An undone change reaches the field by the same way as a new one.
    ASSERT_TRUE(waitFor([&] { return !cover->showsProposal(); }));
}

TEST_F(AssignmentBriefingSectionsTest, AVideosSuggestionArrivingLaterChangesTheProposalByItself)
{
    ASSERT_TRUE(writePhoto(QStringLiteral("2026/Alpen/A.jpg")));
    ASSERT_TRUE(copyVideo(QStringLiteral("2026/Alpen/clip.mp4")));
    HeldCoverReaders readers;
    // The hold and the readers must be in place before the fields are built, because building them
    // already asks for a suggestion for the candidate.
    readers.hold = true;
    model->postPrep().setReaders(readers.readers());
    const QUuid id = storeSolo(make(QStringLiteral("Reel"), AssignmentFormat::reel,
                                    {QStringLiteral("2026/Alpen/A.jpg"), QStringLiteral("2026/Alpen/clip.mp4")}));
    CoverAndCropFields fields(faces(), &model->postPrep(), entryOf(id));
    fields.coverField()->preview()->setCache(cache.get());
    fields.resize(720, 200);
    fields.show();
    CoverField* cover = fields.coverField();
    // The photo comes first in the material, but the video is the one a suggestion is asked for.
    EXPECT_EQ(cover->requestedCandidate(), QStringLiteral("2026/Alpen/clip.mp4"));
    EXPECT_EQ(cover->preview()->cover(),
              (BriefingCover{*RelativePath::make(QStringLiteral("2026/Alpen/clip.mp4")), std::nullopt}))
        << "the bare video until the suggestion is there";
    readers.hold = false;
    // No connection to the service's entries is made in this test, so the new second can only get
    // here through the field's own link to the post preparation.
    ASSERT_TRUE(waitFor([&] { return cover->preview()->cover().seconds.has_value(); }));
    const std::optional<kelvast::CoverSuggestion> suggestion =
        model->postPrep().coverSuggestion(QStringLiteral("2026/Alpen/clip.mp4"));
    ASSERT_TRUE(suggestion);
    // Compared with the service's own answer and not with a fixed number, since which of the
    // made-up frames wins is up to the cover search.
    EXPECT_EQ(cover->preview()->cover().seconds, suggestion->coverSecond);
    EXPECT_EQ(cover->preview()->secondsLabel()->text(), BriefingCoverPreview::secondsText(suggestion->coverSecond));
    EXPECT_TRUE(changes->actions.isEmpty()) << "nothing is stored until the user adopts it";

    // Adopting stores the suggested still.
    QTest::mouseClick(cover->adoptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return current(id).briefing.cover.has_value(); }));
    EXPECT_EQ(current(id).briefing.cover->seconds, suggestion->coverSecond);
}

// ---- shot wishes --------------------------------------------------------------------------

TEST_F(AssignmentBriefingSectionsTest, TheShotSectionListsTheOpenWishesOfItsAdventureInBoardOrder)
{
    // Builds a wish in the shared team scope. The adventure is optional, and a fulfilled wish is
    // fulfilled with no files.
    const auto wish = [this](const QString& text, const std::optional<QString>& adventure, bool fulfilled) {
        kelvast::tasks::ShotRequest request(QUuid::createUuid(), text, QStringLiteral("kai@x.de"),
                                            QDateTime::currentDateTimeUtc());
        request.adventureID = adventure;
        if (fulfilled)
            request.fulfill({}, QStringLiteral("kai@x.de"), QDateTime::currentDateTimeUtc());
        return ShotEntry{teamScope, request};
    };
    const QString alpen = QStringLiteral("2026/Alpen");
    // Four wishes, of which two may appear: one belongs to another adventure and one is fulfilled.
    // Two carry the same text, Hütte, so the text alone would not show that the right one was
    // picked.
    service().setShots({wish(QStringLiteral("Gipfelkreuz"), alpen, false),
                        wish(QStringLiteral("Hütte"), QStringLiteral("2026/Dolomiten"), false),
                        wish(QStringLiteral("Seilbahn"), alpen, true), wish(QStringLiteral("Hütte"), alpen, false)});

    Assignment without = make(QStringLiteral("Ohne Abenteuer"));
    const QUuid lone = holdTeam(without);
    // An assignment without an adventure lists nothing, though the board handed in holds open
    // wishes.
    ShotSection empty(faces(), entryOf(lone), service().board(teamScope));
    empty.show();
    EXPECT_EQ(empty.titleLabel()->text(), QStringLiteral("Shot-Wünsche"));
    EXPECT_TRUE(empty.emptyLabel()->isVisibleTo(&empty));
    EXPECT_EQ(empty.emptyLabel()->text(), QStringLiteral("Kein offener Wunsch."));
    EXPECT_TRUE(empty.rows().isEmpty());

    Assignment with = make(QStringLiteral("Alpenreel"));
    with.adventureID = alpen;
    const QUuid id = holdTeam(with);
    // A window of its own around the section, so that the sheet can be looked up below it and has
    // a window to be modal to.
    QWidget window;
    auto* section = new ShotSection(faces(), entryOf(id), service().board(teamScope), &window);
    window.resize(640, 200);
    window.show();
    ASSERT_EQ(section->rows().size(), 2);
    EXPECT_EQ(section->rows()[0]->request().text, QStringLiteral("Gipfelkreuz"));
    EXPECT_EQ(section->rows()[1]->request().text, QStringLiteral("Hütte"));
    EXPECT_EQ(section->rows()[1]->request().adventureID, alpen) << "the other adventure's wish of that text stays out";
    EXPECT_FALSE(section->emptyLabel()->isVisibleTo(section));
    EXPECT_EQ(section->addButton()->text(), QStringLiteral("Noch drehen …"));
    saveGrab(&window, QStringLiteral("ShotSection"), QSize(640, 200));

    // Opening the sheet and cancelling leaves everything as it was.
    const qsizetype before = service().shots().size();
    QTest::mouseClick(section->addButton(), Qt::LeftButton);
    // A guarded pointer: it turns null when the sheet is deleted, which is how the test sees that
    // a cancelled sheet goes away.
    QPointer<ShotWishSheet> sheet = window.findChild<ShotWishSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(section->isAdding());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->adventureID(), alpen);
    EXPECT_EQ(sheet->scope(), teamScope);
    sheet->reject();
    // The sheet may be deleted only once events have run, so its end is awaited and not checked at
    // once.
    ASSERT_TRUE(waitFor([&] { return sheet.isNull(); }));
    EXPECT_FALSE(section->isAdding());
    EXPECT_EQ(service().shots().size(), before);
    EXPECT_EQ(section->rows().size(), 2);

    // A wish fulfilled elsewhere drops out when the page hands in the new board.
    QList<ShotEntry> shots = service().shots();
    // Works on a copy of the list, which reaches the service through setShots. The first wish is
    // Gipfelkreuz, so Hütte must be the row that is left.
    shots[0].request.fulfill({}, QStringLiteral("kai@x.de"), QDateTime::currentDateTimeUtc());
    service().setShots(shots);
    // The section keeps to the board it was given and has to be handed the new one; the rows are
    // rebuilt within this call, so no wait follows.
    section->setBoard(service().board(teamScope));
    ASSERT_EQ(section->rows().size(), 1);
    EXPECT_EQ(section->rows()[0]->request().text, QStringLiteral("Hütte"));
}

// ---- on the page ----------------------------------------------------------------------------

TEST_F(AssignmentBriefingSectionsTest, ThePagePlacesTheSectionsInOrderAndFollowsTheShotWishes)
{
    ASSERT_TRUE(writePhoto(QStringLiteral("2026/Alpen/A.jpg")));
    ASSERT_TRUE(copyVideo(QStringLiteral("2026/Alpen/B.mp4")));
    Assignment a = make(QStringLiteral("Teamreel"), AssignmentFormat::reel,
                        {QStringLiteral("2026/Alpen/A.jpg"), QStringLiteral("2026/Alpen/B.mp4")});
    a.adventureID = QStringLiteral("2026/Alpen");
    const QUuid id = holdTeam(a);
    AssignmentDetailPage page(faces(), &model->postPrep(), id);
    page.resize(1200, 1400);
    page.show();
    // Checked together before use, since the lines below go through these pointers.
    ASSERT_TRUE(page.materialSection() && page.coverAndCrop() && page.shotGroup());
    // Maps each section's top edge to the page, so that sections with different parents can be
    // compared.
    const auto y = [&page](QWidget* w) { return w->mapTo(&page, QPoint()).y(); };
    EXPECT_LT(y(page.materialSection()), y(page.coverAndCrop()));
    EXPECT_LT(y(page.coverAndCrop()), y(page.shotGroup()));
    EXPECT_EQ(page.materialSection()->titleLabel()->text(), QStringLiteral("Material · 2 Dateien"));
    // The page passes on the section's button, which is the one beside the title because there is
    // material.
    EXPECT_EQ(page.materialButton(), page.materialSection()->addAccessory());
    EXPECT_EQ(page.coverAndCrop()->cropAspect(), QStringLiteral("9:16"));
    EXPECT_EQ(page.shotWishButton()->text(), QStringLiteral("Noch drehen …"));
    EXPECT_TRUE(page.shotGroup()->rows().isEmpty());

    kelvast::tasks::ShotRequest request(QUuid::createUuid(), QStringLiteral("Gipfelkreuz"), QStringLiteral("kai@x.de"),
                                        QDateTime::currentDateTimeUtc());
    request.adventureID = QStringLiteral("2026/Alpen");
    // Only the service is changed here. Unlike the section on its own, the page has to notice and
    // hand in the new board by itself.
    service().setShots({ShotEntry{teamScope, request}});
    ASSERT_TRUE(waitFor([&] { return page.shotGroup()->rows().size() == 1; }));

    // The material changes on the page: the grid follows.
    AssignmentEntry changed = entryOf(id);
    // Changes a copy and puts it back under the team's scope. A.jpg is taken out, which leaves the
    // video and the singular title.
    changed.assignment.material.removeFirst();
    service().put(changed.assignment, teamScope);
    ASSERT_TRUE(waitFor([&] { return page.materialSection()->tiles()->rowCount() == 1; }));
    EXPECT_EQ(page.materialSection()->titleLabel()->text(), QStringLiteral("Material · eine Datei"));
    saveGrab(&page, QStringLiteral("AssignmentDetailPage-sections"), QSize(1200, 1400));
}

} // namespace quorvel::testing
