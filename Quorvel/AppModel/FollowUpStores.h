/*
 * Adapts the application model to the store interface the organize follow-up works against, so the
 * follow-up depends on that interface alone while each override forwards to the service concerned.
 */
#pragma once

// The stores of the central model as the organize follow-up carries them.

#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"

namespace quorvel {

class AppModel;

// Holds no copy of any store: two objects over the same model read and change the same data.
class FollowUpStores : public OrganizeFollowUp::Stores {
public:
    // Explicit, so that a model is not silently converted into stores. The model is not owned.
    explicit FollowUpStores(AppModel& model) : m_model(model) {}

    void relocateArrangement(const kelvast::OrganizeRelocation& relocation) override;
    void relocateCollections(const kelvast::OrganizeRelocation& relocation) override;
    void relocateFolders(const kelvast::OrganizeRelocation& relocation) override;
    void relocatePlannedAdventures(const kelvast::OrganizeRelocation& relocation) override;
    void relocateProjects(const kelvast::OrganizeRelocation& relocation) override;
    void relocateAdventureNotes(const kelvast::OrganizeRelocation& relocation) override;
    void relocateRejects(const kelvast::OrganizeRelocation& relocation) override;
    QHash<QString, qint64> ownRatings() const override;
    void setOwnRatings(const QHash<QString, qint64>& ratings) override;
    kelvast::SyncScope backupScope() const override;
    void setBackupScope(const kelvast::SyncScope& scope) override;
    kelvast::SyncScope cloudScope() const override;
    void setCloudScope(const kelvast::SyncScope& scope) override;
    kelvast::CloudRouting routing() const override;
    void setRouting(const kelvast::CloudRouting& routing) override;
    QString supportFolder() const override;
    std::optional<QString> libraryFolder() const override;
    std::optional<QString> backupFolder() const override;
    QList<AssignmentEntry> assignments() const override;
    QList<ShotEntry> shots() const override;
    // The change is taken by value because it has to live until the record is updated; the future
    // tells when that has ended.
    QFuture<void> updateAssignment(QUuid id, std::function<void(kelvast::tasks::Assignment&)> change) override;
    QFuture<void> updateShot(QUuid id, std::function<void(kelvast::tasks::ShotRequest&)> change) override;
    std::optional<QString> assignmentMessage() const override;
    void setAssignmentMessage(const QString& message) override;
    void queueOneDriveRelocation(const QList<kelvast::CloudRelocation::Move>& moves) override;
    void refreshLibrary() override;

private:
    // Must outlive this object. Being a reference, it cannot be exchanged later, which also rules
    // out copy assignment.
    AppModel& m_model;
};

} // namespace quorvel
