// The own-photos page of the Unsplash studio and its photo-text editor, over
// a model with a library in a temporary folder and a service whose changing
// operations are recorded instead of sent: the empty states, the banner and
// what it hands over, the row texts and cells, the order and the filter, the
// row menu with its enabled rules and actions, painting only the rows in
// view, and the editor's filling, building, asking and closing.

#include "Quorvel/UnsplashStudio/UnsplashPhotosView.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashPhotoEditor.h"
#include "Quorvel/UnsplashStudio/UnsplashPhotoList.h"
#include "Quorvel/UnsplashViews/UnsplashTextFields.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "testsupport/CaughtOpens.h"
#include "testsupport/WaitAsserts.h"
#include "unsplash/UnsplashAuth.h"
#include "unsplash/UnsplashPortfolio.h"
#include "unsplash/UnsplashSnapshot.h"

#include <QApplication>
#include <QComboBox>
#include <QCoroSignal>
#include <QCoroTask>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quorvel::testing {

namespace detail_unsplashphotosviewtest {

using kelvast::RelativePath;
using kelvast::unsplash::UnsplashCollection;
using kelvast::unsplash::UnsplashMatch;
using kelvast::unsplash::UnsplashOwnPhoto;
using kelvast::unsplash::UnsplashPhoto;
using kelvast::unsplash::UnsplashPhotoMetadata;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioEntry;
using kelvast::unsplash::UnsplashPortfolioState;
using kelvast::unsplash::UnsplashScope;
using kelvast::unsplash::UnsplashToken;

// A fixed clock at noon UTC. The service takes it as its present time, and the snapshots and
// tokens in these tests are stamped with it, so nothing here depends on the day the tests run.
const QDateTime photosPageNow = QDateTime(QDate{2026, 11, 20}, QTime(12, 0), QTimeZone::utc());

// The result of make is dereferenced without a check, so the text has to be a valid relative path.
// Use it with literal paths such as "2025/Alpen/IMG_1.jpg", not to try out malformed ones.
RelativePath photosPagePath(const QString& text)
{
    return *RelativePath::make(text);
}

// The using declarations let a test put a folder and trips straight into the store. Since refresh
// and recheckAccess do nothing here, a call to them leaves the trips a test has set as they are,
// and the image files named in the tests need not exist on disk.
class PhotosPageLibrary : public LibraryStore {
public:
    using LibraryStore::setFolder;
    using LibraryStore::setTrips;
    void refresh() override {}
    void recheckAccess() override {}
};

// libraryFolder has to be filled before the model asks for its store, because makeLibraryStore
// reads it at that moment. Setting it later has no effect on a store already made.
class PhotosPageServices : public AppServices {
public:
    QString libraryFolder;
    PhotosPageLibrary* library = nullptr;
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<PhotosPageLibrary>();
        made->setFolder(libraryFolder);
        // The plain pointer is taken before ownership goes to the caller. It lets a test reach
        // setTrips on the model's own store and is valid only as long as that store lives, so it
        // must not be used after the model is gone.
        library = made.get();
        return made;
    }
};

/// Opens the operations that wait on it.
class PhotosPageGate : public QObject {
    Q_OBJECT
signals:
    // The signal is not remembered: an emission resumes only operations already waiting. A test
    // therefore starts the held operation first and emits afterwards; the other way round, the
    // operation would wait for the next emission.
    void opened();
};

/// A service whose changing operations are recorded; the assignment from
/// own photos and the text sending wait for their gate while it is closed.
class PhotosPageService : public UnsplashService {
public:
    using UnsplashService::addPhotos;
    using UnsplashService::sendText;
    using UnsplashService::setCollections;
    using UnsplashService::setPortfolio;
    using UnsplashService::setSnapshot;
    using UnsplashService::setToken;
    using UnsplashService::startAssignment;
    using UnsplashService::UnsplashService;

    // Ends at once without reading anything, so photos, matches and collections change only when a
    // test sets them.
    QCoro::Task<> sync() override { co_return; }
    // The overload for matches, which the banner uses, is a plain function: it records the list
    // and is done. The overload for own photos is a coroutine that can be held, which is why the
    // two keep separate records.
    void startAssignment(const QList<UnsplashMatch>& matches) override { suggested.append(matches); }
    // The list is taken by value because a coroutine can outlive the call that started it; its own
    // copy stays in the coroutine's frame over the wait. A reference to the caller's list could
    // dangle by the time the gate opens.
    QCoro::Task<> startAssignment(QList<UnsplashOwnPhoto> photos) override
    {
        // Recorded before the possible wait, so a test can check what was handed over while the
        // operation is still held. The hold flag is read once, right after this, and must be set
        // before the call.
        started.append(photos);
        if (holdAssignment)
            co_await qCoro(&assignmentGate, &PhotosPageGate::opened);
        // Counts returns, not calls. With one held assignment, started has one entry while
        // assignmentsDone is still 0; it becomes 1 only after the gate has opened and the
        // coroutine has resumed.
        ++assignmentsDone;
    }
    QCoro::Task<> addPhotos(QStringList ids, UnsplashCollection collection) override
    {
        added.append({ids, collection});
        // Nothing is awaited here, so this statement is what makes the function a coroutine.
        // Without it there would be a function with a Task result that returns nothing.
        co_return;
    }
    // Follows the same pattern as the held assignment: the text is recorded first, then the
    // coroutine waits if holdText is set, and the counter rises last. It reports no outcome, so
    // the editor learns only that the sending has returned.
    QCoro::Task<> sendText(UnsplashPhotoMetadata metadata, UnsplashOwnPhoto photo) override
    {
        sent.append({metadata, photo});
        if (holdText)
            co_await qCoro(&textGate, &PhotosPageGate::opened);
        ++textsDone;
    }

    QList<QList<UnsplashMatch>> suggested;
    QList<QList<UnsplashOwnPhoto>> started;
    QList<std::pair<QStringList, UnsplashCollection>> added;
    QList<std::pair<UnsplashPhotoMetadata, UnsplashOwnPhoto>> sent;
    bool holdAssignment = false;
    bool holdText = false;
    int assignmentsDone = 0;
    int textsDone = 0;
    // Each operation has its own gate, so opening one cannot resume the other. Being members of
    // the service, the gates have to outlive the coroutines waiting on them: a test opens its gate
    // before TearDown destroys the service.
    PhotosPageGate assignmentGate;
    PhotosPageGate textGate;
};

