// The further backup targets in the settings window and the sheet that adds
// one: the rows and their menus, the side change, the removal that touches
// nothing at the target, the folder and sign-in places of the sheet with
// their clean-up, the summary, the routing line, and the ways a user gets
// there (the settings pane and the setup sheet of the main window). Each
// view is saved as PNG under the build folder.

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/OAuthError.h"
#include "Quorvel/CloudTargetViews/CloudTargetRows.h"
#include "Quorvel/CloudTargetViews/NewCloudTargetSheet.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/GeneralSettings.h"
#include "Quorvel/SetupSheets/SetupSheetView.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_cloudtargetviewstest {

using kelvast::CloudConnection;
using kelvast::CloudProvider;
using kelvast::Realm;
using Targets = kelvast::CloudTargetsService;

/// The targets service of the app over the test's defaults, with the
/// browser sign-in in the test's hand: each sign-in waits until the test
/// answers it, and every forgotten sign-in is noted.
class SheetTargets : public Targets {
public:
    using Targets::Targets;
    // Holds the callbacks of sign-ins that have not been answered yet, oldest first. answer()
    // takes from the front, so answers reach the sheets in the order in which they asked.
    QList<std::function<void(Result<SignedIn>)>> waiting;
    // Unlike the waiting callbacks, entries here are not removed when a sign-in is answered, so
    // this is the full history of requests.
    QList<CloudProvider> asked;
    // Ids in the order of the calls, with repeats kept. A test can therefore tell one clean-up
    // from two for the same sign-in.
    QStringList forgotten;
    int checks = 0;

    // Keeps the callback instead of calling it. The caller stays in its signing-in state after
    // this returns, which lets a test look at the busy sheet or close it before any answer comes.
    void signIn(CloudProvider provider, std::function<void(Result<SignedIn>)> done) override
    {
        asked << provider;
        waiting << std::move(done);
        setSigningIn(provider);
    }
    // Ends the oldest open sign-in with the given result. A call with nothing waiting fails the
    // test, but the assertion leaves only this helper, not the test that called it.
    void answer(Result<SignedIn> result)
    {
        ASSERT_FALSE(waiting.isEmpty());
        // The callback leaves the queue before it runs, so one that starts another sign-in at once
        // adds its own entry without disturbing this one.
        auto done = waiting.takeFirst();
        // The running state is cleared before the callback, so a sheet that redraws itself from
        // the callback finds no sign-in in progress.
        setSigningIn(std::nullopt);
        done(std::move(result));
    }
    void succeed(const QString& id, const QString& name, const std::optional<QString>& email)
    {
        // A result is a pair of value and error. Success fills the first and leaves the exception
        // pointer null; fail() does the reverse.
        answer({SignedIn{id, kelvast::CloudAccountInfo{name, email}}, nullptr});
    }
    void fail(std::exception_ptr error) { answer({std::nullopt, std::move(error)}); }
    void forgetPending(const QString& id) override
    {
        // Noted first, then passed on to the base class, so the real clean-up still takes place
        // and the test only listens in.
        forgotten << id;
        Targets::forgetPending(id);
    }
    // Replaces the comparison with a counter. Neither the listing nor the string is read, and the
    // callback runs before this returns.
    void runCheck(const kelvast::Listing&, const QString&, std::function<void()> done) override
    {
        ++checks;
        // Calling an empty std::function would throw, so a caller that passes no callback is
        // allowed for.
        if (done)
            done();
    }
};

// Hands the app a SheetTargets in place of the usual service and keeps a way for the test to reach
// that same object.
class TargetServices : public statustest::StatusServices {
public:
    using StatusServices::StatusServices;
    // A borrowed pointer: the object belongs to whoever received the result of makeCloudTargets().
    // It is null until that has been called and must not be used after the owner is gone.
    SheetTargets* targets = nullptr;
    std::unique_ptr<Targets> makeCloudTargets() override
    {
        Targets::Setup setup;
        // Uses the standard defaults, where the removal test later reads the stored list back to
        // see what was really written.
        setup.defaults = &kelvast::platform::Defaults::standard();
        auto made = std::make_unique<SheetTargets>(std::move(setup));
        // Taken before the return, because the return moves ownership out of this function and
        // leaves the local pointer empty.
        targets = made.get();
        return made;
    }
};

// A target without an account: name, address and subfolder stay empty and the root path says where
// it is. With the root "nas/Fotos" its row still reads "Ordner „Fotos“", taken from the last part
// of the path.
CloudConnection folderTarget(const QString& id, const QString& root, Realm realm = Realm::personal)
{
    return CloudConnection(id, CloudProvider::folder, realm, QString(), QString(), QString(), root,
                           QStringLiteral("NAS"));
}

// The counterpart with an account and a folder but no root path, since the provider is reached by
// sign-in and not through a local directory.
CloudConnection dropboxTarget(const QString& id, Realm realm = Realm::personal)
{
    return CloudConnection(id, CloudProvider::dropbox, realm, QStringLiteral("Jo"), QStringLiteral("jo@example.org"),
                           QStringLiteral("Fotos"), std::nullopt, QStringLiteral("Dropbox"));
}

// Drops the empty texts so that a failed search, which prints the joined list, shows only labels
// with content.
QStringList labelTexts(const QWidget* widget)
{
    QStringList texts = shownTexts(widget);
    texts.removeAll(QString());
    return texts;
}

