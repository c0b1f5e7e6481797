/*
 * Checks the functions that read a small Markdown dialect and tick its task items. Parsing turns
 * text into blocks, each with the zero-based line it starts on, and those line numbers are what
 * the toggling and setting functions take to find an item. These return a new text and leave the
 * other lines alone. All of them are called on plain strings with no state between calls, so most
 * tests are tables of input and expected result, joined by one run over random texts.
 */
#include "tasks/MarkdownBlocks.h"

#include "TasksTestSupport.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace kelvast::tasks {

namespace markdown_blocks_test {

using MarkdownBlocks::Block;
using MarkdownBlocks::Line;

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Spells out parsed blocks for failure messages, as line, kind, level, number, done mark and text.
// A ticked task "fertig" ends in ":x:fertig | ".
std::string describe(const QList<Line>& lines)
{
    std::string out;
    for (const Line& line : lines)
        out += std::to_string(line.line) + ":" + std::to_string(int(line.block.kind)) + ":"
            + std::to_string(line.block.level) + ":" + std::to_string(line.block.number) + ":"
            + (line.block.done ? "x" : "o") + ":" + line.block.text.toStdString() + " | ";
    return out;
}

// A heading needs one to six "#" and some text, but no blank between them. Bullets and numbers do
// need a blank after the marker, so "-Punkt" and "3.4" are paragraphs. Capital "[X]" ticks a task
// only after "-" and with text following; after "*" it is part of a bullet's text.
TEST(MarkdownBlocks, ClassifiesSingleLines)
{
    const struct {
        const char* line;
        // Numbers take ASCII digits only and must fit a signed 64-bit integer: 9223372036854775807
        // is the largest, and one more turns the line into a paragraph instead of wrapping round.
        // A non-breaking space is trimmed at the ends of a line but does not count as the blank
        // after a marker.
        std::optional<Block> block; // absent: paragraph of the trimmed line
    } cases[] = {
        {"# Titel", Block::heading(1, u("Titel"))},
        {"#Titel", Block::heading(1, u("Titel"))},
        {"###### Sechs", Block::heading(6, u("Sechs"))},
        {"  ##\t Zwei  ", Block::heading(2, u("Zwei"))},
        {"####### Sieben", std::nullopt},
        {"#", std::nullopt},
        {"###", std::nullopt},
        {"- [ ] offen", Block::task(false, u("offen"))},
        {"- [x] fertig", Block::task(true, u("fertig"))},
        {"- [X] word", Block::task(true, u("word"))},
        {"* [ ] stern", Block::task(false, u("stern"))},
        {"* [x]   stern ", Block::task(true, u("stern"))},
        {"- [ ]", Block::task(false, QString())},
        {"- [x]", Block::task(true, QString())},
        {"- [ ]   ", Block::task(false, QString())},
        {"* [X] word", Block::bullet(u("[X] word"))},
        {"- [X]", Block::bullet(u("[X]"))},
        {"* [ ]", Block::bullet(u("[ ]"))},
        {"- Punkt", Block::bullet(u("Punkt"))},
        {"* Punkt", Block::bullet(u("Punkt"))},
        {"- -", Block::bullet(u("-"))},
        {"-Punkt", std::nullopt},
        {"10. word", Block::numbered(10, u("word"))},
        {"007. Bond", Block::numbered(7, u("Bond"))},
        {"1.  zwei Blanks ", Block::numbered(1, u("zwei Blanks"))},
        {"3.4", std::nullopt},
        {"1.", std::nullopt},
        {"2. ", std::nullopt}, // trimmed to "2."
        {"1) Klammer", std::nullopt},
        {"1.2 Nummer", std::nullopt},
        {"\u0663. Arabisch-indisch", std::nullopt},
        {"\u00B2. hoch", std::nullopt},
        {"9223372036854775807. groesste", Block::numbered(9223372036854775807LL, u("groesste"))},
        {"9223372036854775808. zu gross", std::nullopt},
        {"\u00A0\u2003Text\u3000", std::nullopt},
        {"\u00A0- Punkt", Block::bullet(u("Punkt"))},
        {"-\u00A0Punkt", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString line = u(c.line);
        const QList<Line> parsed = MarkdownBlocks::parse(line);
        // Stops the test here on a mismatch, since the next lines read the first element.
        ASSERT_EQ(parsed.size(), 1) << c.line;
        EXPECT_EQ(parsed[0].line, 0) << c.line;
        if (c.block) {
            EXPECT_EQ(parsed[0].block, *c.block) << c.line << " → " << describe(parsed);
        } else {
            EXPECT_EQ(parsed[0].block.kind, Block::Kind::paragraph) << c.line << " → " << describe(parsed);
        }
    }
}

TEST(MarkdownBlocks, ParagraphsJoinPlainLinesAndEndAtBlanksAndBlocks)
{
    EXPECT_EQ(MarkdownBlocks::parse(u("eins\n  zwei \n\ndrei")),
              (QList<Line>{{0, Block::paragraph(u("eins zwei"))}, {3, Block::paragraph(u("drei"))}}));
    EXPECT_EQ(MarkdownBlocks::parse(u("a\n# H\nb\nc\n- d\ne")),
              (QList<Line>{{0, Block::paragraph(u("a"))},
                           {1, Block::heading(1, u("H"))},
                           {2, Block::paragraph(u("b c"))},
                           {4, Block::bullet(u("d"))},
                           {5, Block::paragraph(u("e"))}}));
    // A carriage return is no separator, but a blank line of spaces and a
    // non-breaking space is.
    EXPECT_EQ(MarkdownBlocks::parse(u("a\rb\n \u00A0\nc")),
              (QList<Line>{{0, Block::paragraph(u("a\rb"))}, {2, Block::paragraph(u("c"))}}));
    EXPECT_TRUE(MarkdownBlocks::parse(QString()).isEmpty());
    EXPECT_TRUE(MarkdownBlocks::parse(u("\n \n\t")).isEmpty());
}

TEST(MarkdownBlocks, EveryNonBlankLineLandsInExactlyOneBlock)
{
    // The mix holds real blocks, near misses that must fall back to paragraphs, and several kinds
    // of blank line.
    const char* const pieces[] = {"# H",   "####### x", "#",     "- [ ] t",  "- [X] t", "* [X] t", "- b",
                                  "1. n",  "3.4",       "plain", "  ",       "",        "\t",      "\u0663. a",
                                  "- [x]", "word\r",    "* * *", "10. zehn", "\u00A0"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator random(4711);
    for (int round = 0; round < 200; ++round) {
        QStringList lines;
        // The upper bound is exclusive, giving 1 to 11 lines.
        const int count = int(random.bounded(1, 12));
        for (int i = 0; i < count; ++i)
            lines << u(pieces[random.bounded(int(std::size(pieces)))]);
        const QString text = lines.join(u'\n');
        const QList<Line> parsed = MarkdownBlocks::parse(text);
        // Rebuild which lines each block covers: a paragraph covers its first
        // line and the following non-blank lines up to the next block.
        QList<int> owner(lines.size(), -1);
        for (qsizetype b = 0; b < parsed.size(); ++b) {
            const qint64 first = parsed[b].line;
            ASSERT_GE(first, 0);
            ASSERT_LT(first, lines.size());
            // Starting lines must strictly rise. Together with the stop at the next block's start
            // below, this keeps two blocks from claiming the same line.
            if (b > 0) {
                ASSERT_GT(first, parsed[b - 1].line) << text.toStdString();
            }
            owner[first] = int(b);
            // Only paragraphs span several lines; other kinds own just the line they start on.
            if (parsed[b].block.kind != Block::Kind::paragraph)
                continue;
            for (qint64 next = first + 1; next < lines.size(); ++next) {
                if (b + 1 < parsed.size() && next >= parsed[b + 1].line)
                    break;
                // A line is blank exactly when parsing it alone yields no block, so the test uses
                // the parser's own idea of blank, non-breaking space included.
                if (MarkdownBlocks::parse(lines[next]).isEmpty())
                    break;
                owner[next] = int(b);
            }
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool blank = MarkdownBlocks::parse(lines[i]).isEmpty();
            // Owned must mean the same as not blank. For the lines "plain", "", "# H", "word" the
            // owners are 0, -1, 1 and 2.
            EXPECT_EQ(owner[i] >= 0, !blank) << "line " << i << " of " << text.toStdString();
        }
    }
}

// A toggled line is rewritten in one form: its indent is kept, "*" becomes "-", "[X]" counts as
// ticked, and blanks after the text go. An item without text keeps a space after the bracket, so "
// - [ ]" becomes "  - [x] ".
TEST(MarkdownBlocks, ToggleTask)
{
    const struct {
        const char* text;
        // Counted from zero. An index outside the text, such as 2 or -1 for two lines, returns the
        // text as it was, as does a line that is no task.
        qint64 line;
        const char* expected;
    } cases[] = {
        {"\t* [ ] word", 0, "\t- [x] word"},
        {"- [x] fertig", 0, "- [ ] fertig"},
        {"- [X] fertig  ", 0, "- [ ] fertig"},
        {"  - [ ]", 0, "  - [x] "},
        {"a\n - [ ] b\nc", 1, "a\n - [x] b\nc"},
        {"a\n- [ ] b", 2, "a\n- [ ] b"},
        {"a\n- [ ] b", -1, "a\n- [ ] b"},
        {"- Punkt", 0, "- Punkt"},
        {"* [X] bullet", 0, "* [X] bullet"},
        {"\u00A0- [ ] nbsp", 0, "\u00A0- [ ] nbsp"}, // only spaces and tabs indent
        {"- [ ]\t", 0, "- [ ]\t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkdownBlocks::toggleTask(u(c.text), c.line), u(c.expected)) << c.text << " @" << c.line;
}

// Holds only for lines already in the form that toggling writes. "* [ ] a" would come back as "- [
// ] a".
TEST(MarkdownBlocks, ToggleTwiceRestoresANormalisedLine)
{
    for (const char* line : {"- [ ] a", "- [x] b c", "\t  - [ ] d", "- [x] ", "x\n- [ ] e\ny"}) {
        const QString text = u(line);
        const qint64 index = text.startsWith(u'x') ? 1 : 0;
        const QString once = MarkdownBlocks::toggleTask(text, index);
        // Without this check, a toggle that changed nothing would pass the round trip.
        EXPECT_NE(once, text) << line;
        EXPECT_EQ(MarkdownBlocks::toggleTask(once, index), text) << line;
    }
}

// The remembered line wins if it holds a task with exactly this text; otherwise the first task
// with the text is taken. So an item is still found after lines were moved, and of two equal items
// the one at the remembered line is changed.
TEST(MarkdownBlocks, SetTaskFindsTheItemAtItsLineThenByText)
{
    const struct {
        const char* text;
        qint64 line;
        const char* item;
        bool done;
        const char* expected; // nullptr: no such item
    } cases[] = {
        {"- [ ] a\n- [ ] b", 1, "b", true, "- [ ] a\n- [x] b"},
        {"- [ ] a\n- [ ] b", 0, "b", true, "- [ ] a\n- [x] b"}, // moved: found by its text
        {"- [ ] b\n- [ ] b", 1, "b", true, "- [ ] b\n- [x] b"}, // the line seen first
        {"- [ ] b\n- [ ] b", 9, "b", true, "- [x] b\n- [ ] b"}, // else the first with the text
        {"# b\n- [x] b", 0, "b", false, "# b\n- [ ] b"}, // a heading is no item
        {"  * [x] Fertig", 0, "Fertig", false, "  - [ ] Fertig"},
        {"* [X] Fertig", 0, "Fertig", false, nullptr}, // a bullet "[X] Fertig"
        {"- [x] b\nText", 0, "b", true, "- [x] b\nText"}, // already so: the text as it is
        {"- [ ] b", 0, "c", true, nullptr},
        {"- [ ] B", 0, "b", true, nullptr}, // the text exactly
        {"- b", 0, "b", true, nullptr}, // a bullet, no item
        {"", 0, "", true, nullptr},
        {"\u00A0- [ ] nbsp", 0, "nbsp", true, nullptr}, // read as an item, but not rewritable
    };
    for (const auto& c : cases) {
        const std::optional<QString> result = MarkdownBlocks::setTask(u(c.text), c.line, u(c.item), c.done);
        // No result means that no matching item could be set. An item already in the wanted state
        // is a success and gives back the text, so callers can tell the two apart.
        if (c.expected) {
            EXPECT_EQ(result, u(c.expected)) << c.text << " @" << c.line;
        } else {
            EXPECT_EQ(result, std::nullopt) << c.text << " @" << c.line;
        }
    }
}

TEST(MarkdownBlocks, CountsSummaryPreviewAndContent)
{
    const QString mixed = u("# Titel\n- -\n- [x] Fertig");
    // The summary leaves out headings and blocks whose text is a bare marker, here the bullet "-".
    // The preview below does take the heading.
    EXPECT_EQ(MarkdownBlocks::summary(mixed), u("Fertig"));
    EXPECT_EQ(MarkdownBlocks::preview(mixed), u("Titel"));
    EXPECT_TRUE(MarkdownBlocks::hasContent(mixed));
    EXPECT_FALSE(MarkdownBlocks::hasContent(u("# Eins\n## Zwei")));
    // Headings, lone markers and a task without text do not count as content, however many there
    // are.
    EXPECT_FALSE(MarkdownBlocks::hasContent(u("# Eins\n-\n\n*\n- -\n- [ ]")));
    EXPECT_TRUE(MarkdownBlocks::hasContent(u("# Eins\n-\n\nText")));
    EXPECT_FALSE(MarkdownBlocks::hasContent(QString()));
    EXPECT_EQ(MarkdownBlocks::preview(u("\n\n")), QString());
    // Each block gives its bare text, without number, marker or tick box, and the lone "*" is
    // dropped. The two joined paragraph lines count as one entry.
    EXPECT_EQ(MarkdownBlocks::summary(u("Absatz\nweiter\n\n1. Eins\n- [ ] Zwei\n*\n- Drei")),
              u("Absatz weiter · Eins · Zwei · Drei"));
    EXPECT_EQ(MarkdownBlocks::preview(u("12. Zwölf\n# später")), u("Zwölf"));
    // Done comes first, then the total. b, c and e are done; a and the task without text are open,
    // which makes 3 of 5. "* [X] d" is a bullet and is not counted.
    EXPECT_EQ(MarkdownBlocks::taskCounts(u("- [ ] a\n- [x] b\n* [x] c\n* [X] d\n- [X] e\n- [ ]")),
              (MarkdownBlocks::TaskCounts{3, 5}));
    EXPECT_EQ(MarkdownBlocks::taskCounts(QString()), (MarkdownBlocks::TaskCounts{0, 0}));
}

} // namespace markdown_blocks_test

} // namespace kelvast::tasks
