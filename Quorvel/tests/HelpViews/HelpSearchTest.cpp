// The help search: the topic table's match rule as a table of queries, the
// titles, the actions on a recording target and on a real model, and the
// search window over an index with help topics and library items.

#include "Quorvel/HelpViews/HelpSearch.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/SpotlightIndexer.h"
#include "Quorvel/KelvastApp/HelpSearchPopup.h"
#include "Quorvel/KelvastApp/KelvastApp.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "platform/SearchIndex.h"
#include "testsupport/TestHelpers.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_helpsearchtest {

// Writes each call down as a word, in order, so a test can compare what was called and in which
// sequence. The sheet's name is part of its entry, which keeps the tour and the shortcuts apart.
class RecordingHelpTarget : public HelpTopicTarget {
public:
    QStringList calls;
    void bringForward() override { calls.append(QStringLiteral("forward")); }
    void setHelpSheet(HelpSheet sheet) override { calls.append(QStringLiteral("sheet:") + toString(sheet)); }
    void openSyncDetails() override { calls.append(QStringLiteral("sync")); }
    void openDepartureCheck() override { calls.append(QStringLiteral("departure")); }
    void showAssignments() override { calls.append(QStringLiteral("assignments")); }
    void openSettings() override { calls.append(QStringLiteral("settings")); }
};

/// Installs `target` as the help search's model for the scope.
class InstalledHelpTarget {
public:
    // `HelpSearch::shared()` outlives every test, and the installed function holds a bare pointer
    // to the target. The target must therefore be declared before this object, so that the
    // destructor uninstalls the function while the target still exists.
    explicit InstalledHelpTarget(HelpTopicTarget* target)
    {
        HelpSearch::shared().install([target] { return target; });
    }
    ~InstalledHelpTarget() { HelpSearch::shared().install({}); }
};

// Builds an index entry as the tests need it, with the title also as display name. The domain has
// to equal the one the tests pass to `SearchIndex::replace`, which swaps entries by domain.
kelvast::platform::SearchItem helpSearchItem(const QString& identifier, const QString& title,
                                             const QString& description, const QStringList& keywords = {})
{
    kelvast::platform::SearchItem item;
    item.identifier = identifier;
    item.domain = QStringLiteral("abenteuer");
    item.title = title;
    item.displayName = title;
    item.contentDescription = description;
    item.keywords = keywords;
    item.contentType = QStringLiteral("generic");
    return item;
}

} // namespace detail_helpsearchtest

using namespace detail_helpsearchtest;

