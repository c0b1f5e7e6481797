#pragma once

// The recursive listing of the providers that name folders by id (Box,
// Google Drive): depth first from one folder, every file by its path
// relative to that folder. A folder the provider refuses with 403 or 404 is
// recorded in `skippedFolders` by its relative path (the empty text for the
// start itself) and the walk goes on; any other failure ends it.

#include "KelvastCloud/CloudRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kelvast {

struct WalkedChild {
    bool isFolder = false;
    QString id;
    QString name;
    qint64 size = 0;
    std::optional<QString> hash;
};

/// `children` gives the folders and files of a folder id (anything else
/// left out); `progress` gets the number of files after each folder.
CloudListing walkFolders(const QString& startID, const std::function<QList<WalkedChild>(const QString& id)>& children,
                         const std::function<void(qint64)>& progress);

} // namespace kelvast
