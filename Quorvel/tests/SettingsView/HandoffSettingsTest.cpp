// The hand-off pane of the settings window offscreen: the export watch
// section over a real export watch store and real folders, the pane's rows
// over the application model (the Edits states against a real MCP server
// standing in for Edits), and the Edits connect sheet against a bridge
// whose checks the test answers, with the in-memory keychain.

#include "Quorvel/SettingsView/HandoffSettings.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/EditsBridge/AutomationSecrets.h"
#include "Quorvel/EditsBridge/EditsBridge.h"
#include "Quorvel/EditsBridge/EditsConnection.h"
#include "Quorvel/ExportWatch/ExportWatchSettingsConnection.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/ExportWatchSettings.h"
#include "Quorvel/SettingsView/SettingsView.h"
#include "Quorvel/SetupSheets/PlaceSetupSheets.h"
#include "Quorvel/SetupSheets/SetupSheetView.h"
#include "Quorvel/SetupSteps/EditsConnectSheet.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/PlatformWords.h"
#include "mcp/MCPHTTPServer.h"
#include "mcp/MCPServerCore.h"
#include "platform/Clipboard.h"
#include "platform/DefaultsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>

namespace quorvel::testing {

namespace detail_handoffsettingstest {

// The presentation's content is the setup-sheet dispatcher, as at start.
const bool handoffSheetsInstalled = (SetupSheetView::install(), true);

const QString handoffKey = QStringLiteral("edits-key-4711-geheim");

class SectionLibrary : public ReadyLibrary {};

// Derives from the store to reach m_isReady, which setReadyForTest sets directly, with no scan of
// a library behind it.
class SectionEdited : public EditedStore {
public:
    // Left empty, so that a refresh asked for by the export watch neither reads files nor changes
    // the readiness the test has set.
    void refresh(const QString&, const QList<kelvast::LibraryFile>&, const QList<kelvast::Trip>&, qint64) override {}
    void setReadyForTest(bool ready) { m_isReady = ready; }
};

/// What the export watch needs of the application: a ready library and a
/// ready edited-versions store, nothing else.
class SectionModel : public QObject, public ExportWatchModel {
public:
    // The model is its own QObject, so its signals and its lifetime are those of the fixture
    // member.
    QObject* exportWatchModelObject() override { return this; }
    LibraryStore& library() override { return libraryStore; }
    Protection& protection() override { return protectionStore; }
    EditedStore& edited() override { return editedStore; }
    WorkflowStore& workflow() override { return workflowStore; }
    AssignmentService& assignments() override { return service; }
    void showToast(const QString&, const QString&, bool) override {}

    // The order of these members matters: protectionStore takes references to libraryStore and
    // oneDrive, so both have to be declared before it. They are then built first and destroyed
    // after it.
    SectionLibrary libraryStore;
    kelvast::OneDriveService oneDrive;
    Protection protectionStore{libraryStore, oneDrive};
    SectionEdited editedStore;
    WorkflowStore workflowStore;
    AssignmentService service;
};

/// A bridge whose checks wait until the test answers them.
class AnsweredBridge : public EditsBridge {
public:
    // Counts the calls, answered or not. The tests compare it to show that a key led to exactly
    // one check, or to none.
    int checks = 0;
    /// The bridge's key at each check.
    QStringList checkedKeys;
    // Does no work of its own: it notes the call and hands out a future that stays running until
    // answer() finishes it. A second call before an answer replaces the promise, and Qt cancels
    // the future of a promise dropped unfinished.
    QFuture<void> check() override
    {
        ++checks;
        // Read at the moment of the call, so a test can tell that the key reached the bridge
        // before the check began. No key is noted as an empty string, which keeps one entry for
        // each check.
        checkedKeys << cachedToken().value_or(QString());
        m_pending = std::make_shared<QPromise<void>>();
        m_pending->start();
        return m_pending->future();
    }
    // True from check() until answer(). Tests wait for this before they answer, since an answer
    // given earlier would leave the later check running.
    bool isPending() const { return bool(m_pending); }
    // Stands for the end of a check. The outcome is set before the future finishes, so whoever
    // waits for the future already finds the sentence and the verified state. With no check
    // pending only the outcome changes.
    void answer(const QString& sentence, bool verified)
    {
        setOutcome(sentence, verified);
        if (m_pending) {
            m_pending->finish();
            m_pending.reset();
        }
    }

private:
    // Null while no check runs; isPending() relies on that.
    std::shared_ptr<QPromise<void>> m_pending;
};

/// Messages written while a test runs (none may hold the key).
QStringList& handoffMessages()
{
    // Qt takes a plain function as message handler, which cannot carry a fixture with it, so the
    // list lives here. It outlasts each test and has to be cleared by the next one.
    static QStringList messages;
    return messages;
}

// Keeps the text alone and passes nothing on, so messages do not reach the console while this
// handler is installed.
void keepHandoffMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    handoffMessages().append(message);
}

// The texts of a row's detail lines in their order, so that one comparison covers number, order
// and wording.
QStringList detailTexts(const SettingsRowLayout* row)
{
    QStringList texts;
    for (const SettingsDetailLine* line : row->detailLines())
        texts << line->text();
    return texts;
}

} // namespace detail_handoffsettingstest

using namespace detail_handoffsettingstest;

// ---- The export watch section ----------------------------------------------------

