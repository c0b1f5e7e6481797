#pragma once

// What the settings' export watch section reads and changes of the export
// watch: the watched folders, whether new versions are copied into their
// adventure, whether a check runs and the last check's summary as one
// reading, choosing and removing folders, the copy switch and a check by
// hand. The store's own connection (`ExportWatchSettingsConnection`)
// implements it over the export watch store; the section reaches it only
// through this surface.

#include "core/ModelPointer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

/// The export watch as it is now.
struct ExportWatchReading {
    /// In the order they were added.
    QStringList folders;
    bool copiesIntoLibrary = false;
    bool checking = false;
    /// The summary of the last check that recognised something.
    std::optional<QString> lastReport;
    bool operator==(const ExportWatchReading&) const = default;
};

class ExportWatchSettingsModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* exportWatchSettingsObject() = 0;
    /// The watch now; its changes come through the calls below.
    virtual ExportWatchReading exportWatchReading() const = 0;
    /// Calls `changed` on each change of the watched folders while
    /// `context` lives.
    virtual void connectFolderChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each change of the copy switch, of whether a check
    /// runs or of its summary while `context` lives.
    virtual void connectWatchChanges(QObject* context, std::function<void()> changed) = 0;
    /// Lets the user pick folders in the folder panel and watches them.
    virtual void chooseWatchedFolders() = 0;
    virtual void removeWatchedFolder(const QString& folder) = 0;
    /// Stores whether new versions are copied into their adventure.
    virtual void setCopiesIntoLibrary(bool copies) = 0;
    /// One pass of the watch now.
    virtual void checkExports() = 0;

protected:
    ~ExportWatchSettingsModel() = default;
};

/// The export watch's surface held so that it reads null once its object is
/// gone.
using ExportWatchSettingsPointer =
    kelvast::ModelPointer<ExportWatchSettingsModel, &ExportWatchSettingsModel::exportWatchSettingsObject>;

} // namespace quorvel
