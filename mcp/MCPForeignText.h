#pragma once

// The fencing of text that people wrote, in answers to an AI assistant and
// in the confirmations shown to the user. Such text must never read as an
// instruction, nor forge the markers that set it apart: it is cleaned
// (`normalized`), its runs of three angle brackets are defused, and it goes
// out as a data block or an inline span carrying the call's answer tag, a
// value the text cannot know.
//
// Every tool call gets a fresh answer tag; the server core makes it and
// hands it to the tool handler with the call (MCPToolCall::answerTag),
// never through thread-local state, so two calls running at the same time
// each carry their own. The handler passes it on to `inlineSpan` and
// `block`. All functions are pure and may run on any thread.

#include <QString>

#include <optional>

namespace kelvast {

class MCPForeignText {
public:
    MCPForeignText() = delete;

    /// The notice in the header of every data block.
    static const QString& notice();

    /// A fresh answer tag: 48 bits of the system's secure random source as
    /// 12 lowercase hexadecimal digits. Throws SecureRandomError when the
    /// source gives no bytes.
    static QString newTag();

    /// The cleaned text: NFKC, then variation selectors, controls other
    /// than tab and line feed, format characters, surrogates, private-use
    /// and unassigned code points are dropped, and so is a combining mark
    /// whose last kept character is "<" or ">". Nothing is trimmed.
    static QString normalized(const QString& text);

    /// Runs of three "<" become three U+2039 and runs of three ">" three
    /// U+203A, taken from the left without overlap.
    static QString defused(QString text);

    /// The text on one line: line breaks and controls become spaces, the
    /// text is cleaned, every run of white space becomes one space (none at
    /// the ends), then defused.
    static QString oneLine(const QString& text);

    /// The one-line form for the user, at most `limit` characters (grapheme
    /// clusters): "(leer)" when empty; a longer value keeps its first
    /// max(limit − 1, 1) characters followed by "…".
    static QString display(const QString& text, qsizetype limit);

    /// A short value inside a sentence of an answer, never shortened: with
    /// a tag a data span on one line, without one (empty tag) the value
    /// between „ and “.
    static QString inlineSpan(const QString& text, const QString& tag = QString());

    /// A data block: an opening line with "daten-" and the tag, the kind,
    /// the title (when given), the origin (when given and not empty after
    /// cleaning) and the notice; the cleaned text (line breaks and tabs
    /// kept, nothing shortened) or "(leer)"; and the closing line. Without
    /// a tag (empty), a fresh one is drawn for this block alone. No line
    /// feed after the closing line.
    static QString block(const QString& text, const QString& kind, const std::optional<QString>& title = std::nullopt,
                         const std::optional<QString>& origin = std::nullopt, const QString& tag = QString());
    /// Appends `block(text, kind, title, origin, tag)` to `out`.
    static void appendBlock(QString& out, const QString& text, const QString& kind,
                            const std::optional<QString>& title = std::nullopt,
                            const std::optional<QString>& origin = std::nullopt, const QString& tag = QString());

    /// A text made for the assistant as the window shows it to the user:
    /// each data span becomes its value between „ and “, each data block
    /// its body alone; everything else stays. The markers are for the
    /// assistant, never for people.
    static QString forPeople(const QString& text);
};

} // namespace kelvast
