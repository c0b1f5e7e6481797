#include "Quorvel/KelvastApp/PendingPages.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/AssignmentBoardView.h"
#include "Quorvel/AssignmentViews/AssignmentCard.h"
#include "Quorvel/AssignmentViews/DraftInboxView.h"
#include "Quorvel/Brand/BrandMenu.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/QuickChip.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "Quorvel/PostEditor/PostEditor.h"
#include "Quorvel/PostViews/PostDrag.h"
#include "Quorvel/PostViews/PostGridView.h"
#include "Quorvel/PostViews/PostMarks.h"
#include "Quorvel/PostViews/PostPageCanvas.h"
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

/// The post editor sheet over a post, closing itself when done.
PostEditor* openPostEditor(AppModel* model, const QUuid& id, QWidget* window)
{
    auto* editor = new PostEditor(model, id, window);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
    return editor;
}

/// Opens the post editor sheet over a row's post on a double click.
class PostRowOpener : public QObject {
public:
    PostRowOpener(QWidget* row, AppModel* model, const QUuid& id) : QObject(row), m_row(row), m_model(model), m_id(id)
    {
        row->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_row && event->type() == QEvent::MouseButtonDblClick && m_model) {
            openPostEditor(m_model, m_id, m_row->window());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_row;
    QPointer<AppModel> m_model;
    QUuid m_id;
};

} // namespace detail_pendingpages

PostPlanPage::PostPlanPage(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // The detail column scrolls the page.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(12);
    // The list or the profile grid of the first active brand.
    auto* modes = new QHBoxLayout;
    modes->setSpacing(8);
    m_listChip = new QuickChip(QStringLiteral("Liste"), true, true, this);
    m_listChip->setObjectName(QStringLiteral("postPlanListMode"));
    m_gridChip = new QuickChip(QStringLiteral("Raster"), false, true, this);
    m_gridChip->setObjectName(QStringLiteral("postPlanGridMode"));
    connect(m_listChip, &QAbstractButton::clicked, this, [this] { setShowsGrid(false); });
    connect(m_gridChip, &QAbstractButton::clicked, this, [this] { setShowsGrid(true); });
    modes->addWidget(m_listChip);
    modes->addWidget(m_gridChip);
    modes->addStretch(1);
    column->addLayout(modes);
    m_hint = makeLabel({}, Font::text(13), Palette::inkMuted(), this);
    m_hint->setObjectName(QStringLiteral("postPlanHint"));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->hide();
    column->addWidget(m_hint);
    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("postPlanList"));
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    column->addWidget(m_list);
    m_gridBox = new QVBoxLayout;
    m_gridBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_gridBox);
    column->addStretch();
    if (model) {
        connect(&model->assignments(), &AssignmentService::entriesChanged, this, &PostPlanPage::refresh);
        connect(&model->brands(), &BrandService::brandsChanged, this, &PostPlanPage::refreshGrid);
    }
    refresh();
    refreshGrid();
}

std::optional<kelvast::tasks::BrandProfile> PostPlanPage::gridBrand() const
{
    if (!m_model)
        return std::nullopt;
    const QList<kelvast::tasks::BrandProfile> active = m_model->brands().activeBrands();
    if (active.isEmpty())
        return std::nullopt;
    return active.first();
}

void PostPlanPage::setShowsGrid(bool shows)
{
    if (shows && !gridBrand())
        shows = false;
    m_showsGrid = shows;
    m_listChip->setSelected(!shows);
    m_gridChip->setSelected(shows);
    refreshGrid();
}

void PostPlanPage::refreshGrid()
{
    const std::optional<kelvast::tasks::BrandProfile> brand = gridBrand();
    m_gridChip->setEnabled(brand.has_value());
    if (!brand && m_showsGrid) {
        m_showsGrid = false;
        m_listChip->setSelected(true);
        m_gridChip->setSelected(false);
    }
    m_list->setVisible(!m_showsGrid);
    if (!m_showsGrid || !brand) {
        if (m_grid)
            m_grid->hide();
        return;
    }
    if (!m_grid) {
        m_grid = new PostGridView(m_model.data(), *brand, this);
        connect(m_grid, &PostGridView::openPostChanged, this, [this] {
            if (!m_grid->openPost() || !m_model)
                return;
            PostEditor* editor = detail_pendingpages::openPostEditor(m_model, *m_grid->openPost(), window());
            const QPointer<PostGridView> grid = m_grid;
            connect(editor, &QDialog::finished, this, [grid] {
                if (grid)
                    grid->setOpenPost(std::nullopt);
            });
        });
        m_gridBox->addWidget(m_grid);
    } else {
        m_grid->setBrand(*brand);
    }
    m_grid->show();
}