/// Records the addresses the desktop was asked to open.
class PhotosPageOpened : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// An omitted number means that it is not known, which is not the same as 0: the page shows "–" for
// the first and "0" for the second. The same goes for the upload date, whose absence changes both
// the second line and the place in the newest-first order.
UnsplashPhoto photosPagePhoto(const QString& id, std::optional<qint64> views = std::nullopt,
                              std::optional<qint64> downloads = std::nullopt,
                              std::optional<QString> description = std::nullopt,
                              std::optional<QDateTime> uploadedAt = std::nullopt)
{
    UnsplashPhoto photo;
    photo.id = id;
    photo.views = views;
    photo.downloads = downloads;
    photo.description = description;
    photo.uploadedAt = uploadedAt;
    // The address already carries a utm_source on purpose. The menu test opens this page and
    // expects the item to be replaced; with a bare address it could not tell replacing from
    // appending.
    photo.pageURL = QUrl(QStringLiteral("https://unsplash.example/photos/") + id + QStringLiteral("?utm_source=x"));
    photo.thumbURL = QUrl(QStringLiteral("https://images.unsplash.example/") + id);
    photo.fullURL = photo.thumbURL;
    photo.downloadLocation = QUrl(QStringLiteral("https://api.unsplash.example/photos/") + id);
    return photo;
}

// A match carries a download count of its own beside the one in the photo. The banner tests give
// both the same number so that the two sources agree; tests that are not about downloads leave the
// default of 5.
UnsplashMatch photosPageMatch(const QString& path, const QString& id, std::optional<qint64> downloads = 5)
{
    UnsplashMatch match;
    match.path = photosPagePath(path);
    match.photoID = id;
    match.downloads = downloads;
    match.views = 100;
    match.confidence = UnsplashMatch::Confidence::sure;
    return match;
}

// The paths become the keys of the trip's facts, each with empty facts, since the tests need only
// membership. They need not lie under the folder: "2025/Best of" below holds a file from
// "2025/Alpen", which is how one original comes to lie in two trips.
kelvast::Trip photosPageTrip(const QString& folder, const QString& title, const QStringList& paths)
{
    kelvast::Trip trip;
    trip.folder = folder;
    trip.title = title;
    for (const QString& path : paths)
        trip.facts.insert(photosPagePath(path), kelvast::MediaFacts{});
    return trip;
}

// Finds the first action whose text is exactly the given one, including the space and the
// ellipsis. A null menu or a missing entry gives null, so callers that go on to use the action
// rely on the entry being there.
QAction* photosPageAction(QMenu* menu, const QString& text)
{
    if (menu)
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

} // namespace detail_unsplashphotosviewtest

using namespace detail_unsplashphotosviewtest;

// Builds a chain of three objects: a model over an empty temporary library, a service attached to
// that model, and on request a page that shows the service's data. A test usually calls
// giveSnapshot first and makePage second; the page also has to follow snapshots, tokens and trips
// that arrive later.
class UnsplashPhotosViewTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        library = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));
        // Fixes the web address the studio works with. The confirmation before sending names its
        // host, so a later test expects "unsplash.example" in that sentence.
        defaults().setString(QStringLiteral("unsplashWebBase"), QStringLiteral("https://unsplash.example"));
        // Comes before the model is made, because the model's store is created through these
        // services and takes its folder from this field.
        services.libraryFolder = library;
        model = std::make_unique<AppModel>(&services);
        // Thumbnails from a stand-in for the cache: every request recorded and
        // answered at once with a grey picture.
        model->previewImage = [this](const QString& path, double side, QObject*, AppModel::ThumbnailDone done) {
            askedThumbnails.append({path, side});
            QImage image(240, 160, QImage::Format_RGB32);
            image.fill(QColor(120, 140, 150));
            // The picture is handed back within the request itself, so no thread or cache is
            // involved. The request is recorded first, so a repaint caused by the answer already
            // finds it in the list.
            done(image);
        };
        UnsplashService::Environment environment;
        environment.keychainScope = kelvast::KeychainScope::release;
        // Gives the service the fixed time in place of the system clock.
        environment.now = [] { return photosPageNow; };
        // Drops every piece of work the service wants to do later. No delayed call can then run in
        // the middle of a test or after the objects it refers to are gone.
        environment.later = [](int, QObject*, std::function<void()>) {};
        service = std::make_unique<PhotosPageService>(environment);
        // Needs the finished model, so it comes after both are made. From here on the service can
        // reach the library whose folder and trips the tests set.
        service->attach(model.get());
    }
    // Takes the objects down in reverse order of their making: the page holds pointers to the
    // service and to the model's studio, and the service is attached to the model. Each must go
    // before what it points to, and the base class clears up last.
    void TearDown() override
    {
        page.reset();
        service.reset();
        model.reset();
        KeychainAppTest::TearDown();
    }

    /// A snapshot of the photos and matches, with the user name "lena".
    void giveSnapshot(const QList<UnsplashPhoto>& photos, const QList<UnsplashMatch>& matches = {})
    {
        // The service gets the same user name as the snapshot that follows, so the snapshot
        // belongs to the account the service is set to.
        service->setUsername(QStringLiteral("lena"));
        UnsplashSnapshot snapshot(QStringLiteral("lena"), photosPageNow);
        snapshot.photos = photos;
        snapshot.matches = matches;
        service->setSnapshot(snapshot);
    }

    // The reference is good until the page is made anew, reset or released. The page is not shown
    // on screen here; tests that need real painting or a window do that themselves.
    UnsplashPhotosView& makePage()
    {
        page = std::make_unique<UnsplashPhotosView>(&model->unsplashStudio(), service.get());
        // Months in the row texts are worked out in this time zone. Without it they would follow
        // the zone of the machine, and a date near the turn of a month could be named differently.
        page->list()->rows().setTimeZone(QTimeZone::utc());
        return *page;
    }

    // Reads the rows the page currently holds, after order and filter, from top to bottom.
    // Comparing the ids checks both at once: which photos are shown and in what sequence.
    QStringList shownIDs() const
    {
        QStringList ids;
        for (const UnsplashOwnPhoto& row : page->rows())
            ids << row.photo.id;
        return ids;
    }

    // Asks the list's model directly, as the delegate would for painting, so no row has to be on
    // screen. The text is the one valid at the time of the call, which lets a test ask again after
    // a change.
    QString rowText(int row, int role) const
    {
        const UnsplashPhotoRows& rows = page->list()->rows();
        return rows.data(rows.index(row), role).toString();
    }

    // The caller owns the menu and it is deleted with the pointer. Tests ask for a new one after
    // changing the key, the token or the collections, so that the entries checked belong to the
    // new state.
    std::unique_ptr<QMenu> menuOf(int row) { return std::unique_ptr<QMenu>(page->rowMenu(row)); }

    QString library;
    PhotosPageServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<PhotosPageService> service;
    std::unique_ptr<UnsplashPhotosView> page;
    // Path and wanted side of each thumbnail request, in the order they came in. The list is not
    // emptied between steps of a test, so its size is the total so far.
    QList<std::pair<QString, double>> askedThumbnails;
};

