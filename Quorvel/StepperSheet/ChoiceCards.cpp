/*
 * Draws selectable cards, arranges them in a grid of equal columns, and shows a summary card whose
 * rows can offer a link to change them. A click on a card only reports itself; the shown selection
 * changes when the owner calls setSelected(), which repaints the card and fades its check mark.
 * The grid picks its columns from the cards' full title widths and sets each card's geometry, and
 * the resize that follows makes the card fit its title to the width it got. The arrow keys find
 * their way by the positions the grid gave, so the cards of a row must share one y. The summary
 * card stands apart and reports through a signal and a callback.
 */
#include "Quorvel/StepperSheet/ChoiceCards.h"

#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_choicecards {
QLabel* symbolImage(const QString& name, const QColor& colour, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::icon(name, colour, side).pixmap(side, side));
    label->setFixedSize(side, side);
    return label;
}
/// The title of a choice card at its full size.
QFont titleFont()
{
    // The label, the width measurements and the fitting all start from this font; a second font in
    // one of them would make the measured room wrong. The size 17 is repeated in applyTitle(), so
    // both places have to change together.
    return Font::text(17, Font::Weight::semibold);
}
} // namespace detail_choicecards

ChoiceCard::ChoiceCard(const QString& title, std::optional<QString> detail, std::optional<QString> symbol,
                       bool isSelected, double previewHeight, QWidget* preview, QWidget* parent)
    : QAbstractButton(parent), m_ring(new FocusRing(this, 16)), m_selected(isSelected),
      m_hasPreview(preview != nullptr), m_check(isSelected ? 1 : 0), m_fullTitle(title)
{
    setAttribute(Qt::WA_Hover);
    // A click must not toggle anything by itself: m_selected is the only selection state, and it
    // changes through setSelected().
    setCheckable(false);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A layout asks a widget that has a layout of its own for that layout's
    // height, never for heightForWidth() below; the floor of a card without
    // a preview must therefore be its minimum height, or a layout that holds
    // the card would make it lower than that.
    if (!preview)
        setMinimumHeight(minimumCardHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    // A preview wins over a symbol when both are given. The card becomes the preview's parent and
    // so deletes it.
    if (preview) {
        preview->setParent(this);
        preview->setFixedHeight(int(std::lround(previewHeight)));
        column->addWidget(preview);
    } else if (symbol) {
        auto* box = new QWidget(this);
        box->setFixedHeight(34);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(detail_choicecards::symbolImage(*symbol, Palette::inkStrong(), 26, box), 0, Qt::AlignLeft);
        row->addStretch();
        column->addWidget(box);
    }
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    m_title = makeLabel(title, detail_choicecards::titleFont(), Palette::ink(), this);
    // With the width ignored, a long title does not widen the card through the layout, and the
    // shortened text set later does not feed back into the card's width.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    text->addWidget(m_title);
    if (detail && !detail->isEmpty()) {
        m_detail = makeLabel(*detail, Font::text(13), Palette::inkMuted(), this);
        m_detail->setWordWrap(true);
        text->addWidget(m_detail);
    }
    column->addLayout(text);
    column->addStretch();
    // Presses on a label or the preview have to land on the card, or hitButton() would not be
    // asked. The search is recursive but covers just the children that exist by now, so a child
    // created after this loop would catch the mouse itself.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Uses the full title, since the label may later hold a cut one. With the title "Karte" and
    // the detail "Kurz" the name is "Karte, Kurz"; m_detail is set just when the detail has text,
    // so reading the optional here is valid.
    setAccessibleName(title + (m_detail ? QStringLiteral(", ") + *detail : QString()));
    m_shownFill = fillColour();
    connect(this, &QAbstractButton::clicked, this, [] {});
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        // The same animation also runs for hovering, so its value may only push the check towards
        // its goal. On a selected card with m_check at 1, a hover restarts t at 0 and max(1, 0)
        // keeps the check fully shown; on an unselected one min(0, 1 - 0) keeps it hidden.
        m_check = m_selected ? std::max(m_check, t) : std::min(m_check, 1.0 - t);
        update();
    });
}

QColor ChoiceCard::fillColour() const
{
    if (m_selected)
        return Palette::accentTint();
    return m_hovering ? Palette::rule() : Palette::well();
}

