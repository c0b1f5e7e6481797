// The settings window's content and its row grammar: panes per usage mode,
// keeping the chosen pane visible, the window height, the sidebar and the
// panel with its page bar, sections, rows, switches and settings buttons.

#include "Quorvel/SettingsView/SettingsView.h"
#include "Quorvel/AppUpdates/AppUpdates.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/KelvastApp/SettingsWindow.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/GeneralSettings.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace quorvel::testing {

using kelvast::UsageMode;
using Pane = SettingsView::Pane;

// Drives the settings view against the fixture's model and defaults, from the static pane rules up
// to the window that holds the view. The chosen pane is stored in the defaults under
// SettingsView::defaultsKey(), while the model's usage mode decides which panes can be seen;
// several tests change one of them and check that the view follows. The row tests build sections,
// buttons and switches without handing them a model and compare geometry, state and painted
// pixels.
class SettingsViewTest : public SidebarModelTest {};

TEST_F(SettingsViewTest, ThePanesOfEachUsageMode)
{
    // The lists are ordered, so a pane in the wrong place fails too. Backup only lacks the handoff
    // pane, and the team pane appears in the two team modes alone.
    const struct {
        UsageMode mode;
        QList<Pane> panes;
    } cases[]{
        {UsageMode::backupOnly, {Pane::general, Pane::advanced}},
        {UsageMode::solo, {Pane::general, Pane::handoff, Pane::advanced}},
        {UsageMode::soloClients, {Pane::general, Pane::handoff, Pane::advanced}},
        {UsageMode::team, {Pane::general, Pane::handoff, Pane::team, Pane::advanced}},
        {UsageMode::teamClients, {Pane::general, Pane::handoff, Pane::team, Pane::advanced}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsView::visiblePanes(c.mode), c.panes) << int(c.mode);
    QStringList titles;
    // Raw values are what the defaults hold. Renaming one would turn a stored choice into text
    // that names no pane, and the view would then open on the general pane; a title has no such
    // tie.
    QStringList raw;
    for (const Pane pane : SettingsView::allPanes()) {
        titles << SettingsView::title(pane);
        raw << SettingsView::rawValue(pane);
    }
    EXPECT_EQ(titles, (QStringList{"Allgemein", "Übergeben", "Team", "Erweitert"}));
    EXPECT_EQ(raw, (QStringList{"allgemein", "uebergeben", "team", "erweitert"}));
}

TEST_F(SettingsViewTest, TheChosenPaneStaysVisibleForTheMode)
{
    // What replaces a hidden pane depends on the pane that vanished: "team" gives way to
    // "erweitert", the one after it, and "uebergeben" to "allgemein", the one before it. In the
    // last two rows the stored pane is visible and must stay.
    const struct {
        const char* stored;
        UsageMode mode;
        const char* kept;
    } cases[]{
        {"team", UsageMode::solo, "erweitert"},
        {"team", UsageMode::backupOnly, "erweitert"},
        {"uebergeben", UsageMode::backupOnly, "allgemein"},
        {"team", UsageMode::teamClients, "team"},
        {"uebergeben", UsageMode::soloClients, "uebergeben"},
    };
    for (const auto& c : cases) {
        defaults().setString(SettingsView::defaultsKey(), QString::fromLatin1(c.stored));
        SettingsView::keepPaneVisible(c.mode);
        EXPECT_EQ(defaults().string(SettingsView::defaultsKey()), QString::fromLatin1(c.kept)) << c.stored;
    }
    // Something that names no pane opens the general pane.
    defaults().setString(SettingsView::defaultsKey(), QStringLiteral("quatsch"));
    EXPECT_EQ(SettingsView::storedPane(), Pane::general);
    // The unknown text is still stored at this point, so the constructor has to cope with it as
    // well as the static reader.
    SettingsView unknown(model->setupFaces(), &model->pairing(), nullptr);
    EXPECT_EQ(unknown.pane(), Pane::general);

    // A hidden pane stored when the window opens is corrected at once; a
    // mode change while it is open moves the selection as well.
    model->setUsageMode(UsageMode::solo);
    // Written after the mode change, so that the correction seen below is the work of the
    // constructor.
    defaults().setString(SettingsView::defaultsKey(), QStringLiteral("team"));
    SettingsView view(model->setupFaces(), &model->pairing(), nullptr);
    EXPECT_EQ(view.pane(), Pane::advanced);
    EXPECT_EQ(defaults().string(SettingsView::defaultsKey()), QStringLiteral("erweitert"));
    model->setUsageMode(UsageMode::team);
    // Team mode lists general, handoff, team and advanced, which puts the team row at index 2.
    view.sidebarRows().at(2)->click();
    EXPECT_EQ(view.pane(), Pane::team);
    model->setUsageMode(UsageMode::backupOnly);
    // No new view is built here. The open one has to leave the vanished team pane by itself and
    // shrink its sidebar to two rows.
    EXPECT_EQ(view.pane(), Pane::advanced);
    EXPECT_EQ(view.sidebarRows().size(), 2);
}

TEST_F(SettingsViewTest, TheWindowHeightFollowsTheScreen)
{
    // A screen of 500 meets the lower limit of 420 and one of 1000 the upper limit of 680; 700
    // lies between and gives 580. Without a screen the upper limit is used.
    EXPECT_EQ(SettingsView::windowHeight(500), 420);
    EXPECT_EQ(SettingsView::windowHeight(700), 580);
    EXPECT_EQ(SettingsView::windowHeight(1000), 680);
    EXPECT_EQ(SettingsView::windowHeight(std::nullopt), 680);
}

TEST_F(SettingsViewTest, TheSidebarChoosesAndThePanelShowsThePane)
{
    registerTestFonts();
    model->setUsageMode(UsageMode::team);
    SettingsView view(model->setupFaces(), &model->pairing(), nullptr);
    view.resize(SettingsView::windowWidth, 580);
    view.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(view.sidebarRows().size(), 4);
    EXPECT_TRUE(view.sidebarRows().at(0)->isSelected());
    EXPECT_EQ(view.page()->bar()->content().symbol, QStringLiteral("gearshape"));
    EXPECT_EQ(Page::titleOf(view.page()->barContent()), QStringLiteral("Allgemein"));
    // One pane after opening means that the others are built when they are chosen and not in
    // advance.
    EXPECT_EQ(view.panesBuilt(), 1);
    QStringList names;
    // Team mode shows all four panes, so a position in allPanes() is also a position in the
    // sidebar. In a mode with fewer panes this index would point at another row.
    for (const Pane pane : SettingsView::allPanes()) {
        view.sidebarRows().at(SettingsView::allPanes().indexOf(pane))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(view.pane(), pane);
        EXPECT_EQ(defaults().string(SettingsView::defaultsKey()), SettingsView::rawValue(pane));
        EXPECT_EQ(Page::titleOf(view.page()->barContent()), SettingsView::title(pane));
        for (qsizetype i = 0; i < view.sidebarRows().size(); ++i)
            EXPECT_EQ(view.sidebarRows().at(i)->isSelected(), SettingsView::allPanes().at(i) == pane);
        saveGrab(&view, QStringLiteral("Settings-") + SettingsView::rawValue(pane), view.size());
    }
    // Choosing the pane already shown builds nothing again.
    const int built = view.panesBuilt();
    view.sidebarRows().at(3)->click();
    EXPECT_EQ(view.panesBuilt(), built);

    // Rows are buttons to assistive technologies, the chosen one selected.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(view.sidebarRows().at(3));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::Button);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Erweitert"));
    EXPECT_TRUE(row->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(view.sidebarRows().at(0))->state().selected);

    // Scrolled by 3 the bar turns scrolled, back at the top it does not.
    view.sidebarRows().at(0)->click();
    QCoreApplication::processEvents();
    // Fetched after the click, because choosing another pane builds a new widget.
    auto* content = view.paneWidget();
    content->setMinimumHeight(2000);
    // The taller content reaches the scroll bar after a layout pass. Before that, the range could
    // be shorter than 3 and setValue(3) would be cut to its end.
    ASSERT_TRUE(waitFor([&view] { return view.page()->verticalScrollBar()->maximum() >= 3; }));
    view.page()->verticalScrollBar()->setValue(3);
    EXPECT_TRUE(view.page()->isScrolled());
    view.page()->verticalScrollBar()->setValue(0);
    EXPECT_FALSE(view.page()->isScrolled());
}

TEST_F(SettingsViewTest, APaneChangeFadesWithTheQuickSpringOrTheReducedCurve)
{
    model->setUsageMode(UsageMode::solo);
    SettingsView view(model->setupFaces(), &model->pairing(), nullptr);
    view.resize(SettingsView::windowWidth, 580);
    view.show();
    QCoreApplication::processEvents();
    view.sidebarRows().at(1)->click();
    // Read straight after the click: the view records the duration when the change starts, so the
    // test need not wait for the fade.
    EXPECT_EQ(view.lastFadeMs(), Motion::quick.durationMs());
    ReduceMotion::setOn(true);
    view.sidebarRows().at(2)->click();
    // The switch is static and would outlast this test, so it goes back right after the click. The
    // recorded duration still tells which curve was used.
    ReduceMotion::setOn(false);
    EXPECT_EQ(view.lastFadeMs(), Motion::reducedMs);
}

TEST_F(SettingsViewTest, SectionsDrawHairlinesBetweenRowsOnly)
{
    registerTestFonts();
    SettingsSections sections;
    SettingsSection* one = sections.addSection(QStringLiteral("Eine Zeile"));
    one->add(new SettingsLabeledRow({QStringLiteral("Allein")}, new QLabel(QStringLiteral("Wert"))));
    SettingsSection* three = sections.addSection(std::nullopt, std::nullopt);
    three->add(new SettingsToggleRow({QStringLiteral("Schalter"), QStringLiteral("Eine Zeile darunter")}, true));
    auto* pill = three->add(new PlaceRow(QStringLiteral("OneDrive"), QString(),
                                         SettingsStatus{QStringLiteral("Verbunden"), StatusPill::Style::ok},
                                         new SettingsButton(QStringLiteral("Abmelden …"), true)));
    auto* longRow = three->add(
        new SettingsLabeledRow({QStringLiteral("Lang"),
                                QStringLiteral("Ein sehr langer Hinweis, der weit über die Breite der Zeile "
                                               "hinausgeht und darum umbricht, und noch weiter, bis er nach der "
                                               "zweiten Zeile abgeschnitten wird, weil mehr nicht hineinpasst.")},
                               new SettingsButton(QStringLiteral("Ändern …"))));
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("Eins"));
    auto* menuButton = new SettingsMenuButton(QStringLiteral("Auswählen"), menu);
    three->add(new SettingsLabeledRow({QStringLiteral("Menü")}, menuButton));
    const QImage picture = saveGrab(&sections, QStringLiteral("Settings-rows"), QSize(520, 420));

    ASSERT_EQ(one->rowFrames().size(), 1);
    // A hairline belongs to the row below it. The first row of a section therefore has none, which
    // leaves a section with one row without lines.
    EXPECT_FALSE(one->rowFrames().at(0)->drawsHairline());
    ASSERT_EQ(three->rowFrames().size(), 4);
    EXPECT_FALSE(three->rowFrames().at(0)->drawsHairline());
    EXPECT_TRUE(three->rowFrames().at(1)->drawsHairline());
    EXPECT_TRUE(three->rowFrames().at(2)->drawsHairline());
    // The hairline is drawn along the top of the second row, not the first.
    const QPoint second = three->rowFrames().at(1)->mapTo(&sections, QPoint(20, 0));
    // The same spot on the first row is the counter-check: a line along the section's upper edge
    // would pass the check on the second row alone.
    const QPoint first = three->rowFrames().at(0)->mapTo(&sections, QPoint(20, 0));
    EXPECT_TRUE(nearColour(picture.pixelColor(second), Palette::hairline(), 3));
    EXPECT_FALSE(nearColour(picture.pixelColor(first), Palette::hairline(), 3));
    EXPECT_EQ(three->headerLabel(), nullptr);
    EXPECT_EQ(three->footerLabel(), nullptr);
    for (const SettingsRowFrame* frame : three->rowFrames())
        EXPECT_GE(frame->height(), SettingsRowFrame::minimumHeight);

    // The pill sits 8 after the title; an empty place detail shows the title line alone.
    ASSERT_TRUE(pill->statusPill());
    EXPECT_EQ(pill->statusPill()->x() - (pill->titleLabel()->x() + pill->titleLabel()->width()), 8);
    EXPECT_TRUE(pill->detailLines().isEmpty());
    // The long detail is cut after its second line.
    const SettingsDetailLine* detail = longRow->detailLines().at(0);
    // The text is broken for the width the label has at this moment; at a greater width it might
    // fit. U+2026 is the ellipsis that marks the cut.
    const QStringList lines = detail->lines(detail->width());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).endsWith(QChar(0x2026)));
    // A menu button shows no indicator: it is no wider than its title needs.
    EXPECT_EQ(menuButton->sizeHint().width(), SettingsButton(QStringLiteral("Auswählen")).sizeHint().width());
}

