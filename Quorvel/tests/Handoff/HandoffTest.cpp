// Handing an assignment's files to the editing programs: which files, which
// program, the sentences and the status step, and the hand-off to Edits,
// over temporary files and a desktop whose programs are fakes; and the
// hand-off button of the assignment page offscreen.

#include "Quorvel/Handoff/Handoff.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffButtons.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffSections.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/EditsBridge/EditsBridge.h"
#include "Quorvel/tests/AssignmentServiceTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"

#include "mcp/MCPHTTPServer.h"
#include "mcp/MCPServerCore.h"
#include "platform/Clipboard.h"
#include "platform/Defaults.h"
#include "platform/DesktopApps.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QLabel>
#include <QPromise>

#include <memory>
#include <vector>

namespace quorvel::testing {

namespace detail_handofftest {

using kelvast::RelativePath;
using kelvast::tasks::AssignmentFormat;

/// The hand-off's view of a model over the test's stores.
class HandoffTestModel : public HandoffModel {
public:
    // Stores a reference to the service and nothing more, so the service has to outlive the model.
    // HandoffTest meets this by making the model in SetUp and dropping it in TearDown.
    explicit HandoffTestModel(AssignmentService& service) : m_service(service) {}
    const WorkflowStore& workflow() const override { return workflowStore; }
    LibraryStore& library() override { return libraryStore; }
    AssignmentService& assignments() override { return m_service; }
    bool libraryNeedsAccess() const override { return needsAccess; }
    EditsBridge& editsBridge() override { return bridge; }
    // Counts the call instead of looking at any folder; a test reads the count to see that the
    // request arrived.
    void recognizeExports() override { ++recognitions; }

