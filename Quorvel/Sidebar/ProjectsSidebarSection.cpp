/*
 * Builds the projects block of the sidebar and the widget that stands in for its header row.
 * `rows()` reads the stored fold set, lets `visibleRows()` cut the project outline down to what
 * shows, and tags the items with project ids that `projectOf()` later reads back. `toggle()`
 * changes that set and writes it to the view choices, so the next `rows()` call sees the change.
 * Drops run from mime data to texts to library paths to the changes model. The header widget holds
 * no open state; it asks a callback when it paints and reports presses through `onToggle`.
 */
#include "Quorvel/Sidebar/ProjectsSidebarSection.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Sidebar/ManualCollectionRows.h"
#include "Quorvel/WindowState/ViewChoices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRectF>
#include <QToolButton>

#include <algorithm>

namespace quorvel {

namespace detail_projectssidebarsection {

/// The canonical text of a UUID without braces ("8-4-4-4-12" hexadecimal).
constexpr qsizetype uuidTextLength = 36;

} // namespace detail_projectssidebarsection

namespace ProjectsSidebarSection {

QSet<QUuid> parseCollapsed(const QString& text)
{
    QSet<QUuid> ids;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Only the plain 36-character form counts; braces, spaces or other
        // texts are no id of ours.
        if (piece.size() != detail_projectssidebarsection::uuidTextLength)
            continue;
        // `fromString` gives the null id for malformed text, so a damaged piece of the right
        // length is dropped here and the rest of the setting still counts.
        const QUuid id = QUuid::fromString(piece);
        if (!id.isNull())
            ids.insert(id);
    }
    return ids;
}

QString collapsedText(const QSet<QUuid>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const QUuid& id : ids)
        texts.append(id.toString(QUuid::WithoutBraces).toUpper());
    // A `QSet` has no fixed iteration order; sorting makes equal sets give equal text.
    std::sort(texts.begin(), texts.end());
    return texts.join(QLatin1Char(','));
}

QSet<QUuid> collapsedIDs()
{
    return parseCollapsed(ViewChoices::projectsCollapsed());
}

// Walks the outline once and remembers the depth of the folded project whose subtree is being
// skipped. With A(0), B(1), C(2), D(1), E(0) and B folded, C is skipped because 2 > 1, D ends the
// skipping because 1 is not deeper than 1, and A, B, D, E remain.
QList<VisibleRow> visibleRows(const kelvast::CampaignProjectList& list, const QSet<QUuid>& collapsed)
{
    const QList<std::pair<kelvast::CampaignProject, int>> outline = list.outline();
    QList<VisibleRow> shown;
    bool hiding = false;
    int hidingDepth = 0;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        const auto& [project, depth] = outline[i];
        // A folded project inside a skipped subtree is passed over too, but its id stays in the
        // set, so it is still folded when the outer one opens again.
        if (hiding && depth > hidingDepth)
            continue;
        hiding = false;
        // The outline lists every live child right after its parent, one
        // level deeper: a project has live subprojects exactly when the next
        // entry lies deeper.
        const bool hasChildren = i + 1 < outline.size() && outline[i + 1].second > depth;
        const bool folded = collapsed.contains(project.id);
        VisibleRow row{project, depth, std::nullopt};
        if (hasChildren)
            row.expansion = !folded;
        shown.append(std::move(row));
        // A folded id without children does no harm: the next entry is not deeper, so the skipping
        // ends at once.
        if (folded) {
            hiding = true;
            hidingDepth = depth;
        }
    }
    return shown;
}

QSet<QUuid> toggle(const QUuid& project, const QSet<QUuid>& collapsed)
{
    QSet<QUuid> changed = collapsed;
    // `remove` returns false when the id was absent, which means the project was unfolded and must
    // now be folded.
    if (!changed.remove(project))
        changed.insert(project);
    ViewChoices::setProjectsCollapsed(collapsedText(changed));
    return changed;
}

bool isOpen()
{
    return ViewChoices::projectsOpen();
}

void setOpen(bool open)
{
    ViewChoices::setProjectsOpen(open);
}

void promptNewProject(const SidebarPointer& model)
{
    model.prompts().setProjectPrompt(ProjectPrompt::create(std::nullopt));
}

QList<SidebarRow> rows(const SidebarPointer& model)
{
    SidebarRow block;
    block.kind = SidebarRow::Kind::block;
    block.title = title;
    block.groupID = blockID;
    const QList<VisibleRow> visible = visibleRows(model.rows().projectList(), collapsedIDs());
    // Folding cannot empty this list, since the first outline entry is shown whatever the set
    // holds. Empty therefore means that there is no project to show.
    if (visible.isEmpty()) {
        SidebarRow create;
        create.kind = SidebarRow::Kind::action;
        create.title = createTitle;
        create.symbol = QStringLiteral("plus");
        create.groupID = blockID;
        block.children.append(std::move(create));
        return {block};
    }
    block.children.reserve(visible.size());
    for (const VisibleRow& shown : visible) {
        SidebarRow row;
        row.kind = SidebarRow::Kind::item;
        row.title = shown.project.name;
        row.symbol = symbol;
        row.tag = SidebarSelection::project(shown.project.id);
        row.groupID = blockID;
        row.depth = shown.depth;
        row.expansion = shown.expansion;
        block.children.append(std::move(row));
    }
    return {block};
}

