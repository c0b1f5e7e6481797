// Reels in a running model over a library in a temporary folder: the real
// personal assignment store (whose updates a test can make fail) and brand
// store, with the clipboard, the Edits bridge, the Edits application, the
// file manager and the clock answered by the test. The hand-off and its five
// sentences, the hand-off from a reminder, marking a reel as posted and its
// undo, and the reel sheet with its states, keys, saving and pictures.

#include "Quorvel/PostEditor/ReelSheet.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/ZonedDateTimeEdit.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/KelvastApp/PostSheets.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/PostEditor/PostEditor.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostEditor/PostEditorTabs.h"
#include "Quorvel/PostViews/PostGridView.h"
#include "Quorvel/PostViews/PostMarks.h"
#include "Quorvel/PostViews/PostPlanList.h"
#include "Quorvel/PostViews/PostWeekView.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "platform/Notifications.h"
#include "tasks/ReelPlan.h"
#include "team/TeamMetadataStore.h"
#include "testsupport/TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QTest>
#include <QThread>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_reelsheettest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::ExportRef;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;

/// The real assignment service; its next updates can be made to fail.
class ReelTestAssignments : public AssignmentService {
public:
    // Counts every call before deciding its outcome, so a refused update shows up in the counter
    // too. A refusal hands back an already finished future that carries a conflict error. The real
    // service is not reached, which is why the stored assignment keeps its old values.
    QFuture<Assignment> update(QUuid id, Change change) override
    {
        ++updates;
        if (failUpdates > 0) {
            --failUpdates;
            // The promise has to be started before the exception is set and finished afterwards. A
            // promise destroyed unfinished would cancel its future, and the caller would see a
            // cancellation, not the conflict.
            QPromise<Assignment> promise;
            promise.start();
            promise.setException(kelvast::team::TeamStoreError::conflict(QStringLiteral("auftrag.json")));
            promise.finish();
            return promise.future();
        }
        return AssignmentService::update(id, std::move(change));
    }
    int updates = 0;
    // A countdown, not a switch: 1 refuses just the next update, and the one after it goes through
    // to the real service again.
    int failUpdates = 0;
};

// The factory the model is built from. It swaps in a volume monitor, a ready library and the
// countable assignment service; whatever else the model asks for comes from the base class.
class ReelTestServices : public AppServices {
public:
    QString libraryFolder;
    // Borrowed. It is null until makeAssignments() has run, and the object belongs to whoever
    // received the unique_ptr, so use it only while the model lives.
    ReelTestAssignments* assignments = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<ReadyLibrary>();
        // The folder is read when the store is made, so libraryFolder has to be set before the
        // model asks for its library.
        made->ready(libraryFolder, 1);
        return made;
    }
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<ReelTestAssignments>();
        assignments = made.get();
        return made;
    }
};

/// Counts the requests for notification permission.
class ReelPermissionNotifier : public Notifier {
public:
    // The base class gets a real platform object. Just the permission request is replaced, so a
    // test run puts no system question on the screen through this notifier.
    ReelPermissionNotifier() : Notifier(std::make_unique<kelvast::platform::Notifications>()) {}
    void requestPermission() override { ++asked; }
    int asked = 0;
};

} // namespace detail_reelsheettest

using namespace detail_reelsheettest;