    // The stores are public so that a test can set up its situation directly, for example an
    // export folder or a ready library. Each model owns its own set, so a second model starts
    // without the library made ready in the first.
    WorkflowStore workflowStore;
    ReadyLibrary libraryStore;
    EditsBridge bridge;
    bool needsAccess = false;
    int recognitions = 0;

private:
    AssignmentService& m_service;
};

// Turns literal texts into library paths, keeping their order. Each text must be one that
// RelativePath::make accepts, because its result is dereferenced straight away.
QList<RelativePath> handoffTestPaths(const QStringList& texts)
{
    QList<RelativePath> paths;
    for (const QString& text : texts)
        paths.append(*RelativePath::make(text));
    return paths;
}

// One call of the replaced launcher: the program and the arguments it was to get. The launcher's
// third parameter is not kept.
struct HandoffTestLaunch {
    QString program;
    QStringList arguments;
};

} // namespace detail_handofftest

using namespace detail_handofftest;

// Runs the hand-off functions without a window. Settings, desktop entries and the launcher are
// process-wide, so SetUp points all three at test data and a launch is merely written down. A test
// that needs an installed program has to write its desktop entry first.
class HandoffTest : public AssignmentServiceTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the steps below build on its dir and service.
        AssignmentServiceTest::SetUp();
        m_defaults = std::make_unique<kelvast::platform::Defaults>(dir.filePath(QStringLiteral("defaults.json")));
        kelvast::platform::Defaults::setStandard(m_defaults.get());
        // Desktop entries are looked up below these two folders. With both inside the temporary
        // folder, programs installed on the machine running the test cannot change an answer. The
        // refresh has to follow the two settings, or the list could still be that of the previous
        // folders.
        environment.set("XDG_DATA_HOME", dir.filePath(QStringLiteral("data-home")).toUtf8());
        environment.set("XDG_DATA_DIRS", dir.filePath(QStringLiteral("data-system")).toUtf8());
        kelvast::platform::DesktopApps::shared().refresh();
        // Returning true reports a successful start, so the code under test goes on as if the
        // program had opened. The lambda captures the fixture, which is why TearDown has to
        // replace it.
        kelvast::platform::DesktopApps::shared().setLauncher(
            [this](const QString& program, const QStringList& arguments, const QString&) {
                launches.push_back({program, arguments});
                return true;
            });
        model = std::make_unique<HandoffTestModel>(service);
        exportFolder = dir.filePath(QStringLiteral("Export"));
        ASSERT_TRUE(QDir().mkpath(exportFolder));
    }
    void TearDown() override
    {
        // The order matters: the model goes while the service it refers to still exists, the
        // launcher loses its pointer to this fixture, and the standard defaults are unset before
        // the object behind them is destroyed.
        model.reset();
        kelvast::platform::DesktopApps::shared().setLauncher({});
        kelvast::platform::DesktopApps::shared().refresh();
        kelvast::platform::Defaults::setStandard(nullptr);
        m_defaults.reset();
    }

    /// Installs DaVinci Resolve under the desktop id of Blackmagic's installer.
    void installResolve()
    {
        // The file name is the desktop id by which the program is found, and %F lets one start
        // take a whole list of files. The refresh afterwards is needed for the entry to be noticed
        // in a running test.
        ASSERT_TRUE(kelvast::testing::writeFile(
            dir.filePath(QStringLiteral("data-system/applications/com.blackmagicdesign.resolve.desktop")),
            "[Desktop Entry]\nType=Application\nName=DaVinci Resolve\nExec=/bin/true %F\nTerminal=false\n"));
        kelvast::platform::DesktopApps::shared().refresh();
    }
    /// Writes a small file below the library folder; its path.
    QString libraryFile(const QString& relative)
    {
        const QString path = library + QLatin1Char('/') + relative;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so works only in
        // void functions. A failed write is reported and the path is still returned.
        EXPECT_TRUE(kelvast::testing::writeFile(path, "bild"));
        return path;
    }
    /// A stored personal assignment, loaded by the service.
    AssignmentEntry stored(AssignmentStatus status, AssignmentFormat format = AssignmentFormat::photo,
                           const QStringList& material = {})
    {
        // The assignment is written to the repository before the library opens and reloads, so the
        // service gets it by reading, as it would a stored one. If it cannot be found afterwards,
        // a default entry comes back; a caller should check the status before relying on it.
        Assignment made = serviceTestAssignment(QStringLiteral("Alpen"), 1);
        made.status = status;
        made.format = format;
        made.material = handoffTestPaths(material);
        soloRepository().create(made);
        openLibrary();
        EXPECT_EQ(futureError(service.reload(AssignmentScope::solo())), std::nullopt);
        return service.entry(made.id).value_or(AssignmentEntry());
    }
    // Builds the items from the names alone, so the files need not exist. The last argument marks
    // a video and compares the ending case-sensitively: a.mov and b.mp4 count, c.jpg does not, and
    // neither would a.MOV.
    static QList<MediaItem> itemsOf(const QStringList& paths)
    {
        QList<MediaItem> items;
        for (const QString& path : paths)
            items.append(MediaItem(path, path, QFileInfo(path).fileName(),
                                   path.endsWith(QLatin1String(".mov")) || path.endsWith(QLatin1String(".mp4"))));
        return items;
    }
    // Runs openInEditor to its end and gives back its sentence. A future that ends without a
    // result yields the placeholder text, so the comparison in the test fails readably instead of
    // reading a result that is not there.
    QString opened(const AssignmentEntry& entry, const QList<MediaItem>& items)
    {
        QFuture<QString> answer = openInEditor(entry, items, *model);
        EXPECT_TRUE(waitFor([&answer] { return answer.isFinished(); }));
        return answer.resultCount() > 0 ? answer.result() : QStringLiteral("(keine Antwort)");
    }
    // Asks the service afresh, because the entry a test holds is a copy from before the hand-off.
    // An unknown id gives the status of a default entry.
    AssignmentStatus statusOf(const QUuid& id) const
    {
        return service.entry(id).value_or(AssignmentEntry()).assignment.status;
    }

    // Defaults::setStandard receives a plain pointer to this object, so it has to live until
    // TearDown has unset the standard.
    std::unique_ptr<kelvast::platform::Defaults> m_defaults;
    kelvast::testing::ScopedEnvironment environment;
    std::vector<HandoffTestLaunch> launches;
    std::unique_ptr<HandoffTestModel> model;
    QString exportFolder;
};

