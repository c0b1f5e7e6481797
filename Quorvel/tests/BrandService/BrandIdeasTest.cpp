// The brand service's searches and its post-date swap on a real central
// model: shoot ideas and archive treasures over the library store's
// adventures, a ratings store the test fills and the assignment board, and
// the swap through the model's undoable assignment change over a personal
// store in a temporary folder that can refuse a write.

#include "Quorvel/tests/AssignmentServiceTestSupport.h"
#include "Quorvel/tests/HeldStoreTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"

#include "tasks/FeedPreview.h"
#include "tasks/PostLock.h"

#include <QDir>
#include <QTimeZone>
#include <QUndoStack>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <memory>

namespace quorvel::testing {

namespace detail_brandideastest {

using kelvast::tasks::Assignment;
using kelvast::tasks::ContentDraft;

// Read once at start-up, so every age in these tests counts from the same instant. Since the ages
// are relative to the day of the run, pictures set 730 and 800 days back stay more than a year old
// whenever the tests run.
const QDateTime ideasNow = QDateTime::currentDateTimeUtc();

// The result of make is dereferenced without a check, so the text must form a valid relative path.
kelvast::RelativePath ideaPath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

/// Ratings the test sets; nothing is read from the library.
class IdeaRatings : public Ratings {
public:
    // Does nothing, so what a test set through setOwn and setSidecar stays in place when the model
    // asks for a load.
    void load(const QString&, const QList<kelvast::LibraryFile>&) override {}
};

/// The adventures the test sets, never replaced by a scan.
class StillLibrary : public GroupLibrary {
public:
    using GroupLibrary::GroupLibrary;
    // Both overrides are empty so that a refresh or an access check by the model cannot replace
    // the trips given to setTrips.
    void refresh() override {}
    void recheckAccess() override {}
};

// Hands the model the test's own stores. Each factory passes ownership to the caller and keeps a
// plain pointer, through which a test fills the store later. Such a pointer is valid only after
// the model has called the factory, and only while the model lives.
class IdeaServices : public SidebarServices {
public:
    // The base is initialised before the member, so it receives the path before the move takes the
    // string away.
    explicit IdeaServices(QString arrangementFile)
        : SidebarServices(arrangementFile), m_arrangement(std::move(arrangementFile))
    {}
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_arrangement;
        // Each listing answers with an empty scan, so no folder content reaches the store; the
        // trips come from setTrips alone.
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<StillLibrary>(environment);
        library = made.get();
        return made;
    }
    std::unique_ptr<Ratings> makeRatings() override
    {
        auto made = std::make_unique<IdeaRatings>();
        ratings = made.get();
        return made;
    }
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<HeldStoreAssignments>();
        // Both pointers name the same object. The one declared here keeps the concrete type, which
        // the tests need to set the store and the assignments directly.
        assignments = made.get();
        board = made.get();
        return made;
    }
    IdeaRatings* ratings = nullptr;
    HeldStoreAssignments* board = nullptr;

private:
    QString m_arrangement;
};

/// A brand service whose Unsplash matches the test sets.
class MatchedBrands : public BrandService {
public:
    // searchArchive takes its download counts from here when the caller passes no map, so a test
    // controls popularity by filling the list.
    QList<UnsplashMatch> unpostedUnsplashMatches() const override { return matches; }
    QList<UnsplashMatch> matches;
};

// Flattens the drafts in order and drops the borders between them: two drafts, one with two files
// and one with a single file, give three paths. A test that cares about the number of drafts must
// check it separately.
QStringList materialOf(const QList<ContentDraft>& drafts)
{
    QStringList paths;
    for (const ContentDraft& draft : drafts)
        for (const kelvast::RelativePath& path : draft.material)
            paths.append(path.string());
    return paths;
}

} // namespace detail_brandideastest

using namespace detail_brandideastest;

