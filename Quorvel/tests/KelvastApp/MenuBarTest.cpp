// The tray: the progress icon (thirteen images drawn once per colour, pixel
// checks of the bar, the cache and its clearing on a palette change, the
// tooltips, the growing bar of a copying card as PNGs), the panel (one or two
// lines, the problem colour, the percent value, the fixed width, the step it
// runs, the start without a model), the launcher menu as the tray's context
// menu (its items for each status, the step an item runs, the departure
// check with a second place) and the desktop file's "Heute" action.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/KelvastApp/DockMenu.h"
#include "Quorvel/KelvastApp/MenuBarExtra.h"
#include "Quorvel/KelvastApp/MenuBarIcon.h"
#include "Quorvel/KelvastApp/MenuBarPanel.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "glance/MenuBarStatus.h"
#include "platform/DesktopEntry.h"
#include "testsupport/TestHelpers.h"
#include "testsupport/TestPaths.h"
#include "testsupport/WaitAsserts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorvel::testing {

namespace detail_menubartest {

using MStep = kelvast::MenuBarStatus::Step;

/// The alpha of the drawing's pixel.
int menuBarAlpha(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

QStringList menuBarItems(const QMenu& menu)
{
    return menuLines(&menu);
}

/// The launcher's items for a status: its step's title unless it shows
/// today, "Heute", and the departure check with a second place.
QStringList menuBarExpected(const kelvast::MenuBarStatus& status, bool secondPlace)
{
    QStringList items;
    if (status.step != MStep::showToday)
        items << status.buttonTitle;
    items << QStringLiteral("Heute");
    if (secondPlace)
        items << QStringLiteral("Abreise-Check …");
    return items;
}

QAction* menuBarAction(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

kelvast::MenuBarStatus menuBarStatus(const QString& sentence, const QString& detail, bool problem,
                                     std::optional<double> progress, const QString& title, MStep step)
{
    kelvast::MenuBarStatus status(kelvast::MenuBarStatus::Input(sentence, detail, title));
    status.sentence = sentence;
    status.detail = detail;
    status.isProblem = problem;
    status.progress = progress;
    status.buttonTitle = title;
    status.step = step;
    return status;
}

} // namespace detail_menubartest

using namespace detail_menubartest;

// ---- the icon ------------------------------------------------------------------------

TEST(MenuBarIconTest, TheBarGrowsByTwelfthsUnderTheMark)
{
    const QString asset = QStringLiteral("MorvaneMarkSmall");
    const QColor black(Qt::black);
    // Drawn at 4× so that a logical pixel is four pixels wide; the bar's
    // middle row is 16.75 logical pixels down.
    constexpr int zoom = 4;
    const int bar = qRound(16.75 * zoom);
    const struct {
        std::optional<double> fraction;
        std::optional<int> step;
        /// The fill's width in logical pixels.
        double fill;
    } cases[] = {
        {0.5, 6, 8}, // half of the 16 px track
        {1.2, 12, 16}, // the whole track
        {-0.1, 0, 2.5}, // a dot
        {std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const std::optional<int> step = kelvast::MenuBarStatus::iconSteps(c.fraction);
        ASSERT_EQ(step, c.step);
        EXPECT_EQ(MenuBarIcon::toolTip(step), step ? QStringLiteral("Quorvel sichert") : QStringLiteral("Quorvel"));
        EXPECT_EQ(MenuBarIcon::draw(asset, step, black, 1).size(), QSize(20, 18));
        const QImage image = MenuBarIcon::draw(asset, step, black, zoom);
        ASSERT_EQ(image.size(), QSize(20 * zoom, 18 * zoom));
        if (!step) {
            // The plain mark: no bar beside it at the bottom left.
            EXPECT_EQ(menuBarAlpha(image, zoom, image.height() - 2), 0);
            continue;
        }
        // The mark sits above the bar, nothing between them.
        int markPixels = 0;
        for (int y = 0; y < 13 * zoom; ++y)
            for (int x = 3 * zoom; x < 17 * zoom; ++x)
                markPixels += menuBarAlpha(image, x, y) > 128 ? 1 : 0;
        EXPECT_GT(markPixels, 40 * zoom * zoom) << *step;
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(menuBarAlpha(image, x, 14 * zoom + 2), 0) << *step << " x " << x;
        // Along the bar: opaque fill from x = 2, then the track at 0.28, and
        // nothing outside x = 2 … 18.
        int filled = 0;
        int track = 0;
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = menuBarAlpha(image, x, bar);
            if (x < 2 * zoom - 1 || x > 18 * zoom) {
                EXPECT_EQ(alpha, 0) << *step << " x " << x;
            }
            filled += alpha >= 250 ? 1 : 0;
            track += std::abs(alpha - qRound(0.28 * 255)) <= 3 ? 1 : 0;
        }
        EXPECT_NEAR(double(filled) / zoom, c.fill, 1.0) << *step;
        EXPECT_NEAR(double(track) / zoom, 16 - c.fill, 1.0) << *step;
        for (int x = 2 * zoom + 4; x < (2 + c.fill) * zoom - 4; ++x)
            EXPECT_GE(menuBarAlpha(image, x, bar), 250) << *step << " x " << x;
    }
}

TEST(MenuBarIconTest, EachImageIsDrawnOnceAndAPaletteChangeEmptiesTheCache)
{
    MenuBarIcon factory;
    const QColor ink = MenuBarIconView::colour();
    const QIcon first = factory.image(6, ink);
    EXPECT_EQ(factory.drawn(), 1);
    EXPECT_EQ(factory.image(6, ink).cacheKey(), first.cacheKey());
    EXPECT_EQ(factory.drawn(), 1);
    for (int step = 0; step <= 12; ++step)
        factory.image(step, ink);
    // Steps beyond the end are the end.
    factory.image(40, ink);
    EXPECT_EQ(factory.cachedSteps(ink), 13);
    EXPECT_EQ(factory.drawn(), 13);
    // The icon carries the tray sizes.
    const QList<QSize> sizes = first.availableSizes();
    for (const int size : MenuBarIcon::pixelSizes)
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;

    // A view on that factory follows the palette: a change empties the
    // cache, and the icon is drawn again in the new text colour.
    MenuBarIconView view(nullptr, &factory);
    EXPECT_EQ(view.step(), std::nullopt);
    EXPECT_EQ(view.toolTip(), QStringLiteral("Quorvel"));
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::WindowText, QColor(0x20, 0x40, 0x60));
    QApplication::setPalette(changed);
    EXPECT_TRUE(kelvast::testing::waitFor([&] { return factory.cachedSteps(ink) == 0; }));
    EXPECT_EQ(MenuBarIconView::colour(), QColor(0x20, 0x40, 0x60));
    QApplication::setPalette(before);
}

TEST(MenuBarIconTest, AMissingArtworkLeavesOnlyTheBar)
{
    const QImage plain = MenuBarIcon::draw(QStringLiteral("NoSuchMark"), std::nullopt, Qt::black, 1);
    const QImage copying = MenuBarIcon::draw(QStringLiteral("NoSuchMark"), 12, Qt::black, 1);
    int marked = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(menuBarAlpha(plain, x, y), 0);
            marked += menuBarAlpha(copying, x, y) > 0 && y < 15 ? 1 : 0;
        }
    EXPECT_EQ(marked, 0);
    EXPECT_GE(menuBarAlpha(copying, 10, 17), 250);
}

