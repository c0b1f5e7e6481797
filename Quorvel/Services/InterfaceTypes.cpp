#include "Quorvel/Services/InterfaceTypes.h"

#include <QHashFunctions>

namespace quorvel {

size_t qHash(const MediaItem& item, size_t seed) noexcept
{
    // An absent date or key hashes apart from every present one.
    const QDateTime date = item.date.value_or(QDateTime());
    return qHashMulti(seed, item.id, item.url, item.name, item.isVideo, item.date.has_value(), date, item.alert,
                      item.ratingKey.has_value(), item.ratingKey.value_or(QString()));
}

} // namespace quorvel