TEST_F(UnsplashPhotosViewTest, WithoutASnapshotThePageSaysWhetherItIsConnectedOrNotYetRead)
{
    UnsplashPhotosView& view = makePage();
    ASSERT_NE(view.emptyState(), nullptr);
    // Visibility is asked relative to the page because the page itself has not been shown. A plain
    // isVisible would be false for every child and would prove nothing.
    EXPECT_FALSE(view.content()->isVisibleTo(&view));
    EXPECT_EQ(view.emptyState()->titleLabel()->text(), QStringLiteral("Noch nicht verbunden."));
    EXPECT_EQ(
        view.emptyState()->detailText()->text(),
        QStringLiteral("Verbinde Unsplash in Einstellungen › Allgemein, dann stehen hier deine Fotos mit Zahlen."));
    saveGrab(&view, QStringLiteral("UnsplashPhotosNotConnected"), QSize(912, 300));

    // A user name and an access key, but no reading yet.
    service->setUsername(QStringLiteral("lena"));
    // The white space around the key is deliberate: a key with something left between the blanks
    // is enough for canSync.
    service->setStoredAccessKey(QStringLiteral("  key  "));
    ASSERT_TRUE(service->canSync());
    // The change of state may reach the page only after events have run, so this waits. The
    // pointer is fetched anew each time and checked for null, because the page may replace the
    // empty state rather than change its text.
    KELVAST_WAIT_TRUE(view.emptyState()
                      && view.emptyState()->titleLabel()->text() == QStringLiteral("Noch nicht abgeglichen."));
    // Exactly one empty state in the whole page: the earlier one has to be gone, not merely
    // covered by the new one.
    EXPECT_EQ(view.findChildren<EmptyState*>().size(), 1);
    EXPECT_EQ(
        view.emptyState()->detailText()->text(),
        QStringLiteral("„Jetzt abgleichen“ liest deine Fotos mit Aufrufen und Downloads und sucht die Originale."));
    saveGrab(&view, QStringLiteral("UnsplashPhotosNotRead"), QSize(912, 300));

    // The first snapshot replaces the empty state with the list.
    giveSnapshot({photosPagePhoto(QStringLiteral("a"), 3)});
    // Checked without waiting, so the page has to take in a new snapshot before setSnapshot
    // returns. Many tests below rely on the same when they give a second snapshot to an existing
    // page.
    EXPECT_EQ(view.emptyState(), nullptr);
    EXPECT_TRUE(view.content()->isVisibleTo(&view));
    EXPECT_EQ(shownIDs(), QStringList{QStringLiteral("a")});
}

TEST_F(UnsplashPhotosViewTest, TheTitleLineAndTheNumberCellsFollowTheirRules)
{
    struct Case {
        std::optional<QString> description;
        std::optional<qint64> views;
        std::optional<qint64> downloads;
        QString title;
        QString viewsCell;
        QString downloadsCell;
    };
    // The title is the description if it has text, else the number of views, else "Noch keine
    // Zahlen". So 1234 views without a description give "1.234 Aufrufe", with German grouping, and
    // 1 gives the singular. In the last case the empty description counts as none, and the 0 views
    // count as a known number.
    const QList<Case> cases{
        {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Noch keine Zahlen"), QStringLiteral("–"),
         QStringLiteral("–")},
        {std::nullopt, 1, 0, QStringLiteral("1 Aufruf"), QStringLiteral("1"), QStringLiteral("0")},
        {std::nullopt, 1234, 56789, QStringLiteral("1.234 Aufrufe"), QStringLiteral("1.234"), QStringLiteral("56.789")},
        {QStringLiteral("Nebel über dem See"), 1234, std::nullopt, QStringLiteral("Nebel über dem See"),
         QStringLiteral("1.234"), QStringLiteral("–")},
        {QString(), 0, std::nullopt, QStringLiteral("0 Aufrufe"), QStringLiteral("0"), QStringLiteral("–")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title.toStdString());
        const UnsplashPhoto photo = photosPagePhoto(QStringLiteral("x"), test.views, test.downloads, test.description);
        EXPECT_EQ(UnsplashPhotoTexts::title(photo), test.title);
        EXPECT_EQ(UnsplashPhotoTexts::number(photo.views), test.viewsCell);
        EXPECT_EQ(UnsplashPhotoTexts::number(photo.downloads), test.downloadsCell);
    }

    // And on the page: the cells' texts and whether they are present.
    giveSnapshot({photosPagePhoto(QStringLiteral("none")), photosPagePhoto(QStringLiteral("one"), 1, 2)});
    makePage();
    // "none" was given first and still comes last: the page starts with the order by views, and a
    // photo without a view count follows those that have one.
    EXPECT_EQ(shownIDs(), (QStringList{QStringLiteral("one"), QStringLiteral("none")}));
    EXPECT_EQ(rowText(1, UnsplashPhotoRows::titleRole), QStringLiteral("Noch keine Zahlen"));
    EXPECT_EQ(rowText(1, UnsplashPhotoRows::viewsRole), QStringLiteral("–"));
    EXPECT_EQ(rowText(1, UnsplashPhotoRows::downloadsRole), QStringLiteral("–"));
    // Whether a number exists is a role of its own, so a cell can be drawn differently without
    // comparing its text with the dash.
    EXPECT_FALSE(page->list()->rows().data(page->list()->rows().index(1), UnsplashPhotoRows::hasViewsRole).toBool());
    EXPECT_EQ(rowText(0, UnsplashPhotoRows::titleRole), QStringLiteral("1 Aufruf"));
}