std::optional<QUuid> projectOf(const SidebarRow& row)
{
    if (row.kind != SidebarRow::Kind::item || !row.tag || row.tag->which != SidebarSelection::Case::project)
        return std::nullopt;
    return row.tag->id;
}

bool isHeader(const SidebarRow& row)
{
    // The block's items and its button carry the same group, so the kind has to be tested as well.
    return row.kind == SidebarRow::Kind::block && row.groupID == blockID;
}

bool isCreateButton(const SidebarRow& row)
{
    return row.kind == SidebarRow::Kind::action && row.groupID == blockID;
}

int count(const SidebarPointer& model, const QUuid& project)
{
    const std::optional<kelvast::CampaignProject> found = model.rows().projectList().project(project);
    return found ? int(found->items().size()) : 0;
}

QStringList droppedPaths(const SidebarPointer& model, const QStringList& texts)
{
    return model.lists().droppedPaths(texts);
}

QStringList droppedPaths(const SidebarPointer& model, const QMimeData& data)
{
    return droppedPaths(model, ManualCollectionRows::droppedTexts(data));
}

bool acceptDrop(const SidebarPointer& model, const QStringList& texts, const QUuid& project)
{
    const QStringList paths = droppedPaths(model, texts);
    if (paths.isEmpty())
        return false;
    // As with the manual collections, the result tells whether library paths were named, not
    // whether a changes model took them.
    if (ProjectChangesModel* changes = model.projectChanges())
        changes->addToProject(paths, project);
    return true;
}

bool acceptDrop(const SidebarPointer& model, const QMimeData& data, const QUuid& project)
{
    return acceptDrop(model, ManualCollectionRows::droppedTexts(data), project);
}

QString chevronName(bool expanded)
{
    return expanded ? QStringLiteral("Unterprojekte zuklappen") : QStringLiteral("Unterprojekte aufklappen");
}

QRectF chevronRect(double labelLeft, double rowTop, double rowHeight, int depth)
{
    constexpr double width = 14;
    constexpr double height = 20;
    // With `labelLeft` 26, depth 1 and a row 28 high at 0, the box starts at 26 + 16 − 15 = 27 and
    // 4 points down. It ends at 41, one point before the icon of that depth at 42.
    return {labelLeft + depth * indentPerLevel - 15, rowTop + (rowHeight - height) / 2, width, height};
}

} // namespace ProjectsSidebarSection

// ---- ProjectsSidebarHeader -----------------------------------------------------

ProjectsSidebarHeader::ProjectsSidebarHeader(const SidebarFaces& model, std::function<bool()> isOpen, QWidget* parent)
    : QWidget(parent), m_model(model), m_isOpen(std::move(isOpen)),
      m_title(new QLabel(ProjectsSidebarSection::title, this)), m_plus(new QToolButton(this))
{
    setObjectName(QStringLiteral("ProjectsSidebarHeader"));
    setCursor(Qt::PointingHandCursor);
    m_title->setFont(Font::text(11, Font::Weight::semibold));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, Palette::inkMuted());
    m_title->setPalette(titlePalette);

    m_plus->setObjectName(QStringLiteral("NewProjectButton"));
    m_plus->setIcon(Symbols::icon(QStringLiteral("plus"), Palette::inkMuted(), 12));
    m_plus->setIconSize(QSize(12, 12));
    m_plus->setAutoRaise(true);
    m_plus->setFocusPolicy(Qt::NoFocus);
    // A child widget inherits its parent's cursor, so the button sets its own to stand apart from
    // the clickable header around it.
    m_plus->setCursor(Qt::ArrowCursor);
    m_plus->setToolTip(ProjectsSidebarSection::newProjectTitle);
    m_plus->setAccessibleName(ProjectsSidebarSection::newProjectTitle);
    m_plus->setFixedSize(20, 20);
    connect(m_plus, &QToolButton::clicked, this, [this] {
        if (m_model)
            ProjectsSidebarSection::promptNewProject(m_model);
    });

    auto* layout = new QHBoxLayout(this);
    // The title where the group headers have theirs; the chevron's place
    // (as on a group header) stays free at the right.
    layout->setContentsMargins(18, 0, 18 + 14, 0);
    layout->setSpacing(4);
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(m_plus, 0, Qt::AlignVCenter);
}

QSize ProjectsSidebarHeader::sizeHint() const
{
    return {200, 26};
}

void ProjectsSidebarHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a callback the block counts as open. The state is read at each paint, so whoever
    // changes it has to call `update()`.
    const bool open = !m_isOpen || m_isOpen();
    const double right = width() - 18;
    Symbols::paint(painter, QRectF(right - 10, height() / 2.0 - 5, 10, 10),
                   open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), Palette::inkMuted());
}

void ProjectsSidebarHeader::mousePressEvent(QMouseEvent* event)
{
    // The tool button keeps left presses for itself, while the label lets them through, so a press
    // on the title toggles the block as well.
    if (event->button() == Qt::LeftButton && onToggle) {
        onToggle();
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace quorvel
