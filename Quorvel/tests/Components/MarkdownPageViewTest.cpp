// The Markdown page in a card: its three states, saving after a pause in
// typing and when the view goes away, finishing with "Fertig" or Escape, and
// the blocks view that draws a page line by line.

#include "Quorvel/Components/MarkdownPageView.h"
#include "Quorvel/Components/MarkdownBlocksView.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include <memory>

namespace quorvel::testing {

namespace detail_markdownpageviewtest {

/// What a block widget shows: its kind (object name) and its texts.
QString describeBlock(QWidget* block)
{
    // findChildren returns only descendants, so a block that is itself a label has to add its own
    // text first.
    QStringList texts;
    if (auto* label = qobject_cast<QLabel*>(block))
        texts << label->text();
    // Empty labels are left out, so a task without text reads as "markdownTask:" with nothing
    // after the colon. The search is recursive, and its order decides the order of the texts.
    for (QLabel* label : block->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    // A numbered row holding the labels "7." and "x" comes out as "markdownNumbered:7.|x".
    return block->objectName() + QLatin1Char(':') + texts.join(QLatin1Char('|'));
}

// Comparing the whole list checks the number, order, kind and text of the blocks in one
// expectation.
QStringList describeBlocks(const MarkdownBlocksView& view)
{
    QStringList shown;
    for (QWidget* block : view.blockWidgets())
        shown << describeBlock(block);
    return shown;
}

/// A page view whose saves and finishes are counted.
struct RecordedPage {
    QStringList saved;
    int finished = 0;
    // Declared last so that it is destroyed first: a save made while the view is being destroyed
    // still finds saved and finished alive.
    std::unique_ptr<MarkdownPageView> view;

    // Both callbacks capture this, so a RecordedPage must stay where it was built for as long as
    // its view lives.
    explicit RecordedPage(const QString& text, int delayMs = 40, bool startsEditing = false)
    {
        MarkdownPageView::Page page;
        page.text = text;
        page.skeleton = QStringLiteral("## Orte\n-");
        page.prompt = QStringLiteral("Was ist passiert?");
        page.minHeight = 160;
        page.startsEditing = startsEditing;
        page.save = [this](const QString& draft) { saved << draft; };
        page.onFinish = [this] { ++finished; };
        // The view has no parent, which leaves the unique_ptr as its only owner.
        view = std::make_unique<MarkdownPageView>(std::move(page), nullptr, delayMs);
        view->resize(520, 420);
    }
    void type(const QString& keys) { QTest::keyClicks(view->editor(), keys); }
};

} // namespace detail_markdownpageviewtest

using namespace detail_markdownpageviewtest;

// ---- blocks view ---------------------------------------------------------------

TEST(MarkdownBlocksViewTest, EachLineBecomesTheBlockOfTheDialect)
{
    // The rows mark the edges of the dialect. A heading needs no space after its marks but does
    // need text, and seven marks are too many. Only a small x ticks a task; "[X]" stays bullet
    // text. A number loses its leading zeros and needs a dot and a space after it. Neighbouring
    // plain lines join with a space, while a blank line or a list item ends the paragraph. White
    // space alone gives no blocks.
    const struct {
        const char* text;
        QStringList shown;
    } cases[] = {
        {"#Wort", {"markdownHeading:Wort"}},
        {"#", {"markdownParagraph:#"}},
        {"####### sieben", {"markdownParagraph:####### sieben"}},
        {"- [X]", {"markdownBullet:[X]"}},
        {"* [X] a", {"markdownBullet:[X] a"}},
        {"- [ ]", {"markdownTask:"}},
        {"- [x] fertig", {"markdownTask:fertig"}},
        {"007. x", {"markdownNumbered:7.|x"}},
        {"1.x", {"markdownParagraph:1.x"}},
        {"1) x", {"markdownParagraph:1) x"}},
        {"+ Punkt", {"markdownParagraph:+ Punkt"}},
        {"erste\nzweite", {"markdownParagraph:erste zweite"}},
        {"erste\n\nzweite", {"markdownParagraph:erste", "markdownParagraph:zweite"}},
        {"erste\n- Punkt\nzweite", {"markdownParagraph:erste", "markdownBullet:Punkt", "markdownParagraph:zweite"}},
        {"  \n\t\n", {}},
    };
    for (const auto& c : cases) {
        const MarkdownBlocksView view(QString::fromUtf8(c.text));
        EXPECT_EQ(describeBlocks(view), c.shown) << c.text;
    }
}

TEST(MarkdownBlocksViewTest, HeadingsParagraphsAndTasksLookAsTheirKind)
{
    // No blank lines separate these four lines, so each heading has to end its own block.
    const MarkdownBlocksView view(QStringLiteral("# Eins\n## Zwei\n### Drei\nText"));
    const QList<QWidget*> blocks = view.blockWidgets();
    // An assertion, because the checks below index up to blocks[3].
    ASSERT_EQ(blocks.size(), 4);
    const auto label = [&](int i) { return qobject_cast<QLabel*>(blocks[i]); };
    EXPECT_EQ(label(0)->font().pixelSize(), 19);
    EXPECT_EQ(label(1)->font().pixelSize(), 17);
    EXPECT_EQ(label(2)->font().pixelSize(), 15);
    EXPECT_EQ(label(0)->contentsMargins().top(), 6);
    EXPECT_EQ(label(1)->contentsMargins().top(), 10);
    EXPECT_EQ(label(0)->accessibleDescription(), QStringLiteral("Überschrift"));
    EXPECT_TRUE(label(3)->textInteractionFlags() & Qt::TextSelectableByMouse) << "paragraphs can be copied";
    EXPECT_EQ(label(3)->font().pixelSize(), 14);
    // Lines count from zero, so "Text" on the fourth line reports 3.
    EXPECT_EQ(blocks[3]->property("line").toLongLong(), 3);
}

TEST(MarkdownBlocksViewTest, TaskRowsReportTheirLineOnlyWithAToggleAction)
{
    installPaintedAccessibility();
    const QString text = QStringLiteral("# Liste\n\nEinleitung\n\n- [ ] offen\n- [x] erledigt");
    // The callback writes here by reference, so the list is declared before the view and outlives
    // it.
    QList<qint64> toggled;
    MarkdownBlocksView view(text, [&](qint64 line) { toggled << line; });
    view.resize(400, 300);
    view.show();
    const QList<MarkdownTaskRow*> rows = view.taskRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->line(), 4);
    EXPECT_EQ(rows[0]->symbolName(), QStringLiteral("circle"));
    EXPECT_FALSE(rows[0]->textLabel()->font().strikeOut());
    EXPECT_EQ(rows[1]->symbolName(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_TRUE(rows[1]->textLabel()->font().strikeOut());
    QTest::mouseClick(rows[0], Qt::LeftButton);
    // A click anywhere on the row, the text included, counts.
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, rows[1]->textLabel()->geometry().center());
    // Each click reports once, in click order. The second task reports its line although it is
    // already ticked, so the callback learns which line was hit and not the new state.
    EXPECT_EQ(toggled, (QList<qint64>{4, 5}));
    EXPECT_EQ(view.text(), text) << "the view changes nothing itself";

    QAccessibleInterface* open = QAccessible::queryAccessibleInterface(rows[0]);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->role(), QAccessible::Button);
    EXPECT_EQ(open->text(QAccessible::Name), QStringLiteral("offen"));
    // The value is the state of the task. It matches the name here only because the first task's
    // text is also "offen"; the second row tells the two apart.
    EXPECT_EQ(open->text(QAccessible::Value), QStringLiteral("offen"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rows[1])->text(QAccessible::Value), QStringLiteral("erledigt"));

