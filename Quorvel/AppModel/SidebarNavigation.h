#pragma once

// The sidebar's own surface over the stores and services whose changes
// decide its rows: the team and the realm in effect, and the changes the
// sidebar follows, told as what changed. The central model builds it and
// hands its own reports in through the hooks.

#include "Quorvel/AppModel/NavigationModel.h"

#include <QObject>

#include <functional>

namespace quorvel {

class CardReleaseStore;
class CardRoad;
class NightUploadService;
class OrganizeWatcher;
class PlannedAdventureStore;
class Protection;
class TeamService;
class UnsplashService;
class WorkCloudService;
class WorkingModeModel;

class SidebarNavigation : public QObject, public NavigationModel {
    Q_OBJECT
public:
    /// Connects `changed` to some of the model's own reports while
    /// `context` lives.
    using Follow = std::function<void(QObject* context, std::function<void()> changed)>;

    /// What the surface reads and follows; each outlives it.
    struct Links {
        WorkingModeModel& workingMode;
        TeamService& team;
        UnsplashService& unsplash;
        PlannedAdventureStore& plannedAdventures;
        WorkCloudService& workCloud;
        Protection& protection;
        NightUploadService& nightUpload;
        CardRoad& cardRoad;
        CardReleaseStore& releases;
        OrganizeWatcher& organizeWatcher;
        /// The model's changes of the usage mode, the workspace and the
        /// realm, and its library updates.
        Follow followStructure;
        /// The model's follow-up of a finished comparison.
        Follow followComparisons;
    };

    explicit SidebarNavigation(Links links, QObject* parent = nullptr);

    QObject* navigationModelObject() override { return this; }
    kelvast::Realm activeRealm() const override;
    bool hasTeam() const override;
    void connectSidebarChanges(QObject* context, std::function<void(SidebarChange)> changed) override;

private:
    Links m_links;
};

} // namespace quorvel
