#include "KelvastCloud/CloudRecords.h"

namespace kelvast {

size_t qHash(const CloudAccountInfo& info, size_t seed)
{
    return qHashMulti(seed, info.displayName, info.email.value_or(QString()), info.email.has_value());
}

CloudRemoteFile::CloudRemoteFile(qint64 size, const std::optional<QString>& hash, const QString& id)
    : size(size), hash(hash ? std::optional<QString>(hash->toLower()) : std::nullopt), id(id)
{}

} // namespace kelvast
