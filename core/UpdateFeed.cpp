#include "core/UpdateFeed.h"

#include "core/Unicode.h"

#include <QMetaType>
#include <QString>

namespace kelvast::UpdateFeed {

std::optional<QUrl> url(const QVariant& infoValue)
{
    if (!infoValue.isValid() || infoValue.metaType().id() != QMetaType::QString)
        return std::nullopt;
    // Tab and the space separators trimmed; line breaks stay.
    const QString text = unicode::trimmedSpaces(infoValue.toString());
    if (text.isEmpty())
        return std::nullopt;
    const QUrl address(text, QUrl::StrictMode);
    if (!address.isValid())
        return std::nullopt;
    if (address.scheme().toLower() != QLatin1String("https"))
        return std::nullopt;
    if (address.host(QUrl::FullyEncoded).isEmpty())
        return std::nullopt;
    return address;
}

} // namespace kelvast::UpdateFeed