class MenuBarModelTest : public statustest::StatusModelTest {};

TEST_F(MenuBarModelTest, TheTrayIconGrowsWhileACardCopies)
{
    readyLibrary();
    mount({statustest::statusCard(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    QSystemTrayIcon tray;
    MenuBarExtra extra(
        &tray, [] {}, [] {});
    extra.setModel(&model->today());
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Quorvel"));
    EXPECT_EQ(extra.iconView()->step(), std::nullopt);

    statustest::StatusCardSession& card = session(0);
    card.setImporting(true);
    // A strip of the icon at 32 px for each step of the copy, for a person to look at.
    QImage strip(13 * 40, 40, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Palette::paper());
    QPainter painter(&strip);
    for (int step = 0; step <= 12; ++step) {
        card.setProgress(kelvast::BatchProgress{step, 12, qint64(step) * 1000 + 10, 12'000});
        ASSERT_TRUE(waitFor([&] { return extra.iconView()->step() == step; })) << step;
        EXPECT_EQ(tray.toolTip(), QStringLiteral("Quorvel sichert"));
        painter.drawPixmap(step * 40 + 4, 4, tray.icon().pixmap(32, 32));
    }
    painter.end();
    strip.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/") + QStringLiteral("MenuBarIcon-copying.png"));
    MenuBarIcon::draw(QStringLiteral("MorvaneMarkSmall"), 6, Qt::black, 8)
        .save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/") + QStringLiteral("MenuBarIcon-step6.png"));

    card.setImporting(false);
    EXPECT_TRUE(waitFor([&] { return extra.iconView()->step() == std::nullopt; }));
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Quorvel"));
}

// ---- the panel -----------------------------------------------------------------------

TEST(MenuBarContentTest, ThePanelShowsTheStatusInItsFixedLayout)
{
    const QString sentence = QStringLiteral("Die Karte „EOS R5“ hat 12 neue Aufnahmen.");
    const struct {
        const char* name;
        kelvast::MenuBarStatus status;
        bool twoLines;
        QColor detailColour;
        QString value;
    } cases[] = {
        {"no detail",
         menuBarStatus(sentence, {}, false, std::nullopt, QStringLiteral("Karte sichern"), MStep::secureCard), false,
         Palette::inkMuted(), QString()},
        {"problem",
         menuBarStatus(sentence, QStringLiteral("Das Backup fehlt."), true, std::nullopt,
                       QStringLiteral("Heute öffnen"), MStep::showToday),
         true, Palette::alert(), QString()},
        {"0.426",
         menuBarStatus(sentence, QStringLiteral("noch 4 Minuten"), false, 0.426, QStringLiteral("Karte zeigen"),
                       MStep::showCard),
         true, Palette::inkMuted(), QStringLiteral("43 Prozent")},
        {"0.125",
         menuBarStatus(sentence, QStringLiteral("noch 9 Minuten"), false, 0.125, QStringLiteral("Karte zeigen"),
                       MStep::showCard),
         true, Palette::inkMuted(), QStringLiteral("13 Prozent")},
    };
    int shot = 0;
    for (const auto& c : cases) {
        MenuBarContent content;
        content.setStatus(MarkState::copies(1), c.status);
        const QImage image = saveGrab(&content, QStringLiteral("MenuBarPanel-%1").arg(++shot));
        EXPECT_EQ(content.width(), 320) << c.name;
        EXPECT_EQ(image.width() / image.devicePixelRatio(), 320) << c.name;
        EXPECT_EQ(content.sentence(), sentence) << c.name;
        EXPECT_EQ(content.detailLabel()->isVisible(), c.twoLines) << c.name;
        EXPECT_EQ(content.detail(), c.twoLines ? c.status.detail : QString()) << c.name;
        EXPECT_EQ(labelColour(content.detailLabel()), c.detailColour) << c.name;
        EXPECT_EQ(content.showsProblem(), c.status.isProblem) << c.name;
        EXPECT_EQ(content.textBlock()->accessibleDescription(), c.value) << c.name;
        EXPECT_EQ(content.progress().has_value(), c.status.progress.has_value()) << c.name;
        EXPECT_EQ(content.button()->text(), c.status.buttonTitle) << c.name;
        EXPECT_EQ(content.mark()->markSize(), 36) << c.name;
        EXPECT_EQ(content.layout()->contentsMargins(), QMargins(18, 18, 18, 18)) << c.name;
        EXPECT_EQ(content.layout()->spacing(), 16) << c.name;
        // The footer's two plain links sit at the right edge.
        EXPECT_EQ(content.quitButton()->text(), QStringLiteral("Quorvel beenden"));
        EXPECT_EQ(content.settingsButton()->text(), QStringLiteral("Einstellungen …"));
        EXPECT_NEAR(content.quitButton()->geometry().right(), 320 - 18, 2) << c.name;
        EXPECT_LT(content.settingsButton()->geometry().right(), content.quitButton()->geometry().left()) << c.name;
    }
    EXPECT_EQ(MenuBarContent::progressValue(0.5), QStringLiteral("50 Prozent"));
    EXPECT_EQ(MenuBarContent::progressValue(0.005), QStringLiteral("1 Prozent"));
    EXPECT_EQ(MenuBarContent::progressValue(std::nullopt), QString());
}

TEST(MenuBarContentTest, ThePanelIsAsHighAsItsTextsNeedWhenItOpens)
{
    const struct {
        const char* name;
        kelvast::MenuBarStatus status;
    } cases[]{
        {"two lines and a detail",
         menuBarStatus(QStringLiteral("Deine Bibliothek liegt nur auf diesem Rechner."),
                       QStringLiteral("Fällt die SSD aus, ist alles weg."), false, std::nullopt, {}, MStep::showToday)},
        {"a long sentence",
         menuBarStatus(QStringLiteral("Die Karte „EOS R5 Reise Island Sommer 2026“ hat 1.234 neue Aufnahmen, die noch "
                                      "nirgends gesichert sind."),
                       {}, false, 0.4, QStringLiteral("Karte sichern"), MStep::secureCard)},
        {"one line", menuBarStatus(QStringLiteral("Alles gesichert."), {}, false, std::nullopt, {}, MStep::showToday)},
    };
    // Built and sized while hidden, as the tray opens it: the panel starts
    // with the one-line starting sentence.
    MenuBarPanel panel(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.hide();
        panel.content()->setStatus(MarkState::copies(1), c.status);
        panel.fitToContent();
        const int sized = panel.height();
        panel.show();
        QLabel* sentence = panel.content()->sentenceLabel();
        // Laid out at the panel's width, the sentence has every line it needs
        // and lies inside the panel; the panel keeps the height it opened with.
        KELVAST_WAIT_TRUE(sentence->width() > 100 && sentence->height() >= sentence->heightForWidth(sentence->width())
                          && panel.rect().contains(QRect(sentence->mapTo(&panel, QPoint(0, 0)), sentence->size())));
        EXPECT_EQ(panel.height(), sized);
        EXPECT_EQ(panel.width(), MenuBarContent::panelWidth);
        const QWidget* quit = panel.content()->quitButton();
        EXPECT_TRUE(panel.rect().contains(QRect(quit->mapTo(&panel, QPoint(0, 0)), quit->size())));
    }
}

TEST(MenuBarContentTest, WithoutAModelThePanelSaysItStartsAndOffersSettingsAndQuit)
{
    MenuBarPanel panel(nullptr);
    saveGrab(&panel, QStringLiteral("MenuBarPanel-starting"));
    EXPECT_EQ(panel.sentence(), MenuBarContent::startingSentence());
    EXPECT_FALSE(panel.statusButton()->isVisible());
    EXPECT_EQ(panel.progress(), std::nullopt);
    QStringList visible;
    for (const QAbstractButton* button : panel.findChildren<QAbstractButton*>())
        if (button->isVisible())
            visible << button->text();
    EXPECT_EQ(visible, (QStringList{QStringLiteral("Einstellungen …"), QStringLiteral("Quorvel beenden")}));
    int settings = 0;
    int quits = 0;
    QObject::connect(&panel, &MenuBarPanel::showSettings, [&] { ++settings; });
    QObject::connect(&panel, &MenuBarPanel::quitRequested, [&] { ++quits; });
    panel.content()->settingsButton()->click();
    panel.content()->quitButton()->click();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuBarModelTest, ThePanelRunsTheStepItShowedUntilItIsBuiltAgain)
{
    readyLibrary();
    MenuBarPanel panel(&model->today());
    panel.refresh();
    const MStep shown = panel.step();
    ASSERT_NE(shown, MStep::allowCard);
    // A card that may not be read yet arrives; the hidden panel is not built
    // again, and its button still runs the step it names (no access asked).
    mount({statustest::lockedVolume(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    ASSERT_EQ(model->today().menuBarStatus().status.step, MStep::allowCard);
    EXPECT_EQ(panel.step(), shown);
    const int before = windowOpened;
    m_panel.answers = {std::nullopt};
    panel.statusButton()->click();
    EXPECT_TRUE(m_panel.asked.isEmpty());
    EXPECT_TRUE(windowOpened > before || model->windowState().showsSyncDetails());
    // Built again, it shows and runs the status now; Return is its button.
    panel.show();
    panel.refresh();
    ASSERT_EQ(panel.step(), MStep::allowCard);
    saveGrab(&panel, QStringLiteral("MenuBarPanel-locked-card"));
    QTest::keyClick(&panel, Qt::Key_Return);
    EXPECT_EQ(m_panel.asked.size(), 1);
    EXPECT_TRUE(panel.isHidden());
}

// ---- the launcher menu ---------------------------------------------------------------

TEST_F(MenuBarModelTest, TheTrayMenuOffersTheStepTodayAndTheDepartureCheck)
{
    QMenu menu;
    DockMenu& dock = DockMenu::shared();
    int settings = 0;
    int quits = 0;
    const auto fill = [&](TrayStatusModel* with) {
        dock.fillTrayMenu(
            menu, with, [&] { ++settings; }, [&] { ++quits; });
        return menuBarItems(menu);
    };
    // Before the model exists: only settings and quit, and they work.
    EXPECT_EQ(fill(nullptr), (QStringList{QStringLiteral("Einstellungen …"), QStringLiteral("Quorvel beenden")}));
    menu.actions().at(0)->trigger();
    menu.actions().at(1)->trigger();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(quits, 1);

    // Nothing to do and no second place: the sentence and "Heute".
    readyLibrary();
    const kelvast::MenuBarStatus idle = model->today().menuBarStatus().status;
    ASSERT_EQ(idle.step, MStep::showToday);
    ASSERT_FALSE(model->protection().hasSecondPlace());
    EXPECT_EQ(fill(&model->today()),
              (QStringList{idle.sentence, QStringLiteral("Heute"), QStringLiteral("—"),
                           QStringLiteral("Einstellungen …"), QStringLiteral("Quorvel beenden")}));
    EXPECT_FALSE(menu.actions().at(0)->isEnabled());
    // "Heute" brings the window up on the today page.
    const int before = windowOpened;
    model->setRequestedSelection(std::nullopt);
    menu.actions().at(1)->trigger();
    EXPECT_GT(windowOpened, before);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::today());

    // With a backup folder (or OneDrive) the departure check is offered.
    services->protection->chooseBackupFolder(folder(QStringLiteral("Backup")));
    ASSERT_TRUE(model->protection().hasSecondPlace());
    const kelvast::MenuBarStatus withBackup = model->today().menuBarStatus().status;
    EXPECT_EQ(
        fill(&model->today()),
        (QStringList{withBackup.sentence} + menuBarExpected(withBackup, true)
         + QStringList{QStringLiteral("—"), QStringLiteral("Einstellungen …"), QStringLiteral("Quorvel beenden")}));
    ASSERT_TRUE(menuBarAction(menu, QStringLiteral("Abreise-Check …")));
    menuBarAction(menu, QStringLiteral("Abreise-Check …"))->trigger();
    EXPECT_TRUE(model->windowState().showsDepartureCheck());

    // A card waiting for read access: its step comes first.
    mount({statustest::lockedVolume(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    const kelvast::MenuBarStatus locked = model->today().menuBarStatus().status;
    ASSERT_EQ(locked.step, MStep::allowCard);
    EXPECT_EQ(
        fill(&model->today()).mid(0, 4),
        (QStringList{locked.sentence, locked.buttonTitle, QStringLiteral("Heute"), QStringLiteral("Abreise-Check …")}));
    EXPECT_EQ(menuBarExpected(locked, true).first(), locked.buttonTitle);
    EXPECT_EQ(dock.step(), MStep::allowCard);
    // Chosen after the status moved on (a readable card now comes first),
    // before the menu was built again, the item still runs the step its
    // title named: it asks for the locked card's access.
    QAction* stepItem = menu.actions().at(1);
    mount({statustest::lockedVolume(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS")),
           statustest::statusCard(QStringLiteral("A7 IV"), QStringLiteral("/media/anna/A7"))});
    ASSERT_NE(model->today().menuBarStatus().status.step, MStep::allowCard);
    m_panel.answers = {std::nullopt};
    stepItem->trigger();
    EXPECT_EQ(m_panel.asked.size(), 1);
    EXPECT_EQ(dock.step(), MStep::allowCard);
    mount({statustest::lockedVolume(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});

    // The launcher menu on its own: a new one each time, none without a model.
    std::unique_ptr<QMenu> made = dock.menu();
    ASSERT_TRUE(made);
    EXPECT_EQ(menuBarItems(*made), menuBarExpected(model->today().menuBarStatus().status, true));
}

TEST_F(MenuBarModelTest, TheTrayMenuIsBuiltAgainWhenTheStatusChanges)
{
    readyLibrary();
    QSystemTrayIcon tray;
    MenuBarExtra extra(
        &tray, [] {}, [] {});
    extra.setModel(&model->today());
    ASSERT_EQ(tray.contextMenu(), extra.menu());
    EXPECT_FALSE(menuBarItems(*extra.menu()).contains(QStringLiteral("Karte erlauben …")));
    mount({statustest::lockedVolume(QStringLiteral("EOS R5"), QStringLiteral("/media/anna/EOS"))});
    const QString title = model->today().menuBarStatus().status.buttonTitle;
    EXPECT_TRUE(waitFor([&] { return menuBarItems(*extra.menu()).value(1) == title; }))
        << menuBarItems(*extra.menu()).join(QStringLiteral(" | ")).toStdString();
    mount({});
    EXPECT_TRUE(waitFor([&] { return menuBarItems(*extra.menu()).value(1) == QStringLiteral("Heute"); }));
}

TEST(MenuBarDesktopFileTest, TheDesktopFileHasTheTodayAction)
{
    QFile file(kelvast::testing::sourcePath("Quorvel/packaging/quorvel.desktop"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    const std::optional<kelvast::platform::DesktopEntry::Group> entry =
        kelvast::platform::DesktopEntry::readGroup(contents);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->string(QStringLiteral("Actions")), QStringLiteral("Heute;"));
    const std::optional<kelvast::platform::DesktopEntry::Group> action =
        kelvast::platform::DesktopEntry::readGroup(contents, QStringLiteral("Desktop Action Heute"));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->string(QStringLiteral("Name")), QStringLiteral("Heute"));
    const std::optional<QStringList> exec =
        kelvast::platform::DesktopEntry::splitExec(action->string(QStringLiteral("Exec")));
    ASSERT_TRUE(exec);
    EXPECT_EQ(*exec, (QStringList{QStringLiteral("@QUORVEL_BINARY@"), QStringLiteral("brevlin://start")}));
}

} // namespace quorvel::testing
