/*
 * Runs a real MainWindow on an AppModel and checks which sheet it puts up: the onboarding or one
 * of the help sheets. The inputs are the stored "onboardingDone" flag, the library folder and the
 * model's window state; the results are read back through window.sheets() and, after a sheet
 * closes, from the flag and the window state. The folder goes into the services before the model
 * is built, and the window has to be shown before a sheet can appear. The last test instead
 * compares claims in the README with the dialogs and the menu bar the window really has.
 */
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/HelpViews/FeatureTour.h"
#include "Quorvel/HelpViews/HelpSheetView.h"
#include "Quorvel/HelpViews/ShortcutsView.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/Onboarding/OnboardingView.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/TestPaths.h"
#include "testsupport/WaitAsserts.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <memory>

namespace quorvel::testing {

// Assigns the base class's folder field directly and emits nothing, so a test that changes the
// folder under a living window has to emit folderChanged itself.
class SheetsLibraryStore : public LibraryStore {
public:
    void setSheetsFolder(const std::optional<QString>& folder) { m_folder = folder; }
};

/// Standard services, but a library store with the folder the test chooses.
class SheetsServices : public AppServices {
public:
    // Read at the moment a store is made; changing it afterwards does not reach a store that
    // already exists. nullopt means no library folder.
    std::optional<QString> folder;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto store = std::make_unique<SheetsLibraryStore>();
        store->setSheetsFolder(folder);
        return store;
    }
};