TEST(HelpSearchTest, TopicsMatchByTitleAndKeywordsInTableOrder)
{
    struct Case {
        QString query;
        int limit;
        QList<int> found;
    };
    // Each row gives a query, a limit (-1 for none) and the expected topic indexes in table order.
    // Together they cover upper case with and without an umlaut, the beginning of a word, a whole
    // sentence around a keyword and a word that matches nothing.
    const QList<Case> cases{
        {QStringLiteral("ONEDRIVE"), -1, {1}},
        {QStringLiteral("termin"), -1, {4}},
        {QStringLiteral("kart"), -1, {0}},
        {QStringLiteral("wie kann ich die karte formatieren lassen"), -1, {0}},
        {QStringLiteral("Tastenkürzel"), -1, {8}},
        {QStringLiteral("ÜBERGEBEN"), -1, {6}},
        // "a" is in many titles; a limit of 1 keeps the first in table order.
        {QStringLiteral("a"), 1, {0}},
        {QStringLiteral("xyzzy"), -1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpSearch::search(c.query, c.limit), c.found) << c.query.toStdString();
    // The action test below loops over nine topics and expects index 9 to do nothing, so a new
    // topic has to be added there as well.
    EXPECT_EQ(HelpSearch::topics().size(), 9);
}

TEST(HelpSearchTest, TitlesOnlyForTheNineIndexes)
{
    // Valid indexes run from 0 to 8. The text "1" is refused although QVariant could convert it to
    // a number, so the type is checked and not just the value.
    EXPECT_EQ(HelpSearch::titles(QVariant(1)), QStringList{QStringLiteral("Wann ist alles sicher?")});
    EXPECT_EQ(HelpSearch::titles(QVariant(8)), QStringList{QStringLiteral("Tastenkürzel")});
    EXPECT_TRUE(HelpSearch::titles(QVariant(9)).isEmpty());
    EXPECT_TRUE(HelpSearch::titles(QVariant(-1)).isEmpty());
    EXPECT_TRUE(HelpSearch::titles(QVariant(QStringLiteral("1"))).isEmpty());
}

TEST(HelpSearchTest, EachTopicBringsTheWindowUpThenDoesItsAction)
{
    RecordingHelpTarget target;
    InstalledHelpTarget installed(&target);
    // Indexed by topic, so the order is that of the topic table. Several topics share an action:
    // 0, 5 and 6 open the tour, 3 and 8 the shortcuts.
    const QStringList actions{
        QStringLiteral("sheet:tour"),      QStringLiteral("sync"),        QStringLiteral("departure"),
        QStringLiteral("sheet:shortcuts"), QStringLiteral("assignments"), QStringLiteral("sheet:tour"),
        QStringLiteral("sheet:tour"),      QStringLiteral("settings"),    QStringLiteral("sheet:shortcuts")};
    for (int topic = 0; topic < 9; ++topic) {
        target.calls.clear();
        HelpSearch::shared().run(topic);
        // Comparing the whole list fixes the order too: for topic 2 it must be "forward", then
        // "departure", as the window has to be in front before something opens in it.
        EXPECT_EQ(target.calls, (QStringList{QStringLiteral("forward"), actions[topic]})) << topic;
    }
    target.calls.clear();
    // An index past the end and an identifier of the wrong type must be dropped before anything
    // happens; not even the window may come forward.
    HelpSearch::shared().run(9);
    HelpSearch::shared().perform(QVariant(QStringLiteral("2")));
    EXPECT_TRUE(target.calls.isEmpty());
    // The query has no influence here: any text leads to the tour sheet, and this path does not
    // ask the target to bring the window forward.
    HelpSearch::shared().showAllTopics(QStringLiteral("egal"));
    EXPECT_EQ(target.calls, QStringList{QStringLiteral("sheet:tour")});
}

TEST(HelpSearchTest, WithoutAModelNothingHappens)
{
    // A function is installed but yields no target, as when no model exists yet. Both calls have
    // to check the pointer; the test passes if neither crashes.
    HelpSearch::shared().install([]() -> HelpTopicTarget* { return nullptr; });
    HelpSearch::shared().run(0);
    HelpSearch::shared().showAllTopics({});
    // No `InstalledHelpTarget` cleans up in this test, so the function is removed by hand to leave
    // nothing behind for the next one.
    HelpSearch::shared().install({});
    SUCCEED();
}

class HelpSearchModelTest : public statustest::StatusModelTest {};

TEST_F(HelpSearchModelTest, ShortcutsWhileTheOverviewIsOpenAnnounceNoChange)
{
    // The real target on a real model, in place of the recording one, so the effects are read from
    // the window state.
    AppHelpTarget target(model.get());
    InstalledHelpTarget installed(&target);
    // Set before the spy is created, so the spy counts only what topic 8 causes. That topic asks
    // for the sheet already open, and setting the same value again must not send a signal.
    model->windowState().setHelpSheet(HelpSheet::shortcuts);
    QSignalSpy changes(&model->windowState(), &WindowState::helpSheetChanged);
    HelpSearch::shared().run(8);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model->windowState().helpSheet(), HelpSheet::shortcuts);
    // The assignments topic: the window comes up on the assignments page.
    const int opened = windowOpened;
    HelpSearch::shared().run(4);
    // Compared with the count taken just before, since the earlier topic may already have opened
    // the window.
    EXPECT_GT(windowOpened, opened);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignments());
}

