// The inspector column: which view it shows for the inspected recordings,
// the summary of several, the full description of one with its copies,
// rating, capture rows, uses and post preparation, over a model with fake
// protection, OneDrive and post-preparation services.

#include "Quorvel/ImageInspector/ImageInspector.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/InspectorSection.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/ImageInspector/CopiesSection.h"
#include "Quorvel/ImageInspector/CropFrames.h"
#include "Quorvel/ImageInspector/PostPrepSection.h"
#include "Quorvel/ImageInspector/RatingControl.h"
#include "Quorvel/ImageInspector/UsageSection.h"
#include "Quorvel/PostPrep/PostPrepStart.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "files/MediaLibraries.h"
#include "platform/FileReveal.h"

#include <exiv2/exiv2.hpp>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimeZone>
#include <QUndoStack>

#include <cmath>
#include <limits>
#include <optional>

namespace quorvel::testing {

namespace detail_imageinspectortest {

// Makes the setters for the inventory, the backup contents and the OneDrive contents public, so a
// test can state the result of a comparison without running one.
class InspectorProtection : public SetProtection {
public:
    using Protection::setBackupContents;
    using Protection::setLibraryInventory;
    using Protection::setOneDriveContents;
    using SetProtection::SetProtection;
    // A plain switch for the drive being plugged in. Changing it tells nobody, so a test that
    // wants the views to follow has to emit backupChanged() itself.
    bool available = true;
    // Needs both the switch and a backup folder. Without a folder the backup counts as unavailable
    // even while the switch is on.
    bool isBackupAvailable() override { return backupFolder().has_value() && available; }
};

// Makes setState() public, so a test can move between signed out and connected without an account.
class InspectorOneDrive : public kelvast::OneDriveService {
public:
    using OneDriveService::setState;
};

/// Holds what a test gives it and records the searches it is asked to start.
class InspectorPostPrep : public PostPrepService {
public:
    // Holds keys in two forms: a cover search stands under the recording's key alone, a crop
    // search under "crop:" and the key.
    QSet<QString> busy;
    // The tests fill this map and the one for the crops directly. That emits nothing, so they have
    // to send coversChanged() or proposalsChanged() afterwards for a section to read the new
    // value.
    QHash<QString, kelvast::CoverSuggestion> covers;
    QHash<QString, kelvast::CropProposal> proposals;
    // An entry joins the item's id and the folder as "id in folder", so one comparison shows that
    // both were passed on correctly.
    QStringList coverSearches;
    QStringList cropSearches;

    QSet<QString> working() const override { return busy; }
    // A key without an entry gives nullopt, which the section shows as "Noch kein
    // Cover-Vorschlag." The lookup does not insert anything into the map.
    std::optional<kelvast::CoverSuggestion> coverSuggestion(const QString& key) const override
    {
        const auto found = covers.constFind(key);
        return found == covers.cend() ? std::nullopt : std::optional(found.value());
    }
    std::optional<kelvast::CropProposal> cropProposal(const QString& key) const override
    {
        const auto found = proposals.constFind(key);
        return found == proposals.cend() ? std::nullopt : std::optional(found.value());
    }
    // Just notes the request. It neither marks the recording as busy nor supplies a result, so a
    // test decides both on its own.
    void suggestCover(const MediaItem& item, const QString& folder) override
    {
        coverSearches << item.id() + QStringLiteral(" in ") + folder;
    }
    void proposeCrops(const MediaItem& item, const QString& folder) override
    {
        cropSearches << item.id() + QStringLiteral(" in ") + folder;
    }
    // Stores the set before it emits, because listeners ask working() when the signal arrives and
    // would otherwise read the old keys.
    void setBusy(const QSet<QString>& keys)
    {
        busy = keys;
        emit workingChanged();
    }
};

// Supplies the fakes in place of the real services. Each make function gives the ownership away
// and keeps a plain pointer, through which the tests steer the fake. Those pointers are null until
// the function has run and valid no longer than the object's owner keeps it.
class InspectorServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    InspectorProtection* shield = nullptr;
    InspectorOneDrive* drive = nullptr;
    InspectorPostPrep* posting = nullptr;

    // Points both shield and protection at the same object. Shield has the type of the fake and
    // with it the setters the tests need.
    std::unique_ptr<Protection> makeProtection(LibraryStore& library, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<InspectorProtection>(library, oneDrive);
        shield = made.get();
        protection = made.get();
        return made;
    }
    std::unique_ptr<kelvast::OneDriveService> makeOneDrive() override
    {
        auto made = std::make_unique<InspectorOneDrive>();
        // The address has to be taken before the return, since returning moves the object out of
        // "made".
        drive = made.get();
        return made;
    }
    std::unique_ptr<PostPrepService> makePostPrep() override
    {
        auto made = std::make_unique<InspectorPostPrep>();
        posting = made.get();
        return made;
    }
};

// Uses the key twice, as the id and as the rating key at the end, and takes the name from the part
// after the last slash: "2026/Alpen/A.jpg" is shown as "A.jpg". With an empty url the recording
// exists in name and has no file behind it.
MediaItem inspectorItem(const QString& key, const QString& url = {}, bool isVideo = false,
                        std::optional<QDateTime> date = std::nullopt, bool alert = false)
{
    return MediaItem(key, url, key.section(QLatin1Char('/'), -1), isVideo, date, alert, key);
}

// Dereferences the result of make() without a check, so it may be given proper library paths
// alone. A text such as "../draussen.jpg" must not come through here.
kelvast::RelativePath inspectorPath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

} // namespace detail_imageinspectortest

using namespace detail_imageinspectortest;