TEST_F(SettingsViewTest, SettingsButtonsAndTheSwitch)
{
    SettingsButton plain(QStringLiteral("Ändern …"));
    SettingsButton destructive(QStringLiteral("Abmelden …"), true);
    EXPECT_EQ(plain.labelColour(), Palette::ink());
    EXPECT_EQ(destructive.labelColour(), Palette::alert());
    EXPECT_EQ(destructive.targetFill(), Palette::paper());
    EXPECT_EQ(plain.sizeHint().height(), 26);
    plain.show();
    // Sent by hand, so that hovering does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&plain, &enter);
    EXPECT_EQ(plain.targetFill(), Palette::well());
    // No leave event was sent, so the button still counts as hovered; being disabled has to win
    // and bring the resting fill back.
    plain.setEnabled(false);
    EXPECT_EQ(plain.targetFill(), Palette::paper());
    EXPECT_DOUBLE_EQ(plain.opacity(), 0.4);

    SettingsToggleRow row({QStringLiteral("Ein Schalter")}, false);
    row.show();
    SettingsSwitch* toggle = row.switchButton();
    // The row starts off: the click turns it on and the space key turns it off again.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(row.isOn());
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(row.isOn());
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::CheckBox);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Ein Schalter"));
    // The accessibility interface was fetched earlier, so this shows that it reads the switch's
    // present state.
    row.setOn(true);
    EXPECT_TRUE(access->state().checked);
}