class MainWindowSheetsTest : public AppCoreTest {
protected:
    // The folder is set first, so the store has it whenever the model asks the services for one.
    // The model gets a plain pointer to m_services and must not outlive the fixture.
    std::unique_ptr<AppModel> makeModel(const std::optional<QString>& folder)
    {
        m_services.folder = folder;
        return std::make_unique<AppModel>(&m_services);
    }
    // The second round gives work that was queued during the first a chance to run before the test
    // looks at the sheets.
    static void showAndSettle(QWidget& window)
    {
        window.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    SheetsServices m_services;
};

TEST_F(MainWindowSheetsTest, OnboardingShowsByItsRule)
{
    // "absent" and "no" are separate because the rule tells them apart: with a folder and no setup
    // request, a missing flag hides the onboarding while a stored false shows it.
    enum class Stored { absent, no, yes, notABool };
    struct Case {
        bool showsSetup;
        Stored stored;
        bool hasFolder;
        bool shown;
    };
    const QList<Case> cases{
        // A setup that was asked for always shows.
        {true, Stored::absent, false, true},
        {true, Stored::absent, true, true},
        {true, Stored::no, false, true},
        {true, Stored::no, true, true},
        {true, Stored::yes, false, true},
        {true, Stored::yes, true, true},
        // Otherwise: done means never; no library folder means shown; with a
        // folder only when the flag was stored as not done.
        {false, Stored::yes, false, false},
        {false, Stored::yes, true, false},
        {false, Stored::no, false, true},
        {false, Stored::no, true, true},
        {false, Stored::absent, false, true},
        {false, Stored::absent, true, false},
        // A stored value that is no truth value counts as not done, but stored.
        {false, Stored::notABool, true, true},
    };
    for (const Case& entry : cases) {
        // The stored state appears as its number in the enum, so "stored 3" in a failure message
        // is notABool.
        const QString label = QStringLiteral("setup %1, stored %2, folder %3")
                                  .arg(entry.showsSetup)
                                  .arg(int(entry.stored))
                                  .arg(entry.hasFolder);
        // All cases share one defaults store. Without the removal an absent case would read the
        // flag of the case before it, and the absent case with a folder would find the earlier
        // false and show the sheet.
        defaults().remove(QStringLiteral("onboardingDone"));
        if (entry.stored == Stored::no || entry.stored == Stored::yes)
            defaults().setBool(QStringLiteral("onboardingDone"), entry.stored == Stored::yes);
        // The key exists but holds a string, so this covers the difference between "has a value"
        // and "has a truth value".
        if (entry.stored == Stored::notABool)
            defaults().setString(QStringLiteral("onboardingDone"), QStringLiteral("ja"));
        auto model = makeModel(entry.hasFolder ? std::optional(tempPath(QStringLiteral("Bibliothek"))) : std::nullopt);
        model->windowState().setShowsSetup(entry.showsSetup);
        // The rule is checked on the model alone first, then through a window, so a failure tells
        // a wrong rule from a window that does not follow it.
        EXPECT_EQ(MainWindowSheets::onboardingPresented(*model), entry.shown) << label.toStdString();

        MainWindow window(model.get());
        showAndSettle(window);
        OnboardingView* sheet = window.sheets()->onboarding();
        EXPECT_EQ(sheet != nullptr, entry.shown) << label.toStdString();
        if (sheet) {
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
            // Whether it is a first run depends on the stored flag alone. With setup requested and
            // the flag at yes the sheet shows, but not as a first run; an absent or unreadable
            // flag still counts as one.
            EXPECT_EQ(sheet->firstRun(), entry.stored != Stored::yes) << label.toStdString();
        }
    }
}

// A damaged settings file brings the onboarding back: what the start has
// to say about the file shows on the sheet, not hidden behind it.
TEST_F(MainWindowSheetsTest, TheStartsNoticesShowOnTheOnboarding)
{
    const QString folder = tempPath(QStringLiteral("damaged"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The JSON breaks off in the middle of its value, so it cannot be parsed. The set-aside path
    // asserted below proves that the damage was noticed while loading.
    file.write(R"({"onboardingDone":{"t":"bool","v":tr)");
    file.close();
    kelvast::platform::Defaults damaged(file.fileName());
    ASSERT_FALSE(damaged.setAsidePath().isEmpty());
    kelvast::platform::Defaults::setStandard(&damaged);
    // Puts the fixture's defaults back even when an ASSERT leaves the test early. It is declared
    // after "damaged" and so destroyed before it, which keeps the standard pointer from outliving
    // its object; the model and window below go first, while "damaged" is still the standard.
    struct Restore {
        kelvast::platform::Defaults* standard;
        ~Restore() { kelvast::platform::Defaults::setStandard(standard); }
    } restore{&defaults()};

    auto model = makeModel(std::nullopt);
    // The notice is recognised by the name of the file set aside, not by its wording, so the text
    // may change as long as it names the file.
    const QString kept = QFileInfo(damaged.setAsidePath()).fileName();
    QString notice;
    // Keeps the matching message as a side effect, because the label is later compared with its
    // full text.
    const auto noticed = [&] {
        for (const QString& message : AppNotices::shared().messages())
            if (message.contains(kept))
                notice = message;
        return !notice.isEmpty();
    };
    KELVAST_WAIT_TRUE(noticed());
    MainWindow window(model.get());
    showAndSettle(window);
    OnboardingView* sheet = window.sheets()->onboarding();
    ASSERT_NE(sheet, nullptr);
    KELVAST_WAIT_TRUE(sheet->noticesLabel()->isVisible());
    EXPECT_TRUE(sheet->noticesLabel()->text().contains(notice));
    // Dismissed (on the today page, once the sheet is done), it leaves the sheet too.
    const QStringList messages = AppNotices::shared().messages();
    // Walks a copy of the list, since dismissing changes the original. Every message is dismissed,
    // not just the one found, so that nothing is left to keep the label visible.
    for (const QString& message : messages)
        AppNotices::shared().dismiss(message);
    KELVAST_WAIT_TRUE(!sheet->noticesLabel()->isVisible());
}

TEST_F(MainWindowSheetsTest, FinishingTheOnboardingMarksItDoneAndClearsTheSetupRequest)
{
    auto model = makeModel(std::nullopt);
    model->windowState().setShowsSetup(true);
    MainWindow window(model.get());
    showAndSettle(window);
    // A QPointer becomes null if the sheet is deleted on closing, so the check after the finish
    // works whether the sheet was deleted or only hidden.
    QPointer<OnboardingView> sheet = window.sheets()->onboarding();
    ASSERT_TRUE(sheet);
    saveGrab(sheet, QStringLiteral("OnboardingView"));
    // The welcome page of a first run, the first of the journey's nine steps.
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Willkommen bei Quorvel."));
    EXPECT_EQ(sheet->counterLabel()->text(), QStringLiteral("Schritt 1 von 9"));

    // Without a library folder Escape and the close button leave it up.
    QTest::keyClick(sheet, Qt::Key_Escape);
    // QWidget::close returns false when the widget refuses the close event.
    EXPECT_FALSE(sheet->close());
    EXPECT_TRUE(sheet->isVisible());
    // The key must still be missing, not merely false: a refused close writes nothing.
    EXPECT_FALSE(defaults().contains(QStringLiteral("onboardingDone")));

    // With one, its last page finishes it.
    static_cast<SheetsLibraryStore&>(model->library()).setSheetsFolder(tempPath(QStringLiteral("Bibliothek")));
    // The setter above only assigns the field, so the change is announced by hand. The cast there
    // holds because SheetsServices built this store.
    emit model->library().folderChanged();
    int stateChanges = 0;
    QObject::connect(&model->windowState(), &WindowState::showsSetupChanged, [&] { ++stateChanges; });
    // The number of steps leads to the last page. The button text is asserted before the click
    // because on an earlier page the click would not finish the sheet.
    sheet->go(sheet->steps().size());
    ASSERT_EQ(sheet->primaryButton()->text(), QStringLiteral("Los geht’s"));
    sheet->primaryButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(defaults().boolean(QStringLiteral("onboardingDone")), true);
    EXPECT_FALSE(model->windowState().showsSetup());
    // Exactly one signal: finishing clears the request once, and the closing sheet does not
    // announce it again.
    EXPECT_EQ(stateChanges, 1);
    EXPECT_EQ(window.sheets()->onboarding(), nullptr);
    EXPECT_FALSE(sheet && sheet->isVisible());

    // Without a pending setup request the close only marks it done.
    defaults().setBool(QStringLiteral("onboardingDone"), false);
    stateChanges = 0;
    // Presenting writes nothing, so the flag stays false; only the change to not presented stores
    // it as true.
    MainWindowSheets::setOnboardingPresented(*model, true);
    EXPECT_EQ(defaults().boolean(QStringLiteral("onboardingDone")), false);
    MainWindowSheets::setOnboardingPresented(*model, false);
    EXPECT_EQ(defaults().boolean(QStringLiteral("onboardingDone")), true);
    // The request was already cleared, so there was no state change to signal.
    EXPECT_EQ(stateChanges, 0);

    // Asked for again, it shows for someone who finished it before.
    model->windowState().setShowsSetup(true);
    // No events are processed in between: the sheet has to be there as soon as the setter returns.
    ASSERT_NE(window.sheets()->onboarding(), nullptr);
    EXPECT_FALSE(window.sheets()->onboarding()->firstRun());
}

TEST_F(MainWindowSheetsTest, HelpSheetShowsTheChosenHelpAndClosingClearsIt)
{
    // Without a library folder, the onboarding would come up and hold back the help sheets unless
    // it is marked as done.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    auto model = makeModel(std::nullopt);
    MainWindow window(model.get());
    showAndSettle(window);
    EXPECT_EQ(window.sheets()->help(), nullptr);

    model->windowState().setHelpSheet(HelpSheet::tour);
    ASSERT_NE(window.sheets()->help(), nullptr);
    EXPECT_EQ(window.sheets()->help()->sheet(), HelpSheet::tour);
    EXPECT_EQ(window.sheets()->help()->windowTitle(), QStringLiteral("Rundgang"));
    saveGrab(window.sheets()->help(), QStringLiteral("HelpSheetView-tour"));

    // Another choice replaces the sheet; the model keeps the choice.
    model->windowState().setHelpSheet(HelpSheet::shortcuts);
    QPointer<HelpSheetView> shortcuts = window.sheets()->help();
    ASSERT_TRUE(shortcuts);
    EXPECT_EQ(shortcuts->sheet(), HelpSheet::shortcuts);
    // Closing a help sheet clears the choice, so this guards against the replaced tour wiping out
    // the choice that replaced it.
    EXPECT_EQ(model->windowState().helpSheet(), HelpSheet::shortcuts);
    ASSERT_TRUE(shortcuts->shortcuts());
    EXPECT_EQ(shortcuts->shortcuts()->groups(), ShortcutsView::standardGroups());

    shortcuts->doneButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->windowState().helpSheet(), std::nullopt);
    EXPECT_EQ(window.sheets()->help(), nullptr);
    EXPECT_FALSE(shortcuts && shortcuts->isVisible());

    // Escape closes it too, and clears the choice.
    model->windowState().setHelpSheet(HelpSheet::whatsNew);
    ASSERT_NE(window.sheets()->help(), nullptr);
    EXPECT_TRUE(window.sheets()->help()->windowTitle().startsWith(QStringLiteral("Neu in Quorvel ")));
    QTest::keyClick(window.sheets()->help(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->windowState().helpSheet(), std::nullopt);
    EXPECT_EQ(window.sheets()->help(), nullptr);
}

TEST_F(MainWindowSheetsTest, TheTourOpensOnItsFirstPageAndItsFinishingButtonsCloseIt)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    auto model = makeModel(std::nullopt);
    MainWindow window(model.get());
    showAndSettle(window);

    model->windowState().setHelpSheet(HelpSheet::tour);
    QPointer<HelpSheetView> sheet = window.sheets()->help();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tour());
    // The tour fills the sheet but for a margin of 40 on each side: 40 + 480 + 40 = 560.
    EXPECT_EQ(sheet->size(), QSize(560, 560));
    // Pages are counted from 0 here, so setPage(2) further down is page 3.
    EXPECT_EQ(sheet->tour()->page(), 0);
    EXPECT_EQ(sheet->tour()->doneTitle(), QStringLiteral("Fertig"));
    EXPECT_EQ(sheet->tour()->geometry(), QRect(40, 40, 480, 480));
    saveGrab(sheet, QStringLiteral("HelpSheetView-tour-1"));

    // Left on page 3, the next tour starts on page 1 again.
    sheet->tour()->setPage(2);
    sheet->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->windowState().helpSheet(), std::nullopt);
    model->windowState().setHelpSheet(HelpSheet::tour);
    // Fetched again, because the old pointer belongs to the sheet that was rejected.
    sheet = window.sheets()->help();
    ASSERT_TRUE(sheet && sheet->tour());
    EXPECT_EQ(sheet->tour()->page(), 0);