// Builds the model on the test's services and undo stack, but leaves the brand service to
// boundBrands, because some tests need it unbound or not attached at all.
class BrandIdeasTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // The services come before the model, which takes them as a plain pointer and does not own
        // them.
        services = std::make_unique<IdeaServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        // Lets events queued while the model was built run now, so that they do not arrive in the
        // middle of a test.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Taken down against the order of building: the brand service is attached to the model,
        // and the model uses the services. The undo stack is a plain member and outlives all
        // three.
        brands.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }

    /// The library store holds these adventures.
    void setTrips(const QList<kelvast::Trip>& trips)
    {
        services->library->setFolder(library);
        services->library->setTrips(trips);
        QCoreApplication::processEvents();
    }
    /// A brand service on the model, bound to the library when asked.
    MatchedBrands& boundBrands(bool bind = true)
    {
        // With bind set to false the service knows the model but has no library folder. It can
        // still search, yet has nowhere to store drafts.
        brands = std::make_unique<MatchedBrands>();
        brands->attach(model.get());
        if (bind) {
            brands->useLibrary(library);
            // The reload is checked here, so a test starts from a service whose drafts have been
            // read.
            EXPECT_EQ(futureError(brands->reload()), std::nullopt);
        }
        return *brands;
    }
    QList<ContentDraft> ideas(QFuture<QList<ContentDraft>> future)
    {
        // An error is recorded as a test failure at this point. The guards in the next line then
        // give an empty list for a future that failed or has no result, because result() would
        // throw or block on it.
        EXPECT_EQ(futureError(future), std::nullopt);
        return future.isFinished() && future.resultCount() > 0 ? future.result() : QList<ContentDraft>();
    }

    std::unique_ptr<IdeaServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MatchedBrands> brands;
    QUndoStack undo;
    QString library;
};

// --- Shoot ideas -------------------------------------------------------------------

TEST_F(BrandIdeasTest, ShootIdeasComeFromFourStarsOnAndSidecarsAreNotOffered)
{
    MatchedBrands& service = boundBrands();
    QFuture<std::optional<kelvast::tasks::BrandProfile>> made = service.createBrand(QStringLiteral("Nordlicht"));
    ASSERT_EQ(futureError(made), std::nullopt);
    ASSERT_TRUE(made.result());
    // The trip is passed straight to the service and never put into the library store, so only its
    // files and the ratings decide the outcome.
    const kelvast::Trip trip = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                                         {QStringLiteral("A.jpg"), QStringLiteral("A.xmp"), QStringLiteral("LIESMICH")},
                                         {QStringLiteral("C.mp4")});
    // The sidecar and the file without extension are rated too: offered,
    // they would make a second idea (a story of two).
    services->ratings->setOwn({{QStringLiteral("2026/Alpen/A.jpg"), 3},
                               {QStringLiteral("2026/Alpen/A.xmp"), 5},
                               {QStringLiteral("2026/Alpen/LIESMICH"), 5},
                               {QStringLiteral("2026/Alpen/C.mp4"), 2}});

    // Among the files that may be offered, the best rating is the picture's 3, one short of the 4
    // needed. The two files with 5 stars must not count, so the list is empty and the message asks
    // for ratings.
    EXPECT_TRUE(ideas(service.proposeShootIdeas(trip, std::nullopt)).isEmpty());
    EXPECT_EQ(service.message(),
              QStringLiteral("In „Alpen“ ist noch nichts ab 4 Sternen bewertet. Bewerte erst, "
                             "dann gibt es Ideen."));
    EXPECT_TRUE(service.drafts().isEmpty());

    // The video now has 4 stars, from its sidecar rating: one idea, worded
    // like several.
    services->ratings->setSidecar({{QStringLiteral("2026/Alpen/C.mp4"), 4}});
    // The video is left out of this map, where it had 2 before, so that the 4 from the sidecar is
    // its only rating.
    services->ratings->setOwn({{QStringLiteral("2026/Alpen/A.jpg"), 3},
                               {QStringLiteral("2026/Alpen/A.xmp"), 5},
                               {QStringLiteral("2026/Alpen/LIESMICH"), 5}});
    const QList<ContentDraft> stored = ideas(service.proposeShootIdeas(trip, std::nullopt));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(service.message(), QStringLiteral("1 Ideen für „Alpen“ liegen im Eingang der Aufträge."));
    EXPECT_EQ(materialOf(stored), QStringList{QStringLiteral("2026/Alpen/C.mp4")});
    EXPECT_EQ(stored.first().adventureID, QStringLiteral("2026/Alpen"));
    // Without a brand given, the first active one.
    EXPECT_EQ(stored.first().brandID, made.result()->id);
    // The future returns the same drafts the service now lists, so a caller can use either.
    EXPECT_EQ(service.drafts(), stored);
}

