#include "core/UpdateFeed.h"

#include <QMetaType>
#include <QString>

namespace kelvast::UpdateFeed {

namespace detail_updatefeed {

// Tab and the space separators (general category Zs); line breaks stay.
bool isTrimmedSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace detail_updatefeed

std::optional<QUrl> url(const QVariant& infoValue)
{
    if (!infoValue.isValid() || infoValue.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString text = infoValue.toString();
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && detail_updatefeed::isTrimmedSpace(text[begin]))
        ++begin;
    while (end > begin && detail_updatefeed::isTrimmedSpace(text[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;
    const QUrl address(text.mid(begin, end - begin), QUrl::StrictMode);
    if (!address.isValid())
        return std::nullopt;
    if (address.scheme().toLower() != QLatin1String("https"))
        return std::nullopt;
    if (address.host(QUrl::FullyEncoded).isEmpty())
        return std::nullopt;
    return address;
}

} // namespace kelvast::UpdateFeed
