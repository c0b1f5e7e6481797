/*
 * Shows an assignment's pages as a row of tabs over one page view and lets the user add, name,
 * edit, tick off and remove pages. State runs one way: m_entry and m_selected decide what is
 * shown, and refresh derives the tabs, the page view, the edit button and the menu from them.
 * Edits leave through the assignment changes model, and the view catches up through setEntry or,
 * after adding and removing, by fetching the stored entry itself. The page view is replaced
 * whenever the page or the assignment changes, and is told to save before it goes.
 */
#include "Quorvel/AssignmentViews/Detail/AssignmentPageEditor.h"

#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Components/MarkdownPageView.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"

#include "core/Unicode.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_assignmentpageeditor {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentPage;
using kelvast::tasks::PageKind;

/// The popover's own margin lies 4 inside its drawn body; this makes 16.
constexpr int namingInset = 12;
constexpr double badgeGap = 6;
constexpr double dotSide = 5;

// layoutTabs and paintEvent must both take the font from here. The weight depends on the tab being
// current, so a title measured in the other weight would not fit its rectangle.
QFont tabTitleFont(bool current)
{
    return Font::text(13, current ? Font::Weight::semibold : Font::Weight::regular);
}

QFont tabBadgeFont()
{
    // Digits of equal width: the figures face.
    return Font::figures(11, Font::Weight::semibold);
}

/// "Seite „…“ ändern": the name of a text change of the page.
QString changeName(const QString& title)
{
    return QStringLiteral("Seite „") + title + QStringLiteral("“ ändern");
}

/// Writes the page's text into that assignment, whatever the view shows by
/// the time the change runs.
void savePageText(AssignmentChangesModel* changes, const QUuid& assignment, const QUuid& page, const QString& title,
                  const QString& text)
{
    if (!changes)
        return;
    // Page and text are copied into the change, and the time stamp is taken when the change runs,
    // in UTC.
    changes->changeAssignment(assignment, changeName(title), [page, text](Assignment& a, const QString&) {
        a.setPageText(page, text, QDateTime::currentDateTimeUtc());
    });
}

/// The first line of the kind's prompt: what an empty page invites to write.
QString invitationLine(PageKind kind)
{
    return kelvast::tasks::prompt(kind).section(QLatin1Char('\n'), 0, 0);
}

/// A new page's starting text: the prompt where it is a skeleton of several
/// lines (the outline), else nothing.
QString startingText(PageKind kind)
{
    const QString prompt = kelvast::tasks::prompt(kind);
    // A prompt of one line gives an empty text, and that line then serves as the invitation on the
    // empty page. A prompt of several lines becomes the text itself. The user's own pages start
    // empty in either case.
    return kind != PageKind::custom && prompt.contains(QLatin1Char('\n')) ? prompt : QString();
}

/// The hairline under the tab row, across the whole width.
class DocumentHairline : public QWidget {
public:
    explicit DocumentHairline(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::hairline());
    }
};

} // namespace detail_assignmentpageeditor

using namespace detail_assignmentpageeditor;

// ---- the tab row ---------------------------------------------------------------

PageTabRow::PageTabRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageTabs"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_slide = new QVariantAnimation(this);
    // The slide only moves m_underline; paintEvent draws the line wherever that rectangle is at
    // the moment.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_underline = value.toRectF();
        update();
    });
}

void PageTabRow::setTabs(const QList<Tab>& tabs, bool animated)
{
    // This is where the line is painted now, possibly halfway through a slide, so a new slide
    // starts from the visible position without a jump.
    const QRectF from = m_underline;
    const bool changed = tabs != m_tabs;
    m_tabs = tabs;
    layoutTabs();
    const QRectF to = currentLine();
    // A slide needs two real places. On the first call m_underline is still empty, and without a
    // current tab the target is empty; in both cases the line is set directly.
    if (animated && !from.isEmpty() && !to.isEmpty() && from != to) {
        Motion::run(*m_slide, Motion::pick(Motion::quick), from, to);
    } else if (m_slide->state() != QAbstractAnimation::Running || to.isEmpty()) {
        m_slide->stop();
        m_underline = to;
    } else {
        // A slide under way goes on to wherever the line belongs now.
        m_slide->setEndValue(to);
    }
    // A new size and the notice to accessibility are due only when the tabs differ. The repaint
    // below happens regardless.
    if (changed) {
        updateGeometry();
        paintedElementsChanged(this);
    }
    update();
}

