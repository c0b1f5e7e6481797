#include "KelvastCloud/MorvaneAccountInput.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <limits>

namespace kelvast::MorvaneAccountInput {

std::optional<QString> email(const QString& typed)
{
    const QString address = typed.trimmed().toLower();
    const QStringList parts = address.split(u'@', Qt::KeepEmptyParts);
    if (parts.size() != 2 || parts.front().isEmpty())
        return std::nullopt;
    for (const QChar c : address) {
        if (c.isSpace())
            return std::nullopt;
    }
    const QStringList domain = parts.back().split(u'.', Qt::KeepEmptyParts);
    if (domain.size() < 2)
        return std::nullopt;
    for (const QString& piece : domain) {
        if (piece.isEmpty())
            return std::nullopt;
    }
    return address;
}

QString digits(const QString& text, int limit)
{
    // A character as the reader sees it: a digit with a combining mark or a
    // keycap ("1\u20E3") is no plain digit.
    QString result;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (result.size() < limit) {
        const qsizetype end = characters.toNextBoundary();
        if (end < 0)
            break;
        if (end - start == 1 && text[start].unicode() >= u'0' && text[start].unicode() <= u'9')
            result.append(text[start]);
        start = end;
    }
    return result;
}

std::optional<QString> code(const QString& typed)
{
    const QString kept = digits(typed, std::numeric_limits<int>::max());
    if (kept.size() != codeLength)
        return std::nullopt;
    return kept;
}

} // namespace kelvast::MorvaneAccountInput