TEST_F(BrandIdeasTest, WithoutTheModelTheSearchesGiveNothingAndSayNothing)
{
    // Bound to a library but never attached to a model, the reverse of boundBrands(false).
    BrandService alone;
    alone.useLibrary(library);
    EXPECT_EQ(futureError(alone.reload()), std::nullopt);
    // With a model these 5 stars would be enough for an idea, so the empty result comes from the
    // missing model and not from missing ratings.
    services->ratings->setOwn({{QStringLiteral("2026/Alpen/A.jpg"), 5}});
    const kelvast::Trip trip =
        adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {QStringLiteral("A.jpg")});
    EXPECT_TRUE(ideas(alone.proposeShootIdeas(trip, std::nullopt)).isEmpty());
    EXPECT_TRUE(ideas(alone.searchArchive(std::nullopt)).isEmpty());
    EXPECT_FALSE(alone.message());
    // Without a model the swap still has to finish its future without an error, even for ids that
    // belong to no assignment.
    EXPECT_EQ(futureError(alone.swapPostDates(QUuid::createUuid(), QUuid::createUuid())), std::nullopt);
    EXPECT_FALSE(alone.message());
}

// --- Archive treasures ------------------------------------------------------------

class BrandArchiveTest : public BrandIdeasTest {
protected:
    // Two adventures with three five-star pictures, all older than a year. The tests below narrow
    // this set down by posting files, holding them in drafts or giving download counts.
    void SetUp() override
    {
        BrandIdeasTest::SetUp();
        kelvast::Trip alps = adventure(QStringLiteral("2024/Alpen"), QStringLiteral("Alpen"),
                                       {QStringLiteral("A.jpg"), QStringLiteral("B.jpg")}, {QStringLiteral("C.mp4")});
        kelvast::Trip lake = adventure(QStringLiteral("2023/See"), QStringLiteral("See"), {QStringLiteral("D.jpg")});
        // Two years old, except the video, which has no capture date.
        for (const char* path : {"2024/Alpen/A.jpg", "2024/Alpen/B.jpg"})
            alps.facts.insert(
                ideaPath(QString::fromUtf8(path)),
                kelvast::MediaFacts{kelvast::MediaKind::photo, ideasNow.addDays(-730), {}, {}, false, {}});
        lake.facts.insert(ideaPath(QStringLiteral("2023/See/D.jpg")),
                          kelvast::MediaFacts{kelvast::MediaKind::photo, ideasNow.addDays(-800), {}, {}, false, {}});
        setTrips({alps, lake});
        // C.mp4 gets no rating on purpose. It appears in the archive with 0 stars and can never be
        // a treasure by its rating.
        services->ratings->setOwn({{QStringLiteral("2024/Alpen/A.jpg"), 5},
                                   {QStringLiteral("2024/Alpen/B.jpg"), 5},
                                   {QStringLiteral("2023/See/D.jpg"), 5}});
    }
    /// Posted, planned and archived assignments using the library's files.
    void setAssignments(const QList<AssignmentSummary>& assignments)
    {
        services->board->setAssignments(assignments);
        QCoreApplication::processEvents();
    }
};