// Finds an entry by its exact title, including the " …" at the end where there is one. Gives null
// for a null menu or an unknown title, and the first match if a title occurs twice.
QAction* targetAction(const QMenu* menu, const QString& title)
{
    if (menu)
        for (QAction* each : menu->actions())
            if (each->text() == title)
                return each;
    return nullptr;
}

} // namespace detail_cloudtargetviewstest

using namespace detail_cloudtargetviewstest;

// Builds the services and the app model afresh for each test, so saved targets, noted sign-ins and
// counters start empty. Tests reach the service through targets() and open single sheets through
// sheet().
class CloudTargetViewsTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        // The services come first because the model is built on a plain pointer to them.
        services = std::make_unique<TargetServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        // Lets work that was queued while the model was built run now, so it does not mix with the
        // steps of the test.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The reverse of the set-up: the model goes while the services it points to still exist,
        // and the base class cleans up last.
        model.reset();
        services.reset();
        AccessCoreTest::TearDown();
    }
    // Valid only between SetUp and TearDown, because the pointer behind it is set while the
    // fixture is built and its owner is released at the end.
    SheetTargets& targets() { return *services->targets; }
    /// A sheet whose folder panel answers from `panel`.
    std::unique_ptr<NewCloudTargetSheet> sheet(CloudProvider provider, bool iCloud)
    {
        NewCloudTargetSheet::Environment environment;
        environment.chooseFolder = panel.picker();
        // Points the sheet at a home below the test's own folder, so where its panel starts
        // depends on what the test created there and not on the machine it runs on.
        environment.homeFolder = [this] { return folder(QStringLiteral("home")); };
        // Collects the folders the sheet asks to remember, so a test can check that only a chosen
        // folder is reported. The callbacks capture the fixture, so a sheet must not outlive it.
        environment.rememberGrant = [this](const QString& granted) { grants << granted; };
        return std::make_unique<NewCloudTargetSheet>(provider, iCloud, model->setupFaces(), nullptr, environment);
    }
    // Jumps to the last of the three steps: 0 is the place, 1 the side and folder, 2 the summary.
    // The jump works without a place too, which the sign-in test uses to try finishing with
    // nothing to save.
    static void toSummary(NewCloudTargetSheet& shown)
    {
        shown.goToStep(2);
        ASSERT_TRUE(shown.trail().isSummary());
    }

    // Declared before the model, so it is also destroyed after it if TearDown does not get to run.
    std::unique_ptr<TargetServices> services;
    std::unique_ptr<AppModel> model;
    ScriptedPanel panel;
    QStringList grants;
};

// Runs the same checks without and with sign-in providers. The detail line puts the folder last,
// while the menu puts it first: three providers give "Google Drive, Dropbox, Box, Ordner" but a
// menu of four entries that begins with the folder.
TEST_F(CloudTargetViewsTest, TheAddRowOffersTheConfiguredProvidersThenTheFolders)
{
    const struct {
        const char* name;
        QList<CloudProvider> offered;
        QString detail;
        QStringList menu;
    } cases[]{
        // No iCloud Drive: Linux has no client for it.
        {"nothing set up", {}, QStringLiteral("Ordner"), {QStringLiteral("Anderer Ordner (Sync-Ordner, NAS) …")}},
        {"three set up",
         {CloudProvider::googleDrive, CloudProvider::dropbox, CloudProvider::box},
         QStringLiteral("Google Drive, Dropbox, Box, Ordner"),
         {QStringLiteral("Anderer Ordner (Sync-Ordner, NAS) …"), QStringLiteral("Google Drive …"),
          QStringLiteral("Dropbox …"), QStringLiteral("Box …")}},
    };
    for (const auto& c : cases) {
        QList<SetupSheet> opened;
        // The list is declared before the rows because the callback writes to it by reference for
        // as long as the rows live.
        CloudTargetRows rows(model->setupFaces().cloudTargets, [&opened](const SetupSheet& sheet) { opened << sheet; });
        // A copy of its own for the lambda, which then does not depend on the loop's reference to
        // the table entry.
        const QList<CloudProvider> offered = c.offered;
        rows.setOfferedProviders([offered] { return offered; });
        EXPECT_TRUE(rows.targetRows().isEmpty()) << c.name;
        ASSERT_TRUE(rows.addRow()) << c.name;
        EXPECT_EQ(rows.addRow()->titleLabel()->text(), QStringLiteral("Weiteres Ziel")) << c.name;
        ASSERT_EQ(rows.addRow()->detailLines().size(), 1) << c.name;
        EXPECT_EQ(rows.addRow()->detailLines().first()->text(), c.detail) << c.name;
        EXPECT_EQ(menuLines(rows.addMenu()), c.menu) << c.name;
        EXPECT_EQ(static_cast<QPushButton*>(rows.addRow()->trailing())->text(), QStringLiteral("Hinzufügen …"));
        // Triggers the entries from top to bottom, so the order of the opened sheets also checks
        // that each entry leads to its own provider.
        for (QAction* each : rows.addMenu()->actions())
            each->trigger();
        // The folder is expected first, as in the menu, then the providers in the order they were
        // offered. None of these entries asks for the iCloud variant, so the flag is false
        // throughout.
        QList<SetupSheet> expected{SetupSheet::newCloudTarget(CloudProvider::folder, false)};
        for (const CloudProvider provider : c.offered)
            expected << SetupSheet::newCloudTarget(provider, false);
        EXPECT_EQ(opened, expected) << c.name;
        // The number of providers goes into the name, giving the endings 0 and 3, so the second
        // picture does not overwrite the first.
        saveGrab(&rows, QStringLiteral("CloudTargetRows-add-") + QString::number(c.offered.size()), QSize(560, 80));
    }
    // Without a setting of their own, this build offers none of them.
    CloudTargetRows plain(model->setupFaces().cloudTargets, {});
    EXPECT_EQ(plain.offeredProviders(), QList<CloudProvider>{});
}