TEST_F(UnsplashPhotosViewTest, TheSecondLineNamesTheUploadMonthAndWhereTheOriginalLies)
{
    // Noon in the middle of the month, far from any change of month, so the expected "Oktober
    // 2025" does not hang on a few hours of difference.
    const QDateTime october = QDateTime(QDate(2025, 10, 14), QTime(12, 0), QTimeZone::utc());
    giveSnapshot({photosPagePhoto(QStringLiteral("a"), 40, 1, std::nullopt, october),
                  photosPagePhoto(QStringLiteral("b"), 30, 1), photosPagePhoto(QStringLiteral("c"), 20, 1),
                  photosPagePhoto(QStringLiteral("d"), 10, 1)},
                 {photosPageMatch(QStringLiteral("2025/Alpen/IMG_1.jpg"), QStringLiteral("a")),
                  photosPageMatch(QStringLiteral("2025/Alpen/IMG_2.jpg"), QStringLiteral("b")),
                  photosPageMatch(QStringLiteral("Lose/IMG_3.jpg"), QStringLiteral("c"))});
    // The second original lies in two adventures: the first in library order counts.
    services.library->setTrips(
        {photosPageTrip(QStringLiteral("2025/Alpen"), QStringLiteral("Alpen"),
                        {QStringLiteral("2025/Alpen/IMG_1.jpg"), QStringLiteral("2025/Alpen/IMG_2.jpg")}),
         photosPageTrip(QStringLiteral("2025/Best of"), QStringLiteral("Best of"),
                        {QStringLiteral("2025/Alpen/IMG_2.jpg")})});
    makePage();
    ASSERT_EQ(shownIDs(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(rowText(0, UnsplashPhotoRows::detailRole),
              QStringLiteral("seit Oktober 2025 auf Unsplash · Original in Alpen"));
    // No upload date: the origin alone, without a separator.
    EXPECT_EQ(rowText(1, UnsplashPhotoRows::detailRole), QStringLiteral("Original in Alpen"));
    // This original is matched but lies in no trip, so the line falls back to the file name,
    // without its folder. The row after it has no match at all and says that the photo exists only
    // at Unsplash.
    EXPECT_EQ(rowText(2, UnsplashPhotoRows::detailRole), QStringLiteral("Original: IMG_3.jpg"));
    EXPECT_EQ(rowText(3, UnsplashPhotoRows::detailRole), QStringLiteral("Nur bei Unsplash"));

    // The adventures change: the origins follow.
    services.library->setTrips({photosPageTrip(QStringLiteral("2025/Best of"), QStringLiteral("Best of"),
                                               {QStringLiteral("2025/Alpen/IMG_2.jpg")})});
    // Neither a new snapshot nor a new page comes in between, so the origin must be worked out
    // again when the trips change. The original of "b" is now only in "Best of"; that of "a" is in
    // no trip any more and falls back to its file name, although its match is unchanged.
    EXPECT_EQ(rowText(1, UnsplashPhotoRows::detailRole), QStringLiteral("Original in Best of"));
    EXPECT_EQ(rowText(0, UnsplashPhotoRows::detailRole),
              QStringLiteral("seit Oktober 2025 auf Unsplash · Original: IMG_1.jpg"));
}

TEST_F(UnsplashPhotosViewTest, TheOrderAndTheFilterReSortAndReFilterAtOnce)
{
    // The three photos are chosen so that each order gives a different sequence. Views are 10,
    // none and 10 for b, c and a; downloads are 1, 7 and 3; a has no upload date and therefore
    // comes last under "Neueste".
    giveSnapshot({photosPagePhoto(QStringLiteral("b"), 10, 1, std::nullopt,
                                  QDateTime(QDate(2024, 1, 1), QTime(12, 0), QTimeZone::utc())),
                  photosPagePhoto(QStringLiteral("c"), std::nullopt, 7, std::nullopt,
                                  QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc())),
                  photosPagePhoto(QStringLiteral("a"), 10, 3)},
                 {photosPageMatch(QStringLiteral("2025/Alpen/b.jpg"), QStringLiteral("b"))});
    UnsplashPhotosView& view = makePage();
    EXPECT_EQ(view.order(), kelvast::unsplash::UnsplashPhotoOrder::views);
    EXPECT_EQ(view.filter(), kelvast::unsplash::UnsplashPhotoFilter::all);
    // Equal views: the greater id first; no views last.
    EXPECT_EQ(shownIDs(), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));

    QComboBox* picker = view.orderPicker();
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("Sortieren nach"));
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Aufrufe"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Downloads"));
    EXPECT_EQ(picker->itemText(2), QStringLiteral("Neueste"));
    // Emits the signal a choice by the user would cause, so the page's reaction is tested without
    // opening the popup. The picker's own current index is not moved by this.
    picker->activated(1);
    EXPECT_EQ(view.order(), kelvast::unsplash::UnsplashPhotoOrder::downloads);
    EXPECT_EQ(shownIDs(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    picker->activated(2);
    EXPECT_EQ(shownIDs(), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));

    ViewSegment* segment = view.filterSwitch();
    EXPECT_EQ(segment->accessibleName(), QStringLiteral("Zeigen"));
    EXPECT_EQ(
        segment->labels(),
        (QStringList{QStringLiteral("Alle"), QStringLiteral("Mit Original"), QStringLiteral("Nur bei Unsplash")}));
    // The page has not been laid out on screen, so the switch gets its natural size first. The
    // option rectangles used for the clicks depend on that size.
    segment->resize(segment->sizeHint());
    QTest::mouseClick(segment, Qt::LeftButton, {}, segment->optionRect(1).center().toPoint());
    EXPECT_EQ(view.filter(), kelvast::unsplash::UnsplashPhotoFilter::withOriginal);
    EXPECT_EQ(shownIDs(), QStringList{QStringLiteral("b")});
    QTest::mouseClick(segment, Qt::LeftButton, {}, segment->optionRect(2).center().toPoint());
    // The filter keeps the order chosen before it: under "Neueste" c precedes a. Had the page gone
    // back to views, c would be last, as it has no view count.
    EXPECT_EQ(shownIDs(), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(segment->selection(), 2);
}

TEST_F(UnsplashPhotosViewTest, TheBannerOffersTheFirstTenUnpostedMatchesAsACarouselOrOneAsAPost)
{
    QList<UnsplashPhoto> photos;
    QList<UnsplashMatch> matches;
    // Ids run from p00 to p12, padded so that they sort like the numbers. Views fall from 100 to
    // 88 and downloads from 50 to 38 together, so the best photo comes first by either number.
    for (int i = 0; i < 13; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
        photos.append(photosPagePhoto(id, 100 - i, 50 - i));
        matches.append(photosPageMatch(QStringLiteral("2025/Alpen/%1.jpg").arg(id), id, 50 - i));
    }
    // A match that was never downloaded is no suggestion.
    photos.append(photosPagePhoto(QStringLiteral("zero"), 5, 0));
    matches.append(photosPageMatch(QStringLiteral("2025/Alpen/zero.jpg"), QStringLiteral("zero"), 0));
    giveSnapshot(photos, matches);
    UnsplashPhotosView& view = makePage();
    ASSERT_TRUE(view.banner()->isVisibleTo(&view));
    // The headline counts all 13 matches while the button offers only 10, the most one carousel
    // takes from the list. The photo "zero" is in neither number.
    EXPECT_EQ(view.bannerHeadline()->text(), QStringLiteral("13 Fotos laufen auf Unsplash, noch nie gepostet"));
    EXPECT_EQ(view.bannerButton()->text(), QStringLiteral("Karussell mit den 10 …"));
    EXPECT_EQ(view.bannerButton()->toolTip(),
              QStringLiteral(
                  "Neuer Auftrag für Instagram: Format, Ausschnitt 4:5 und Caption vorbelegt. Gepostet wird nichts."));
    saveGrab(&view, QStringLiteral("UnsplashPhotosBanner"), QSize(912, 1000));

    QTest::mouseClick(view.bannerButton(), Qt::LeftButton);
    ASSERT_EQ(service->suggested.size(), 1);
    // The recording service posts nothing, so the click leaves all 13 matches unposted and they
    // can be read again afterwards. With 1 as the argument, the match with 0 downloads stays out.
    // The first ten of this list, in its order, must be what the banner handed over.
    const QList<UnsplashMatch> unposted = service->unpostedMatches(1);
    ASSERT_EQ(unposted.size(), 13);
    EXPECT_EQ(service->suggested[0], unposted.mid(0, 10));

    // One match: a single post.
    giveSnapshot({photosPagePhoto(QStringLiteral("solo"), 9, 4)},
                 {photosPageMatch(QStringLiteral("2025/Alpen/solo.jpg"), QStringLiteral("solo"), 4)});
    // A single match changes three things at once: the noun, the verb and the button, which now
    // offers a post instead of a carousel. The page made before is still in use, so the banner has
    // to follow the new snapshot.
    EXPECT_EQ(view.bannerHeadline()->text(), QStringLiteral("1 Foto läuft auf Unsplash, noch nie gepostet"));
    EXPECT_EQ(view.bannerButton()->text(), QStringLiteral("Instagram-Auftrag …"));
    EXPECT_EQ(UnsplashPhotosView::suggestionButtonTitle(4), QStringLiteral("Karussell mit den 4 …"));

    // Nothing downloaded: no banner.
    giveSnapshot({photosPagePhoto(QStringLiteral("solo"), 9, 0)},
                 {photosPageMatch(QStringLiteral("2025/Alpen/solo.jpg"), QStringLiteral("solo"), 0)});
    // The photo and its match are still there, only with 0 downloads. The banner therefore depends
    // on downloads, not merely on having a match.
    EXPECT_FALSE(view.banner()->isVisibleTo(&view));
}

TEST_F(UnsplashPhotosViewTest, WhileAnAssignmentStartsEveryInstagramEntryIsDisabledAndThePhotoSpins)
{
    giveSnapshot({photosPagePhoto(QStringLiteral("b"), 20, 1), photosPagePhoto(QStringLiteral("a"), 10, 1)},
                 {photosPageMatch(QStringLiteral("2025/Alpen/b.jpg"), QStringLiteral("b")),
                  photosPageMatch(QStringLiteral("2025/Alpen/a.jpg"), QStringLiteral("a"))});
    UnsplashPhotosView& view = makePage();
    // Set before the entry is triggered, because the service reads the flag in the call itself.
    // From then until the gate opens, the page is in its working state.
    service->holdAssignment = true;

    std::unique_ptr<QMenu> first = menuOf(0);
    EXPECT_EQ(menuLines(first.get()),
              (QStringList{QStringLiteral("Für Instagram …"), QStringLiteral("Text ändern …"), QStringLiteral("—"),
                           QStringLiteral("Bei Unsplash ansehen")}));
    QAction* instagram = photosPageAction(first.get(), QStringLiteral("Für Instagram …"));
    ASSERT_TRUE(instagram && instagram->isEnabled());
    instagram->trigger();
    // No waiting here: triggering the entry has to call the service at once. The photo is passed
    // together with the path of its original, so the service need not look up the match again.
    ASSERT_EQ(service->started.size(), 1);
    ASSERT_EQ(service->started[0].size(), 1);
    EXPECT_EQ(service->started[0][0].photo.id, QStringLiteral("b"));
    EXPECT_EQ(service->started[0][0].original, photosPagePath(QStringLiteral("2025/Alpen/b.jpg")));
    EXPECT_EQ(view.working(), QStringLiteral("b"));
    const UnsplashPhotoRows& rows = view.list()->rows();
    EXPECT_TRUE(rows.data(rows.index(0), UnsplashPhotoRows::workingRole).toBool());
    EXPECT_FALSE(rows.data(rows.index(1), UnsplashPhotoRows::workingRole).toBool());
    // Only row 0 shows itself as working, yet the entry is disabled in both rows: one assignment
    // at a time for the whole page. Otherwise a second could be started from another row while the
    // first is still held.
    for (int row : {0, 1}) {
        std::unique_ptr<QMenu> menu = menuOf(row);
        QAction* entry = photosPageAction(menu.get(), QStringLiteral("Für Instagram …"));
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->isEnabled()) << row;
    }
    saveGrab(&view, QStringLiteral("UnsplashPhotosWorking"), QSize(912, 300));

    // Lets the held coroutine run on to its end. The page clears its working photo only after the
    // service has returned, which is why the next step waits for it.
    emit service->assignmentGate.opened();
    KELVAST_WAIT_TRUE(!view.working().has_value());
    EXPECT_EQ(service->assignmentsDone, 1);
    EXPECT_FALSE(rows.data(rows.index(0), UnsplashPhotoRows::workingRole).toBool());
    std::unique_ptr<QMenu> again = menuOf(1);
    EXPECT_TRUE(photosPageAction(again.get(), QStringLiteral("Für Instagram …"))->isEnabled());
}