    // Without a toggle action the same text still gives task rows, but they are disabled.
    MarkdownBlocksView readOnly(text);
    readOnly.show();
    ASSERT_EQ(readOnly.taskRows().size(), 2);
    EXPECT_FALSE(readOnly.taskRows()[0]->isEnabled());
    QTest::mouseClick(readOnly.taskRows()[0], Qt::LeftButton);
    EXPECT_EQ(toggled.size(), 2);
}

TEST(MarkdownBlocksViewTest, APageOfEveryBlockKindIsDrawn)
{
    // The long paragraph is split only in the source; the string has no line break there, so it
    // remains one block. The empty toggle action is enough to have the tasks drawn as enabled
    // rows.
    MarkdownBlocksView view(QStringLiteral("# Alpen\n## Orte\nEin langer Absatz über den Weg hinauf zum Grat, "
                                           "der auf zwei Zeilen umbricht, weil er nicht in eine passt.\n"
                                           "- Hütte\n- Gipfel\n1. Aufstieg\n12. Abstieg\n- [ ] Karte laden\n"
                                           "- [x] Akku laden"),
                            [](qint64) {});
    // QWidget answers -1 when the height does not depend on the width; 360 is the fallback for
    // that.
    view.resize(420, view.heightForWidth(420) > 0 ? view.heightForWidth(420) : 360);
    view.show();
    // Lets pending show and layout events run before the picture is taken.
    QCoreApplication::processEvents();
    // QImage::save does not create missing folders, so the folder has to exist first.
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    const QImage image = view.grab().toImage();
    EXPECT_TRUE(image.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/MarkdownBlocksView.png")));
    // Nine lines, nine blocks: two headings, a paragraph, two bullets, two numbered items and two
    // tasks.
    EXPECT_EQ(view.blockWidgets().size(), 9);
}

// ---- page view -----------------------------------------------------------------

TEST(MarkdownPageViewTest, TheThreeStatesFollowTheText)
{
    RecordedPage page(QStringLiteral("  \n "));
    // isVisible is true only once the window itself is shown, so the checks below depend on this
    // call.
    page.view->show();
    EXPECT_TRUE(page.view->placeholderButton()->isVisible()) << "white space only is an empty page";
    EXPECT_FALSE(page.view->page()->isVisible());
    EXPECT_EQ(page.view->placeholderButton()->accessibleName(), QStringLiteral("Seite schreiben"));

    // The caller's new text shows as the rendered page, checklist items read only.
    page.view->setText(QStringLiteral("## Orte\n- [ ] Hütte"));
    EXPECT_FALSE(page.view->placeholderButton()->isVisible());
    ASSERT_TRUE(page.view->page()->isVisible());
    ASSERT_EQ(page.view->page()->taskRows().size(), 1);
    EXPECT_FALSE(page.view->page()->taskRows()[0]->isEnabled());

    // A double click on the "Bearbeiten" row edits the text as stored.
    QTest::mouseDClick(page.view->editRow(), Qt::LeftButton, {}, QPoint(10, page.view->editRow()->height() / 2));
    ASSERT_TRUE(page.view->isEditing());
    EXPECT_TRUE(page.view->editor()->isVisible());
    // The editor holds the Markdown source, marks included, and not the rendered text.
    EXPECT_EQ(page.view->editor()->toPlainText(), QStringLiteral("## Orte\n- [ ] Hütte"));
    EXPECT_EQ(page.view->editor()->accessibleName(), QStringLiteral("Text der Seite"));
    // The lower bound is the minHeight that RecordedPage sets.
    EXPECT_GE(page.view->editor()->height(), 160);
    EXPECT_LE(page.view->editor()->height(), 520);
    EXPECT_TRUE(page.saved.isEmpty()) << "opening the editor saves nothing";
}

TEST(MarkdownPageViewTest, ThePlaceholderAndStartsEditingBeginWithTheRightText)
{
    RecordedPage blank(QStringLiteral(" \n"));
    blank.view->show();
    QTest::mouseClick(blank.view->placeholderButton(), Qt::LeftButton);
    ASSERT_TRUE(blank.view->isEditing());
    EXPECT_EQ(blank.view->editor()->toPlainText(), QStringLiteral("## Orte\n-")) << "the skeleton, not the blanks";

    // When editing starts by itself, only a truly empty text is replaced by the skeleton. Two
    // spaces are kept as they are, unlike after a click on the placeholder above.
    const struct {
        const char* text;
        const char* editor;
    } cases[] = {{"", "## Orte\n-"}, {"  ", "  "}, {"Schon da", "Schon da"}};
    for (const auto& c : cases) {
        RecordedPage page(QString::fromUtf8(c.text), 40, true);
        // startsEditing takes effect when the view is shown, not when it is built.
        EXPECT_FALSE(page.view->isEditing());
        page.view->show();
        ASSERT_TRUE(page.view->isEditing()) << c.text;
        EXPECT_EQ(page.view->editor()->toPlainText(), QString::fromUtf8(c.editor)) << c.text;
    }
}

TEST(MarkdownPageViewTest, FinishingSavesOnlyAChangeThenEndsEditing)
{
    {
        // Finishing without a change still calls onFinish, but not save.
        RecordedPage page(QStringLiteral("Text"));
        page.view->show();
        page.view->beginEditing();
        QTest::mouseClick(page.view->doneButton(), Qt::LeftButton);
        EXPECT_TRUE(page.saved.isEmpty());
        EXPECT_EQ(page.finished, 1);
        EXPECT_FALSE(page.view->isEditing());
    }
    for (const bool escape : {false, true}) {
        // With a pause of five seconds the timer cannot fire during the test, so the save seen
        // below must come from finishing.
        RecordedPage page(QStringLiteral("Text"), 5000);
        page.view->show();
        QApplication::setActiveWindow(page.view.get());
        // The window has to be active before editing begins, so that the editor can really take
        // the keyboard focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.view.get()));
        page.view->beginEditing();
        // The expected "Text mehr" relies on beginEditing leaving the cursor at the end of the
        // text.
        page.type(QStringLiteral(" mehr"));
        if (escape)
            QTest::keyClick(page.view->editor(), Qt::Key_Escape);
        else
            QTest::mouseClick(page.view->doneButton(), Qt::LeftButton);
        // Checked without any wait: the save has already happened when the key or click returns.
        EXPECT_EQ(page.saved, QStringList{QStringLiteral("Text mehr")}) << escape;
        EXPECT_EQ(page.finished, 1) << escape;
        EXPECT_FALSE(page.view->isEditing()) << escape;
        // Nothing is left to save later.
        page.view->hide();
        // Hiding saves a pending draft, so a second entry here would mean that finishing had left
        // one behind.
        EXPECT_EQ(page.saved.size(), 1) << escape;
    }
}

TEST(MarkdownPageViewTest, APauseInTypingSavesOnceAfterTheLastKeystroke)
{
    EXPECT_EQ(MarkdownPageView::defaultSaveDelayMs, 800);
    // A Page without any callbacks is enough to build a view and read its delay.
    EXPECT_EQ(MarkdownPageView(MarkdownPageView::Page{}).saveDelay(), 800);

    RecordedPage page(QString(), 150);
    page.view->show();
    // Called directly on an empty page, this starts with an empty editor and no skeleton, which is
    // why the saved text below is just "abc".
    page.view->beginEditing();
    page.type(QStringLiteral("a"));
    QTest::qWait(60);
    page.type(QStringLiteral("b"));
    QTest::qWait(60);
    page.type(QStringLiteral("c"));
    QTest::qWait(60);
    // At least 180 ms have passed since "a", more than the 150 ms delay, but only about 60 since
    // "c". A timer that did not restart with each key would have saved by now.
    EXPECT_TRUE(page.saved.isEmpty()) << "each keystroke within the pause postpones the save";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.saved.isEmpty(); }, kelvast::testing::defaultWaitMs));
    // Twice the delay, long enough for an unwanted second save to show up.
    QTest::qWait(300);
    EXPECT_EQ(page.saved, QStringList{QStringLiteral("abc")});
    EXPECT_TRUE(page.view->isEditing()) << "saving does not end editing";
}

