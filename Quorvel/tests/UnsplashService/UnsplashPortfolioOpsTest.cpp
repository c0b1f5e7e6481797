// The portfolio operations of the Unsplash service over a library of
// generated JPEGs in a temporary folder: marking and unmarking with their
// sentences, measuring the pixel sizes, the checklist, the verdicts of a
// preparation, the verified copies into a chosen folder that never
// overwrite anything, the submitted state, and a damaged portfolio file set
// aside before anything is written over it.

#include "Quorvel/tests/UnsplashSyncTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "Quorvel/AppBoot/PlaceLabel.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "library/TripCatalog.h"
#include "testsupport/CaughtOpens.h"
#include "unsplash/UnsplashPortfolio.h"
#include "unsplash/UnsplashSnapshot.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <optional>

namespace quorvel::testing {

namespace detail_unsplashportfoliooptest {

/// Records the web pages the desktop was asked to open.
class UnsplashOpsOpenedPages : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace detail_unsplashportfoliooptest

using namespace detail_unsplashsynctest;
using namespace detail_unsplashportfoliooptest;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioState;

class UnsplashPortfolioOpsTest : public UnsplashSyncTestBase {
protected:
    void SetUp() override
    {
        UnsplashSyncTestBase::SetUp();
        handedOver.emplace(&pages);
    }
    void TearDown() override
    {
        handedOver.reset();
        UnsplashSyncTestBase::TearDown();
    }

    /// Library photos of the given sizes, listed in the store.
    void addPhotos(const std::vector<std::pair<const char*, QSize>>& photos)
    {
        QList<LibraryFile> files = services.library->files();
        unsigned seed = 100;
        for (const auto& [path, size] : photos)
            files.append(addPhoto(path, unsplashSyncPicture(size.width(), size.height(), ++seed)));
        services.library->fill(files, {});
    }
    /// Marks the paths and waits until their sizes are read.
    void markMeasured(const QStringList& paths)
    {
        service->mark(paths);
        ASSERT_TRUE(waitFor([this] { return service->measuring().isEmpty(); }));
    }
    /// Confirms every question of the photo's checklist.
    void confirmAll(const RelativePath& path)
    {
        for (const auto& question : service->checklist(path).questions())
            service->setCheck(question.id, true, path);
    }
    bool prepared(const QList<RelativePath>& paths)
    {
        auto done = std::make_shared<bool>(false);
        QCoro::Task<> chained = service->prepare(paths).then([done] { *done = true; });
        return waitFor([done] { return *done; });
    }
    UnsplashPortfolioState stateOf(const char* path) const
    {
        return service->portfolio().entry(unsplashSyncPath(path))->state;
    }

