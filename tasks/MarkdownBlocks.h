#pragma once

// The small line-oriented Markdown reader of assignment pages: headings,
// paragraphs, bullets, numbered items and checklist items, with the task
// counts, summaries and previews shown in lists.

#include <QList>
#include <QString>
#include <QTypeInfo>

#include <optional>

namespace kelvast::tasks::MarkdownBlocks {

/// One block of a page.
struct Block {
    enum class Kind { heading, paragraph, bullet, numbered, task };

    Kind kind = Kind::paragraph;
    /// The level of a heading (1 to 6); 0 for every other kind.
    qint64 level = 0;
    /// The number of a numbered item as written; 0 for every other kind.
    qint64 number = 0;
    /// Whether a checklist item is ticked; false for every other kind.
    bool done = false;
    QString text;

    static Block heading(qint64 level, const QString& text) { return {Kind::heading, level, 0, false, text}; }
    static Block paragraph(const QString& text) { return {Kind::paragraph, 0, 0, false, text}; }
    static Block bullet(const QString& text) { return {Kind::bullet, 0, 0, false, text}; }
    static Block numbered(qint64 number, const QString& text) { return {Kind::numbered, 0, number, false, text}; }
    static Block task(bool done, const QString& text) { return {Kind::task, 0, 0, done, text}; }

    bool operator==(const Block&) const = default;
};

size_t qHash(const Block& block, size_t seed = 0) noexcept;

/// A block and the zero-based index of its (first) line in the text.
struct Line {
    qint64 line = 0;
    Block block;

    qint64 id() const { return line; }
    bool operator==(const Line&) const = default;
};

size_t qHash(const Line& line, size_t seed = 0) noexcept;

struct TaskCounts {
    qint64 done = 0;
    qint64 total = 0;

    bool operator==(const TaskCounts&) const = default;
};

size_t qHash(const TaskCounts& counts, size_t seed = 0) noexcept;

/// The blocks of a text, in line order. Lines are split at line feeds only
/// and trimmed of blanks (tabs and Unicode space separators); blank lines end
/// a paragraph, and consecutive plain lines form one paragraph joined by
/// single spaces.
QList<Line> parse(const QString& text);
/// The text with the checklist mark of line `line` flipped and normalised to
/// "- [ ] " / "- [x] " (the indentation of spaces and tabs kept); unchanged
/// when the line is no checklist item or the index is out of range.
QString toggleTask(const QString& text, qint64 line);
/// The text with one checklist item set to `done`. The item is the
/// checklist line at index `line` whose item text is `item` exactly, else
/// the first checklist line anywhere whose item text is `item`. Returns the
/// text unchanged when the item already has that state, and absent when the
/// text holds no such item or its line cannot be rewritten (a mark that only
/// `parse` reads, such as one indented by a no-break space).
std::optional<QString> setTask(const QString& text, qint64 line, const QString& item, bool done);
TaskCounts taskCounts(const QString& text);
/// The texts of all blocks but headings, joined by " · "; blocks that are
/// empty or a lone "-" or "*" are left out.
QString summary(const QString& text);
/// Whether the summary is not empty.
bool hasContent(const QString& text);
/// The text of the first block, or the empty text.
QString preview(const QString& text);

} // namespace kelvast::tasks::MarkdownBlocks

// Moved in memory as a whole when a list grows.
Q_DECLARE_TYPEINFO(kelvast::tasks::MarkdownBlocks::Block, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kelvast::tasks::MarkdownBlocks::Line, Q_RELOCATABLE_TYPE);
