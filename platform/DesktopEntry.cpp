/*
 * Reads and writes the command line of a desktop entry, along with the key groups such a file
 * holds. Going out, execValue quotes each argument through quoteArgument and then runs the joined
 * line through escapeString. Coming back, readGroup collects raw values, splitExec undoes the two
 * layers in reverse order, and expandFieldCodes replaces percent codes last, once the argument
 * borders are settled, so a target with spaces stays one argument. The functions keep no state
 * between calls.
 */
#include "platform/DesktopEntry.h"

#include <algorithm>

namespace kelvast::platform::DesktopEntry {

namespace detail_desktopentry {

// The percent sign is not in this set, because quoteArgument doubles it in a separate step. An
// argument such as 100% thus stays unquoted and becomes 100%%.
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

// One pass from left to right, so a resolved backslash never starts another escape: the three
// characters \\n give a backslash and the letter n, not a line break.
QString unescapeString(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the end has no partner and is kept as text; the check also keeps the
        // at(++i) below in range.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            text.append(QLatin1Char(' '));
            break;
        case 'n':
            text.append(QLatin1Char('\n'));
            break;
        case 't':
            text.append(QLatin1Char('\t'));
            break;
        case 'r':
            text.append(QLatin1Char('\r'));
            break;
        case '\\':
            text.append(QLatin1Char('\\'));
            break;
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
        case '\\':
            value.append(QStringLiteral("\\\\"));
            break;
        case '\n':
            value.append(QStringLiteral("\\n"));
            break;
        case '\t':
            value.append(QStringLiteral("\\t"));
            break;
        case '\r':
            value.append(QStringLiteral("\\r"));
            break;
        default:
            value.append(c);
        }
    }
    return value;
}

std::optional<QStringList> splitExec(const QString& execValue)
{
    using detail_desktopentry::isQuotedEscape;
    // The string layer goes first, since execValue applies it last: in the file "\\$x" stands for
    // "\$x", and only that form has the single backslash the quoting rules below expect.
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
            // Outside quotes nothing is special but blanks: a"b keeps its quote and a\b its
            // backslash.
            while (i < n && text.at(i) != QLatin1Char(' ') && text.at(i) != QLatin1Char('\t'))
                argument.append(text.at(i++));
        }
        // Reached for "" too, so an explicitly empty argument survives as an empty string.
        arguments.append(argument);
    }
    return arguments;
}

QString quoteArgument(const QString& argument)
{
    QString written;
    // An empty argument needs quotes, since a bare empty word would vanish between the blanks when
    // splitExec reads the line.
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
    // Field codes join unquoted and undoubled; through quoteArgument %u would become %%u and be
    // read as literal text.
    words.append(fieldCodes);
    return escapeString(words.join(QLatin1Char(' ')));
}

namespace detail_desktopentry {

bool isSingleFileCode(QChar code)
{
    return code == QLatin1Char('u') || code == QLatin1Char('f');
}

// Tells expandFieldCodes whether an argument depends on a target. Pairs are consumed together, so
// %%u is a literal percent sign and the letter u, not a code.
bool hasSingleFileCode(const QString& argument)
{
    for (qsizetype i = 0; i + 1 < argument.size(); ++i) {
        if (argument.at(i) != QLatin1Char('%'))
            continue;
        if (isSingleFileCode(argument.at(i + 1)))
            return true;
        ++i; // "%%" and other codes: skip the code letter
    }
    return false;
}

// One argument with its codes filled in; absent when it held nothing but
// codes that were removed.
std::optional<QString> fillArgument(const QString& argument, const QString* target, const FieldValues& values)
{
    QString text;
    // Stays true only while nothing has been added to the text, so %c with an empty name drops the
    // argument, whereas --name=%c leaves --name=.
    bool removedAll = true;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument.at(i);
        if (c != QLatin1Char('%') || i + 1 == argument.size()) {
            text.append(c);
            removedAll = false;
            continue;
        }
        const QChar code = argument.at(++i);
        const QString* value = nullptr;
        switch (code.unicode()) {
        case '%':
            text.append(QLatin1Char('%'));
            removedAll = false;
            continue;
        case 'u':
        case 'f':
            value = target;
            break;
        case 'c':
            value = &values.name;
            break;
        case 'k':
            value = &values.location;
            break;
        default:
            break; // every other code is removed
        }
        if (value && !value->isEmpty()) {
            text.append(*value);
            removedAll = false;
        }
    }
    // An argument that was empty from the start is kept, since no code was removed from it.
    if (removedAll && !argument.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace detail_desktopentry

QStringList expandFieldCodes(const QStringList& arguments, const QStringList& targets, const FieldValues& values)
{
    using namespace detail_desktopentry;
    QStringList expanded;
    for (const QString& argument : arguments) {
        // Only an argument that is the code alone spreads into several; inside longer text %U
        // reaches fillArgument and is removed, so --open=%U gives --open=.
        if (argument == QLatin1String("%U") || argument == QLatin1String("%F")) {
            expanded.append(targets);
            continue;
        }
        if (argument == QLatin1String("%i")) {
            if (!values.icon.isEmpty())
                expanded.append({QStringLiteral("--icon"), values.icon});
            continue;
        }
        if (!hasSingleFileCode(argument)) {
            if (std::optional<QString> filled = fillArgument(argument, nullptr, values))
                expanded.append(*filled);
            continue;
        }
        // With targets a and b, --file=%f gives --file=a and --file=b; without targets the loop
        // adds nothing and the argument is dropped.
        if (values.everyTargetForSingleCodes) {
            for (const QString& target : targets) {
                if (std::optional<QString> filled = fillArgument(argument, &target, values))
                    expanded.append(*filled);
            }
            continue;
        }
        if (targets.isEmpty() && (argument == QLatin1String("%u") || argument == QLatin1String("%f")))
            continue;
        // Without a target, the text around the code remains: --file=%f gives --file=.
        const QString none;
        if (std::optional<QString> filled =
                fillArgument(argument, targets.isEmpty() ? &none : &targets.first(), values))
            expanded.append(*filled);
    }
    return expanded;
}

QString Group::string(const QString& key) const
{
    return unescapeString(values.value(key));
}

bool Group::boolean(const QString& key) const
{
    return values.value(key) == QLatin1String("true");
}

std::optional<Group> readGroup(const QByteArray& contents)
{
    return readGroup(contents, QStringLiteral("Desktop Entry"));
}

std::optional<Group> readGroup(const QByteArray& contents, const QString& name)
{
    const QString header = QLatin1Char('[') + name + QLatin1Char(']');
    const QString text = QString::fromUtf8(contents);
    std::optional<Group> group;
    bool inGroup = false;
    // The pieces are views into text, which has to outlive the loop; keys and values are copied
    // out by toString.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            if (group)
                break; // the group ends at the next header
            inGroup = trimmed == header;
            // Creating the group at its header makes a group without keys come back as present but
            // empty.
            if (inGroup)
                group.emplace();
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without an equals sign as well as those with nothing before it. Only the
        // first sign splits, so A=b=c gives key A and value b=c.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toString();
        if (key.isEmpty() || group->values.contains(key))
            continue;
        // Blanks after "=" belong to the layout of the file, not the value.
        QStringView value = line.mid(equals + 1);
        while (!value.isEmpty() && (value.front() == QLatin1Char(' ') || value.front() == QLatin1Char('\t')))
            value = value.mid(1);
        group->values.insert(key, value.toString());
    }
    return group;
}

} // namespace kelvast::platform::DesktopEntry