    UnsplashOpsOpenedPages pages;
    std::optional<kelvast::testing::CaughtOpens> handedOver;
};

TEST_F(UnsplashPortfolioOpsTest, MarkingSaysHowManyAndMakesMatchedPhotosOnlineAtOnce)
{
    UnsplashService& unsplash = makeService();
    UnsplashSnapshot snapshot(QStringLiteral("alex"), unsplashSyncNow);
    snapshot.matches = {{unsplashSyncPath("A/on.jpg"), QStringLiteral("p1"), 10, 1, {}, {}}};
    snapshot.save(snapshotFile());
    makeService();
    ASSERT_TRUE(service->snapshot());

    service->mark({QStringLiteral("A/on.jpg"), QStringLiteral("A/neu.jpg")});
    EXPECT_EQ(service->portfolioMessage(), QStringLiteral("2 Fotos für Unsplash markiert."));
    EXPECT_EQ(stateOf("A/on.jpg"), UnsplashPortfolioState::online);
    EXPECT_EQ(stateOf("A/neu.jpg"), UnsplashPortfolioState::candidate);
    // The sync alone says which photos just went online.
    EXPECT_TRUE(service->freshlyOnline().isEmpty());

    // One online photo again: unchanged, and the singular sentence.
    const auto before = service->portfolio().entry(unsplashSyncPath("A/on.jpg"));
    service->mark({QStringLiteral("A/on.jpg")});
    EXPECT_EQ(service->portfolioMessage(),
              QStringLiteral("Für Unsplash markiert. Die Prüfliste steht im Bereich Unsplash."));
    EXPECT_EQ(service->portfolio().entry(unsplashSyncPath("A/on.jpg")), before);

    // An invalid path counts in the sentence but makes no entry.
    service->mark({QStringLiteral("B/x.jpg"), QStringLiteral("../weg.jpg"), QStringLiteral("/abs.jpg")});
    EXPECT_EQ(service->portfolioMessage(), QStringLiteral("3 Fotos für Unsplash markiert."));
    EXPECT_EQ(service->portfolio().entries.size(), 3);

    // Unmarking removes the candidates only.
    service->unmark({QStringLiteral("A/on.jpg"), QStringLiteral("A/neu.jpg"), QStringLiteral("../weg.jpg")});
    ASSERT_EQ(service->portfolio().entries.size(), 2);
    EXPECT_EQ(stateOf("A/on.jpg"), UnsplashPortfolioState::online);
    EXPECT_FALSE(service->portfolio().entry(unsplashSyncPath("A/neu.jpg")));
    ASSERT_TRUE(waitFor([&] { return UnsplashPortfolio::load(portfolioFile()) == service->portfolio(); }));
    (void)unsplash;
}

TEST_F(UnsplashPortfolioOpsTest, MeasuringReadsEachSizeOnceAndTheChecklistUsesTheLibraryFacts)
{
    addPhotos({{"A/gross.jpg", QSize(3000, 2000)}});
    kelvast::Trip trip;
    trip.folder = QStringLiteral("A");
    kelvast::MediaFacts facts;
    facts.captured = unsplashSyncNow.addDays(-30);
    trip.facts.insert(unsplashSyncPath("A/gross.jpg"), facts);
    services.library->setTrips({trip});
    UnsplashService& unsplash = makeService();
    const RelativePath path = unsplashSyncPath("A/gross.jpg");

    EXPECT_TRUE(unsplash.needsMeasuring(path));
    {
        // Held while the size waits for the pool.
        HeldPool busy;
        ASSERT_TRUE(busy.isHolding());
        unsplash.mark({path.toString(), path.toString()});
        EXPECT_TRUE(unsplash.measuring().contains(path));
        EXPECT_FALSE(unsplash.needsMeasuring(path));
        EXPECT_EQ(unsplash.checklist(path).items()[0].verdict, kelvast::unsplash::UnsplashChecklist::Verdict::pending);
    }
    ASSERT_TRUE(waitFor([&] { return unsplash.measuring().isEmpty(); }));
    EXPECT_EQ(unsplash.measuredPixels().value(path), (kelvast::PixelSize{3000, 2000}));
    EXPECT_FALSE(unsplash.needsMeasuring(path));

    // Own capture from the facts: "own" is no question then.
    const auto checklist = unsplash.checklist(path);
    EXPECT_FALSE(checklist.isBlocked());
    QStringList ids;
    for (const auto& question : checklist.questions())
        ids.append(question.id);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("people"), QStringLiteral("brands"), QStringLiteral("license")}));
    EXPECT_TRUE(unsplash.readyCandidates().isEmpty());
    confirmAll(path);
    EXPECT_EQ(unsplash.readyCandidates(), QList<RelativePath>{path});
    unsplash.setCheck(QStringLiteral("people"), false, path);
    EXPECT_TRUE(unsplash.readyCandidates().isEmpty());
}