TEST_F(BrandArchiveTest, EachFileIsOneSignalWithItsPostedCount)
{
    const QList<kelvast::RelativePath> a{ideaPath(QStringLiteral("2024/Alpen/A.jpg"))};
    const QList<kelvast::RelativePath> twice{ideaPath(QStringLiteral("2024/Alpen/A.jpg")),
                                             ideaPath(QStringLiteral("2024/Alpen/B.jpg")),
                                             ideaPath(QStringLiteral("2024/Alpen/A.jpg"))};
    // For A.jpg the first entry adds 1 and the second adds 1 although it lists the file twice; the
    // planned and the archived entry add nothing, which makes 2. B.jpg is only in the second entry
    // and gets 1.
    setAssignments({{AssignmentStatus::posted, a},
                    {AssignmentStatus::posted, twice}, // counts once, whatever it lists twice
                    {AssignmentStatus::planned, a},
                    {AssignmentStatus::posted, a, std::nullopt, /*archived*/ true}});
    const QHash<kelvast::RelativePath, qint64> posted = BrandService::postedUsage(model->assignments().board());
    EXPECT_EQ(posted.size(), 2) << "only the posted assignments' paths";

    const BrandService::Downloads downloads{{ideaPath(QStringLiteral("2023/See/D.jpg")), 140}};
    // Both functions are static and take all their input as arguments, so this test needs no brand
    // service and no stored drafts.
    const QList<kelvast::tasks::ArchiveSignal> archive =
        BrandService::archiveSignals(model->library().trips(), model->ratings(), posted, downloads);
    struct Expected {
        const char* path;
        qint64 rating;
        bool captured;
        const char* adventure;
        qint64 timesPosted;
        std::optional<qint64> downloads;
    };
    // The order is part of the expectation: adventures as they were set, and within one the
    // pictures before the videos. A file that was never posted counts 0, while a file without a
    // download entry has no value at all, which is not the same as 0 downloads.
    const Expected expected[]{
        {"2024/Alpen/A.jpg", 5, true, "2024/Alpen", 2, std::nullopt},
        {"2024/Alpen/B.jpg", 5, true, "2024/Alpen", 1, std::nullopt},
        {"2024/Alpen/C.mp4", 0, false, "2024/Alpen", 0, std::nullopt},
        {"2023/See/D.jpg", 5, true, "2023/See", 0, 140},
    };
    // Must stop the test on a mismatch, because the loop uses the archive's index to read the
    // expected array.
    ASSERT_EQ(archive.size(), std::size(expected));
    for (qsizetype i = 0; i < archive.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.path);
        EXPECT_EQ(archive[i].path.string(), QString::fromUtf8(e.path));
        EXPECT_EQ(archive[i].rating, e.rating);
        EXPECT_EQ(archive[i].captured.has_value(), e.captured);
        EXPECT_EQ(archive[i].adventureID, QString::fromUtf8(e.adventure));
        // Takes the part after the slash, so "2024/Alpen" gives the title "Alpen".
        EXPECT_EQ(archive[i].adventureTitle, QString::fromUtf8(e.adventure).section(QLatin1Char('/'), 1));
        EXPECT_EQ(archive[i].timesPosted, e.timesPosted);
        EXPECT_EQ(archive[i].downloads, e.downloads);
    }
}