// Places the tabs from left to right and fills m_rects in step with m_tabs; other methods use one
// index for both lists, so m_tabs must not change without a new layout.
void PageTabRow::layoutTabs()
{
    m_rects.clear();
    double x = 0;
    for (const Tab& tab : std::as_const(m_tabs)) {
        // A badge takes precedence over the dot, as in paintEvent. A title 40.3 wide with a dot
        // needs 40.3 + 6 + 5 = 51.3 and gets 52.
        double width = QFontMetricsF(tabTitleFont(tab.current)).horizontalAdvance(tab.title);
        if (!tab.badge.isEmpty())
            width += badgeGap + QFontMetricsF(tabBadgeFont()).horizontalAdvance(tab.badge);
        else if (tab.dot)
            width += badgeGap + dotSide;
        width = std::ceil(width);
        m_rects.append(QRectF(x, 0, width, tabHeight));
        x += width + tabSpacing;
    }
}

// The line fills the bottom 2 units below the current tab, at that tab's full width including
// badge or dot. Without a current tab the result is empty, which setTabs and paintEvent take as no
// line.
QRectF PageTabRow::currentLine() const
{
    for (qsizetype i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].current)
            return QRectF(m_rects[i].left(), tabHeight - 2, m_rects[i].width(), 2);
    return {};
}

QRectF PageTabRow::tabRect(qsizetype index) const
{
    return index >= 0 && index < m_rects.size() ? m_rects[index] : QRectF();
}

QColor PageTabRow::badgeColour(const Tab& tab)
{
    return tab.allDone ? Palette::ink() : Palette::inkMuted();
}

// Ends at the right edge of the last tab, so the spacing added after it in layoutTabs does not
// count. No tabs give a width of 0.
QSize PageTabRow::sizeHint() const
{
    const double width = m_rects.isEmpty() ? 0 : m_rects.last().right();
    return {int(std::ceil(width)), int(tabHeight)};
}

// Gives -1 for a point in the gap between two tabs; callers must test for it before they index
// m_tabs.
qsizetype PageTabRow::tabAt(const QPointF& point) const
{
    for (qsizetype i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].contains(point))
            return i;
    return -1;
}

void PageTabRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        const Tab& tab = m_tabs[i];
        const QRectF& rect = m_rects[i];
        const QFont font = tabTitleFont(tab.current);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(tab.current ? Palette::ink() : Palette::inkMuted());
        // The middle leaves out the 2 units of the underline. Adding half of ascent minus descent
        // centres the text on it: with a middle of 20, ascent 12 and descent 4, the baseline is 24
        // and the text spans 12 to 28.
        const double middle = (tabHeight - 2) / 2;
        const double titleWidth = metrics.horizontalAdvance(tab.title);
        painter.drawText(QPointF(rect.left(), middle + (metrics.ascent() - metrics.descent()) / 2), tab.title);
        const double after = rect.left() + titleWidth + badgeGap;
        if (!tab.badge.isEmpty()) {
            const QFont figures = tabBadgeFont();
            const QFontMetricsF badge(figures);
            painter.setFont(figures);
            painter.setPen(badgeColour(tab));
            painter.drawText(QPointF(after, middle + (badge.ascent() - badge.descent()) / 2), tab.badge);
        } else if (tab.dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::hairline());
            painter.drawEllipse(QRectF(after, middle - dotSide / 2, dotSide, dotSide));
        }
        if (hasFocus() && tab.current) {
            painter.setPen(QPen(Palette::withOpacity(Palette::accent(), 0.5), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(rect.adjusted(-4, 4, 4, -6), 4, 4);
        }
    }
    if (!m_underline.isEmpty())
        painter.fillRect(m_underline, Palette::ink());
}

void PageTabRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const qsizetype index = tabAt(event->position());
    if (index >= 0)
        emit chosen(m_tabs[index].id);
}

// Gives no menu for an index out of range, including the -1 of tabAt, or for a page that may not
// be removed. The caller owns the menu.
std::unique_ptr<QMenu> PageTabRow::makeContextMenu(qsizetype index)
{
    if (index < 0 || index >= m_tabs.size() || !m_tabs[index].removable)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    // The action keeps the id instead of the index, since setTabs may reorder or replace the tabs
    // while the menu is open.
    const QUuid id = m_tabs[index].id;
    QAction* remove = menu->addAction(QStringLiteral("Seite „") + m_tabs[index].title + QStringLiteral("“ entfernen"));
    connect(remove, &QAction::triggered, this, [this, id] { emit removeRequested(id); });
    return menu;
}