// Checks the row texts for both kinds of target, then moves one to the other side through its menu
// and compares the whole stored entry, so a change to any other compared field would show.
TEST_F(CloudTargetViewsTest, EachTargetHasARowWhoseSideMenuKeepsItsIdentity)
{
    const QString nas = folder(QStringLiteral("nas/Fotos"));
    // Both targets are saved before the rows are built, which tests the first fill. The side
    // change further down tests the update of rows that already exist.
    targets().save(folderTarget(QStringLiteral("cloud-a"), nas));
    targets().save(dropboxTarget(QStringLiteral("cloud-b"), Realm::work));
    CloudTargetRows rows(model->setupFaces().cloudTargets, {});
    ASSERT_EQ(rows.targetRows().size(), 2);
    EXPECT_EQ(rows.targetRows().at(0)->titleLabel()->text(), QStringLiteral("NAS · Privat"));
    EXPECT_EQ(rows.targetRows().at(0)->detailLines().first()->text(),
              QStringLiteral("Ordner „Fotos“ · Noch nicht verglichen."));
    EXPECT_EQ(rows.targetRows().at(1)->titleLabel()->text(), QStringLiteral("Dropbox · Arbeit"));
    EXPECT_EQ(rows.targetRows().at(1)->detailLines().first()->text(),
              QStringLiteral("jo@example.org · Ordner „Fotos“ · Noch nicht verglichen."));

    QMenu* menu = rows.changeMenu(0);
    EXPECT_EQ(menuLines(menu),
              (QStringList{QStringLiteral("Öffnen"), QStringLiteral("Seite"), QStringLiteral("Entfernen …")}));
    EXPECT_EQ(static_cast<QPushButton*>(rows.targetRows().at(0)->trailing())->text(), QStringLiteral("Ändern …"));
    // The context menu has the same items.
    QMenu context;
    // The context menu is filled by target id while the button's menu is fetched by row number.
    // Comparing the two shows that both ways lead to the same target.
    rows.fillChangeMenu(&context, QStringLiteral("cloud-a"));
    EXPECT_EQ(menuLines(&context), menuLines(menu));
    EXPECT_EQ(rows.targetRows().at(0)->contextMenuPolicy(), Qt::CustomContextMenu);

    QMenu* sides = submenu(menu, QStringLiteral("Seite"));
    ASSERT_TRUE(sides);
    EXPECT_EQ(menuLines(sides), (QStringList{QStringLiteral("Privat"), QStringLiteral("Arbeit")}));
    // The side a target already has is listed but cannot be picked, so the menu also shows the
    // current state.
    EXPECT_FALSE(targetAction(sides, QStringLiteral("Privat"))->isEnabled());
    ASSERT_TRUE(targetAction(sides, QStringLiteral("Arbeit"))->isEnabled());
    saveGrab(&rows, QStringLiteral("CloudTargetRows-targets"), QSize(560, 200));
    // A copy, not a reference, because the trigger below changes the entry in the list.
    const CloudConnection before = targets().list().at(0);
    targetAction(sides, QStringLiteral("Arbeit"))->trigger();
    ASSERT_EQ(targets().list().size(), 2);
    // Only the realm is altered in the expected entry. Equality at position 0 then shows that id,
    // root and place name stayed and that the target kept its place in the list.
    CloudConnection expected = before;
    expected.realm = Realm::work;
    EXPECT_EQ(targets().list().at(0), expected);
    // The row follows, and its menu now offers the other side.
    EXPECT_EQ(rows.targetRows().at(0)->titleLabel()->text(), QStringLiteral("NAS · Arbeit"));
    // The menu is fetched again instead of using the earlier pointer, since the row has changed
    // and its menu may have been rebuilt.
    sides = submenu(rows.changeMenu(0), QStringLiteral("Seite"));
    EXPECT_TRUE(targetAction(sides, QStringLiteral("Privat"))->isEnabled());
    EXPECT_FALSE(targetAction(sides, QStringLiteral("Arbeit"))->isEnabled());
}