// Gives each test a fresh model with one brand and a desk that records what it is asked. A test
// sets the answers (bridgeAnswer, editsApp, probeAnswer, now) and afterwards reads the records
// (clipboard, imports, launches, revealed, probes).
class ReelTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        libraryFolder = tempPath(QStringLiteral("Bibliothek"));
        exportsFolder = tempPath(QStringLiteral("Exporte"));
        ASSERT_TRUE(QDir().mkpath(libraryFolder + QStringLiteral("/Reels")));
        ASSERT_TRUE(QDir().mkpath(exportsFolder));
        // The watched folder, the library folder and the shared notifier are all in place before
        // the model is constructed, so nothing it reads while starting up can miss them.
        defaults().setArray(ExportWatchStore::foldersKey(), {exportsFolder});
        services.libraryFolder = libraryFolder;
        Notifier::setShared(&notifier);
        model = std::make_unique<AppModel>(&services);
        // Marking and saving push their steps onto this stack, which lets the tests count and undo
        // them.
        model->setUndoManager(&undo);
        fakeDesk();
        ASSERT_EQ(futureError(model->brands().reload()), std::nullopt);
        brandID = makeBrand(QStringLiteral("Studio am See"), QStringLiteral("studio.see"));
    }
    void TearDown() override
    {
        // The model goes first, while the services, the notifier and the undo stack it was given
        // still exist. The shared notifier is cleared next because it points at a member of this
        // fixture.
        model.reset();
        Notifier::setShared(nullptr);
        // A write still under way could bring a file back after its removal, so the pending writes
        // are waited for first.
        SupportFile::waitForWrites();
        // The export ledger lies in the run's support folder: the next test
        // of this program starts without this one's exports.
        QFile::remove(ExportWatchStore::ledgerFile());
        QFile::remove(ExportWatchStore::seenFile());
        AppCoreTest::TearDown();
    }

    /// Everything the hand-off reaches on the desktop, answered here.
    void fakeDesk()
    {
        ReelActions::Desk& desk = model->reels().desk;
        desk.copyText = [this](const QString& text) { clipboard = text; };
        // Records a call as "file|file / title". A text in bridgeAnswer means that the bridge took
        // the video; nullopt sends the hand-off on to the application lookup. The future is
        // already finished when it is returned.
        desk.importToEdits = [this](const QStringList& files, const QString& title) {
            imports << files.join(QLatin1Char('|')) + QStringLiteral(" / ") + title;
            return QtFuture::makeReadyFuture(bridgeAnswer);
        };
        // The lambdas read the fixture's members when they are called, so a test may change an
        // answer even after a sheet has been opened.
        desk.findEdits = [this] { return editsApp; };
        desk.openWith = [this](const QString& app, const QStringList& files) {
            launches << app + QStringLiteral(" ") + files.join(QLatin1Char('|'));
            return true;
        };
        desk.reveal = [this](const QStringList& paths) {
            revealed << paths;
            return QtFuture::makeReadyFuture(kelvast::platform::FileReveal::Route::fileManager);
        };
        desk.videoDuration = [this](const QString& path) {
            probes << path;
            // Noted inside the call itself, since this is the one place that can tell which thread
            // the reader was started on.
            probedOffGui = QThread::currentThread() != qApp->thread();
            return probeAnswer;
        };
        desk.now = [this] { return now; };
    }

    // Works in two steps: the brand is created with its name, then updated with the handle and the
    // zone. Without a handle none is set, which the header test needs; without a zone the brand's
    // zone stays empty. The id is read once futureError() has returned.
    QUuid makeBrand(const QString& name, const std::optional<QString>& handle,
                    const std::optional<QString>& zone = std::nullopt)
    {
        QFuture<std::optional<kelvast::tasks::BrandProfile>> made = model->brands().createBrand(name);
        EXPECT_EQ(futureError(made), std::nullopt);
        const QUuid id = made.result()->id;
        EXPECT_EQ(futureError(model->brands().updateBrand(id,
                                                          [handle, zone](kelvast::tasks::BrandProfile& b) {
                                                              if (handle)
                                                                  b.setHandle(*handle,
                                                                              kelvast::tasks::Platform::instagram);
                                                              b.timeZoneID = zone;
                                                          })),
                  std::nullopt);
        return id;
    }

    /// A video in the library ("Reels/<name>") with a few bytes in it.
    ExportRef libraryVideo(const QString& name)
    {
        // Opening for writing replaces an earlier file of that name, so calling this again brings
        // a deleted video back. The reference stays equal, because its path and its hash are both
        // built from the name.
        QFile file(libraryFolder + QStringLiteral("/Reels/") + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("video");
        return ExportRef{QStringLiteral("library"), *kelvast::RelativePath::make(QStringLiteral("Reels/") + name),
                         QStringLiteral("hash-") + name};
    }
    /// A video in the watched export folder, in the ledger with its length.
    ExportRef ledgerVideo(const QString& name, std::optional<double> seconds, const QString& source = {})
    {
        const QString path = exportsFolder + QStringLiteral("/") + name;
        // Without a source the file holds a few bytes that are no real video, which is enough as
        // long as the length comes from the ledger or the faked reader. With a source a real file
        // is copied; QFile::copy does not overwrite, so the name must be new.
        if (source.isEmpty()) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("video");
        } else {
            EXPECT_TRUE(QFile::copy(source, path));
        }
        ExportWatchStore::ExportFacts facts;
        facts.digest = QStringLiteral("digest-") + name;
        // nullopt leaves the length open in the ledger, which is how a test forces the sheet to
        // read the file.
        facts.duration = seconds;
        model->exportWatch().record(path, facts, std::nullopt, std::nullopt);
        // The recorded reference is looked up by its digest. As the digest is derived from the
        // name, two videos in one test need different names to be told apart.
        for (const kelvast::tasks::ExportLedger::Entry& entry : model->exportWatch().ledger().entries)
            if (entry.ref.contentHash == *facts.digest)
                return entry.ref;
        ADD_FAILURE() << "not in the ledger: " << name.toStdString();
        return {};
    }

    // Builds the reel in memory without storing it, which is enough for handOffReel() because that
    // takes the assignment itself. The change runs last and can therefore override every default
    // set here, even the format.
    Assignment plannedReel(const QString& title, const QList<ExportRef>& videos,
                           std::function<void(Assignment&)> change = {})
    {
        Assignment reel(QUuid::createUuid(), title, AssignmentFormat::reel,
                        QDateTime::currentDateTimeUtc().addDays(-3));
        reel.platform = kelvast::tasks::Platform::instagram;
        reel.status = AssignmentStatus::planned;
        reel.brandID = brandID;
        reel.caption = QStringLiteral("Abendlicht am Steg #see");
        // 18:30 UTC, 35 minutes before the fixture's clock of 19:05, so the planned time has
        // already passed on the desk's clock.
        reel.postAt = QDateTime(QDate(2026, 5, 4), QTime(18, 30), QTimeZone::utc());
        // An empty list adds no page at all, the state of a reel that has no video yet. Several
        // videos share one page, which the sheet reports as a problem.
        if (!videos.isEmpty()) {
            QList<PostItem> items;
            for (const ExportRef& ref : videos)
                items.append(PostItem{ref, {}});
            reel.postPages.append(PostPage(items, PostLayoutKind::fill));
        }
        if (change)
            change(reel);
        return reel;
    }
    // Stores the reel in the solo scope and returns the copy made beforehand. That copy does not
    // follow later changes; use storedReel() for the current state.
    Assignment addReel(const QString& title, const QList<ExportRef>& videos,
                       std::function<void(Assignment&)> change = {})
    {
        Assignment reel = plannedReel(title, videos, std::move(change));
        EXPECT_EQ(futureError(model->assignments().create(reel, AssignmentScope::solo())), std::nullopt);
        return reel;
    }
    // Asks the store anew on each call and gives nullopt for an unknown id. Tests that dereference
    // the result at once rely on the reel still being there.
    std::optional<Assignment> storedReel(const QUuid& id) const
    {
        const std::optional<AssignmentEntry> entry = model->assignments().entry(id);
        return entry ? std::optional<Assignment>(entry->assignment) : std::nullopt;
    }
    QString handOff(const Assignment& reel)
    {
        QFuture<QString> sentence = model->reels().handOffReel(reel);
        EXPECT_TRUE(waitFor([&] { return sentence.isFinished(); }));
        // A future can finish without a result, for instance after an error, and asking it for one
        // would then be wrong. The empty text makes the comparison in the test fail instead.
        return sentence.resultCount() > 0 ? sentence.result() : QString();
    }

    // Waits until the sheet is the active window, since the focus checks and the key presses
    // depend on it. The sheet holds pointers into the model, so it must be gone before TearDown()
    // destroys the model; as a local of the test it is.
    std::unique_ptr<ReelSheet> openSheet(const QUuid& id)
    {
        auto sheet =
            std::make_unique<ReelSheet>(model->contentPlanFaces(), &model->brands(), &model->postExports(), id);
        sheet->show();
        sheet->activateWindow();
        EXPECT_TRUE(waitFor([&] { return sheet->isVisible() && QApplication::activeWindow() == sheet.get(); }));
        return sheet;
    }
    // The kind of a button is told by its class. A widget cannot change its class, so a different
    // answer later in a test means that the sheet now returns another button.
    static bool isPrimary(QAbstractButton* button) { return qobject_cast<PrimaryButton*>(button) != nullptr; }
    static QStringList lineTexts(const QList<QLabel*>& labels)
    {
        QStringList texts;
        for (const QLabel* label : labels)
            texts << label->text();
        return texts;
    }

    // The services, the notifier and the undo stack are declared before the model, so they outlive
    // it even if TearDown() is not reached.
    ReelTestServices services;
    ReelPermissionNotifier notifier;
    QUndoStack undo;
    QString libraryFolder;
    QString exportsFolder;
    std::unique_ptr<AppModel> model;
    QUuid brandID;

    // A text that no hand-off writes. Finding it unchanged proves that nothing was copied, which
    // an empty start value could not tell apart from an empty copy.
    QString clipboard = QStringLiteral("(unberührt)");
    std::optional<QString> bridgeAnswer;
    std::optional<QString> editsApp;
    QStringList imports;
    QStringList launches;
    QList<QStringList> revealed;
    QStringList probes;
    bool probedOffGui = false;
    std::optional<double> probeAnswer;
    // The fixed time of the desk. A reel marked as posted must carry exactly this moment, so the
    // tests can compare for equality.
    QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(19, 5), QTimeZone::utc());
};