TEST_F(UnsplashPhotosViewTest, APageClosedWhileTheAssignmentStartsIsLeftAlone)
{
    giveSnapshot({photosPagePhoto(QStringLiteral("b"), 20, 1)},
                 {photosPageMatch(QStringLiteral("2025/Alpen/b.jpg"), QStringLiteral("b"))});
    makePage();
    service->holdAssignment = true;
    std::unique_ptr<QMenu> menu = menuOf(0);
    photosPageAction(menu.get(), QStringLiteral("Für Instagram …"))->trigger();
    ASSERT_EQ(page->working(), QStringLiteral("b"));
    // The menu goes before the page. If it had the page as its parent, the page would delete it
    // first and this pointer would delete it a second time.
    menu.reset();
    page.reset();
    emit service->assignmentGate.opened();
    // The service finishes although the page that asked is gone. What the page wanted to do after
    // the wait must then notice this and touch nothing of the deleted page; the counter shows that
    // the resumption really took place.
    KELVAST_WAIT_EQ(service->assignmentsDone, 1);
}

TEST_F(UnsplashPhotosViewTest, TheMenuEntriesFollowOriginalKeyRightsAndCollections)
{
    // The photo has no match, so its file could come only from Unsplash. That makes the access key
    // decide about the Instagram entry; with an original in the library, the entry is enabled
    // without a key, as the test with the held assignment shows.
    giveSnapshot({photosPagePhoto(QStringLiteral("only"), 20, 1)});
    UnsplashPhotosView& view = makePage();
    ASSERT_TRUE(service->storedAccessKey().isEmpty());

    // Not signed in: neither a fetch nor a text change.
    std::unique_ptr<QMenu> menu = menuOf(0);
    EXPECT_FALSE(photosPageAction(menu.get(), QStringLiteral("Für Instagram …"))->isEnabled());
    EXPECT_FALSE(photosPageAction(menu.get(), QStringLiteral("Text ändern …"))->isEnabled());
    // With no collections the submenu is left out altogether instead of being shown empty or
    // disabled.
    EXPECT_EQ(photosPageAction(menu.get(), QStringLiteral("In Sammlung")), nullptr);

    // Signed in with "write_photos", still no key: the text, not the fetch.
    service->setToken(
        UnsplashToken{QStringLiteral("tok"), {UnsplashScope::publicData, UnsplashScope::writePhotos}, photosPageNow});
    menu = menuOf(0);
    EXPECT_FALSE(photosPageAction(menu.get(), QStringLiteral("Für Instagram …"))->isEnabled());
    EXPECT_TRUE(photosPageAction(menu.get(), QStringLiteral("Text ändern …"))->isEnabled());

    // A token without the right: no text change.
    service->setToken(UnsplashToken{QStringLiteral("tok"), {UnsplashScope::publicData}, photosPageNow});
    menu = menuOf(0);
    EXPECT_FALSE(photosPageAction(menu.get(), QStringLiteral("Text ändern …"))->isEnabled());

    // A key of more than white space: the photo can be fetched.
    service->setStoredAccessKey(QStringLiteral(" key "));
    menu = menuOf(0);
    EXPECT_TRUE(photosPageAction(menu.get(), QStringLiteral("Für Instagram …"))->isEnabled());
    service->setStoredAccessKey(QStringLiteral("  \n"));
    menu = menuOf(0);
    EXPECT_FALSE(photosPageAction(menu.get(), QStringLiteral("Für Instagram …"))->isEnabled());

    // Collections: the submenu in the list's order; a choice adds the photo.
    UnsplashCollection berge{QStringLiteral("c1"), QStringLiteral("Berg & Tal"), std::nullopt, false, 3, std::nullopt};
    UnsplashCollection seen{QStringLiteral("c2"), QStringLiteral("<b>Seen</b>"), std::nullopt, true, 0, std::nullopt};
    service->setCollections({berge, seen});
    menu = menuOf(0);
    EXPECT_EQ(
        menuLines(menu.get()),
        (QStringList{QStringLiteral("Für Instagram …"), QStringLiteral("Text ändern …"), QStringLiteral("In Sammlung"),
                     QStringLiteral("—"), QStringLiteral("Bei Unsplash ansehen")}));
    QMenu* into = submenu(menu.get(), QStringLiteral("In Sammlung"));
    ASSERT_NE(into, nullptr);
    // Shown as typed: the "&" doubled so that it is no mnemonic, markup as text.
    EXPECT_EQ(menuLines(into), (QStringList{QStringLiteral("Berg && Tal"), QStringLiteral("<b>Seen</b>")}));
    // Picks the second entry, so the test would notice a menu that hands over the first collection
    // whichever entry is chosen.
    into->actions().at(1)->trigger();
    ASSERT_EQ(service->added.size(), 1);
    EXPECT_EQ(service->added[0].first, QStringList{QStringLiteral("only")});
    EXPECT_EQ(service->added[0].second, seen);

    // The web page, with the referral items in place of earlier ones.
    PhotosPageOpened opened;
    {
        // Catches opened addresses only within this block. The handler is gone before the checks,
        // so a failing one cannot leave it in place for later code.
        const kelvast::testing::CaughtOpens handedOver(&opened);
        photosPageAction(menu.get(), QStringLiteral("Bei Unsplash ansehen"))->trigger();
    }
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].toString(),
              QStringLiteral("https://unsplash.example/photos/only?utm_source=morvane_kelvast&utm_medium=referral"));

    // "Text ändern …" opens the editor for the photo.
    service->setToken(UnsplashToken{QStringLiteral("tok"), {UnsplashScope::writePhotos}, photosPageNow});
    menu = menuOf(0);
    photosPageAction(menu.get(), QStringLiteral("Text ändern …"))->trigger();
    ASSERT_TRUE(view.editing());
    EXPECT_EQ(view.editing()->photo.id, QStringLiteral("only"));
    ASSERT_NE(view.editor(), nullptr);
    EXPECT_EQ(view.editor()->nameLabel()->text(), QStringLiteral("Foto only"));
    view.editor()->cancelButton()->click();
    // Closing the editor may take a turn of the event loop. The page counts as closed for editing
    // only when it holds neither the photo nor the editor, so both are checked.
    KELVAST_WAIT_TRUE(!view.editing().has_value());
    EXPECT_EQ(view.editor(), nullptr);
}

