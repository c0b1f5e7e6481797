/*
 * Shows a post's pages as a strip and supplies the sheets that split a post, merge another into it
 * or pick an export. In the strip, user actions go to PostEditorSession, whose changed signal runs
 * refresh, while the row delegate reads the post from the session each time it paints. Removing
 * and moving pages set post and selection with the session's signals blocked, then emit changed
 * once. The sheets receive their data and their effect as function objects: the split sheet works
 * on a copy of the post, the other two refill when their source reports a change.
 */
#include "Quorvel/PostEditor/PostEditorPages.h"

#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Components/SidebarSelectionStyle.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/ExportWatch/PostExportsModel.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostViews/PostEditorImages.h"
#include "Quorvel/PostViews/PostPageCanvas.h"

#include "core/GermanFormat.h"
#include "publish/PostToolArguments.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;

namespace detail_posteditorpages {

// Shared by sizeHint and paint of the row delegate, which must lay a row out alike. A preview 80
// wide starts at x = 14 + 16 + 8 = 38 and makes the row 38 + 80 + 14 = 132 wide.
constexpr int rowPadding = 4;
constexpr int rowInset = 14;
constexpr int numberWidth = 16;
constexpr int rowSpacing = 8;

/// A page preview clipped to its small rounded shape with an inner edge.
void paintPreview(QPainter& painter, const QPointF& at, const PostPage& page, kelvast::tasks::PostAspect aspect,
                  const PostEditorImages* images, double slideWidth, bool showsEmptySlots, const QColor& edge,
                  double edgeWidth)
{
    // Both the clip and the edge use this one frame in the caller's coordinates. It has to come
    // from the same page, aspect and slide width that the canvas paints with, or the rounded
    // corners would not sit on the picture.
    const QSizeF size = PostPageCanvas::pageSize(page, aspect, slideWidth);
    const QRectF frame(at, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedShape(frame, 3));
    // The canvas is given no position, so the origin is moved to the preview's corner. The clip
    // path is set before this because it is expressed in the untranslated coordinates.
    painter.translate(at);
    PostPageCanvas::paint(painter, page, aspect, images, slideWidth, showsEmptySlots);
    painter.restore();
    // The edge is drawn in a second save and restore, after the page, so that the page cannot
    // paint over it and neither the clip nor the translation still applies to it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    strokeInside(painter, frame, 3, edge, edgeWidth);
    painter.restore();
}

/// One row of the strip: the page number and the page's preview.
class PageRowDelegate : public QStyledItemDelegate {
public:
    using Lookup = std::function<std::pair<std::optional<PostPage>, kelvast::tasks::PostAspect>(int row)>;
    // The delegate holds a lookup instead of pages, so a row is measured and painted from the post
    // as it is at that moment. The lookup answers with no page for a row the post does not have,
    // and both methods below must cope with that, since the list can briefly hold more rows than
    // the post.
    PageRowDelegate(Lookup lookup, QPointer<PostEditorImages> images, QObject* parent)
        : QStyledItemDelegate(parent), m_lookup(std::move(lookup)), m_images(std::move(images))
    {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto [page, aspect] = m_lookup(index.row());
        if (!page)
            return QStyledItemDelegate::sizeHint(option, index);
        // The size is rounded up with ceil, so that a fractional preview is not cut at the row's
        // right or lower border.
        const QSizeF size = PostPageCanvas::pageSize(*page, aspect, PostEditorPages::previewWidth(*page));
        return QSize(rowInset + numberWidth + rowSpacing + int(std::ceil(size.width())) + rowInset,
                     int(std::ceil(size.height())) + 2 * rowPadding);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto [page, aspect] = m_lookup(index.row());
        if (!page)
            return;
        const QRect row = option.rect;
        painter->save();
        painter->setFont(Font::figures(11, Font::Weight::medium));
        painter->setPen(Palette::inkFaint());
        // The number is right-aligned in a 16 wide column, which keeps one-digit and two-digit
        // numbers flush against the preview.
        const QRect number(row.left() + rowInset, row.top() + rowPadding, numberWidth, 16);
        painter->drawText(number, Qt::AlignRight | Qt::AlignTop, QString::number(index.row() + 1));
        painter->restore();
        // QRect::right() is left + width - 1, hence the + 1: with the row at x = 0 the number
        // spans 14 to 29, and the preview starts at 29 + 1 + 8 = 38, as sizeHint assumes.
        paintPreview(*painter, QPointF(number.right() + 1 + rowSpacing, row.top() + rowPadding), *page, aspect,
                     m_images, PostEditorPages::previewWidth(*page), true, Palette::hairline(), 1);
    }

private:
    Lookup m_lookup;
    QPointer<PostEditorImages> m_images;
};

/// A button in the plain style: its content is its child widgets, which
/// leave every click to the button.
class PlainCell : public QAbstractButton {
public:
    explicit PlainCell(QWidget* parent) : QAbstractButton(parent)
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        setCursor(Qt::PointingHandCursor);
    }
    QVBoxLayout* content() const { return m_layout; }
    // Goes through here rather than through content() when a single widget is added, because this
    // also makes the child transparent for the mouse. Whoever adds a nested layout to content()
    // must set that attribute on its widgets, or a click on them would not reach the button.
    void add(QWidget* child, Qt::Alignment alignment = {})
    {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_layout->addWidget(child, 0, alignment);
    }
    // The button has no text or icon of its own to measure, so its size comes from the layout of
    // its children.
    QSize sizeHint() const override { return m_layout->sizeHint(); }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an empty one is needed; the children do
    // the visible part.
    void paintEvent(QPaintEvent*) override {}

private:
    QVBoxLayout* m_layout;
};