TEST_F(BrandArchiveTest, TreasuresLeaveOutPostedFilesAndWhatAnyDraftHolds)
{
    MatchedBrands& service = boundBrands();
    // Of the three five-star pictures this removes D.jpg, and the rejected draft below removes
    // A.jpg. Only B.jpg is left to be found.
    setAssignments({{AssignmentStatus::posted, {ideaPath(QStringLiteral("2023/See/D.jpg"))}}});
    // A rejected draft holds A.jpg: it is proposed already.
    ContentDraft rejected(QUuid::createUuid(), QStringLiteral("Früher"), kelvast::tasks::AssignmentFormat::photo,
                          ideasNow.addDays(-3));
    rejected.material = {ideaPath(QStringLiteral("2024/Alpen/A.jpg"))};
    // Rejecting does not free the file. If it did, each new search would bring back what was
    // already turned down.
    rejected.reject(ideasNow.addDays(-2));
    ASSERT_EQ(ideas(service.addDrafts({rejected})).size(), 1);

    // The draft is stored by the search itself. That is why the same call, repeated below, finds
    // nothing more.
    const QList<ContentDraft> stored = ideas(service.searchArchive(std::nullopt));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(materialOf(stored), QStringList{QStringLiteral("2024/Alpen/B.jpg")});
    EXPECT_EQ(stored.first().title, QStringLiteral("Archiv-Schatz Alpen"));
    EXPECT_EQ(service.message(), QStringLiteral("Ein Archiv-Schatz liegt im Eingang."));

    // Now B.jpg is a draft's too, and nothing is left.
    EXPECT_TRUE(ideas(service.searchArchive(std::nullopt)).isEmpty());
    EXPECT_EQ(service.message(),
              QStringLiteral("Kein neuer Archiv-Schatz: nichts mit 5 Sternen, nie gepostet und älter als ein Jahr."));
}

TEST_F(BrandArchiveTest, TheLargerCountOfTwoMatchesOfOnePathCounts)
{
    MatchedBrands& service = boundBrands();
    // Every five-star picture is posted: only popular ones can come.
    setAssignments({{AssignmentStatus::posted,
                     {ideaPath(QStringLiteral("2024/Alpen/A.jpg")), ideaPath(QStringLiteral("2024/Alpen/B.jpg")),
                      ideaPath(QStringLiteral("2023/See/D.jpg"))}}});
    // The larger count stands last in one case and first in the other. Keeping the last match
    // would give 120 in the second case, and keeping the first would give 120 in the first. The
    // video's match without a count must not become a treasure.
    const struct {
        const char* name;
        QList<UnsplashMatch> matches;
        QString reason;
    } cases[]{
        {"larger last",
         {{.path = ideaPath(QStringLiteral("2024/Alpen/B.jpg")), .downloads = 120},
          {.path = ideaPath(QStringLiteral("2024/Alpen/B.jpg")), .downloads = 300}},
         QStringLiteral("300 Downloads auf Unsplash")},
        {"larger first",
         {{.path = ideaPath(QStringLiteral("2024/Alpen/B.jpg")), .downloads = 300},
          {.path = ideaPath(QStringLiteral("2024/Alpen/B.jpg")), .downloads = 120},
          {.path = ideaPath(QStringLiteral("2024/Alpen/C.mp4")), .downloads = std::nullopt}},
         QStringLiteral("300 Downloads auf Unsplash")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file held by any draft is not offered again, so the drafts of the previous round must
        // let go of B.jpg first. The drafts themselves stay stored, only without material.
        for (const ContentDraft& draft : service.drafts())
            ASSERT_EQ(futureError(service.updateDraft(draft.id, [](ContentDraft& d) { d.material.clear(); })),
                      std::nullopt);
        service.matches = c.matches;
        const QList<ContentDraft> stored = ideas(service.searchArchive(std::nullopt));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().title, QStringLiteral("Beliebt auf Unsplash"));
        EXPECT_EQ(stored.first().reason, c.reason);
        EXPECT_EQ(materialOf(stored), QStringList{QStringLiteral("2024/Alpen/B.jpg")});
    }
    // A map given by the caller takes the matches' place.
    for (const ContentDraft& draft : service.drafts())
        ASSERT_EQ(futureError(service.updateDraft(draft.id, [](ContentDraft& d) { d.material.clear(); })),
                  std::nullopt);
    // The two values stand on either side of the limit: 100 downloads make a treasure, 99 do not.
    // The matches from the last case still give B.jpg 300, so its absence shows that they are
    // replaced and not merged with the map.
    const QList<ContentDraft> given = ideas(service.searchArchive(BrandService::Downloads{
        {ideaPath(QStringLiteral("2023/See/D.jpg")), 99}, {ideaPath(QStringLiteral("2024/Alpen/A.jpg")), 100}}));
    EXPECT_EQ(materialOf(given), QStringList{QStringLiteral("2024/Alpen/A.jpg")});
}