// Builds a model over the fake services for each test. A test changes the window state, the
// ratings, the library or a fake, and then reads what the inspector or a single section shows. The
// sections are expected to follow such changes without being built again.
class ImageInspectorTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // The collections' file goes before the model is built, so the model cannot load
        // collections an earlier test has left.
        QFile::remove(FolderStore::file());
        // Created before the model and released after it, because the model works on a plain
        // pointer to these services.
        services = std::make_unique<InspectorServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        // Lets work that the model queued while starting finish, so it does not mix with the
        // changes a test makes.
        QCoreApplication::processEvents();
        // Replaces the opening of folders: the address is noted and success reported, and no file
        // manager starts during the tests.
        kelvast::platform::FileReveal::setFolderOpener([this](const QUrl& folder) {
            opened.append(folder);
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it has to be taken back before the fixture is gone.
        kelvast::platform::FileReveal::setFolderOpener({});
        model.reset();
        services.reset();
        // Waits for support files still being written. A late write could otherwise create the
        // file again right after it is removed below.
        SupportFile::waitForWrites();
        QFile::remove(FolderStore::file());
        AppCoreTest::TearDown();
    }
    // Puts the same items in as the selection and as the whole list. An empty list is thus a
    // selection without items, while tests that want no selection state set nullopt themselves.
    void inspect(const QList<MediaItem>& items)
    {
        SelectionInfo info;
        info.selected = items;
        info.all = items;
        model->windowState().setSelectionInfo(info);
    }
    /// The library folder with a real photo at `key`; returns the photo's address.
    QString libraryPhoto(const QString& key)
    {
        const QString folder = tempPath(QStringLiteral("Bibliothek"));
        services->library->setFolder(folder);
        const QString file = folder + QLatin1Char('/') + key;
        // The key contains subfolders, and saving the picture does not create them.
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        // The size is what the tests later read in the "Pixel" row as "60 × 40", so the two belong
        // together. A second call with the same key writes the picture afresh and drops metadata
        // added to the first one.
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(file, "JPEG"));
        return file;
    }
    // The file is read after the content has been shown, so the tests have to wait for it. The
    // content is asked for again on every poll, since it may be missing. False means the time ran
    // out.
    static bool waitForCapture(const ImageInspector& inspector)
    {
        return QTest::qWaitFor([&] { return inspector.content() && inspector.content()->hasCapture(); },
                               kelvast::testing::defaultWaitMs);
    }
    // Describes a finished comparison for recording a. The same fingerprint stands in the
    // inventory and in each place that has the recording; an empty set means the place was
    // compared and lacks it. Other recordings are not in the inventory and stay uncompared.
    void connectBackup(const kelvast::Fingerprint& print, bool onBackup, bool inOneDrive)
    {
        services->shield->setLibraryInventory(kelvast::Listing{{inspectorPath(a), print}});
        services->shield->setBackupFolder(QStringLiteral("/media/tester/SSD/Backup"));
        services->shield->setBackupContents(onBackup ? QSet<kelvast::Fingerprint>{print}
                                                     : QSet<kelvast::Fingerprint>{});
        services->shield->setOneDriveContents(inOneDrive ? QSet<kelvast::Fingerprint>{print}
                                                         : QSet<kelvast::Fingerprint>{});
        services->drive->setState(kelvast::OneDriveService::State::connected);
    }

    std::unique_ptr<InspectorServices> services;
    std::unique_ptr<AppModel> model;
    // The model is given this object's address. TearDown() resets the model while the stack still
    // exists, although the stack is declared after it.
    QUndoStack undo;
    QList<QUrl> opened;
    // Two photos and a video in one adventure. They are just keys: a file exists only after
    // libraryPhoto() has been called for one of them.
    const QString a = QStringLiteral("2026/Alpen/A.jpg");
    const QString b = QStringLiteral("2026/Alpen/B.jpg");
    const QString c = QStringLiteral("2026/Alpen/C.mov");
};