// Keeps one entry and changes the folders around it step by step, so each answer differs from the
// one before for a single reason.
TEST_F(HandoffTest, FinishedExportsWinOverTheMaterialOnceOneIsOnDisk)
{
    model->libraryStore.ready(library, 1);
    AssignmentEntry entry;
    entry.assignment.material =
        handoffTestPaths({QStringLiteral("2026/Alpen/A.CR3"), QStringLiteral("2026/Alpen/B.CR3")});
    entry.assignment.exports =
        handoffTestPaths({QStringLiteral("A-bearbeitet.jpg"), QStringLiteral("B-bearbeitet.jpg")});
    // The expected raw files in the order of the assignment, each joined to the library folder.
    // None of them is written, so a list that left out missing files would come back empty.
    const QStringList material{library + QStringLiteral("/2026/Alpen/A.CR3"),
                               library + QStringLiteral("/2026/Alpen/B.CR3")};

    // Exports recorded, none on disk: the raw material (not tested for existence).
    model->workflowStore.setExportFolder(exportFolder);
    EXPECT_EQ(materialFiles(entry, *model), material);

    // One export on disk: only the exports that exist.
    ASSERT_TRUE(kelvast::testing::writeFile(exportFolder + QStringLiteral("/B-bearbeitet.jpg"), "fertig"));
    // Of two recorded exports just B is on disk. The answer is that one file: A is left out, and
    // the raw material is not used to fill the gap.
    EXPECT_EQ(materialFiles(entry, *model), QStringList{exportFolder + QStringLiteral("/B-bearbeitet.jpg")});

    // No export folder: the exports are not looked at.
    model->workflowStore.setExportFolder(std::nullopt);
    EXPECT_EQ(materialFiles(entry, *model), material);

    // No library folder either: nothing to hand off.
    HandoffTestModel without(service);
    // This model's library was not made ready, so there is no folder to join the material to. The
    // export folder is cleared explicitly so that the result does not depend on what a new store
    // starts with.
    without.workflowStore.setExportFolder(std::nullopt);
    EXPECT_EQ(materialFiles(entry, without), QStringList());
}

// The items decide first: all videos go to DaVinci Resolve, while a single photo sends the lot to
// the chosen photo program, even for a reel. The format counts when there are no items, so an
// empty reel gives Resolve and an empty carousel gives the photo program.
TEST_F(HandoffTest, VideosGoToResolveAndEverythingElseToThePhotoProgram)
{
    const QList<MediaItem> videos = itemsOf({QStringLiteral("/x/a.mov"), QStringLiteral("/x/b.mp4")});
    const QList<MediaItem> mixed = itemsOf({QStringLiteral("/x/a.mov"), QStringLiteral("/x/c.jpg")});
    const struct Row {
        const char* name;
        const char* stored;
        QList<MediaItem> items;
        AssignmentFormat format;
        EditorApp expected;
    } rows[] = {
        {"all videos with Lightroom Classic chosen", "lightroomClassic", videos, AssignmentFormat::photo,
         EditorApp::davinci},
        {"one photo among videos", "lightroomClassic", mixed, AssignmentFormat::reel, EditorApp::lightroomClassic},
        {"one photo among videos, Lightroom chosen", "lightroom", mixed, AssignmentFormat::reel, EditorApp::lightroom},
        {"no items for a reel", "lightroomClassic", {}, AssignmentFormat::reel, EditorApp::davinci},
        {"no items for a carousel", "lightroom", {}, AssignmentFormat::carousel, EditorApp::lightroom},
    };
    for (const Row& row : rows) {
        // Written for each row, since the choice of the previous row would otherwise still be
        // stored.
        m_defaults->setString(photoEditorKey(), QString::fromLatin1(row.stored));
        EXPECT_EQ(handoffEditor(row.items, row.format), row.expected) << row.name;
    }
}

