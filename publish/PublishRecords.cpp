#include "publish/PublishRecords.h"

namespace kelvast::publish {

std::optional<PublishAccess::Connection> PublishAccess::connection(const QUuid& brandID) const
{
    for (const Connection& candidate : connections) {
        if (candidate.brandID == brandID)
            return candidate;
    }
    return std::nullopt;
}

} // namespace kelvast::publish