QColor ChoiceCard::borderColour() const
{
    return m_selected ? Palette::accent() : Palette::clear();
}

// Setting the state the card already has does nothing, so an owner may call this for its cards
// after each change without restarting their animations. No signal is emitted.
void ChoiceCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("ausgewählt") : QString());
    animate();
}

void ChoiceCard::animate()
{
    Motion::run(m_animation, Motion::pick(Motion::quick));
    // Fill and border are read from the state while painting and switch at once; this repaint
    // shows them without waiting for the animation's first value.
    update();
}

// The wrapped detail makes the height depend on the width, so the layout is asked for the given
// width when it can answer. The minimum height is a floor just for cards without a preview;
// sizeHint() follows the same rule.
int ChoiceCard::heightForWidth(int width) const
{
    const int natural =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
    return m_hasPreview ? natural : std::max(minimumCardHeight, natural);
}

QSize ChoiceCard::sizeHint() const
{
    const QSize hint = layout()->totalSizeHint();
    return {hint.width(), m_hasPreview ? hint.height() : std::max(minimumCardHeight, hint.height())};
}

QSize ChoiceCard::minimumSizeHint() const
{
    return {80, m_hasPreview ? layout()->totalMinimumSize().height() : minimumCardHeight};
}

void ChoiceCard::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    animate();
    QAbstractButton::enterEvent(event);
}

void ChoiceCard::leaveEvent(QEvent* event)
{
    m_hovering = false;
    animate();
    QAbstractButton::leaveEvent(event);
}

// The width between the side margins, 18 each: a card 200 wide leaves 164. It is at least 1, so a
// card not yet laid out still gives a usable positive room.
int ChoiceCard::titleRoom(int width) const
{
    const QMargins margins = layout()->contentsMargins();
    return std::max(1, width - margins.left() - margins.right());
}

double ChoiceCard::titleScale(int width) const
{
    // One line: shrink down to 60 % of 17 before cutting the end.
    const double room = titleRoom(width);
    const double natural = QFontMetricsF(detail_choicecards::titleFont()).horizontalAdvance(m_fullTitle);
    // With a room of 150, a title 200 wide gives 0.75, and one 300 wide would give 0.5 and is held
    // at 0.6. The division is reached just when natural exceeds room, which is at least 1, so it
    // cannot divide by zero.
    return natural <= room ? 1.0 : std::max(0.6, room / natural);
}

// The card width at which the title fits unshrunk, rounded up so that a fraction does not cost a
// letter: a title 150.2 wide needs 151 + 36 = 187. The grid derives its column minimum from this.
int ChoiceCard::fullTitleWidth() const
{
    const QMargins margins = layout()->contentsMargins();
    return int(std::ceil(QFontMetricsF(detail_choicecards::titleFont()).horizontalAdvance(m_fullTitle)))
        + margins.left() + margins.right();
}

// Shrinks first, then cuts what still does not fit. A scale of 0.75 gives 12.75, floored to 12
// pixels; the lower limit of 0.6 gives 10. Each run starts from m_fullTitle, so a title cut in a
// narrow card comes back whole when the card widens. Font and text are set only when they differ,
// which spares the layout needless work on each resize.
void ChoiceCard::applyTitle()
{
    const double scale = titleScale(width());
    QFont f = detail_choicecards::titleFont();
    f.setPixelSize(std::max(1, int(std::floor(17 * scale))));
    if (f != m_title->font())
        m_title->setFont(f);
    const QString shown = QFontMetricsF(f).elidedText(m_fullTitle, Qt::ElideRight, titleRoom(width()));
    if (shown != m_title->text())
        m_title->setText(shown);
}

void ChoiceCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    applyTitle();
}

void ChoiceCard::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    m_ring->setFocused(true);
}

void ChoiceCard::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    m_ring->setFocused(false);
}