/// A painted page preview of the split sheet with its choice edge.
class SplitPreview : public QWidget {
public:
    SplitPreview(const PostPage& page, kelvast::tasks::PostAspect aspect, PostEditorImages* images, QWidget* parent)
        : QWidget(parent), m_page(page), m_aspect(aspect), m_images(images)
    {
        // The size is fixed once from the page passed in, which the widget also copies. A later
        // change to the post therefore neither resizes nor repaints this preview; only newly
        // arrived images and the choice do.
        setFixedSize(PostPageCanvas::pageSize(page, aspect, slideWidth()).toSize());
        if (images)
            connect(images, &PostEditorImages::changed, this, qOverload<>(&QWidget::update));
    }
    double slideWidth() const
    {
        // The width of a single slide, not of the whole preview. A panorama over more than one
        // slide uses 48 instead of 88 per slide; a panorama with a span of 1 is treated like the
        // other layouts.
        return m_page.layout == PostLayoutKind::panorama && PostPageCanvas::span(m_page) > 1 ? 48 : 88;
    }
    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }
    bool chosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Empty image places are not drawn here, unlike in the strip. The chosen state shows in
        // the edge alone: accent and 2 wide instead of hairline and 1.
        paintPreview(painter, QPointF(0, 0), m_page, m_aspect, m_images, slideWidth(), false,
                     m_chosen ? Palette::accent() : Palette::hairline(), m_chosen ? 2 : 1);
    }

private:
    PostPage m_page;
    kelvast::tasks::PostAspect m_aspect;
    QPointer<PostEditorImages> m_images;
    bool m_chosen = false;
};

/// A painted symbol of a fixed side.
class SymbolMark : public QWidget {
public:
    SymbolMark(QString name, QColor colour, int side, QWidget* parent)
        : QWidget(parent), m_name(std::move(name)), m_colour(std::move(colour))
    {
        setFixedSize(side, side);
    }
    void set(const QString& name, const QColor& colour)
    {
        m_name = name;
        m_colour = colour;
        update();
    }
    const QString& name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, rect(), m_name, m_colour);
    }

private:
    QString m_name;
    QColor m_colour;
};

/// A cell of the split sheet: the page preview over its choice mark.
class SplitCell : public PlainCell {
public:
    // Preview and mark are children of the cell and are added through add(), so a click on either
    // one toggles the cell.
    SplitCell(const PostPage& page, kelvast::tasks::PostAspect aspect, PostEditorImages* images, QWidget* parent)
        : PlainCell(parent)
    {
        setCheckable(true);
        content()->setSpacing(4);
        preview = new SplitPreview(page, aspect, images, this);
        preview->setObjectName(QStringLiteral("splitPreview"));
        add(preview, Qt::AlignHCenter);
        mark = new SymbolMark(QStringLiteral("circle"), Palette::inkFaint(), 16, this);
        mark->setObjectName(QStringLiteral("splitMark"));
        add(mark, Qt::AlignHCenter);
    }
    // Brings checked state, edge and mark to one value. A click has already flipped the checked
    // state by the time clicked is emitted; the sheet then calls this with the value from its own
    // set, which is the one that counts.
    void setChosen(bool chosen)
    {
        setChecked(chosen);
        preview->setChosen(chosen);
        mark->set(chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                  chosen ? Palette::accent() : Palette::inkFaint());
    }

    SplitPreview* preview;
    SymbolMark* mark;
};

/// Adaptive columns at least `minimum` wide in `width`.
int adaptiveColumns(int width, int minimum, int spacing)
{
    // n columns need n * minimum + (n - 1) * spacing, which solves to n = (width + spacing) /
    // (minimum + spacing), rounded down. For width 496, minimum 96 and spacing 12 that is 508 /
    // 108 = 4. The lower bound of 1 keeps the callers' division and remainder by the column count
    // valid when the width is too small for one column.
    return std::max(1, (width + spacing) / (minimum + spacing));
}

QScrollArea* scrollArea(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which is why the horizontal bar can stay off;
    // the callers work out their column count to fit that width.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QString layoutName(PostLayoutKind layout)
{
    // Without a default case the compiler can warn about a layout that has no name here. A value
    // outside the enumeration falls through to the empty string.
    switch (layout) {
    case PostLayoutKind::fill:
        return QStringLiteral("Füllen");
    case PostLayoutKind::framed:
        return QStringLiteral("Mit Rand");
    case PostLayoutKind::stacked:
        return QStringLiteral("Zwei übereinander");
    case PostLayoutKind::sideBySide:
        return QStringLiteral("Nebeneinander");
    case PostLayoutKind::grid:
        return QStringLiteral("Raster 2 × 2");
    case PostLayoutKind::panorama:
        return QStringLiteral("Panorama");
    }
    return {};
}

} // namespace detail_posteditorpages

// ---------------------------------------------------------------------------
// The page strip

