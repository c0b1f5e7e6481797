#pragma once

// The sidebar's row values over what carries recordings on: the night run,
// the card road's releases, the protection, the organize watcher, the
// cloud routing and the team, and the services whose sheets the rows open.
// Built by the central model over these, which outlive it; bound to the GUI
// thread.

#include "Quorvel/CardRoad/UnreleasedCardModel.h"
#include "Quorvel/NightUpload/SidebarRowsModel.h"

#include <QObject>

namespace quorvel {

class AssignmentService;
class BrandService;
class LibraryStore;
class NightUploadService;
class OrganizeWatcher;
class ProjectStore;
class Protection;
class TeamService;
class UnsplashService;
class WorkCloudService;

class SidebarRows : public QObject, public SidebarRowsModel {
    Q_OBJECT
public:
    /// What the values come from.
    struct Sources {
        Protection& protection;
        NightUploadService& nightUpload;
        const UnreleasedCardModel& cards;
        LibraryStore& library;
        OrganizeWatcher& organizeWatcher;
        AssignmentService& assignments;
        WorkCloudService& workCloud;
        TeamService& team;
        ProjectStore& projects;
        UnsplashService& unsplash;
        BrandService& brands;
    };

    explicit SidebarRows(Sources sources);

    QObject* sidebarRowsObject() override { return this; }

    SidebarTodayRow todayRow() const override;
    std::optional<SidebarComparison> comparison() const override;
    int openOrganizeSteps() const override;
    SidebarAssignments assignmentCounts(const QDateTime& now, kelvast::Realm realm, bool team) const override;
    kelvast::RealmSet realmsOfAdventure(const QString& folder) const override;
    const kelvast::CampaignProjectList& projectList() const override;
    void connectProjectChanges(QObject* context, std::function<void()> changed) override;
    bool unsplashInUse() const override;

    void openUnsplashStudio() override;
    void openBrandsSheet() override;
    void setAssignmentDraft(const AssignmentDraft& draft) override;

private:
    Sources m_sources;
};

} // namespace quorvel