// Opens the question twice, once to dismiss it and once to confirm it. A real file in the target
// folder serves as the witness that confirming removes the entry only.
TEST_F(CloudTargetViewsTest, RemovingAsksFirstAndLeavesEverythingAtTheTarget)
{
    // With no target to name, the title falls back to a general wording. With one, it uses the
    // place name, as in "NAS entfernen?" below.
    EXPECT_EQ(CloudTargetTexts::removeTitle(std::nullopt), QStringLiteral("Ziel entfernen?"));
    const QString nas = folder(QStringLiteral("nas"));
    QFile kept(nas + QStringLiteral("/IMG_1.JPG"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("jpeg");
    // Closed before the removal, so the content is on disk and no open handle has a part in the
    // later check.
    kept.close();
    targets().save(folderTarget(QStringLiteral("cloud-a"), nas));
    targets().save(dropboxTarget(QStringLiteral("cloud-b")));
    QWidget window;
    // The window is the parent and deletes the rows, so there is no delete in the test.
    auto* rows = new CloudTargetRows(model->setupFaces().cloudTargets, {}, false, &window);
    window.show();

    // Dismissed: nothing waits, nothing is removed.
    targetAction(rows->changeMenu(0), QStringLiteral("Entfernen …"))->trigger();
    // Triggering the entry returns while the question is still open, so the test can read its
    // texts and answer it from the same thread.
    ASSERT_TRUE(rows->removeDialog());
    // The target in question is kept while the dialog is open. It is cleared after either answer,
    // which is checked both times.
    EXPECT_EQ(rows->removing(), targets().list().at(0));
    EXPECT_EQ(rows->removeDialog()->text(), QStringLiteral("NAS entfernen?"));
    EXPECT_EQ(
        rows->removeDialog()->informativeText(),
        QStringLiteral("Quorvel sichert dann nicht mehr dorthin. Beim Anbieter und im Ordner bleibt alles liegen."));
    EXPECT_EQ(rows->removeDialog()->windowModality(), Qt::WindowModal);
    saveGrab(rows->removeDialog(), QStringLiteral("CloudTargetRows-remove"));
    rows->removeDialog()->reject();
    // Gives the closing of the dialog a turn of the event loop before the state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rows->removing());
    EXPECT_EQ(targets().list().size(), 2);

    // Confirmed: the entry goes, the folder keeps what it holds.
    targetAction(rows->changeMenu(0), QStringLiteral("Entfernen …"))->trigger();
    QMessageBox* box = rows->removeDialog();
    ASSERT_TRUE(box);
    QAbstractButton* remove = nullptr;
    // Looks for the button by its role and not by its text, so a changed label fails in the text
    // check and not as a missing button.
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::DestructiveRole)
            remove = button;
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("Entfernen"));
    remove->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(rows->removing());
    ASSERT_EQ(targets().list().size(), 1);
    EXPECT_EQ(targets().list().first().id, QStringLiteral("cloud-b"));
    EXPECT_TRUE(QFile::exists(nas + QStringLiteral("/IMG_1.JPG")));
    // The stored list no longer has it.
    const auto stored =
        kelvast::CloudConnectionList::decode(*defaults().data(kelvast::CloudConnectionList::defaultsKey()));
    // Read from the defaults and decoded afresh, so this covers what the next start would load and
    // not just the list in memory.
    ASSERT_EQ(stored.connections.size(), 1);
    EXPECT_EQ(stored.connections.first().id, QStringLiteral("cloud-b"));
    EXPECT_EQ(rows->targetRows().size(), 1);
}