    // "Überspringen" closes the sheet, and so does "Fertig" on page 5.
    sheet->tour()->skipButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->windowState().helpSheet(), std::nullopt);
    EXPECT_EQ(window.sheets()->help(), nullptr);
    model->windowState().setHelpSheet(HelpSheet::tour);
    sheet = window.sheets()->help();
    ASSERT_TRUE(sheet && sheet->tour());
    // Four clicks lead from page 0 to page 4, the last of five, where the button becomes "Fertig";
    // the fifth click closes the sheet.
    for (int page = 0; page < 4; ++page)
        sheet->tour()->primaryButton()->click();
    EXPECT_EQ(sheet->tour()->primaryButton()->text(), QStringLiteral("Fertig"));
    sheet->tour()->primaryButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->windowState().helpSheet(), std::nullopt);
    EXPECT_EQ(window.sheets()->help(), nullptr);
}

TEST_F(MainWindowSheetsTest, HelpWaitsUntilTheOnboardingIsFinished)
{
    // Not finished before, with a library folder: "Später" ends it.
    defaults().setBool(QStringLiteral("onboardingDone"), false);
    auto model = makeModel(tempPath(QStringLiteral("Bibliothek")));
    MainWindow window(model.get());
    showAndSettle(window);
    ASSERT_NE(window.sheets()->onboarding(), nullptr);
    // The request is kept in the model while the onboarding is up. The help then appears after
    // "Später" without being asked for a second time.
    model->windowState().setHelpSheet(HelpSheet::tour);
    EXPECT_EQ(window.sheets()->help(), nullptr);
    window.sheets()->onboarding()->laterButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.sheets()->onboarding(), nullptr);
    ASSERT_NE(window.sheets()->help(), nullptr);
    EXPECT_EQ(window.sheets()->help()->sheet(), HelpSheet::tour);
}