// --- The hand-off --------------------------------------------------------------------

TEST_F(ReelTest, TheHandOffCopiesTheTextFirstAndAnswersWithOneOfItsSentences)
{
    // Spelled as UTF-8 bytes, so the expected mark in front of the place does not depend on the
    // encoding of the source file.
    const QString pin = QString::fromUtf8("\xF0\x9F\x93\x8D");
    const ExportRef clip = libraryVideo(QStringLiteral("clip.mp4"));
    const QString clipFile = libraryFolder + QStringLiteral("/Reels/clip.mp4");
    const QString revealSentence =
        QStringLiteral("Edits ist nicht installiert. Das Video liegt im Dateimanager, der Text ist kopiert.");
    // One row holds the input (caption, place, file, the answers of the bridge and the lookup) and
    // the whole expected outcome: copied text, sentence, and the number of reveals and launches.
    struct Case {
        const char* name;
        QString caption;
        std::optional<QString> place;
        bool withVideo;
        bool deleteVideo;
        std::optional<QString> bridge;
        std::optional<QString> app;
        QString text;
        QString sentence;
        int reveals;
        int launches;
    };
    // The text is the trimmed caption, then a blank line, then the mark and the trimmed place; an
    // empty part drops out together with its blank line. "Abendlicht #see " with "Steg" becomes
    // "Abendlicht #see", a blank line and the place, while a caption of two blanks leaves just the
    // place. In every row the text is copied, even where no video can be handed over.
    const QList<Case> cases{
        {"empty caption with a place",
         QStringLiteral("  "),
         QStringLiteral(" Seehütte "),
         true,
         false,
         {},
         {},
         pin + QStringLiteral(" Seehütte"),
         revealSentence,
         1,
         0},
        {"caption ending in a hashtag and a blank",
         QStringLiteral("Abendlicht #see "),
         QStringLiteral("Steg"),
         true,
         false,
         {},
         {},
         QStringLiteral("Abendlicht #see\n\n") + pin + QStringLiteral(" Steg"),
         revealSentence,
         1,
         0},
        {"a place of blanks",
         QStringLiteral("\nAbendlicht\n"),
         QStringLiteral("   "),
         true,
         false,
         {},
         {},
         QStringLiteral("Abendlicht"),
         revealSentence,
         1,
         0},
        {"no pages",
         QStringLiteral("Ohne Video"),
         {},
         false,
         false,
         {},
         {},
         QStringLiteral("Ohne Video"),
         QStringLiteral("Der Reel hat noch keine Videodatei."),
         0,
         0},
        {"a deleted video",
         QStringLiteral("Weg"),
         {},
         true,
         true,
         {},
         {},
         QStringLiteral("Weg"),
         QStringLiteral("„clip.mp4“ ist nicht mehr da. Der Text ist kopiert."),
         0,
         0},
        {"the bridge takes it",
         QStringLiteral("Brücke"),
         {},
         true,
         false,
         QStringLiteral("Importiert."),
         {},
         QStringLiteral("Brücke"),
         QStringLiteral("Edits hat das Video übernommen. Der Text ist kopiert."),
         0,
         0},
        {"the application is found",
         QStringLiteral("App"),
         {},
         true,
         false,
         {},
         QStringLiteral("/opt/edits/Edits"),
         QStringLiteral("App"),
         QStringLiteral("Edits ist offen. Der Text ist kopiert, wähl den Song und poste."),
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each round, because the row with the deleted video removes the file and
        // the rows after it need it again.
        libraryVideo(QStringLiteral("clip.mp4"));
        if (c.deleteVideo) {
            ASSERT_TRUE(QFile::remove(clipFile));
        }
        // The records live in the fixture and would otherwise carry over from one row to the next.
        clipboard = QStringLiteral("(unberührt)");
        imports.clear();
        launches.clear();
        revealed.clear();
        bridgeAnswer = c.bridge;
        editsApp = c.app;
        const Assignment reel = plannedReel(
            QStringLiteral("Steg"), c.withVideo ? QList<ExportRef>{clip} : QList<ExportRef>{}, [&c](Assignment& r) {
                r.caption = c.caption;
                if (c.place) {
                    // The options are optional and empty by default, so they have to be created
                    // before the place can be set. Rows without a place leave them empty and cover
                    // that path as well.
                    r.postOptions = kelvast::tasks::PostOptions();
                    r.postOptions->place = *c.place;
                }
            });
        EXPECT_EQ(handOff(reel), c.sentence);
        EXPECT_EQ(clipboard, c.text);
        // The bridge is asked first whenever the file exists, even if the video ends up elsewhere.
        // With "/opt/edits/Edits" found there is one import attempt and then one launch; without a
        // page or a file the hand-off stops before the bridge.
        const bool reachesBridge = c.withVideo && !c.deleteVideo;
        EXPECT_EQ(imports, reachesBridge ? QStringList{clipFile + QStringLiteral(" / Steg")} : QStringList{});
        // An assertion, not an expectation: first() on an empty list would crash the program, so a
        // wrong count has to end the test here.
        ASSERT_EQ(revealed.size(), c.reveals);
        if (c.reveals) {
            EXPECT_EQ(revealed.first(), QStringList{clipFile});
        }
        ASSERT_EQ(launches.size(), c.launches);
        if (c.launches) {
            EXPECT_EQ(launches.first(), *c.app + QStringLiteral(" ") + clipFile);
        }
    }
}

TEST_F(ReelTest, OnThisComputerTheRealBridgeAndLookupLeadToTheFileManager)
{
    // The Edits bridge and the application lookup as they run here: Edits
    // has no version for this platform.
    model->reels().desk.importToEdits = {};
    model->reels().desk.findEdits = {};
    const Assignment reel = plannedReel(QStringLiteral("Steg"), {libraryVideo(QStringLiteral("clip.mp4"))});
    EXPECT_EQ(handOff(reel),
              QStringLiteral("Edits ist nicht installiert. Das Video liegt im Dateimanager, der Text ist kopiert."));
    // Revealing is still answered by the fixture, so this test opens no window of a real file
    // manager.
    EXPECT_EQ(revealed, QList<QStringList>{{libraryFolder + QStringLiteral("/Reels/clip.mp4")}});
    EXPECT_TRUE(launches.isEmpty());
    EXPECT_EQ(clipboard, QStringLiteral("Abendlicht am Steg #see"));
}

TEST_F(ReelTest, TheHandOffByIdShowsItsSentenceAsAToastAndIsSilentForAGoneReel)
{
    const Assignment deleted = addReel(QStringLiteral("Gelöscht"), {});
    ASSERT_EQ(futureError(model->assignments().delete_(deleted.id)), std::nullopt);
    // Two ways of being gone: an id that was stored and then deleted, and one that never existed.
    // Neither may show a toast or touch the clipboard.
    for (const QUuid& id : {deleted.id, QUuid::createUuid()}) {
        QFuture<void> unknown = model->reels().sendReelToEdits(id);
        ASSERT_TRUE(waitFor([&] { return unknown.isFinished(); }));
        EXPECT_EQ(model->windowState().toast(), std::nullopt);
        EXPECT_EQ(clipboard, QStringLiteral("(unberührt)"));
    }

    // A reel without a video gets its sentence before the bridge is asked, so the toast can be
    // tested without setting any answers.
    const Assignment reel = addReel(QStringLiteral("Steg"), {});
    QFuture<void> sent = model->reels().sendReelToEdits(reel.id);
    ASSERT_TRUE(waitFor([&] { return sent.isFinished(); }));
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Der Reel hat noch keine Videodatei."));
    EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("film"));
    // The hand-off leaves nothing to take back: the toast offers no undo and the stack stays
    // empty.
    EXPECT_FALSE(model->windowState().toast()->canUndo);
    EXPECT_EQ(undo.count(), 0);
}