// Walks through the whole sheet with a folder: place, side, summary, save. On the way it tries
// finishing without a place and a cancelled panel, neither of which may leave anything behind.
TEST_F(CloudTargetViewsTest, AFolderTargetFromThePanelIsSavedUnderItsSuggestedName)
{
    // The library gets an inventory and a folder up front. This is the state in which the test
    // expects exactly one check to follow the save at the end.
    services->protection->setLibraryInventory(kelvast::Listing{});
    services->library->setFolder(folder(QStringLiteral("Bibliothek")));
    // Created before the sheet opens the panel, because the panel is expected to start in this
    // folder under the home.
    const QString storage = folder(QStringLiteral("home/Library/CloudStorage"));
    const QString dropbox = folder(QStringLiteral("home/Library/CloudStorage/Dropbox/Backups"));
    auto shown = sheet(CloudProvider::folder, false);
    // The side counts as answered from the start because it has a preset value. The place has
    // none, so "ort" joins the set only once a folder is chosen.
    EXPECT_EQ(shown->trail().answered, QSet<QString>{QStringLiteral("seite")});
    EXPECT_EQ(shown->folder(), model->oneDrive().defaultFolder());
    ASSERT_TRUE(shown->placeButton());
    EXPECT_EQ(shown->placeButton()->text(), QStringLiteral("Ordner wählen …"));
    EXPECT_TRUE(shown->explanationLabel()->text().startsWith(QStringLiteral("Ein Ordner, den ein Programm hochlädt")));
    saveGrab(shown.get(), QStringLiteral("NewCloudTargetSheet-folder-empty"));

    // Without a folder "Als Ziel nehmen" does nothing.
    shown->finish();
    EXPECT_TRUE(targets().list().isEmpty());

    // A cancelled panel changes nothing.
    panel.answers = {std::nullopt, dropbox};
    // The scripted answers are used up in order: this click gets the cancel, the next one the
    // Dropbox folder.
    shown->placeButton()->click();
    ASSERT_EQ(panel.asked.size(), 1);
    EXPECT_EQ(panel.asked.first(),
              (FolderAccess::Panel{storage, QStringLiteral("Wohin soll Quorvel sichern?"),
                                   QStringLiteral("Als Ziel nehmen")}));
    EXPECT_FALSE(shown->rootPath());
    EXPECT_FALSE(shown->trail().answered.contains(QStringLiteral("ort")));

    shown->placeButton()->click();
    // One entry after two openings of the panel: the cancelled one reported no folder.
    EXPECT_EQ(grants, QStringList{dropbox});
    EXPECT_EQ(shown->rootPath(), dropbox);
    // The name comes from the folder just below CloudStorage, not from the last part of the path:
    // ".../CloudStorage/Dropbox/Backups" gives "Dropbox", not "Backups".
    EXPECT_EQ(shown->placeName(), QStringLiteral("Dropbox"));
    EXPECT_TRUE(shown->trail().answered.contains(QStringLiteral("ort")));
    EXPECT_EQ(shown->placeButton()->text(), QStringLiteral("Anderer Ordner …"));
    EXPECT_EQ(shown->placeLabel()->text(), QStringLiteral("Dropbox"));
    saveGrab(shown.get(), QStringLiteral("NewCloudTargetSheet-folder-chosen"));

    // The side and the folder.
    shown->stepper()->advance();
    ASSERT_EQ(shown->realmCards().size(), 2);
    EXPECT_TRUE(shown->realmCards().at(0)->isSelected());
    EXPECT_EQ(shown->realmCards().at(1)->titleLabel()->text(), QStringLiteral("Arbeit"));
    shown->realmCards().at(1)->click();
    EXPECT_EQ(shown->realm(), Realm::work);
    EXPECT_TRUE(shown->realmCards().at(1)->isSelected());
    ASSERT_TRUE(shown->folderField());
    EXPECT_EQ(shown->folderField()->placeholderText(), QStringLiteral("z. B. Morvane/Kelvast"));
    // The field is filled with the default folder, so it is cleared first. Otherwise the typed
    // text would be added to it.
    shown->folderField()->clear();
    QTest::keyClicks(shown->folderField(), QStringLiteral("Reisen / 2026"));
    EXPECT_EQ(shown->folder(), QStringLiteral("Reisen / 2026"));
    saveGrab(shown.get(), QStringLiteral("NewCloudTargetSheet-side"));

    shown->stepper()->advance();
    ASSERT_TRUE(shown->summary());
    const QStringList summary = labelTexts(shown->summary());
    EXPECT_TRUE(summary.contains(QStringLiteral("Dropbox"))) << summary.join(u'|').toStdString();
    EXPECT_TRUE(summary.contains(dropbox));
    // The summary shows the path in tidied form, without the spaces around the slash. The field
    // and the saved entry keep "Reisen / 2026" as it was typed.
    EXPECT_TRUE(summary.contains(QStringLiteral("Reisen/2026")));
    EXPECT_TRUE(summary.contains(QStringLiteral("legt nur Fehlendes an, löscht und überschreibt nie")));
    saveGrab(shown.get(), QStringLiteral("NewCloudTargetSheet-folder-summary"));

    // Set up before the click, since a spy records only signals sent after it exists.
    QSignalSpy dismissed(shown.get(), &NewCloudTargetSheet::dismissRequested);
    // On the last step the trailing button is the one that saves; on the steps before, the sheet
    // moves on.
    shown->stepper()->trailingButton()->click();
    EXPECT_EQ(dismissed.count(), 1);
    ASSERT_EQ(targets().list().size(), 1);
    const CloudConnection saved = targets().list().first();
    // The id is made up on saving and cannot be known beforehand. The test checks its prefix and
    // lower case, then puts it into the expected entry to compare the rest.
    EXPECT_TRUE(saved.id.startsWith(QStringLiteral("cloud-")));
    EXPECT_EQ(saved.id, saved.id.toLower());
    EXPECT_EQ(saved,
              CloudConnection(saved.id, CloudProvider::folder, Realm::work, QString(), QString(),
                              QStringLiteral("Reisen / 2026"), dropbox, QStringLiteral("Dropbox")));
    // The model was asked to check the targets.
    EXPECT_TRUE(waitFor([this] { return targets().checks == 1; }));
}

// Opens the panel twice from one sheet, before and after the iCloud folder exists. The start
// folder is worked out at each opening, so the sheet need not be built again.
TEST_F(CloudTargetViewsTest, TheICloudPanelStartsAtHomeWhenNoICloudFolderIsThere)
{
    auto shown = sheet(CloudProvider::folder, true);
    EXPECT_EQ(shown->explanationLabel()->text(),
              QStringLiteral("Wähl den Ordner in iCloud Drive. Das Programm, das ihn abgleicht, lädt ihn hoch; "
                             "Quorvel prüft jede Kopie vor Ort."));
    shown->chooseFolder();
    // No answer was scripted for this opening, so it ends like a cancelled panel and the root path
    // stays empty.
    ASSERT_EQ(panel.asked.size(), 1);
    EXPECT_EQ(panel.asked.first().startFolder, folder(QStringLiteral("home")));
    EXPECT_FALSE(shown->rootPath());
    // Where a sync program made the folder, the panel starts there, and the
    // folder is named as iCloud Drive.
    const QString drive = folder(QStringLiteral("home/Library/Mobile Documents/com~apple~CloudDocs"));
    EXPECT_EQ(NewCloudTargetSheet::panelStart(folder(QStringLiteral("home")), true), drive);
    panel.answers = {drive + QStringLiteral("/Fotos")};
    // The chosen folder has to exist on disk as well; the line before only scripts the panel's
    // answer.
    QDir().mkpath(drive + QStringLiteral("/Fotos"));
    shown->chooseFolder();
    EXPECT_EQ(panel.asked.last().startFolder, drive);
    // For a folder inside iCloud Drive the name is that of the service, not "Fotos", the last part
    // of the path.
    EXPECT_EQ(shown->placeName(), QStringLiteral("iCloud Drive"));
    toSummary(*shown);
    EXPECT_TRUE(labelTexts(shown->summary()).contains(QStringLiteral("iCloud Drive")));
}

