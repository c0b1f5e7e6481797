#include "core/RelativePath.h"

#include "core/Unicode.h"

#include <QHashFunctions>
#include <QStringList>

namespace kelvast {

namespace detail_RelativePath {

// Already normal: the text is kept as it is. Units are UTF-16 or UTF-8;
// "/", "." and NUL are the same single unit in both.
template <typename Unit> bool isNormalUnits(const Unit* text, qsizetype size)
{
    if (size == 0 || text[0] == Unit('/') || text[size - 1] == Unit('/'))
        return false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && text[i] != Unit('/')) {
            if (text[i] == Unit(0))
                return false;
            continue;
        }
        const qsizetype length = i - start;
        if (length == 0)
            return false;
        if (text[start] == Unit('.') && (length == 1 || (length == 2 && text[start + 1] == Unit('.'))))
            return false;
        start = i + 1;
    }
    return true;
}

// The normalisation of outside text: pieces between "/" without empty and
// "." pieces; a leading "/", nothing left, a ".." piece or a NUL rejects.
std::optional<QString> normalise(const QString& text)
{
    if (isNormalUnits(reinterpret_cast<const char16_t*>(text.constData()), text.size()))
        return text;
    if (text.startsWith(QLatin1Char('/')) || text.contains(QChar(u'\0')))
        return std::nullopt;
    const QStringList pieces = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList kept;
    kept.reserve(pieces.size());
    for (const QString& piece : pieces) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String(".."))
            return std::nullopt;
        kept.push_back(piece);
    }
    if (kept.isEmpty())
        return std::nullopt;
    if (kept.size() == pieces.size() && !text.endsWith(QLatin1Char('/')) && !text.contains(QLatin1String("//")))
        return text; // already normal: keep the shared text
    return kept.join(QLatin1Char('/'));
}

} // namespace detail_RelativePath

RelativePath::RelativePath(QString normal)
    : m_string(std::move(normal)), m_nfc(unicode::isNfc(m_string) ? m_string : unicode::nfc(m_string))
{}

std::optional<RelativePath> RelativePath::make(const QString& text)
{
    auto normal = detail_RelativePath::normalise(text);
    if (!normal)
        return std::nullopt;
    return RelativePath(std::move(*normal));
}

std::optional<RelativePath> RelativePath::strict(const QString& text)
{
    if (unicode::containsControlOrFormat(text))
        return std::nullopt;
    return make(text);
}

bool RelativePath::isFileName(const QString& text)
{
    return !text.isEmpty() && text != QLatin1String(".") && text != QLatin1String("..")
        && !text.contains(QLatin1Char('/')) && !unicode::containsControlOrFormat(text);
}

bool RelativePath::isNormalText(QStringView text)
{
    return detail_RelativePath::isNormalUnits(text.utf16(), text.size());
}

bool RelativePath::isNormalText(QByteArrayView utf8)
{
    return detail_RelativePath::isNormalUnits(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
}

QString RelativePath::name() const
{
    const qsizetype slash = m_string.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? m_string : m_string.mid(slash + 1);
}

QString RelativePath::stem() const
{
    const QString n = name();
    const qsizetype dot = n.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? n : n.left(dot);
}

std::optional<QString> RelativePath::fileExtension() const
{
    if (const std::optional<QStringView> extension = fileExtensionView())
        return extension->toString();
    return std::nullopt;
}

std::optional<QStringView> RelativePath::fileExtensionView() const
{
    // The last dot of the name, after its first character; one pass back
    // from the end that stops at the name's start.
    const QChar* const begin = m_string.constData();
    for (const QChar* at = begin + m_string.size(); at != begin;) {
        --at;
        if (*at == QLatin1Char('/'))
            return std::nullopt;
        if (*at == QLatin1Char('.')) {
            if (at == begin || at[-1] == QLatin1Char('/'))
                return std::nullopt;
            return QStringView(at + 1, begin + m_string.size());
        }
    }
    return std::nullopt;
}

std::optional<RelativePath> RelativePath::parent() const
{
    const qsizetype slash = m_string.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    return RelativePath(m_string.left(slash));
}

RelativePath RelativePath::addingSuffix(const QString& suffix) const
{
    QString safeSuffix = suffix;
    safeSuffix.replace(QLatin1Char('/'), QLatin1Char('_'));
    safeSuffix.replace(QChar(u'\0'), QLatin1Char('_'));
    QString newName = stem() + QLatin1String(" (") + safeSuffix + QLatin1Char(')');
    if (const auto ext = fileExtension())
        newName += QLatin1Char('.') + *ext;
    const qsizetype slash = m_string.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return RelativePath(newName);
    return RelativePath(m_string.left(slash + 1) + newName);
}

QString RelativePath::identity(const QString& text)
{
    // Plain ASCII, most names, is composed already and folds to its lower
    // case; it keeps its shared text when it has no capital.
    bool capital = false;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80)
            return unicode::nfc(unicode::caseFold(text));
        capital = capital || (unit >= u'A' && unit <= u'Z');
    }
    return capital ? text.toLower() : text;
}

QString RelativePath::identity() const
{
    return identity(m_string);
}

QString RelativePath::partialSuffix()
{
    return QStringLiteral(".brevlin-partial");
}

bool RelativePath::isPartialCopy() const
{
    // The suffix holds no "/": the name ends with it exactly when the path does.
    return m_string.endsWith(partialSuffix(), Qt::CaseSensitive);
}

std::optional<QString> RelativePath::url(const QString& rootPath, DirectoryHint directoryHint) const
{
    if (unicode::containsControlOrFormat(m_string))
        return std::nullopt;
    const auto normal = detail_RelativePath::normalise(m_string);
    if (!normal)
        return std::nullopt;
    if (!rootPath.startsWith(QLatin1Char('/')) || rootPath.contains(QChar(u'\0')))
        return std::nullopt;

    // The normal form has pieces and none of them is "..", so the result
    // lies below the root unless the root itself climbs up.
    for (const QStringView piece : QStringView(rootPath).tokenize(u'/', Qt::SkipEmptyParts)) {
        if (piece == u"..")
            return std::nullopt;
    }
    QStringView base(rootPath);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString result;
    result.reserve(base.size() + 2 + normal->size());
    result.append(base).append(QLatin1Char('/')).append(*normal);
    if (directoryHint == DirectoryHint::isDirectory)
        result += QLatin1Char('/');
    return result;
}

std::strong_ordering RelativePath::operator<=>(const RelativePath& other) const
{
    const int c = unicode::compareScalars(m_nfc, other.m_nfc);
    if (c < 0)
        return std::strong_ordering::less;
    if (c > 0)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

size_t qHash(const RelativePath& path, size_t seed)
{
    return qHash(path.composed(), seed);
}

} // namespace kelvast

namespace nlohmann {

void adl_serializer<kelvast::RelativePath>::to_json(json& j, const kelvast::RelativePath& path)
{
    j = path.string();
}

kelvast::RelativePath adl_serializer<kelvast::RelativePath>::from_json(const json& j)
{
    if (!j.is_string())
        throw kelvast::DecodingError(QStringLiteral("Text erwartet"));
    const QString text = j.get<QString>();
    auto path = kelvast::RelativePath::make(text);
    if (!path)
        throw kelvast::DecodingError(QStringLiteral("Kein gültiger relativer Pfad: ") + text);
    return *path;
}

} // namespace nlohmann
