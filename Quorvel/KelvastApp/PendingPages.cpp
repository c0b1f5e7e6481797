#include "Quorvel/KelvastApp/PendingPages.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/AssignmentBoardView.h"
#include "Quorvel/AssignmentViews/AssignmentCard.h"
#include "Quorvel/AssignmentViews/DraftInboxView.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/QuickChip.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/PostEditor/PostEditor.h"
#include "Quorvel/PostEditor/ReelSheet.h"
#include "Quorvel/PostViews/PostGridView.h"
#include "Quorvel/PostViews/PostPlanList.h"
#include "Quorvel/PostViews/PostWeekView.h"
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

/// The sheet over a post, closing itself when done: the reel sheet for a
/// reel, the post editor for every other post.
QDialog* openPostEditor(AppModel* model, const QUuid& id, QWidget* window)
{
    const std::optional<AssignmentEntry> entry = model ? model->assignments().entry(id) : std::nullopt;
    QDialog* sheet = nullptr;
    if (entry && entry->assignment.format == kelvast::tasks::AssignmentFormat::reel)
        sheet = new ReelSheet(model, id, window);
    else
        sheet = new PostEditor(model, id, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

} // namespace detail_pendingpages

template <typename View>
void PostPlanPage::openPostsOf(View* view)
{
    connect(view, &View::openPostChanged, this, [this, view] {
        if (!view->openPost() || !m_model)
            return;
        QDialog* editor = detail_pendingpages::openPostEditor(m_model, *view->openPost(), window());
        const QPointer<View> shown = view;
        connect(editor, &QDialog::finished, this, [shown] {
            if (shown)
                shown->setOpenPost(std::nullopt);
        });
    });
}

PostPlanPage::PostPlanPage(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // The detail column scrolls the page.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    // The week, the list or the profile grid of the first active brand.
    auto* modes = new QHBoxLayout;
    modes->setSpacing(8);
    m_weekChip = new QuickChip(QStringLiteral("Woche"), true, true, this);
    m_weekChip->setObjectName(QStringLiteral("postPlanWeekMode"));
    m_listChip = new QuickChip(QStringLiteral("Liste"), false, true, this);
    m_listChip->setObjectName(QStringLiteral("postPlanListMode"));
    m_gridChip = new QuickChip(QStringLiteral("Raster"), false, true, this);
    m_gridChip->setObjectName(QStringLiteral("postPlanGridMode"));
    connect(m_weekChip, &QAbstractButton::clicked, this, [this] { setMode(Mode::week); });
    connect(m_listChip, &QAbstractButton::clicked, this, [this] { setMode(Mode::list); });
    connect(m_gridChip, &QAbstractButton::clicked, this, [this] { setMode(Mode::grid); });
    modes->addWidget(m_weekChip);
    modes->addWidget(m_listChip);
    modes->addWidget(m_gridChip);
    modes->addStretch(1);
    column->addLayout(modes);
    m_views = new QVBoxLayout;
    m_views->setContentsMargins(0, 0, 0, 0);
    m_views->setSpacing(16);
    column->addLayout(m_views);
    column->addStretch();
    if (model)
        connect(&model->brands(), &BrandService::brandsChanged, this, &PostPlanPage::refreshViews);
    refreshViews();
}

std::optional<kelvast::tasks::BrandProfile> PostPlanPage::shownBrand() const
{
    if (!m_model)
        return std::nullopt;
    const QList<kelvast::tasks::BrandProfile> active = m_model->brands().activeBrands();
    if (active.isEmpty())
        return std::nullopt;
    return active.first();
}

void PostPlanPage::setMode(Mode mode)
{
    m_mode = mode;
    m_weekChip->setSelected(mode == Mode::week);
    m_listChip->setSelected(mode == Mode::list);
    m_gridChip->setSelected(mode == Mode::grid);
    refreshViews();
}

void PostPlanPage::refreshViews()
{
    const std::optional<kelvast::tasks::BrandProfile> brand = shownBrand();
    if (!brand && !m_noBrand) {
        m_noBrand = new EmptyState(QStringLiteral("Noch keine Marke"),
                                   QStringLiteral("Leg unter Marken deine Marke mit ihrem Instagram-Konto an. Dann "
                                                  "plant Claude dafür."),
                                   std::nullopt, nullptr, this);
        m_views->addWidget(m_noBrand);
    } else if (brand && m_noBrand) {
        m_views->removeWidget(m_noBrand);
        m_noBrand->deleteLater();
        m_noBrand = nullptr;
    }
    const bool week = brand && m_mode == Mode::week;
    const bool list = brand && m_mode == Mode::list;
    const bool grid = brand && m_mode == Mode::grid;
    if (week && !m_week) {
        m_navigator = new PostWeekNavigator(*brand, m_weekOffset, {}, this);
        m_week = new PostWeekView(m_model.data(), *brand, m_weekOffset, this);
        connect(m_navigator, &PostWeekNavigator::weekOffsetChanged, this, [this](qint64 offset) {
            m_weekOffset = offset;
            if (m_week)
                m_week->setWeekOffset(offset);
        });
        openPostsOf(m_week);
        m_views->addWidget(m_navigator);
        m_views->addWidget(m_week);
    } else if (week) {
        m_navigator->setBrand(*brand);
        m_week->setBrand(*brand);
    }
    if (list && !m_list) {
        m_list = new PostDaysList(m_model.data(), *brand, ExportPreviewSource::of(m_model.data()), {}, this);
        openPostsOf(m_list);
        m_views->addWidget(m_list);
    } else if (list) {
        m_list->setBrand(*brand);
    }
    if (grid && !m_grid) {
        m_grid = new PostGridView(m_model.data(), *brand, this);
        openPostsOf(m_grid);
        m_views->addWidget(m_grid);
    } else if (grid) {
        m_grid->setBrand(*brand);
    }
    if (m_navigator)
        m_navigator->setVisible(week);
    if (m_week)
        m_week->setVisible(week);
    if (m_list)
        m_list->setVisible(list);
    if (m_grid)
        m_grid->setVisible(grid);
}

} // namespace quorvel
