// The page chrome: combining what the content hands up to the bar, the bar's
// crumbs and items, the scroll hairline and the offline banner over a real
// library store.

#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/WaitAsserts.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace quorvel::testing {

namespace detail_pagechrometest {

/// One generated contribution: crumbs (maybe) and item ids.
struct PlannedContribution {
    std::optional<QStringList> crumbs;
    QStringList items;
};

QList<PageCrumb> crumbsOf(const QStringList& titles)
{
    QList<PageCrumb> crumbs;
    for (const QString& title : titles)
        crumbs.append({title, title, {}});
    return crumbs;
}

/// Builds a random widget tree under `parent`, contributing as it goes, and
/// appends each contribution to `expected` in the order the rule takes them:
/// each child's subtree first, then the widget's own contributions.
void grow(QWidget* parent, int depth, QRandomGenerator& random, int& counter, QList<PlannedContribution>& expected)
{
    const int children = depth > 0 ? int(random.bounded(4)) : 0;
    for (int i = 0; i < children; ++i) {
        auto* child = new QWidget(parent);
        grow(child, depth - 1, random, counter, expected);
    }
    const int own = int(random.bounded(3));
    for (int i = 0; i < own; ++i) {
        PlannedContribution planned;
        if (random.bounded(2))
            planned.crumbs = QStringList{QStringLiteral("c%1").arg(++counter)};
        const int items = int(random.bounded(3));
        for (int k = 0; k < items; ++k)
            planned.items.append(QStringLiteral("i%1").arg(++counter));
        auto* contribution = new PageBarContribution(parent);
        if (planned.crumbs)
            contribution->setCrumbs(crumbsOf(*planned.crumbs));
        for (const QString& id : std::as_const(planned.items))
            contribution->addItem(id, new QWidget);
        expected.append(planned);
    }
}

class BannerStore : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setState;
};

QStringList crumbTexts(const PageBar& bar)
{
    QStringList texts;
    for (QWidget* child : bar.crumbRow()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* label = qobject_cast<QLabel*>(child))
            texts.append(QStringLiteral("text:") + label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(child))
            texts.append(QStringLiteral("button:") + button->text());
        else if (child->objectName() == QStringLiteral("glyph:chevron.compact.right"))
            texts.append(QStringLiteral(">"));
        else if (child->objectName().startsWith(QStringLiteral("glyph:")))
            texts.append(QStringLiteral("symbol"));
    }
    return texts;
}

} // namespace detail_pagechrometest

using namespace detail_pagechrometest;

TEST(PageChromeTest, ContributionsCombineInTreeOrderOverRandomTrees)
{
    QRandomGenerator random(2026);
    for (int round = 0; round < 60; ++round) {
        int counter = 0;
        QList<PlannedContribution> expected;
        auto* root = new QWidget;
        grow(root, 3, random, counter, expected);
        // The tree goes into the page as its content.
        Page page({}, {QStringLiteral("sun.horizon"), crumbsOf({QStringLiteral("Heute")})}, false, std::nullopt, root);
        // Reference fold: the last present crumbs win, items in order.
        std::optional<QStringList> crumbs;
        QStringList items;
        for (const PlannedContribution& planned : expected) {
            if (planned.crumbs)
                crumbs = planned.crumbs;
            items.append(planned.items);
        }
        const PageBarKey::Value value = page.environment()->combined();
        std::optional<QStringList> gotCrumbs;
        if (value.crumbs) {
            gotCrumbs = QStringList();
            for (const PageCrumb& crumb : *value.crumbs)
                gotCrumbs->append(crumb.title);
        }
        QStringList gotItems;
        for (const PageBarKey::Item& item : value.items)
            gotItems.append(item.id);
        ASSERT_EQ(gotCrumbs, crumbs) << "round " << round;
        ASSERT_EQ(gotItems, items) << "round " << round;
        delete root;
        EXPECT_TRUE(page.environment()->combined().items.isEmpty());
    }
}