TEST_F(ImageInspectorTest, ShowsTheEmptyStateOneRecordingOrTheSummary)
{
    kelvast::prepareMediaLibraries();
    ImageInspector inspector(model->libraryPagesFaces(), &model->ratings(), &model->recordingUses(),
                             &model->recordingCopies());
    EXPECT_EQ(inspector.accessibleName(), QStringLiteral("Informationen zum Bild"));
    EXPECT_EQ(inspector.minimumWidth(), 260);
    EXPECT_EQ(inspector.maximumWidth(), 380);
    EXPECT_EQ(inspector.sizeHint().width(), 300);
    // Nothing has been selected yet, so the empty state has to stand there from construction on,
    // without a signal to bring it.
    ASSERT_NE(inspector.emptyState(), nullptr);
    EXPECT_EQ(inspector.emptyState()->titleLabel()->text(), QStringLiteral("Kein Bild gewählt"));
    EXPECT_TRUE(inspector.emptyState()->hintLabel()->wordWrap());
    inspector.resize(300, 600);
    inspector.show();
    EXPECT_TRUE(inspector.emptyBreathing()->isBreathing());
    saveGrab(&inspector, QStringLiteral("image-inspector-empty"), QSize(300, 400));

    // Just this item has a file. The other two have an empty address, which the test needs below
    // for a recording that cannot be read.
    const MediaItem first = inspectorItem(a, libraryPhoto(a));
    const MediaItem second = inspectorItem(b);
    const MediaItem third = inspectorItem(c, {}, true);
    // Two selected recordings bring up the summary, and both other views have to be gone: the
    // inspector holds one of its three views at a time.
    inspect({first, second});
    EXPECT_EQ(inspector.emptyState(), nullptr);
    EXPECT_EQ(inspector.content(), nullptr);
    ASSERT_NE(inspector.summary(), nullptr);

    // The viewer's item shows even while the grid selects others.
    model->windowState().setViewer(ViewerState{{first, second, third}, 2});
    ASSERT_NE(inspector.content(), nullptr);
    // Index 2 is the third item, the video. It is not part of the selection, so it can have come
    // from the viewer alone.
    EXPECT_EQ(inspector.content()->item().id(), c);
    EXPECT_EQ(inspector.summary(), nullptr);
    // A state without a current item is refused by the model: the inspector keeps its recording.
    model->windowState().setViewer(ViewerState{{first}, 4});
    // The list has a single item and the index is 4, so there is nothing to show for it. Without
    // the refusal the inspector would have to drop the video.
    EXPECT_EQ(inspector.content()->item().id(), c);
    model->windowState().setViewer(std::nullopt);
    // The selection of two was kept while the viewer was open, so closing the viewer brings the
    // summary back without a new selection.
    EXPECT_NE(inspector.summary(), nullptr);

    // Every new recording reads its capture rows afresh.
    inspect({first});
    ASSERT_NE(inspector.content(), nullptr);
    // Read before the event loop has had a turn, so the placeholder row still stands there. The
    // real rows come later, which is why waitForCapture() follows.
    EXPECT_EQ(inspector.captureRows(),
              (QList<QPair<QString, QString>>{{QStringLiteral("Datei"), QStringLiteral("wird gelesen …")}}));
    ASSERT_TRUE(waitForCapture(inspector));
    EXPECT_EQ(inspector.captureRows().value(0), qMakePair(QStringLiteral("Pixel"), QStringLiteral("60 × 40")));
    ImageInspectorContent* shown = inspector.content();
    inspect({first});
    EXPECT_EQ(inspector.content(), shown) << "the same recording keeps its view and its rows";
    inspect({second});
    // Compares addresses and does not look into the old view, which may be deleted by now.
    ASSERT_NE(inspector.content(), shown);
    EXPECT_EQ(inspector.captureRows(),
              (QList<QPair<QString, QString>>{{QStringLiteral("Datei"), QStringLiteral("wird gelesen …")}}));
    // A failed read also counts as finished. The row then turns from "wird gelesen …" to "nicht
    // erreichbar", so the wait ends without a timeout.
    ASSERT_TRUE(waitForCapture(inspector));
    EXPECT_EQ(inspector.captureRows().value(0), qMakePair(QStringLiteral("Datei"), QStringLiteral("nicht erreichbar")));

    model->windowState().setSelectionInfo(std::nullopt);
    EXPECT_NE(inspector.emptyState(), nullptr);
}

TEST_F(ImageInspectorTest, SummaryCountsRatedRejectedAndSingleCopies)
{
    QList<MediaItem> many;
    // More than a thousand items, so that the title has to show the German thousands separator.
    // They carry no rating key, and therefore the row reads "0 von 0" and not "0 von 1234".
    for (int i = 0; i < 1234; ++i)
        many.append(MediaItem(QStringLiteral("lose-%1").arg(i), {}));
    {
        MultiSelectionSummary summary(model->libraryPagesFaces(), &model->ratings(), many);
        EXPECT_EQ(summary.titleLabel()->text(), QStringLiteral("1.234 ausgewählt"));
        EXPECT_EQ(summary.rowTexts(),
                  (QStringList{QStringLiteral("Bewertet | 0 von 0"), QStringLiteral("Ausschuss | 0"),
                               QStringLiteral("Nur einmal | keins")}));
        EXPECT_FALSE(summary.singleRow()->isAlert());
        EXPECT_TRUE(summary.ratingControl()->keys().isEmpty());
    }

    // Prepares the counts below. Recording a has stars, b is rejected with -1 and does not count
    // as rated, c has no rating but the alert flag. "lose" has no rating key, so the title says 4
    // while the row says "1 von 3".
    model->ratings().set(3, a);
    model->ratings().set(-1, b);
    const QList<MediaItem> three{inspectorItem(a), inspectorItem(b), inspectorItem(c, {}, true, std::nullopt, true),
                                 MediaItem(QStringLiteral("lose"), {})};
    ImageInspector inspector(model->libraryPagesFaces(), &model->ratings(), &model->recordingUses(),
                             &model->recordingCopies());
    inspector.resize(300, 500);
    inspector.show();
    inspect(three);
    MultiSelectionSummary* summary = inspector.summary();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->titleLabel()->text(), QStringLiteral("4 ausgewählt"));
    EXPECT_EQ(summary->rowTexts(),
              (QStringList{QStringLiteral("Bewertet | 1 von 3"), QStringLiteral("Ausschuss | 1"),
                           QStringLiteral("Nur einmal | 1")}));
    ASSERT_NE(summary->singleRow(), nullptr);
    EXPECT_TRUE(summary->singleRow()->isAlert()) << "red while some exist only once";
    // The keys keep the order of the selection and leave out the item without one, so a key press
    // rates three recordings.
    EXPECT_EQ(summary->ratingControl()->keys(), (QStringList{a, b, c}));
    saveGrab(&inspector, QStringLiteral("image-inspector-several"), QSize(300, 400));

    // One key press rates all three keys. The count goes from 1 to 3, and the five stars replace
    // the rejection of b, so the rejected count falls from 1 to 0.
    QTest::keyClick(summary->ratingControl(), Qt::Key_5);
    EXPECT_EQ(summary->rowTexts().value(0), QStringLiteral("Bewertet | 3 von 3")) << "it follows the ratings";
    EXPECT_EQ(summary->rowTexts().value(1), QStringLiteral("Ausschuss | 0"));
}

