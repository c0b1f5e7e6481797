// Assignment drafts from Unsplash photos over a library of generated JPEGs:
// matched photos with their description, format, adventure and 4:5 crop;
// own photos without a library photo downloaded from the fake Unsplash
// server into a folder the test's chooser names, inside or outside the
// library; the studio closing before the draft follows; and the real model
// whose window opens the new-assignment sheet with the material.

#include "Quorvel/tests/UnsplashSyncTestSupport.h"

#include "Quorvel/AppBoot/PlaceLabel.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/NewAssignment/NewAssignmentSheet.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/PostPrep/PostPrepService.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/UnitRect.h"
#include "tasks/AssignmentFormat.h"
#include "tasks/Briefing.h"
#include "tasks/Platform.h"
#include "unsplash/UnsplashOwnPhotos.h"
#include "unsplash/UnsplashSnapshot.h"
#include "workflow/CropPlanner.h"

#include <QCoroTask>
#include <QDialog>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::testing {

namespace detail_unsplashdraftstest {

using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BriefingCrop;
using kelvast::unsplash::UnsplashOwnPhoto;
using kelvast::unsplash::UnsplashPhoto;

// The two endings differ only in Foto and Fotos: the first is expected on a draft with one photo,
// the second on a carousel. They are compared verbatim, so a reworded mention in the service has
// to be followed here.
const QString draftsMention = QStringLiteral("Foto auch auf Unsplash: unsplash.example/@alex");
const QString draftsMentionMany = QStringLiteral("Fotos auch auf Unsplash: unsplash.example/@alex");
const QString draftsFolderMessage = QStringLiteral(
    "Wohin sollen deine Fotos von Unsplash? Für den Auftrag ein Ordner in deiner Bibliothek, z. B. im Abenteuer.");

// Only folder and title are filled. The title is the last folder segment, so "2026/Alpen" gets
// "Alpen", while the tests expect a draft's adventureID to be the whole folder "2026/Alpen".
kelvast::Trip draftsTrip(const QString& folder)
{
    kelvast::Trip trip;
    trip.folder = folder;
    trip.title = folder.section(QLatin1Char('/'), -1);
    return trip;
}

// The path goes through unsplashSyncPath, so a path with a control character can be built here as
// well. The downloads figure is filler: nothing in these tests checks it.
UnsplashMatch draftsMatch(const char* path, const char* photoID)
{
    UnsplashMatch match;
    match.path = unsplashSyncPath(path);
    match.photoID = QString::fromUtf8(photoID);
    match.downloads = 40;
    return match;
}

/// A photo as a snapshot stores it (its addresses are required there).
UnsplashPhoto draftsStoredPhoto(const char* id)
{
    UnsplashPhoto photo;
    photo.id = QString::fromUtf8(id);
    // This size does not lead to a crop. The first test stores such a photo and still expects no
    // crop until the collections have read the size of the library file.
    photo.pixels = kelvast::PixelSize{1200, 800};
    photo.pageURL = QUrl(QStringLiteral("https://unsplash.example/photos/") + photo.id);
    photo.thumbURL = QUrl(QStringLiteral("https://images.unsplash.example/thumb/") + photo.id);
    photo.fullURL = QUrl(QStringLiteral("https://images.unsplash.example/full/") + photo.id);
    photo.downloadLocation =
        QUrl(QStringLiteral("https://api.unsplash.example/photos/") + photo.id + QStringLiteral("/download"));
    return photo;
}

// Order is preserved, so a comparison against the result also checks the sequence of the material,
// and a failed one shows plain paths.
QStringList draftsTexts(const QList<RelativePath>& paths)
{
    QStringList texts;
    for (const RelativePath& path : paths)
        texts.append(path.string());
    return texts;
}

} // namespace detail_unsplashdraftstest

using namespace detail_unsplashsynctest;
using namespace detail_unsplashdraftstest;