void PageTabRow::contextMenuEvent(QContextMenuEvent* event)
{
    // A mouse click means the tab under the pointer. A request from the keyboard has no useful
    // position, so it means the current tab.
    const qsizetype index = event->reason() == QContextMenuEvent::Mouse ? tabAt(event->pos()) : [this] {
        for (qsizetype i = 0; i < m_tabs.size(); ++i)
            if (m_tabs[i].current)
                return i;
        return qsizetype(-1);
    }();
    if (std::unique_ptr<QMenu> menu = makeContextMenu(index))
        menu->exec(event->globalPos());
}

// The elements follow the order of m_tabs, so the index handed to pressAccessibleElement names the
// same tab.
QList<PaintedElement> PageTabRow::accessibleElements() const
{
    QList<PaintedElement> elements;
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        PaintedElement element;
        element.name = QStringLiteral("Seite ") + m_tabs[i].title;
        element.role = QAccessible::PageTab;
        element.rect = m_rects[i];
        element.selected = m_tabs[i].current;
        element.pressable = true;
        elements.append(element);
    }
    return elements;
}

void PageTabRow::pressAccessibleElement(qsizetype index)
{
    if (index >= 0 && index < m_tabs.size())
        emit chosen(m_tabs[index].id);
}

// ---- the add button ------------------------------------------------------------