TEST_F(ImageInspectorTest, OneRecordingShowsRatingNoteFactsAndDate)
{
    // Made in the system's own time zone, so the label reads 14:05 wherever the test runs.
    const QDateTime taken(QDate(2026, 5, 10), QTime(14, 5), QTimeZone::systemTimeZone());
    kelvast::Trip trip = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {QStringLiteral("A.jpg")});
    kelvast::MediaFacts facts;
    facts.camera = QStringLiteral("ILCE-7M4");
    facts.device = kelvast::Device::canon;
    facts.stage = QStringLiteral("Tag 2");
    facts.isEdited = true;
    trip.facts.insert(inspectorPath(a), facts);
    services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
    // An adventure without recordings comes first, so the facts are found only if the search goes
    // on past it.
    services->library->setTrips({adventure(QStringLiteral("2025/Leer"), QStringLiteral("Leer")), trip});
    // Stars from the camera are kept apart from those given in Quorvel. The note first names the
    // camera, and after the key 2 below it names Quorvel, whose rating takes precedence.
    model->ratings().setCamera({{a, 4}});

    ImageInspector inspector(model->libraryPagesFaces(), &model->ratings(), &model->recordingUses(),
                             &model->recordingCopies());
    inspector.resize(300, 900);
    inspector.show();
    inspect({inspectorItem(a, {}, false, taken)});
    ImageInspectorContent* content = inspector.content();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->nameLabel()->text(), QStringLiteral("A.jpg"));
    EXPECT_TRUE(content->nameLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    ASSERT_NE(content->dateLabel(), nullptr);
    // Checks the start of the text and looks for the time separately, so the wording between the
    // two is left open.
    EXPECT_TRUE(content->dateLabel()->text().startsWith(QStringLiteral("Sonntag, 10. Mai 2026")))
        << content->dateLabel()->text().toStdString();
    EXPECT_TRUE(content->dateLabel()->text().contains(QStringLiteral("14:05")));
    ASSERT_NE(content->cropFrames(), nullptr);
    EXPECT_EQ(content->cropFrames()->path(), a);
    // These three rows come from the library's facts and are there without waiting. What follows
    // them depends on reading the file, so the comparison stops after the third.
    EXPECT_EQ(content->captureRows().mid(0, 3),
              (QList<QPair<QString, QString>>{{QStringLiteral("Kamera"), QStringLiteral("ILCE-7M4")},
                                              {QStringLiteral("Etappe"), QStringLiteral("Tag 2")},
                                              {QStringLiteral("Fassung"), QStringLiteral("bearbeitet")}}))
        << "the camera text wins over the device";
    ASSERT_NE(content->ratingNoteLabel(), nullptr);
    EXPECT_EQ(content->ratingNoteLabel()->text(),
              QStringLiteral("Sterne aus der Kamera. Eine Bewertung in Quorvel geht vor."));
    QTest::keyClick(content->ratingControl(), Qt::Key_2);
    EXPECT_EQ(content->ratingNoteLabel()->text(), QStringLiteral("In Quorvel bewertet."));
    EXPECT_EQ(content->revealButton()->text(), QStringLiteral("Im Dateimanager zeigen"));
    saveGrab(&inspector, QStringLiteral("image-inspector-one"), QSize(300, 900));

    // Device only; no date: the name alone under the preview.
    facts.camera.reset();
    facts.stage.reset();
    facts.isEdited = false;
    trip.facts.insert(inspectorPath(b), facts);
    // setTrips() replaces the whole list. The trip now carries facts for b as well, which differ
    // from those of a in having just the device.
    services->library->setTrips({trip});
    inspect({inspectorItem(b)});
    content = inspector.content();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->dateLabel(), nullptr);
    EXPECT_EQ(content->captureRows().value(0),
              qMakePair(QStringLiteral("Kamera"), kelvast::label(kelvast::Device::canon)));
    // With stage and edited version gone as well, the row after the camera is already the one for
    // the file. A leftover fact row would push it further down.
    EXPECT_EQ(content->captureRows().value(1).first, QStringLiteral("Datei"));
    // The label exists even without a rating and is merely empty, unlike the date label, which is
    // missing without a date.
    EXPECT_EQ(content->ratingNoteLabel()->text(), QString()) << "no rating, no note";
}

TEST_F(ImageInspectorTest, TheCameraIsOneRowWhetherTheLibraryOrTheFileNamesIt)
{
    kelvast::prepareMediaLibraries();
    // The three sources in their order: the text in the library's facts, the device in those
    // facts, and last the file. In the first two cases the file still names "X-T5", which must not
    // appear as a second row.
    const struct {
        std::optional<QString> factCamera;
        std::optional<kelvast::Device> factDevice;
        QString shown;
    } cases[]{
        {QStringLiteral("ILCE-7M4"), std::nullopt, QStringLiteral("ILCE-7M4")},
        {std::nullopt, kelvast::Device::canon, kelvast::label(kelvast::Device::canon)},
        {std::nullopt, std::nullopt, QStringLiteral("X-T5")},
    };
    ImageInspector inspector(model->libraryPagesFaces(), &model->ratings(), &model->recordingUses(),
                             &model->recordingCopies());
    inspector.resize(300, 900);
    inspector.show();
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.shown.toStdString());
        // The file itself names its camera "X-T5".
        const QString file = libraryPhoto(a);
        try {
            // libraryPhoto() has just written the picture again, so every round begins with a file
            // that has no leftovers. The model is the one tag put into the new Exif data.
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
            image->readMetadata();
            Exiv2::ExifData exif;
            exif["Exif.Image.Model"] = "X-T5";
            image->setExifData(exif);
            image->writeMetadata();
        } catch (const Exiv2::AnyError& error) {
            // An exception from Exiv2 becomes a failure with its own text, and FAIL ends the test,
            // since the remaining checks need the tag.
            FAIL() << error.what();
        }
        kelvast::Trip trip =
            adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {QStringLiteral("A.jpg")});
        // In the last case no facts are entered at all, so the library does not know the
        // recording's camera in either form.
        if (entry.factCamera || entry.factDevice) {
            kelvast::MediaFacts facts;
            facts.camera = entry.factCamera;
            facts.device = entry.factDevice;
            trip.facts.insert(inspectorPath(a), facts);
        }
        services->library->setTrips({trip});
        // Clears the selection first. The inspector keeps its view and its rows for a recording it
        // already shows, so without this step the next case would see the rows of the previous
        // one.
        inspect({});
        inspect({inspectorItem(a, file)});
        ASSERT_TRUE(waitForCapture(inspector));
        ImageInspectorContent* content = inspector.content();
        ASSERT_NE(content, nullptr);
        // What is on screen: the shown rows of the capture section.
        QStringList cameras;
        // Goes through the row widgets instead of captureRows(), so a camera shown twice would
        // yield two values and fail the comparison with a single one.
        for (const InfoRow* row : content->findChildren<InfoRow*>())
            if (row->labelLabel()->text() == QStringLiteral("Kamera"))
                cameras << row->valueLabel()->text();
        EXPECT_EQ(cameras, QStringList{entry.shown});
        EXPECT_TRUE(content->captureRows().contains(qMakePair(QStringLiteral("Pixel"), QStringLiteral("60 × 40"))))
            << "the file's other rows stay";
    }
}