TEST_F(BrandArchiveTest, WithoutALibraryNothingIsStoredAndTheCountIsZero)
{
    // The model still holds the trips and their ratings, so both searches have something to find.
    // Only storing the drafts is impossible.
    MatchedBrands& service = boundBrands(false);
    EXPECT_TRUE(ideas(service.searchArchive(std::nullopt)).isEmpty());
    EXPECT_EQ(service.message(), QStringLiteral("0 Archiv-Schätze liegen im Eingang."));
    const kelvast::Trip trip = model->library().trips().first();
    EXPECT_TRUE(ideas(service.proposeShootIdeas(trip, std::nullopt)).isEmpty());
    // The notice counts what was stored and not what was found. It is also not the one about
    // missing ratings, since A.jpg and B.jpg of this trip have 5 stars.
    EXPECT_EQ(service.message(), QStringLiteral("0 Ideen für „Alpen“ liegen im Eingang der Aufträge."));
    EXPECT_TRUE(service.drafts().isEmpty());
}

TEST_F(BrandArchiveTest, SeveralTreasuresAreCountedInTheNotice)
{
    MatchedBrands& service = boundBrands();
    // An empty map is not the same as none: it says that no downloads are known, and the service's
    // matches are not asked.
    const QList<ContentDraft> stored = ideas(service.searchArchive(BrandService::Downloads{}));
    EXPECT_EQ(materialOf(stored),
              (QStringList{QStringLiteral("2024/Alpen/A.jpg"), QStringLiteral("2024/Alpen/B.jpg"),
                           QStringLiteral("2023/See/D.jpg")}));
    // Three files but two treasures, because the two pictures from the Alps share one draft and
    // the one from the lake has its own.
    EXPECT_EQ(service.message(), QStringLiteral("2 Archiv-Schätze liegen im Eingang."));
}

// --- Post-date swap --------------------------------------------------------------------

class BrandSwapTest : public BrandIdeasTest {
protected:
    // Adds five posts to a real store: two that may be swapped, and three that each carry a reason
    // against it. Creating them leaves no undo step, so the tests can count the stack from zero.
    void SetUp() override
    {
        BrandIdeasTest::SetUp();
        store = std::make_shared<BreakableStore>(tempPath(QStringLiteral("auftraege")));
        // The store has to be in place before setLibrary starts the reading that is awaited below.
        services->board->store = store;
        assignments().setLibrary(library);
        // The posts are created only once the solo scope has been read, so that this first reading
        // cannot overlap with them.
        ASSERT_TRUE(waitFor([this] { return assignments().readScopes().contains(AssignmentScope::solo()); }));
        morning = add(QStringLiteral("Morgenlicht"), first);
        harbour = add(QStringLiteral("Hafen"), second);
        posted = add(QStringLiteral("Gepostet"), second.addDays(-30),
                     [](Assignment& a) { a.status = AssignmentStatus::posted; });
        undated = add(QStringLiteral("Ohne Termin"), std::nullopt);
        // Planned and dated like the swappable posts. Only the running release keeps its date from
        // being moved.
        released = add(QStringLiteral("Freigegeben"), second.addDays(2), [](Assignment& a) {
            kelvast::tasks::PostRelease release;
            release.jobID = QUuid::createUuid();
            release.by = QStringLiteral("ich");
            release.at = ideasNow;
            release.state = kelvast::tasks::PostJobState::running;
            a.release = release;
        });
        boundBrands();
    }