AddPageButton::AddPageButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("addPage"));
    setText(QStringLiteral("Seite"));
    setToolTip(QStringLiteral("Seite hinzufügen"));
    setAccessibleName(QStringLiteral("Seite hinzufügen"));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setFont(Font::text(12, Font::Weight::semibold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AddPageButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Matches paintEvent: a symbol 12 wide centred at x = 6, a gap of 4, then the text from x =
    // 16. A change to one of the two needs the same change in the other.
    return {int(std::ceil(12 + 4 + metrics.horizontalAdvance(text()))),
            int(std::ceil(std::max(16.0, metrics.height())))};
}

void AddPageButton::paintEvent(QPaintEvent*)
{
    // The symbol and the text in the accent colour; no frame, no indicator.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double opacity = !isEnabled() ? 0.4 : isDown() ? 0.6 : 1.0;
    painter.setOpacity(opacity);
    const QFontMetricsF metrics(font());
    const double middle = height() / 2.0;
    Symbols::paintAt(painter, QPointF(6, middle), 12, QStringLiteral("plus"), Palette::accent());
    painter.setFont(font());
    painter.setPen(Palette::accent());
    painter.drawText(QPointF(16, middle + (metrics.ascent() - metrics.descent()) / 2), text());
    // The focus ring is drawn at full opacity, even while the button is pressed and its content
    // faded.
    if (hasFocus()) {
        painter.setOpacity(1);
        painter.setPen(QPen(Palette::withOpacity(Palette::accent(), 0.5), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

// ---- the view ------------------------------------------------------------------

AssignmentDocumentView::AssignmentDocumentView(const ContentPlanFaces& faces, const AssignmentEntry& entry,
                                               QWidget* parent, int saveDelay)
    : QWidget(parent), m_model(faces), m_entry(entry), m_saveDelay(saveDelay)
{
    setObjectName(QStringLiteral("assignmentDocument"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tab row: the tabs, room, "Bearbeiten" and the add menu, on one
    // bottom line.
    auto* tabBar = new QWidget(this);
    tabBar->setObjectName(QStringLiteral("pageTabBar"));
    auto* row = new QHBoxLayout(tabBar);
    row->setContentsMargins(20, 6, 20, 0);
    row->setSpacing(18);
    m_tabs = new PageTabRow(tabBar);
    row->addWidget(m_tabs, 0, Qt::AlignBottom);
    row->addStretch(1);
    // The button sits in a box of its own whose bottom margin of 12 lifts it above the lower edge
    // of the row. refresh hides the box, so the margin goes with the button.
    auto* editBox = new QWidget(tabBar);
    auto* editLayout = new QVBoxLayout(editBox);
    editLayout->setContentsMargins(0, 0, 0, 12);
    m_edit = new LinkButton(QStringLiteral("Bearbeiten"), false, editBox);
    m_edit->setObjectName(QStringLiteral("pageEdit"));
    editLayout->addWidget(m_edit);
    row->addWidget(editBox, 0, Qt::AlignBottom);
    auto* addBox = new QWidget(tabBar);
    auto* addLayout = new QVBoxLayout(addBox);
    addLayout->setContentsMargins(0, 0, 0, 12);
    m_add = new AddPageButton(addBox);
    m_menu = new QMenu(m_add);
    m_menu->setObjectName(QStringLiteral("addPageMenu"));
    m_add->setMenu(m_menu);
    // The standard kinds in menu order, a divider, then a page of the
    // user's own; the items' states follow the assignment.
    for (const PageKind kind : kelvast::tasks::addablePageKinds) {
        // The user's own kind needs a name first, so it gets the separate item below, which opens
        // the naming popover.
        if (kind == PageKind::custom)
            continue;
        QAction* item = m_menu->addAction(kelvast::tasks::label(kind));
        // rebuildMenu reads the kind back from here. The item for a page of the user's own carries
        // no data and is thereby left alone.
        item->setData(int(kind));
        connect(item, &QAction::triggered, this, [this, kind] { addPage(kind); });
    }
    m_menu->addSeparator();
    QAction* named = m_menu->addAction(QStringLiteral("Eigene Seite …"));
    connect(named, &QAction::triggered, this, &AssignmentDocumentView::openNaming);
    addLayout->addWidget(m_add);
    row->addWidget(addBox, 0, Qt::AlignBottom);
    // An explicit minimum takes the place of the one the layout would derive from its content, so
    // a long row of tabs does not force the whole view to be that wide.
    tabBar->setMinimumWidth(20 + 8 + 20);
    column->addWidget(tabBar);

    column->addWidget(new DocumentHairline(this));

    // The page area; the page view brings its own padding of 20.
    m_areaBox = new QWidget(this);
    m_areaBox->setObjectName(QStringLiteral("pageArea"));
    m_areaBox->setMinimumHeight(120);
    m_area = new QVBoxLayout(m_areaBox);
    m_area->setContentsMargins(0, 0, 0, 0);
    m_area->setSpacing(0);
    m_area->setAlignment(Qt::AlignTop);
    column->addWidget(m_areaBox);

    connect(m_tabs, &PageTabRow::chosen, this, &AssignmentDocumentView::select);
    connect(m_tabs, &PageTabRow::removeRequested, this, &AssignmentDocumentView::removePage);
    connect(m_edit, &QAbstractButton::clicked, this, &AssignmentDocumentView::startEditing);
    // Comes last because refresh reaches the tabs, the page area, the edit button and the menu,
    // which must exist by then.
    refresh();
}

AssignmentDocumentView::~AssignmentDocumentView()
{
    // Typing within the pause goes into the page it was typed for, while
    // the page view still exists.
    if (m_page)
        m_page->saveNow();
}

// Gives the chosen page, or the first one if nothing is chosen or the chosen id is no longer among
// the pages. None only when the assignment has no pages.
std::optional<kelvast::tasks::AssignmentPage> AssignmentDocumentView::currentPage() const
{
    const QList<AssignmentPage> pages = m_entry.assignment.allPages();
    if (pages.isEmpty())
        return std::nullopt;
    if (m_selected)
        for (const AssignmentPage& page : pages)
            if (page.id == *m_selected)
                return page;
    return pages.first();
}

bool AssignmentDocumentView::isEditing() const
{
    return m_page && m_page->isEditing();
}

// A different assignment starts over with its first page. A newer value of the same one keeps the
// choice, and refresh passes the new text to the page view already there.
void AssignmentDocumentView::setEntry(const AssignmentEntry& entry)
{
    if (entry.id() != m_entry.id()) {
        // Another assignment: what was typed for the last one goes there
        // first, then the new one shows its first page.
        if (m_page)
            m_page->saveNow();
        m_entry = entry;
        const QList<AssignmentPage> pages = m_entry.assignment.allPages();
        m_selected = pages.isEmpty() ? std::nullopt : std::optional<QUuid>(pages.first().id);
        showPage(std::nullopt);
        refresh();
        return;
    }
    if (entry == m_entry)
        return;
    m_entry = entry;
    refresh();
}

// Only replaces the value; the caller has to refresh. A later setEntry with the same value returns
// early and would not make up for it. An entry of another assignment is ignored, so a late answer
// cannot replace what is shown now.
void AssignmentDocumentView::adopt(const AssignmentEntry& entry)
{
    // The service's newer value of the same assignment; the page hands in
    // the same one soon after.
    if (entry.id() == m_entry.id() && !(entry == m_entry))
        m_entry = entry;
}

void AssignmentDocumentView::setRequestedPage(std::optional<PageKind> kind)
{
    // The same kind asked for twice in a row is served once; a second jump to it needs another
    // value, such as none, in between.
    if (kind == m_requested)
        return;
    m_requested = kind;
    if (!kind || !isVisible())
        return;
    const std::optional<AssignmentPage> page = m_entry.assignment.page(*kind, std::nullopt);
    if (!page)
        return;
    choose(page->id, true);
    emit requestServed();
}

void AssignmentDocumentView::select(const QUuid& id)
{
    choose(id, false);
}

void AssignmentDocumentView::choose(const std::optional<QUuid>& id, bool animated)
{
    // Choosing the page already chosen does nothing, so the editor stays open. Callers that also
    // changed m_entry must therefore call refresh themselves.
    if (id == m_selected)
        return;
    m_selected = id;
    // A new choice leaves the editor; typing not yet saved goes into the
    // page it was typed for.
    showPage(std::nullopt);
    refresh(animated);
}

void AssignmentDocumentView::startEditing()
{
    if (m_page)
        m_page->beginEditing();
}

void AssignmentDocumentView::addPage(PageKind kind, const std::optional<QString>& title)
{
    // The stored assignment is changed first, and the view follows in the continuation. The id is
    // fixed now, as the view may show another assignment by then.
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    if (!changes)
        return;
    const QString text = startingText(kind);
    const QUuid id = m_entry.id();
    const ContentPlanFacesPointer model = m_model;
    QPointer<AssignmentDocumentView> self(this);
    changes
        ->changeAssignment(id, QStringLiteral("Seite hinzufügen"),
                           [kind, title, text](Assignment& a, const QString& me) {
                               // A named page that exists already keeps its text.
                               if (kind == PageKind::custom && title && a.page(kind, title))
                                   return;
                               a.writePage(kind, title, text, false, me, QDateTime::currentDateTimeUtc());
                           })
        .then(m_model.object(), [self, model, id, kind, title](bool) {
            // Model and view may both be gone when the change has finished, so neither is used
            // before this test.
            if (!model || !self)
                return;
            const std::optional<AssignmentEntry> fresh = model.assignments()->entry(id);
            if (!fresh)
                return;
            const std::optional<AssignmentPage> page = fresh->assignment.page(kind, title);
            if (!page)
                return;
            // Adopting has to come before choosing: choose refreshes from m_entry, and while that
            // lacks the new page, currentPage would fall back to the first one.
            self->adopt(*fresh);
            self->choose(page->id, false);
            // Needed when the page was already the chosen one, for then choose returns without
            // showing the adopted value.
            self->refresh();
            // An empty page opens ready for typing. One that starts with a skeleton is shown as a
            // page first.
            if (page->body.isEmpty())
                self->startEditing();
        });
}

// One popover at a time; a second call while it is open does nothing.
void AssignmentDocumentView::openNaming()
{
    if (m_naming)
        return;
    m_naming = new Popover(m_add);
    m_naming->setObjectName(QStringLiteral("namingPopover"));
    auto* inset = new QWidget(m_naming);
    auto* column = new QVBoxLayout(inset);
    column->setContentsMargins(namingInset, namingInset, namingInset, namingInset);
    column->setSpacing(10);
    column->addWidget(makeLabel(QStringLiteral("Wie heißt die Seite?"), Font::text(13, Font::Weight::semibold),
                                Palette::inkMuted(), inset));
    // Starts with what was typed last time: closing the popover without creating a page keeps
    // m_newTitle, and only createNamedPage clears it.
    m_nameField = new QLineEdit(m_newTitle, inset);
    m_nameField->setObjectName(QStringLiteral("pageName"));
    m_nameField->setFont(Font::text(13));
    m_nameField->setFixedWidth(nameFieldWidth);
    m_nameField->setPlaceholderText(QStringLiteral("z. B. Gäste"));
    m_nameField->setAccessibleName(QStringLiteral("Wie heißt die Seite?"));
    column->addWidget(m_nameField);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_create = new PrimaryButton(QStringLiteral("Anlegen"), inset);
    m_create->setObjectName(QStringLiteral("createPage"));
    actions->addWidget(m_create);
    column->addLayout(actions);
    m_naming->contentLayout()->addWidget(inset);

    connect(m_nameField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_newTitle = text;
        updateCreateButton();
    });
    // Return in the field is the default action; the button is the same.
    connect(m_nameField, &QLineEdit::returnPressed, this, &AssignmentDocumentView::createNamedPage);
    connect(m_create, &QAbstractButton::clicked, this, &AssignmentDocumentView::createNamedPage);
    // Clearing the pointer is what allows openNaming to open the popover again.
    connect(m_naming, &Popover::closed, this, [this] { m_naming = nullptr; });
    updateCreateButton();
    m_naming->present();
    m_nameField->setFocus();
}

// Uses the same trimming as createNamedPage, so the button is enabled exactly when that method
// would go on.
void AssignmentDocumentView::updateCreateButton()
{
    if (m_create)
        m_create->setEnabled(!kelvast::unicode::trimmedSpaces(m_newTitle).isEmpty());
}

void AssignmentDocumentView::createNamedPage()
{
    // The name is taken before m_newTitle is cleared. The test for an empty one is needed although
    // the button is disabled then, because Return in the field calls this method directly.
    const QString name = kelvast::unicode::trimmedSpaces(m_newTitle);
    if (name.isEmpty())
        return;
    m_newTitle.clear();
    if (m_naming) {
        // m_newTitle is already empty, so the field is cleared without a signal that would only
        // set the title again and update a button about to go.
        const QSignalBlocker quiet(m_nameField.data());
        if (m_nameField)
            m_nameField->clear();
        m_naming->finish();
    }
    // A page of the user's own with that name exists already: it is shown,
    // and its text stays as it is.
    if (const std::optional<AssignmentPage> existing = m_entry.assignment.page(PageKind::custom, name)) {
        select(existing->id);
        return;
    }
    addPage(PageKind::custom, name);
}

void AssignmentDocumentView::removePage(const QUuid& pageID)
{
    AssignmentChangesModel* changes = m_model.assignmentChanges();
    if (!changes)
        return;
    const QUuid id = m_entry.id();
    const ContentPlanFacesPointer model = m_model;
    QPointer<AssignmentDocumentView> self(this);
    changes
        ->changeAssignment(id, QStringLiteral("Seite entfernen"),
                           [pageID](Assignment& a, const QString&) { a.removePage(pageID); })
        .then(m_model.object(), [self, model, id](bool) {
            if (!model || !self)
                return;
            // The stored entry decides what is shown next. If the assignment itself is gone, the
            // choice is dropped; otherwise the first remaining page is chosen.
            const std::optional<AssignmentEntry> fresh = model.assignments()->entry(id);
            if (!fresh) {
                self->choose(std::nullopt, false);
                return;
            }
            self->adopt(*fresh);
            const QList<AssignmentPage> pages = fresh->assignment.allPages();
            self->choose(pages.isEmpty() ? std::nullopt : std::optional<QUuid>(pages.first().id), false);
            // Needed when the first page was already chosen: choose then does nothing, and the
            // removed tab would stay in the row.
            self->refresh();
        });
}

// Ticks or unticks the task at that line of the current page's text. If the text comes back
// unaltered, nothing is written and no undo step arises.
void AssignmentDocumentView::toggle(qint64 line)
{
    const std::optional<AssignmentPage> page = currentPage();
    if (!page)
        return;
    const QString toggled = kelvast::tasks::MarkdownBlocks::toggleTask(page->body, line);
    if (toggled != page->body)
        savePageText(m_model.assignmentChanges(), m_entry.id(), page->id, page->title, toggled);
}

// Brings the page view in line with the given page in one of three ways: none drops the view, the
// same page of the same assignment only gets its text, and another page gets a new view.
void AssignmentDocumentView::showPage(const std::optional<AssignmentPage>& page)
{
    // Both ids are compared, because the save target is fixed when a page view is made; a view
    // kept for another page or assignment would write to the old one.
    if (m_page && (!page || page->id != m_pageID || m_entry.id() != m_pageAssignment)) {
        // Saved now into the page it was typed for, then let go.
        m_page->saveNow();
        m_area->removeWidget(m_page);
        // The widget lives on until the event loop deletes it. Taken out of the layout but still
        // visible, it would be painted over its successor until then.
        m_page->hide();
        m_page->deleteLater();
        m_page = nullptr;
    }
    if (!page) {
        m_pageID = QUuid();
        return;
    }
    if (m_page) {
        m_page->setText(page->body);
        return;
    }
    MarkdownPageView::Page shown;
    shown.text = page->body;
    shown.prompt = invitationLine(page->kind);
    shown.title = page->title;
    shown.hint = QStringLiteral("Markdown: # Überschrift, - Liste, - [ ] Checkliste");
    shown.minHeight = editorMinHeight;
    // The tab row already has the edit button and this view paints the surface, so the page view
    // brings neither an edit row nor a card.
    shown.editRow = false;
    shown.card = false;
    shown.placeholderEditsText = true;
    // The save and its target are fixed now: a save that runs after the view
    // moved on still writes into this assignment's page.
    shown.save = [model = m_model, assignment = m_entry.id(), id = page->id, title = page->title](const QString& text) {
        savePageText(model.assignmentChanges(), assignment, id, title, text);
    };
    shown.onToggle = [this](qint64 line) { toggle(line); };
    m_page = new MarkdownPageView(std::move(shown), m_areaBox, m_saveDelay);
    m_page->setObjectName(QStringLiteral("documentPage"));
    m_pageAssignment = m_entry.id();
    m_pageID = page->id;
    // Entering or leaving the editor does not change the entry, yet the edit button depends on it,
    // so refresh has to run.
    connect(m_page, &MarkdownPageView::editingChanged, this, [this] { refresh(); });
    m_area->addWidget(m_page);
    // Shown with the view at once, not on the next turn of the event loop.
    m_page->show();
}

// Derives everything shown from m_entry and m_selected, and can be called again at any time. It
// has to run after a change to either.
void AssignmentDocumentView::refresh(bool animated)
{
    const QList<AssignmentPage> pages = m_entry.assignment.allPages();
    const std::optional<AssignmentPage> current = currentPage();
    QList<PageTabRow::Tab> tabs;
    for (const AssignmentPage& page : pages) {
        PageTabRow::Tab tab;
        tab.id = page.id;
        tab.title = page.title;
        tab.current = current && current->id == page.id;
        const kelvast::tasks::MarkdownBlocks::TaskCounts counts = page.taskCounts();
        // Without this test a page with no tasks would count as all done, since 0 equals 0. Two of
        // five tasks done give the badge 2/5 in the muted colour, five of five give 5/5 in the
        // full one.
        if (counts.total > 0) {
            tab.badge = QString::number(counts.done) + QLatin1Char('/') + QString::number(counts.total);
            tab.allDone = counts.done == counts.total;
        } else {
            // The dot marks an empty page that is not open; the current tab goes without it.
            tab.dot = page.body.isEmpty() && !tab.current;
        }
        tab.removable = !kelvast::tasks::isBuiltIn(page.kind);
        tabs.append(tab);
    }
    m_tabs->setTabs(tabs, animated);
    showPage(current);
    m_areaBox->setVisible(current.has_value());
    // Comes after showPage, so isEditing speaks of the page view now in place. An empty page needs
    // no button, as its placeholder opens the editor.
    m_edit->parentWidget()->setVisible(current && !isEditing() && !current->body.isEmpty());
    rebuildMenu();
}

// Runs with each refresh, so a kind becomes available again once its page has been removed.
void AssignmentDocumentView::rebuildMenu()
{
    // A kind the assignment has a page of already is not offered again.
    for (QAction* item : m_menu->actions())
        if (!item->isSeparator() && item->data().isValid())
            item->setEnabled(!m_entry.assignment.page(PageKind(item->data().toInt()), std::nullopt).has_value());
}

void AssignmentDocumentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(surface, Palette::well());
}

void AssignmentDocumentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. The user's page stays in that case.
    if (event->spontaneous())
        return;
    // Each time the view comes on screen it shows the first page.
    const QList<AssignmentPage> pages = m_entry.assignment.allPages();
    choose(pages.isEmpty() ? std::nullopt : std::optional<QUuid>(pages.first().id), false);
}

} // namespace quorvel
