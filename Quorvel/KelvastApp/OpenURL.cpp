#include "Quorvel/KelvastApp/OpenURL.h"

#include "KelvastCloud/TeamInvitation.h"
#include "Quorvel/AppModel/AppModel.h"
#include "glance/GlanceLink.h"
#include "platform/WebAuthSession.h"

#include <QDebug>
#include <QUrl>

namespace quorvel {

namespace {

void bringForwardOn(AppModel& model, const SidebarSelection& page)
{
    if (model.openMainWindow)
        model.openMainWindow();
    model.setRequestedSelection(page);
}

} // namespace

void openURL(AppModel& model, const QString& url)
{
    // A sign-in's callback first: it goes to the waiting sign-in whose state
    // it carries, and a sign-in link that no sign-in waits for is dropped.
    if (kelvast::platform::WebAuthSession::route(url) != kelvast::platform::WebAuthSession::Routing::notSignIn)
        return;

    // A team invitation waits in the team service for the user to accept.
    if (const std::optional<kelvast::TeamInvitation> invitation = kelvast::TeamInvitation::parse(url)) {
        model.team().setPendingInvitation(*invitation);
        model.team().setConnecting(true);
        return;
    }

    using kelvast::GlanceLink;
    if (const std::optional<GlanceLink> link = kelvast::glanceLink::parse(url)) {
        switch (*link) {
        case GlanceLink::cloud:
            model.today().openSyncDetails();
            return;
        case GlanceLink::assignments:
            bringForwardOn(model, SidebarSelection::assignments());
            return;
        case GlanceLink::start:
        case GlanceLink::importing:
        case GlanceLink::settings:
        case GlanceLink::shotWishes:
        case GlanceLink::release:
        case GlanceLink::posts:
            bringForwardOn(model, SidebarSelection::today());
            return;
        }
    }

    // Nothing of ours. The query stays out of the log: a callback may carry a
    // code in it.
    const QUrl shown = QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    qWarning().noquote() << "Unbekannter Link ignoriert:" << shown.toString();
}

} // namespace quorvel