// --- Marking as posted -------------------------------------------------------------

TEST_F(ReelTest, MarkingAnIdeaPostsItAndItsUndoRestoresTheStatusWithoutARedo)
{
    const Assignment reel = addReel(QStringLiteral("Steg"), {}, [](Assignment& r) {
        r.status = AssignmentStatus::idea;
        r.postedAt = std::nullopt;
    });
    // Taken as a baseline, so the test does not depend on how many entries creating the reel has
    // written.
    const qsizetype activityBefore = storedReel(reel.id)->activity.size();
    QFuture<bool> marked = model->reels().markReelVisible(reel.id);
    ASSERT_TRUE(waitFor([&] { return marked.isFinished(); }));
    EXPECT_TRUE(marked.result());
    const Assignment posted = *storedReel(reel.id);
    EXPECT_EQ(posted.status, AssignmentStatus::posted);
    EXPECT_EQ(posted.postedAt, now);
    // Going from idea straight to posted records the skipped step as well: first "Fertig", then
    // "Gepostet". With n entries before there are n + 2 now, and the new ones sit at n and n + 1.
    ASSERT_EQ(posted.activity.size(), activityBefore + 2);
    EXPECT_EQ(posted.activity.at(activityBefore).what, QStringLiteral("Stand: Fertig"));
    EXPECT_EQ(posted.activity.at(activityBefore + 1).what, QStringLiteral("Stand: Gepostet"));
    EXPECT_EQ(posted.activity.last().at, now);
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("„Steg“ ist sichtbar."));
    EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("checkmark"));
    EXPECT_TRUE(model->windowState().toast()->canUndo);
    // Kept for the comparison at the end: undoing must leave this toast as it is and show none of
    // its own.
    const std::optional<Toast> markToast = model->windowState().toast();
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Als gepostet markieren"));

    const int updatesBefore = services.assignments->updates;
    undo.undo();
    // The undo writes through the store asynchronously, so the stored status is waited for and not
    // read directly after undo().
    ASSERT_TRUE(waitFor([&] { return storedReel(reel.id)->status == AssignmentStatus::idea; }));
    const Assignment restored = *storedReel(reel.id);
    EXPECT_EQ(restored.postedAt, std::nullopt);
    // The undo puts back the status and the posting date but does not rewind the activity. Both
    // entries from the marking stay, so the size remains n + 2.
    EXPECT_EQ(restored.activity.size(), posted.activity.size());
    EXPECT_EQ(services.assignments->updates, updatesBefore + 1);
    // The step leaves the stack once it is undone: there is nothing to redo and nothing more to
    // undo.
    EXPECT_FALSE(undo.canRedo());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(model->windowState().toast(), markToast);
}