TEST_F(ImageInspectorTest, ARecordingWithoutRatingKeyLeavesOutRatingUsageAndPosting)
{
    ImageInspector inspector(model->libraryPagesFaces(), &model->ratings(), &model->recordingUses(),
                             &model->recordingCopies());
    // Leaves out the last constructor argument, the rating key. Name and file address are given,
    // so the parts that need no key can still be shown.
    inspect({MediaItem(QStringLiteral("lose"), tempPath(QStringLiteral("IMG_1.JPG")), QStringLiteral("IMG_1.JPG"))});
    ImageInspectorContent* content = inspector.content();
    ASSERT_NE(content, nullptr);
    // Sections that need a key are not created at all, so these accessors return null. Code that
    // uses them has to check first.
    EXPECT_EQ(content->ratingSection(), nullptr);
    EXPECT_EQ(content->usage(), nullptr);
    EXPECT_EQ(content->postPrep(), nullptr);
    EXPECT_EQ(content->cropFrames(), nullptr);
    ASSERT_NE(content->copies(), nullptr);
    EXPECT_EQ(content->copies()->sentenceLabel()->text(), QStringLiteral("Liegt noch nicht in der Bibliothek."));
    EXPECT_EQ(content->copies()->rowTexts(), QStringList{QStringLiteral("Bibliothek | nicht in der Bibliothek")});
    EXPECT_EQ(content->copies()->mark()->state(), MarkState::empty());
    EXPECT_NE(content->captureSection(), nullptr);
    EXPECT_NE(content->revealButton(), nullptr);

    // A key that is no library path has a rating but no usage.
    inspect({inspectorItem(QStringLiteral("../draussen.jpg"))});
    // Fetched again because the new recording has its own content view; the pointer from above
    // must not be used any longer.
    content = inspector.content();
    ASSERT_NE(content, nullptr);
    EXPECT_NE(content->ratingSection(), nullptr);
    EXPECT_NE(content->postPrep(), nullptr);
    // Rating and post preparation make do with the key as text. Usage needs a real library path,
    // and a key that leads out of the library with "../" is none.
    EXPECT_EQ(content->usage(), nullptr);
}

TEST_F(ImageInspectorTest, RevealShowsTheFileInTheFileManager)
{
    const QString file = libraryPhoto(a);
    // Built without the inspector around it, which shows that the content can reveal its file on
    // its own.
    ImageInspectorContent content(model->libraryPagesFaces(), &model->ratings(), &model->recordingUses(),
                                  &model->recordingCopies(), inspectorItem(a, file));
    content.revealButton()->click();
    // The folder is opened some time after the click, so the test waits until the replaced opener
    // has noted an address.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !opened.isEmpty(); }, kelvast::testing::defaultWaitMs));
    // The opener gets the folder that holds the file, not the file itself, and is called once.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(file).path())});
}

TEST_F(ImageInspectorTest, CopiesSentenceFollowsTheCount)
{
    struct Case {
        bool hasPath;
        std::optional<qint64> copies;
        QString sentence;
        bool alert;
    };
    // A missing path wins over the count: with 2 copies the sentence still says the recording is
    // not in the library. A count of 0 is treated like 1 and alerts, while an unknown count alerts
    // nobody, because nothing has been compared yet.
    const QList<Case> cases{
        {true, 2, QStringLiteral("Liegt 2× geprüft."), false},
        {true, 3, QStringLiteral("Liegt 3× geprüft."), false},
        {true, 1, QStringLiteral("Gibt es nur einmal."), true},
        {true, 0, QStringLiteral("Gibt es nur einmal."), true},
        {true, std::nullopt, QStringLiteral("Noch nicht verglichen."), false},
        {false, 2, QStringLiteral("Liegt noch nicht in der Bibliothek."), false},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(CopiesSection::sentence(one.hasPath, one.copies), one.sentence);
        EXPECT_EQ(CopiesSection::sentenceIsAlert(one.hasPath, one.copies), one.alert) << one.sentence.toStdString();
    }

    CopiesSection section(model->libraryPagesFaces().access, &model->recordingCopies(), inspectorItem(a),
                          inspectorPath(a));
    EXPECT_EQ(section.sentenceLabel()->text(), QStringLiteral("Noch nicht verglichen."));
    // The section stays the same object and follows the new count by itself, from "not compared"
    // to 2 copies.
    services->shield->setCopies(QHash<kelvast::RelativePath, qint64>{{inspectorPath(a), 2}});
    EXPECT_EQ(section.sentenceLabel()->text(), QStringLiteral("Liegt 2× geprüft."));
    EXPECT_EQ(labelColour(section.sentenceLabel()), Palette::ink());
    EXPECT_EQ(section.mark()->state(), MarkState::copies(2));
    // Falling from 2 to 1 has to change the colour with the sentence; text that kept the ink
    // colour would hide the warning.
    services->shield->setCopies(QHash<kelvast::RelativePath, qint64>{{inspectorPath(a), 1}});
    EXPECT_EQ(section.sentenceLabel()->text(), QStringLiteral("Gibt es nur einmal."));
    EXPECT_EQ(labelColour(section.sentenceLabel()), Palette::alert());
}

