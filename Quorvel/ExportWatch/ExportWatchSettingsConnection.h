#pragma once

// The export watch's surface of the settings over the export watch store.
// Built over the store, which outlives it; bound to the GUI thread.

#include "Quorvel/ExportWatch/ExportWatchSettingsModel.h"

#include <QObject>

namespace quorvel {

class ExportWatchStore;

class ExportWatchSettingsConnection : public QObject, public ExportWatchSettingsModel {
    Q_OBJECT
public:
    explicit ExportWatchSettingsConnection(ExportWatchStore& watch, QObject* parent = nullptr);

    QObject* exportWatchSettingsObject() override { return this; }
    ExportWatchReading exportWatchReading() const override;
    void connectFolderChanges(QObject* context, std::function<void()> changed) override;
    void connectWatchChanges(QObject* context, std::function<void()> changed) override;
    void chooseWatchedFolders() override;
    void removeWatchedFolder(const QString& folder) override;
    void setCopiesIntoLibrary(bool copies) override;
    void checkExports() override;

private:
    ExportWatchStore& m_watch;
};

} // namespace quorvel
