#include "Quorvel/KelvastApp/OpenURL.h"

#include "KelvastCloud/TeamInvitation.h"
#include "Quorvel/AppModel/AppModel.h"
#include "glance/GlanceLink.h"
#include "platform/WebAuthSession.h"

namespace quorvel {

void openURL(AppModel& model, const QString& url)
{
    // A sign-in's callback first: it goes to the waiting sign-in whose state
    // it carries, and a sign-in link that no sign-in waits for is dropped.
    if (kelvast::platform::WebAuthSession::route(url) != kelvast::platform::WebAuthSession::Routing::notSignIn)
        return;

    using kelvast::GlanceLink;
    if (const std::optional<GlanceLink> link = kelvast::glanceLink::parse(url)) {
        switch (*link) {
        case GlanceLink::cloud:
            model.openSyncDetails();
            break;
        case GlanceLink::assignments:
            model.setRequestedSelection(SidebarSelection::assignments());
            break;
        case GlanceLink::start:
        case GlanceLink::importing:
        case GlanceLink::settings:
        case GlanceLink::shotWishes:
        case GlanceLink::release:
        case GlanceLink::posts:
            model.setRequestedSelection(SidebarSelection::today());
            break;
        }
    }
    // Independently: an invitation waits in the team service for the user.
    if (const std::optional<kelvast::TeamInvitation> invitation = kelvast::TeamInvitation::parse(url)) {
        model.team().setPendingInvitation(*invitation);
        model.team().setConnecting(true);
    }
}

} // namespace quorvel