PostEditorPages::PostEditorPages(PostEditorSession* session, PostEditorImages* images, QWidget* parent)
    : QWidget(parent), m_session(session), m_images(images)
{
    using namespace detail_posteditorpages;
    setObjectName(QStringLiteral("postEditorPages"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF5, 0xF7));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* links = new QVBoxLayout;
    links->setContentsMargins(12, 12, 12, 12);
    links->setSpacing(6);
    m_split = new LinkButton(QStringLiteral("Aufteilen …"), false, this);
    m_split->setObjectName(QStringLiteral("postPagesSplit"));
    m_split->setFont(Font::text(12));
    m_split->setToolTip(QStringLiteral("Macht aus ausgewählten Seiten einen eigenen Post."));
    m_merge = new LinkButton(QStringLiteral("Mit Post zusammenlegen …"), false, this);
    m_merge->setObjectName(QStringLiteral("postPagesMerge"));
    m_merge->setFont(Font::text(12));
    m_merge->setToolTip(QStringLiteral("Hängt die Seiten eines anderen Posts an diesen an."));
    links->addWidget(m_split, 0, Qt::AlignLeft);
    links->addWidget(m_merge, 0, Qt::AlignLeft);
    column->addLayout(links);
    column->addWidget(editorDivider(this));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("postPagesList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are moved by the list itself first. rowsDropped then reads the result and repeats the
    // move on the post.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    QPalette tint = m_list->palette();
    tint.setColor(QPalette::Text, Palette::inkMuted());
    m_list->setPalette(tint);
    // The selection pill first: it keeps a delegate of its own kind only.
    new SidebarSelectionStyle(m_list);
    // Must not outlive this widget, since the lookup captures it; the list as parent takes care of
    // that. The range check matters because the list may ask for a row between a change of the
    // post and the refresh that rebuilds the rows.
    m_list->setItemDelegate(new PageRowDelegate(
        [this](int row) -> std::pair<std::optional<PostPage>, kelvast::tasks::PostAspect> {
            if (!m_session)
                return {std::nullopt, kelvast::tasks::PostAspect::portrait};
            const Assignment post = m_session->post();
            if (row < 0 || row >= post.postPages.size())
                return {std::nullopt, post.postAspect()};
            return {post.postPages.at(row), post.postAspect()};
        },
        m_images, m_list));
    // Lets eventFilter see Delete and Backspace before the list handles them.
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);
    column->addWidget(editorDivider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("postPagesAdd"));
    m_add->setAutoRaise(true);
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setText(QStringLiteral("Seite"));
    m_add->setIcon(Symbols::icon(QStringLiteral("plus"), Palette::ink(), 14));
    m_add->setFont(Font::text(12));
    m_add->setToolTip(QStringLiteral("Ein Bild aus den neuen Exporten als Seite anhängen."));
    footer->addWidget(m_add);
    footer->addStretch();
    QFont counterFont = Font::text(12);
    m_counter = makeLabel({}, counterFont, Palette::inkFaint(), this);
    m_counter->setObjectName(QStringLiteral("postPagesCounter"));
    footer->addWidget(m_counter);
    column->addLayout(footer);

    connect(m_split, &QAbstractButton::clicked, this, &PostEditorPages::splitRequested);
    connect(m_merge, &QAbstractButton::clicked, this, &PostEditorPages::mergeRequested);
    connect(m_add, &QAbstractButton::clicked, this, &PostEditorPages::addRequested);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // A cleared selection (a click on empty space) keeps the page.
        if (m_filling || row < 0 || !m_session)
            return;
        // Only a choice made by the user gets here. While refresh sets the current row, m_filling
        // is true and the handler above returns, so the session is not written to from its own
        // update.
        m_session->setSelection(row);
    });
    // Refresh is queued rather than called, because it changes the selection, and this runs while
    // the selection model is still reporting a change.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_filling || !m_session || !m_list->selectedItems().isEmpty())
            return;
        // Keep showing the selected page when the list clears its selection.
        QTimer::singleShot(0, this, &PostEditorPages::refresh);
    });
    // The work waits for the next turn of the event loop, when the list has finished its own
    // handling of the drop and the row order can be read. Row changes made by refresh are left out
    // through m_filling, otherwise a rebuild could count as another drop.
    const auto dropped = [this] {
        if (!m_filling)
            QTimer::singleShot(0, this, &PostEditorPages::rowsDropped);
    };
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, dropped);
    connect(m_list->model(), &QAbstractItemModel::rowsRemoved, this, dropped);
    connect(m_list, &QWidget::customContextMenuRequested, this, &PostEditorPages::showMenu);
    if (m_session)
        connect(m_session, &PostEditorSession::changed, this, &PostEditorPages::refresh);
    if (m_images)
        connect(m_images, &PostEditorImages::changed, m_list->viewport(), qOverload<>(&QWidget::update));
    // Runs last because it writes to the buttons, the counter and the list created above.
    refresh();
}

// Takes a position counted from 0 and shows it counted from 1: position 1 with the framed layout
// gives "Seite 2, Mit Rand". It serves as the accessible text of the row, whose visible content is
// only painted.
QString PostEditorPages::rowLabel(qint64 position, PostLayoutKind layout)
{
    return QStringLiteral("Seite ") + QString::number(position + 1) + QStringLiteral(", ")
        + detail_posteditorpages::layoutName(layout);
}

// The slide width for the strip, used by the delegate for both measuring and painting. A panorama
// over several slides gets 52 per slide instead of 80, so that its preview does not grow by the
// full width with each slide.
double PostEditorPages::previewWidth(const PostPage& page)
{
    return page.layout == PostLayoutKind::panorama && PostPageCanvas::span(page) > 1 ? 52 : 80;
}

// Decides whether the menu offers removal. removePages checks the same conditions again, since the
// Delete key does not pass through here and the post can change while the menu is open.
bool PostEditorPages::canRemove() const
{
    return m_session && !m_session->locked() && m_session->post().postPages.size() >= 2;
}