// Each row ends in one sentence, and the status moves only if a program was started. Planned and
// idea then become in progress, while review stays, so opening a file does not throw an assignment
// back.
TEST_F(HandoffTest, OpeningAnswersWithOneSentenceAndStepsThePlannedAssignment)
{
    installResolve();
    const QString video = libraryFile(QStringLiteral("2026/Alpen/A.mov"));
    const QString photo = libraryFile(QStringLiteral("2026/Alpen/B.jpg"));
    // This path and the next are not written to disk; a file that cannot be found is how the
    // hand-off sees an unplugged drive. The second row shows that missing permission is named
    // ahead of that.
    const QString missing = library + QStringLiteral("/2026/Alpen/weg.mov");
    const QString alsoMissing = library + QStringLiteral("/2026/Alpen/auch-weg.mov");
    const QString permission = QStringLiteral(
        "Quorvel darf die Bibliothek noch nicht lesen. Übergeben geht wieder, sobald du den Ordner erlaubst.");
    const QString unplugged = QStringLiteral("Die SSD ist nicht angesteckt. Übergeben geht wieder mit der SSD.");
    // The photo row has a video and a photo, so it needs the photo program. No choice is stored in
    // this test, which gives Lightroom Classic, and only Resolve is installed: no launch, and the
    // assignment stays planned.
    const struct Row {
        const char* name;
        AssignmentStatus status;
        QStringList files;
        bool needsAccess;
        QString sentence;
        bool launches;
        AssignmentStatus after;
    } rows[] = {
        {"no material",
         AssignmentStatus::planned,
         {},
         false,
         QStringLiteral("Der Auftrag hat noch kein Material."),
         false,
         AssignmentStatus::planned},
        {"first file missing, folder not allowed",
         AssignmentStatus::planned,
         {missing, video},
         true,
         permission,
         false,
         AssignmentStatus::planned},
        {"first file missing",
         AssignmentStatus::planned,
         {missing, alsoMissing},
         false,
         unplugged,
         false,
         AssignmentStatus::planned},
        {"a later file missing",
         AssignmentStatus::idea,
         {video, missing},
         false,
         unplugged,
         false,
         AssignmentStatus::idea},
        {"photo program not installed",
         AssignmentStatus::planned,
         {video, photo},
         false,
         QStringLiteral("Lightroom Classic ist auf diesem Rechner nicht installiert."),
         false,
         AssignmentStatus::planned},
        {"planned video",
         AssignmentStatus::planned,
         {video},
         false,
         QStringLiteral("Eine Datei in DaVinci Resolve geöffnet."),
         true,
         AssignmentStatus::inProgress},
        {"idea video",
         AssignmentStatus::idea,
         {video},
         false,
         QStringLiteral("Eine Datei in DaVinci Resolve geöffnet."),
         true,
         AssignmentStatus::inProgress},
        {"video in review",
         AssignmentStatus::review,
         {video},
         false,
         QStringLiteral("Eine Datei in DaVinci Resolve geöffnet."),
         true,
         AssignmentStatus::review},
    };
    for (const Row& row : rows) {
        // Removes the assignment of the previous row from disk, so the reload inside stored()
        // reads back just the one for this row.
        QDir(AssignmentService::soloRootFor(library)).removeRecursively();
        const AssignmentEntry entry = stored(row.status);
        // Makes sure the row starts from its intended status; otherwise the check of the status at
        // the end would say nothing about a step.
        ASSERT_EQ(entry.assignment.status, row.status) << row.name;
        launches.clear();
        // The model and the launch list serve all rows, so both are set anew before each hand-off.
        model->needsAccess = row.needsAccess;
        EXPECT_EQ(opened(entry, itemsOf(row.files)), row.sentence) << row.name;
        // ASSERT, because front() below must not be called on an empty list. The size of one also
        // shows that all files of a row go into a single start.
        ASSERT_EQ(launches.size(), row.launches ? 1u : 0u) << row.name;
        if (row.launches) {
            EXPECT_EQ(launches.front().arguments, row.files) << row.name;
        }
        EXPECT_EQ(statusOf(entry.assignment.id), row.after) << row.name;
    }
}

