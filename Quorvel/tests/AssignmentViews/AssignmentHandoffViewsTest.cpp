// The hand-off and publishing sections of an assignment's page offscreen:
// the status and its export-folder offer, the exports line with its reveal
// and take-over, the editor and Edits buttons, the post date row and the
// caption row, over a real model with temporary library and export folders.

#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffViews.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentDocumentRows.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffButtons.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffSections.h"
#include "Quorvel/AssignmentViews/Detail/PlanInEditsSheet.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/EditsBridge/EditsBridge.h"
#include "Quorvel/TeamViews/TeamSharing.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/UsageMode.h"
#include "platform/Clipboard.h"
#include "platform/Defaults.h"
#include "tasks/AssignmentDocument.h"
#include "tasks/MarkdownBlocks.h"
#include "testsupport/TestHelpers.h"
#include "workflow/PostTime.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPromise>
#include <QUndoStack>

#include <memory>

namespace quorvel::testing {

namespace detail_assignmenthandoffviewstest {

using kelvast::RelativePath;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;

// Each string must be one that RelativePath::make accepts, because its result is dereferenced
// without a check.
QList<RelativePath> handoffViewsPaths(const QStringList& paths)
{
    QList<RelativePath> made;
    for (const QString& path : paths)
        made.append(*RelativePath::make(path));
    return made;
}

// Builds a carousel entry titled "Alpen" with fresh random ids on each call, so several entries
// can be created in one test without clashing. With team set, the scope gets its own random id as
// well, so two team entries do not share a team.
AssignmentEntry handoffViewsEntry(const QStringList& material, const QStringList& exports = {}, bool team = false)
{
    AssignmentEntry entry{team ? AssignmentScope::team(QUuid::createUuid()) : AssignmentScope::solo(),
                          Assignment(QUuid::createUuid(), QStringLiteral("Alpen"), AssignmentFormat::carousel,
                                     QDateTime::currentDateTimeUtc())};
    // Planned is the state the tests move on from: setting inProgress later takes the editor
    // button out of the hand-off section, and readyToPost takes the Edits button out of the
    // publish section.
    entry.assignment.status = AssignmentStatus::planned;
    entry.assignment.material = handoffViewsPaths(material);
    entry.assignment.exports = handoffViewsPaths(exports);
    return entry;
}

} // namespace detail_assignmenthandoffviewstest

using namespace detail_assignmenthandoffviewstest;

class AssignmentHandoffViewsTest : public AppCoreTest {
protected:
    // Builds the services, the model and a ready library, in that order. The ASSERTs at the end
    // are fatal, and GoogleTest skips a test's body after a fatal failure here, so no test runs
    // against a model that has not read its assignments.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        // The model is given a bare pointer to the services, so they have to exist before it and
        // go after it.
        services = std::make_unique<SidebarServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        // The bridge never reads the keychain here: no key until a test gives one.
        model->editsBridge().setCachedToken(QString());
        QCoreApplication::processEvents();
        library = tempPath(QStringLiteral("Bibliothek"));
        exportFolder = tempPath(QStringLiteral("Export"));
        QDir().mkpath(library);
        QDir().mkpath(exportFolder);
        // Kept as the chosen library, with its disk: versions are copied only into that one.
        defaults().setString(LibraryStore::folderKey(), library);
        recordLibraryDisk(library);
        // The library is not scanned: the folder and then the ready state are set by hand. Tests
        // can therefore switch to scanning and back themselves and watch what the views do.
        services->library->setFolder(library);
        services->library->setState(LibraryStore::State::ready);
        // Lets events already queued by the new folder and state run before the assignments are
        // read.
        QCoreApplication::processEvents();
        const QFuture<void> settled = model->assignments().reloadAll();
        ASSERT_TRUE(waitFor([&settled] { return settled.isFinished(); }));
        // A finished reload is not enough: the solo scope must count as read too, because stored()
        // creates its personal entries there.
        ASSERT_TRUE(waitFor([this] { return model->assignments().readScopes().contains(AssignmentScope::solo()); }));
    }
    // Runs the set-up backwards: the model goes first, since it holds a pointer to the services,
    // and the base class cleans up only when both are gone.
    void TearDown() override
    {
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    /// Writes the entry's material into the library and stores a personal
    /// entry (a team's stays with the test: no project is connected).
    AssignmentEntry stored(AssignmentEntry entry)
    {
        // Every file gets the same short text whatever its ending, so no test may depend on the
        // material being a real photo or video.
        for (const RelativePath& path : entry.assignment.material)
            EXPECT_TRUE(kelvast::testing::writeFile(library + QLatin1Char('/') + path.string(), "datei"));
        // The check is that creating ends without an error. A team's entry skips this step, yet
        // its material has been written above.
        if (entry.scope.isSolo()) {
            EXPECT_EQ(futureError(model->assignments().create(entry.assignment, entry.scope)), std::nullopt);
        }
        // Hands back the entry it was given, not one read from the model. Tests change this copy
        // and pass it to setEntry, which shows a view a new state without saving it; current() is
        // the way to see what the model holds.
        return entry;
    }
    // Writes one file into the export folder and returns its full path, the form in which the
    // exports line lists its files. It does not add the file to an assignment's exports.
    QString exported(const QString& name, const QByteArray& content = "fassung")
    {
        const QString path = exportFolder + QLatin1Char('/') + name;
        EXPECT_TRUE(kelvast::testing::writeFile(path, content));
        return path;
    }
    // An unknown id gives a default entry instead of failing, so this can be polled inside
    // waitFor.
    AssignmentEntry current(const QUuid& id) { return model->assignments().entry(id).value_or(AssignmentEntry{}); }

    // Declared before the model, which is given its address. Members are destroyed in reverse
    // order, so the stack outlives the model even if TearDown were not reached.
    QUndoStack undo;
    std::unique_ptr<SidebarServices> services;
    std::unique_ptr<AppModel> model;
    QString library;
    QString exportFolder;
};

// ---- the hand-off section ------------------------------------------------------

TEST_F(AssignmentHandoffViewsTest, TheStatusAndTheExportFolderOfferFollowTheFirstRuleThatApplies)
{
    // Serves as a source for the team row: its version list is copied there, and the expected text
    // comes from the same versionLine function, so that wording is not repeated here.
    Assignment versioned;
    versioned.versions.append(
        kelvast::tasks::AssignmentVersion(1, QStringLiteral("Alpen_v1.mp4"), QDateTime::currentDateTimeUtc()));
    const QString versionLine = kelvast::tasks::AssignmentDocument::versionLine(versioned);
    const QStringList material{QStringLiteral("2026/Alpen/A.jpg")};
    const QStringList three{QStringLiteral("A.jpg"), QStringLiteral("B.jpg"), QStringLiteral("C.jpg")};
    // The status column is what the plain rule says from the listed exports alone. The section may
    // differ because it looks at the disk, and shown holds its text where it does.
    const struct Row {
        const char* name;
        AssignmentEntry entry;
        bool folderSet;
        QString status;
        bool offers;
        /// What the section says: it counts only exports that lie in the
        /// export folder, and here none does.
        std::optional<QString> shown = std::nullopt;
    } rows[] = {
        {"no material", handoffViewsEntry({}), false,
         QStringLiteral("Erst Material, dann geht es in Lightroom oder DaVinci weiter."), false},
        {"one export", handoffViewsEntry(material, {QStringLiteral("A.jpg")}), true,
         QStringLiteral("Eine Fassung liegt im Export-Ordner."), false,
         QStringLiteral("Noch keine Fassung im Export-Ordner.")},
        {"three exports", handoffViewsEntry(material, three), true,
         QStringLiteral("3 Fassungen liegen im Export-Ordner."), false,
         QStringLiteral("Noch keine Fassung im Export-Ordner.")},
        {"team with versions",
         [&] {
             // The entry builder takes no versions, so this row makes its entry in a lambda that
             // is called on the spot.
             AssignmentEntry entry = handoffViewsEntry(material, {}, true);
             entry.assignment.versions = versioned.versions;
             return entry;
         }(),
         false, versionLine, false},
        {"team without versions", handoffViewsEntry(material, {}, true), false,
         QStringLiteral("Noch keine fertige Datei im Projekt."), false},
        {"solo without export folder", handoffViewsEntry(material), false,
         QStringLiteral("Wähl in Einstellungen › Übergeben den Export-Ordner."), true},
        {"solo with export folder", handoffViewsEntry(material), true,
         QStringLiteral("Noch keine Fassung im Export-Ordner."), false},
        {"exports listed, folder unset", handoffViewsEntry(material, {QStringLiteral("A.jpg")}), false,
         QStringLiteral("Eine Fassung liegt im Export-Ordner."), false},
    };
    // The rows fix the order of the rules. Missing material comes before the missing export
    // folder, so the first row has no offer although no folder is set. Listed exports come before
    // it too, so the last row has none either. Only the solo entry with material, no exports and
    // no folder gets the button.
    for (const Row& row : rows) {
        EXPECT_EQ(HandoffWording::statusText(row.entry, row.folderSet), row.status) << row.name;
        EXPECT_EQ(HandoffWording::offersExportFolder(row.entry, row.folderSet), row.offers) << row.name;

        // The section shows the same, and the team's finished files only in a team.
        model->workflow().setExportFolder(row.folderSet ? std::optional<QString>(exportFolder) : std::nullopt);
        // Cleared for each row, so that a sheet found after the click below can only come from
        // that click.
        model->windowState().setSetupSheet(std::nullopt);
        const AssignmentEntry entry = stored(row.entry);
        // Made anew in each round: the section is its child and is deleted with it before the next
        // row changes the export folder.
        QWidget window;
        auto* section = new HandoffSection(model->contentPlanFaces(), entry, &window);
        window.show();
        EXPECT_EQ(section->titleLabel()->text(), QStringLiteral("Übergeben")) << row.name;
        // The list with only A.jpg appears in two rows. With the folder set the section finds no
        // such file and says there is none yet; with no folder set it shows the listed count of
        // one.
        EXPECT_EQ(section->statusLabel()->text(), row.shown.value_or(row.status)) << row.name;
        EXPECT_EQ(section->exportFolderButton()->isVisibleTo(section), row.offers) << row.name;
        // In a solo scope the part is not just hidden, it does not exist, so callers have to
        // expect a null pointer.
        EXPECT_EQ(section->finishedFiles() != nullptr, !entry.scope.isSolo()) << row.name;
        ASSERT_TRUE(section->steps()) << row.name;
        EXPECT_FALSE(section->exportsLine()->isVisibleTo(section)) << row.name << ": no export lies on disk";
        if (row.offers) {
            section->exportFolderButton()->click();
            EXPECT_EQ(model->windowState().setupSheet(), SetupSheet::exportFolder()) << row.name;
        }
    }
}

TEST_F(AssignmentHandoffViewsTest, TheAccessoryGoesWhileTheNextStepOpensTheEditorAndAnswersStay)
{
    model->workflow().setExportFolder(exportFolder);
    AssignmentEntry entry = stored(handoffViewsEntry({QStringLiteral("2026/Alpen/A.jpg")}));
    QWidget window;
    auto* section = new HandoffSection(model->contentPlanFaces(), entry, &window);
    window.show();
    OpenInEditorButton* editor = section->editorButton();
    ASSERT_TRUE(editor);
    EXPECT_EQ(section->accessory(), editor);
    EXPECT_FALSE(section->message());

    // Its answer becomes the section's message, replaced by the next one.
    QPromise<QString> first;
    // The opener stands in for starting the program. It returns the future of a promise the test
    // holds, so the test decides when the answer comes.
    editor->setOpener([&first](const AssignmentEntry&, const QList<MediaItem>&) { return first.future(); });
    // The click comes before the promise is started, so the section has to cope with a future that
    // has not begun yet.
    editor->button()->click();
    first.start();
    first.addResult(QStringLiteral("Erste Antwort."));
    first.finish();
    // The answer arrives through the event loop and not inside finish(), so it has to be waited
    // for.
    ASSERT_TRUE(waitFor([&] { return section->message() == QStringLiteral("Erste Antwort."); }));
    EXPECT_TRUE(section->messageLine()->isVisibleTo(section));

    // In progress without exports: the page's next step offers the editor itself.
    entry.assignment.status = AssignmentStatus::inProgress;
    // From here on the section is asked again for its button. The editor pointer taken above
    // should not be used any more, since the section no longer offers that button.
    section->setEntry(entry);
    EXPECT_EQ(section->editorButton(), nullptr);
    EXPECT_EQ(section->accessory(), nullptr);
    EXPECT_EQ(section->message(), QStringLiteral("Erste Antwort."));
}

// ---- the exports line ----------------------------------------------------------

TEST_F(AssignmentHandoffViewsTest, TheExportsLineShowsAndHandsOnlyTheVersionsOnDisk)
{
    model->workflow().setExportFolder(exportFolder);
    // The entry lists three files but only the first and the third are written. The gap in the
    // middle shows that a missing file is skipped while the others keep their listed order.
    const QString a = exported(QStringLiteral("Alpen_1.jpg"));
    const QString c = exported(QStringLiteral("Alpen_3.jpg"));
    AssignmentEntry entry = handoffViewsEntry(
        {QStringLiteral("2026/Alpen/A.jpg")},
        {QStringLiteral("Alpen_1.jpg"), QStringLiteral("Alpen_2.jpg"), QStringLiteral("Alpen_3.jpg")});
    entry = stored(entry);
    QWidget window;
    QStringList reports;
    auto* line = new AssignmentExportsLine(
        model->contentPlanFaces(), entry, [&reports](const QString& text) { reports.append(text); }, &window);
    QList<QStringList> revealed;
    // Replaces the action behind the show button with a list, so the test sees which files are
    // handed over and how often.
    line->setReveal([&revealed](const QStringList& files) { revealed.append(files); });
    window.show();
    EXPECT_TRUE(line->isVisibleTo(&window));
    EXPECT_EQ(line->files(), (QStringList{a, c}));
    EXPECT_EQ(line->countLabel()->text(), QStringLiteral("2 Fassungen"));
    {
        // The section's status counts what the line shows, not what is listed.
        auto* section = new HandoffSection(model->contentPlanFaces(), entry, &window);
        // The entry lists three exports, yet the expected number is 2, the same as on the line
        // above.
        EXPECT_EQ(section->statusLabel()->text(), QStringLiteral("2 Fassungen liegen im Export-Ordner."));
        // Removed at once, so that the window holds only the exports line for the steps that
        // follow.
        delete section;
    }
    line->showButton()->click();
    EXPECT_EQ(revealed, (QList<QStringList>{{a, c}}));
    // No adventure: no take-over.
    EXPECT_FALSE(line->adoptButton()->isVisibleTo(line));

    // With an adventure and a ready library it is offered; not while the library scans.
    entry.assignment.adventureID = QStringLiteral("2026/Alpen");
    line->setEntry(entry);
    EXPECT_TRUE(line->adoptButton()->isVisibleTo(line));
    // Neither change of state is followed by setEntry: the line has to follow the library's state
    // by itself.
    services->library->setState(LibraryStore::State::scanning);
    EXPECT_FALSE(line->adoptButton()->isVisibleTo(line));
    services->library->setState(LibraryStore::State::ready);
    ASSERT_TRUE(line->adoptButton()->isVisibleTo(line));

    line->adoptButton()->click();
    // Copying runs in the background, and the report is the sign that it has ended. The files are
    // looked for only after it.
    ASSERT_TRUE(waitFor([&reports] { return !reports.isEmpty(); }));
    EXPECT_EQ(reports.first(), QStringLiteral("2 Dateien geprüft nach „2026/Alpen/bearbeitet“ kopiert."));
    EXPECT_TRUE(QFileInfo::exists(library + QStringLiteral("/2026/Alpen/bearbeitet/Alpen_1.jpg")));
    EXPECT_TRUE(QFileInfo::exists(library + QStringLiteral("/2026/Alpen/bearbeitet/Alpen_3.jpg")));
    EXPECT_FALSE(QFileInfo::exists(library + QStringLiteral("/2026/Alpen/bearbeitet/Alpen_2.jpg")));

    // The library refreshes after the copy; once it is ready again, a second take-over finds them there.
    ASSERT_TRUE(waitFor([&] { return line->adoptButton()->isVisibleTo(line); }));
    line->adoptButton()->click();
    // The first report is still in the list, so the test waits for a count of two and not just for
    // a list with something in it.
    ASSERT_TRUE(waitFor([&reports] { return reports.size() == 2; }));
    EXPECT_EQ(reports.last(), QStringLiteral("Die Fassungen liegen schon in der Bibliothek."));

    // Without an export folder the line is gone.
    model->workflow().setExportFolder(std::nullopt);
    EXPECT_FALSE(line->isVisibleTo(&window));
    EXPECT_TRUE(line->files().isEmpty());
}

TEST_F(AssignmentHandoffViewsTest, TheTakeOverOutcomeIsWordedFromTheFourCounts)
{
    // As the texts show, the counts stand for files copied, files that could not be copied, files
    // already there, and files with a known name but other content that were put beside the old
    // one. For example, 3, 0, 2, 1 gives one sentence for the 3, one for the 2 and one for the 1.
    const struct Row {
        EditedCopyCounts counts;
        const char* adventure;
        const char* text;
    } rows[] = {
        {{3, 0, 2, 1},
         "2026/Alpen",
         "3 Dateien geprüft nach „2026/Alpen/bearbeitet“ kopiert. 2 Dateien lagen schon da. Eine Datei mit gleichem "
         "Namen, aber anderem Inhalt liegen als neue Fassung daneben."},
        {{0, 2, 0, 0}, "2026/Alpen", "0 Dateien geprüft nach „2026/Alpen/bearbeitet“ kopiert, 2 nicht."},
        {{0, 0, 0, 0}, "2026/Alpen", "Die Fassungen liegen schon in der Bibliothek."},
        {{0, 0, 4, 0}, "2026/Alpen", "Die Fassungen liegen schon in der Bibliothek."},
        {{1, 1, 1, 0},
         "2026/Alpen",
         "Eine Datei geprüft nach „2026/Alpen/bearbeitet“ kopiert, 1 nicht. Eine Datei lagen schon da."},
        {{0, 1, 3, 0}, "2025/Rom", "0 Dateien geprüft nach „2025/Rom/bearbeitet“ kopiert, 1 nicht."},
        {{0, 0, 0, 2},
         "2026/Alpen",
         "Die Fassungen liegen schon in der Bibliothek. 2 Dateien mit gleichem Namen, aber anderem Inhalt liegen "
         "als neue Fassung daneben."},
        {{1200, 0, 0, 0}, "2026/Alpen", "1.200 Dateien geprüft nach „2026/Alpen/bearbeitet“ kopiert."},
    };
    // With nothing copied, the sentence about files already there is left out: 0, 1, 3, 0 names
    // only the failure, and 0, 0, 4, 0 becomes the plain text that the versions are there. One
    // file is written as "Eine" at the start of a sentence but as "1" before "nicht", and 1200
    // gets the German thousands point.
    for (const Row& row : rows)
        EXPECT_EQ(HandoffWording::adoptionOutcome(row.counts, QString::fromUtf8(row.adventure)),
                  QString::fromUtf8(row.text));
}

// ---- the editor button ---------------------------------------------------------

TEST_F(AssignmentHandoffViewsTest, TheEditorButtonIsNamedByTheProgramAndWaitsWhileBusy)
{
    const auto item = [](const QString& name, bool video) { return MediaItem(name, name, name, video); };
    // The items decide before the format does. A single photo means Lightroom even for a reel, and
    // videos alone mean DaVinci even for a carousel; the format counts only when there are no
    // items.
    const struct Row {
        const char* name;
        QList<MediaItem> items;
        AssignmentFormat format;
        const char* title;
    } rows[] = {
        {"videos only",
         {item(QStringLiteral("A.mov"), true), item(QStringLiteral("B.mp4"), true)},
         AssignmentFormat::carousel,
         "In DaVinci öffnen"},
        {"one photo among videos",
         {item(QStringLiteral("A.mov"), true), item(QStringLiteral("B.jpg"), false)},
         AssignmentFormat::reel,
         "In Lightroom öffnen"},
        {"no items of a reel", {}, AssignmentFormat::reel, "In DaVinci öffnen"},
        {"no items of a carousel", {}, AssignmentFormat::carousel, "In Lightroom öffnen"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(OpenInEditorButton::title(row.items, row.format), QString::fromUtf8(row.title)) << row.name;

    // Without material: disabled with its help.
    QWidget window;
    // The third argument picks the look: true gives the PrimaryButton checked below, false the
    // LinkButton of the next part.
    auto* empty = new OpenInEditorButton(model->contentPlanFaces(), stored(handoffViewsEntry({})), true, {}, &window);
    EXPECT_FALSE(empty->button()->isEnabled());
    EXPECT_EQ(empty->button()->toolTip(), QStringLiteral("Der Auftrag hat noch kein Material."));
    EXPECT_NE(qobject_cast<PrimaryButton*>(empty->button()), nullptr);

    // Busy while the hand-off runs; the answer goes to the report.
    const AssignmentEntry entry = stored(handoffViewsEntry({QStringLiteral("2026/Alpen/A.mov")}));
    QStringList reports;
    auto* button = new OpenInEditorButton(
        model->contentPlanFaces(), entry, false, [&reports](const QString& text) { reports.append(text); }, &window);
    EXPECT_NE(qobject_cast<LinkButton*>(button->button()), nullptr);
    EXPECT_EQ(button->button()->text(), QStringLiteral("In DaVinci öffnen"));
    EXPECT_EQ(button->button()->toolTip(), QStringLiteral("Öffnet das Material, verändert nichts."));
    // Stays unfinished until the test ends it, so the busy state can be checked without depending
    // on timing.
    QPromise<QString> opening;
    QList<MediaItem> handed;
    int calls = 0;
    button->setOpener([&](const AssignmentEntry&, const QList<MediaItem>& items) {
        ++calls;
        handed = items;
        return opening.future();
    });
    window.show();
    button->button()->click();
    EXPECT_TRUE(button->isBusy());
    EXPECT_EQ(button->button()->text(), QStringLiteral("Öffne …"));
    EXPECT_FALSE(button->button()->isEnabled());
    // Calls the hand-off directly, past the disabled button. The busy state itself has to refuse a
    // second run, so the opener's count stays at 1.
    button->handOff();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(handed.size(), 1);
    // The relative material path has been joined to the library folder before it reaches the
    // opener. The file holds only a word of text, so the video flag cannot come from its content.
    EXPECT_EQ(handed.first().url(), library + QStringLiteral("/2026/Alpen/A.mov"));
    EXPECT_TRUE(handed.first().isVideo());
    opening.start();
    opening.addResult(QStringLiteral("Eine Datei in DaVinci Resolve geöffnet."));
    opening.finish();
    // Only the end of the busy state is waited for. The report is checked right after it without
    // another wait, so it must have been delivered by then.
    ASSERT_TRUE(waitFor([&] { return !button->isBusy(); }));
    EXPECT_EQ(button->button()->text(), QStringLiteral("In DaVinci öffnen"));
    EXPECT_TRUE(button->button()->isEnabled());
    EXPECT_EQ(reports, QStringList{QStringLiteral("Eine Datei in DaVinci Resolve geöffnet.")});
}

// ---- the post date row ---------------------------------------------------------

TEST_F(AssignmentHandoffViewsTest, TheUsualPostingHourProposesTheTimeOfAChosenDay)
{
    const QTimeZone berlin("Europe/Berlin");
    // Home and local zone are the same here, so the hour in the settings can be compared with the
    // result directly, without converting it.
    defaults().setString(WorkflowStore::homeTimeZoneKey(), QStringLiteral("Europe/Berlin"));
    QWidget window;
    auto* row = new PostDateRow(model->contentPlanFaces(), stored(handoffViewsEntry({})), &window);
    // Set explicitly so that the result does not depend on the time zone of the computer running
    // the test.
    row->setLocalTimeZone(berlin);
    const QDateTime picked(QDate(2026, 5, 14), QTime(8, 30), berlin);
    // Pairs a stored hour with the hour expected. With nothing stored the proposal is 19:00. 6 and
    // 23 are taken as they are, while 0, 5 and 24 fall back to 19.
    const struct Row {
        std::optional<qint64> stored;
        int hour;
    } rows[] = {{std::nullopt, 19}, {0, 19}, {5, 19}, {24, 19}, {6, 6}, {23, 23}};
    // One row serves all cases, so the hour must be read anew at each adjust() and not kept from
    // the time the row was made.
    for (const Row& hour : rows) {
        if (hour.stored)
            defaults().setInteger(WorkflowStore::homeHourKey(), *hour.stored);
        else
            defaults().remove(WorkflowStore::homeHourKey());
        // Only the day of the picked moment is kept. 14 May at 08:30 becomes 14 May at 19:00, or
        // at 06:00 when 6 is stored; the 30 minutes are dropped.
        EXPECT_EQ(row->adjust(picked), QDateTime(QDate(2026, 5, 14), QTime(hour.hour, 0), berlin))
            << hour.stored.value_or(-1);
    }
}

TEST_F(AssignmentHandoffViewsTest, TheOnlineLineShowsTheHomeTimeOnlyWhereItsOffsetDiffers)
{
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone newYork("America/New_York");
    AssignmentEntry entry = stored(handoffViewsEntry({}));
    QWidget window;
    defaults().setString(WorkflowStore::homeTimeZoneKey(), QStringLiteral("Europe/Berlin"));
    auto* same = new PostDateRow(model->contentPlanFaces(), entry, &window);
    same->setLocalTimeZone(berlin);
    window.show();
    // Without a post date there is no text at all, not an empty one, and the label is hidden as
    // well.
    EXPECT_FALSE(same->onlineText());
    EXPECT_FALSE(same->onlineLabel()->isVisibleTo(&window));

    entry.assignment.postAt = QDateTime(QDate(2026, 5, 15), QTime(19, 0), berlin);
    same->setEntry(entry);
    // The expected text is built with the same postTimeText the app offers, so this checks which
    // zones are passed. The next check makes sure that equal zones add no home time.
    EXPECT_EQ(same->onlineText(),
              QStringLiteral("online ") + kelvast::postTimeText(*entry.assignment.postAt, berlin, berlin));
    EXPECT_FALSE(same->onlineText()->contains(QStringLiteral("zu Hause")));
    EXPECT_TRUE(same->onlineLabel()->isVisibleTo(&window));
    EXPECT_EQ(same->onlineLabel()->text(), *same->onlineText());
    EXPECT_EQ(same->picker()->date(), entry.assignment.postAt);

    defaults().setString(WorkflowStore::homeTimeZoneKey(), QStringLiteral("America/New_York"));
    // A second row is made after the home zone has changed, so the test does not rely on an
    // existing row noticing a changed setting.
    auto* away = new PostDateRow(model->contentPlanFaces(), entry, &window);
    away->setLocalTimeZone(berlin);
    // In May Berlin is two hours ahead of UTC and New York four behind it, so 19:00 in Berlin is
    // 13:00 at home, and the line has to name both.
    EXPECT_EQ(away->onlineText(),
              QStringLiteral("online ") + kelvast::postTimeText(*entry.assignment.postAt, newYork, berlin));
    EXPECT_TRUE(away->onlineText()->contains(QStringLiteral(" (zu Hause "))) << away->onlineText()->toStdString();
}

TEST_F(AssignmentHandoffViewsTest, AChangedPostDateIsOneUndoableChange)
{
    const AssignmentEntry entry = stored(handoffViewsEntry({}));
    QWidget window;
    auto* row = new PostDateRow(model->contentPlanFaces(), entry, &window);
    window.show();
    const QDateTime when(QDate(2026, 6, 2), QTime(19, 0), QTimeZone("Europe/Berlin"));
    row->set(when);
    // QDateTime compares moments, not zones, so this also holds if the date comes back from the
    // model in another time zone.
    ASSERT_TRUE(waitFor([&] { return current(entry.id()).assignment.postAt == when; }));
    // The saved date and the undo step may not appear at the same moment, so each is waited for on
    // its own.
    ASSERT_TRUE(waitFor([&] { return undo.canUndo(); }));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Posttermin ändern"));

    // "Ohne" clears it, and undo brings the date back.
    row->set(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !current(entry.id()).assignment.postAt; }));
    // Both steps must be on the stack before undo() is called. With only the first one there, undo
    // would take back the setting of the date instead of its removal.
    ASSERT_TRUE(waitFor([&] { return undo.count() == 2; }));
    undo.undo();
    ASSERT_TRUE(waitFor([&] { return current(entry.id()).assignment.postAt == when; }));
}

// ---- the Edits button ----------------------------------------------------------

TEST_F(AssignmentHandoffViewsTest, TheEditsButtonConnectsFirstOnlyWhereEditsIsThereWithoutAKey)
{
    model->workflow().setExportFolder(exportFolder);
    EditsBridge& bridge = model->editsBridge();
    QWidget window;
    window.resize(900, 700);
    const AssignmentEntry entry = stored(handoffViewsEntry({QStringLiteral("2026/Alpen/A.jpg")}));
    // Makes a new button for each case and replaces the search for Edits, so the outcome does not
    // depend on what is installed on the computer. The lambda keeps its own copy of the answer
    // because it is called after make has returned.
    const auto make = [&](std::optional<QString> installed) {
        auto* button = new OpenInEditsButton(model->contentPlanFaces(), entry, false, {}, &window);
        button->setEditsLocator([installed] { return installed; });
        return button;
    };
    window.show();
    // Only the presence of a value matters to these cases: it says that Edits was found.
    const std::optional<QString> edits = QStringLiteral("/Applications/Edits.app");

    // The key is known: planning at once.
    bridge.setCachedToken(QStringLiteral("schluessel"));
    OpenInEditsButton* known = make(edits);
    EXPECT_EQ(known->button()->text(), QStringLiteral("In Edits planen"));
    ASSERT_TRUE(known->button()->isEnabled());
    known->button()->click();
    EXPECT_FALSE(known->isConnecting());
    ASSERT_TRUE(known->isPlanning());
    // A window-modal dialog that is open while the test goes on means that click() returned
    // without waiting for it, so the test can close the sheet itself.
    EXPECT_EQ(known->planSheet()->windowModality(), Qt::WindowModal);
    known->planSheet()->reject();
    ASSERT_TRUE(waitFor([&] { return !known->isPlanning(); }));

    // Edits is missing: planning at once, the sheet tells the rest.
    bridge.setCachedToken(QString());
    // The key is missing here too, but connecting would be of no use without the program. The
    // connect sheet comes only when Edits is found and no key is known.
    OpenInEditsButton* missing = make(std::nullopt);
    missing->button()->click();
    EXPECT_FALSE(missing->isConnecting());
    ASSERT_TRUE(missing->isPlanning());
    missing->planSheet()->reject();
    ASSERT_TRUE(waitFor([&] { return !missing->isPlanning(); }));

    // Installed without a key: the connect sheet; cancelled, nothing follows, twice.
    OpenInEditsButton* connecting = make(edits);
    // The second round shows that a cancelled connection leaves the button ready to be pressed
    // again.
    for (int round = 0; round < 2; ++round) {
        connecting->button()->click();
        ASSERT_TRUE(connecting->isConnecting()) << round;
        EXPECT_EQ(connecting->connectDialog()->windowModality(), Qt::WindowModal);
        ASSERT_TRUE(connecting->connectSheet()) << round;
        EXPECT_FALSE(connecting->isPlanning()) << round;
        connecting->connectDialog()->reject();
        ASSERT_TRUE(waitFor([&] { return !connecting->isConnecting(); })) << round;
        EXPECT_FALSE(connecting->isPlanning()) << round;
    }
    // A key given in the connect sheet leads on to planning.
    connecting->button()->click();
    ASSERT_TRUE(connecting->isConnecting());
    // The key has to be known before the dialog is accepted, as it would be after a successful
    // connection, since accepting leads straight on to planning.
    bridge.setCachedToken(QStringLiteral("neu"));
    connecting->connectDialog()->accept();
    ASSERT_TRUE(waitFor([&] { return connecting->isPlanning(); }));
    EXPECT_EQ(connecting->planSheet()->entry().id(), entry.id());
    connecting->planSheet()->reject();
}

TEST_F(AssignmentHandoffViewsTest, TheEditsButtonNeedsAFileToHandOver)
{
    model->workflow().setExportFolder(exportFolder);
    QWidget window;
    // Nothing at all: disabled.
    auto* nothing = new OpenInEditsButton(model->contentPlanFaces(), stored(handoffViewsEntry({})), false, {}, &window);
    EXPECT_FALSE(nothing->button()->isEnabled());
    // press() is called directly, past the disabled button, and must still open neither sheet.
    nothing->press();
    EXPECT_FALSE(nothing->isPlanning());
    EXPECT_FALSE(nothing->isConnecting());

    // Exports listed but gone from the folder, material present: the material decides.
    AssignmentEntry listed =
        stored(handoffViewsEntry({QStringLiteral("2026/Alpen/A.jpg")}, {QStringLiteral("Weg.jpg")}));
    // This entry has a listed export that does not exist. It must not block the button, because
    // there is material to fall back on.
    auto* material = new OpenInEditsButton(model->contentPlanFaces(), listed, false, {}, &window);
    EXPECT_TRUE(material->button()->isEnabled());

    // Exports listed but gone and no material: disabled; once one is exported, enabled.
    AssignmentEntry bare = stored(handoffViewsEntry({}, {QStringLiteral("Da.jpg")}));
    auto* exportsOnly = new OpenInEditsButton(model->contentPlanFaces(), bare, false, {}, &window);
    EXPECT_FALSE(exportsOnly->button()->isEnabled());
    exported(QStringLiteral("Da.jpg"));
    // The same entry is set again after the file has been written. setEntry therefore has to look
    // into the folder anew even when the entry itself is unchanged; the test does not expect the
    // button to notice the file by itself.
    exportsOnly->setEntry(bare);
    EXPECT_TRUE(exportsOnly->button()->isEnabled());
}

// ---- the publish section -------------------------------------------------------

TEST_F(AssignmentHandoffViewsTest, ThePublishSectionIsTitledByTheUsageModeAndLeavesEditsToTheNextStep)
{
    AssignmentEntry entry = stored(handoffViewsEntry({QStringLiteral("2026/Alpen/A.jpg")}));
    QWidget window;
    auto* section = new PublishSection(model->contentPlanFaces(), entry, {}, &window);
    window.show();
    // The mode is changed while the section is showing and no new entry is set, so the title has
    // to follow the model by itself, in both directions.
    model->setUsageMode(kelvast::UsageMode::solo);
    EXPECT_EQ(section->titleLabel()->text(), QStringLiteral("Posten"));
    model->setUsageMode(kelvast::UsageMode::soloClients);
    // Checks the ground for the title: "Abgeben" belongs to a mode that shows the clients area. If
    // the profile changed, the test would stop here and not at a puzzling text.
    ASSERT_TRUE(kelvast::profile(kelvast::UsageMode::soloClients).shows(kelvast::ModeProfile::Area::clients));
    EXPECT_EQ(section->titleLabel()->text(), QStringLiteral("Abgeben"));
    model->setUsageMode(kelvast::UsageMode::solo);
    EXPECT_EQ(section->titleLabel()->text(), QStringLiteral("Posten"));

    // Planned: the Edits button is the accessory; ready to post: the next step has it.
    ASSERT_TRUE(section->editsButton());
    EXPECT_EQ(section->accessory(), section->editsButton());
    EXPECT_FALSE(section->editsButton()->isPrimary());
    entry.assignment.status = AssignmentStatus::readyToPost;
    // Makes sure that the next step really is planning in Edits. Otherwise the missing button
    // below could have another cause.
    ASSERT_EQ(model->assignmentDisplay().nextAction(entry),
              kelvast::tasks::AssignmentDocument::NextAction::planInEdits);
    section->setEntry(entry);
    EXPECT_EQ(section->editsButton(), nullptr);
    EXPECT_EQ(section->accessory(), nullptr);
    // The date row and the team link do not depend on the next step and stay when the accessory
    // goes.
    ASSERT_TRUE(section->postDate());
    ASSERT_TRUE(section->teamLink());
}

TEST_F(AssignmentHandoffViewsTest, TheCaptionIsCopiedWholeUntilItChanges)
{
    AssignmentEntry entry = stored(handoffViewsEntry({}));
    QWidget window;
    int shown = 0;
    // The callback stands for the page's own way to its caption page; the section only calls it
    // and the test counts the calls.
    auto* section = new PublishSection(
        model->contentPlanFaces(), entry, [&shown] { ++shown; }, &window);
    window.show();

    // Empty: the hint, the way to the page, no copy.
    EXPECT_EQ(section->captionPreview()->text(), QStringLiteral("Noch keine Caption."));
    EXPECT_FALSE(section->copyButton()->isVisibleTo(section));
    EXPECT_EQ(section->captionButton()->toolTip(), QStringLiteral("Zeigt die Seite „Caption“ im Dokument"));
    section->captionButton()->click();
    EXPECT_EQ(shown, 1);

    // Holds Markdown marks and an empty line on purpose for the checks: the preview and the copied
    // text have to differ in how they treat them.
    const QString caption = QStringLiteral("Über den Gipfel **im Nebel**.\n\nZweiter Absatz #alpen");
    entry.assignment.caption = caption;
    section->setEntry(entry);
    EXPECT_EQ(section->captionPreview()->text(), kelvast::tasks::MarkdownBlocks::preview(caption));
    ASSERT_TRUE(section->copyButton()->isVisibleTo(section));
    EXPECT_EQ(section->copyButton()->text(), QStringLiteral("Kopieren"));
    EXPECT_EQ(section->copyButton()->accessibleName(), QStringLiteral("Caption kopieren"));

    // Puts a different text on the clipboard first, so that the comparison after the click cannot
    // succeed with something left there earlier.
    kelvast::platform::Clipboard::setText(QStringLiteral("vorher"));
    section->copyButton()->click();
    // The clipboard gets the caption exactly as written, with its asterisks and paragraphs, and
    // not the text of the preview.
    EXPECT_EQ(kelvast::platform::Clipboard::text(), caption);
    EXPECT_TRUE(section->isCopied());
    EXPECT_EQ(section->copyButton()->text(), QStringLiteral("Kopiert"));
    EXPECT_EQ(section->copyButton()->accessibleName(), QStringLiteral("Caption kopiert"));

    // Another change leaves it copied; a new caption text does not.
    entry.assignment.title = QStringLiteral("Alpen im Nebel");
    section->setEntry(entry);
    EXPECT_TRUE(section->isCopied());
    entry.assignment.caption = caption + QStringLiteral(" #berge");
    section->setEntry(entry);
    EXPECT_FALSE(section->isCopied());
    EXPECT_EQ(section->copyButton()->text(), QStringLiteral("Kopieren"));
    EXPECT_EQ(section->copyButton()->accessibleName(), QStringLiteral("Caption kopieren"));
}

TEST_F(AssignmentHandoffViewsTest, ThePostedMarkNeedsTheStatusAndItsTime)
{
    AssignmentEntry entry = stored(handoffViewsEntry({}));
    QWidget window;
    auto* section = new PublishSection(model->contentPlanFaces(), entry, {}, &window);
    window.show();
    const QDateTime postedAt(QDate(2026, 3, 7), QTime(18, 45), QTimeZone("Europe/Berlin"));
    // Either half alone is not enough: a posted entry without a time has nothing to show, and a
    // time on an entry that is only ready does not count.
    const struct Row {
        const char* name;
        AssignmentStatus status;
        std::optional<QDateTime> postedAt;
        bool mark;
    } rows[] = {
        {"posted with its time", AssignmentStatus::posted, postedAt, true},
        {"posted without a time", AssignmentStatus::posted, std::nullopt, false},
        {"ready with a time", AssignmentStatus::readyToPost, postedAt, false},
    };
    for (const Row& row : rows) {
        // Status and time are both set in every round because the same entry is used again;
        // otherwise a value from the row before would remain.
        entry.assignment.status = row.status;
        entry.assignment.postedAt = row.postedAt;
        section->setEntry(entry);
        EXPECT_EQ(section->postedMark()->isVisibleTo(section), row.mark) << row.name;
        if (row.mark) {
            EXPECT_EQ(section->postedLabel()->text(), QStringLiteral("Gepostet ") + GermanDate::dateTime(postedAt));
        }
    }
}

TEST_F(AssignmentHandoffViewsTest, BothSectionsArePictured)
{
    model->workflow().setExportFolder(exportFolder);
    exported(QStringLiteral("Alpen_1.jpg"));
    exported(QStringLiteral("Alpen_2.jpg"));
    // A home zone other than that of the post date makes the online line carry both times in the
    // picture, provided the local zone is not New York's as well.
    defaults().setString(WorkflowStore::homeTimeZoneKey(), QStringLiteral("America/New_York"));
    AssignmentEntry entry = handoffViewsEntry({QStringLiteral("2026/Alpen/A.jpg"), QStringLiteral("2026/Alpen/B.jpg")},
                                              {QStringLiteral("Alpen_1.jpg"), QStringLiteral("Alpen_2.jpg")});
    entry.assignment.adventureID = QStringLiteral("2026/Alpen");
    entry.assignment.caption = QStringLiteral("Nebel über dem Gipfel, dann Sonne. #alpen #berge");
    entry.assignment.postAt = QDateTime(QDate(2026, 5, 15), QTime(19, 0), QTimeZone("Europe/Berlin"));
    entry = stored(entry);
    // Both sections stand without a parent here, so each is a window of its own and can be
    // pictured alone.
    HandoffSection handoff(model->contentPlanFaces(), entry);
    const QImage handoffPicture = saveGrab(&handoff, QStringLiteral("assignment-handoff-section"), QSize(640, 200));
    // Only the existence of the picture is checked, not what it shows; judging the look is left to
    // whoever opens the saved file.
    EXPECT_FALSE(handoffPicture.isNull());
    // isVisible() is true only when the section itself is on screen, unlike the isVisibleTo() used
    // above. It relies on saveGrab having shown the section and left it open.
    EXPECT_TRUE(handoff.exportsLine()->isVisible());
    PublishSection publish(model->contentPlanFaces(), entry, {});
    const QImage publishPicture = saveGrab(&publish, QStringLiteral("assignment-publish-section"), QSize(640, 260));
    EXPECT_FALSE(publishPicture.isNull());
    EXPECT_TRUE(publish.postDate()->onlineLabel()->isVisible());
}

} // namespace quorvel::testing
