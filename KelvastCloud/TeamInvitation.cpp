#include "KelvastCloud/TeamInvitation.h"

#include "core/PlatformWords.h"
#include "core/RelativePath.h"
#include "core/Unicode.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

namespace kelvast {

namespace detail_teaminvitation {

/// A percent-decoded query part; absent when the bytes are no UTF-8 text.
std::optional<QString> decoded(QStringView encoded)
{
    return unicode::fromStrictUtf8(QByteArray::fromPercentEncoding(encoded.toUtf8()));
}

QString encoded(const QString& value)
{
    // Query values keep only the unreserved characters and "/" readable;
    // everything else ("&", "=", "+", "#", "%", "!", spaces, non-ASCII) is
    // escaped.
    return QString::fromLatin1(value.toUtf8().toPercentEncoding(QByteArrayLiteral("/")));
}

bool onOneLine(const QString& text)
{
    for (const char32_t scalar : text.toUcs4())
        if (unicode::isControlLineOrParagraphSeparator(scalar))
            return false;
    return true;
}

} // namespace detail_teaminvitation

std::optional<TeamInvitation> TeamInvitation::parse(const QString& text)
{
    using namespace detail_teaminvitation;
    // The link as a whole must be well-formed (valid escapes, no raw spaces).
    if (!QUrl(text, QUrl::StrictMode).isValid())
        return std::nullopt;
    const QString start = scheme + QStringLiteral("://");
    if (!text.startsWith(start))
        return std::nullopt;

    qsizetype at = start.size();
    qsizetype end = at;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    QString authority = text.mid(at, end - at);
    if (const qsizetype user = authority.lastIndexOf(u'@'); user >= 0)
        authority = authority.mid(user + 1);
    if (const qsizetype port = authority.lastIndexOf(u':'); port >= 0)
        authority = authority.left(port);
    if (authority != host)
        return std::nullopt;

    at = end;
    while (end < text.size() && text[end] != u'?' && text[end] != u'#')
        ++end;
    if (text.mid(at, end - at) != path)
        return std::nullopt;
    if (end >= text.size() || text[end] != u'?')
        return std::nullopt;
    const qsizetype queryStart = end + 1;
    qsizetype queryEnd = text.indexOf(u'#', queryStart);
    if (queryEnd < 0)
        queryEnd = text.size();

    // For each key only its first item counts; an item without "=" has no value.
    QHash<QString, std::optional<QString>> items;
    for (const QStringView item : QStringView(text).sliced(queryStart, queryEnd - queryStart).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const std::optional<QString> key = decoded(equals < 0 ? item : item.first(equals));
        if (!key || items.contains(*key))
            continue;
        items.insert(*key, equals < 0 ? std::nullopt : decoded(item.sliced(equals + 1)));
    }

    const std::optional<QString> root = items.value(QStringLiteral("root"));
    if (!root)
        return std::nullopt;
    const std::optional<RelativePath> normal = RelativePath::strict(*root);
    if (!normal || normal->string() != *root)
        return std::nullopt;

    const std::optional<QString> rawName = items.value(QStringLiteral("name"));
    if (!rawName)
        return std::nullopt;
    const QString name = unicode::trimmedSpaces(*rawName);
    const qsizetype characters = unicode::graphemeCount(name);
    if (characters < 1 || characters > nameLimit || !onOneLine(name))
        return std::nullopt;

    TeamInvitation invitation;
    const std::optional<QString> drive = items.value(QStringLiteral("drive"));
    if (drive && !drive->isEmpty())
        invitation.driveID = *drive;
    invitation.root = *root;
    invitation.name = name;
    return invitation;
}

QUrl TeamInvitation::url() const
{
    using detail_teaminvitation::encoded;
    QStringList items;
    if (driveID)
        items << QStringLiteral("drive=") + encoded(*driveID);
    items << QStringLiteral("root=") + encoded(root);
    items << QStringLiteral("name=") + encoded(name);
    return QUrl(scheme + QStringLiteral("://") + host + path + u'?' + items.join(u'&'), QUrl::StrictMode);
}

QString TeamInvitation::message(const QString& sender) const
{
    return sender + QStringLiteral(" lädt dich ins Team-Projekt „") + name + QStringLiteral("“ ein. Öffne den Link am ")
        + PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" mit Quorvel: ")
        + url().toString(QUrl::FullyEncoded);
}

bool TeamInvitation::isDisplayName(const QString& text)
{
    return !text.isEmpty() && unicode::graphemeCount(text) <= nameLimit && detail_teaminvitation::onOneLine(text);
}

} // namespace kelvast