// The same files are handed over before and after Resolve is installed, so the program is the only
// thing that changes between the two answers.
TEST_F(HandoffTest, ManyFilesAreCountedInGermanAndAMissingResolveIsNamed)
{
    const AssignmentEntry entry = stored(AssignmentStatus::inProgress, AssignmentFormat::reel);
    QStringList files;
    // The clips have to exist, or the answer would be the sentence about the unplugged drive. 1500
    // is large enough to need the German thousands point, as in 1.500.
    for (int i = 0; i < 1500; ++i)
        files.append(libraryFile(QStringLiteral("2026/Reel/clip-%1.mov").arg(i)));
    EXPECT_EQ(opened(entry, itemsOf(files)), "DaVinci Resolve ist auf diesem Rechner nicht installiert.");
    EXPECT_TRUE(launches.empty());

    installResolve();
    EXPECT_EQ(opened(entry, itemsOf(files)), "1.500 Dateien in DaVinci Resolve geöffnet.");
    ASSERT_EQ(launches.size(), 1u);
    // All 1500 paths travel as arguments of one start, not one start per file.
    EXPECT_EQ(launches.front().arguments.size(), 1500);
}

// The fallback when Edits cannot take the files itself: they are shown in the file manager, and
// the sentence says so.
TEST_F(HandoffTest, EditsGetsTheFilesInTheFileManagerHere)
{
    EXPECT_EQ(editsAppURL(), std::nullopt);
    // A marker text: finding it unchanged at the end proves that the caption handed over below was
    // not copied to the clipboard.
    kelvast::platform::Clipboard::setText(QStringLiteral("vorher"));
    const QStringList files{libraryFile(QStringLiteral("2026/Alpen/A.mov")),
                            libraryFile(QStringLiteral("2026/Alpen/B.mov"))};
    // Keeps one list per call. Comparing it with a list holding just files therefore checks both
    // that there was one call and that it carried both paths in order.
    QList<QStringList> revealed;
    // Stands in for the real file manager and answers at once. The promise must be started, given
    // its result and finished; without the finish, the hand-off would go on waiting for it. The
    // route it reports is the one the sentence names.
    auto revealer = [&revealed](const QStringList& paths) {
        revealed.append(paths);
        QPromise<kelvast::platform::FileReveal::Route> promise;
        promise.start();
        promise.addResult(kelvast::platform::FileReveal::Route::fileManager);
        promise.finish();
        return promise.future();
    };

    // A key is stored, but Edits does not run here: the bridge sends nothing.
    model->bridge.setCachedToken(QStringLiteral("Schluessel"));
    QFuture<QString> answer =
        handOffToEdits(model->bridge, files, QStringLiteral("Alpen"), QStringLiteral("Bildtext #alpen"), {}, revealer);
    ASSERT_TRUE(waitFor([&answer] { return answer.isFinished(); }));
    EXPECT_EQ(answer.result(), "Edits ist nicht installiert. Die Dateien liegen im Dateimanager bereit.");
    EXPECT_EQ(revealed, QList<QStringList>{files});
    EXPECT_EQ(kelvast::platform::Clipboard::text(), "vorher");
}