class ExportWatchSectionTest : public AppCoreTest {
protected:
    // The two files the store keeps between runs are removed before show() builds a store, so no
    // test starts from what an earlier one recognised. The library and the edited versions are
    // made ready here because the watch asks the model for both.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        QFile::remove(ExportWatchStore::seenFile());
        QFile::remove(ExportWatchStore::ledgerFile());
        exports = tempPath(QStringLiteral("Exporte"));
        ASSERT_TRUE(QDir().mkpath(exports));
        ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("Bibliothek"))));
        model.libraryStore.ready(tempPath(QStringLiteral("Bibliothek")), 1);
        model.editedStore.setReadyForTest(true);
    }
    // A failed assertion can leave a check blocked at the gate. The permits come first so that it
    // can go on, then its end is awaited, since the readers use this fixture. After that the
    // section, the connection and the store go, each before the object it refers to.
    void TearDown() override
    {
        // Far more permits than the tests have files, so every read still waiting gets one; spare
        // permits do no harm, as the semaphore goes with the fixture.
        gate.release(100);
        if (store) {
            EXPECT_TRUE(waitFor([this] { return !store->isChecking(); }));
        }
        section.reset();
        watch.reset();
        store.reset();
        AppCoreTest::TearDown();
    }

    /// The store over the folders (from the defaults, as at start) and the
    /// section over it. A check holds on each file it reads until the test
    /// releases the gate.
    ExportWatchSection& show(const QStringList& folders, bool copies = false)
    {
        // Both values have to be in the defaults before the store is made further down, because
        // its folders and its switch come from there.
        defaults().setArray(ExportWatchStore::foldersKey(), QVariantList(folders.begin(), folders.end()));
        defaults().setBool(ExportWatchStore::copyKey(), copies);
        ExportWatchStore::Readers readers;
        // Blocks whichever thread runs it, so the check has to read files away from the test's
        // thread, which meanwhile serves events. The flag is raised before acquire(): once it is
        // seen, the check has reached a file and stays there until a permit arrives.
        readers.signals_ = [this](const QString& file) {
            reading = true;
            gate.acquire();
            // Only the file name is filled in, so nothing else about a file can count as a sign of
            // editing.
            kelvast::EditSignals none;
            none.fileName = QFileInfo(file).fileName();
            return none;
        };
        // The remaining readers answer at once without touching the file. Hash, size, date and
        // duration are absent, and every file gets the same digest, so the content written by a
        // test plays no part.
        readers.hash = [](const QString&) { return std::optional<kelvast::PerceptualHash>(); };
        readers.digest = [](const QString&) { return std::optional<QString>(QStringLiteral("abc")); };
        readers.pixels = [](const QString&) { return std::optional<kelvast::PixelSize>(); };
        readers.captured = [](const QString&) { return std::optional<QDateTime>(); };
        readers.duration = [](const QString&) { return std::optional<double>(); };
        // Every file is old enough to count as written.
        store =
            std::make_unique<ExportWatchStore>(readers, [] { return QDateTime::currentDateTimeUtc().addSecs(3600); });
        // The connection refers to the store and the section holds a bare pointer to the
        // connection; the fixture owns all three. They are built in this order and taken down in
        // reverse.
        watch = std::make_unique<ExportWatchSettingsConnection>(*store);
        section = std::make_unique<ExportWatchSection>(watch.get());
        section->resize(640, section->sizeHint().height());
        section->show();
        return *section;
    }

    QString exports;
    SectionModel model;
    std::unique_ptr<ExportWatchStore> store;
    std::unique_ptr<ExportWatchSettingsConnection> watch;
    std::unique_ptr<ExportWatchSection> section;
    // Starts without permits, so the first read blocks until a test releases one. The gate and the
    // flag are declared after the store and would be destroyed before it, which is why TearDown
    // ends the check and drops the store itself.
    QSemaphore gate;
    std::atomic<bool> reading = false;
};

// The store is never started here: the rows come from its folder list alone, so no check and no
// gate are involved.
TEST_F(ExportWatchSectionTest, WithoutAFolderOnlyTheChooseRowIsShown)
{
    ExportWatchSection& shown = show({});
    EXPECT_EQ(shown.headerLabel()->text(), QStringLiteral("Bearbeitetes erkennen"));
    EXPECT_EQ(shown.footerLabel()->text(),
              QStringLiteral("Erkennt Fassungen aus Lightroom, Capture One, DaVinci, Final Cut, Edits und CapCut. "
                             "Verschoben oder umbenannt wird nie."));
    ASSERT_NE(shown.chooseRow(), nullptr);
    EXPECT_EQ(shown.chooseRow()->titleLabel()->text(), QStringLiteral("Export-Ordner beobachten"));
    EXPECT_EQ(detailTexts(shown.chooseRow()),
              QStringList{QStringLiteral("Neue Fassungen werden erkannt und ihrem Original zugeordnet")});
    EXPECT_EQ(shown.chooseRow()->statusPill(), nullptr);
    EXPECT_EQ(shown.chooseButton()->text(), QStringLiteral("Ordner wählen …"));
    EXPECT_TRUE(shown.folderRows().isEmpty());
    EXPECT_EQ(shown.copyRow(), nullptr);
    EXPECT_EQ(shown.checkRow(), nullptr);
    saveGrab(&shown, QStringLiteral("export-watch-section-empty"), QSize(640, shown.sizeHint().height()));

    // Choosing a folder in the panel adds its row.
    store->setPicker([this](const ExportWatchStore::FolderPanel&) { return QStringList{exports}; });
    // The picker set above answers in place of a folder dialog, so the click returns with the
    // folder already added. The rows are read straight afterwards without serving events, which
    // requires the section to rebuild itself within the click.
    shown.chooseButton()->click();
    ASSERT_EQ(shown.folderRows().size(), 1);
    EXPECT_EQ(shown.folderRows().at(0)->titleLabel()->text(), QStringLiteral("Exporte"));
    // The section stays the same object while its rows are replaced, so a row has to be asked for
    // again after each change and may then be null.
    EXPECT_EQ(shown.chooseRow(), nullptr);
    EXPECT_NE(shown.copyRow(), nullptr);
}