// Looks only among the visible, enabled cards with the same parent, and returns null when there is
// none in that direction. Left and Right walk the reading order across row ends: in three columns,
// Right on the third card leads to the first card of the second row. The ends do not wrap.
ChoiceCard* ChoiceCard::neighbour(const ChoiceCard* card, int key)
{
    if (!card || !card->parentWidget())
        return nullptr;
    QList<ChoiceCard*> cards;
    for (ChoiceCard* each : card->parentWidget()->findChildren<ChoiceCard*>(Qt::FindDirectChildrenOnly))
        if (each->isVisibleTo(card->parentWidget()) && each->isEnabled())
            cards.append(each);
    // Reading order: row by row, each from the leading edge.
    std::stable_sort(cards.begin(), cards.end(), [](const ChoiceCard* a, const ChoiceCard* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    // A card that is itself hidden or disabled was not collected and has no neighbours.
    const qsizetype at = cards.indexOf(card);
    if (at < 0)
        return nullptr;
    switch (key) {
    case Qt::Key_Left:
        return at > 0 ? cards[at - 1] : nullptr;
    case Qt::Key_Right:
        return at + 1 < cards.size() ? cards[at + 1] : nullptr;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The nearest row in that direction, and in it the card whose middle
        // lies nearest to this one's.
        const bool up = key == Qt::Key_Up;
        std::optional<int> row;
        // Keeps the closest y beyond this card's. With rows at 0, 120 and 240, Up from 240 first
        // takes 0 and then replaces it with 120.
        for (const ChoiceCard* each : std::as_const(cards))
            if (up ? each->y() < card->y() : each->y() > card->y())
                if (!row || (up ? each->y() > *row : each->y() < *row))
                    row = each->y();
        if (!row)
            return nullptr;
        ChoiceCard* nearest = nullptr;
        // The comparison is strict, so of two cards equally far away the earlier one in reading
        // order, the left one, stays.
        for (ChoiceCard* each : std::as_const(cards))
            if (each->y() == *row
                && (!nearest
                    || std::abs(each->geometry().center().x() - card->geometry().center().x())
                        < std::abs(nearest->geometry().center().x() - card->geometry().center().x())))
                nearest = each;
        return nearest;
    }
    default:
        return nullptr;
    }
}

void ChoiceCard::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier, which must not count as a modifier here.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Return on a card already chosen is passed on to the parent widgets, so a dialog around
        // it can take it as its own confirmation. On another card it clicks.
        if (m_selected) {
            event->ignore();
            return;
        }
        click();
        event->accept();
        return;
    }
    if (plain && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (ChoiceCard* next = neighbour(this, key)) {
            // Moves the focus alone; the selection stays where it is until a click, Return or
            // Space.
            next->setFocus(Qt::TabFocusReason);
            // A card out of sight in a scrolling body comes into it.
            for (QWidget* above = parentWidget(); above; above = above->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(above)) {
                    scroll->ensureWidgetVisible(next, 8, 8);
                    break;
                }
        }
        // Accepted even without a neighbour, so at the edge of the cards the arrow neither scrolls
        // a surrounding area nor reaches the base class, which has its own focus movement for
        // arrows.
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool ChoiceCard::hitButton(const QPoint& pos) const
{
    // The radius matches the shape painted in paintEvent(); a press in a cut-off corner does not
    // count as one on the card.
    return roundedShape(QRectF(rect()), 16).contains(QPointF(pos));
}

void ChoiceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColour());
    painter.drawPath(roundedShape(r, 16));
    strokeInside(painter, r, 16, borderColour(), 2);
    if (m_check > 0) {
        painter.setOpacity(m_check);
        // Drawn last because the opacity applies to everything painted after it. On a card 200
        // wide the mark covers x from 170 to 188.
        Symbols::paint(painter, QRectF(r.right() - 12 - 18, r.top() + 12, 18, 18),
                       QStringLiteral("checkmark.circle.fill"), Palette::accent());
    }
}

ChoiceGrid::ChoiceGrid(double minimum, QWidget* parent, double spacing)
    : QLayout(parent), m_minimum(minimum), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ChoiceGrid::~ChoiceGrid()
{
    // Frees the layout items the grid owns; the widgets in them belong to their parent widget.
    qDeleteAll(m_items);
    m_items.clear();
}

int ChoiceGrid::columnsFor(double width, double minimum, double spacing)
{
    if (minimum <= 0)
        return 1;
    // n columns need n * minimum + (n - 1) * spacing, which solves to this quotient. With a
    // minimum of 200 and a spacing of 10, a width of 620 gives 630 / 210 = 3 columns, and 619
    // gives 2. A width too small for one column still gives 1.
    return std::max(1, int(std::floor((width + spacing) / (minimum + spacing))));
}