TEST_F(ReelTest, MarkingAPostedReelOrOneThatFailsToStore)
{
    const Assignment done = addReel(QStringLiteral("Schon online"), {}, [](Assignment& r) {
        r.status = AssignmentStatus::posted;
        r.postedAt = QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc());
    });
    const int updatesBefore = services.assignments->updates;
    QFuture<bool> again = model->reels().markReelVisible(done.id);
    ASSERT_TRUE(waitFor([&] { return again.isFinished(); }));
    EXPECT_FALSE(again.result());
    EXPECT_EQ(model->windowState().toast(), std::nullopt);
    // As refused updates are counted too, an equal counter shows that no write was even tried. A
    // reel that is already posted is therefore no error: the answer is false, without a toast.
    EXPECT_EQ(services.assignments->updates, updatesBefore);
    QFuture<bool> unknown = model->reels().markReelVisible(QUuid::createUuid());
    ASSERT_TRUE(waitFor([&] { return unknown.isFinished(); }));
    EXPECT_FALSE(unknown.result());
    EXPECT_EQ(model->windowState().toast(), std::nullopt);

    const Assignment reel = addReel(QStringLiteral("Steg"), {});
    // Set after addReel() and directly before the marking, so that the one refusal hits the
    // marking and nothing else.
    services.assignments->failUpdates = 1;
    QFuture<bool> failed = model->reels().markReelVisible(reel.id);
    ASSERT_TRUE(waitFor([&] { return failed.isFinished(); }));
    EXPECT_FALSE(failed.result());
    EXPECT_EQ(storedReel(reel.id)->status, AssignmentStatus::planned);
    // Both assertions guard the dereferences that follow. The toast must repeat the store's own
    // message word for word, so the user learns the actual reason.
    ASSERT_TRUE(model->assignments().message());
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, *model->assignments().message());
    EXPECT_FALSE(model->windowState().toast()->text.isEmpty());
    EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("exclamationmark.circle"));
    EXPECT_FALSE(model->windowState().toast()->canUndo);
    // A marking that was not stored must not leave an undo step, or undoing it would change a reel
    // that was never marked.
    EXPECT_EQ(undo.count(), 0);
}

// --- The sheet ----------------------------------------------------------------------

TEST_F(ReelTest, AnOpenReelShowsItsVideoTimeTextAndChecks)
{
    const QUuid zoned =
        makeBrand(QStringLiteral("Nordlicht"), QStringLiteral("nordlicht"), QStringLiteral("America/New_York"));
    const Assignment reel = addReel(QStringLiteral("Abend am Steg"), {ledgerVideo(QStringLiteral("steg.mp4"), 42.4)},
                                    [zoned](Assignment& r) { r.brandID = zoned; });
    auto sheet = openSheet(reel.id);
    ASSERT_TRUE(sheet->showsReel());
    EXPECT_EQ(sheet->content()->isVisible(), true);
    EXPECT_GE(sheet->minimumWidth(), 780);
    EXPECT_GE(sheet->minimumHeight(), 640);
    EXPECT_GE(sheet->width(), 820);
    EXPECT_GE(sheet->height(), 680);
    // The floor or what the filled content needs, never a measure of it
    // before its texts came.
    EXPECT_EQ(
        sheet->minimumSize(),
        QSize(ReelSheet::minimumWidthValue, ReelSheet::minimumHeightValue).expandedTo(sheet->layout()->minimumSize()));
    // The keys are handled from the content, which is why it has the focus on opening and why the
    // tests send Return and Escape to it.
    EXPECT_EQ(sheet->focusWidget(), sheet->content());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // Opening alone changes nothing: the working copy equals the stored reel. Closing without an
    // edit relies on that to write nothing.
    EXPECT_EQ(sheet->session()->draft(), storedReel(reel.id));
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Abend am Steg"));
    ASSERT_NE(sheet->statePill(), nullptr);
    EXPECT_EQ(sheet->brandLabel()->text(), QStringLiteral("@nordlicht"));
    EXPECT_EQ(sheet->fileNameLabel()->text(), QStringLiteral("steg.mp4"));
    // Waited for, so the test does not depend on whether the length is there the moment the sheet
    // opens. 42.4 seconds are rounded to 42.
    ASSERT_TRUE(waitFor([&] { return sheet->metaLabel()->text() == QStringLiteral("Reel · 9:16 · 42 s"); }));
    // The ledger knew the length: the file was not read.
    EXPECT_TRUE(probes.isEmpty());
    EXPECT_TRUE(sheet->copyButton()->isVisible());
    EXPECT_EQ(sheet->copyButton()->toolTip(),
              QStringLiteral("Legt Text, Hashtags und Ort in die Zwischenablage, so wie sie zu Instagram gehen."));
    EXPECT_TRUE(sheet->textColumn()->isEnabled());
    // The time on the brand's clock: 18:30 UTC is 14:30 in New York.
    EXPECT_EQ(sheet->timeEdit()->instant(), reel.postAt);
    EXPECT_EQ(sheet->timeEdit()->calendar().timeZone().id(), QByteArray("America/New_York"));
    // New York is on summer time in May, four hours behind UTC. The instant itself stays the same;
    // just its display follows the brand's zone.
    EXPECT_EQ(sheet->timeEdit()->wallTime(*reel.postAt, sheet->timeEdit()->calendar()).time(), QTime(14, 30));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("reelSheetTimeNote"))->text(),
              QStringLiteral("Zur Uhrzeit meldet sich der Rechner. Den Song wählst du in Edits, gepostet wird dort."));
    EXPECT_EQ(sheet->captionEditor()->caption(), QStringLiteral("Abendlicht am Steg #see"));
    EXPECT_EQ(lineTexts(sheet->checkLines()), QStringList{QStringLiteral("Video, Text und Hashtags passen.")});
    EXPECT_EQ(sheet->statusLabel()->text(), QString());
    // Before the first hand-off: marking is secondary, opening primary.
    ASSERT_NE(sheet->openButton(), nullptr);
    EXPECT_TRUE(isPrimary(sheet->openButton()));
    EXPECT_TRUE(sheet->openButton()->isEnabled());
    EXPECT_EQ(sheet->openButton()->toolTip(),
              QStringLiteral("Legt den Text in die Zwischenablage und öffnet das Video in Edits."));
    EXPECT_FALSE(isPrimary(sheet->markButton()));
    EXPECT_EQ(sheet->defaultButton(), sheet->openButton());
    EXPECT_EQ(notifier.asked, 1);
    saveGrab(sheet.get(), QStringLiteral("reel-sheet"), sheet->size());
}

