/*
 * Checks a row that makes its chips little by little: a short row has them all at once, a long one
 * as far as the scrolling view shows it. RowInView puts the row between two buttons in a small
 * scroll area, and its coversTheView() is the state the long-row tests wait for before they look
 * at anything. madeChips() and madeCount() tell what exists, while chip(), chips(), scrolling and
 * the Tab key bring further chips into being. Tests therefore note counts and heights before they
 * ask for more.
 */
#include "Quorvel/CollectionCreate/ChipRow.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/TestHelpers.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

using kelvast::testing::waitFor;

QString titleOf(int index)
{
    return QStringLiteral("aus Abenteuer %1").arg(index);
}

/// `count` chips; every seventh selected; a tap notes its chip's index.
QList<ChipRow::Chip> chipsOf(int count, const std::shared_ptr<QList<int>>& taps)
{
    QList<ChipRow::Chip> chips;
    // Selected are the indexes 3, 10, 17 and so on. Each tap holds its own copy of the shared
    // pointer, so the list lives as long as a chip that may write to it.
    for (int i = 0; i < count; ++i)
        chips.append({titleOf(i), i % 7 == 3, [taps, i] { taps->append(i); }});
    return chips;
}

QStringList titles(const QList<QuickChip*>& chips)
{
    QStringList found;
    for (const QuickChip* chip : chips)
        found.append(chip->text());
    return found;
}

/// A row of chips between a caption and a button, in a small scrolling view.
struct RowInView {
    QScrollArea area;
    ChipRow* row = nullptr;
    QPushButton* before = nullptr;
    QPushButton* after = nullptr;
    std::shared_ptr<QList<int>> taps = std::make_shared<QList<int>>();

    // The content widget passes to the scroll area, so the row and both buttons live as long as
    // `area` and must not be deleted by a test.
    explicit RowInView(int count)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        before = new QPushButton(QStringLiteral("Davor"), content);
        row = new ChipRow(QStringLiteral("Woher"), content);
        row->setChips(chipsOf(count, taps));
        // Made after the row's first chips, as a page's later parts are.
        after = new QPushButton(QStringLiteral("Danach"), content);
        column->addWidget(before);
        column->addWidget(row);
        column->addWidget(after);
        column->addStretch();
        // With a resizable content and no horizontal bar the row gets the view's width and wraps
        // its chips, so its length shows as height.
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setWidget(content);
        area.resize(420, 300);
        area.show();
        QApplication::setActiveWindow(&area);
    }
    /// The chip's rectangle in the view's coordinates.
    QRect inView(const QWidget* chip) const { return QRect(chip->mapTo(area.viewport(), QPoint(0, 0)), chip->size()); }
    bool seen(const QWidget* chip) const
    {
        // A chip scrolled out of the view still counts as visible for Qt, hence the second test. A
        // chip that is partly in view is enough.
        return chip->isVisible() && area.viewport()->rect().intersects(inView(chip));
    }
    /// The made chips reach below the view's bottom.
    bool coversTheView() const
    {
        const QList<QuickChip*>& made = row->madeChips();
        return !made.isEmpty() && made.last()->isVisible() && row->height() > 0
            && inView(made.last()).top() >= area.viewport()->height();
    }
};

TEST(ChipRowTest, AShortRowMakesAllItsChipsAtOnce)
{
    auto taps = std::make_shared<QList<int>>();
    ChipRow row(QStringLiteral("Woher"));
    row.setChips(chipsOf(12, taps));
    EXPECT_EQ(row.madeCount(), 12);
    EXPECT_EQ(row.chipCount(), 12);
}

TEST(ChipRowTest, ALongRowMakesItsChipsAsFarAsItIsSeenAndKeepsTheRoomOfTheOthers)
{
    RowInView view(400);
    ASSERT_TRUE(waitFor([&] { return view.coversTheView(); }));
    EXPECT_LT(view.row->madeCount(), view.row->chipCount());
    EXPECT_EQ(titles(view.row->madeChips()).first(), titleOf(0));

    // Every chip made: the row keeps its height and the first chips their places.
    const int height = view.row->height();
    const QRect first = view.row->madeChips().first()->geometry();
    // From here all 400 chips exist, which is why the height and the first chip's place were noted
    // above.
    const QList<QuickChip*> all = view.row->chips();
    ASSERT_EQ(all.size(), 400);
    // The new chips get their places in a later layout pass. Until then the geometry of the last
    // one says nothing.
    ASSERT_TRUE(waitFor([&] { return all.last()->isVisible() && all.last()->geometry().top() > first.top(); }));
    EXPECT_EQ(view.row->height(), height);
    EXPECT_EQ(all.first()->geometry(), first);
    EXPECT_LE(all.last()->geometry().bottom(), view.row->height());
}

TEST(ChipRowTest, ScrollingToTheEndShowsTheLastChips)
{
    RowInView view(400);
    ASSERT_TRUE(waitFor([&] { return view.coversTheView(); }));
    // The maximum already covers the whole row, because room is kept for the chips not yet made.
    view.area.verticalScrollBar()->setValue(view.area.verticalScrollBar()->maximum());
    ASSERT_TRUE(waitFor(
        [&] { return view.row->madeCount() == view.row->chipCount() && view.seen(view.row->madeChips().last()); }));
    EXPECT_EQ(view.row->madeChips().last()->text(), titleOf(399));
}