TEST(HelpSearchPopupTest, RowsHoldTopicsThenFoldedIndexMatchesThenAllTopics)
{
    using Kind = HelpSearchPopup::Row::Kind;
    // The three items differ in where a query can find them. "Abenteuer" stands in the description
    // of the first and in the keywords of the third but nowhere in the second, so a search for it
    // must return the first and third, in this order.
    const QList<kelvast::platform::SearchItem> items{
        helpSearchItem(QStringLiteral("trip:2026/Alpen"), QStringLiteral("Alpen"),
                       QStringLiteral("Abenteuer · 12 Dateien · 2026")),
        helpSearchItem(QStringLiteral("trip:2025/Hafenstraße"), QStringLiteral("Hafenstraße"),
                       QStringLiteral("Shooting · Eine Datei")),
        helpSearchItem(QStringLiteral("trip:Sonstiges"), QStringLiteral("Sonstiges"),
                       QStringLiteral("Sonstiges · 3 Dateien"),
                       {QStringLiteral("Sonstiges"), QStringLiteral("Abenteuer"), QStringLiteral("EOS R5")}),
    };
    // Flattens rows to short strings so that kind, content and order are compared in one go:
    // "topic:0" for a topic, the identifier for an item, "all" for the closing row.
    const auto identifiers = [](const QList<HelpSearchPopup::Row>& rows) {
        QStringList out;
        for (const HelpSearchPopup::Row& row : rows)
            out.append(row.kind == Kind::topic      ? QStringLiteral("topic:%1").arg(row.topic)
                           : row.kind == Kind::item ? row.identifier
                                                    : QStringLiteral("all"));
        return out;
    };
    EXPECT_EQ(identifiers(HelpSearchPopup::rows(QStringLiteral("alpen"), items)),
              (QStringList{QStringLiteral("trip:2026/Alpen"), QStringLiteral("all")}));
    // Full case folding: "ß" reads as "ss".
    EXPECT_EQ(identifiers(HelpSearchPopup::rows(QStringLiteral("STRASSE"), items)),
              (QStringList{QStringLiteral("trip:2025/Hafenstraße"), QStringLiteral("all")}));
    // A keyword only.
    EXPECT_EQ(identifiers(HelpSearchPopup::rows(QStringLiteral("eos r5"), items)),
              (QStringList{QStringLiteral("trip:Sonstiges"), QStringLiteral("all")}));
    // Topics first.
    EXPECT_EQ(
        identifiers(HelpSearchPopup::rows(QStringLiteral("abenteuer"), items)),
        (QStringList{QStringLiteral("trip:2026/Alpen"), QStringLiteral("trip:Sonstiges"), QStringLiteral("all")}));
    // This query finds two topics and no item; the topics come in table order, ahead of the
    // closing row.
    EXPECT_EQ(identifiers(HelpSearchPopup::rows(QStringLiteral("sicher"), items)),
              (QStringList{QStringLiteral("topic:0"), QStringLiteral("topic:1"), QStringLiteral("all")}));
    // An empty query lists neither topics nor items, although an empty text is contained in every
    // title. The closing row remains, so the list is not empty.
    EXPECT_EQ(identifiers(HelpSearchPopup::rows(QString(), items)), QStringList{QStringLiteral("all")});
}

TEST(HelpSearchPopupTest, ReturnOpensTheItemAndTheLastRowTheTour)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Lives in a temporary folder, so the test does not touch the standard index. The folder is
    // declared first and is therefore removed only after the index is gone.
    kelvast::platform::SearchIndex index(folder.path());
    ASSERT_EQ(index.replace({QStringLiteral("abenteuer")},
                            {helpSearchItem(QStringLiteral("trip:2026/Alpen"), QStringLiteral("Alpen"),
                                            QStringLiteral("Abenteuer · 12 Dateien · 2026"))}),
              0);
    RecordingHelpTarget target;
    InstalledHelpTarget installed(&target);
    HelpSearchPopup popup(&index);
    QStringList opened;
    // Items leave the popup through this callback, the closing row through the installed help
    // target. Recording both separately shows which way a row took.
    popup.openItem = [&opened](const QString& identifier) { opened.append(identifier); };
    popup.popUp(nullptr);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return popup.isVisible(); }));
    QTest::keyClicks(popup.field(), QStringLiteral("alpen"));
    // Two rows, the item and the closing one. Waiting for them makes sure that Return acts on the
    // results for the typed text.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return popup.list()->count() == 2; }));
    // No arrow key comes first, so the top row must already be the current one.
    QTest::keyClick(popup.field(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("trip:2026/Alpen")});
    EXPECT_FALSE(popup.isVisible());

    popup.popUp(nullptr);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return popup.isVisible(); }));
    QTest::keyClicks(popup.field(), QStringLiteral("alpen"));
    // One step down goes from the item to the closing row. The target then holds a single call,
    // which also shows that opening the item earlier did not go through it.
    QTest::keyClick(popup.field(), Qt::Key_Down);
    QTest::keyClick(popup.field(), Qt::Key_Return);
    EXPECT_EQ(target.calls, QStringList{QStringLiteral("sheet:tour")});

    popup.popUp(nullptr);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return popup.isVisible(); }));
    QTest::keyClick(popup.field(), Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
    // Still only the item from the first round: neither the closing row nor Escape may open one.
    EXPECT_EQ(opened.size(), 1);
}