TEST_F(UnsplashPhotosViewTest, OnlyTheRowsInViewArePaintedAndAskForThumbnails)
{
    QList<UnsplashPhoto> photos;
    QList<UnsplashMatch> matches;
    // Views fall from 1000 to 701, so p000 is the top row and p299 the last. The 0 downloads keep
    // the banner away, while the matches give each row a file in the library to ask a thumbnail
    // for.
    for (int i = 0; i < 300; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
        photos.append(photosPagePhoto(id, 1000 - i, 0));
        matches.append(photosPageMatch(QStringLiteral("2025/Alpen/%1.jpg").arg(id), id, 0));
    }
    giveSnapshot(photos, matches);
    makePage();
    QScrollArea area;
    area.setWidgetResizable(true);
    // Without scroll bars the viewport keeps the full 912 by 600, on which the count of visible
    // rows rests. Scrolling through the bar's value still works while it is not shown.
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    UnsplashPhotosView* view = page.get();
    area.setWidget(view);
    (void)page.release(); // the scroll area owns the page now
    area.resize(912, 600);
    area.show();
    UnsplashPhotoList* list = view->list();
    // The list is as tall as all its rows together and does not scroll by itself; the surrounding
    // area moves it. So painting must go by the exposed part and not by the list's own size, which
    // would take in all 300 rows.
    EXPECT_EQ(list->height(), 300 * UnsplashPhotoRowDelegate::rowHeight);
    KELVAST_WAIT_TRUE(!askedThumbnails.isEmpty());
    // The whole rows that fit, plus one cut off at the top and one at the bottom. If rows were 64
    // high, 600 / 64 would give 9 and the limit would be 11.
    const int onScreen = 600 / UnsplashPhotoRowDelegate::rowHeight + 2;
    EXPECT_LE(askedThumbnails.size(), onScreen);
    // Texts are held to the same limit as thumbnails: they are to be made when a row is painted,
    // not for all 300 photos in advance.
    EXPECT_LE(list->rows().textsMade(), onScreen);
    // The relative path of the match is joined to the library's folder, and the request goes out
    // from the top row first.
    EXPECT_EQ(askedThumbnails[0].first, library + QStringLiteral("/2025/Alpen/p000.jpg"));
    EXPECT_EQ(askedThumbnails[0].second, 120);

    // Scrolled to the end: the last rows ask, the middle never did.
    // (The scroll area takes the page's full height once its layout has run.)
    KELVAST_WAIT_TRUE(area.verticalScrollBar()->maximum() >= list->height() - area.viewport()->height());
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    KELVAST_WAIT_TRUE(std::any_of(askedThumbnails.begin(), askedThumbnails.end(), [&](const auto& asked) {
        return asked.first.endsWith(QStringLiteral("/p299.jpg"));
    }));
    // One screenful at the start and one at the end. The jump goes straight to the last position,
    // so the rows between are not passed through, and p150 in the middle stands for them.
    EXPECT_LE(askedThumbnails.size(), 2 * onScreen);
    EXPECT_FALSE(std::any_of(askedThumbnails.begin(), askedThumbnails.end(),
                             [&](const auto& asked) { return asked.first.endsWith(QStringLiteral("/p150.jpg")); }));
    const QImage grab = saveGrab(&area, QStringLiteral("UnsplashPhotosScrolledEnd"), QSize(912, 600));
    EXPECT_FALSE(grab.isNull());
    // Takes ownership back from the area so that the page can be deleted here, before the service
    // it points to. The fixture's own pointer has been empty since the release, so TearDown does
    // not delete the page again.
    area.takeWidget();
    delete view;
}