TEST_F(SettingsViewTest, TheGeneralPaneKeepsTodaysSettings)
{
    // The feed address is a loopback port, so the check started below asks no outside server.
    AppUpdates updates(QVariantMap{{QStringLiteral("SUFeedURL"), QStringLiteral("https://127.0.0.1:1/feed.xml")}},
                       QStringLiteral("1.0"));
    model->setUsageMode(UsageMode::solo);
    GeneralSettings general(model->setupFaces(), &model->pairing(), &updates);
    general.show();
    general.cardRow()->switchButton()->click();
    EXPECT_EQ(defaults().boolean(QStringLiteral("wizardOnCard")), false);
    ASSERT_TRUE(general.updateRow());
    ASSERT_TRUE(general.checkButton());
    EXPECT_TRUE(updates.canCheck());
    general.checkButton()->click();
    // Checked before the event loop runs again, so the check just started is still pending.
    EXPECT_FALSE(updates.canCheck());
    EXPECT_EQ(general.phoneRow()->detailLines().at(0)->text(), QStringLiteral("Noch nichts vom iPhone"));
    // Without a feed there are no update rows.
    GeneralSettings withoutFeed(model->setupFaces(), &model->pairing(), nullptr);
    EXPECT_FALSE(withoutFeed.updateRow());
}

