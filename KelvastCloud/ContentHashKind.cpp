#include "KelvastCloud/ContentHashKind.h"

namespace kelvast {

QString toString(ContentHashKind kind)
{
    switch (kind) {
    case ContentHashKind::quickXor:
        return QStringLiteral("quickXor");
    case ContentHashKind::md5:
        return QStringLiteral("md5");
    case ContentHashKind::sha1:
        return QStringLiteral("sha1");
    case ContentHashKind::dropbox:
        return QStringLiteral("dropbox");
    }
    return {};
}

std::optional<ContentHashKind> contentHashKindFromString(const QString& text)
{
    for (const ContentHashKind kind : allContentHashKinds) {
        if (toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

void to_json(Json& j, ContentHashKind kind)
{
    j = toString(kind);
}

void from_json(const Json& j, ContentHashKind& kind)
{
    const auto parsed = contentHashKindFromString(j.get<QString>());
    if (!parsed)
        throw DecodingError(QStringLiteral("Unbekannte Prüfsummenart"));
    kind = *parsed;
}

} // namespace kelvast
