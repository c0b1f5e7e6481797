#pragma once

// What the assistant's tools read of the central model. The model
// implements it; the automation service holds the model weakly and reaches
// its stores only through this surface, so the service never depends on the
// model's own folder (which owns the service).

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"

#include <QList>
#include <QStringList>

namespace quorvel {

class AssignmentService;
class BrandService;
class ExportWatchStore;
class TeamService;

class AutomationModel {
public:
    virtual LibraryStore& library() = 0;
    virtual AssignmentService& assignments() = 0;
    virtual BrandService& brands() = 0;
    virtual ExportWatchStore& exportWatch() = 0;
    virtual Protection& protection() = 0;
    virtual kelvast::OneDriveService& oneDrive() = 0;
    /// The connected team projects, their members and posts.
    virtual TeamService& team() = 0;
    /// The volume name of each mounted card, in the volume order of the
    /// volume monitor.
    virtual QStringList cardNames() const = 0;
    /// Draws the user's attention to a question waiting in the main window:
    /// nothing while the application is active.
    virtual void askForAttention() = 0;
    /// Brings the main window to the front on the today page.
    virtual void showTodayInFront() = 0;

protected:
    ~AutomationModel() = default;
};

} // namespace quorvel