    AssignmentService& assignments() { return model->assignments(); }
    // The fill function runs after the defaults are set, so it can replace the planned status or
    // the post date. The id is returned because the tests refer to the posts by it.
    QUuid add(const QString& title, std::optional<QDateTime> postAt, const std::function<void(Assignment&)>& fill = {})
    {
        Assignment made(QUuid::createUuid(), title, kelvast::tasks::AssignmentFormat::photo, ideasNow.addDays(-10));
        made.status = AssignmentStatus::planned;
        made.postAt = postAt;
        if (fill)
            fill(made);
        EXPECT_EQ(futureError(assignments().create(made, AssignmentScope::solo())), std::nullopt);
        return made.id;
    }
    /// The post date its file holds now.
    std::optional<QDateTime> storedDate(const QUuid& id)
    {
        // Loads everything afresh from the store instead of asking the assignment service, so a
        // date changed only in memory does not pass as written. An id that is not found counts as
        // a failure, because an empty date alone is also what an undated post gives.
        for (const auto& a : kelvast::tasks::AssignmentRepository::solo(store).loadAll().assignments)
            if (a.value.id == id)
                return a.value.postAt;
        ADD_FAILURE() << "not stored";
        return std::nullopt;
    }
    // The future carries no error even when a swap is refused or a write fails. Such outcomes are
    // reported by the service's message, which the tests check afterwards.
    void swap(const QUuid& a, const QUuid& b) { EXPECT_EQ(futureError(brands->swapPostDates(a, b)), std::nullopt); }

    const QDateTime first = QDateTime(QDate(2027, 3, 1), QTime(9, 0), QTimeZone::utc());
    const QDateTime second = QDateTime(QDate(2027, 3, 4), QTime(18, 30), QTimeZone::utc());
    std::shared_ptr<BreakableStore> store;
    QUuid morning, harbour, posted, undated, released;
};

