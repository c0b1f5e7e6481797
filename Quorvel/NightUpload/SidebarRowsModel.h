#pragma once

// What the sidebar's rows show of the work that carries recordings on, and
// the sheets they open: the "Heute" row (the copy's share, a card not yet
// released), the comparison of the copies while it runs, the open organize
// steps, the assignments the row counts, the realms an adventure is routed
// to, the projects, whether Unsplash is in use. `SidebarRows` implements it
// over the night run, the card road, the protection and the services beside
// them; the model builds one and hands it to the sidebar.

#include "core/Realm.h"
#include "library/CampaignProject.h"
#include "sync/CloudRouting.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

struct AssignmentDraft;

/// What the "Heute" row shows besides its title.
struct SidebarTodayRow {
    /// While the backup copies: the share done (the night run's figure while
    /// it runs, as its sheet shows it).
    std::optional<double> copyShare;
    /// While it does not copy: a card is in that is not released.
    bool unreleasedCard = false;
};

/// What the assignments row counts: those not posted, and whether any is overdue.
struct SidebarAssignments {
    int open = 0;
    bool overdue = false;
};

/// The comparison of the copies while it runs: whether it is the first and
/// its line, with the adventures by their titles.
struct SidebarComparison {
    bool isFirst = false;
    QString line;
};

class SidebarRowsModel {
public:
    /// The object behind the surface.
    virtual QObject* sidebarRowsObject() = 0;

    /// What the "Heute" row shows now.
    virtual SidebarTodayRow todayRow() const = 0;
    /// The comparison of the copies while one runs.
    virtual std::optional<SidebarComparison> comparison() const = 0;
    /// The open organize steps the "Ordnen" row counts.
    virtual int openOrganizeSteps() const = 0;
    /// The assignments of `realm` the assignments row counts (with `team`
    /// when a team is set up), with `now` for overdue.
    virtual SidebarAssignments assignmentCounts(const QDateTime& now, kelvast::Realm realm, bool team) const = 0;
    /// The realms the routing gives the adventure folder, with work added
    /// when a team project is linked to it.
    virtual kelvast::RealmSet realmsOfAdventure(const QString& folder) const = 0;
    /// The projects.
    virtual const kelvast::CampaignProjectList& projectList() const = 0;
    /// Calls `changed` on each change of the projects while `context` lives.
    virtual void connectProjectChanges(QObject* context, std::function<void()> changed) = 0;
    /// Unsplash is in use: its row shows.
    virtual bool unsplashInUse() const = 0;

    /// Opens the Unsplash studio.
    virtual void openUnsplashStudio() = 0;
    /// Opens the brands sheet.
    virtual void openBrandsSheet() = 0;
    /// Opens a new assignment draft.
    virtual void setAssignmentDraft(const AssignmentDraft& draft) = 0;

protected:
    ~SidebarRowsModel() = default;
};

} // namespace quorvel