void PostEditorPages::refresh()
{
    if (!m_session)
        return;
    const Assignment post = m_session->post();
    const bool locked = m_session->locked();
    // Splitting needs two pages because at least one has to stay behind, the same rule as
    // PostSplitSheet::canSplit.
    m_split->setEnabled(!locked && post.postPages.size() >= 2);
    m_merge->setEnabled(!locked);
    // The limit is compared with postSlideCount and not with the number of pages, so the counter
    // can differ from the number of rows.
    const qint64 slides = post.postSlideCount();
    m_add->setEnabled(!locked && slides < postSlideLimit);
    m_counter->setText(QString::number(slides) + QStringLiteral(" von ") + QString::number(postSlideLimit));
    m_list->setDragEnabled(!locked);
    m_list->setDragDropMode(locked ? QAbstractItemView::NoDragDrop : QAbstractItemView::InternalMove);

    // Filling the list and setting its current row raise the same signals as a click or a drop.
    // The flag has to stay set until the selection below is done, or those handlers would write
    // back to the session.
    m_filling = true;
    // Rows are rebuilt only when the pages differ from those last shown, so a mere change of
    // selection leaves them in place. The count is compared as well, for the case that the list
    // lost or gained a row while the post stayed the same.
    if (post.postPages != m_shown || m_list->count() != post.postPages.size()) {
        m_shown = post.postPages;
        m_list->clear();
        for (qsizetype i = 0; i < post.postPages.size(); ++i) {
            auto* item = new QListWidgetItem(m_list);
            item->setData(Qt::AccessibleTextRole, rowLabel(i, post.postPages.at(i).layout));
            // The position at the time of filling travels with the item when it is dragged.
            // rowsDropped compares it with the row's new place to find out what moved.
            item->setData(Qt::UserRole + 1, qint64(i));
            // Qt::ItemIsDropEnabled is left out, so a page can be dropped between two rows but not
            // onto one.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    const qint64 selection = m_session->selection();
    // A selection outside the rows clears the list's selection instead of being moved to a valid
    // row.
    if (selection >= 0 && selection < m_list->count()) {
        m_list->setCurrentRow(int(selection));
        m_list->item(int(selection))->setSelected(true);
    } else {
        m_list->clearSelection();
    }
    // Images are painted from the session's post, so a change that left the rows alone, such as
    // another aspect, still needs a repaint.
    m_list->viewport()->update();
    m_filling = false;
}

// Removes the pages at the given positions, which may come unsorted, repeated or out of range.
// With 4 pages, {3, 1, 1, 9} becomes 1, 3. Nothing happens while the session is locked, when no
// valid position is left, or when the post would end up without a page.
void PostEditorPages::removePages(const QList<qint64>& positions)
{
    if (!m_session || m_session->locked())
        return;
    Assignment post = m_session->post();
    QList<qint64> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    // std::unique only drops equal neighbours, so the sort has to come first.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    sorted.erase(
        std::remove_if(sorted.begin(), sorted.end(), [&](qint64 p) { return p < 0 || p >= post.postPages.size(); }),
        sorted.end());
    if (sorted.isEmpty() || post.postPages.size() - sorted.size() < 1)
        return;
    // Goes from the highest position to the lowest, because each removal shifts the pages behind
    // it. Removing 1 first would put the former page 3 at position 2.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it)
        post.postPages.removeAt(*it);
    post.fitPostFormat();
    const qint64 last = post.postPages.size() - 1;
    {
        // The blocker keeps listeners from seeing the shorter post together with a selection that
        // may lie past its end. Its scope must close before the emit below, or that signal would
        // be swallowed too.
        const QSignalBlocker quiet(m_session);
        m_session->setPost(post);
        // The selected position stays and is only lowered to the last page: with 4 pages and page
        // 3 selected, removing page 3 leaves the selection at 2.
        m_session->setSelection(std::min(m_session->selection(), last));
    }
    emit m_session->changed();
}

// Moves the pages at the sources, in their present order, in front of the page that is at
// destination now. Destination counts in the list before the move, so the number of pages stands
// for the end. With A B C D, sources {0} and destination 3, the result is B C A D.
void PostEditorPages::movePages(const QList<qint64>& sources, qint64 destination)
{
    if (!m_session || m_session->locked())
        return;
    Assignment post = m_session->post();
    const qint64 selection = m_session->selection();
    // Keeps the selected page itself, since its position may change with the move. It is looked up
    // again by value further down.
    const std::optional<PostPage> remembered = selection >= 0 && selection < post.postPages.size()
        ? std::optional(post.postPages.at(selection))
        : std::nullopt;
    QList<qint64> sorted = sources;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QList<PostPage> moved;
    QList<PostPage> rest;
    qint64 before = 0;
    for (qint64 i = 0; i < post.postPages.size(); ++i) {
        if (sorted.contains(i)) {
            // Pages are collected in list order, whatever order the sources came in. Positions the
            // post does not have never match and so drop out.
            moved.append(post.postPages.at(i));
            if (i < destination)
                ++before;
        } else {
            rest.append(post.postPages.at(i));
        }
    }
    if (moved.isEmpty())
        return;
    // Destination still counts the pages that were taken out in front of it, so those are
    // subtracted. In the example above one moved page lay before 3, which gives 3 - 1 = 2 in the
    // rest B C D. The clamp takes in destinations below 0 or past the end.
    const qint64 at = std::clamp<qint64>(destination - before, 0, rest.size());
    QList<PostPage> pages = rest.mid(0, at) + moved + rest.mid(at);
    post.postPages = pages;
    qint64 next = 0;
    if (remembered) {
        // The comparison is by content, so among equal pages the first one is selected. Without a
        // remembered page the selection goes to the first page.
        const qsizetype found = pages.indexOf(*remembered);
        next = found < 0 ? 0 : found;
    }
    {
        // As in removePages, post and selection change together and listeners hear of it once,
        // after this scope.
        const QSignalBlocker quiet(m_session);
        m_session->setPost(post);
        m_session->setSelection(next);
    }
    emit m_session->changed();
}

void PostEditorPages::rowsDropped()
{
    // The list moved a row; read the move from the rows' positions before
    // it and carry it out on the post, which then rebuilds the rows.
    if (!m_session)
        return;
    // Each value is where the row stood before the drop, so an untouched list reads 0, 1, 2 and so
    // on.
    QList<qint64> order;
    for (int row = 0; row < m_list->count(); ++row)
        order.append(m_list->item(row)->data(Qt::UserRole + 1).toLongLong());
    // A single move disturbs one unbroken stretch of rows. Skipping the matching rows at both ends
    // leaves that stretch as first to last: dragging page 3 of four up to 1 reads 0 3 1 2, so
    // first is 1 and last is 3.
    qsizetype first = 0;
    while (first < order.size() && order.at(first) == first)
        ++first;
    qsizetype last = order.size() - 1;
    while (last > first && order.at(last) == last)
        --last;
    // Without a difference there is nothing to move. This also ends a second queued call for the
    // same drop, because the rows were rebuilt in order by the first. A list whose length no
    // longer matches the pages shown cannot be read as a move and is only refilled.
    if (first >= order.size() || order.size() != m_shown.size()) {
        refresh();
        return;
    }
    // If the stretch begins with the row that belonged at its end, that row was dragged up.
    // Otherwise its first row was dragged down: 1 2 0 3 has first 0 and last 2, and the call
    // becomes movePages({0}, 3), with + 1 because the destination lies behind the old position 2.
    // Swapped neighbours match the first case, and both readings would give the same order.
    if (order.at(first) == last)
        movePages({qint64(last)}, qint64(first));
    else
        movePages({qint64(first)}, qint64(last) + 1);
    // Forces refresh to rebuild the rows. If movePages refused because the post is locked, or two
    // equal pages changed places, the pages equal m_shown and the dragged rows would otherwise
    // keep their order and old positions.
    m_shown.clear();
    refresh();
}

bool PostEditorPages::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QKeySequence::Delete covers the platform's own shortcuts for deleting; the two plain
        // keys are named as well so that Backspace works too. The key counts as handled even when
        // removePages refuses, so the list does not see it.
        if (key->matches(QKeySequence::Delete) || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            if (m_session)
                removePages({m_session->selection()});
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PostEditorPages::showMenu(const QPoint& at)
{
    QListWidgetItem* item = m_list->itemAt(at);
    if (!item)
        return;
    // Read before the menu opens: exec runs an event loop in which refresh may clear the list and
    // delete the item. A menu closed without a choice returns null, which differs from remove.
    const qint64 position = m_list->row(item);
    QMenu menu(this);
    QAction* remove = menu.addAction(QStringLiteral("Seite entfernen"));
    remove->setEnabled(canRemove());
    if (menu.exec(m_list->viewport()->mapToGlobal(at)) == remove)
        removePages({position});
}

// ---------------------------------------------------------------------------
// The small sheets' frame

PostEditorSheet::PostEditorSheet(const QString& title, QSize size, QWidget* parent) : QDialog(parent)
{
    // Blocks the window the sheet belongs to, while other windows of the program stay usable.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setFixedSize(size);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::paper());
    setPalette(palette);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(16);
    QLabel* heading = makeLabel(title, Font::text(19, Font::Weight::semibold), Palette::ink(), this);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    // Callers choose the title, so it is shown literally and not interpreted as rich text.
    heading->setTextFormat(Qt::PlainText);
    m_column->addWidget(heading);
}

// Appends to the end of the column, so a sheet calls this after adding its content. The returned
// row lets it place its own confirm button to the right of "Abbrechen"; the merge sheet and the
// picker ignore it because a click on an entry already confirms.
QHBoxLayout* PostEditorSheet::addButtonRow()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new SecondaryButton(QStringLiteral("Abbrechen"), this);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_column->addLayout(buttons);
    return buttons;
}

// ---------------------------------------------------------------------------
// The split sheet

PostSplitSheet::PostSplitSheet(const Assignment& post, PostEditorImages* images, Split split, QWidget* parent)
    : PostEditorSheet(QStringLiteral("Aufteilen"), QSize(560, 460), parent), m_post(post), m_split(std::move(split))
{
    using namespace detail_posteditorpages;
    setObjectName(QStringLiteral("postSplitSheet"));
    QLabel* text = makeLabel(QStringLiteral("Die gewählten Seiten werden ein eigener Post, einen Tag später zur "
                                            "selben Uhrzeit."),
                             Font::text(14), Palette::inkMuted(), this);
    text->setWordWrap(true);
    column()->addWidget(text);

    QScrollArea* scroll = scrollArea(this);
    auto* grid = new QWidget(scroll);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(12);
    cells->setVerticalSpacing(12);
    // The sheet's width less the two side margins of 24 and the scroll bar, whether or not the bar
    // shows. With a 16 wide bar that is 496, which gives 4 columns.
    const int width = 560 - 48 - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int columns = adaptiveColumns(width, 96, 12);
    for (qsizetype i = 0; i < post.postPages.size(); ++i) {
        auto* cell = new SplitCell(post.postPages.at(i), post.postAspect(), images, grid);
        cell->setObjectName(QStringLiteral("splitCell"));
        cell->setAccessibleName(QStringLiteral("Seite ") + QString::number(i + 1));
        // i is captured by value and equals both the page's position and the cell's index in
        // m_cells, which toggle and refresh rely on.
        connect(cell, &QAbstractButton::clicked, this, [this, i] { toggle(i); });
        // Fills row by row: with 4 columns, page index 5 goes to row 1, column 1.
        cells->addWidget(cell, int(i / columns), int(i % columns), Qt::AlignTop | Qt::AlignHCenter);
        m_cells.append(cell);
    }
    for (int c = 0; c < columns; ++c)
        cells->setColumnStretch(c, 1);
    // The row behind the last one in use takes the spare height, so that few cells stay at the
    // top.
    cells->setRowStretch(cells->rowCount(), 1);
    scroll->setWidget(grid);
    column()->addWidget(scroll, 1);

    QHBoxLayout* buttons = addButtonRow();
    m_confirm = new PrimaryButton(confirmTitle(0), this);
    m_confirm->setObjectName(QStringLiteral("splitConfirm"));
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        // Checked again at the moment of the click, so the callback receives at least one page and
        // never all of them.
        if (!canSplit(m_chosen.size(), m_post.postPages.size()))
            return;
        if (m_split)
            m_split(m_chosen);
        accept();
    });
    buttons->addWidget(m_confirm);
    refresh();
}

