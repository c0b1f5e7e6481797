#include "files/ContainerMetadata.h"

#include "files/CaptureDate.h"

namespace kelvast {

namespace detail_containermetadata {

struct Row {
    const char* ffmpegKey;
    const char* identifier;
    ContainerCommonKey commonKey;
};

// FFmpeg key → identifier of the container item it comes from → common key.
constexpr Row table[] = {
    {"com.apple.quicktime.make", "mdta/com.apple.quicktime.make", ContainerCommonKey::make},
    {"make", "udta/\u00A9mak", ContainerCommonKey::make},
    {"com.apple.quicktime.model", "mdta/com.apple.quicktime.model", ContainerCommonKey::model},
    {"model", "udta/\u00A9mod", ContainerCommonKey::model},
    {"com.apple.quicktime.software", "mdta/com.apple.quicktime.software", ContainerCommonKey::software},
    {"software", "udta/\u00A9swr", ContainerCommonKey::software},
    {"encoder", "udta/\u00A9swr", ContainerCommonKey::software},
    {"handler_name", "hdlr", ContainerCommonKey::none},
    {"com.apple.quicktime.creationdate", "mdta/com.apple.quicktime.creationdate", ContainerCommonKey::creationDate},
    {"date", "udta/\u00A9day", ContainerCommonKey::creationDate},
    {"creation_time", "mvhd/creationTime", ContainerCommonKey::creationDate},
};

} // namespace detail_containermetadata

ContainerKey containerKey(const QString& ffmpegKey)
{
    for (const auto& row : detail_containermetadata::table)
        if (ffmpegKey == QLatin1String(row.ffmpegKey))
            return {QString::fromUtf8(row.identifier), row.commonKey};
    return {ffmpegKey, ContainerCommonKey::none};
}

std::optional<QDateTime> containerCreationDate(const QList<VideoContainer::Item>& items)
{
    for (const char* key : {"com.apple.quicktime.creationdate", "creation_time"}) {
        for (const auto& item : items) {
            if (item.stream != -1 || item.key != QLatin1String(key))
                continue;
            if (auto date = parseContainerDate(item.value))
                return date;
        }
    }
    return std::nullopt;
}

} // namespace kelvast
