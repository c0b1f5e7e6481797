#include "platform/DesktopEntry.h"

#include <algorithm>

namespace kelvast::platform::DesktopEntry {

namespace detail_desktopentry {

bool isReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

bool isQuotedEscape(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

} // namespace detail_desktopentry

QString unescapeString(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': text.append(QLatin1Char(' ')); break;
        case 'n': text.append(QLatin1Char('\n')); break;
        case 't': text.append(QLatin1Char('\t')); break;
        case 'r': text.append(QLatin1Char('\r')); break;
        case '\\': text.append(QLatin1Char('\\')); break;
        default:
            // Not an escape of the string type: kept as written.
            text.append(c);
            text.append(next);
        }
    }
    return text;
}

QString escapeString(const QString& text)
{
    QString value;
    value.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': value.append(QStringLiteral("\\\\")); break;
        case '\n': value.append(QStringLiteral("\\n")); break;
        case '\t': value.append(QStringLiteral("\\t")); break;
        case '\r': value.append(QStringLiteral("\\r")); break;
        default: value.append(c);
        }
    }
    return value;
}

std::optional<QStringList> splitExec(const QString& execValue)
{
    using detail_desktopentry::isQuotedEscape;
    const QString text = unescapeString(execValue);
    QStringList arguments;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
            ++i;
        if (i == n)
            break;
        QString argument;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                if (c == QLatin1Char('"')) {
                    closed = true;
                    break;
                }
                if (c == QLatin1Char('\\')) {
                    if (i == n || !isQuotedEscape(text.at(i)))
                        return std::nullopt;
                    argument.append(text.at(i++));
                    continue;
                }
                argument.append(c);
            }
            if (!closed)
                return std::nullopt;
            // A quoted argument ends at the closing quote.
            if (i < n && text.at(i) != QLatin1Char(' ') && text.at(i) != QLatin1Char('\t'))
                return std::nullopt;
        } else {
            while (i < n && text.at(i) != QLatin1Char(' ') && text.at(i) != QLatin1Char('\t'))
                argument.append(text.at(i++));
        }
        arguments.append(argument);
    }
    return arguments;
}

QString quoteArgument(const QString& argument)
{
    QString written;
    const bool plain = !argument.isEmpty()
        && std::none_of(argument.begin(), argument.end(), [](QChar c) { return detail_desktopentry::isReserved(c); });
    if (plain) {
        written = argument;
    } else {
        written.append(QLatin1Char('"'));
        for (const QChar c : argument) {
            if (detail_desktopentry::isQuotedEscape(c))
                written.append(QLatin1Char('\\'));
            written.append(c);
        }
        written.append(QLatin1Char('"'));
    }
    written.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return written;
}

QString execValue(const QStringList& arguments, const QStringList& fieldCodes)
{
    QStringList words;
    for (const QString& argument : arguments)
        words.append(quoteArgument(argument));
    words.append(fieldCodes);
    return escapeString(words.join(QLatin1Char(' ')));
}

QStringList expandFieldCodes(const QStringList& arguments, const QStringList& targets)
{
    QStringList expanded;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("%U") || argument == QLatin1String("%F")) {
            expanded.append(targets);
            continue;
        }
        if (argument == QLatin1String("%u") || argument == QLatin1String("%f")) {
            if (!targets.isEmpty())
                expanded.append(targets.first());
            continue;
        }
        QString text;
        bool removedAll = true;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            const QChar c = argument.at(i);
            if (c != QLatin1Char('%') || i + 1 == argument.size()) {
                text.append(c);
                removedAll = false;
                continue;
            }
            const QChar code = argument.at(++i);
            if (code == QLatin1Char('%')) {
                text.append(QLatin1Char('%'));
                removedAll = false;
            } else if (code == QLatin1Char('u') || code == QLatin1Char('f')) {
                if (!targets.isEmpty())
                    text.append(targets.first());
                removedAll = false;
            }
            // Every other code is removed.
        }
        if (!removedAll || argument.isEmpty())
            expanded.append(text);
    }
    return expanded;
}

} // namespace kelvast::platform::DesktopEntry
