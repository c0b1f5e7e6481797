#pragma once

// What opening a "brevlin://" link in the main window does. A widget link
// chooses the page (the cloud link opens the sync details on the today
// page); a team invitation is handed to the team service, which then shows
// it for the user to accept. A link only ever navigates or opens a sheet: it
// never connects, deletes or uploads anything by itself. Anything else is
// ignored.

#include <QString>

namespace quorvel {

class AppModel;

void openURL(AppModel& model, const QString& url);

} // namespace quorvel