class UnsplashDraftsTest : public UnsplashSyncTestBase {
protected:
    void SetUp() override
    {
        // The base has to run first, because the lines below already work on services.library.
        UnsplashSyncTestBase::SetUp();
        services.library->setTrips({draftsTrip(QStringLiteral("2026/Alpen")), draftsTrip(QStringLiteral("2025/See"))});
        // The sizes matter: grat.jpg must stay 1200 x 800, since the first test plans its expected
        // crop from those numbers. The paths match the two trips, two files in one and one in the
        // other, which the adventure checks rely on.
        files = {addPhoto("2026/Alpen/grat.jpg", unsplashSyncPicture(1200, 800, 7)),
                 addPhoto("2026/Alpen/huette.jpg", unsplashSyncPicture(900, 600, 8)),
                 addPhoto("2025/See/steg.jpg", unsplashSyncPicture(800, 800, 9))};
        services.library->fill(files, {});
        // Taken last, after trips and files are in place, so that the tests can state refreshes as
        // a difference: +0 when the library did not change, +1 for each finished draft with
        // downloads inside it.
        refreshesBefore = services.library->refreshes;
    }

    /// The snapshot with the photos p1 (described) and p2 and their matches,
    /// stored for the library and read by the service.
    void storeSnapshot(UnsplashService& target)
    {
        UnsplashSnapshot snapshot(QStringLiteral("alex"), unsplashSyncNow);
        UnsplashPhoto described = draftsStoredPhoto("p1");
        // The blanks and the line break around the text are deliberate: the caption is expected to
        // begin with "Morgens am Grat" and exactly one empty line, which holds only if the
        // description is trimmed.
        described.description = QStringLiteral("  Morgens am Grat\n");
        const UnsplashPhoto plain = draftsStoredPhoto("p2");
        snapshot.photos = {described, plain};
        snapshot.matches = {draftsMatch("2026/Alpen/grat.jpg", "p1"), draftsMatch("2026/Alpen/huette.jpg", "p2")};
        // Saving comes before loading because the service gets the snapshot through the file, not
        // from this object.
        snapshot.save(snapshotFile());
        target.loadSnapshot();
        ASSERT_TRUE(target.snapshot());
    }

    /// An own photo of the fake server (without a library photo unless `original`).
    UnsplashOwnPhoto ownPhoto(const std::string& id, std::optional<RelativePath> original = std::nullopt) const
    {
        // Only what a download needs is set. An `original` marks a photo that already lies in the
        // library and so needs no download; without it the service has to ask for a folder and
        // fetch the image.
        UnsplashOwnPhoto photo;
        photo.photo.id = QString::fromStdString(id);
        // Points at the local fake server, unlike the addresses of a stored photo, so that the
        // requests land in its log and can be counted.
        photo.photo.downloadLocation = QUrl(QString::fromStdString(server.origin() + "/photos/" + id + "/download"));
        photo.original = std::move(original);
        return photo;
    }
    /// The download registration and the image bytes of a photo.
    void answerDownload(const std::string& id, int status = 200)
    {
        // A download takes two requests: this one registers it and answers with the address of the
        // image, the next one delivers the bytes. `status` changes only the registration, so 500
        // makes the download fail although the image itself could be had.
        answerJson("GET", "/photos/" + id + "/download", status,
                   kelvast::Json{{"url", server.origin() + "/img/" + id + "?fm=jpg"}});
        // Encoded once and captured by value, because the handler runs long after this function
        // has returned.
        const std::string body = unsplashSyncJpegBytes(unsplashSyncPicture(300, 200, 3)).toStdString();
        server.handle("GET", "/img/" + id, [body](const LocalServer::Request&) {
            LocalServer::Answer reply = LocalServer::Answer::text(200, body);
            reply.header("Content-Type", "image/jpeg");
            return reply;
        });
    }
    bool finished(QCoro::Task<> task)
    {
        // The flag is shared rather than a local variable: if waitFor gives up first, the task may
        // still finish after this function has returned and must then write to memory that exists.
        // The result is false in that case.
        auto done = std::make_shared<bool>(false);
        QCoro::Task<> chained = task.then([done] { *done = true; });
        return waitFor([done] { return *done; });
    }
    // Reads the draft from the model, where the service hands it over. It is a reference to the
    // current state, so a value that must outlive the next startAssignment has to be copied.
    const std::optional<AssignmentDraft>& draft() const { return model->assignments().draft(); }

