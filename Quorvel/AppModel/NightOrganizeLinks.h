#pragma once

// The central model as the night organize sees it: the library and backup
// folders, the mounted volumes, OneDrive and the organize stores.

#include "Quorvel/NightOrganize/NightOrganize.h"

namespace quorvel {

class AppModel;

class NightOrganizeLinks : public NightOrganize::App {
public:
    explicit NightOrganizeLinks(AppModel& model) : m_model(model) {}

    std::optional<QString> libraryFolder() const override;
    std::optional<QString> backupFolder() const override;
    bool isBackupAvailable() override;
    QList<MountedVolume> volumes() const override;
    bool isOneDriveConnected() const override;
    QFuture<QList<kelvast::OrganizeCleanup::Action>> cloudOnlyNotes(const QString& library) override;
    void recordRun(const kelvast::OrganizeCleanup::Outcome& outcome, int score) override;
    void followUp(const kelvast::OrganizeRelocation& relocation) override;

private:
    AppModel& m_model;
};

} // namespace quorvel