class HelpSearchAppTest : public AppCoreTest {};

// The running application: the window carries the card-backup commands and
// "Suchen …" with their keys, F1's window finds an adventure of the index,
// and Return on it opens its page through the search continuation.
TEST_F(HelpSearchAppTest, TheWindowsSearchOpensAnIndexedAdventure)
{
    // Stored before the application is built, so that `start()` already finds the onboarding
    // marked as done.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    KelvastApp application;
    application.start();
    MainWindow* window = application.mainWindow();
    ASSERT_NE(window, nullptr);
    AppModel* model = AppModel::current();
    ASSERT_NE(model, nullptr);
    // The model's own passes would replace the test's items: none in this test.
    model->spotlight().setQuietTime(3600 * 1000);
    // Comes after the long quiet time is set, so the pass it plans waits that long and the test's
    // entries stay in the index.
    model->spotlight().schedule();

    // The portable form spells keys as "Ctrl+Shift+S" in any language; the native form would give
    // "Strg" under German translations and match none of the wanted names.
    QStringList keys;
    // The commands are the menu bar's actions in the window.
    for (const QAction* action : window->findChildren<QAction*>())
        keys.append(action->shortcut().toString(QKeySequence::PortableText));
    // Exactly one action for each key: zero means the command is missing, and with two Qt treats
    // the shortcut as ambiguous and triggers neither action.
    for (const char* wanted : {"Ctrl+Shift+S", "Ctrl+Shift+P", "Ctrl+Shift+K", "F1"})
        EXPECT_EQ(keys.count(QLatin1String(wanted)), 1) << wanted;

    // The standard index is the one the application's popup searches, so the entry has to be
    // placed there and not in an index of the test's own.
    kelvast::platform::SearchIndex& index = kelvast::platform::SearchIndex::standard();
    ASSERT_EQ(index.replace({QStringLiteral("abenteuer")},
                            {helpSearchItem(QStringLiteral("trip:2026/Alpen"), QStringLiteral("Alpen"),
                                            QStringLiteral("Abenteuer · 3 Dateien · 2026"))}),
              0);
    ASSERT_NE(application.helpSearchAction(), nullptr);
    application.helpSearchAction()->trigger();
    HelpSearchPopup* popup = application.helpSearchPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return popup->isVisible(); }));
    QTest::keyClicks(popup->field(), QStringLiteral("ALPEN"));
    // Typed in capitals, the title must still be found: one row for the adventure and one for all
    // topics.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return popup->list()->count() == 2; }));
    QTest::keyClick(popup->field(), Qt::Key_Return);
    // Opening runs through the application, so the selection is waited for. The identifier
    // "trip:2026/Alpen" has to arrive as the trip "2026/Alpen", without its prefix.
    ASSERT_TRUE(kelvast::testing::waitFor([&] {
        return model->windowState().requestedSelection() == SidebarSelection::trip(QStringLiteral("2026/Alpen"));
    }));
    EXPECT_FALSE(popup->isVisible());
    // Empties the domain again, because the standard index is shared and a later test could
    // otherwise find this entry.
    EXPECT_EQ(index.replace({QStringLiteral("abenteuer")}, {}), 0);
}

} // namespace quorvel::testing