TEST_F(ImageInspectorTest, CopiesRowsTellEachPlace)
{
    // On a mounted drive the part after the user names the place, so
    // "/media/tester/SSD/Bibliothek" gives "SSD". A path under the home folder gives this
    // computer, and no path gives no name.
    EXPECT_EQ(CopiesSection::locationName(QStringLiteral("/media/tester/SSD/Bibliothek")), QStringLiteral("SSD"));
    EXPECT_EQ(CopiesSection::locationName(QStringLiteral("/home/tester/Bilder/Bibliothek")),
              QStringLiteral("Dieser Rechner"));
    EXPECT_EQ(CopiesSection::locationName(std::nullopt), std::nullopt);

    // The folder is created and its disk recorded before the library is pointed at it, so the
    // library row starts out as present.
    ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("Bibliothek"))));
    recordLibraryDisk(tempPath(QStringLiteral("Bibliothek")));
    services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
    CopiesSection section(model->libraryPagesFaces().access, &model->recordingCopies(), inspectorItem(a),
                          inspectorPath(a));
    // Before any comparison; signed out, no backup folder.
    EXPECT_EQ(section.rowTexts(), QStringList{QStringLiteral("Bibliothek | Dieser Rechner | geprüft da")});

    // This one fingerprint ties the places together. It is in the inventory and in the backup, so
    // the backup row is complete; the OneDrive set is empty, so that row says "fehlt".
    const kelvast::Fingerprint print(1234, QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA="));
    connectBackup(print, true, false);
    EXPECT_EQ(section.rowTexts(),
              (QStringList{QStringLiteral("Bibliothek | Dieser Rechner | geprüft da"),
                           QStringLiteral("Backup | SSD | geprüft da"), QStringLiteral("OneDrive | fehlt")}));
    EXPECT_EQ(section.rowStates(),
              (QList<kelvast::StationState>{kelvast::StationState::complete(), kelvast::StationState::complete(),
                                            kelvast::StationState::missing()}));
    saveGrab(&section, QStringLiteral("image-inspector-copies"), QSize(280, 160));

    services->shield->available = false;
    // Sent by hand, because the switch above does not announce its change. The row's text then
    // tells that the drive is away, while its state stays as last compared.
    emit services->shield->backupChanged();
    EXPECT_EQ(section.rowTexts().value(1), QStringLiteral("Backup | SSD | nicht angesteckt"));
    EXPECT_EQ(section.rowStates().value(1), kelvast::StationState::complete()) << "the last comparison's state stays";

    services->drive->setState(kelvast::OneDriveService::State::signedOut);
    EXPECT_EQ(section.rowTexts().size(), 2) << "signed out: no OneDrive row";
    // Without a backup folder the backup row goes away altogether, just as the OneDrive row did on
    // signing out. The library row alone remains.
    services->shield->setBackupFolder(std::nullopt);
    EXPECT_EQ(section.rowTexts(), QStringList{QStringLiteral("Bibliothek | Dieser Rechner | geprüft da")});

    // A recording that came after the last comparison: not compared anywhere.
    services->shield->available = true;
    connectBackup(print, true, true);
    CopiesSection newer(model->libraryPagesFaces().access, &model->recordingCopies(), inspectorItem(b),
                        inspectorPath(b));
    // The inventory lists a but not b, so there is no fingerprint to look for in the other places.
    // Both rows say "nicht verglichen" although both sets have contents, and neither claims that
    // the recording is missing.
    EXPECT_EQ(newer.rowTexts(),
              (QStringList{QStringLiteral("Bibliothek | Dieser Rechner | geprüft da"),
                           QStringLiteral("Backup | SSD | nicht verglichen"),
                           QStringLiteral("OneDrive | nicht verglichen")}));
    EXPECT_EQ(newer.rowStates().value(2), kelvast::StationState::offline());

    // A library on an external drive names that drive; this one is not plugged in.
    services->library->setFolder(QStringLiteral("/media/tester/Reise/Bibliothek"));
    EXPECT_EQ(section.rowTexts().value(0), QStringLiteral("Bibliothek | Reise | geprüft da"));
    // The new folder changes the drive's name in the row at once. That the drive is away is
    // noticed when refresh() looks for it, and the row switches to "nicht angesteckt" after that.
    services->library->refresh();
    EXPECT_EQ(model->library().state(), LibraryStore::State::offline);
    EXPECT_EQ(section.rowTexts().value(0), QStringLiteral("Bibliothek | Reise | nicht angesteckt"));
}