TEST_F(ReelTest, InEditsOpenRevealsTheVideoAndSwapsTheButtonsAndReturnMarksIt)
{
    const ExportRef first = libraryVideo(QStringLiteral("eins.mp4"));
    const ExportRef second = libraryVideo(QStringLiteral("zwei.mp4"));
    // Two videos on one page break the rule of exactly one video. That holds back the primary
    // button and makes it possible to test the sheet with a problem.
    const Assignment reel = addReel(QStringLiteral("Zwei Clips"), {first, second});
    auto sheet = openSheet(reel.id);
    EXPECT_EQ(lineTexts(sheet->checkLines()), QStringList{QStringLiteral("Ein Reel ist genau ein Video.")});
    EXPECT_TRUE(isPrimary(sheet->openButton()));
    EXPECT_FALSE(sheet->openButton()->isEnabled());
    // Return does nothing while the primary button is held back.
    QTest::keyClick(sheet->content(), Qt::Key_Return);
    EXPECT_FALSE(sheet->working());
    EXPECT_TRUE(revealed.isEmpty());

    // Copying the text changes nothing about the buttons.
    sheet->copyButton()->click();
    // The message is part of the condition because working() is also false before the copying has
    // begun.
    ASSERT_TRUE(waitFor([&] { return !sheet->working() && sheet->message(); }));
    EXPECT_EQ(sheet->statusLabel()->text(), QStringLiteral("Der Text ist kopiert."));
    EXPECT_EQ(clipboard, QStringLiteral("Abendlicht am Steg #see"));
    EXPECT_TRUE(isPrimary(sheet->openButton()));
    EXPECT_FALSE(sheet->openButton()->isEnabled());
    saveGrab(sheet.get(), QStringLiteral("reel-sheet-problems"), sheet->size());

    // The first hand-off (here not from the held-back button).
    sheet->openInEdits();
    ASSERT_TRUE(waitFor([&] { return !sheet->working() && sheet->opened(); }));
    EXPECT_EQ(sheet->statusLabel()->text(),
              QStringLiteral("Edits ist nicht installiert. Das Video liegt im Dateimanager, der Text ist kopiert."));
    // Of two videos just the first one on the page is handed over, so the order in which the reel
    // was built matters here.
    EXPECT_EQ(revealed, QList<QStringList>{{libraryFolder + QStringLiteral("/Reels/eins.mp4")}});
    EXPECT_FALSE(isPrimary(sheet->openButton()));
    // The problem with the two videos still exists, yet opening again is allowed: after the first
    // hand-off the secondary button is no longer held back by the checks.
    EXPECT_TRUE(sheet->openButton()->isEnabled());
    EXPECT_TRUE(sheet->openButton()->isVisible());
    EXPECT_TRUE(isPrimary(sheet->markButton()));
    EXPECT_TRUE(sheet->markButton()->isVisible());
    // The default button moves along with the primary one. Otherwise Return would hand the video
    // over a second time and not mark the reel.
    EXPECT_EQ(sheet->defaultButton(), sheet->markButton());
    saveGrab(sheet.get(), QStringLiteral("reel-sheet-opened"), sheet->size());

    // Return now marks the reel as posted, which closes the sheet.
    QTest::keyClick(sheet->content(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(storedReel(reel.id)->status, AssignmentStatus::posted);
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("„Zwei Clips“ ist sichtbar."));
}

TEST_F(ReelTest, ThePrimaryInEditsOpenButtonHandsOffAndAFailedMarkKeepsTheSheetOpen)
{
    const Assignment reel = addReel(QStringLiteral("Steg"), {libraryVideo(QStringLiteral("clip.mp4"))});
    auto sheet = openSheet(reel.id);
    // Any text from the bridge counts as taken. The "ok" itself is not shown; the sheet uses its
    // own sentence.
    bridgeAnswer = QStringLiteral("ok");
    QTest::keyClick(sheet->content(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return sheet->opened() && !sheet->working(); }));
    EXPECT_EQ(sheet->statusLabel()->text(), QStringLiteral("Edits hat das Video übernommen. Der Text ist kopiert."));
    // A refused marking: the toast tells, the sheet stays.
    services.assignments->failUpdates = 1;
    sheet->markButton()->click();
    // Waiting for the toast as well keeps the check from passing before the marking has started,
    // when working() is false too.
    ASSERT_TRUE(waitFor([&] { return !sheet->working() && model->windowState().toast(); }));
    EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("exclamationmark.circle"));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(storedReel(reel.id)->status, AssignmentStatus::planned);
}