// The copy switch belongs to the store, not to its row. The row disappears with the last folder,
// and the one that comes back has to show the value the store kept.
TEST_F(ExportWatchSectionTest, RemovingTheLastFolderBringsBackTheChooseRowAndKeepsTheSwitch)
{
    ExportWatchSection& shown = show({exports}, true);
    ASSERT_EQ(shown.folderRows().size(), 1);
    ASSERT_NE(shown.copyRow(), nullptr);
    EXPECT_TRUE(shown.copyRow()->isOn());
    EXPECT_EQ(shown.copyRow()->titleLabel()->text(), QStringLiteral("Neue Fassungen ins Abenteuer kopieren"));
    EXPECT_EQ(detailTexts(shown.copyRow()),
              QStringList{QStringLiteral("Nach „<Abenteuer>/bearbeitet“, geprüft wie jede Kopie. Der Export bleibt "
                                         "im Export-Ordner.")});
    EXPECT_EQ(shown.removeButtons().at(0)->toolTip(),
              QStringLiteral("Quorvel sieht hier nicht mehr nach. Im Ordner ändert sich nichts."));

    // The switch writes the store (and through it the defaults).
    shown.copyRow()->switchButton()->click();
    EXPECT_FALSE(store->copiesIntoLibrary());
    EXPECT_EQ(defaults().boolean(ExportWatchStore::copyKey()), false);
    // The sheet of values runs true (from show), false after the first click, true after this one.
    // The final true is what has to survive the removal of the folder below.
    shown.copyRow()->switchButton()->click();
    EXPECT_TRUE(store->copiesIntoLibrary());

    shown.removeButtons().at(0)->click();
    EXPECT_TRUE(store->folders().isEmpty());
    ASSERT_NE(shown.chooseRow(), nullptr);
    EXPECT_TRUE(shown.folderRows().isEmpty());
    EXPECT_EQ(shown.copyRow(), nullptr);
    EXPECT_TRUE(store->copiesIntoLibrary());
    // Nothing in the folder changed.
    EXPECT_TRUE(QFileInfo(exports).isDir());

    // Added through the store and not through a button, so the section has to follow the store's
    // own change.
    store->add(exports);
    ASSERT_NE(shown.copyRow(), nullptr);
    EXPECT_TRUE(shown.copyRow()->isOn());
}

TEST_F(ExportWatchSectionTest, TheRowsOfSeveralFoldersNameThemAndTheirPlace)
{
    // One folder on a mounted drive, one on this computer; the folders need
    // not be there for their rows.
    ExportWatchSection& shown = show({QStringLiteral("/media/ich/SSD/Lightroom-Exporte"), exports});
    // Rows follow the order of the folder list in the defaults, here the drive first and the local
    // folder second.
    ASSERT_EQ(shown.folderRows().size(), 2);
    // The title is the last part of the path, and the place is the name of the mounted drive:
    // /media/ich/SSD/Lightroom-Exporte gives "Lightroom-Exporte" and "SSD".
    EXPECT_EQ(shown.folderRows().at(0)->titleLabel()->text(), QStringLiteral("Lightroom-Exporte"));
    EXPECT_EQ(detailTexts(shown.folderRows().at(0)), QStringList{QStringLiteral("„Lightroom-Exporte“ auf SSD")});
    EXPECT_EQ(shown.folderRows().at(1)->titleLabel()->text(), QStringLiteral("Exporte"));
    // The words for this computer depend on the platform, so the expected text is built with the
    // same lookup instead of being written out.
    EXPECT_EQ(
        detailTexts(shown.folderRows().at(1)),
        QStringList{QStringLiteral("„Exporte“ auf ") + kelvast::PlatformWords::word(QStringLiteral("diesem Mac"))});
    for (const QAbstractButton* remove : shown.removeButtons())
        EXPECT_EQ(remove->text(), QStringLiteral("Entfernen"));

    // Before any check recognised something, "Nachsehen" is its label alone.
    ASSERT_NE(shown.checkRow(), nullptr);
    EXPECT_EQ(shown.checkRow()->titleLabel()->text(), QStringLiteral("Nachsehen"));
    EXPECT_TRUE(shown.checkRow()->detailLines().isEmpty());
    EXPECT_EQ(shown.moreButton()->text(), QStringLiteral("Weiterer Ordner …"));
    EXPECT_EQ(shown.checkNowButton()->text(), QStringLiteral("Jetzt nachsehen"));
    saveGrab(&shown, QStringLiteral("export-watch-section-folders"), QSize(640, shown.sizeHint().height()));

    // Removing the first keeps the second, in order.
    shown.removeButtons().at(0)->click();
    // Remove buttons and folder rows share their index: button 0 took away the drive's folder and
    // the local one moved up.
    ASSERT_EQ(shown.folderRows().size(), 1);
    EXPECT_EQ(shown.folderRows().at(0)->titleLabel()->text(), QStringLiteral("Exporte"));
}