// Takes one sheet through five sign-ins: given up, failed, successful, failed again, successful
// again. Only the last may end up in the saved target, and the one successful sign-in it replaced
// must be forgotten.
TEST_F(CloudTargetViewsTest, ASignInTargetTakesTheAccountOfItsLastSuccessfulSignIn)
{
    auto shown = sheet(CloudProvider::dropbox, false);
    EXPECT_EQ(shown->explanationLabel()->text(),
              QStringLiteral("Du meldest dich in deinem Browser bei Dropbox an. Quorvel bekommt nur Zugriff auf "
                             "seinen App-Ordner."));
    EXPECT_EQ(shown->placeButton()->text(), QStringLiteral("Bei Dropbox anmelden …"));
    shown->placeButton()->click();
    EXPECT_EQ(targets().asked, QList<CloudProvider>{CloudProvider::dropbox});
    // While it runs the sheet is busy and the button waits.
    EXPECT_TRUE(shown->stepper()->isBusySpinnerShown());
    EXPECT_FALSE(shown->placeButton()->isEnabled());
    saveGrab(shown.get(), QStringLiteral("NewCloudTargetSheet-signing-in"));

    // The user gave up in the browser: nothing is said.
    targets().fail(std::make_exception_ptr(kelvast::CancelledError()));
    // A cancel is told apart from other errors by its exception type. The sheet still has to leave
    // the busy state, or no new attempt could be made.
    EXPECT_FALSE(shown->problem());
    EXPECT_FALSE(shown->stepper()->isBusySpinnerShown());
    EXPECT_TRUE(shown->placeButton()->isEnabled());

    // Any other failure is shown, and a new attempt clears it.
    shown->placeButton()->click();
    targets().fail(std::make_exception_ptr(kelvast::CloudServiceError::notConfigured(CloudProvider::dropbox)));
    ASSERT_TRUE(shown->problem());
    EXPECT_EQ(*shown->problem(),
              QStringLiteral("Anmeldung nicht möglich: ")
                  + kelvast::CloudServiceError::notConfigured(CloudProvider::dropbox).message());
    EXPECT_EQ(shown->stepper()->problemLabel()->text(), *shown->problem());
    saveGrab(shown.get(), QStringLiteral("NewCloudTargetSheet-sign-in-problem"));
    shown->placeButton()->click();
    // Checked before the answer comes: the old message goes when the attempt starts, not when it
    // succeeds.
    EXPECT_FALSE(shown->problem());
    targets().succeed(QStringLiteral("cloud-first"), QStringLiteral("Jo Beispiel"), QStringLiteral("jo@example.org"));
    // The sign-in is pending: it has an id but belongs to no saved target yet, so the sheet must
    // either save it or have it forgotten.
    EXPECT_EQ(shown->pendingID(), QStringLiteral("cloud-first"));
    EXPECT_EQ(shown->placeName(), QStringLiteral("Dropbox"));
    EXPECT_EQ(shown->placeButton()->text(), QStringLiteral("Anderes Konto …"));
    // The address is preferred to the name when the account has both. Further down, an account
    // without one shows its name.
    EXPECT_EQ(shown->placeLabel()->text(), QStringLiteral("jo@example.org"));
    EXPECT_TRUE(shown->trail().answered.contains(QStringLiteral("ort")));

    // A second sign-in first forgets the first; failing, it leaves nothing to save.
    shown->placeButton()->click();
    // Forgotten at the start of the new attempt, before its outcome is known. The sheet therefore
    // has no account to fall back on if that attempt fails.
    EXPECT_EQ(targets().forgotten, QStringList{QStringLiteral("cloud-first")});
    EXPECT_FALSE(shown->pendingID());
    EXPECT_FALSE(shown->account());
    targets().fail(std::make_exception_ptr(kelvast::OAuthError::missingCode()));
    toSummary(*shown);
    // Finishing on the summary without an account saves nothing, just as finishing without a
    // folder does in the folder variant.
    shown->finish();
    EXPECT_TRUE(targets().list().isEmpty());

    // A third one succeeds, without an address: its name is shown.
    shown->goToStep(0);
    shown->placeButton()->click();
    targets().succeed(QStringLiteral("cloud-third"), QStringLiteral("Jo Beispiel"), std::nullopt);
    EXPECT_EQ(shown->placeLabel()->text(), QStringLiteral("Jo Beispiel"));
    toSummary(*shown);
    QSignalSpy dismissed(shown.get(), &NewCloudTargetSheet::dismissRequested);
    // On saving, the id of the sign-in becomes the id of the target, here "cloud-third", and the
    // missing address is stored as an empty text.
    shown->finish();
    EXPECT_EQ(dismissed.count(), 1);
    ASSERT_EQ(targets().list().size(), 1);
    EXPECT_EQ(targets().list().first(),
              CloudConnection(QStringLiteral("cloud-third"), CloudProvider::dropbox, Realm::personal,
                              QStringLiteral("Jo Beispiel"), QString(), model->oneDrive().defaultFolder(), std::nullopt,
                              QStringLiteral("Dropbox")));
    // Saved: closing forgets nothing more.
    shown.reset();
    // The list still holds only the first id, so saving took the third sign-in out of the sheet's
    // care. Forgetting it here would cut the saved target off from its account.
    EXPECT_EQ(targets().forgotten, QStringList{QStringLiteral("cloud-first")});
}

