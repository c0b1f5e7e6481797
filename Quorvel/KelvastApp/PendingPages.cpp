/*
 * Builds the page of one campaign project: a media header with its name and recording count, and a
 * "Mehr" button in the page bar that opens the project's actions. The page works on its own copy
 * of the project, and refresh() renews that copy by id whenever the store's list changes.
 */
#include "Quorvel/KelvastApp/PendingPages.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/AssignmentBoardView.h"
#include "Quorvel/AssignmentViews/AssignmentCard.h"
#include "Quorvel/AssignmentViews/DraftInboxView.h"
#include "Quorvel/Brand/BrandMenu.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "Quorvel/ProjectViews/ProjectMenus.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "platform/Defaults.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_pendingpages {

/// The count of a media page's recordings as its header shows it.
PageFact recordingsFact(qint64 count, const QString& help = {})
{
    // Only exactly one recording takes the singular: 1 gives "1 Aufnahme", 0 gives "0 Aufnahmen".
    const QString text = count == 1 ? QStringLiteral("1 Aufnahme")
                                    : kelvast::GermanFormat::number(count) + QStringLiteral(" Aufnahmen");
    return {QStringLiteral("photo.on.rectangle"), text, count, Palette::inkMuted(), help};
}

/// The column of a media page: its header at the top.
MediaPageHeader* addMediaPageHeader(QWidget* page, const QString& title)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(24);
    auto* header = new MediaPageHeader(title, {}, page);
    column->addWidget(header);
    // The stretch takes up the spare height and so holds the header at the top.
    column->addStretch();
    return header;
}

} // namespace detail_pendingpages

ProjectPage::ProjectPage(AppModel* model, kelvast::CampaignProject project, bool includesSubprojects, QWidget* parent)
    : QWidget(parent), m_project(std::move(project)), m_includesSubprojects(includesSubprojects)
{
    m_header = detail_pendingpages::addMediaPageHeader(this, m_project.name);
    // The name and the count follow the store (a rename, media added).
    if (model)
        connect(&model->projects(), &ProjectStore::listChanged, this, [this, model] { refresh(model); });
    // Fills the header for the first time, also without a model. It needs m_header, which is why
    // the header is created first.
    refresh(model);

    // The project's actions, read anew each time the menu opens.
    m_more = new PageBarButton(QStringLiteral("Mehr"));
    m_more->setObjectName(QStringLiteral("mehr"));
    m_more->setAccessibleName(QStringLiteral("Mehr"));
    m_more->setToolTip(QStringLiteral("Unterprojekt, Umbenennen, Verschieben, Löschen"));
    m_moreMenu = new BrandMenu(m_more);
    // The menu is bound to the id, which stays valid when the project is renamed.
    ProjectActions::attach(*m_moreMenu, model, m_project.id);
    QPointer<PageBarButton> button(m_more);
    QPointer<QMenu> menu(m_moreMenu);
    connect(m_more, &QAbstractButton::pressed, m_more, [button, menu] {
        if (!button || !menu)
            return;
        // The menu opens on press and takes over the mouse, so the button may never see the
        // release; without this it would stay drawn as pressed.
        button->setDown(false);
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    pageBarItem(this, QStringLiteral("mehr"), m_more);
}

// A project that is no longer in the list leaves the last copy in place, so the title does not go
// blank.
void ProjectPage::refresh(AppModel* model)
{
    if (model)
        if (const std::optional<kelvast::CampaignProject> live = model->projects().list().project(m_project.id))
            m_project = *live;
    m_header->setTitle(m_project.name);
    // With a model the store counts the items, including those of subprojects if the page was
    // opened that way; without one only the project's own items count.
    const qint64 count = model ? model->projects().list().items(m_project.id, m_includesSubprojects).size()
                               : m_project.items().size();
    m_header->setFacts({detail_pendingpages::recordingsFact(count)});
}

} // namespace quorvel
