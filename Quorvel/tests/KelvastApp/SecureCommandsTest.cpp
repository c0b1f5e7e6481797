// The card-backup commands over a central model with card sessions and a
// spy protection: their enabled states follow the status, and each runs the
// step it stands for.

#include "Quorvel/KelvastApp/SecureCommands.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/KelvastCommands.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "testsupport/TestHelpers.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testing {

using namespace statustest;

class SecureCommandsTest : public StatusModelTest {};

TEST_F(SecureCommandsTest, PauseOnlyWhileTheProtectionCopies)
{
    SecureCommands commands(model.get());
    EXPECT_FALSE(commands.pause()->isEnabled());
    mount({statusCard(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    readyLibrary();
    session(0).setImporting(true);
    commands.refresh();
    // A card import alone is no copy to the backup or the cloud.
    EXPECT_FALSE(commands.pause()->isEnabled());
    commands.pause()->trigger();
    EXPECT_FALSE(services->protection->pauseRequested());

    services->protection->setPhase(Protection::Phase::copying, QStringLiteral("Backup"), {1, 4, 10, 40});
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return commands.pause()->isEnabled(); }));
    commands.pause()->trigger();
    EXPECT_TRUE(services->protection->pauseRequested());
    services->protection->setPhase(Protection::Phase::idle);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return !commands.pause()->isEnabled(); }));
}

TEST_F(SecureCommandsTest, ShowCardOpensTheImportingCardElseAsksForTheLockedOne)
{
    SecureCommands commands(model.get());
    EXPECT_EQ(commands.showCard()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    EXPECT_FALSE(commands.showCard()->isEnabled());

    // One card the desktop does not let us read yet: enabled, asks for access.
    mount({lockedVolume(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return commands.showCard()->isEnabled(); }));
    commands.showCard()->trigger();
    ASSERT_EQ(m_panel.asked.size(), 1);
    EXPECT_EQ(model->cardRoad().cardSheet(), nullptr);

    // Two cards, the second importing: its sheet.
    mount({statusCard(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS")),
           statusCard(QStringLiteral("GOPRO"), QStringLiteral("/media/anna/GOPRO"))});
    readyLibrary();
    session(1).setImporting(true);
    commands.showCard()->trigger();
    EXPECT_EQ(model->cardRoad().cardSheet(), &session(1));
    session(1).setImporting(false);
    model->cardRoad().setCardSheet(nullptr);
    commands.showCard()->trigger();
    EXPECT_EQ(model->cardRoad().cardSheet(), &session(0));

    mount({});
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return !commands.showCard()->isEnabled(); }));
}

TEST_F(SecureCommandsTest, SecureRunsTheStepTheTrayPanelShows)
{
    SecureCommands commands(model.get());
    EXPECT_EQ(commands.secure()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    EXPECT_EQ(commands.pause()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    EXPECT_TRUE(commands.secure()->isEnabled());
    mount({statusCard(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    readyLibrary();
    // The card shows its sheet as the panel's next step.
    ASSERT_EQ(model->today().menuBarStatus().status.step, kelvast::MenuBarStatus::Step::showCard);
    commands.secure()->trigger();
    EXPECT_EQ(model->cardRoad().cardSheet(), &session(0));
    model->cardRoad().setCardSheet(nullptr);

    // Without a card: the today page, as the panel's button.
    mount({});
    model->setRequestedSelection(std::nullopt);
    ASSERT_EQ(model->today().menuBarStatus().status.step, kelvast::MenuBarStatus::Step::showToday);
    commands.secure()->trigger();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::today());
}

// In the main window the commands are the "Datei" menu's, and their keys
// work with the menus closed.
TEST_F(SecureCommandsTest, TheFileMenuHoldsThemAndTheCardKeyOpensTheCardSheet)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    MainWindow window(model.get());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    SecureCommands* commands = window.commands()->secureCommands();
    ASSERT_NE(commands, nullptr);
    for (QAction* action : commands->actions())
        EXPECT_TRUE(window.commands()->fileMenu()->actions().contains(action)) << action->text().toStdString();

    mount({statusCard(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    readyLibrary();
    session(0).setImporting(true);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return commands->showCard()->isEnabled(); }));
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model->cardRoad().cardSheet(), &session(0));
}

} // namespace quorvel::testing
