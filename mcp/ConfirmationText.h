#pragma once

// The title and message of a confirmation the user gives before an
// assistant's change is made. The program's own wording and text that came
// from outside (titles, page texts, captions, file names) are kept apart:
// foreign text is always cleaned, shortened and shown as a quotation, and
// can never pass itself off as the program's own sentence.
//
// Every operation below keeps two rules, except construction from a list of
// parts: no own part is empty (empty own text adds nothing) and no foreign
// part is empty (an empty foreign value becomes "(leer)").

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

class ConfirmationText {
public:
    struct Part {
        enum class Kind { own, foreign };
        Kind kind = Kind::own;
        QString text;

        static Part own(QString text) { return {Kind::own, std::move(text)}; }
        static Part foreign(QString text) { return {Kind::foreign, std::move(text)}; }
        bool operator==(const Part&) const = default;
    };

    /// The usual length limit, in characters, of foreign names and titles.
    static constexpr int foreignLimit = 80;

    /// Collects the parts of a text piece by piece, the way a sentence with
    /// values in it reads.
    class Builder {
    public:
        /// The program's own words; empty text adds nothing.
        Builder& own(const QString& text);
        /// A foreign value, shown as MCPForeignText::display(text, limit).
        Builder& foreign(const QString& text, qsizetype limit);
        /// An own part with the number in decimal.
        Builder& number(qint64 n);
        /// All parts of another text, in order.
        Builder& text(const ConfirmationText& other);
        ConfirmationText build() const { return ConfirmationText(m_parts); }

    private:
        QList<Part> m_parts;
    };

    ConfirmationText() = default;
    /// The parts exactly as given.
    explicit ConfirmationText(QList<Part> parts) : parts(std::move(parts)) {}
    /// One own part; none for an empty literal.
    ConfirmationText(const QString& literal);
    ConfirmationText(const char16_t* literal) : ConfirmationText(QString::fromUtf16(literal)) {}

    QList<Part> parts;

    bool operator==(const ConfirmationText&) const = default;
    friend ConfirmationText operator+(const ConfirmationText& left, const ConfirmationText& right);

    /// The parts of the first text, then for each further one an own part
    /// with the separator (none when it is empty) and that text's parts.
    static ConfirmationText joined(const QList<ConfirmationText>& texts, const QString& separator);

    /// One flat string: own parts as they are, foreign parts between „ and “.
    QString plain() const;

    /// Whether `text` shown at `limit` hides something of it: true when the
    /// cleaned, trimmed text is not empty and differs from its display
    /// (shortened, line breaks folded or white space collapsed).
    static bool needsFullText(const QString& text, qsizetype limit);

    /// A foreign text as one shortened quotation, followed where needed by
    /// the note that the full text follows at the bottom.
    static ConfirmationText longText(const QString& text, qsizetype limit);

    /// Counts library-relative paths and names the last component of the
    /// first `shown` of them ("ohne Material" for none).
    static ConfirmationText material(const QStringList& paths, qsizetype shown);
};

size_t qHash(const ConfirmationText::Part& part, size_t seed = 0) noexcept;
size_t qHash(const ConfirmationText& text, size_t seed = 0) noexcept;

/// One full foreign text a confirmation shows below its message, under the
/// program's own heading. Identified by its label.
struct ConfirmationDetail {
    QString label;
    /// The full foreign text, cleaned and defused, but neither trimmed,
    /// folded into one line nor shortened.
    QString text;

    const QString& id() const { return label; }
    bool operator==(const ConfirmationDetail&) const = default;

    /// A detail of foreign text: the label unchanged, the text cleaned
    /// (MCPForeignText::normalized, then defused).
    static ConfirmationDetail foreign(QString label, const QString& text);
    /// The foreign detail when ConfirmationText::needsFullText holds for
    /// the text at `limit`, otherwise none.
    static std::optional<ConfirmationDetail> full(QString label, const QString& text, qsizetype limit);
};

size_t qHash(const ConfirmationDetail& detail, size_t seed = 0) noexcept;

} // namespace kelvast