double ChoiceGrid::columnWidth(double width, int columns, double spacing)
{
    return (width - spacing * (columns - 1)) / columns;
}

void ChoiceGrid::addItem(QLayoutItem* item)
{
    m_items.append(item);
    // The height for a width changes with every card: the layouts above
    // must ask again, or a grid filled after it was first laid out keeps
    // the height it had empty.
    invalidate();
}

// The caller takes ownership of the item. Null for an index out of range is what ends the usual
// loop that empties a layout by taking index 0.
QLayoutItem* ChoiceGrid::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* taken = m_items.takeAt(index);
    invalidate();
    return taken;
}

QSize ChoiceGrid::sizeHint() const
{
    // Room for two columns at the basic minimum; longer titles may still bring the cards into one
    // column at this width.
    const int width = int(std::ceil(m_minimum * 2 + m_spacing));
    return {width, heightForWidth(width)};
}

QSize ChoiceGrid::minimumSize() const
{
    return {int(std::ceil(m_minimum)), 0};
}

void ChoiceGrid::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// The widest full title among the cards that are not hidden, or m_minimum when that is larger:
// with a minimum of 200 and titles needing 187 and 260, the columns are at least 260 wide. Items
// that are not choice cards do not count.
double ChoiceGrid::columnMinimum() const
{
    // The cards' titles come in the one size of a card's title: the grid
    // takes fewer, wider columns rather than shrink a title. Only a title
    // longer than the grid's whole width shrinks (and is cut with "…").
    double minimum = m_minimum;
    for (QLayoutItem* item : m_items)
        if (const auto* card = qobject_cast<const ChoiceCard*>(item->widget()); card && !card->isHidden())
            minimum = std::max(minimum, double(card->fullTitleWidth()));
    return minimum;
}

namespace detail_choicecards {
/// The height of a cell's item at the cell's width: its height for that
/// width where it has one, else (and where the item answers none, as an item
/// of a widget whose own layout has no height for a width does) its ideal
/// height; never below its minimum height.
int cellHeight(const QLayoutItem* item, int width)
{
    const int forWidth = item->hasHeightForWidth() ? item->heightForWidth(width) : -1;
    const int height = forWidth >= 0 ? forWidth : item->sizeHint().height();
    return std::max(height, item->minimumSize().height());
}
} // namespace detail_choicecards

// Returns the height the items need at the width of rect, and moves them only when apply is set.
// Measuring and placing share this path, so the height reported and the height used cannot drift
// apart.
int ChoiceGrid::arrange(const QRect& rect, bool apply) const
{
    const int columns = columnsFor(rect.width(), columnMinimum(), m_spacing);
    const double cell = columnWidth(rect.width(), columns, m_spacing);
    double y = rect.y();
    for (int start = 0; start < m_items.size(); start += columns) {
        int rowHeight = 0;
        for (int c = 0; c < columns && start + c < m_items.size(); ++c) {
            // The tallest item sets how far the next row moves down; each item keeps its own
            // height and sits at the top of its row.
            rowHeight = std::max(rowHeight, detail_choicecards::cellHeight(m_items[start + c], int(cell)));
        }
        if (apply) {
            for (int c = 0; c < columns && start + c < m_items.size(); ++c) {
                QLayoutItem* item = m_items[start + c];
                const int h = detail_choicecards::cellHeight(item, int(cell));
                const double x = rect.x() + c * (cell + m_spacing);
                // Positions come from the unrounded cell width, so rounding does not add up across
                // columns. At a width of 619 with two columns and a spacing of 10, the cell is
                // 304.5: the second item starts at 315, is 304 wide and ends exactly at 619.
                item->setGeometry(QRect(int(std::lround(x)), int(std::lround(y)), int(std::floor(cell)), h));
            }
        }
        y += rowHeight + m_spacing;
    }
    // The loop adds a spacing after the last row too, which is taken off here: rows of 100 and 120
    // with a spacing of 10 give 240 - 10 = 230.
    return m_items.isEmpty() ? 0 : int(std::lround(y - m_spacing - rect.y()));
}