TEST_F(ReelTest, SchliessenSavesOnlyWhatChangedAsOneUndoStep)
{
    const Assignment reel = addReel(QStringLiteral("Steg"), {libraryVideo(QStringLiteral("clip.mp4"))});
    {
        auto sheet = openSheet(reel.id);
        // The three blocks share one reel and one undo stack, so each builds on what the one
        // before it has stored. The counter is read after opening, which leaves out anything
        // written before that.
        const int updatesBefore = services.assignments->updates;
        sheet->closeButton()->click();
        ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
        EXPECT_EQ(services.assignments->updates, updatesBefore);
        EXPECT_EQ(undo.count(), 0);
    }
    {
        auto sheet = openSheet(reel.id);
        sheet->captionEditor()->setCaption(QStringLiteral("Neuer Text #steg"));
        const QDateTime later = *reel.postAt + std::chrono::hours(2);
        // Emitting the signal takes the place of typing into the field. The sheet must carry the
        // new time, 20:30 instead of 18:30, into its working copy at once and not just on closing.
        emit sheet->timeEdit()->edited(later);
        EXPECT_EQ(sheet->session()->draft()->postAt, later);
        // Escape is "Schließen".
        QTest::keyClick(sheet->content(), Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
        // Waited for apart from the closing, so the test holds whichever of the two happens first.
        // The count of 1 shows that the caption and the time were saved together as one step.
        ASSERT_TRUE(waitFor([&] { return undo.count() == 1; }));
        EXPECT_EQ(undo.undoText(), QStringLiteral("Reel ändern"));
        EXPECT_EQ(storedReel(reel.id)->caption, QStringLiteral("Neuer Text #steg"));
        EXPECT_EQ(storedReel(reel.id)->postAt, later);
    }
    {
        // Closing the window any other way drops the edit.
        auto sheet = openSheet(reel.id);
        EXPECT_EQ(sheet->captionEditor()->caption(), QStringLiteral("Neuer Text #steg"));
        sheet->captionEditor()->setCaption(QStringLiteral("Verworfen"));
        // The way out without saving. A plain QDialog would also take it for Escape, so the block
        // above makes sure that Escape goes through saving here.
        sheet->reject();
        EXPECT_EQ(storedReel(reel.id)->caption, QStringLiteral("Neuer Text #steg"));
        EXPECT_EQ(undo.count(), 1);
    }
}

TEST_F(ReelTest, APostedReelIsShownReadOnlyAndNeverSaved)
{
    const QUuid zoned =
        makeBrand(QStringLiteral("Nordlicht"), QStringLiteral("nordlicht"), QStringLiteral("America/New_York"));
    // 23:30 UTC on Monday, 2 March is 18:30 the same day in New York.
    const QDateTime postedAt(QDate(2026, 3, 2), QTime(23, 30), QTimeZone::utc());
    // In early March New York is still on winter time, five hours behind UTC, so 23:30 becomes
    // 18:30. A fixed offset taken from the test in May would give 19:30.
    const Assignment reel =
        addReel(QStringLiteral("Online"), {libraryVideo(QStringLiteral("clip.mp4"))}, [zoned, postedAt](Assignment& r) {
            r.brandID = zoned;
            r.status = AssignmentStatus::posted;
            r.postedAt = postedAt;
        });
    auto sheet = openSheet(reel.id);
    ASSERT_TRUE(sheet->showsReel());
    EXPECT_FALSE(sheet->copyButton()->isVisible());
    EXPECT_FALSE(sheet->textColumn()->isEnabled());
    // For a posted reel the accessors give null, so callers have to check before they use a
    // button.
    EXPECT_EQ(sheet->openButton(), nullptr);
    EXPECT_EQ(sheet->markButton(), nullptr);
    EXPECT_EQ(sheet->defaultButton(), nullptr);
    // The four buttons behind those accessors still exist as children and are merely hidden; they
    // are therefore looked up by name.
    for (const char* name : {"reelSheetMark", "reelSheetOpen", "reelSheetOpenAgain", "reelSheetMarkPrimary"})
        EXPECT_FALSE(sheet->findChild<QAbstractButton*>(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_TRUE(sheet->closeButton()->isVisible());
    EXPECT_EQ(sheet->statusLabel()->text(), QStringLiteral("Sichtbar seit Montag, 2. März, 18:30."));
    // A posted reel asks for no permission.
    EXPECT_EQ(notifier.asked, 0);
    saveGrab(sheet.get(), QStringLiteral("reel-sheet-posted"), sheet->size());

    // Even a changed working copy is never written.
    std::optional<Assignment> draft = sheet->session()->draft();
    draft->caption = QStringLiteral("Anders");
    sheet->session()->setDraft(draft);
    const int updatesBefore = services.assignments->updates;
    sheet->closeButton()->click();
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    EXPECT_EQ(services.assignments->updates, updatesBefore);
    EXPECT_EQ(storedReel(reel.id)->caption, reel.caption);
}

TEST_F(ReelTest, TheMetaLineGivesTheLengthFromTheLedgerElseFromTheFile)
{
    EXPECT_EQ(ReelSheet::metaLine(std::nullopt), QStringLiteral("Reel · 9:16"));
    EXPECT_EQ(ReelSheet::metaLine(0.0), QStringLiteral("Reel · 9:16"));
    // The length is rounded before the form is chosen: 59.5 becomes 60 and is shown as "1:00 min",
    // not as "60 s". A missing length and a length of zero are both left out.
    EXPECT_EQ(ReelSheet::metaLine(59.5), QStringLiteral("Reel · 9:16 · 1:00 min"));
    EXPECT_EQ(ReelSheet::metaLine(65.0), QStringLiteral("Reel · 9:16 · 1:05 min"));

    struct Case {
        const char* name;
        std::optional<double> ledger;
        std::optional<double> probe;
        bool probed;
        QString meta;
    };
    const QList<Case> cases{
        {"ledger 42.4 s", 42.4, {}, false, QStringLiteral("Reel · 9:16 · 42 s")},
        {"ledger 59.6 s", 59.6, {}, false, QStringLiteral("Reel · 9:16 · 1:00 min")},
        {"read from the file", {}, 65.0, true, QStringLiteral("Reel · 9:16 · 1:05 min")},
        {"unknown", {}, {}, true, QStringLiteral("Reel · 9:16")},
    };
    // A new number for each row gives each video its own path and digest; with a shared name the
    // lookup in the ledger could return the entry of an earlier row.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probes.clear();
        probedOffGui = false;
        probeAnswer = c.probe;
        const Assignment reel =
            addReel(QStringLiteral("Länge"), {ledgerVideo(QStringLiteral("l%1.mp4").arg(++n), c.ledger)});
        auto sheet = openSheet(reel.id);
        if (c.probed) {
            // The reading is waited for first. In the row with an unknown length the label already
            // shows its final text before the file is read, so waiting for the text alone could
            // pass too early.
            ASSERT_TRUE(waitFor([&] { return probes.size() == 1; }));
        }
        ASSERT_TRUE(waitFor([&] { return sheet->metaLabel()->text() == c.meta; }));
        EXPECT_EQ(probes.size(), c.probed ? 1 : 0);
        if (c.probed) {
            // Reading a video can take a while, so it must not run on the thread that draws the
            // window.
            EXPECT_TRUE(probedOffGui);
        }
        sheet->reject();
    }

    // The real reader on a real ten-second video.
    model->reels().desk.videoDuration = {};
    const Assignment real = addReel(QStringLiteral("Echt"),
                                    {ledgerVideo(QStringLiteral("echt.mp4"), std::nullopt,
                                                 kelvast::testing::sourcePath("files/tests/data/sampler-10s.mp4"))});
    auto sheet = openSheet(real.id);
    EXPECT_TRUE(waitFor([&] { return sheet->metaLabel()->text() == QStringLiteral("Reel · 9:16 · 10 s"); }))
        << sheet->metaLabel()->text().toStdString();
}

TEST_F(ReelTest, TheHeaderNamesABrandWithoutInstagramAndAMissingBrandShowsTheMissingView)
{
    const QUuid plain = makeBrand(QStringLiteral("Ohne Konto"), std::nullopt);
    const Assignment named = addReel(QStringLiteral("Steg"), {}, [plain](Assignment& r) { r.brandID = plain; });
    auto sheet = openSheet(named.id);
    // Without an Instagram handle the header falls back on the plain name of the brand, without an
    // "@".
    EXPECT_EQ(sheet->brandLabel()->text(), QStringLiteral("Ohne Konto"));
    // Without a video: the plain fill and no file facts.
    EXPECT_EQ(sheet->preview()->image(), nullptr);
    EXPECT_FALSE(sheet->fileNameLabel()->isVisible());
    EXPECT_EQ(lineTexts(sheet->checkLines()), QStringList{QStringLiteral("Es fehlt die Videodatei.")});
    sheet->reject();

    const Assignment brandless = addReel(QStringLiteral("Ohne Marke"), {}, [](Assignment& r) { r.brandID.reset(); });
    const Assignment orphan =
        addReel(QStringLiteral("Marke weg"), {}, [](Assignment& r) { r.brandID = QUuid::createUuid(); });
    // Three causes with one outcome: a reel without a brand, one whose brand does not exist, and
    // an id without any reel. In each case the sheet builds no content, so content() is null and
    // must not be used.
    for (const QUuid& id : {brandless.id, orphan.id, QUuid::createUuid()}) {
        auto missing = openSheet(id);
        EXPECT_FALSE(missing->showsReel());
        EXPECT_EQ(missing->content(), nullptr);
        EXPECT_TRUE(missing->missingView()->isVisible());
        EXPECT_EQ(missing->findChild<QLabel*>(QStringLiteral("reelSheetMissingText"))->text(),
                  QStringLiteral("Diesen Reel gibt es nicht mehr."));
        if (id == orphan.id)
            saveGrab(missing.get(), QStringLiteral("reel-sheet-missing"), missing->size());
        auto* close = missing->findChild<SecondaryButton*>(QStringLiteral("reelSheetMissingClose"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), QStringLiteral("Schließen"));
        close->click();
        EXPECT_TRUE(waitFor([&] { return !missing->isVisible(); }));
    }

    // A reel deleted while its sheet is open shows the missing view.
    auto open = openSheet(named.id);
    ASSERT_TRUE(open->showsReel());
    QFuture<AssignmentScope> removed = model->assignments().delete_(named.id);
    ASSERT_EQ(futureError(removed), std::nullopt);
    // The sheet was showing the reel and has to notice the deletion by itself; nothing here
    // reopens or refreshes it.
    ASSERT_TRUE(waitFor([&] { return open->missingView()->isVisible(); }));
}

TEST_F(ReelTest, PermissionIsAskedOnShowingOnlyWhileNoticesAreOn)
{
    const Assignment reel = addReel(QStringLiteral("Steg"), {});
    struct Case {
        const char* name;
        std::function<void()> set;
        int asked;
    };
    // Just an explicit false turns the question off. A missing value and one that is not a Bool,
    // such as the text "ja", both count as on.
    const QList<Case> cases{
        {"absent", [this] { defaults().remove(QStringLiteral("notifyOnCard")); }, 1},
        {"off", [this] { defaults().setBool(QStringLiteral("notifyOnCard"), false); }, 0},
        {"on", [this] { defaults().setBool(QStringLiteral("notifyOnCard"), true); }, 1},
        {"not a Bool", [this] { defaults().setString(QStringLiteral("notifyOnCard"), QStringLiteral("ja")); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        // Reset before each sheet is opened, so every row counts its own request alone.
        notifier.asked = 0;
        auto sheet = openSheet(reel.id);
        EXPECT_EQ(notifier.asked, c.asked);
        sheet->reject();
    }
}

TEST_F(ReelTest, ThePostPlanOpensTheReelSheetForReelsAndTheEditorForOtherPosts)
{
    // Counted from the real clock and not from the fixture's fixed time, which answers just the
    // desk of the hand-off.
    const Assignment reel = addReel(QStringLiteral("Steg"), {},
                                    [](Assignment& r) { r.postAt = QDateTime::currentDateTimeUtc().addSecs(3600); });
    Assignment photo =
        plannedReel(QStringLiteral("Foto"), {libraryVideo(QStringLiteral("bild.jpg"))}, [](Assignment& p) {
            // The helper builds a reel, and the change, which runs last, turns it into a photo.
            // Its format is what sends it to the editor and not to the reel sheet.
            p.format = AssignmentFormat::photo;
            p.postAt = QDateTime::currentDateTimeUtc().addSecs(3600);
        });
    ASSERT_EQ(futureError(model->assignments().create(photo, AssignmentScope::solo())), std::nullopt);
    PostPlanPage page(model->contentPlanFaces(), &model->brands(), &model->postPublishing(), &model->postPublishing(),
                      &model->postExports(), &openPostSheet);
    page.resize(1100, 900);
    page.show();
    // Works for all three views, since each has setOpenPost(). It looks for either kind of dialog
    // and leaves judging the type to the caller, so a wrong dialog fails the check there instead
    // of running into a timeout. No earlier dialog may be left over, or it would be found in place
    // of the new one.
    const auto openOn = [&](auto* view, const QUuid& id) -> QDialog* {
        view->setOpenPost(id);
        QDialog* found = nullptr;
        EXPECT_TRUE(waitFor([&] {
            found = page.window()->findChild<ReelSheet*>();
            if (!found)
                found = page.window()->findChild<PostEditor*>();
            return found && found->isVisible();
        }));
        return found;
    };
    const auto closeAll = [&] {
        for (QDialog* open : page.window()->findChildren<QDialog*>())
            open->reject();
        // Rejected dialogs can live on for a moment. Waiting until none is left keeps the next
        // openOn() from finding an old one.
        EXPECT_TRUE(waitFor([&] { return page.window()->findChildren<QDialog*>().isEmpty(); }));
    };
    ASSERT_NE(page.week(), nullptr);
    QDialog* fromWeek = openOn(page.week(), reel.id);
    ASSERT_NE(qobject_cast<ReelSheet*>(fromWeek), nullptr);
    EXPECT_EQ(qobject_cast<ReelSheet*>(fromWeek)->reelID(), reel.id);
    closeAll();
    // Closing the sheet also clears the open post in the view, so the view no longer claims a post
    // whose dialog is gone.
    EXPECT_EQ(page.week()->openPost(), std::nullopt);
    EXPECT_NE(qobject_cast<PostEditor*>(openOn(page.week(), photo.id)), nullptr);
    closeAll();
    // The view is asked for after the switch, and the assertion on it guards the calls that
    // follow.
    page.setMode(PostPlanMode::list);
    ASSERT_NE(page.list(), nullptr);
    EXPECT_NE(qobject_cast<ReelSheet*>(openOn(page.list(), reel.id)), nullptr);
    closeAll();
    page.setMode(PostPlanMode::grid);
    ASSERT_NE(page.grid(), nullptr);
    EXPECT_NE(qobject_cast<ReelSheet*>(openOn(page.grid(), reel.id)), nullptr);
    closeAll();
}

} // namespace quorvel::testing