TEST(PageChromeTest, BarShowsCrumbsSeparatorsAndItems)
{
    // An empty crumb list: only the symbol, and the title is empty, not absent.
    auto* empty = new QWidget;
    Page bare({}, {QStringLiteral("sun.horizon"), {}}, false, std::nullopt, empty);
    EXPECT_EQ(PageBarEnvironment::barTitle(empty), QString());
    EXPECT_EQ(crumbTexts(*bare.bar()), QStringList{QStringLiteral("symbol")});
    QWidget outside;
    EXPECT_EQ(PageBarEnvironment::barTitle(&outside), std::nullopt);

    // Two crumbs: a separator between them only; the one with an action
    // before the last is a button; the last is text.
    int opened = 0;
    auto* content = new QWidget;
    Page page({},
              {QStringLiteral("rectangle.3.group"),
               {PageCrumb{QStringLiteral("Aufträge"), QStringLiteral("Aufträge"), [&opened] { ++opened; }},
                PageCrumb{QStringLiteral("Reel"), QStringLiteral("Reel"), [&opened] { opened += 10; }}}},
              false, std::nullopt, content);
    EXPECT_EQ(page.environment()->title(), QStringLiteral("Reel"));
    EXPECT_EQ(crumbTexts(*page.bar()),
              (QStringList{QStringLiteral("symbol"), QStringLiteral("button:Aufträge"), QStringLiteral(">"),
                           QStringLiteral("text:Reel")}));
    auto* button = page.bar()->crumbRow()->findChild<QAbstractButton*>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(opened, 1);

    // One crumb with an action is the last, so text.
    Page single({}, {std::nullopt, {PageCrumb{QStringLiteral("A"), QStringLiteral("A"), [] {}}}}, false, std::nullopt,
                new QWidget);
    EXPECT_EQ(crumbTexts(*single.bar()), QStringList{QStringLiteral("text:A")});

    // Items of a later sibling follow an earlier one's; a breadcrumb in the
    // content replaces the bar's crumbs (the later breadcrumb wins).
    auto* first = new QWidget(content);
    auto* second = new QWidget(content);
    auto* more = new PageBarButton(QStringLiteral("Mehr"));
    pageBarItem(second, QStringLiteral("mehr"), more);
    pageBarItem(first, QStringLiteral("teilen"), new PageBarButton(QStringLiteral("Teilen")));
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(new Breadcrumb({}, QStringLiteral("Früher"), content));
    layout->addWidget(new Breadcrumb({}, QStringLiteral("Später"), content));
    page.resize(700, 400);
    page.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.bar()->shownCrumbs().size(), 1);
    EXPECT_EQ(page.bar()->shownCrumbs().first().title, QStringLiteral("Später"));
    ASSERT_EQ(page.bar()->items().size(), 2);
    EXPECT_EQ(page.bar()->items()[0].id, QStringLiteral("teilen"));
    EXPECT_EQ(page.bar()->items()[1].id, QStringLiteral("mehr"));
    EXPECT_EQ(more->parentWidget(), page.bar()->itemRow());
    EXPECT_TRUE(more->isVisible());
    // The spacer keeps at least 16 points after the crumbs.
    EXPECT_GE(page.bar()->itemRow()->geometry().left() - page.bar()->crumbRow()->geometry().right(), 16);
    saveGrab(&page, QStringLiteral("page-bar"), QSize(700, 400));

    // A contributor that goes takes its item along.
    delete second;
    QCoreApplication::processEvents();
    ASSERT_EQ(page.bar()->items().size(), 1);
    EXPECT_EQ(page.bar()->items()[0].id, QStringLiteral("teilen"));

    // Hover fades in with the quick spring.
    PageBarButton hovered(QStringLiteral("Mehr"));
    hovered.show();
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&hovered, &enter);
    EXPECT_TRUE(hovered.isHovering());
    EXPECT_EQ(hovered.currentLook().fill, Palette::well());
    // The spring ends at full hover; a loaded machine may take longer than its duration.
    EXPECT_TRUE(kelvast::testing::waitFor([&hovered] { return hovered.hoverShown() == 1.0; })) << hovered.hoverShown();

    // A disabled item button is drawn at 40 %.
    PageBarButton disabled(QStringLiteral("Aus"));
    disabled.setEnabled(false);
    EXPECT_DOUBLE_EQ(disabled.opacity(), 0.4);
    EXPECT_EQ(PageBarButtonStyle::look(false, true).fill, Palette::rule());
    EXPECT_EQ(PageBarButtonStyle::look(true, false).fill, Palette::well());
    EXPECT_EQ(PageBarButtonStyle::look(true, false).label, Palette::ink());
}

TEST(PageChromeTest, HairlineShowsFromThreePointsOfScroll)
{
    auto* content = new QWidget;
    content->setMinimumHeight(3000);
    Page page({}, {QStringLiteral("sun.horizon"), crumbsOf({QStringLiteral("Heute")})}, false, 960, content);
    page.resize(1400, 500);
    page.show();
    QCoreApplication::processEvents();
    // The column keeps to 960 and to the leading edge.
    EXPECT_LE(page.column()->width(), 960);
    EXPECT_EQ(page.column()->geometry().left(), 32);
    EXPECT_EQ(page.column()->geometry().top(), PageBar::barHeight + 24);
    EXPECT_EQ(page.bar()->geometry().top(), 0);
    EXPECT_EQ(page.bar()->height(), 44);
    for (const auto& [offset, scrolled] : {std::pair{0, false}, {2, false}, {3, true}, {2, false}}) {
        page.verticalScrollBar()->setValue(offset);
        EXPECT_EQ(page.isScrolled(), scrolled) << offset;
        EXPECT_EQ(page.bar()->isScrolled(), scrolled) << offset;
    }
    page.verticalScrollBar()->setValue(40);
    KELVAST_WAIT_EQ(page.bar()->hairlineOpacity(), 1.0);
    const QImage image = saveGrab(&page, QStringLiteral("page-scrolled"), QSize(1400, 500));
    EXPECT_TRUE(nearColour(image.pixelColor(700, PageBar::barHeight - 1), Palette::hairline(), 8));
}