QString PostSplitSheet::confirmTitle(qsizetype chosen)
{
    if (chosen == 0)
        return QStringLiteral("Als eigenen Post");
    return QString::number(chosen) + QStringLiteral(" als eigenen Post");
}

bool PostSplitSheet::canSplit(qsizetype chosen, qsizetype pages)
{
    // At least one page has to go and one has to stay: of 3 pages, 1 or 2 can be chosen.
    return chosen > 0 && chosen < pages;
}

void PostSplitSheet::toggle(qint64 position)
{
    if (position < 0 || position >= m_post.postPages.size())
        return;
    // remove() reports whether the position was in the set, so one lookup serves both directions:
    // a chosen page is taken out, another one is put in.
    if (!m_chosen.remove(position))
        m_chosen.insert(position);
    refresh();
}

void PostSplitSheet::refresh()
{
    using namespace detail_posteditorpages;
    m_confirm->setText(confirmTitle(m_chosen.size()));
    m_confirm->setEnabled(canSplit(m_chosen.size(), m_post.postPages.size()));
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        // The cast holds because the constructor fills m_cells with SplitCell objects.
        static_cast<SplitCell*>(m_cells.at(i))->setChosen(m_chosen.contains(i));
    }
}

// ---------------------------------------------------------------------------
// The merge sheet