TEST_F(BrandSwapTest, NothingChangesForOnePostTwiceAPostedOneOrOneWithoutDate)
{
    // Where a post is unfit or missing, it also appears in first place, since both arguments must
    // be checked before either date is touched. No case may change anything, so all of them can
    // share the same posts.
    const struct {
        const char* name;
        QUuid a;
        QUuid b;
    } cases[]{
        {"itself", morning, morning},
        {"with a posted post", morning, posted},
        {"a posted post first", posted, morning},
        {"without a date", morning, undated},
        {"a missing post", morning, QUuid::createUuid()},
        {"a missing first post", QUuid::createUuid(), harbour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        swap(c.a, c.b);
        // These cases are ignored silently, unlike a running release, which produces a message.
        EXPECT_FALSE(brands->message());
        EXPECT_EQ(undo.count(), 0);
        EXPECT_EQ(storedDate(morning), first);
        EXPECT_EQ(storedDate(harbour), second);
        EXPECT_EQ(storedDate(posted), second.addDays(-30));
    }
}

TEST_F(BrandSwapTest, TwoUndoStepsAndOneUndoRestoresTheSecondPostOnly)
{
    swap(morning, harbour);
    EXPECT_EQ(brands->message(), QStringLiteral("„Morgenlicht“ und „Hafen“ tauschen ihre Posttermine."));
    EXPECT_EQ(storedDate(morning), second);
    EXPECT_EQ(storedDate(harbour), first);
    // Each post's change is a step of its own under the same name: the first for "Morgenlicht",
    // the second for "Hafen".
    ASSERT_EQ(undo.count(), 2);
    EXPECT_EQ(undo.command(0)->text(), QStringLiteral("Posttermine tauschen"));
    EXPECT_EQ(undo.command(1)->text(), QStringLiteral("Posttermine tauschen"));

    undo.undo();
    // The undo returns before its write has to be in the file, so the stored date is awaited. Only
    // the later change is taken back, and "Hafen" returns to 4 March, 18:30.
    ASSERT_TRUE(waitFor([this] { return storedDate(harbour) == second; }));
    // Both stand on one date until the second undo.
    EXPECT_EQ(storedDate(morning), second);
    undo.undo();
    ASSERT_TRUE(waitFor([this] { return storedDate(morning) == first; }));
    EXPECT_EQ(storedDate(harbour), second);
}

TEST_F(BrandSwapTest, APostWhoseReleaseRunsStopsTheSwapBeforeAnythingChanges)
{
    // Both orders are tried. If only the second post were checked, the first could already have
    // moved when the release is noticed.
    for (const auto& [a, b] : {std::pair{morning, released}, std::pair{released, morning}}) {
        // Cleared so that the second round cannot pass on the message left by the first.
        brands->setMessage(std::nullopt);
        swap(a, b);
        EXPECT_EQ(brands->message(), kelvast::tasks::PostLock::message());
        EXPECT_EQ(brands->message(), QStringLiteral("Erst die Freigabe zurücknehmen."));
        EXPECT_EQ(undo.count(), 0);
        EXPECT_EQ(storedDate(morning), first);
        EXPECT_EQ(storedDate(released), second.addDays(2));
    }
}

TEST_F(BrandSwapTest, WhenTheSecondChangeFailsTheFirstIsTakenBack)
{
    // Only the file of the second post refuses to be written. The first change therefore succeeds:
    // "Morgenlicht" moves to 4 March, "Hafen" fails, and "Morgenlicht" must be written back to 1
    // March.
    const QString failing = kelvast::tasks::AssignmentRepository::solo(store).file(harbour);
    store->beforeWrite = [failing](const kelvast::tasks::LocalMetadataStore&, const QString& path) {
        if (path == failing)
            throw kelvast::PosixError(EIO);
    };
    swap(morning, harbour);
    const std::optional<QString> failure = assignments().message();
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, kelvast::PosixError(EIO).message());
    // The brand service passes on the assignment service's message, so the user sees the reason
    // for the failed write.
    EXPECT_EQ(brands->message(), failure);
    ASSERT_TRUE(waitFor([this] { return storedDate(morning) == first; }));
    EXPECT_EQ(storedDate(harbour), second);
    // The half swap is neither to undo nor to redo.
    EXPECT_EQ(undo.count(), 0);
    // A plain undo of the first change would leave it on the stack as a redo step, and a redo
    // would then bring back half a swap.
    EXPECT_FALSE(undo.canRedo());
    // The condition never holds, so this lets the full time pass. A late write that moved the
    // first post again would show in the check that follows.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(storedDate(morning), first);

    // When the first change fails, nothing further is tried.
    const QString firstFile = kelvast::tasks::AssignmentRepository::solo(store).file(morning);
    // Shared, because the hook is kept by the store and may outlive this scope, and atomic,
    // because a write may run on another thread.
    auto secondWritten = std::make_shared<std::atomic<bool>>(false);
    store->beforeWrite = [firstFile, failing, secondWritten](const kelvast::tasks::LocalMetadataStore&,
                                                             const QString& path) {
        // Set before anything can throw, so even an attempt to write the second post is noticed.
        if (path == failing)
            *secondWritten = true;
        // A different error from the one above, so the message expected below cannot be left over
        // from the first swap.
        if (path == firstFile)
            throw kelvast::PosixError(ENOSPC);
    };
    swap(morning, harbour);
    EXPECT_EQ(brands->message(), kelvast::PosixError(ENOSPC).message());
    EXPECT_FALSE(*secondWritten) << "the second post is not touched";
    EXPECT_EQ(storedDate(morning), first);
    EXPECT_EQ(storedDate(harbour), second);
    EXPECT_EQ(undo.count(), 0);
}

} // namespace quorvel::testing