    QList<kelvast::LibraryFile> files;
    /// The refreshes the model's own start asked for.
    int refreshesBefore = 0;
};

// The same photo is started three times while more becomes known about it: first nothing to crop
// from, then its pixel size, then a proposal from post preparation. The steps build on each other
// and cannot be reordered, because a size or proposal once read stays with the model.
TEST_F(UnsplashDraftsTest, OneMatchedPhotoIsAPhotoPostWithItsDescriptionAndA45Crop)
{
    makeService();
    storeSnapshot(*service);
    const RelativePath grat = unsplashSyncPath("2026/Alpen/grat.jpg");

    // Neither a proposal nor a pixel size: no crop.
    service->startAssignment(QList<UnsplashMatch>{draftsMatch("2026/Alpen/grat.jpg", "p1")});
    ASSERT_TRUE(draft());
    EXPECT_FALSE(draft()->id.isNull());
    EXPECT_EQ(draft()->material, QList<RelativePath>{grat});
    EXPECT_EQ(draft()->adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_EQ(draft()->platform, kelvast::tasks::Platform::instagram);
    EXPECT_EQ(draft()->format, AssignmentFormat::photo);
    EXPECT_EQ(draft()->caption, QStringLiteral("Morgens am Grat\n\n") + draftsMention);
    EXPECT_FALSE(draft()->crop);
    EXPECT_FALSE(draft()->projectID || draft()->templateID || draft()->cover || draft()->safeZoneProfile);

    // The pixel size read for the collections: the centred 4:5 frame.
    model->collections().readPixelSizes(library, files, 1, true);
    // The sizes are read in the background. Going on too early would find no size and therefore no
    // crop, as in the step before.
    ASSERT_TRUE(waitFor([&] { return model->collections().pixelSizes().contains(grat); }));
    // Without a subject the frame sits in the middle. The largest 4:5 frame in 1200 x 800 is 640 x
    // 800, which leaves 280 pixels on the left and on the right.
    const kelvast::CropSuggestion planned =
        kelvast::CropPlanner::crop(1200, 800, kelvast::AspectFormat::portrait(), std::nullopt);
    EXPECT_EQ(service->cropSuggestion(grat), BriefingCrop::fromSuggestion(grat.string(), planned));
    // A copy, since the next call replaces the draft that draft() refers to.
    const QUuid before = draft()->id;
    service->startAssignment(QList<UnsplashMatch>{draftsMatch("2026/Alpen/grat.jpg", "p1")});
    ASSERT_TRUE(draft()->crop);
    EXPECT_NE(draft()->id, before) << "every draft is a new one";
    EXPECT_EQ(draft()->crop->aspect(), QStringLiteral("4:5"));
    EXPECT_EQ(draft()->crop, BriefingCrop::fromSuggestion(grat.string(), planned));

    // Post preparation's proposal (around a subject at the left) comes first.
    PostPrepService::Readers readers = PostPrepService::Readers::system();
    // Only the search for the subject is replaced; the other readers stay the system's own, so the
    // real file is still read. The fixed answer makes the result independent of what an image
    // analysis would find in a generated picture.
    readers.subject = [](const QImage&) {
        // In a picture 1200 wide this subject spans about x = 24 to 144, entirely left of the
        // centred frame that starts at 280. A frame around it therefore has to differ from the
        // planned one.
        return std::optional<kelvast::UnitRect>(kelvast::UnitRect{0.02, 0.4, 0.1, 0.1});
    };
    model->postPrep().setReaders(readers);
    const QFuture<void> searched =
        model->postPrep().requestCrops(MediaItem(grat.string(), library + QStringLiteral("/") + grat.string(),
                                                 grat.name(), false, {}, false, grat.string()),
                                       library);
    ASSERT_TRUE(waitFor([&] { return searched.isFinished(); }));
    const std::optional<kelvast::CropProposal> proposal = model->postPrep().cropProposal(grat.string());
    ASSERT_TRUE(proposal && proposal->crop(QStringLiteral("4:5")));
    // With equal frames the comparison after the next start would pass whichever source the
    // service had used, and the precedence of the proposal would go untested.
    ASSERT_NE(proposal->crop(QStringLiteral("4:5"))->rect, planned.rect) << "the test needs two different frames";
    service->startAssignment(QList<UnsplashMatch>{draftsMatch("2026/Alpen/grat.jpg", "p1")});
    EXPECT_EQ(draft()->crop, BriefingCrop::fromSuggestion(grat.string(), *proposal->crop(QStringLiteral("4:5"))));

    // A photo without a description has only the mention.
    service->startAssignment(QList<UnsplashMatch>{draftsMatch("2026/Alpen/huette.jpg", "p2")});
    EXPECT_EQ(draft()->caption, draftsMention);
}

TEST_F(UnsplashDraftsTest, SeveralMatchesMakeACarouselWithoutCropAndOnlyStrictPaths)
{
    makeService();
    storeSnapshot(*service);
    model->collections().readPixelSizes(library, files, 1, true);
    // All three sizes are awaited so that the missing crop below is due to the number of photos
    // and not to a size that had not been read yet.
    ASSERT_TRUE(waitFor([&] { return model->collections().pixelSizes().size() == 3; }));

    service->startAssignment(
        QList<UnsplashMatch>{draftsMatch("2026/Alpen/grat.jpg", "p1"), draftsMatch("2026/Alpen/huette.jpg", "p2"),
                             draftsMatch("2026/Alpen/x\x01.jpg", "p3"), draftsMatch("2026/Alpen/schnee.jpg", "p4")});
    ASSERT_TRUE(draft());
    // Four matches go in and three come out, in their order. The path with the control character
    // is dropped, while schnee.jpg stays although it is neither among the library files nor in the
    // snapshot: the form of the path decides, not whether the file is known.
    EXPECT_EQ(draftsTexts(draft()->material),
              (QStringList{QStringLiteral("2026/Alpen/grat.jpg"), QStringLiteral("2026/Alpen/huette.jpg"),
                           QStringLiteral("2026/Alpen/schnee.jpg")}));
    EXPECT_EQ(draft()->format, AssignmentFormat::carousel);
    EXPECT_EQ(draft()->adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_FALSE(draft()->crop);
    EXPECT_EQ(draft()->caption, draftsMentionMany) << "no description for more than one photo";

    // Two adventures: none of them.
    service->startAssignment(
        QList<UnsplashMatch>{draftsMatch("2026/Alpen/grat.jpg", "p1"), draftsMatch("2025/See/steg.jpg", "p5")});
    // The material keeps both photos; only the adventure is given up when they do not share one.
    EXPECT_EQ(draftsTexts(draft()->material),
              (QStringList{QStringLiteral("2026/Alpen/grat.jpg"), QStringLiteral("2025/See/steg.jpg")}));
    EXPECT_FALSE(draft()->adventureID);

    // Only a path with a control character: no draft at all, and no crop for it.
    model->assignments().setDraft(std::nullopt);
    // The draft was cleared just before because a call that makes none leaves the earlier one
    // standing, and the check below would then see the old carousel.
    service->startAssignment(QList<UnsplashMatch>{draftsMatch("2026/Alpen/x\x01.jpg", "p3")});
    EXPECT_FALSE(draft());
    EXPECT_FALSE(service->cropSuggestion(unsplashSyncPath("2026/Alpen/x\x01.jpg")));
    service->startAssignment(QList<UnsplashMatch>{});
    EXPECT_FALSE(draft());
}

TEST_F(UnsplashDraftsTest, CancellingTheDownloadFolderMakesNoDraftAtAll)
{
    makeService();
    // Cleared after the service is made, so that the empty log checked at the end speaks only of
    // the drafts.
    server.clearLog();
    // The second row mixes a photo from the library with a missing one. The library photo alone
    // would be enough for a draft, so this row shows that cancelling drops the whole assignment
    // and does not shorten it.
    const struct {
        const char* name;
        QList<UnsplashOwnPhoto> photos;
    } cases[] = {
        {"none in the library", {ownPhoto("p5"), ownPhoto("p6")}},
        {"one in the library", {ownPhoto("p1", unsplashSyncPath("2026/Alpen/grat.jpg")), ownPhoto("p5")}},
    };
    for (const auto& c : cases) {
        askedDownloads.clear();
        // An empty choice stands for a cancelled chooser.
        chosenDownloadFolder = std::nullopt;
        ASSERT_TRUE(finished(service->startAssignment(c.photos))) << c.name;
        // An entry joins start folder, message and button label with " | ". One entry is expected
        // although the first row lacks two photos: the folder is asked for once per assignment,
        // not per photo.
        EXPECT_EQ(
            askedDownloads,
            QStringList{library + QStringLiteral(" | ") + draftsFolderMessage + QStringLiteral(" | Hierhin laden")})
            << c.name;
        EXPECT_FALSE(draft()) << c.name;
        // Cancelling is the user's decision, not a failure, so it leaves no message.
        EXPECT_FALSE(service->portfolioMessage()) << c.name;
    }
    // The folder comes before the network: not even a registration may be sent until a place for
    // the files is known.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(services.library->refreshes, refreshesBefore);

    // Own photos that all have a library photo ask for nothing.
    askedDownloads.clear();
    // The chooser is still set to cancel here, so a draft can come about only if it is not
    // consulted at all.
    ASSERT_TRUE(finished(
        service->startAssignment(QList<UnsplashOwnPhoto>{ownPhoto("p1", unsplashSyncPath("2026/Alpen/grat.jpg"))})));
    EXPECT_TRUE(askedDownloads.isEmpty());
    ASSERT_TRUE(draft());
    EXPECT_EQ(draftsTexts(draft()->material), QStringList{QStringLiteral("2026/Alpen/grat.jpg")});
}

TEST_F(UnsplashDraftsTest, DownloadsInsideTheLibraryFollowTheLibraryPhotosAndRefreshItOnce)
{
    makeService();
    answerDownload("p5");
    answerDownload("p6");
    chosenDownloadFolder = library + QStringLiteral("/2026/Alpen");
    // A file of that name is there already: the download takes the next name.
    ASSERT_TRUE(
        unsplashSyncWriteJpeg(library + QStringLiteral("/2026/Alpen/unsplash-p6.jpg"), unsplashSyncPicture(50, 50, 1)));
    const QByteArray earlier = bytesOf(library + QStringLiteral("/2026/Alpen/unsplash-p6.jpg"));
    // The library photo stands in the middle on purpose. The material is expected as p1, p5, p6:
    // library photos first, then the downloads in the order given.
    ASSERT_TRUE(finished(service->startAssignment(QList<UnsplashOwnPhoto>{
        ownPhoto("p5"), ownPhoto("p1", unsplashSyncPath("2026/Alpen/grat.jpg")), ownPhoto("p6")})));
    ASSERT_TRUE(draft());
    EXPECT_EQ(draftsTexts(draft()->material),
              (QStringList{QStringLiteral("2026/Alpen/grat.jpg"), QStringLiteral("2026/Alpen/unsplash-p5.jpg"),
                           QStringLiteral("2026/Alpen/unsplash-p6 (2).jpg")}));
    EXPECT_EQ(draft()->format, AssignmentFormat::carousel);
    EXPECT_EQ(draft()->adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_EQ(services.library->refreshes, refreshesBefore + 1);
    EXPECT_FALSE(service->portfolioMessage());
    // The file that was there first must keep its bytes; the new one went to "unsplash-p6
    // (2).jpg".
    EXPECT_EQ(bytesOf(library + QStringLiteral("/2026/Alpen/unsplash-p6.jpg")), earlier);
    EXPECT_TRUE(QFileInfo::exists(library + QStringLiteral("/2026/Alpen/unsplash-p5.jpg")));
    EXPECT_EQ(server.requests("GET", "/photos/p5/download").size(), 1u);
    EXPECT_EQ(service->rateLimit().remaining, 41) << "the registration's rate limit is taken over";

    // One own photo alone keeps its description.
    model->assignments().setDraft(std::nullopt);
    UnsplashOwnPhoto described = ownPhoto("p5");
    described.photo.description = QStringLiteral("Gipfelblick");
    ASSERT_TRUE(finished(service->startAssignment(QList<UnsplashOwnPhoto>{described})));
    ASSERT_TRUE(draft());
    // The first half of this test left unsplash-p5.jpg in the folder, so the same photo now gets
    // the suffix (2). Running this part alone would need the plain name here.
    EXPECT_EQ(draftsTexts(draft()->material), QStringList{QStringLiteral("2026/Alpen/unsplash-p5 (2).jpg")});
    EXPECT_EQ(draft()->format, AssignmentFormat::photo);
    EXPECT_EQ(draft()->caption, QStringLiteral("Gipfelblick\n\n") + draftsMention);
    // Two downloads in the first assignment and one in the second make two refreshes in total, one
    // per assignment and not one per file.
    EXPECT_EQ(services.library->refreshes, refreshesBefore + 2);
}

TEST_F(UnsplashDraftsTest, DownloadsOutsideTheLibraryMakeNoDraftAndSayWhereTheyLie)
{
    makeService();
    answerDownload("p5");
    const QString outside = tempPath(QStringLiteral("Downloads"));
    chosenDownloadFolder = outside;
    ASSERT_TRUE(finished(service->startAssignment(QList<UnsplashOwnPhoto>{ownPhoto("p5")})));
    EXPECT_FALSE(draft());
    // The file is kept although no draft follows, which is why the message has to name the place.
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/unsplash-p5.jpg")));
    EXPECT_EQ(service->portfolioMessage(),
              QStringLiteral("Liegt in ") + placeLabel(outside)
                  + QStringLiteral(", außerhalb der Bibliothek. Für einen Auftrag leg die Datei in ein Abenteuer."));
    EXPECT_EQ(services.library->refreshes, refreshesBefore);

    // Without a library folder every file lies outside, and the chooser
    // opens without a start folder.
    services.library->setFolder(std::nullopt);
    askedDownloads.clear();
    // Removes the message of the first run; otherwise the check below could pass on the old
    // sentence.
    service->clearMessages();
    ASSERT_TRUE(finished(service->startAssignment(QList<UnsplashOwnPhoto>{ownPhoto("p5")})));
    EXPECT_FALSE(draft());
    ASSERT_EQ(askedDownloads.size(), 1);
    // The part before the first separator is the start folder, and it is empty here.
    EXPECT_TRUE(askedDownloads.first().startsWith(QStringLiteral(" | Wohin")));
    EXPECT_TRUE(service->portfolioMessage() && service->portfolioMessage()->startsWith(QStringLiteral("Liegt in ")));
    EXPECT_EQ(services.library->refreshes, refreshesBefore);
}

TEST_F(UnsplashDraftsTest, AFailedDownloadEndsWithItsSentenceAndKeepsWhatCameBefore)
{
    const struct {
        const char* name;
        // Run after makeService in each round, so the answers belong to the service of that round.
        // `folder` is relative to the library, and `firstStays` says whether p5 is expected on
        // disk after the failure.
        std::function<void()> prepare;
        QString folder;
        QString message;
        bool firstStays;
    } cases[] = {
        {"the second answers 500",
         [this] {
             answerDownload("p5");
             answerDownload("p6", 500);
         },
         QStringLiteral("/2026/Alpen"), QStringLiteral("Unsplash hat mit Fehler 500 geantwortet."), true},
        {"the folder cannot be made",
         [this] {
             answerDownload("p5");
             answerDownload("p6");
         },
         QStringLiteral("/fehlt/tiefer"), QStringLiteral("Das Laden hat nicht geklappt."), false},
    };
    for (const auto& c : cases) {
        makeService();
        c.prepare();
        chosenDownloadFolder = library + c.folder;
        ASSERT_TRUE(finished(service->startAssignment(QList<UnsplashOwnPhoto>{
            ownPhoto("p1", unsplashSyncPath("2026/Alpen/grat.jpg")), ownPhoto("p5"), ownPhoto("p6")})))
            << c.name;
        // One photo was in the library and in the first row p5 arrived too, yet a single failed
        // download means no draft, not one with part of the material.
        EXPECT_FALSE(draft()) << c.name;
        EXPECT_EQ(service->portfolioMessage(), c.message) << c.name;
        // In the first row p5 is complete before p6 fails, and it is not removed again. In the
        // second row nothing can be written at all.
        EXPECT_EQ(QFileInfo::exists(library + c.folder + QStringLiteral("/unsplash-p5.jpg")), c.firstStays) << c.name;
        EXPECT_FALSE(QFileInfo::exists(library + c.folder + QStringLiteral("/unsplash-p6.jpg"))) << c.name;
        // Holds for the first row too, where p5 now lies inside the library: the refresh belongs
        // to a successful run.
        EXPECT_EQ(services.library->refreshes, refreshesBefore) << c.name;
    }
}

TEST_F(UnsplashDraftsTest, AnOpenStudioClosesFirstAndTheDraftFollowsLater)
{
    makeService();
    storeSnapshot(*service);
    service->openStudio();
    ASSERT_TRUE(service->showsStudio());
    // Drops calls recorded up to here, so that the single entry expected below is the delayed
    // hand-over.
    laterCalls.clear();
    service->startAssignment(QList<UnsplashMatch>{draftsMatch("2026/Alpen/grat.jpg", "p1")});
    EXPECT_FALSE(service->showsStudio());
    EXPECT_FALSE(draft()) << "not while the studio sheet is still closing";
    ASSERT_EQ(laterCalls.size(), 1);
    // The delay is recorded, not waited for; the test plays the timer itself by calling run().
    EXPECT_EQ(laterCalls.first().ms, 400);
    // The call is tied to the model, which receives the draft, and not to the service.
    EXPECT_EQ(laterCalls.first().context.data(), static_cast<QObject*>(model.get()));
    laterCalls.first().run();
    ASSERT_TRUE(draft());
    EXPECT_EQ(draftsTexts(draft()->material), QStringList{QStringLiteral("2026/Alpen/grat.jpg")});

    // Without a model nothing is handed over.
    UnsplashService::Environment environment;
    environment.keychainScope = kelvast::KeychainScope::release;
    UnsplashService alone(environment);
    alone.startAssignment(QList<UnsplashMatch>{draftsMatch("2026/Alpen/grat.jpg", "p1")});
    // A draft can still be put together without a model, but there are no trips to find the
    // photo's adventure in, so it stays empty.
    EXPECT_FALSE(alone.assignmentDraft({unsplashSyncPath("2026/Alpen/grat.jpg")}, std::nullopt).adventureID);
}

TEST_F(UnsplashDraftsTest, TheModelsWindowOpensTheNewAssignmentSheetWithTheMaterial)
{
    UnsplashService& unsplash = model->unsplash();
    // This test uses the model's own service instead of makeService, so the name has to be set
    // here. The caption expected in the sheet ends with @alex.
    unsplash.setUsername(QStringLiteral("alex"));
    storeSnapshot(unsplash);
    MainWindow window(model.get());
    window.resize(1100, 760);
    window.show();
    // The window has to be up before the assignment starts, since it is the window that reacts to
    // the new draft by opening the sheet.
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));

    unsplash.startAssignment(QList<UnsplashMatch>{draftsMatch("2026/Alpen/grat.jpg", "p1")});
    ASSERT_TRUE(waitFor([&] { return window.sheets()->currentName() == QStringLiteral("NewAssignmentSheet"); }));
    // The name was checked above; the cast confirms the type and gives access to the sheet's
    // draft. It yields null for another class, hence the assertion before the first use.
    auto* sheet = qobject_cast<NewAssignmentSheet*>(window.sheets()->current());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    EXPECT_EQ(draftsTexts(sheet->draft().material), QStringList{QStringLiteral("2026/Alpen/grat.jpg")});
    EXPECT_EQ(sheet->draft().format, AssignmentFormat::photo);
    EXPECT_EQ(sheet->draft().platform, kelvast::tasks::Platform::instagram);
    EXPECT_EQ(sheet->draft().caption, QStringLiteral("Morgens am Grat\n\n") + draftsMention);
    EXPECT_EQ(sheet->draft().adventureID, QStringLiteral("2026/Alpen"));
    // Checked apart from the draft: the sheet must also have taken the adventure over as its own
    // selection.
    EXPECT_EQ(sheet->adventureID(), QStringLiteral("2026/Alpen"));
    saveGrab(sheet, QStringLiteral("NewAssignmentSheet-unsplash"));
}

} // namespace quorvel::testing