TEST_F(UnsplashPortfolioOpsTest, PreparingSaysWhyNotBeforeAnyFolderIsAskedFor)
{
    addPhotos(
        {{"A/klein.jpg", QSize(2000, 2400)}, {"A/klein2.jpg", QSize(2000, 2400)}, {"A/gross.jpg", QSize(3000, 2000)}});
    UnsplashService& unsplash = makeService();
    chosenFolder = tempPath(QStringLiteral("Ziel"));
    markMeasured({QStringLiteral("A/klein.jpg"), QStringLiteral("A/klein2.jpg"), QStringLiteral("A/gross.jpg"),
                  QStringLiteral("A/fehlt.jpg")});
    const RelativePath small = unsplashSyncPath("A/klein.jpg");
    const RelativePath small2 = unsplashSyncPath("A/klein2.jpg");
    const RelativePath large = unsplashSyncPath("A/gross.jpg");
    const RelativePath missing = unsplashSyncPath("A/fehlt.jpg");
    confirmAll(large);

    // Nothing given.
    ASSERT_TRUE(prepared({}));
    EXPECT_EQ(unsplash.portfolioMessage(), QStringLiteral("Hak zuerst die Fragen der Prüfliste ab."));
    // Ready, but the licence was never confirmed: the licence sheet.
    ASSERT_TRUE(prepared({large}));
    EXPECT_EQ(unsplash.licenseRequest(), QList<RelativePath>{large});
    EXPECT_TRUE(asked.isEmpty());

    unsplash.confirmLicense();
    ASSERT_TRUE(waitFor([&] {
        const auto saved = UnsplashPortfolio::load(portfolioFile());
        return saved && saved->licenseConfirmedAt == unsplashSyncNow;
    }));
    struct Case {
        const char* name;
        QList<RelativePath> paths;
        QString message;
    };
    const std::vector<Case> cases{
        {"one too small",
         {small},
         QStringLiteral("„klein.jpg“ hat weniger als 5 Megapixel. Unsplash nimmt das nicht an.")},
        {"two too small",
         {large, small, small2},
         QStringLiteral("2 Fotos haben weniger als 5 Megapixel. Unsplash nimmt die nicht an.")},
        {"size unreadable", {missing}, QStringLiteral("Bei „fehlt.jpg“ sind noch Fragen der Prüfliste offen.")},
        {"two open",
         {large, missing, unsplashSyncPath("A/ohne.jpg")},
         QStringLiteral("Bei 2 Fotos sind noch Fragen der Prüfliste offen.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(prepared(c.paths));
        EXPECT_EQ(unsplash.portfolioMessage(), c.message);
    }
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(pages.urls.isEmpty());

    // A size still being read counts as open too: the pool is kept busy
    // until the preparation has judged.
    addPhotos({{"B/neu.jpg", QSize(3000, 2000)}});
    HeldPool busy;
    ASSERT_TRUE(busy.isHolding());
    unsplash.mark({QStringLiteral("B/neu.jpg")});
    const bool stillMeasuring = unsplash.measuring().contains(unsplashSyncPath("B/neu.jpg"));
    const bool judged = prepared({unsplashSyncPath("B/neu.jpg")});
    busy.release();
    ASSERT_TRUE(stillMeasuring);
    ASSERT_TRUE(judged);
    EXPECT_EQ(unsplash.portfolioMessage(), QStringLiteral("Bei „neu.jpg“ sind noch Fragen der Prüfliste offen."));
    ASSERT_TRUE(waitFor([&] { return unsplash.measuring().isEmpty(); }));
}

TEST_F(UnsplashPortfolioOpsTest, ReadyPhotosAreCopiedVerifiedUnderFreeNamesAndTheSubmitPageOpens)
{
    addPhotos({{"2026 Alpen/DSC0001.jpg", QSize(3000, 2000)}, {"2025 Meer/DSC0001.jpg", QSize(2000, 3000)}});
    UnsplashService& unsplash = makeService();
    const QString target = tempPath(QStringLiteral("Für Unsplash"));
    ASSERT_TRUE(QDir().mkpath(target));
    QFile existing(target + QStringLiteral("/DSC0001.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("schon da");
    existing.close();
    const QList<RelativePath> paths{unsplashSyncPath("2026 Alpen/DSC0001.jpg"),
                                    unsplashSyncPath("2025 Meer/DSC0001.jpg")};
    markMeasured({paths[0].toString(), paths[1].toString()});
    for (const RelativePath& path : paths)
        confirmAll(path);
    unsplash.confirmLicense();

    // Cancelled: nothing happens, nothing is said.
    unsplash.markSubmitted({});
    const auto messageBefore = unsplash.portfolioMessage();
    chosenFolder.reset();
    ASSERT_TRUE(prepared(paths));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0],
              QStringLiteral("In welchen Ordner sollen die Kopien für Unsplash? Quorvel überschreibt dort "
                             "nichts. | Hierhin bereitstellen"));
    EXPECT_EQ(unsplash.portfolioMessage(), messageBefore);
    EXPECT_EQ(stateOf("2026 Alpen/DSC0001.jpg"), UnsplashPortfolioState::candidate);

    chosenFolder = target;
    ASSERT_TRUE(prepared(paths));
    EXPECT_EQ(unsplash.portfolioMessage(),
              QStringLiteral("2 Kopien liegen in ") + placeLabel(target)
                  + QStringLiteral(". unsplash.example ist offen zum Einreichen."));
    EXPECT_EQ(bytesOf(target + QStringLiteral("/DSC0001.jpg")), QByteArray("schon da"));
    EXPECT_EQ(bytesOf(target + QStringLiteral("/DSC0001 (2).jpg")),
              bytesOf(library + QStringLiteral("/2026 Alpen/DSC0001.jpg")));
    EXPECT_EQ(bytesOf(target + QStringLiteral("/DSC0001 (3).jpg")),
              bytesOf(library + QStringLiteral("/2025 Meer/DSC0001.jpg")));
    const auto first = unsplash.portfolio().entry(paths[0]);
    EXPECT_EQ(first->state, UnsplashPortfolioState::prepared);
    EXPECT_EQ(first->preparedFile, target + QStringLiteral("/DSC0001 (2).jpg"));
    EXPECT_EQ(first->preparedAt, unsplashSyncNow);
    EXPECT_EQ(revealed, QStringList{target});
    ASSERT_EQ(pages.urls.size(), 1);
    EXPECT_EQ(pages.urls[0].toString(QUrl::RemoveQuery), "https://unsplash.example/submit");
    EXPECT_EQ(QUrlQuery(pages.urls[0]).queryItemValue(QStringLiteral("utm_medium")), "referral");
    ASSERT_TRUE(waitFor([&] { return UnsplashPortfolio::load(portfolioFile()) == unsplash.portfolio(); }));

    // One photo alone: the singular sentence.
    ASSERT_TRUE(prepared({paths[0]}));
    EXPECT_EQ(unsplash.portfolioMessage(),
              QStringLiteral("1 Kopie liegt in ") + placeLabel(target)
                  + QStringLiteral(". unsplash.example ist offen zum Einreichen."));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/DSC0001 (4).jpg")));
}

TEST_F(UnsplashPortfolioOpsTest, AFailedCopyIsToldWithItsNameAndTheBrowserStaysClosed)
{
    addPhotos(
        {{"A/eins.jpg", QSize(3000, 2000)}, {"A/zwei.jpg", QSize(3000, 2000)}, {"A/drei.jpg", QSize(3000, 2000)}});
    UnsplashService& unsplash = makeService();
    chosenFolder = tempPath(QStringLiteral("Ziel"));
    ASSERT_TRUE(QDir().mkpath(*chosenFolder));
    const QList<RelativePath> paths{unsplashSyncPath("A/eins.jpg"), unsplashSyncPath("A/zwei.jpg"),
                                    unsplashSyncPath("A/drei.jpg")};
    markMeasured({paths[0].toString(), paths[1].toString(), paths[2].toString()});
    for (const RelativePath& path : paths)
        confirmAll(path);
    unsplash.confirmLicense();
    // Gone from the library after it was measured.
    ASSERT_TRUE(QFile::remove(library + QStringLiteral("/A/zwei.jpg")));

    ASSERT_TRUE(prepared(paths));
    ASSERT_TRUE(unsplash.portfolioMessage());
    EXPECT_TRUE(unsplash.portfolioMessage()->startsWith(QStringLiteral("2 kopiert, nicht geklappt: zwei.jpg: ")))
        << unsplash.portfolioMessage()->toStdString();
    EXPECT_FALSE(unsplash.portfolioMessage()->contains(QStringLiteral(" · ")));
    EXPECT_EQ(stateOf("A/zwei.jpg"), UnsplashPortfolioState::candidate);
    EXPECT_EQ(stateOf("A/eins.jpg"), UnsplashPortfolioState::prepared);
    EXPECT_EQ(stateOf("A/drei.jpg"), UnsplashPortfolioState::prepared);
    EXPECT_TRUE(pages.urls.isEmpty());
    EXPECT_TRUE(revealed.isEmpty());
    // No partial file is left behind.
    EXPECT_EQ(QDir(*chosenFolder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("drei.jpg"), QStringLiteral("eins.jpg")}));
}

TEST_F(UnsplashPortfolioOpsTest, SubmittingKeepsOnlinePhotosOnlineAndTheFirstDate)
{
    UnsplashService& unsplash = makeService();
    UnsplashSnapshot snapshot(QStringLiteral("alex"), unsplashSyncNow);
    snapshot.matches = {{unsplashSyncPath("A/on.jpg"), QStringLiteral("p1"), 10, 1, {}, {}}};
    snapshot.save(snapshotFile());
    makeService();
    service->mark({QStringLiteral("A/on.jpg"), QStringLiteral("A/bereit.jpg")});

    service->markSubmitted({unsplashSyncPath("A/bereit.jpg")});
    EXPECT_EQ(service->portfolioMessage(),
              QStringLiteral("Eingereicht. Sobald das Foto auf deinem Profil erscheint, steht es hier als online."));
    EXPECT_EQ(stateOf("A/bereit.jpg"), UnsplashPortfolioState::submitted);
    EXPECT_EQ(service->portfolio().entry(unsplashSyncPath("A/bereit.jpg"))->submittedAt, unsplashSyncNow);

    clock = unsplashSyncNow.addDays(2);
    service->markSubmitted({unsplashSyncPath("A/bereit.jpg"), unsplashSyncPath("A/on.jpg")});
    EXPECT_EQ(
        service->portfolioMessage(),
        QStringLiteral("Eingereicht. Sobald die Fotos auf deinem Profil erscheinen, stehen sie hier als online."));
    EXPECT_EQ(service->portfolio().entry(unsplashSyncPath("A/bereit.jpg"))->submittedAt, unsplashSyncNow);
    EXPECT_EQ(stateOf("A/on.jpg"), UnsplashPortfolioState::online);
    ASSERT_TRUE(waitFor([&] { return UnsplashPortfolio::load(portfolioFile()) == service->portfolio(); }));
    (void)unsplash;
}

TEST_F(UnsplashPortfolioOpsTest, ADamagedPortfolioFileIsSetAsideWithANoticeBeforeAnythingIsWritten)
{
    const QByteArray damaged("{\"entries\": [ {\"path\": \"A/a.jpg\", \"state\": \"candidate\"");
    QDir().mkpath(QFileInfo(portfolioFile()).absolutePath());
    QFile file(portfolioFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    UnsplashService& unsplash = makeService();
    EXPECT_TRUE(unsplash.portfolio().entries.isEmpty());
    const QStringList kept =
        QDir(QFileInfo(portfolioFile()).absolutePath())
            .entryList({QFileInfo(portfolioFile()).completeBaseName() + QStringLiteral(".defekt-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(bytesOf(QFileInfo(portfolioFile()).absolutePath() + QLatin1Char('/') + kept[0]), damaged);
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); }));
    ASSERT_EQ(AppNotices::shared().messages().size(), 1);
    EXPECT_TRUE(AppNotices::shared().messages()[0].contains(kept[0]))
        << AppNotices::shared().messages()[0].toStdString();

    // The next change starts a new file; the old one stays aside.
    unsplash.mark({QStringLiteral("B/b.jpg")});
    ASSERT_TRUE(waitFor([&] { return UnsplashPortfolio::load(portfolioFile()) == unsplash.portfolio(); }));
    EXPECT_EQ(bytesOf(QFileInfo(portfolioFile()).absolutePath() + QLatin1Char('/') + kept[0]), damaged);

    // A missing file is the ordinary empty start: no notice.
    AppNotices::shared().clearForTesting();
    services.library->setFolder(otherLibrary);
    EXPECT_TRUE(unsplash.portfolio().entries.isEmpty());
    // Posted notices arrive queued: one posted after this one would show.
    AppNotices::post(QStringLiteral("Marke"));
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); }));
    EXPECT_EQ(AppNotices::shared().messages(), QStringList{QStringLiteral("Marke")});
}

} // namespace quorvel::testing

#include "UnsplashPortfolioOpsTest.moc"