// Covers the three moments at which a sheet can go away unsaved: after the answer, hidden before
// it, and destroyed before it. In each one the sign-in has to be forgotten and no target may
// remain.
TEST_F(CloudTargetViewsTest, ClosingUnsavedForgetsTheSignInAlsoOneThatEndsLater)
{
    // Closed after a successful sign-in.
    {
        QWidget window;
        window.show();
        QDialog* dialog =
            NewCloudTargetSheet::inDialog(CloudProvider::googleDrive, false, model->setupFaces(), &window);
        dialog->show();
        auto* shown = dialog->findChild<NewCloudTargetSheet*>();
        ASSERT_TRUE(shown);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        // Calls the sign-in directly instead of clicking the button, since only the closing
        // matters here.
        shown->signIn();
        targets().succeed(QStringLiteral("cloud-g"), QStringLiteral("Jo"), QStringLiteral("jo@example.org"));
        dialog->reject();
        QCoreApplication::processEvents();
        EXPECT_EQ(targets().forgotten, QStringList{QStringLiteral("cloud-g")});
        // Destroying the dialog after it was rejected must not forget the sign-in a second time,
        // so the same list is expected again. Deleting it here also takes it out of the window's
        // children before the window goes.
        delete dialog;
        EXPECT_EQ(targets().forgotten, QStringList{QStringLiteral("cloud-g")});
    }
    // Closed while the browser sign-in still ran: what it brings is forgotten.
    {
        auto shown = sheet(CloudProvider::box, false);
        // Shown first because Qt sends no hide event to a widget that was never visible, and
        // hiding is what closes the sheet here.
        shown->show();
        shown->signIn();
        shown->hide();
        targets().succeed(QStringLiteral("cloud-late"), QStringLiteral("Jo"), std::nullopt);
        // The sheet is still alive but closed, so it must not take over the late account. Its id
        // goes straight to the forgotten ones.
        EXPECT_FALSE(shown->pendingID());
        EXPECT_EQ(targets().forgotten.last(), QStringLiteral("cloud-late"));
    }
    // Destroyed before it answered.
    auto gone = sheet(CloudProvider::dropbox, false);
    gone->signIn();
    gone.reset();
    // The callback is still in the queue although its sheet is gone. It must manage without the
    // sheet and still reach the service to forget the new sign-in.
    targets().succeed(QStringLiteral("cloud-gone"), QStringLiteral("Jo"), std::nullopt);
    EXPECT_EQ(targets().forgotten.last(), QStringLiteral("cloud-gone"));
    EXPECT_TRUE(targets().list().isEmpty());
}

// Tries three ways of leaving the folder blank, then uses the same sheet to check the way back
// from the summary and the duration of the step change.
TEST_F(CloudTargetViewsTest, TheSummaryShowsTheTopLevelForABlankFolderAndSavesItAsTyped)
{
    const QString nas = folder(QStringLiteral("nas"));
    panel.answers = {nas};
    auto shown = sheet(CloudProvider::folder, false);
    shown->chooseFolder();
    // An empty text, spaces only, and a slash between spaces: none of them names a folder, so all
    // three are summed up as the top level.
    for (const QString& typed : {QString(), QStringLiteral("   "), QStringLiteral(" / ")}) {
        shown->setFolder(typed);
        EXPECT_EQ(NewCloudTargetSheet::folderSummary(typed), QStringLiteral("oberste Ebene"));
        toSummary(*shown);
        EXPECT_TRUE(labelTexts(shown->summary()).contains(QStringLiteral("oberste Ebene"))) << typed.toStdString();
        // Leaves the summary so that the next round enters it again and shows the new text, not
        // one built earlier.
        shown->goToStep(1);
    }
    toSummary(*shown);
    // The summary's change row goes back to the side step.
    saveGrab(shown.get(), QStringLiteral("NewCloudTargetSheet-top-level"));
    QAbstractButton* change = nullptr;
    // The link is found by its accessible name, which includes the row it belongs to. That tells
    // it apart from the change links of other rows.
    for (QAbstractButton* link : shown->summary()->findChildren<QAbstractButton*>())
        if (link->accessibleName() == QStringLiteral("Seite ändern"))
            change = link;
    ASSERT_TRUE(change);
    // Under reduce motion the step changes with the short ease-in-out.
    ReduceMotion::setOn(true);
    // The setting is global, so it is on for this one click only and is switched back before
    // anything can end the test early.
    change->click();
    ReduceMotion::setOn(false);
    EXPECT_EQ(shown->trail().position, 1);
    EXPECT_EQ(shown->stepper()->lastTransitionMs(), Motion::reducedMs);
    shown->goToStep(2);
    // With the setting off again, the next change uses the normal duration, so the choice is made
    // at each change and not once per sheet.
    EXPECT_EQ(shown->stepper()->lastTransitionMs(), Motion::pick(Motion::smooth).durationMs);
    shown->goToStep(1);
    toSummary(*shown);
    shown->finish();
    ASSERT_EQ(targets().list().size(), 1);
    EXPECT_EQ(targets().list().first().folder, QString());
    // A plain folder outside the sync locations is named after the last part of its path.
    EXPECT_EQ(targets().list().first().placeName, QStringLiteral("nas"));
}