QList<kelvast::tasks::Assignment> PostPlanPage::plannedPosts(const QList<AssignmentEntry>& entries)
{
    QList<kelvast::tasks::Assignment> posts;
    for (const AssignmentEntry& entry : entries) {
        const kelvast::tasks::Assignment& post = entry.assignment;
        if (post.platform == kelvast::tasks::Platform::instagram && !post.postPages.isEmpty() && !post.isDeleted()
            && !post.archived)
            posts.append(post);
    }
    std::stable_sort(posts.begin(), posts.end(), [](const auto& a, const auto& b) {
        if (a.postAt.has_value() != b.postAt.has_value())
            return a.postAt.has_value();
        return a.postAt && *a.postAt < *b.postAt;
    });
    return posts;
}

QList<QWidget*> PostPlanPage::rows() const
{
    QList<QWidget*> found;
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget* row = m_rows->itemAt(i)->widget())
            found.append(row);
    return found;
}

void PostPlanPage::refresh()
{
    const QList<kelvast::tasks::Assignment> posts =
        m_model ? plannedPosts(m_model->assignments().entries()) : QList<kelvast::tasks::Assignment>();
    if (posts == m_shown)
        return;
    m_shown = posts;
    for (QWidget* row : rows())
        delete row;
    for (const kelvast::tasks::Assignment& post : posts) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("postPlanRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(14);
        // The list rows' covers: 64 points wide, previews of 160 pixels.
        auto* cover = new PostCover(m_model.data(), post, 160, row);
        cover->setFixedSize(64, 80);
        auto* badge = new PostKindBadge(post, 10, cover);
        badge->move(cover->width() - badge->width() - 4, 4);
        line->addWidget(cover, 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(4);
        QLabel* title = makeLabel(post.title, Font::text(14, Font::Weight::semibold), Palette::ink(), row);
        title->setObjectName(QStringLiteral("postPlanTitle"));
        title->setTextFormat(Qt::PlainText);
        text->addWidget(title);
        if (post.postAt) {
            const std::optional<kelvast::tasks::BrandProfile> brand = m_model->brands().brand(post.brandID);
            const QTimeZone zone = brand ? brand->timeZone() : kelvast::tasks::BrandProfile().timeZone();
            QLabel* time =
                makeLabel(kelvast::GermanFormat::dayTime(*post.postAt, zone), Font::text(12), Palette::inkMuted(), row);
            time->setObjectName(QStringLiteral("postPlanTime"));
            text->addWidget(time);
        }
        text->addWidget(new PostStatePill(post, false, row), 0, Qt::AlignLeft);
        text->addStretch();
        line->addLayout(text, 1);
        new detail_pendingpages::PostRowOpener(row, m_model.data(), post.id);
        new PostDrag(row, post, [this](const QString& reason) {
            m_hint->setText(reason);
            m_hint->show();
        });
        m_rows->addWidget(row);
    }
}

namespace detail_pendingpages {

/// The count of a media page's recordings as its header shows it.
PageFact recordingsFact(qint64 count, const QString& help = {})
{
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
    refresh(model);

    // The project's actions, read anew each time the menu opens.
    m_more = new PageBarButton(QStringLiteral("Mehr"));
    m_more->setObjectName(QStringLiteral("mehr"));
    m_more->setAccessibleName(QStringLiteral("Mehr"));
    m_more->setToolTip(QStringLiteral("Unterprojekt, Umbenennen, Verschieben, Löschen"));
    m_moreMenu = new BrandMenu(m_more);
    ProjectActions::attach(*m_moreMenu, model, m_project.id);
    QPointer<PageBarButton> button(m_more);
    QPointer<QMenu> menu(m_moreMenu);
    connect(m_more, &QAbstractButton::pressed, m_more, [button, menu] {
        if (!button || !menu)
            return;
        button->setDown(false);
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    pageBarItem(this, QStringLiteral("mehr"), m_more);
}

void ProjectPage::refresh(AppModel* model)
{
    if (model)
        if (const std::optional<kelvast::CampaignProject> live = model->projects().list().project(m_project.id))
            m_project = *live;
    m_header->setTitle(m_project.name);
    const qint64 count = model ? model->projects().list().items(m_project.id, m_includesSubprojects).size()
                               : m_project.items().size();
    m_header->setFacts({detail_pendingpages::recordingsFact(count)});
}

} // namespace quorvel
