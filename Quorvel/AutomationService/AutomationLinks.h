#pragma once

// The assistant's model: the stores and services its tools read and change,
// what the organize stores compute for them (the adventures' stages, the
// collection facts, the planned adventures still empty), the hand-off, and
// the few commands of the main window it calls. The central model builds it
// over its own services, which outlive it, and attaches the automation
// service to it.

#include "Quorvel/AutomationService/AutomationHandoffModel.h"
#include "Quorvel/AutomationService/AutomationLibraryModel.h"
#include "Quorvel/AutomationService/AutomationModel.h"

#include <QObject>

#include <functional>

namespace quorvel {

class AdventurePlans;
class CollectionFacts;
class HandoffModel;
class SidebarLists;

class AutomationLinks : public QObject,
                        public AutomationModel,
                        public AutomationLibraryModel,
                        public AutomationHandoffModel {
    Q_OBJECT
public:
    struct Links {
        LibraryStore& library;
        AssignmentService& assignments;
        BrandService& brands;
        ExportWatchStore& exportWatch;
        Protection& protection;
        kelvast::OneDriveService& oneDrive;
        TeamService& team;
        Ratings& ratings;
        CollectionStore& collections;
        FolderStore& folders;
        PlannedAdventureStore& plannedAdventures;
        WorkflowStore& workflow;
        /// The adventures' stages.
        const SidebarLists& lists;
        const CollectionFacts& collectionFacts;
        const AdventurePlans& adventurePlans;
        HandoffModel& handoff;
        /// The volume name of each mounted card, in the volume order.
        std::function<QStringList()> readCardNames;
        std::function<void()> askForAttention;
        std::function<void()> showTodayInFront;
        std::function<void(const std::optional<SidebarSelection>& selection)> setRequestedSelection;
        std::function<void(const SidebarSelection& selection)> showInFront;
        std::function<void(const QString& path, double side, QObject* context, ThumbnailDone done)> previewImage;
        std::function<QList<MediaItem>(const AssignmentEntry& entry)> materialItems;
    };

    explicit AutomationLinks(Links links, QObject* parent = nullptr);

    // AutomationModel
    LibraryStore& library() override { return m_links.library; }
    AssignmentService& assignments() override { return m_links.assignments; }
    BrandService& brands() override { return m_links.brands; }
    ExportWatchStore& exportWatch() override { return m_links.exportWatch; }
    Protection& protection() override { return m_links.protection; }
    kelvast::OneDriveService& oneDrive() override { return m_links.oneDrive; }
    TeamService& team() override { return m_links.team; }
    QStringList cardNames() const override;
    void askForAttention() override;
    void showTodayInFront() override;

    // AutomationLibraryModel
    Ratings& ratings() override { return m_links.ratings; }
    CollectionStore& collections() override { return m_links.collections; }
    FolderStore& folders() override { return m_links.folders; }
    PlannedAdventureStore& plannedAdventures() override { return m_links.plannedAdventures; }
    WorkflowStore& workflow() override { return m_links.workflow; }
    kelvast::StageSummary stageSummary(const kelvast::Trip& trip) const override;
    kelvast::CollectionContext collectionContext() const override;
    QList<kelvast::PlannedAdventure> plannedAdventuresWithoutContent() const override;
    void setRequestedSelection(const std::optional<SidebarSelection>& selection) override;
    void showInFront(const SidebarSelection& selection) override;
    void thumbnailImage(const QString& path, double side, QObject* context, ThumbnailDone done) override;

    // AutomationHandoffModel
    QList<MediaItem> materialItems(const AssignmentEntry& entry) const override;
    HandoffModel& handoff() override { return m_links.handoff; }

private:
    Links m_links;
};

} // namespace quorvel
