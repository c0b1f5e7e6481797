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

TodayView::TodayView(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("TodayView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_library = new QLabel(this);
    m_library->setFont(Font::text(14));
    m_cards = new QLabel(this);
    m_cards->setFont(Font::text(14));
    m_messages = new QListWidget(this);
    m_messages->setObjectName(QStringLiteral("messages"));
    m_messages->setWordWrap(true);
    m_messages->setMinimumHeight(160);
    m_dismiss = new SecondaryButton(QStringLiteral("Ausblenden"), this);
    m_dismiss->setEnabled(false);
    // What still needs a grant stands above everything else.
    layout->addWidget(new AccessRequests(model, this));
    layout->addWidget(m_library);
    layout->addWidget(m_cards);
    layout->addWidget(m_messages, 1);
    layout->addWidget(m_dismiss, 0, Qt::AlignRight);
    connect(m_messages, &QListWidget::currentRowChanged, this, [this](int row) { m_dismiss->setEnabled(row >= 0); });
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] {
        if (QListWidgetItem* item = m_messages->currentItem())
            AppNotices::shared().dismiss(item->text());
    });
    refresh();
}

void TodayView::refresh()
{
    m_messages->clear();
    m_messages->addItems(AppNotices::shared().messages());
    m_messages->setVisible(m_messages->count() > 0);
    m_dismiss->setVisible(m_messages->count() > 0);
    m_dismiss->setEnabled(false);
    if (!m_model) {
        m_library->setText(QStringLiteral("Quorvel richtet sich gerade ein."));
        m_cards->clear();
        return;
    }
    m_library->setText(m_model->hasNoLibraryFolder() ? QStringLiteral("Noch kein Bibliotheksordner gewählt.")
                                                     : QStringLiteral("Bibliothek: ") + *m_model->library().folder());
    const qsizetype count = m_model->cardRoad().cardSessions().size();
    // Mounted cards are counted once the volume watch reports them; until
    // then the page says nothing about cards rather than something false.
    m_cards->setText(count == 1 ? QStringLiteral("Eine Karte eingesteckt.")
                                : QString::number(count) + QStringLiteral(" Karten eingesteckt."));
    m_cards->setVisible(count > 0);
}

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
