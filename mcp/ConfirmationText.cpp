/*
 * Builds confirmation wording as a list of parts tagged own or foreign, so outside text stays
 * distinguishable until it is shown. Builder, joined() and operator+ produce such lists, and
 * Builder::foreign() passes outside values through MCPForeignText::display() first. plain()
 * flattens a list into one string and adds the quotation marks there. needsFullText() ties the
 * shortened quotation to the full text: longText() uses it to decide on a note and
 * ConfirmationDetail::full() to decide whether a detail exists, so the two agree when given the
 * same text and limit.
 */
#include "mcp/ConfirmationText.h"

#include "core/Unicode.h"
#include "mcp/MCPForeignText.h"

#include <QHash>

#include <algorithm>

namespace kelvast {

ConfirmationText::Builder& ConfirmationText::Builder::own(const QString& text)
{
    if (!text.isEmpty())
        m_parts.append(Part::own(text));
    return *this;
}

ConfirmationText::Builder& ConfirmationText::Builder::foreign(const QString& text, qsizetype limit)
{
    // display() never answers empty: an empty value shows as "(leer)".
    m_parts.append(Part::foreign(MCPForeignText::display(text, limit)));
    return *this;
}

ConfirmationText::Builder& ConfirmationText::Builder::number(qint64 n)
{
    m_parts.append(Part::own(QString::number(n)));
    return *this;
}

ConfirmationText::Builder& ConfirmationText::Builder::text(const ConfirmationText& other)
{
    m_parts.append(other.parts);
    return *this;
}

ConfirmationText::ConfirmationText(const QString& literal)
{
    if (!literal.isEmpty())
        parts.append(Part::own(literal));
}

ConfirmationText operator+(const ConfirmationText& left, const ConfirmationText& right)
{
    return ConfirmationText(left.parts + right.parts);
}

ConfirmationText ConfirmationText::joined(const QList<ConfirmationText>& texts, const QString& separator)
{
    QList<Part> parts;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // An empty text adds no parts but keeps its separator: "a", an empty text and "b" joined
        // with ", " read "a, , b".
        if (i > 0 && !separator.isEmpty())
            parts.append(Part::own(separator));
        parts.append(texts[i].parts);
    }
    return ConfirmationText(std::move(parts));
}

QString ConfirmationText::plain() const
{
    QString out;
    for (const Part& part : parts) {
        if (part.kind == Part::Kind::own)
            out += part.text;
        else
            out += QChar(0x201E) + part.text + QChar(0x201C);
    }
    return out;
}

namespace detail_ConfirmationText {

QString fullText(const QString& text)
{
    // Trimming comes last, on the cleaned text. Line breaks inside it remain, which lets
    // needsFullText() notice that display() folded them.
    return unicode::trimmed(MCPForeignText::defused(MCPForeignText::normalized(text)));
}

} // namespace detail_ConfirmationText

bool ConfirmationText::needsFullText(const QString& text, qsizetype limit)
{
    const QString full = detail_ConfirmationText::fullText(text);
    return !full.isEmpty() && MCPForeignText::display(text, limit) != full;
}

ConfirmationText ConfirmationText::longText(const QString& text, qsizetype limit)
{
    Builder builder;
    builder.foreign(text, limit);
    if (!needsFullText(text, limit))
        return builder.build();
    // The limit is measured on the one-line form, while the number in the note counts the full
    // text. With a limit of 80, a single line of 100 characters takes this branch; two short lines
    // totalling 20 take the other, because they were folded but not cut.
    if (unicode::graphemeCount(MCPForeignText::oneLine(text)) > limit) {
        builder.own(QStringLiteral(" (gekürzt, insgesamt "))
            .number(unicode::graphemeCount(detail_ConfirmationText::fullText(text)))
            .own(QStringLiteral(" Zeichen, ganz unten)"));
    } else {
        builder.own(QStringLiteral(" (in einer Zeile, ganz unten mit Zeilen)"));
    }
    return builder.build();
}

ConfirmationText ConfirmationText::material(const QStringList& paths, qsizetype shown)
{
    if (paths.isEmpty())
        return ConfirmationText(QStringLiteral("ohne Material"));
    const qsizetype count = paths.size();
    Builder builder;
    if (count == 1)
        builder.own(QStringLiteral("1 Aufnahme: "));
    else
        builder.number(count).own(QStringLiteral(" Aufnahmen: "));
    // Clamping keeps the loop inside the list and the remainder from going negative: 5 paths with
    // `shown` 3 name three and add " und 2 weitere", while `shown` 9 names all five and adds
    // nothing.
    const qsizetype named = std::clamp<qsizetype>(shown, 0, count);
    QList<ConfirmationText> names;
    names.reserve(named);
    for (qsizetype i = 0; i < named; ++i) {
        // Skipping empty pieces makes "a/b/" yield "b". A path of slashes alone yields no pieces
        // and is passed on whole.
        const QStringList pieces = paths[i].split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString component = pieces.isEmpty() ? paths[i] : pieces.last();
        names.append(Builder().foreign(component, foreignLimit).build());
    }
    builder.text(joined(names, QStringLiteral(", ")));
    if (named < count)
        builder.own(QStringLiteral(" und ")).number(count - named).own(QStringLiteral(" weitere"));
    return builder.build();
}

size_t qHash(const ConfirmationText::Part& part, size_t seed) noexcept
{
    // Covers the same two fields as operator==, so equal parts hash equally.
    return qHashMulti(seed, int(part.kind), part.text);
}

size_t qHash(const ConfirmationText& text, size_t seed) noexcept
{
    return qHashRange(text.parts.cbegin(), text.parts.cend(), seed);
}

ConfirmationDetail ConfirmationDetail::foreign(QString label, const QString& text)
{
    return {std::move(label), MCPForeignText::defused(MCPForeignText::normalized(text))};
}

std::optional<ConfirmationDetail> ConfirmationDetail::full(QString label, const QString& text, qsizetype limit)
{
    if (!ConfirmationText::needsFullText(text, limit))
        return std::nullopt;
    return foreign(std::move(label), text);
}

size_t qHash(const ConfirmationDetail& detail, size_t seed) noexcept
{
    return qHashMulti(seed, detail.label, detail.text);
}

} // namespace kelvast