class PageBannerTest : public AppCoreTest {
protected:
    void TearDown() override
    {
        FolderAccess::setSandboxedForTesting(std::nullopt);
        FolderAccess::setReadableCheckForTesting({});
        AppCoreTest::TearDown();
    }
    LibraryStore::Environment environment()
    {
        LibraryStore::Environment env = LibraryStore::Environment::standard();
        env.arrangementFile = tempPath(QStringLiteral("support/arrangement.json"));
        return env;
    }
};

TEST_F(PageBannerTest, TheBannerNamesTheDriveOrTheMissingGrant)
{
    // Offline without any library folder: "Die Bibliothek".
    BannerStore nothing(environment());
    nothing.setState(LibraryStore::State::offline);
    Page nowhere(pageLibrary(&nothing), {}, true, std::nullopt, new QWidget);
    ASSERT_NE(nowhere.offlineBanner(), nullptr);
    EXPECT_EQ(nowhere.offlineBanner()->titleText(), QStringLiteral("Die Bibliothek ist nicht angesteckt"));

    // A drive that is not there.
    BannerStore gone(environment());
    gone.choose(QStringLiteral("/media/u/Reise-SSD/Bibliothek"));
    ASSERT_TRUE(waitFor([&] { return gone.state() == LibraryStore::State::offline; }));
    Page page(pageLibrary(&gone), {std::nullopt, crumbsOf({QStringLiteral("Alpen")})}, true, std::nullopt, new QWidget);
    ASSERT_NE(page.offlineBanner(), nullptr);
    EXPECT_EQ(page.offlineBanner()->titleText(), QStringLiteral("Reise-SSD ist nicht angesteckt"));
    EXPECT_EQ(page.offlineBanner()->detailText(),
              QStringLiteral("Du siehst den letzten Stand und kannst bewerten. Öffnen, groß ansehen und sichern gehen "
                             "wieder mit der SSD."));
    EXPECT_EQ(page.offlineBanner()->symbolName(), QStringLiteral("externaldrive.badge.xmark"));

    // A folder on this computer's own disk has no drive name: the sentence names the disk.
    BannerStore own(environment());
    own.choose(tempPath(QStringLiteral("weg/Bibliothek")));
    ASSERT_TRUE(waitFor([&] { return own.state() == LibraryStore::State::offline; }));
    Page local(pageLibrary(&own), {}, true, std::nullopt, new QWidget);
    ASSERT_NE(local.offlineBanner(), nullptr);
    EXPECT_EQ(local.offlineBanner()->titleText(), QStringLiteral("Die SSD ist nicht angesteckt"));
    saveGrab(&page, QStringLiteral("page-offline"), QSize(800, 300));
    // A page that does not allow it shows none.
    Page plain(pageLibrary(&gone), {}, false, std::nullopt, new QWidget);
    EXPECT_EQ(plain.offlineBanner(), nullptr);

    // A folder that is there but may not be read: the lock.
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    ASSERT_TRUE(QDir().mkpath(library));
    QFile file(library + QStringLiteral("/a.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    BannerStore locked(environment());
    locked.choose(library);
    ASSERT_TRUE(waitFor([&] { return locked.state() == LibraryStore::State::ready; }));
    Page lockedPage(pageLibrary(&locked), {}, true, std::nullopt, new QWidget);
    EXPECT_EQ(lockedPage.offlineBanner(), nullptr);
    FolderAccess::setSandboxedForTesting(true);
    FolderAccess::setReadableCheckForTesting([library](const QString& path) { return !path.startsWith(library); });
    locked.refresh();
    ASSERT_TRUE(waitFor([&] { return locked.state() == LibraryStore::State::offline; }));
    ASSERT_NE(lockedPage.offlineBanner(), nullptr);
    EXPECT_EQ(lockedPage.offlineBanner()->titleText(), QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen"));
    EXPECT_EQ(lockedPage.offlineBanner()->symbolName(), QStringLiteral("lock"));
    EXPECT_TRUE(lockedPage.offlineBanner()->detailText().contains(QStringLiteral("Erlaub den Ordner auf „Heute“")));

    // Back: the banner goes.
    FolderAccess::setReadableCheckForTesting({});
    FolderAccess::setSandboxedForTesting(false);
    locked.refresh();
    ASSERT_TRUE(waitFor([&] { return locked.state() == LibraryStore::State::ready; }));
    EXPECT_EQ(lockedPage.offlineBanner(), nullptr);
}

} // namespace quorvel::testing