// Holds a check in the middle of a file to look at the buttons in that state. The gate makes the
// moment last as long as needed, so the expectations do not depend on timing.
TEST_F(ExportWatchSectionTest, JetztNachsehenRunsACheckAndIsDisabledWhileItRuns)
{
    ExportWatchSection& shown = show({exports});
    store->start(&model);
    // The folder is still empty, so a check set off by the start meets no file, needs no permit
    // and ends by itself. Creating the file only after this leaves it for the check that the
    // button starts.
    ASSERT_TRUE(waitFor([this] { return !store->isChecking(); }));
    QFile file(exports + QStringLiteral("/Gipfel-Bearbeitet.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("gipfel");
    // Closed before the check, so that the bytes are on disk and the file is complete when the
    // folder is listed.
    file.close();

    ASSERT_TRUE(shown.checkNowButton()->isEnabled());
    shown.checkNowButton()->click();
    // True as soon as the click returns, before any file has been read.
    EXPECT_TRUE(store->isChecking());
    // From here the reader sits at the gate, so the check cannot end while the buttons are
    // compared.
    ASSERT_TRUE(waitFor([this] { return reading.load(); }));
    EXPECT_FALSE(shown.checkNowButton()->isEnabled());
    // A running check disables its own button only; folders and the switch can still be changed.
    EXPECT_TRUE(shown.moreButton()->isEnabled());
    EXPECT_TRUE(shown.removeButtons().at(0)->isEnabled());
    EXPECT_TRUE(shown.copyRow()->switchButton()->isEnabled());

    // One permit for the one file in the folder. A second file would block again and the wait
    // below would run out.
    gate.release();
    ASSERT_TRUE(waitFor([this] { return !store->isChecking(); }));
    EXPECT_TRUE(shown.checkNowButton()->isEnabled());
    // The check looked at the new file.
    EXPECT_TRUE(store->seen().files.contains(exports + QStringLiteral("/Gipfel-Bearbeitet.jpg")));
}

// ---- The pane ----------------------------------------------------------------------

class HandoffPaneTest : public KeychainAppTest {
protected:
    // The services come before the model, which is handed a bare pointer to them. Serving events
    // once lets work queued by the model's construction run before a pane is shown.
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        registerTestFonts();
        services = std::make_unique<SidebarServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        QCoreApplication::processEvents();
    }
    // Reverse order of creation: the pane uses the model's faces and the model uses the services.
    void TearDown() override
    {
        pane.reset();
        model.reset();
        services.reset();
        KeychainAppTest::TearDown();
    }
    // Builds a fresh pane over the current model and keeps it in the fixture. A reference from an
    // earlier call is invalid afterwards.
    HandoffSettings& showPane()
    {
        pane = std::make_unique<HandoffSettings>(model->setupFaces());
        pane->resize(720, pane->sizeHint().height());
        pane->show();
        QCoreApplication::processEvents();
        return *pane;
    }

    std::unique_ptr<SidebarServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<HandoffSettings> pane;
};

TEST_F(HandoffPaneTest, TheSectionsInOrderAndTheProgramRows)
{
    HandoffSettings& shown = showPane();
    QStringList headers;
    // Collects the headers in the order of the child widgets and leaves out sections without one,
    // so both a missing and a misplaced section change the list.
    for (SettingsSection* section : shown.findChildren<SettingsSection*>())
        if (section->headerLabel())
            headers << section->headerLabel()->text();
    EXPECT_EQ(headers, (QStringList{"Programme", "Ordner", "Bearbeitetes erkennen", "Termine"}));
    EXPECT_EQ(shown.photoEditorPicker()->labels(), (QStringList{"Lightroom Classic", "Lightroom"}));
    EXPECT_EQ(shown.photoEditorPicker()->selection(), 0);
    // Neither has a Linux version; the row says it as the hand-off would.
    EXPECT_FALSE(isInstalled(EditorApp::lightroomClassic));
    EXPECT_FALSE(isInstalled(EditorApp::lightroom));
    EXPECT_EQ(shown.photoRow()->titleLabel()->text(), QStringLiteral("Fotos öffnen in"));
    EXPECT_EQ(detailTexts(shown.photoRow()),
              QStringList{QStringLiteral("Lightroom Classic und Lightroom gibt es auf diesem Rechner nicht.")});
    EXPECT_EQ(shown.videoRow()->titleLabel()->text(), QStringLiteral("Videos öffnen in"));
    // The video row ends in a plain label where the photo row has a picker: there is one program
    // and nothing to choose.
    EXPECT_EQ(qobject_cast<QLabel*>(shown.videoRow()->trailing())->text(), QStringLiteral("DaVinci Resolve"));

    // "Lightroom" is stored under "photoEditor", and the picker follows the setting.
    QTest::mouseClick(shown.photoEditorPicker(), Qt::LeftButton, {},
                      shown.photoEditorPicker()->optionRect(1).center().toPoint());
    EXPECT_EQ(defaults().string(QStringLiteral("photoEditor")), QStringLiteral("lightroom"));
    // Reads the stored string back as the enum value, which ties the text written by the picker to
    // the one the application understands.
    EXPECT_EQ(storedPhotoEditor(defaults()), EditorApp::lightroom);
    // Written past the picker on purpose, to show that it follows a change made elsewhere.
    defaults().setString(QStringLiteral("photoEditor"), QStringLiteral("lightroomClassic"));
    EXPECT_EQ(shown.photoEditorPicker()->selection(), 0);

    // The reminders are on by default; switching them off stores false.
    EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(HandoffSettings::remindersKey()));
    EXPECT_EQ(shown.remindersRow()->titleLabel()->text(), QStringLiteral("An Termine erinnern"));
    EXPECT_EQ(detailTexts(shown.remindersRow()),
              QStringList{QStringLiteral("Am Vortag um 18 Uhr und am Tag um 9 Uhr")});
    EXPECT_TRUE(shown.remindersRow()->isOn());
    shown.remindersRow()->switchButton()->click();
    // Switching off has to store an explicit false, because the reminders count as on while
    // nothing is stored.
    EXPECT_EQ(defaults().boolean(QStringLiteral("remindersEnabled")), false);
}