TEST_F(ImageInspectorTest, UsageListsAssignmentsThenCollectionsAndRoutes)
{
    const QString file = libraryPhoto(a);
    AssignmentSummary first;
    first.title = QStringLiteral("Reel Gipfel");
    first.status = kelvast::tasks::AssignmentStatus::planned;
    first.material = {inspectorPath(a)};
    first.due = QDateTime(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());
    // Starts as a copy and so keeps the same material. Title, status and due date are then set
    // apart, which gives recording a two assignments.
    AssignmentSummary second = first;
    second.title = QStringLiteral("Blog Hütte");
    second.status = kelvast::tasks::AssignmentStatus::review;
    second.due = QDateTime(QDate(2026, 6, 8), QTime(12, 0), QTimeZone::utc());
    AssignmentSummary other = first;
    other.title = QStringLiteral("Anderes");
    // Uses b alone, so this assignment must not turn up among the rows for a.
    other.material = {inspectorPath(b)};
    services->assignments->setAssignments({first, second, other});
    const kelvast::LogicalFolder best = model->folders().create(QStringLiteral("Beste Gipfel"), std::nullopt);
    model->folders().add({a}, best.id);

    {
        // Recording c is in no assignment and no collection. The section then shows a hint in
        // place of rows, and the hint is gone as soon as there are rows.
        UsageSection unused(model->libraryPagesFaces(), &model->recordingUses(), inspectorPath(c));
        EXPECT_TRUE(unused.rows().isEmpty());
        ASSERT_NE(unused.hint(), nullptr);
        EXPECT_EQ(unused.hint()->text(), QStringLiteral("Noch in keiner Sammlung und keinem Auftrag."));
    }

    const MediaItem item = inspectorItem(a, file);
    ImageInspector inspector(model->libraryPagesFaces(), &model->ratings(), &model->recordingUses(),
                             &model->recordingCopies());
    inspector.resize(300, 900);
    inspector.show();
    // Shown through the viewer and not through the selection, so that the click further down has a
    // viewer to close.
    model->windowState().setViewer(ViewerState{{item}, 0});
    ASSERT_NE(inspector.content(), nullptr);
    UsageSection* usage = inspector.content()->usage();
    ASSERT_NE(usage, nullptr);
    EXPECT_EQ(usage->hint(), nullptr);
    // Assignments stand before collections, here the one due on 1 June before the one due on 8
    // June. An assignment's second part is its status, a collection's the word "Sammlung".
    EXPECT_EQ(usage->rowTexts(),
              (QStringList{QStringLiteral("Reel Gipfel | Geplant"), QStringLiteral("Blog Hütte | Zur Abnahme"),
                           QStringLiteral("Beste Gipfel | Sammlung")}));
    EXPECT_EQ(usage->rows().value(0)->symbol(), QStringLiteral("rectangle.3.group"));
    EXPECT_EQ(usage->rows().value(2)->symbol(), QStringLiteral("rectangle.stack"));

    // The click closes the viewer, which takes the inspector elsewhere, and
    // asks for the assignment's page.
    const QUuid firstID = services->assignments->entriesUsing(inspectorPath(a)).value(0).assignment.id;
    // After this click the old section must not be used any more: closing the viewer leaves
    // nothing inspected, and its content goes away.
    QTest::mouseClick(usage->rows().value(0), Qt::LeftButton);
    EXPECT_EQ(model->windowState().viewer(), std::nullopt);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(firstID));
    QCoreApplication::processEvents();

    // Brings the recording back, this time by selection. The section is fetched again, because the
    // earlier one belonged to the closed content.
    inspect({item});
    usage = inspector.content()->usage();
    QTest::mouseClick(usage->rows().value(2), Qt::LeftButton);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::logicalFolder(best.id));

    // Leaving the collection removes its row.
    model->folders().remove({a}, best.id);
    // Read through the same pointer as before the removal, so the section has to update itself.
    // The two rows left are the assignments.
    EXPECT_EQ(usage->rowTexts().size(), 2);
}

