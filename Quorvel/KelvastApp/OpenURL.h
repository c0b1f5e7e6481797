#pragma once

// What opening a "brevlin://" link in the main window does, taken in this
// order: a sign-in callback goes to the sign-in waiting for its state; a team
// invitation is handed to the team service; a widget link brings the window
// forward and chooses the page (the cloud link opens the sync details on the today
// page). A link only ever navigates or opens a sheet: it never connects,
// deletes or uploads anything by itself. Anything else is dropped with a
// warning that leaves out the link's query.

#include <QString>

namespace quorvel {

class AppModel;

void openURL(AppModel& model, const QString& url);

} // namespace quorvel