// Here a local MCP server plays Edits, so the request really goes over HTTP. Once the tool has
// accepted the files, neither the file manager nor the clipboard may be touched.
TEST_F(HandoffTest, WhenTheAutomationTakesTheFilesNothingElseHappens)
{
    // The tool offers a list called paths, and its name comes back in the final sentence, so
    // renaming it here changes the expected text as well.
    kelvast::MCPToolDefinition tool;
    tool.name = QStringLiteral("importMedia");
    tool.inputSchema = kelvast::JSONValue::Object{
        {QStringLiteral("type"), "object"},
        {QStringLiteral("properties"),
         kelvast::JSONValue::Object{
             {QStringLiteral("paths"), kelvast::JSONValue::Object{{QStringLiteral("type"), "array"}}}}}};
    // The server and the bridge share this key; it is given to the server here and to the bridge
    // as its cached token below.
    const QString key = QStringLiteral("Edits-Schluessel_abcdef");
    kelvast::MCPHTTPServer edits(kelvast::MCPServerCore(QStringLiteral("Edits"), QStringLiteral("2.0"), QString(), key,
                                                        {tool},
                                                        [](const kelvast::MCPToolCall&) {
                                                            // Accepts any call with an empty result, which the
                                                            // bridge takes as success. The arguments are not
                                                            // inspected, so this test does not show which paths
                                                            // arrived.
                                                            QPromise<kelvast::MCPToolResult> promise;
                                                            promise.start();
                                                            promise.addResult(kelvast::MCPToolResult{});
                                                            promise.finish();
                                                            return promise.future();
                                                        }),
                                 0);
    // start() returns the port the server listens on. It has to be in the defaults before the
    // hand-off begins, because that is where the bridge looks for it.
    m_defaults->setInteger(EditsBridge::portKey(), edits.start());
    model->bridge.setCachedToken(key);
    // Claims that Edits is running. Without this the bridge would send nothing, as in the test
    // before, even with a key and a port.
    model->bridge.setRunningCheck([] { return true; });
    kelvast::platform::Clipboard::setText(QStringLiteral("vorher"));
    int reveals = 0;
    QFuture<QString> answer =
        handOffToEdits(model->bridge, {libraryFile(QStringLiteral("A.mov"))}, QStringLiteral("Alpen"),
                       QStringLiteral("Bildtext"), {}, [&reveals](const QStringList&) {
                           // Should not be reached. It counts the call and returns an empty
                           // future, so a wrong call shows up as a count other than 0.
                           ++reveals;
                           return QFuture<kelvast::platform::FileReveal::Route>();
                       });
    ASSERT_TRUE(waitFor([&answer] { return answer.isFinished(); }));
    EXPECT_EQ(answer.result(), "Edits hat 1 Dateien über die Automation übernommen (importMedia).");
    EXPECT_EQ(reveals, 0);
    EXPECT_EQ(kelvast::platform::Clipboard::text(), "vorher");
}

// The free function must pass the request on to the model once and not search by itself.
TEST_F(HandoffTest, ExportRecognitionIsTheModelsOne)
{
    recognizeExports(*model);
    EXPECT_EQ(model->recognitions, 1);
}

// Tests the button on the real page over a whole AppModel. No launcher is replaced here; nothing
// starts because the redirected folders hold no programs. A test that installs one should also set
// a launcher, as HandoffTest does.
class HandoffPageTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        environment.set("XDG_DATA_HOME", tempPath(QStringLiteral("data-home")).toUtf8());
        environment.set("XDG_DATA_DIRS", tempPath(QStringLiteral("data-system")).toUtf8());
        kelvast::platform::DesktopApps::shared().refresh();
        services = std::make_unique<SidebarServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        // Lets work queued while the model was built run first, so that it does not mix with the
        // change of folder below.
        QCoreApplication::processEvents();
        library = tempPath(QStringLiteral("Bibliothek"));
        services->library->setFolder(library);
        // The new library's first read of the assignments is under way; a
        // later read drops its answer, so once that one is in, nothing
        // replaces what the tests put into the list.
        QCoreApplication::processEvents();
        const QFuture<void> settled = model->assignments().reloadAll();
        ASSERT_TRUE(waitFor([&settled] { return settled.isFinished(); }));
    }
    void TearDown() override
    {
        // The model was built on a plain pointer to the services, so it has to go before them.
        model.reset();
        services.reset();
        kelvast::platform::DesktopApps::shared().refresh();
        AppCoreTest::TearDown();
    }
    /// A personal assignment over the material (library paths; the files are
    /// written).
    QUuid add(kelvast::tasks::AssignmentFormat format, const QStringList& material)
    {
        kelvast::tasks::Assignment made;
        made.id = QUuid::createUuid();
        made.title = QStringLiteral("Alpen");
        made.status = AssignmentStatus::planned;
        made.format = format;
        for (const QString& path : material) {
            // The files must exist so that a click gets as far as the missing program instead of
            // stopping at a missing file.
            EXPECT_TRUE(kelvast::testing::writeFile(library + QLatin1Char('/') + path, "datei"));
            made.material.append(*kelvast::RelativePath::make(path));
        }
        model->assignments().put(made, AssignmentScope::solo());
        return made.id;
    }

    kelvast::testing::ScopedEnvironment environment;
    std::unique_ptr<SidebarServices> services;
    std::unique_ptr<AppModel> model;
    QString library;
};