// Walks one row through no key, a stored but unchecked key, and a verified key. The last step goes
// over real HTTP to the server below, so the bridge's own check is exercised too.
TEST_F(HandoffPaneTest, TheEditsRowInItsThreeStates)
{
    // A stand-in for Edits' automation that takes the key.
    kelvast::MCPHTTPServer server(kelvast::MCPServerCore(QStringLiteral("Edits"), QStringLiteral("2.0"), QString(),
                                                         handoffKey, {},
                                                         [](const kelvast::MCPToolCall&) {
                                                             // Each tool call gets an empty result, finished
                                                             // before the future is returned, so a caller never
                                                             // waits for it.
                                                             QPromise<kelvast::MCPToolResult> none;
                                                             none.start();
                                                             none.addResult(kelvast::MCPToolResult{});
                                                             none.finish();
                                                             return none.future();
                                                         }),
                                  0);
    // start() returns the port, and the defaults carry it to the bridge. This has to happen before
    // the check further down.
    defaults().setInteger(EditsBridge::portKey(), server.start());

    HandoffSettings& shown = showPane();
    // The pane shown now (a new one below).
    const auto status = [this] {
        // Reads the row through the fixture and not through the local reference, which goes stale
        // when the pane is replaced. Text and style number are joined so that a right word in a
        // wrong colour fails too; a row without a pill gives an empty string.
        const StatusPill* pill = pane->editsRow()->statusPill();
        return pill ? pill->text() + QStringLiteral(" | ") + QString::number(int(pill->style())) : QString();
    };
    EXPECT_EQ(shown.editsRow()->titleLabel()->text(), QStringLiteral("Edits"));
    EXPECT_TRUE(shown.editsRow()->detailLines().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("Nicht verbunden | ") + QString::number(int(StatusPill::Style::neutral)));
    EXPECT_EQ(shown.editsButton()->text(), QStringLiteral("Verbinden …"));
    saveGrab(&shown, QStringLiteral("handoff-settings-pane"), QSize(720, shown.sizeHint().height()));

    // A stored key, not checked yet.
    AutomationSecrets::write(handoffKey, AutomationSecrets::editsTokenAccount());
    // Written behind the back of the running model. The model is therefore made anew below, so
    // that its bridge finds the key in the keychain as it would at the next start.
    pane.reset();
    // Emptied first, because assigning directly would build the new model while the old one still
    // used the same services.
    model = nullptr;
    model = std::make_unique<AppModel>(services.get());
    HandoffSettings& stored = showPane();
    // A stored key alone keeps the neutral style; only a successful check turns the pill to ok.
    EXPECT_EQ(status(), QStringLiteral("Schlüssel eingetragen | ") + QString::number(int(StatusPill::Style::neutral)));
    EXPECT_EQ(stored.editsButton()->text(), QStringLiteral("Neu verbinden …"));

    // A check that Edits answers.
    model->editsBridge().setRunningCheck([] { return true; });
    QFuture<void> checked = model->editsBridge().check();
    ASSERT_TRUE(waitFor([&checked] { return checked.isFinished(); }));
    ASSERT_TRUE(model->editsBridge().isVerified())
        << model->editsBridge().lastCheck().value_or(QString()).toStdString();
    EXPECT_EQ(status(), QStringLiteral("Verbunden | ") + QString::number(int(StatusPill::Style::ok)));
    EXPECT_EQ(stored.editsButton()->text(), QStringLiteral("Neu verbinden …"));
}

TEST_F(HandoffPaneTest, TheExportFolderRowAndTheSheetsItOpens)
{
    HandoffSettings& shown = showPane();
    EXPECT_EQ(shown.exportFolderRow()->titleLabel()->text(), QStringLiteral("Export-Ordner"));
    EXPECT_EQ(detailTexts(shown.exportFolderRow()), QStringList{QStringLiteral("Noch nicht gewählt")});
    EXPECT_EQ(shown.exportFolderButton()->text(), QStringLiteral("Wählen …"));

    // Set in the workflow store while the pane is shown: the row and its button have to follow
    // without a new pane. The folder need not exist, as the text is made from the path alone.
    model->workflow().setExportFolder(QStringLiteral("/media/ich/SSD/Exporte"));
    EXPECT_EQ(detailTexts(shown.exportFolderRow()), QStringList{QStringLiteral("„Exporte“ auf SSD")});
    EXPECT_EQ(shown.exportFolderButton()->text(), QStringLiteral("Ändern …"));

    // "Ändern …" opens the export folder sheet, "Verbinden …" the Edits sheet
    // in its place; closing leaves no sheet open.
    shown.exportFolderButton()->click();
    // The click has already returned, so the dialog is open without blocking. setup() names the
    // sheet that is open and is empty when there is none.
    ASSERT_EQ(shown.setup(), SetupSheet::exportFolder());
    ASSERT_NE(shown.setupDialog(), nullptr);
    // The content is a SetupSheetView because the dispatcher was installed at the top of the
    // namespace. shownAs() then tells which sheet it chose.
    auto* view = qobject_cast<SetupSheetView*>(static_cast<SetupSheetDialog*>(shown.setupDialog())->content());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->shownAs<ExportFolderSheet>(), nullptr);
    shown.setupDialog()->reject();
    EXPECT_EQ(shown.setup(), std::nullopt);

    shown.editsButton()->click();
    ASSERT_EQ(shown.setup(), SetupSheet::edits());
    // Fetched again, because the earlier view belonged to the dialog that was closed.
    view = qobject_cast<SetupSheetView*>(static_cast<SetupSheetDialog*>(shown.setupDialog())->content());
    ASSERT_NE(view, nullptr);
    auto* sheet = view->shownAs<EditsConnectSheet>();
    ASSERT_NE(sheet, nullptr);
    // The sheet has to work on the model's own connection, so that a key entered there shows in
    // the pane. The check for null after it rules out two missing connections passing as equal.
    EXPECT_EQ(sheet->edits(), model->setupFaces().edits);
    EXPECT_NE(sheet->edits(), nullptr);
    EXPECT_TRUE(shown.setupDialog()->isModal() || shown.setupDialog()->windowModality() == Qt::WindowModal);
    // On the first step there is nothing to go back to, so the leading button closes the sheet.
    sheet->stepper()->leadingButton()->click();
    EXPECT_EQ(shown.setup(), std::nullopt);
}

TEST_F(HandoffPaneTest, TheSettingsWindowShowsThePaneInsteadOfAPlaceholder)
{
    model->setUsageMode(kelvast::UsageMode::solo);
    // Stored before the view is built, which opens the pane the defaults name: "uebergeben" stands
    // for Pane::handoff.
    defaults().setString(SettingsView::defaultsKey(), QStringLiteral("uebergeben"));
    SettingsView view(model->setupFaces(), &model->pairing(), nullptr);
    EXPECT_EQ(view.pane(), SettingsView::Pane::handoff);
    EXPECT_NE(qobject_cast<HandoffSettings*>(view.paneWidget()), nullptr);
}

// ---- The Edits connect sheet ----------------------------------------------------------