TEST(MarkdownPageViewTest, TypingNotYetSavedIsKeptWhenTheViewGoesAway)
{
    {
        RecordedPage page(QStringLiteral("Alt"), 800);
        page.view->show();
        page.view->beginEditing();
        page.type(QStringLiteral("!"));
        // Far shorter than the 800 ms delay, so the save below is the work of hide and not of the
        // timer.
        QTest::qWait(100);
        page.view->hide();
        EXPECT_EQ(page.saved, QStringList{QStringLiteral("Alt!")});
        // Longer than the delay, so a timer still running after the hide would save a second time.
        QTest::qWait(900);
        EXPECT_EQ(page.saved.size(), 1) << "saved once";
    }
    {
        QStringList saved;
        MarkdownPageView::Page stored;
        stored.text = QStringLiteral("Alt");
        stored.save = [&saved](const QString& draft) { saved << draft; };
        // A plain pointer, because deleting the view while it is still shown is the step under
        // test.
        auto* view = new MarkdownPageView(stored, nullptr, 800);
        view->show();
        view->beginEditing();
        QTest::keyClicks(view->editor(), QStringLiteral("?"));
        QTest::qWait(100);
        // The save runs inside this delete, so saved has to outlive the view.
        delete view;
        EXPECT_EQ(saved, QStringList{QStringLiteral("Alt?")});
    }
    {
        RecordedPage page(QStringLiteral("Alt"), 800);
        page.view->show();
        page.view->beginEditing();
        // The editor is open but its text is unchanged, so hiding has no draft to keep.
        page.view->hide();
        EXPECT_TRUE(page.saved.isEmpty()) << "nothing typed, nothing saved";
    }
}

} // namespace quorvel::testing