TEST_F(ImageInspectorTest, MinutesSecondsRoundHalvesAwayFromZero)
{
    struct Case {
        double seconds;
        std::optional<QString> text;
    };
    // Rounding comes before the split into minutes: 83.5 becomes 84 and thus 1:24, and 59.5
    // becomes 60 and thus 1:00, not 0:60. Hours are not split off, so 3600 reads 60:00. Values
    // that are not finite or far too large have no text.
    const QList<Case> cases{
        {83.5, QStringLiteral("1:24")},
        {0.4, QStringLiteral("0:00")},
        {7, QStringLiteral("0:07")},
        {59.5, QStringLiteral("1:00")},
        {3600, QStringLiteral("60:00")},
        {std::nan(""), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
    };
    for (const Case& one : cases)
        EXPECT_EQ(PostPrepSection::minutesSeconds(one.seconds), one.text) << one.seconds;
}

TEST_F(ImageInspectorTest, PostPrepShowsCoverRowsAndCropChips)
{
    libraryPhoto(a);
    // The video flag decides what the section offers: a search for a cover here, crop proposals
    // for the photo further down.
    PostPrepSection video(&model->postPrep(), &model->library(), inspectorItem(c, {}, true));
    EXPECT_EQ(video.actionButton()->text(), QStringLiteral("Cover suchen"));
    ASSERT_NE(video.hint(), nullptr);
    EXPECT_EQ(video.hint()->text(), QStringLiteral("Noch kein Cover-Vorschlag."));
    // The first number is the cover's second and the next the opening's: 83.5 is shown as "bei
    // 1:24" and 0.4 as "ab 0:00".
    services->posting->covers.insert(c, kelvast::CoverSuggestion{c, 83.5, 0.4, 120});
    emit services->posting->coversChanged();
    EXPECT_EQ(video.hint(), nullptr);
    EXPECT_EQ(video.rowTexts(),
              (QStringList{QStringLiteral("Cover | bei 1:24"), QStringLiteral("Einstieg | ab 0:00")}));
    // A suggestion is there, but neither of its seconds can be written as minutes and seconds.
    // Both rows are dropped, so nothing like "nan" gets onto the screen.
    services->posting->covers.insert(c, kelvast::CoverSuggestion{c, std::nan(""), 1e300, 120});
    emit services->posting->coversChanged();
    EXPECT_TRUE(video.rowTexts().isEmpty()) << "rows whose second cannot be written are left out";

    PostPrepSection photo(&model->postPrep(), &model->library(), inspectorItem(a));
    EXPECT_EQ(photo.actionButton()->text(), QStringLiteral("Ausschnitte vorschlagen"));
    EXPECT_EQ(photo.hint()->text(), QStringLiteral("Noch keine Ausschnitte vorgeschlagen."));
    kelvast::CropProposal proposal;
    proposal.file = a;
    proposal.subject = kelvast::UnitRect{0.4, 0.1, 0.5, 0.5};
    // The flag at the end of a crop decides how its chip looks. True gives the green tint and the
    // tooltip that the subject lies inside; false gives the plain fill, muted text and the tooltip
    // that the subject is cut.
    proposal.crops = {kelvast::CropSuggestion{QStringLiteral("4:5"), kelvast::UnitRect{0.2, 0, 0.7, 1}, true},
                      kelvast::CropSuggestion{QStringLiteral("9:16"), kelvast::UnitRect{0, 0, 0.4, 1}, false}};
    services->posting->proposals.insert(a, proposal);
    emit services->posting->proposalsChanged();
    const QList<CropChip*> chips = photo.chips();
    // Chips are compared by position below, in the order of the proposal's crops, so their count
    // has to be right first.
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->text(), QStringLiteral("4:5"));
    EXPECT_EQ(chips[0]->toolTip(), QStringLiteral("Motiv liegt im Ausschnitt"));
    EXPECT_EQ(chips[0]->fill(), Palette::withOpacity(Palette::ok(), 0.12));
    EXPECT_EQ(chips[1]->text(), QStringLiteral("9:16"));
    EXPECT_EQ(chips[1]->toolTip(), QStringLiteral("Motiv wird angeschnitten"));
    EXPECT_EQ(chips[1]->fill(), Palette::rule());
    EXPECT_EQ(chips[1]->textColour(), Palette::inkMuted());
    ASSERT_NE(photo.note(), nullptr);
    EXPECT_EQ(photo.note()->text(), QStringLiteral("Die Rahmen auf dem Vorschaubild sind nur Vorschläge."));
    EXPECT_EQ(photo.hint(), nullptr);
}

TEST_F(ImageInspectorTest, PostPrepButtonStartsOnlyForThisRecordingWhileIdle)
{
    const QString file = libraryPhoto(a);
    const QString folder = tempPath(QStringLiteral("Bibliothek"));
    // Parent of both sections, which it deletes at the end. It also has to be shown, since a child
    // of a hidden window is not visible and the checks of the spinner depend on that.
    QWidget host;
    auto* photo = new PostPrepSection(&model->postPrep(), &model->library(), inspectorItem(a, file), &host);
    // Given the address of a file that is never written, while the photo's file exists. This
    // difference decides below which of the two searches starts.
    auto* video = new PostPrepSection(&model->postPrep(), &model->library(),
                                      inspectorItem(c, folder + QStringLiteral("/") + c, true), &host);
    host.show();
    EXPECT_TRUE(photo->actionButton()->isEnabled());
    EXPECT_FALSE(photo->spinner()->isVisible());

    // The prefix marks a crop search. The photo's section has to find its own key behind it, and
    // the video's section must not react.
    services->posting->setBusy({QStringLiteral("crop:") + a});
    EXPECT_FALSE(photo->actionButton()->isEnabled());
    EXPECT_TRUE(photo->spinner()->isVisible());
    EXPECT_TRUE(video->actionButton()->isEnabled()) << "another recording's search leaves this button alone";
    // Replaces the set, so one signal frees the photo's button and blocks the video's, whose
    // search stands under the bare key.
    services->posting->setBusy({c});
    EXPECT_TRUE(photo->actionButton()->isEnabled());
    EXPECT_FALSE(video->actionButton()->isEnabled());
    // Both buttons have to be enabled again, because click() on a disabled button does nothing.
    services->posting->setBusy({});

    // The photo's file is there: its crop search starts, without waiting.
    photo->actionButton()->click();
    EXPECT_TRUE(services->posting->cropSearches.isEmpty()) << "handed over on the next turn";
    QCoreApplication::processEvents();
    // A single entry with item and folder: the click led to exactly one request, made for the
    // library's folder.
    EXPECT_EQ(services->posting->cropSearches, QStringList{a + QStringLiteral(" in ") + folder});
    // The video's file is gone: nothing starts.
    video->actionButton()->click();
    // The start is handed over in a later turn, so the empty list below says something only after
    // the events have been processed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(services->posting->coverSearches.isEmpty());
    // The direct call tells the reason, which the button cannot show here: the file is gone.
    EXPECT_EQ(PostPrepStart::start(model->postPrep(), folder, inspectorItem(c, folder + QStringLiteral("/") + c, true)),
              PostPrepStart::Outcome::fileGone);

    // Without a library folder the button is off and a start does nothing.
    services->library->setFolder(std::nullopt);
    EXPECT_FALSE(photo->actionButton()->isEnabled());
    // Calls start() itself, because a click would already stop at the disabled button. The one
    // search counted afterwards is the photo's from before.
    photo->start();
    QCoreApplication::processEvents();
    EXPECT_EQ(services->posting->cropSearches.size(), 1);
}

} // namespace quorvel::testing