PostMergeSheet::Source PostMergeSheet::Source::of(const ContentPlanFaces& faces, PostExportsModel* exports)
{
    Source source;
    AssignmentReadingsPointer guarded(faces.assignments);
    // The lambdas hold a guarded pointer and test it on every call, so a sheet that is still open
    // after the model is gone gets an empty list.
    source.entries = [guarded] { return guarded ? guarded->entries() : QList<AssignmentEntry>(); };
    source.previews = ExportPreviewSource::of(exports);
    source.follow = [guarded](QObject* context, std::function<void()> changed) {
        if (guarded)
            guarded->connectEntryChanges(context, std::move(changed));
    };
    return source;
}

PostMergeSheet::PostMergeSheet(Source source, const Assignment& post,
                               const std::optional<kelvast::tasks::BrandProfile>& brand, Merge merge, QWidget* parent)
    : PostEditorSheet(QStringLiteral("Mit Post zusammenlegen"), QSize(520, 460), parent), m_source(std::move(source)),
      m_post(post), m_brand(brand), m_merge(std::move(merge))
{
    using namespace detail_posteditorpages;
    setObjectName(QStringLiteral("postMergeSheet"));
    QLabel* text = makeLabel(QStringLiteral("Seine Seiten kommen hinten an „") + post.title
                                 + QStringLiteral("“. Text und Uhrzeit bleiben von hier, der andere Post fällt weg."),
                             Font::text(14), Palette::inkMuted(), this);
    text->setObjectName(QStringLiteral("mergeExplanation"));
    // The explanation contains the post's title, which is free text and must not be read as
    // markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column()->addWidget(text);

    m_empty = makeLabel(QStringLiteral("Kein anderer geplanter Post dieser Marke."), Font::text(14),
                        Palette::inkFaint(), this);
    m_empty->setObjectName(QStringLiteral("mergeEmpty"));
    column()->addWidget(m_empty);
    QScrollArea* scroll = scrollArea(this);
    m_scroll = scroll;
    auto* inset = new QWidget(scroll);
    inset->setAutoFillBackground(true);
    QPalette palette = inset->palette();
    palette.setColor(QPalette::Window, Palette::white());
    inset->setPalette(palette);
    m_list = new QVBoxLayout(inset);
    m_list->setContentsMargins(12, 8, 12, 8);
    m_list->setSpacing(8);
    scroll->setWidget(inset);
    column()->addWidget(scroll, 1);
    // While the scroll area is hidden, this stretch takes the free height and keeps the empty note
    // up under the text and the buttons at the bottom.
    column()->addStretch();

    addButtonRow();
    if (m_source.follow)
        m_source.follow(this, [this] { refresh(); });
    refresh();
}

// Offers only solo entries of the same brand that count as editable posts, and never the post
// itself. Posts that would make the result too long stay in the list; refresh disables their rows
// and detailLine tells why.
QList<Assignment> PostMergeSheet::candidates(const QList<AssignmentEntry>& entries, const Assignment& post)
{
    QList<Assignment> found;
    for (const AssignmentEntry& entry : entries) {
        if (!entry.scope.isSolo())
            continue;
        const Assignment& other = entry.assignment;
        if (other.id == post.id || other.brandID != post.brandID)
            continue;
        if (!kelvast::publish::PostToolArguments::isEditablePost(other))
            continue;
        found.append(other);
    }
    return sortCandidates(found);
}

QList<Assignment> PostMergeSheet::sortCandidates(QList<Assignment> candidates)
{
    // Earliest first, posts without a time last: 18:00, none, 09:00 becomes 09:00, 18:00, none.
    // Testing a before b makes two posts without a time compare as equal, as std::stable_sort
    // requires, and they keep the order they came in.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Assignment& a, const Assignment& b) {
        if (!a.postAt)
            return false;
        if (!b.postAt)
            return true;
        return *a.postAt < *b.postAt;
    });
    return candidates;
}

bool PostMergeSheet::fitsTogether(const Assignment& post, const Assignment& candidate)
{
    // A sum of exactly postSlideLimit still fits. Slides are added up, not pages.
    return post.postSlideCount() + candidate.postSlideCount() <= postSlideLimit;
}

