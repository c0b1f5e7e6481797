#include "Quorvel/KelvastApp/PendingPages.h"

#include "Quorvel/AccessRequests/AccessRequests.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/SupportFile/AppNotices.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace quorvel {

AdventurePage::AdventurePage(AppModel*, kelvast::Trip trip, QWidget* parent) : QWidget(parent), m_trip(std::move(trip))
{}

PreparedAdventurePage::PreparedAdventurePage(AppModel*, kelvast::PlannedAdventure adventure, QWidget* parent)
    : QWidget(parent), m_adventure(std::move(adventure))
{}

AssignmentsPage::AssignmentsPage(AppModel*, std::optional<QUuid> initialProject, QWidget* parent)
    : QWidget(parent), m_initialProject(std::move(initialProject))
{}

AssignmentDetailPage::AssignmentDetailPage(AppModel*, QUuid id, QWidget* parent) : QWidget(parent), m_id(id)
{}

PostPlanPage::PostPlanPage(AppModel*, QWidget* parent) : QWidget(parent)
{}

OrganizePage::OrganizePage(AppModel*, QWidget* parent) : QWidget(parent)
{}

CollectionPage::CollectionPage(AppModel*, kelvast::SmartCollection collection, QWidget* parent)
    : QWidget(parent), m_collection(std::move(collection))
{}

FolderPage::FolderPage(AppModel*, kelvast::LogicalFolder folder, QWidget* parent)
    : QWidget(parent), m_folder(std::move(folder))
{}

ProjectPage::ProjectPage(AppModel*, kelvast::CampaignProject project, bool includesSubprojects, QWidget* parent)
    : QWidget(parent), m_project(std::move(project)), m_includesSubprojects(includesSubprojects)
{}

ImageInspector::ImageInspector(AppModel*, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageInspector"));
    Palette::fillWithPaper(this);
}

FloatingSelectionBar::FloatingSelectionBar(AppModel*, SelectionInfo info, QWidget* parent)
    : QWidget(parent), m_info(std::move(info))
{
    setObjectName(QStringLiteral("FloatingSelectionBar"));
}

} // namespace quorvel