TEST_F(UnsplashPhotosViewTest, TheMenuButtonFadesInUnderThePointerAndOpensTheRowMenu)
{
    giveSnapshot({photosPagePhoto(QStringLiteral("b"), 20, 1, QStringLiteral("Gipfel im Nebel"),
                                  QDateTime(QDate(2025, 3, 10), QTime(12, 0), QTimeZone::utc())),
                  photosPagePhoto(QStringLiteral("a"), 10, 1)},
                 {photosPageMatch(QStringLiteral("2025/Alpen/b.jpg"), QStringLiteral("b"))});
    UnsplashPhotosView& view = makePage();
    saveGrab(&view, QStringLiteral("UnsplashPhotosList"), QSize(912, 320));
    UnsplashPhotoList* list = view.list();
    // Without a pointer over the row its button is fully transparent. Opacity is kept by photo id,
    // not by row number.
    EXPECT_EQ(list->buttonOpacity(QStringLiteral("b")), 0.0);

    const QRect first = list->visualRect(list->rows().index(0));
    // Straight to the list: a move of the cursor to where it already stands
    // (a test before may have left it there) would give no event at all.
    QMouseEvent move(QEvent::MouseMove, QPointF(first.center()), QPointF(list->viewport()->mapToGlobal(first.center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Delivered before the call returns, so the row counts as hovered at once; the wait that
    // follows is for the fade to reach full opacity.
    QApplication::sendEvent(list->viewport(), &move);
    KELVAST_WAIT_TRUE(list->buttonOpacity(QStringLiteral("b")) == 1.0);
    EXPECT_EQ(list->buttonOpacity(QStringLiteral("a")), 0.0);
    saveGrab(&view, QStringLiteral("UnsplashPhotosHover"), QSize(912, 320));

    // Reduced motion: the fade is the 0.2 s ease-in-out.
    ReduceMotion::setOn(true);
    // Moves the hover from one row to the other without a pointer event. Two fades have to finish:
    // the button of "a" appears and that of "b" disappears.
    list->setHovered(QStringLiteral("a"), false);
    KELVAST_WAIT_TRUE(list->buttonOpacity(QStringLiteral("a")) == 1.0
                      && list->buttonOpacity(QStringLiteral("b")) == 0.0);
    ReduceMotion::setOn(false);

    // A press on the button asks for the row's menu.
    QList<std::pair<int, QPoint>> asked;
    QObject::connect(list, &UnsplashPhotoList::menuRequested, list, [&asked](int row, const QPoint& at) {
        asked.append({row, at});
    });
    // The button's place is worked out from the row's rectangle alone, so the test can aim at it
    // in the same viewport coordinates that the list uses for its hit test.
    const QRect button = UnsplashPhotoRowDelegate::buttonRect(first);
    EXPECT_EQ(button.size(), QSize(28, 28));
    // Only a press, with the check before the release: the menu is asked for as soon as the button
    // goes down, not on a complete click.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, 0);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, button.center());
    // Not while the row's assignment starts: the spinner takes the button's place.
    view.setWorking(QStringLiteral("b"));
    // The same point as before, now while "b" is working. The number of requests stays at 1, so
    // the press is ignored and not merely drawn differently.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(asked.size(), 1);
    view.setWorking(std::nullopt);
}

// ---- the editor ---------------------------------------------------------------

TEST_F(UnsplashPhotosViewTest, TheEditorPrefersThePortfolioTextAndElseTheCurrentDescription)
{
    UnsplashPortfolio portfolio;
    UnsplashPortfolioEntry written;
    written.path = photosPagePath(QStringLiteral("2025/Alpen/IMG_1.jpg"));
    written.state = UnsplashPortfolioState::online;
    written.metadata.title = QStringLiteral("Abendrot");
    written.metadata.description = QStringLiteral("  Über dem Gletscher ");
    written.metadata.locationName = QStringLiteral("Zermatt");
    written.metadata.tags = {QStringLiteral("berg"), QStringLiteral("abend")};
    portfolio.entries.append(written);
    // An entry for the right file but with nothing written in it. It must not hide the description
    // at Unsplash: the editor falls back as if there were no entry.
    UnsplashPortfolioEntry blank;
    blank.path = photosPagePath(QStringLiteral("2025/Alpen/IMG_2.jpg"));
    blank.state = UnsplashPortfolioState::online;
    portfolio.entries.append(blank);
    service->setPortfolio(portfolio);

    struct Case {
        UnsplashOwnPhoto photo;
        QString name;
        QString description;
        QString place;
        QString tags;
    };
    // In the first case the portfolio wins: title and description become two lines, "Abendrot" and
    // "Über dem Gletscher", the blanks around the second removed, and the tags are joined with a
    // comma. The second falls back to the photo's own description. The third has neither, and
    // without an original its name is made from the id.
    const QList<Case> cases{
        {{photosPagePhoto(QStringLiteral("a"), 1, 1, QStringLiteral("Bei Unsplash")), written.path, std::nullopt},
         QStringLiteral("IMG_1.jpg"),
         QStringLiteral("Abendrot\nÜber dem Gletscher"),
         QStringLiteral("Zermatt"),
         QStringLiteral("berg, abend")},
        {{photosPagePhoto(QStringLiteral("b"), 1, 1, QStringLiteral("Bei Unsplash")), blank.path, std::nullopt},
         QStringLiteral("IMG_2.jpg"),
         QStringLiteral("Bei Unsplash"),
         QString(),
         QString()},
        {{photosPagePhoto(QStringLiteral("c")), std::nullopt, std::nullopt},
         QStringLiteral("Foto c"),
         QString(),
         QString(),
         QString()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name.toStdString());
        UnsplashPhotoEditor editor(service.get(), test.photo);
        // Empty until it comes on screen.
        EXPECT_TRUE(editor.fields()->description().isEmpty());
        editor.show();
        EXPECT_EQ(editor.size(), QSize(520, 420));
        EXPECT_EQ(editor.windowModality(), Qt::WindowModal);
        EXPECT_EQ(editor.nameLabel()->text(), test.name);
        EXPECT_EQ(editor.fields()->description(), test.description);
        EXPECT_EQ(editor.fields()->place(), test.place);
        EXPECT_EQ(editor.fields()->tags(), test.tags);
        if (test.name == QStringLiteral("IMG_1.jpg"))
            saveGrab(&editor, QStringLiteral("UnsplashPhotoEditor"), QSize(520, 420));
    }
}

TEST_F(UnsplashPhotosViewTest, ThePhotoTextIsBuiltFromTheFieldsAsTyped)
{
    struct Case {
        QString description;
        QString place;
        QString tags;
        std::optional<QString> locationName;
        QStringList cleaned;
        bool empty;
    };
    // Only the tags are cleaned. "Berg, #berg,, BERG#, See" loses the # signs, the capitals, the
    // empty part and the repeats and leaves "berg" and "see". Description and place stay as typed:
    // " Nebel " keeps its blanks, and a place of three blanks is a place, while an empty field
    // gives none.
    const QList<Case> cases{
        {QString(), QString(), QString(), std::nullopt, {}, true},
        {QString(), QString(), QStringLiteral(" , ,"), std::nullopt, {}, true},
        {QStringLiteral(" Nebel "), QString(), QString(), std::nullopt, {}, false},
        {QString(), QStringLiteral("   "), QString(), QStringLiteral("   "), {}, false},
        {QString(),
         QString(),
         QStringLiteral("Berg, #berg,, BERG#, See"),
         std::nullopt,
         {QStringLiteral("berg"), QStringLiteral("see")},
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE((test.description + QLatin1Char('|') + test.place + QLatin1Char('|') + test.tags).toStdString());
        const UnsplashPhotoMetadata made = UnsplashPhotoEditor::build(test.description, test.place, test.tags);
        EXPECT_EQ(made.title, QString());
        EXPECT_EQ(made.description, test.description);
        EXPECT_EQ(made.locationName, test.locationName);
        // The editor has one field for the place as a whole, so city, country and coordinates
        // remain unset instead of being guessed from the text.
        EXPECT_FALSE(made.city || made.country || made.latitude || made.longitude);
        EXPECT_EQ(made.tags, test.cleaned);
        // Emptiness is judged after the tags are cleaned: " , ," leaves no tag, so the text is
        // empty. A place of blanks alone is kept and makes it not empty.
        EXPECT_EQ(made.isEmpty(), test.empty);
    }
    EXPECT_EQ(UnsplashPhotoEditor::confirmationMessage(QStringLiteral("unsplash.com")),
              QStringLiteral("Das ändert Beschreibung, Ort und Stichworte auf unsplash.com. Was dort schon steht, wird "
                             "ersetzt."));
}

TEST_F(UnsplashPhotosViewTest, WithEveryFieldEmptyTheSendButtonIsDisabledAndReturnDoesNothing)
{
    UnsplashPhotoEditor editor(service.get(), {photosPagePhoto(QStringLiteral("c")), std::nullopt, std::nullopt});
    editor.show();
    EXPECT_FALSE(editor.sendButton()->isEnabled());
    // Return is tried twice, in a line field and on the editor itself, since the two can be
    // handled in different places. Neither may get past the rule that the disabled button stands
    // for.
    QTest::keyClick(editor.fields()->placeField(), Qt::Key_Return);
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(editor.confirmation(), nullptr);
    EXPECT_TRUE(editor.isVisible());

    // One keyword, then its deletion.
    QTest::keyClicks(editor.fields()->tagsField(), QStringLiteral("#"));
    EXPECT_FALSE(editor.sendButton()->isEnabled()) << "a lone # is no keyword";
    // The field now holds "#x", which cleans to one tag. The Backspace after it leaves "#" and
    // again no tag, so the button has to follow each keystroke in both directions.
    QTest::keyClicks(editor.fields()->tagsField(), QStringLiteral("x"));
    EXPECT_TRUE(editor.sendButton()->isEnabled());
    QTest::keyClick(editor.fields()->tagsField(), Qt::Key_Backspace);
    EXPECT_FALSE(editor.sendButton()->isEnabled());
}

TEST_F(UnsplashPhotosViewTest, SendingAsksFirstThenSendsAndTheSheetClosesWhateverTheOutcome)
{
    giveSnapshot({photosPagePhoto(QStringLiteral("a"), 10, 1, QStringLiteral("Alt"))},
                 {photosPageMatch(QStringLiteral("2025/Alpen/IMG_1.jpg"), QStringLiteral("a"))});
    service->setToken(UnsplashToken{QStringLiteral("tok"), {UnsplashScope::writePhotos}, photosPageNow});
    UnsplashPhotosView& view = makePage();
    view.show();
    // Opens the editor through the page, as the menu entry does, so the page holds the photo being
    // edited and has to let go of it at the end. The row carries the original found through the
    // match.
    view.setEditing(view.rows().at(0));
    UnsplashPhotoEditor* editor = view.editor();
    ASSERT_NE(editor, nullptr);
    KELVAST_WAIT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->fields()->description(), QStringLiteral("Alt"));
    editor->fields()->placeField()->setFocus();
    // Two blanks in the place field, to be found unchanged in what is sent. The tags typed next
    // are four parts that clean to the single "berg".
    QTest::keyClicks(editor->fields()->placeField(), QStringLiteral("  "));
    QTest::keyClicks(editor->fields()->tagsField(), QStringLiteral("Berg, #berg, , BERG"));

    // Return in a line field asks, as the button would.
    QTest::keyClick(editor->fields()->tagsField(), Qt::Key_Return);
    QMessageBox* box = editor->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Text an Unsplash schicken?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Das ändert Beschreibung, Ort und Stichworte auf unsplash.example. Was dort schon steht, "
                             "wird ersetzt."));
    QAbstractButton* action = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("An Unsplash schicken"))
            action = button;
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(box->buttons().size(), 2);
    EXPECT_TRUE(service->sent.isEmpty()) << "nothing is sent before the answer";

    // Set before the click because the service reads it as soon as the sending starts. With the
    // sending held, the state of the editor in between can be examined.
    service->holdText = true;
    action->click();
    ASSERT_EQ(service->sent.size(), 1);
    const UnsplashPhotoMetadata& text = service->sent[0].first;
    EXPECT_EQ(text.description, QStringLiteral("Alt"));
    EXPECT_EQ(text.locationName, QStringLiteral("  "));
    EXPECT_EQ(text.tags, QStringList{QStringLiteral("berg")});
    // The row itself is passed, complete with its original, and not just the photo's id.
    EXPECT_EQ(service->sent[0].second, view.rows().at(0));
    // Open while the service works; closed once it returns (here: having
    // sent nothing, as after a failed request).
    EXPECT_TRUE(view.editing().has_value());
    // While the text is on its way the button stays disabled, so the same text cannot be sent a
    // second time.
    EXPECT_FALSE(editor->sendButton()->isEnabled());
    emit service->textGate.opened();
    // After this the pointer to the editor taken earlier may no longer be valid, so the next check
    // asks the page again instead of using it.
    KELVAST_WAIT_TRUE(!view.editing().has_value());
    EXPECT_EQ(view.editor(), nullptr);
    EXPECT_EQ(service->textsDone, 1);
}

TEST_F(UnsplashPhotosViewTest, AnEditorClosedWhileSendingIsLeftAlone)
{
    service->holdText = true;
    // Created on the heap and without a page, so the test alone decides when it is deleted, here
    // in the middle of a sending.
    auto* editor = new UnsplashPhotoEditor(
        service.get(),
        {photosPagePhoto(QStringLiteral("c"), 1, 1, QStringLiteral("Text")), std::nullopt, std::nullopt});
    editor->show();
    // Called directly, this sends without the question that the button and the Return key ask
    // first.
    editor->send();
    ASSERT_EQ(service->sent.size(), 1);
    delete editor;
    emit service->textGate.opened();
    // The service's coroutine resumes and ends although the editor that waited for it has been
    // deleted. Whatever the editor wanted to do afterwards, such as closing, must then be left
    // undone.
    KELVAST_WAIT_EQ(service->textsDone, 1);
}

} // namespace quorvel::testing

#include "UnsplashPhotosViewTest.moc"