QString PostMergeSheet::detailLine(const Assignment& post, const Assignment& candidate, const QTimeZone& zone)
{
    // A candidate without a time and with one slide that fits reads "ohne Uhrzeit · 1 Seite"; the
    // part about the limit is added only when fitsTogether says no.
    QString line =
        candidate.postAt ? kelvast::GermanFormat::weekdayTime(*candidate.postAt, zone) : QStringLiteral("ohne Uhrzeit");
    const qint64 slides = candidate.postSlideCount();
    line += QStringLiteral(" · ") + QString::number(slides)
        + (slides == 1 ? QStringLiteral(" Seite") : QStringLiteral(" Seiten"));
    if (!fitsTogether(post, candidate))
        line += QStringLiteral(" · zusammen über ") + QString::number(postSlideLimit);
    return line;
}

void PostMergeSheet::refresh()
{
    using namespace detail_posteditorpages;
    const QList<Assignment> found =
        candidates(m_source.entries ? m_source.entries() : QList<AssignmentEntry>(), m_post);
    // Unchanged candidates leave the rows alone. With no rows the method goes on even if nothing
    // changed, so that the first call also sets which of the note and the list is visible.
    if (found == m_shown && !m_rows.isEmpty())
        return;
    m_shown = found;
    for (QAbstractButton* row : m_rows)
        delete row;
    m_rows.clear();
    // The rows were deleted just before, so what is left in the layout is the old stretch. If it
    // stayed, the new rows would be added below it.
    emptyLayout(m_list, HeldWidgets::kept);
    // Without a brand the times are shown in the zone of a default BrandProfile.
    const QTimeZone zone = m_brand ? m_brand->timeZone() : kelvast::tasks::BrandProfile().timeZone();
    for (const Assignment& candidate : found) {
        auto* row = new PlainCell(m_list->parentWidget());
        row->setObjectName(QStringLiteral("mergeRow"));
        row->setProperty("candidate", candidate.id);
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        row->content()->addLayout(line);
        // A first page may have no image in it yet; the row then starts with the texts.
        const bool hasImage = !candidate.postPages.isEmpty() && !candidate.postPages.first().items.isEmpty();
        if (hasImage) {
            auto* thumb =
                new ExportThumbnail(m_source.previews, candidate.postPages.first().items.first().ref, 40, row);
            // Set by hand here and on both labels, because they enter through nested layouts and
            // not through PlainCell::add.
            thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(thumb);
        }
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = makeLabel(candidate.title, Font::text(14), Palette::ink(), row);
        title->setObjectName(QStringLiteral("mergeTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        QLabel* detail = makeLabel(detailLine(m_post, candidate, zone), Font::text(12), Palette::inkMuted(), row);
        detail->setObjectName(QStringLiteral("mergeDetail"));
        detail->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(title);
        texts->addWidget(detail);
        line->addLayout(texts);
        line->addStretch();
        // A disabled button emits no clicked, so a candidate that is too long cannot be merged.
        row->setEnabled(fitsTogether(m_post, candidate));
        // The candidate is captured as a copy, since found ends with this method while the row
        // lives on.
        connect(row, &QAbstractButton::clicked, this, [this, candidate] {
            if (m_merge)
                m_merge(candidate);
            accept();
        });
        m_list->addWidget(row);
        m_rows.append(row);
    }
    m_list->addStretch();
    m_empty->setVisible(found.isEmpty());
    m_scroll->setVisible(!found.isEmpty());
}

// ---------------------------------------------------------------------------
// The export picker

PostExportPicker::Source PostExportPicker::Source::of(const ContentPlanFaces& faces, PostExportsModel* exports)
{
    Source source;
    AssignmentReadingsPointer guarded(faces.assignments);
    PostExportsPointer watched(exports);
    source.ledger = [watched] { return watched ? watched->ledger() : kelvast::tasks::ExportLedger(); };
    source.entries = [guarded] { return guarded ? guarded->entries() : QList<AssignmentEntry>(); };
    source.previews = ExportPreviewSource::of(exports);
    // The picker depends on both the ledger and the assignments: a new export or a changed post
    // can alter what is unplanned. The callback is passed on as a copy each time because both
    // connections need it.
    source.follow = [guarded, watched](QObject* context, std::function<void()> changed) {
        if (watched)
            watched->connectLedgerChanges(context, changed);
        if (guarded)
            guarded->connectEntryChanges(context, changed);
    };
    return source;
}

PostExportPicker::PostExportPicker(Source source, const QString& title, Pick pick, QWidget* parent)
    : PostEditorSheet(title, QSize(620, 520), parent), m_source(std::move(source)), m_pick(std::move(pick))
{
    using namespace detail_posteditorpages;
    setObjectName(QStringLiteral("postExportPicker"));
    m_empty = makeLabel(QStringLiteral("Keine neuen Exporte. Was aus Lightroom kommt und in keinem Post steckt, "
                                       "erscheint hier."),
                        Font::text(14), Palette::inkMuted(), this);
    m_empty->setObjectName(QStringLiteral("pickerEmpty"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_empty->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column()->addWidget(m_empty, 1);
    QScrollArea* scroll = scrollArea(this);
    m_scroll = scroll;
    m_grid = new QWidget(scroll);
    // The layout attaches itself to m_grid. refresh fetches it back with a cast to QGridLayout, so
    // it must exist, and be of this kind, before the first call.
    new QGridLayout(m_grid);
    scroll->setWidget(m_grid);
    column()->addWidget(scroll, 1);

    addButtonRow();
    if (m_source.follow)
        m_source.follow(this, [this] { refresh(); });
    refresh();
}

// Asks the ledger for the exports that none of the assignments accounts for, and cuts the answer
// at shownLimit. Entries of every scope are passed on, unlike in the merge sheet, where only solo
// entries count.
QList<kelvast::tasks::ExportLedger::Entry> PostExportPicker::exports(const kelvast::tasks::ExportLedger& ledger,
                                                                     const QList<AssignmentEntry>& entries)
{
    QList<Assignment> assignments;
    assignments.reserve(entries.size());
    for (const AssignmentEntry& entry : entries)
        assignments.append(entry.assignment);
    const kelvast::tasks::ExportLedger::EntryView view = ledger.unplanned(assignments);
    QList<kelvast::tasks::ExportLedger::Entry> shown;
    for (qsizetype i = 0; i < std::min<qsizetype>(view.size(), shownLimit); ++i)
        shown.append(view.at(i));
    return shown;
}

void PostExportPicker::refresh()
{
    using namespace detail_posteditorpages;
    const QList<kelvast::tasks::ExportLedger::Entry> found =
        exports(m_source.ledger ? m_source.ledger() : kelvast::tasks::ExportLedger(),
                m_source.entries ? m_source.entries() : QList<AssignmentEntry>());
    if (found == m_shown && (found.isEmpty() || !m_cells.isEmpty()))
        return;
    m_shown = found;
    qDeleteAll(m_cells);
    m_cells.clear();
    auto* cells = static_cast<QGridLayout*>(m_grid->layout());
    emptyLayout(cells, HeldWidgets::kept);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(8);
    cells->setVerticalSpacing(8);
    // Same reckoning as in the split sheet: with a 16 wide scroll bar, 620 - 48 - 16 = 556, and
    // (556 + 8) / (104 + 8) gives 5 columns.
    const int width = 620 - 48 - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int columns = adaptiveColumns(width, 104, 8);
    for (qsizetype i = 0; i < found.size(); ++i) {
        const kelvast::tasks::ExportLedger::Entry& entry = found.at(i);
        auto* cell = new PlainCell(m_grid);
        cell->setObjectName(QStringLiteral("pickerCell"));
        cell->setProperty("contentHash", entry.ref.contentHash);
        cell->content()->setSpacing(4);
        cell->add(new ExportThumbnail(m_source.previews, entry.ref, 104, cell), Qt::AlignLeft);
        QLabel* name = makeLabel(entry.ref.path.name(), Font::text(11), Palette::inkMuted(), cell);
        name->setObjectName(QStringLiteral("pickerName"));
        name->setTextFormat(Qt::PlainText);
        name->setFixedWidth(104);
        // Elided in the middle, so that the start of the file name and its ending stay readable
        // within 104. The label is made first because its own font metrics are needed for the
        // measurement.
        name->setText(name->fontMetrics().elidedText(entry.ref.path.name(), Qt::ElideMiddle, 104));
        cell->add(name, Qt::AlignLeft);
        // A copy for the click handler, because entry refers into found, which is gone when the
        // user clicks.
        const kelvast::tasks::ExportRef ref = entry.ref;
        connect(cell, &QAbstractButton::clicked, this, [this, ref] {
            if (m_picked)
                return;
            // Set before the callback runs, so a second click that arrives during it or before the
            // sheet has closed does not pick again.
            m_picked = true;
            if (m_pick)
                m_pick(ref);
            accept();
        });
        cells->addWidget(cell, int(i / columns), int(i % columns), Qt::AlignTop | Qt::AlignLeft);
        m_cells.append(cell);
    }
    for (int c = 0; c < columns; ++c)
        cells->setColumnStretch(c, 1);
    cells->setRowStretch(cells->rowCount(), 1);
    m_empty->setVisible(found.isEmpty());
    m_scroll->setVisible(!found.isEmpty());
}

// A line one pixel thick that stretches in the other direction with its layout. The colour comes
// from the palette's window role, which is painted only because autoFillBackground is on.
QFrame* editorDivider(QWidget* parent, bool vertical)
{
    auto* line = new QFrame(parent);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Palette::hairline());
    line->setPalette(palette);
    return line;
}

// Builds the message shown in place of a sheet's content, centred between two stretches, with a
// button that rejects the sheet. The children are named after the notice: "x" gives "xText" and
// "xClose".
QWidget* makeGoneNotice(QDialog& sheet, QWidget* parent, const QString& sentence, const QString& name)
{
    auto* notice = new QWidget(parent);
    notice->setObjectName(name);
    auto* column = new QVBoxLayout(notice);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    column->addStretch();
    QLabel* gone = makeLabel(sentence, Font::text(14), Palette::ink(), notice);
    gone->setTextFormat(Qt::PlainText);
    gone->setObjectName(name + QStringLiteral("Text"));
    column->addWidget(gone, 0, Qt::AlignHCenter);
    auto* close = new SecondaryButton(QStringLiteral("Schließen"), notice);
    close->setObjectName(name + QStringLiteral("Close"));
    QObject::connect(close, &QAbstractButton::clicked, &sheet, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignHCenter);
    column->addStretch();
    return notice;
}

// Gives a sheet its outer layout and a stack that starts on the notice; the caller adds the real
// content and switches to it. The sheet must not have a layout yet, since Qt does not replace an
// existing one.
GoneStack makeGoneStack(QDialog& sheet, const QString& sentence, const QString& name)
{
    auto* outer = new QVBoxLayout(&sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    GoneStack made;
    made.stack = new QStackedWidget(&sheet);
    outer->addWidget(made.stack);
    made.notice = makeGoneNotice(sheet, made.stack, sentence, name);
    made.stack->addWidget(made.notice);
    made.stack->setCurrentWidget(made.notice);
    // Takes the larger value in each direction: a notice of 300 by 200 makes the sheet 360 by 200.
    sheet.resize(made.notice->sizeHint().expandedTo(QSize(360, 160)));
    return made;
}

QVBoxLayout* makeSheetContent(QWidget* content, const QString& name)
{
    content->setObjectName(name);
    // The content itself can take the focus by click or tab, so key presses can reach it even when
    // no control inside has the focus.
    content->setFocusPolicy(Qt::StrongFocus);
    Palette::fillWithPaper(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Margins and spacing are zero, so the caller sets all distances in what it adds.
    return column;
}

} // namespace quorvel