class EditsConnectSheetTest : public KeychainAppTest {
protected:
    // The list still holds the messages of the test before, so it is cleared before the handler
    // goes in. The previous handler is kept to be put back afterwards.
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        registerTestFonts();
        handoffMessages().clear();
        m_handler = qInstallMessageHandler(&keepHandoffMessage);
    }
    // Drops the sheet while the handler is still installed, so messages from its destruction are
    // searched as well. Then come the two places a key could leak to: the defaults file and the
    // log.
    void TearDown() override
    {
        sheet.reset();
        qInstallMessageHandler(m_handler);
        // The key went nowhere but into the keychain.
        defaults().sync();
        // Searches the raw bytes on disk, after the sync above has written them, so the key would
        // be found under whatever name it was stored. A file that cannot be opened is passed over.
        QFile written(defaults().filePath());
        if (written.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(written.readAll().contains(handoffKey.toUtf8()));
        }
        for (const QString& message : handoffMessages())
            EXPECT_FALSE(message.contains(handoffKey)) << message.toStdString();
        KeychainAppTest::TearDown();
    }

    /// A sheet over the bridge, shown (which takes the stored key), with a
    /// short wait before the key is stored and checked.
    EditsConnectSheet& open(EditsBridge& bridge)
    {
        // Counts for the sheet being opened, so a second open() in one test starts from zero
        // again.
        dismissed = 0;
        // The bridge's surface goes with the bridge.
        auto* connection = new EditsConnection(bridge, &bridge);
        // The connection is a child of the bridge. The bridge is local to each test and goes
        // before TearDown drops the sheet, so the sheet must not need its connection when it is
        // destroyed. Opening again replaces the old sheet, and references to it end here.
        sheet = std::make_unique<EditsConnectSheet>(connection, [this] { ++dismissed; });
        // Set before show(), because showing with a stored key already starts the wait.
        sheet->setDebounceInterval(30);
        sheet->resize(780, 560);
        // No events are served here: a wait started on showing stays pending.
        sheet->show();
        return *sheet;
    }
    // Returns nothing because ASSERT_NE needs a void function. The key field exists on the key
    // step only, hence the check after advancing.
    static void toKeyStep(EditsConnectSheet& shown)
    {
        shown.stepper()->advance();
        ASSERT_NE(shown.keyField(), nullptr);
        settled(shown);
    }
    /// Serves events until the step change has faded in (for the pictures).
    static void settled(EditsConnectSheet& shown)
    {
        // A step fades in through a graphics effect on its body, and the change is over once that
        // effect is gone. Events are served meanwhile, so a wait that is already running can end
        // in here and start its check.
        EXPECT_TRUE(
            waitFor([&shown] { return shown.stepper()->body() && !shown.stepper()->body()->graphicsEffect(); }));
    }
    // Asks the keychain itself and not the bridge's cached copy; empty when nothing is stored.
    static std::optional<QString> storedKey()
    {
        return AutomationSecrets::read(AutomationSecrets::editsTokenAccount());
    }

    std::unique_ptr<EditsConnectSheet> sheet;
    int dismissed = 0;

private:
    QtMessageHandler m_handler = nullptr;
};