SummaryCard::SummaryCard(const QString& title, std::optional<QString> line, std::optional<QString> symbol,
                         QList<Row> rows, std::function<void(int)> change, std::optional<QString> editableTitle,
                         QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    if (symbol)
        head->addWidget(detail_choicecards::symbolImage(*symbol, Palette::inkStrong(), 22, this), 0, Qt::AlignTop);
    auto* headText = new QVBoxLayout;
    headText->setSpacing(6);
    const QFont titleFont = kerned(Font::text(28, 650.0), -0.5);
    // The presence of the value decides, not its text: an empty editable title still gives a
    // field, with the plain title as its placeholder.
    if (editableTitle) {
        m_field = new QLineEdit(*editableTitle, this);
        m_field->setPlaceholderText(title);
        m_field->setFrame(false);
        m_field->setFont(titleFont);
        QPalette pal = m_field->palette();
        pal.setColor(QPalette::Text, Palette::ink());
        pal.setColor(QPalette::Base, Palette::clear());
        m_field->setPalette(pal);
        m_field->setAccessibleName(QStringLiteral("Titel"));
        m_field->setToolTip(QStringLiteral("Titel ändern"));
        // textEdited comes from the user's typing and not from setText(), so setEditableTitle()
        // does not echo back as an edit.
        connect(m_field, &QLineEdit::textEdited, this, &SummaryCard::titleEdited);
        headText->addWidget(m_field);
    } else {
        // The texts name what the user named: broken anywhere a word is
        // longer than the card is wide, so a name never widens the sheet.
        headText->addWidget(new ClampedText(title, titleFont, Palette::ink(), 3, this));
    }
    if (line && !line->isEmpty())
        headText->addWidget(new ClampedText(*line, Font::text(15), Palette::inkMuted(), 4, this));
    head->addLayout(headText, 1);
    column->addLayout(head);

    if (!rows.isEmpty()) {
        auto* list = new QVBoxLayout;
        list->setSpacing(0);
        for (const Row& row : rows) {
            auto* rowWidget = new QWidget(this);
            auto* layout = new QHBoxLayout(rowWidget);
            layout->setContentsMargins(0, 11, 0, 11);
            layout->setSpacing(12);
            auto* label = makeLabel(row.label, Font::text(13), Palette::inkMuted(), rowWidget);
            label->setFixedWidth(110);
            layout->addWidget(label, 0, Qt::AlignTop);
            layout->addWidget(
                new ClampedText(row.value, Font::text(14, Font::Weight::semibold), Palette::ink(), 3, rowWidget), 1,
                Qt::AlignTop);
            layout->addSpacing(8);
            // The link needs both a step to go to and a callback to call; a row lacking either
            // just shows its value.
            if (row.step && change) {
                auto* link = new LinkButton(QStringLiteral("Ändern"), false, rowWidget);
                link->setAccessibleName(row.label + QStringLiteral(" ändern"));
                const int step = *row.step;
                // Captures copies, because the row and the callback parameter are gone when the
                // link is clicked.
                connect(link, &QAbstractButton::clicked, this, [change, step] { change(step); });
                layout->addWidget(link, 0, Qt::AlignTop);
            }
            rowWidget->setAccessibleName(row.label + QStringLiteral(", ") + row.value);
            list->addWidget(rowWidget);
            m_rows.append(rowWidget);
            m_rules.append(row.label != rows.first().label);
        }
        column->addLayout(list);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SummaryCard::setEditableTitle(const QString& text)
{
    // setText() moves the cursor to the end, so an owner that hands back the text just typed must
    // not reach it, or typing in the middle of a title would jump. Without a field the call does
    // nothing.
    if (m_field && m_field->text() != text)
        m_field->setText(text);
}

void SummaryCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::well());
    painter.drawPath(roundedShape(QRectF(rect()), 16));
    // m_rules runs parallel to m_rows, one entry for each row. The rows are direct children of the
    // card, so their geometry is already in the painter's coordinates.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rules[i])
            continue;
        const QRect r = m_rows[i]->geometry();
        painter.fillRect(QRectF(r.left(), r.top(), r.width(), 1), Palette::hairline());
    }
}

} // namespace quorvel