TEST(ChipRowTest, AskingForTheChipsGivesEveryChipInOrderWithItsSelection)
{
    RowInView view(300);
    ASSERT_TRUE(waitFor([&] { return view.coversTheView(); }));
    // Chip 250 must not exist yet, or the lookup below would not show that asking for a title
    // makes its chip.
    ASSERT_LT(view.row->madeCount(), 250);
    QuickChip* far = view.row->chip(titleOf(250));
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->text(), titleOf(250));
    EXPECT_EQ(view.row->chip(QStringLiteral("aus Nirgendwo")), nullptr);

    const QList<QuickChip*> all = view.row->chips();
    QStringList expected;
    for (int i = 0; i < 300; ++i)
        expected.append(titleOf(i));
    EXPECT_EQ(titles(all), expected);
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all.at(i)->isSelected(), i % 7 == 3) << i;
        EXPECT_EQ(all.at(i)->accessibleDescription(), i % 7 == 3 ? QStringLiteral("ausgewählt") : QString()) << i;
        EXPECT_EQ(all.at(i)->objectName(), QStringLiteral("chip:") + titleOf(i));
    }
    EXPECT_EQ(view.row->accessibleName(), QStringLiteral("Woher"));

    // Scrolled to a chip far down and tapped: its own tap runs.
    QuickChip* chip = view.row->chip(titleOf(280));
    // ensureWidgetVisible goes by the chip's geometry, so the layout has to put it behind chip 200
    // first.
    ASSERT_TRUE(waitFor([&] { return chip->geometry().top() > all.at(200)->geometry().top(); }));
    view.area.ensureWidgetVisible(chip);
    ASSERT_TRUE(waitFor([&] { return view.seen(chip); }));
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    // One entry proves that the click reached chip 280 and ran no other chip's tap.
    EXPECT_EQ(*view.taps, QList<int>{280});
}

TEST(ChipRowTest, TheKeyboardWalksEveryChipInOrderIntoTheNextWidget)
{
    RowInView view(120);
    ASSERT_TRUE(waitFor([&] { return view.coversTheView(); }));
    ASSERT_LT(view.row->madeCount(), 120);
    view.before->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(view.before->hasFocus());
    // Qt appends new widgets to the end of the focus chain, so chips made during the walk would
    // come behind `after` unless the row puts them in their place. The first Tab leaves `before`
    // for chip 0, and each further one has to find the next chip made and scrolled into view.
    for (int i = 0; i < 120; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const auto* chip = qobject_cast<const QuickChip*>(QApplication::focusWidget());
        ASSERT_NE(chip, nullptr) << i;
        ASSERT_EQ(chip->text(), titleOf(i));
        ASSERT_TRUE(waitFor([&] { return view.seen(chip); })) << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(view.after->hasFocus());
}

TEST(ChipRowTest, BackFromBelowTheRowTheFocusLandsOnItsLastChip)
{
    RowInView view(200);
    ASSERT_TRUE(waitFor([&] { return view.coversTheView(); }));
    ASSERT_LT(view.row->madeCount(), 200);
    view.after->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(view.after->hasFocus());
    // Chip 199 was not made when the key was pressed, as the count above shows. Going backwards
    // must not stop at the last chip that happened to exist.
    QTest::keyClick(view.after, Qt::Key_Backtab);
    const auto* chip = qobject_cast<const QuickChip*>(QApplication::focusWidget());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), titleOf(199));
    ASSERT_TRUE(waitFor([&] { return view.seen(chip); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    chip = qobject_cast<const QuickChip*>(QApplication::focusWidget());
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), titleOf(198));
}

TEST(ChipRowTest, ATapChangesTheStateOfItsChipsNotTheRow)
{
    RowInView view(400);
    ASSERT_TRUE(waitFor([&] { return view.coversTheView(); }));
    const QList<QuickChip*> made = view.row->madeChips();
    const int height = view.row->height();
    // The row's measure is worked out at once: a tap that changed it would
    // show here before any layout ran.
    const int measured = view.row->heightForWidth(view.row->width());
    ASSERT_GT(measured, 0);
    QList<ChipRow::Chip> changed = chipsOf(400, view.taps);
    // Neither 5 nor 390 was selected in the first list (both leave 5 when divided by 7), so their
    // state can only come from the new one.
    for (qsizetype i = 0; i < changed.size(); ++i)
        changed[i].selected = i == 5 || i == 390;
    view.row->setChips(changed);
    // The pointers are compared: the same widgets stay and take the new state. Only the front part
    // counts, since further chips may have been made.
    EXPECT_EQ(view.row->madeChips().mid(0, made.size()), made);
    for (qsizetype i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made.at(i)->isSelected(), i == 5) << i;
        EXPECT_EQ(made.at(i)->accessibleDescription(), i == 5 ? QStringLiteral("ausgewählt") : QString()) << i;
    }
    // A chip made later has the state of the newest list.
    QuickChip* late = view.row->chip(titleOf(390));
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->isSelected());
    EXPECT_EQ(late->accessibleDescription(), QStringLiteral("ausgewählt"));
    EXPECT_FALSE(view.row->chip(titleOf(389))->isSelected());
    // Same titles, same measure: a change of selection must not move what lies below the row.
    EXPECT_EQ(view.row->heightForWidth(view.row->width()), measured);
    EXPECT_EQ(view.row->height(), height);
}

} // namespace
} // namespace quorvel