TEST_F(EditsConnectSheetTest, TheFrameAndTheOpenStep)
{
    AnsweredBridge bridge;
    EditsConnectSheet& shown = open(bridge);
    EXPECT_EQ(EditsConnectSheet::debounceMs, 400);
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Edits verbinden"));
    EXPECT_EQ(shown.stepper()->heading()->text(), QStringLiteral("Öffne Edits."));
    ASSERT_EQ(shown.trail().steps.size(), 2);
    EXPECT_TRUE(shown.trail().steps.at(0).isOptional);
    EXPECT_FALSE(shown.trail().steps.at(1).isOptional);
    EXPECT_EQ(shown.trail().summit, QStringLiteral("Fertig"));
    ASSERT_NE(shown.openCard(), nullptr);
    EXPECT_EQ(shown.openCard()->titleLabel()->text(), QStringLiteral("Edits öffnen"));
    EXPECT_FALSE(shown.openCard()->isSelected());
    saveGrab(&shown, QStringLiteral("edits-connect-open"), QSize(780, 560));

    // Edits has no program here: the card says so and leaves its step open
    // (an optional one: the sheet goes on all the same).
    shown.openCard()->click();
    EXPECT_TRUE(handoffMessages().contains(QStringLiteral("Edits ist auf diesem Rechner nicht installiert.")))
        << handoffMessages().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(shown.trail().answered.contains(QStringLiteral("open")));
    EXPECT_FALSE(shown.openCard()->isSelected());

    // Without a key nothing is stored or checked, and "key" stays unanswered.
    toKeyStep(shown);
    EXPECT_EQ(shown.stepper()->heading()->text(), QStringLiteral("Füg den Schlüssel ein."));
    EXPECT_EQ(shown.keyField()->field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(shown.keyField()->field()->placeholderText(), QStringLiteral("Schlüssel"));
    EXPECT_LE(shown.keyField()->maximumWidth(), EditsKeyField::widest);
    EXPECT_EQ(shown.pasteButton()->text(), QStringLiteral("Einfügen"));
    EXPECT_EQ(shown.keyStatus(), EditsConnectSheet::KeyStatus::none);
    EXPECT_FALSE(shown.statusLabel()->isVisibleTo(&shown));
    EXPECT_FALSE(shown.isWaiting());
    // The key step is not optional, so it holds the sheet back until it is answered, unlike the
    // open step just passed.
    EXPECT_FALSE(shown.trail().canAdvance());
    saveGrab(&shown, QStringLiteral("edits-connect-key"), QSize(780, 560));
    EXPECT_EQ(bridge.checks, 0);
    EXPECT_EQ(storedKey(), std::nullopt);

    // The same button does two things: on the second step it goes back to position 0, on the first
    // it closes the sheet and calls the dismissal once.
    shown.stepper()->leadingButton()->click();
    EXPECT_EQ(shown.trail().position, 0);
    shown.stepper()->leadingButton()->click();
    EXPECT_EQ(dismissed, 1);
}

TEST_F(EditsConnectSheetTest, TypingStoresAndChecksOnceAfterTheLastKey)
{
    AnsweredBridge bridge;
    EditsConnectSheet& shown = open(bridge);
    toKeyStep(shown);

    // Sends 21 separate key presses, so the text changes 21 times. Without the restarted wait,
    // beginnings of the key would be stored and checked as well.
    QTest::keyClicks(shown.keyField()->field(), handoffKey);
    // Nothing yet: the wait starts anew with every key.
    EXPECT_TRUE(shown.isWaiting());
    EXPECT_EQ(bridge.checks, 0);
    EXPECT_EQ(storedKey(), std::nullopt);

    ASSERT_TRUE(waitFor([&bridge] { return bridge.checks > 0; }));
    EXPECT_EQ(bridge.checks, 1);
    // The list was filled inside check(), so the whole key had reached the bridge before the check
    // began.
    EXPECT_EQ(bridge.checkedKeys, QStringList{handoffKey});
    EXPECT_EQ(storedKey(), handoffKey);
    EXPECT_EQ(bridge.cachedToken(), handoffKey);

    // While it runs: "Prüfe …" beside a spinner.
    EXPECT_TRUE(shown.isChecking());
    EXPECT_EQ(shown.keyStatusText(), QStringLiteral("Prüfe …"));
    // Spinner and symbol share the place beside the text, and only one of them shows at a time.
    EXPECT_TRUE(shown.statusSpinner()->isVisibleTo(&shown));
    EXPECT_FALSE(shown.statusSymbol()->isVisibleTo(&shown));
    saveGrab(&shown, QStringLiteral("edits-connect-checking"), QSize(780, 560));

    // The sentence has several parts and lines, but a verified check is shown as "Verbunden"
    // alone.
    bridge.answer(QStringLiteral("Verbunden: 3 Werkzeuge. Kein Import-Werkzeug erkannt.\na, b, c"), true);
    ASSERT_TRUE(waitFor([&shown] { return !shown.isChecking(); }));
    EXPECT_EQ(shown.keyStatus(), EditsConnectSheet::KeyStatus::verified);
    EXPECT_EQ(shown.statusLabel()->text(), QStringLiteral("Verbunden"));
    EXPECT_TRUE(shown.statusSymbol()->isVisibleTo(&shown));
    EXPECT_EQ(shown.statusSymbol()->name(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_TRUE(shown.trail().answered.contains(QStringLiteral("key")));
    EXPECT_TRUE(shown.trail().canAdvance());
    saveGrab(&shown, QStringLiteral("edits-connect-verified"), QSize(780, 560));
    // Success must not set off another round: one check in all, and no wait running.
    EXPECT_EQ(bridge.checks, 1);
    EXPECT_FALSE(shown.isWaiting());

    shown.stepper()->advance();
    settled(shown);
    ASSERT_TRUE(shown.trail().isSummary());
    // The summary follows the last step and has a SummaryCard as its body; any other body gives
    // null here.
    auto* summary = qobject_cast<SummaryCard*>(shown.stepper()->body());
    ASSERT_NE(summary, nullptr);
    const QStringList texts = shownTexts(summary);
    EXPECT_TRUE(texts.contains(QStringLiteral("Edits ist verbunden.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("„In Edits planen“ schickt Dateien und Text direkt hin.")));
    EXPECT_EQ(shown.stepper()->heading()->text(), QStringLiteral("Passt das so?"));
    saveGrab(&shown, QStringLiteral("edits-connect-summary"), QSize(780, 560));
    ASSERT_NE(shown.stepper()->trailingButton(), nullptr);
    EXPECT_EQ(shown.stepper()->trailingButton()->text(), QStringLiteral("Fertig"));
    EXPECT_TRUE(shown.stepper()->trailingButton()->isEnabled());
    shown.stepper()->trailingButton()->click();
    EXPECT_EQ(dismissed, 1);
}

// The bridge outlives the first sheet and still holds the key and its verified state. The second
// sheet has to take both over without asking again.
TEST_F(EditsConnectSheetTest, ReopeningAfterASuccessfulCheckCanFinishAtOnceWithoutACheck)
{
    AnsweredBridge bridge;
    {
        EditsConnectSheet& first = open(bridge);
        toKeyStep(first);
        // Sets the whole text in one change, which goes through the same wait as typing.
        first.keyField()->field()->setText(handoffKey);
        ASSERT_TRUE(waitFor([&bridge] { return bridge.isPending(); }));
        bridge.answer(QStringLiteral("Verbunden: 0 Werkzeuge. Kein Import-Werkzeug erkannt."), true);
        ASSERT_TRUE(waitFor([&first] { return !first.isChecking(); }));
    }
    EditsConnectSheet& again = open(bridge);
    // The open card was never clicked in the first sheet, so this answer comes from the verified
    // bridge: a connection that works shows that Edits was open.
    EXPECT_TRUE(again.trail().answered.contains(QStringLiteral("open")));
    EXPECT_TRUE(again.trail().answered.contains(QStringLiteral("key")));
    EXPECT_TRUE(again.trail().canFinish());
    EXPECT_FALSE(again.isWaiting());
    toKeyStep(again);
    // The stored key fills the hidden field.
    EXPECT_EQ(again.keyField()->field()->text(), handoffKey);
    EXPECT_EQ(again.keyStatus(), EditsConnectSheet::KeyStatus::verified);
    EXPECT_FALSE(again.isWaiting());
    // Filling the field from the keychain must not count as typing, or it would start a wait and a
    // second check.
    EXPECT_EQ(bridge.checks, 1);
}

TEST_F(EditsConnectSheetTest, AfterARestartTheStoredKeyIsCheckedAgainSoonAfterShowing)
{
    AutomationSecrets::write(handoffKey, AutomationSecrets::editsTokenAccount());
    // A new bridge, as after a relaunch: the key is in the keychain, nothing verified.
    AnsweredBridge bridge;
    EditsConnectSheet& shown = open(bridge);
    EXPECT_FALSE(shown.trail().answered.contains(QStringLiteral("key")));
    // open() serves no events, so the wait started by showing cannot have ended yet, short as it
    // is.
    EXPECT_TRUE(shown.isWaiting());
    EXPECT_EQ(bridge.checks, 0);
    ASSERT_TRUE(waitFor([&bridge] { return bridge.checks > 0; }));
    EXPECT_EQ(bridge.checkedKeys, QStringList{handoffKey});
    bridge.answer(QStringLiteral("Verbunden: 0 Werkzeuge. Kein Import-Werkzeug erkannt."), true);
    // Expected directly after the answer: the trail follows the bridge's outcome even though the
    // sheet is still on its first step.
    EXPECT_TRUE(shown.trail().answered.contains(QStringLiteral("key")));
    toKeyStep(shown);
    EXPECT_EQ(shown.keyField()->field()->text(), handoffKey);
}

TEST_F(EditsConnectSheetTest, PastingTrimsTheKeyAndAnEmptyClipboardEmptiesTheField)
{
    AnsweredBridge bridge;
    EditsConnectSheet& shown = open(bridge);
    toKeyStep(shown);
    // Two spaces in front and a line end behind, as copied text often has; both ends are trimmed
    // before the field is filled.
    kelvast::platform::Clipboard::setText(QStringLiteral("  ") + handoffKey + QStringLiteral("\r\n"));
    shown.pasteButton()->click();
    EXPECT_EQ(shown.keyField()->field()->text(), handoffKey);
    ASSERT_TRUE(waitFor([&bridge] { return bridge.checks > 0; }));
    EXPECT_EQ(storedKey(), handoffKey);
    EXPECT_EQ(bridge.checkedKeys, QStringList{handoffKey});
    // A failed check does not take the key out of the keychain again, which the comparison at the
    // end of this test depends on.
    bridge.answer(QStringLiteral("Edits läuft gerade nicht."), false);
    ASSERT_TRUE(waitFor([&shown] { return !shown.isChecking(); }));

    kelvast::platform::Clipboard::setText(QString());
    shown.pasteButton()->click();
    // An empty clipboard replaces the text too; the old key does not stay behind in the field.
    EXPECT_TRUE(shown.keyField()->field()->text().isEmpty());
    // An empty key is neither stored nor checked; the stored one stays.
    EXPECT_FALSE(shown.isWaiting());
    EXPECT_EQ(shown.keyStatus(), EditsConnectSheet::KeyStatus::none);
    EXPECT_EQ(storedKey(), handoffKey);
    EXPECT_EQ(bridge.checks, 1);
}

TEST_F(EditsConnectSheetTest, ARefusedKeyShowsTheFirstLineAndKeepsTheStepOpen)
{
    AnsweredBridge bridge;
    EditsConnectSheet& shown = open(bridge);
    toKeyStep(shown);
    shown.keyField()->field()->setText(QStringLiteral("falsch"));
    ASSERT_TRUE(waitFor([&bridge] { return bridge.isPending(); }));
    // Starts with a line break, so taking everything up to the first one would show nothing. The
    // label has to show the first line that has text, and leave out the second.
    bridge.answer(QStringLiteral("\nEdits antwortet nicht: Zugriff verweigert. Läuft Edits mit eingeschalteter "
                                 "Automation?\nzweite Zeile"),
                  false);
    ASSERT_TRUE(waitFor([&shown] { return !shown.isChecking(); }));
    EXPECT_EQ(shown.keyStatus(), EditsConnectSheet::KeyStatus::refused);
    EXPECT_EQ(shown.statusLabel()->text(),
              QStringLiteral("Edits antwortet nicht: Zugriff verweigert. Läuft Edits mit "
                             "eingeschalteter Automation?"));
    EXPECT_TRUE(nearColour(shown.statusLabel()->palette().color(QPalette::WindowText), Palette::alert()));
    EXPECT_FALSE(shown.trail().answered.contains(QStringLiteral("key")));
    EXPECT_FALSE(shown.trail().canAdvance());
    // Advancing is refused while the key step is open, so the position stays at 1, the index of
    // that step.
    shown.stepper()->advance();
    EXPECT_EQ(shown.trail().position, 1);
    saveGrab(&shown, QStringLiteral("edits-connect-refused"), QSize(780, 560));

    // A verified check unlocks it; a later failed one locks it again.
    shown.keyField()->field()->setText(handoffKey);
    // Waits for the count and for the promise together, so that the answer goes to this check and
    // not to the one before.
    ASSERT_TRUE(waitFor([&bridge] { return bridge.checks == 2 && bridge.isPending(); }));
    bridge.answer(QStringLiteral("Verbunden: 0 Werkzeuge. Kein Import-Werkzeug erkannt."), true);
    EXPECT_TRUE(shown.trail().answered.contains(QStringLiteral("key")));
    shown.keyField()->field()->setText(QStringLiteral("wieder falsch"));
    ASSERT_TRUE(waitFor([&bridge] { return bridge.checks == 3 && bridge.isPending(); }));
    bridge.answer(QStringLiteral("Edits läuft gerade nicht."), false);
    // Compared before events are served: the step is locked again by the outcome itself, while the
    // end of the check is awaited after it.
    EXPECT_FALSE(shown.trail().answered.contains(QStringLiteral("key")));
    ASSERT_TRUE(waitFor([&shown] { return !shown.isChecking(); }));
    EXPECT_EQ(shown.statusLabel()->text(), QStringLiteral("Edits läuft gerade nicht."));
}

// Covers both sides of closing: what has been stored stays, and what is still waiting is dropped.
TEST_F(EditsConnectSheetTest, ClosingStopsAPendingStoreAndAStoredKeyStays)
{
    AnsweredBridge bridge;
    EditsConnectSheet& shown = open(bridge);
    toKeyStep(shown);
    shown.keyField()->field()->setText(handoffKey);
    ASSERT_TRUE(waitFor([&bridge] { return bridge.isPending(); }));
    bridge.answer(QStringLiteral("Edits läuft gerade nicht."), false);

    // A second key, closed before its wait is over: not stored, not checked.
    shown.keyField()->field()->setText(QStringLiteral("noch-ein-schluessel"));
    // The new text has started a wait, and no events are served from here on, so it cannot end
    // before the sheet is closed.
    EXPECT_TRUE(shown.isWaiting());
    shown.stepper()->goBack();
    shown.stepper()->leadingButton()->click();
    EXPECT_EQ(dismissed, 1);
    // With the wait stopped, the second key cannot be stored later either, which makes the two
    // comparisons below final.
    EXPECT_FALSE(shown.isWaiting());
    EXPECT_EQ(storedKey(), handoffKey);
    EXPECT_EQ(bridge.checks, 1);
}

} // namespace quorvel::testing
