#pragma once

// The central model as a run that moves the library's files sees it: the
// library and backup folders, the work that moves files meanwhile (the copy
// to a second place, the night's organizing, the cards' imports) and the
// organize records.

#include "Quorvel/OrganizeStores/LibraryMoveModel.h"

namespace quorvel {

class AppModel;

class LibraryMoveLinks final : public LibraryMoveModel {
public:
    explicit LibraryMoveLinks(AppModel& model) : m_model(model) {}

    QObject* libraryMoveObject() override;
    std::optional<QString> organizeLibraryFolder() const override;
    std::optional<QString> reachableBackupFolder() override;
    bool filesAreMoving() const override;
    void connectFilesMovingChanges(QObject* context, std::function<void()> changed) override;
    bool saveOrganizeProtocol(const kelvast::OrganizeCleanup::Outcome& outcome) override;
    std::optional<int> lastOrganizeScore() const override;
    void recordOrganizeRun(const kelvast::OrganizeCleanup::Outcome& outcome, int score) override;
    void followRelocation(const kelvast::OrganizeRelocation& relocation) override;
    QFuture<std::optional<QString>> undoOrganizeRun(const kelvast::OrganizeCleanup::Outcome& outcome,
                                                    const OrganizeCleanupLog::Access& access,
                                                    const std::optional<QString>& library) override;

private:
    AppModel& m_model;
};

} // namespace quorvel