TEST_F(MainWindowSheetsTest, SheetsWaitForTheWindowAndNeedAModel)
{
    auto model = makeModel(std::nullopt);
    MainWindow hidden(model.get());
    // The model already calls for the onboarding, having neither a folder nor a finished flag;
    // only the hidden window holds it back.
    EXPECT_EQ(hidden.sheets()->onboarding(), nullptr);
    showAndSettle(hidden);
    EXPECT_NE(hidden.sheets()->onboarding(), nullptr);

    MainWindow without(nullptr);
    showAndSettle(without);
    EXPECT_EQ(without.sheets()->onboarding(), nullptr);
    EXPECT_EQ(without.sheets()->help(), nullptr);
}

namespace detail_mainwindowsheetstest {

/// The points of the README's list of what Quorvel does not do, each on one
/// line with its blanks and line breaks folded.
QStringList readmeDoesNotDo()
{
    // An unreadable file or a missing heading gives an empty list, which the caller must reject,
    // since loops over no points would pass without checking anything.
    QFile file(kelvast::testing::sourcePath("README.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("## What it does not do"));
    if (start < 0)
        return {};
    // The search starts behind the heading's first character and needs a blank after the two
    // signs, so a "###" heading inside the section does not end it. The last section runs to the
    // end of the file.
    qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    if (end < 0)
        end = text.size();
    QStringList points;
    // The first piece is the heading with any introduction and is dropped. "## …\n\n- A\n  b\n- C"
    // gives "A b" and "C"; an indented sub-point stays part of its point.
    for (const QString& point : text.mid(start, end - start).split(QStringLiteral("\n- ")).mid(1))
        points << point.simplified();
    return points;
}

} // namespace detail_mainwindowsheetstest

TEST_F(MainWindowSheetsTest, TheReadmeNamesTheSheetsThatAreOnlyATitleAndTheMissingMenuBar)
{
    using namespace detail_mainwindowsheetstest;
    const QStringList points = readmeDoesNotDo();
    ASSERT_FALSE(points.isEmpty());
    // The point of the sheets that show only their title names exactly those.
    QString titleOnly;
    // Only the first sentence counts, so titles mentioned later in the point are not taken as
    // listed. Folding the line breaks lets ". " match even where the sentence ended a line.
    for (const QString& point : points)
        if (point.startsWith(QStringLiteral("Some sheets are only their title")))
            titleOnly = point.left(point.indexOf(QStringLiteral(". ")));
    auto model = makeModel(std::nullopt);
    MainWindow window(model.get());
    QWidget parent;
    for (const char* name : {"UnsplashStudio", "AdventureMergeSheet", "BrandsSheet"}) {
        const auto found = std::find_if(window.sheets()->triggers().cbegin(), window.sheets()->triggers().cend(),
                                        [name](const auto& trigger) { return trigger.name == QLatin1String(name); });
        ASSERT_NE(found, window.sheets()->triggers().cend()) << name;
        // The dialog is deleted at the end of each round, before its parent; a deleted child
        // leaves its parent's list, so it is not deleted twice.
        std::unique_ptr<QDialog> dialog(found->build(&parent));
        ASSERT_TRUE(dialog) << name;
        // A dialog without this property yields an invalid variant, which reads as false, so it
        // counts as a built sheet.
        const bool onlyTitle = dialog->property("placeholder").toBool();
        // Works both ways: a sheet that is only a title must be named in the README, and one that
        // has been built must no longer be.
        EXPECT_EQ(titleOnly.contains(dialog->windowTitle()), onlyTitle) << name << ": " << titleOnly.toStdString();
    }
    // The menu bar.
    const bool saysNoMenuBar = std::any_of(points.cbegin(), points.cend(), [](const QString& point) {
        return point.startsWith(QStringLiteral("There is no menu bar"));
    });
    // Equality again, so adding a menu bar fails the test until the README drops its point, and
    // dropping the point alone fails too.
    EXPECT_EQ(saysNoMenuBar, window.menuWidget() == nullptr);
    // What the README once said of pages and services that are there now.
    for (const QString& point : points) {
        EXPECT_FALSE(point.contains(QStringLiteral("are not built yet"))) << point.toStdString();
        EXPECT_FALSE(point.contains(QStringLiteral("answers only"))) << point.toStdString();
    }
}

} // namespace quorvel::testing
