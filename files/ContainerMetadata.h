#pragma once

// What the metadata keys FFmpeg reports for a video container stand for.
// FFmpeg folds the container's own item names into plain keys ("encoder"
// for QuickTime's software, encoding-tool and encoder items and for
// Matroska's writing application; "handler_name" for the handler
// description; QuickTime metadata keys such as
// "com.apple.quicktime.software" as they are). The readers decide on the
// item names of the QuickTime file format, so this one table gives each
// FFmpeg key its item identifier and its common key (make, model,
// software, creation date). Keys missing from the table keep their own
// name as identifier and have no common key.

#include "files/VideoContainer.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvast {

enum class ContainerCommonKey {
    none,
    make,
    model,
    software,
    creationDate,
};

struct ContainerKey {
    /// The item's identifier in the container's own terms ("udta/©swr").
    QString identifier;
    ContainerCommonKey commonKey = ContainerCommonKey::none;
    bool operator==(const ContainerKey&) const = default;
};

/// The identifier and common key of an FFmpeg metadata key.
ContainerKey containerKey(const QString& ffmpegKey);

/// The container's creation date: its QuickTime creation-date item, else
/// the creation time of its movie header; absent when neither holds a date.
std::optional<QDateTime> containerCreationDate(const QList<VideoContainer::Item>& items);

} // namespace kelvast
