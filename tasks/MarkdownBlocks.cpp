/*
 * Reads Markdown text line by line into typed blocks. readBlocks makes one pass: it trims a line,
 * lets classify pick its kind, gathers plain lines into a pending paragraph and hands finished
 * blocks to a visitor that can stop the pass. Listing, counting, summary and preview are small
 * visitors over it, so they agree on what a block is. toggleTask edits the raw text instead, but
 * shares taskMark and counts lines the same way, so the index of a parsed Line fits it.
 */
#include "tasks/MarkdownBlocks.h"

#include "core/Unicode.h"

#include <QHashFunctions>
#include <QStringView>

#include <limits>
#include <optional>

namespace kelvast::tasks::MarkdownBlocks {

namespace detail_markdown_blocks {

/// A tab or a Unicode space separator; every space separator lies in the
/// basic plane, so one UTF-16 unit decides.
bool isBlank(QChar c)
{
    const char16_t unit = c.unicode();
    if (unit < 0x80)
        return unit == u' ' || unit == u'\t';
    // Half of a surrogate pair is no character of its own, so it is ruled out before the lookup.
    return !c.isSurrogate() && unicode::isSpace(char32_t(unit));
}

// Narrows the view from both ends without copying, so the result points into the caller's
// characters and must not outlive them. Text of blanks alone gives an empty view.
QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

struct TaskMark {
    bool done = false;
    /// What follows the mark, not yet trimmed.
    QStringView rest;
};

/// The checklist rule: one of the five markers, or exactly "- [ ]" or "- [x]".
std::optional<TaskMark> taskMark(QStringView line)
{
    struct Marker {
        QStringView text;
        bool done;
    };
    static constexpr Marker markers[] = {
        {u"- [ ] ", false}, {u"- [x] ", true}, {u"- [X] ", true}, {u"* [ ] ", false}, {u"* [x] ", true},
    };
    for (const Marker& marker : markers)
        if (line.startsWith(marker.text))
            return TaskMark{marker.done, line.sliced(marker.text.size())};
    // classify passes trimmed lines, so an item without text has lost the marker's last space and
    // would miss the table above.
    if (line == u"- [ ]")
        return TaskMark{false, {}};
    if (line == u"- [x]")
        return TaskMark{true, {}};
    return std::nullopt;
}

/// The numbered-item rule: a run of numeric characters that is a decimal
/// number of ASCII digits fitting 64 bits, then ". ".
std::optional<Block> numberedItem(QStringView line)
{
    qsizetype at = 0;
    bool asciiOnly = true;
    while (at < line.size()) {
        const QChar c = line[at];
        if (c.unicode() < 0x80) {
            if (c.unicode() < u'0' || c.unicode() > u'9')
                break;
            ++at;
            continue;
        }
        // A character outside the basic plane takes two units, which are joined for the lookup and
        // skipped together.
        char32_t scalar = c.unicode();
        qsizetype width = 1;
        if (c.isHighSurrogate() && at + 1 < line.size() && line[at + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(c, line[at + 1]);
            width = 2;
        }
        if (!unicode::isNumber(scalar))
            break;
        asciiOnly = false;
        at += width;
    }
    // The dot needs a space after it, so "3.5 km" stays paragraph text, and so does a bare "12.",
    // whose space was trimmed away.
    if (at == 0 || !asciiOnly || !line.sliced(at).startsWith(u". "))
        return std::nullopt;
    qint64 number = 0;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < at; ++i) {
        const qint64 digit = line[i].unicode() - u'0';
        // Tests before multiplying, so the sum cannot overflow. The largest value ends in 807:
        // after 922337203685477580 a digit 7 still fits, while 8 lowers the bound to ...579 and
        // the line is refused.
        if (number > (largest - digit) / 10)
            return std::nullopt;
        number = number * 10 + digit;
    }
    return Block::numbered(number, trimBlanks(line.sliced(at + 2)).toString());
}

/// The block of one trimmed, non-empty line; absent for paragraph text.
std::optional<Block> classify(QStringView line)
{
    // No space is needed after the signs: "#Titel" is a heading of level 1. Seven or more signs,
    // or signs with nothing after them, match no later rule either and end as paragraph text.
    if (line.startsWith(u'#')) {
        qsizetype run = 0;
        while (run < line.size() && line[run] == u'#')
            ++run;
        const QStringView rest = trimBlanks(line.sliced(run));
        if (run <= 6 && !rest.isEmpty())
            return Block::heading(run, rest.toString());
    }
    // Must come before the bullet rule, since "- [ ] Cut" also starts with a dash and a space.
    if (const auto mark = taskMark(line))
        return Block::task(mark->done, trimBlanks(mark->rest).toString());
    if (line.size() >= 2 && (line[0] == u'-' || line[0] == u'*') && line[1] == u' ')
        return Block::bullet(trimBlanks(line.sliced(2)).toString());
    return numberedItem(line);
}

/// Hands each block of the text to `visit` in line order, as `parse`
/// lists them, until `visit` answers false.
template <typename Visit> void readBlocks(const QString& text, Visit&& visit)
{
    // Empty means that no paragraph is open; this works because blank lines are never added to it.
    QString pending;
    qint64 pendingLine = 0;
    // Answers whether reading goes on.
    const auto flush = [&] {
        if (pending.isEmpty())
            return true;
        Line paragraph{pendingLine, Block::paragraph(pending)};
        pending = QString();
        return visit(std::move(paragraph));
    };
    const QStringView all(text);
    qsizetype start = 0;
    for (qint64 index = 0;; ++index) {
        qsizetype end = all.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = all.size();
        const QStringView line = trimBlanks(all.sliced(start, end - start));
        if (line.isEmpty()) {
            if (!flush())
                return;
        } else if (auto block = classify(line)) {
            // The open paragraph goes out before the block that ended it, which keeps line order.
            // If the visitor stops there, the block itself is not handed out.
            if (!flush() || !visit(Line{index, std::move(*block)}))
                return;
        } else if (pending.isEmpty()) {
            pendingLine = index;
            pending = line.toString();
        } else {
            pending += u' ';
            pending += line;
        }
        if (last)
            break;
        start = end + 1;
    }
    // A paragraph that runs to the end of the text is still pending here.
    flush();
}

} // namespace detail_markdown_blocks

size_t qHash(const Block& block, size_t seed) noexcept
{
    // Covers the fields the defaulted comparison looks at, so equal blocks hash alike.
    return qHashMulti(seed, int(block.kind), block.level, block.number, block.done, block.text);
}

size_t qHash(const Line& line, size_t seed) noexcept
{
    return qHashMulti(seed, line.line, line.block);
}

size_t qHash(const TaskCounts& counts, size_t seed) noexcept
{
    return qHashMulti(seed, counts.done, counts.total);
}

QList<Line> parse(const QString& text)
{
    QList<Line> lines;
    detail_markdown_blocks::readBlocks(text, [&lines](Line&& line) {
        lines.append(std::move(line));
        return true;
    });
    return lines;
}

QString toggleTask(const QString& text, qint64 line)
{
    using namespace detail_markdown_blocks;
    QStringList lines = text.split(u'\n');
    if (line < 0 || line >= lines.size())
        return text;
    const QString& current = lines[line];
    qsizetype indent = 0;
    while (indent < current.size() && (current[indent] == u' ' || current[indent] == u'\t'))
        ++indent;
    const auto mark = taskMark(QStringView(current).sliced(indent));
    if (!mark)
        return text;
    // The rest is a view into the line being replaced; toString copies it before the assignment. "
    // * [ ] Cut" becomes "  - [x] Cut".
    lines[line] = current.left(indent) + (mark->done ? QStringLiteral("- [ ] ") : QStringLiteral("- [x] "))
        + trimBlanks(mark->rest).toString();
    return lines.join(u'\n');
}

std::optional<QString> setTask(const QString& text, qint64 line, const QString& item, bool done)
{
    std::optional<Line> match;
    std::optional<Line> elsewhere;
    detail_markdown_blocks::readBlocks(text, [&](Line&& found) {
        if (found.block.kind != Block::Kind::task || found.block.text != item)
            return true;
        if (found.line == line) {
            match = std::move(found);
            return false;
        }
        if (!elsewhere)
            elsewhere = std::move(found);
        return true;
    });
    if (!match)
        match = std::move(elsewhere);
    if (!match)
        return std::nullopt;
    if (match->block.done == done)
        return text;
    QString toggled = toggleTask(text, match->line);
    // `parse` trims every blank, `toggleTask` rewrites only a mark indented
    // by spaces and tabs: a line it leaves alone cannot be set.
    if (toggled == text)
        return std::nullopt;
    return toggled;
}

TaskCounts taskCounts(const QString& text)
{
    TaskCounts counts;
    detail_markdown_blocks::readBlocks(text, [&counts](Line&& line) {
        if (line.block.kind == Block::Kind::task) {
            ++counts.total;
            if (line.block.done)
                ++counts.done;
        }
        return true;
    });
    return counts;
}

namespace detail_markdown_blocks {

/// The text a block adds to the summary: none for a heading, an empty text
/// and a lone "-" or "*".
std::optional<QStringView> summaryPiece(const Line& line)
{
    if (line.block.kind == Block::Kind::heading)
        return std::nullopt;
    const QStringView piece = trimBlanks(line.block.text);
    // A dash with nothing after it is trimmed to "-" and read as a paragraph, so unfilled bullets
    // are caught here by their text.
    if (piece.isEmpty() || piece == u"-" || piece == u"*")
        return std::nullopt;
    return piece;
}

} // namespace detail_markdown_blocks

QString summary(const QString& text)
{
    using namespace detail_markdown_blocks;
    QString result;
    readBlocks(text, [&result](Line&& line) {
        if (const auto piece = summaryPiece(line)) {
            // Pieces are never empty, so a non-empty result means a separator is due.
            if (!result.isEmpty())
                result += QStringView(u" \u00B7 ");
            result += *piece;
        }
        return true;
    });
    return result;
}

bool hasContent(const QString& text)
{
    using namespace detail_markdown_blocks;
    bool found = false;
    readBlocks(text, [&found](Line&& line) {
        // Stops at the first block that would add to the summary, without building the summary.
        found = summaryPiece(line).has_value();
        return !found;
    });
    return found;
}

QString preview(const QString& text)
{
    QString first;
    detail_markdown_blocks::readBlocks(text, [&first](Line&& line) {
        // The first block ends the pass whatever its kind, headings included; a paragraph arrives
        // with its lines already joined.
        first = std::move(line.block.text);
        return false;
    });
    return first;
}

} // namespace kelvast::tasks::MarkdownBlocks