TEST_F(SettingsViewTest, TheSettingsWindowHoldsTheViewAndPairsThePhoneOverTheMainWindow)
{
    int broughtForward = 0;
    // Raising the main window is left to a callback; counting its calls shows that the pair button
    // uses it exactly once.
    model->openMainWindow = [&broughtForward] { ++broughtForward; };
    model->setUsageMode(UsageMode::solo);
    SettingsWindow settings(model->setupFaces(), &model->pairing(), nullptr);
    EXPECT_EQ(settings.width(), SettingsView::windowWidth);
    settings.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(settings.view());
    // The cast also proves that a newly opened window starts on the general pane.
    auto* general = qobject_cast<GeneralSettings*>(settings.view()->paneWidget());
    ASSERT_TRUE(general);
    EXPECT_TRUE(general->roadSection()->isVisible());
    general->pairButton()->click();
    EXPECT_EQ(broughtForward, 1);
    EXPECT_TRUE(model->windowState().showsPhonePairing());
    // Backup only shows no assignments, so no pairing either; the road keeps
    // the home time.
    model->setUsageMode(UsageMode::backupOnly);
    // This is still the pane fetched above: the mode change hides a row in the living widget and
    // does not need a new one.
    EXPECT_FALSE(general->phoneRow()->isVisible());
    EXPECT_TRUE(general->roadSection()->isVisible());
    // Without a model (before the library is ready) there is no such row.
    EXPECT_FALSE(GeneralSettings({}, nullptr, nullptr).roadSection());
}

} // namespace quorvel::testing