// Checks the text first as a pure function over a table, then on a live line that follows the
// saved targets.
TEST_F(CloudTargetViewsTest, TheRoutingLineNamesEachSidesPlaces)
{
    const QList<CloudConnection> none;
    const QList<CloudConnection> work{dropboxTarget(QStringLiteral("a"), Realm::work)};
    // Two personal targets with a work target between them. Grouping by side gives "NAS, Dropbox"
    // for the personal one and keeps the list order within each side.
    const QList<CloudConnection> both{folderTarget(QStringLiteral("a"), QStringLiteral("/srv/nas")),
                                      dropboxTarget(QStringLiteral("b"), Realm::work),
                                      dropboxTarget(QStringLiteral("c"))};
    const struct {
        bool oneDrive;
        std::optional<QString> workDrive;
        QList<CloudConnection> targets;
        // The built-in places come before the further targets on their side. A side without places
        // is left out together with its separator, so with nothing at all the text is empty.
        QString line;
    } cases[]{
        {false, std::nullopt, none, QString()},
        {false, std::nullopt, work, QStringLiteral("Arbeit: Dropbox")},
        {true, QStringLiteral("Team-Ablage"), both,
         QStringLiteral("Privat: OneDrive, NAS, Dropbox · Arbeit: Team-Ablage, Dropbox")},
        {true, std::nullopt, none, QStringLiteral("Privat: OneDrive")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoutingTargetsLine::text(c.oneDrive, c.workDrive, c.targets), c.line) << c.line.toStdString();
    RoutingTargetsLine line(model->setupFaces());
    EXPECT_EQ(line.shownText(), QString());
    targets().save(dropboxTarget(QStringLiteral("cloud-w"), Realm::work));
    // The line was built before the save and is not touched in between, so it has to follow the
    // change in the service by itself.
    EXPECT_EQ(line.shownText(), QStringLiteral("Arbeit: Dropbox"));
    saveGrab(&line, QStringLiteral("RoutingTargetsLine"), QSize(420, 24));
}

// Goes the way through the settings: the pane shows the saved target, its add menu opens the sheet
// in a dialog, and cancelling clears both the dialog and the stored request.
TEST_F(CloudTargetViewsTest, TheSettingsPaneListsTheTargetsAndAddsOneThroughTheSheet)
{
    const QString nas = folder(QStringLiteral("nas"));
    targets().save(dropboxTarget(QStringLiteral("cloud-b")));
    QWidget window;
    window.resize(700, 900);
    // Owned by the window, which also deletes it. The target above is saved first, so the pane
    // finds it when it fills its rows.
    auto* pane = new GeneralSettings(model->setupFaces(), &model->pairing(), nullptr, &window);
    window.show();
    ASSERT_TRUE(pane->accountsSection());
    ASSERT_TRUE(pane->accountsSection()->headerLabel());
    EXPECT_EQ(pane->accountsSection()->headerLabel()->text(), QStringLiteral("Konten"));
    ASSERT_TRUE(pane->targetRows());
    EXPECT_EQ(pane->targetRows()->targetRows().size(), 1);
    saveGrab(&window, QStringLiteral("GeneralSettings-targets"));

    targetAction(pane->targetRows()->addMenu(), QStringLiteral("Anderer Ordner (Sync-Ordner, NAS) …"))->trigger();
    // The pane records which setup is open apart from the dialog itself, so both are checked here
    // and both must be empty after the cancel.
    EXPECT_EQ(pane->setup(), SetupSheet::newCloudTarget(CloudProvider::folder, false));
    ASSERT_TRUE(pane->setupDialog());
    auto* shown = pane->setupDialog()->findChild<NewCloudTargetSheet*>();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->provider(), CloudProvider::folder);
    EXPECT_FALSE(shown->isICloud());
    EXPECT_TRUE(pane->setupDialog()->isVisible());
    // Cancelled: closed, and no setup sheet is open any more.
    shown->stepper()->leadingButton()->click();
    // The event loop gets a turn between the click and the checks, so the closing can finish.
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane->setup());
    EXPECT_FALSE(pane->setupDialog());
    EXPECT_EQ(targets().list().size(), 1);
}

// Goes the other way, through the window state: setting the request opens the sheet, and
// cancelling the sheet clears the request again.
TEST_F(CloudTargetViewsTest, TheMainWindowsSetupSheetShowsTheNewTargetSheet)
{
    // Set before the window is built, so the window starts as it does for a user who has finished
    // onboarding.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    MainWindow window(model.get());
    window.show();
    QCoreApplication::processEvents();
    // Asks for the iCloud variant, unlike the settings test, so the check of isICloud() shows that
    // the flag survives the way through the window.
    model->windowState().setSetupSheet(SetupSheet::newCloudTarget(CloudProvider::folder, true));
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.sheets()->current());
    auto* dispatcher = window.sheets()->current()->findChild<SetupSheetView*>();
    ASSERT_TRUE(dispatcher);
    // The general setup view picks the sheet to show from the request. A null here means that it
    // chose another kind of sheet.
    auto* target = dispatcher->shownAs<NewCloudTargetSheet>();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->provider(), CloudProvider::folder);
    EXPECT_TRUE(target->isICloud());
    EXPECT_TRUE(target->isVisible());
    saveGrab(window.sheets()->current(), QStringLiteral("SetupSheetView-newCloudTarget"));
    // Cancelling the sheet closes the setup sheet.
    target->stepper()->leadingButton()->click();
    QCoreApplication::processEvents();
    // The request must be gone from the model too; if it stayed, the state would still name a
    // sheet that is no longer on screen.
    EXPECT_FALSE(model->windowState().setupSheet());
}

} // namespace quorvel::testing