// Follows the button from its label to the answer shown below it. In the first row A.jpg outweighs
// the video B.mov, so Lightroom is named; in the second, C.MOV counts as a video despite its
// capital letters.
TEST_F(HandoffPageTest, TheButtonNamesTheProgramAndShowsTheAnswer)
{
    const struct Row {
        const char* name;
        kelvast::tasks::AssignmentFormat format;
        QStringList material;
        const char* button;
        const char* answer; ///< none: the button cannot be pressed
    } rows[] = {
        {"photos",
         kelvast::tasks::AssignmentFormat::carousel,
         {QStringLiteral("2026/Alpen/A.jpg"), QStringLiteral("2026/Alpen/B.mov")},
         "In Lightroom öffnen",
         "Lightroom Classic ist auf diesem Rechner nicht installiert."},
        {"videos",
         kelvast::tasks::AssignmentFormat::reel,
         {QStringLiteral("2026/Alpen/C.MOV")},
         "In DaVinci öffnen",
         "DaVinci Resolve ist auf diesem Rechner nicht installiert."},
        {"no material of a reel", kelvast::tasks::AssignmentFormat::reel, {}, "In DaVinci öffnen", nullptr},
    };
    for (const Row& row : rows) {
        const QUuid id = add(row.format, row.material);
        // A new page for each row, made after the assignment is in the list, since it looks the
        // assignment up by its id.
        AssignmentDetailPage page(model->contentPlanFaces(), &model->postPrep(), id);
        // Planned: the next step is not the hand-off, so the section offers it.
        ASSERT_TRUE(page.handoff()) << row.name;
        OpenInEditorButton* editor = page.handoff()->editorButton();
        ASSERT_TRUE(editor) << row.name;
        EXPECT_FALSE(editor->isPrimary()) << row.name;
        QLabel* answer = page.handoff()->messageLine();
        EXPECT_EQ(editor->button()->text(), QString::fromUtf8(row.button)) << row.name;
        // isVisibleTo asks whether the line would show if the page did. The page itself is not
        // shown, so isVisible would be false even with an answer present.
        EXPECT_FALSE(answer->isVisibleTo(&page)) << row.name;
        if (!row.answer) {
            // Without material there is nothing to press: the button is off and its tooltip gives
            // the reason, so the row ends before the click.
            EXPECT_FALSE(editor->button()->isEnabled()) << row.name;
            EXPECT_EQ(editor->button()->toolTip(), QStringLiteral("Der Auftrag hat noch kein Material."));
            continue;
        }
        EXPECT_EQ(editor->button()->toolTip(), QStringLiteral("Öffnet das Material, verändert nichts."));
        editor->button()->click();
        // The answer arrives through a future after the click has returned, so the test waits for
        // the line to appear.
        EXPECT_TRUE(waitFor([&] { return answer->isVisibleTo(&page); })) << row.name;
        EXPECT_EQ(answer->text(), QString::fromUtf8(row.answer)) << row.name;
        // No program was started, so the assignment must still be planned.
        EXPECT_EQ(model->assignments().entry(id)->assignment.status, AssignmentStatus::planned) << row.name;
    }

    // An id that is in no list gives a page marked as missing with no hand-off section, so
    // handoff() has to be checked for null before use.
    AssignmentDetailPage missing(model->contentPlanFaces(), &model->postPrep(), QUuid::createUuid());
    EXPECT_TRUE(missing.isMissing());
    EXPECT_EQ(missing.handoff(), nullptr);
}

} // namespace quorvel::testing
