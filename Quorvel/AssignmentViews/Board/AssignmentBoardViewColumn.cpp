// The board's columns and the dashed labels of a hovering drag.

#include "Quorvel/AssignmentViews/Board/AssignmentBoardView.h"
#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"

#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"

#include "core/GermanFormat.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::tasks::AssignmentGrouping;
using kelvast::tasks::AssignmentStatus;

namespace detail_boardcolumn {

// The inset keeps text off the dashed line on both sides. The symbol side also counts toward the
// room that textRect reserves, so measuring and painting stay in step.
constexpr double columnLabelInset = 8;
constexpr double columnSymbolSide = 12;

// heightForWidth measures with this font and paintEvent draws with it. A different font in either
// place would make wrapped text miss the height laid out for it.
QFont columnLabelFont()
{
    return Font::text(12, Font::Weight::semibold);
}

QFont columnHeaderFont()
{
    return Font::text(13, Font::Weight::semibold);
}

QFont columnCountFont()
{
    return Font::figures(12);
}

QFont columnGroupFont()
{
    return Font::text(11, Font::Weight::semibold);
}

} // namespace detail_boardcolumn

using namespace detail_boardcolumn;

// ---------------------------------------------------------------------------
// Dashed labels

DashedDropLabel::DashedDropLabel(const QString& text, const QColor& colour, const QColor& textColour,
                                 const QString& symbol, QWidget* parent)
    : QWidget(parent), m_text(text), m_colour(colour), m_textColour(textColour), m_symbol(symbol)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(text);
}

void DashedDropLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The needed height depends on how the text wraps, so a new text has to invalidate the size
    // hints as well as the pixels.
    updateGeometry();
    update();
}

void DashedDropLabel::fade(bool shown)
{
    // Animates the shownAmount property from wherever it stands. Fading out only makes the label
    // transparent; it does not hide the widget, so it would still count as shown in the column.
    motionAnimation(this, "shownAmount", shown ? 1.0 : 0.0, Motion::quick);
}

void DashedDropLabel::setShownAmount(double amount)
{
    if (amount == m_shown)
        return;
    m_shown = amount;
    update();
}

QRectF DashedDropLabel::textRect(const QRectF& area) const
{
    // With a symbol the text starts 8 + 12 + 4 = 24 from the left and ends 8 from the right;
    // without one it is inset 8 on both sides. At width 200 that leaves 168 or 184 for the text.
    const double lead = m_symbol.isEmpty() ? 0 : columnSymbolSide + 4;
    return area.adjusted(columnLabelInset + lead, 0, -columnLabelInset, 0);
}

int DashedDropLabel::heightForWidth(int width) const
{
    const QFontMetricsF metrics(columnLabelFont());
    // The height of 10000 is just ample room, so that only the width limits the wrapping; the
    // result uses nothing but the measured height.
    const QRectF area = textRect(QRectF(0, 0, width, 10000));
    const QRectF needed = metrics.boundingRect(area, Qt::AlignHCenter | Qt::TextWordWrap, m_text);
    // The 12 leaves 6 above and 6 below the text. A text 15 high needs 27 and gets the minimum of
    // 40, while one 45 high gets 57.
    return std::max(minimumHeight, int(std::ceil(needed.height())) + 12);
}

QSize DashedDropLabel::sizeHint() const
{
    return {200, heightForWidth(200)};
}

QSize DashedDropLabel::minimumSizeHint() const
{
    return {60, minimumHeight};
}

void DashedDropLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The animated amount acts as the opacity of line, symbol and text together; values outside 0
    // to 1 count as the nearer end.
    painter.setOpacity(std::clamp(m_shown, 0.0, 1.0));
    // The dashed line lies inside the edge.
    const double half = lineWidth / 2;
    const QRectF edge = QRectF(rect()).adjusted(half, half, -half, -half);
    QPen pen(m_colour, lineWidth);
    // Qt counts dash lengths in pen widths, so dividing by the line width gives dashes of 5 and
    // gaps of 4 pixels whatever the pen's width.
    pen.setDashPattern({5 / lineWidth, 4 / lineWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The path runs half a line width inside the edge, so its radius shrinks by the same 0.75 to
    // 7.25, which keeps the outer corner at 8.
    painter.drawPath(roundedShape(edge, cornerRadius - half));

    const QRectF area = textRect(QRectF(rect()));
    const QFontMetricsF metrics(columnLabelFont());
    const QRectF needed = metrics.boundingRect(area, Qt::AlignHCenter | Qt::TextWordWrap, m_text);
    const QRectF text(area.left(), (height() - needed.height()) / 2, area.width(), needed.height());
    if (!m_symbol.isEmpty()) {
        // The symbol stands before the first line.
        const double lineWidthUsed = std::min(area.width(), needed.width());
        // The centre sits 4 plus half a symbol left of the centred text. When the text fills the
        // area, which starts at 24, the centre is at 14 and the symbol spans 8 to 20, inside the
        // lead that textRect keeps free.
        const double x = area.center().x() - lineWidthUsed / 2 - 4 - columnSymbolSide / 2;
        Symbols::paintAt(painter, QPointF(x, text.top() + metrics.height() / 2), columnSymbolSide, m_symbol, m_colour);
    }
    painter.setFont(columnLabelFont());
    painter.setPen(m_textColour);
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_text);
}

DropTargetLabel::DropTargetLabel(const QString& text, QWidget* parent)
    : DashedDropLabel(text, Palette::accent(), Palette::ink(), QString(), parent)
{
    setObjectName(QStringLiteral("dropTargetLabel"));
}

DropRefusalLabel::DropRefusalLabel(const QString& reason, QWidget* parent)
    : DashedDropLabel(reason, Palette::alert(), Palette::alert(), QStringLiteral("nosign"), parent)
{
    setObjectName(QStringLiteral("dropRefusalLabel"));
    // The base constructor has already stored the text, so setText returns early here; the call
    // matters for the accessible name, which the base set to the bare reason.
    setReason(reason);
}

void DropRefusalLabel::setReason(const QString& reason)
{
    setText(reason);
    setAccessibleName(QStringLiteral("Geht nicht: ") + reason);
}

// ---------------------------------------------------------------------------
// AssignmentColumn

AssignmentColumn::AssignmentColumn(const ContentPlanFaces& faces, AssignmentReadingsModel* readings,
                                   AssignmentBoardView* board, QWidget* parent)
    : QWidget(parent), m_faces(faces), m_readings(readings), m_board(board), m_count(new NumberRoll(this)),
      m_targetLabel(new DropTargetLabel(QString(), this)), m_refusalLabel(new DropRefusalLabel(QString(), this))
{
    installPaintedAccessibility();
    setObjectName(QStringLiteral("assignmentColumn"));
    setAttribute(Qt::WA_Hover);
    // Hiding both explicitly keeps them from appearing along with the column, and shownLabel and
    // showLabel read exactly this hidden flag to tell whether a label is in use.
    m_targetLabel->hide();
    m_refusalLabel->hide();
}

void AssignmentColumn::setColumn(AssignmentStatus status, qsizetype count, const QString& label, QList<Group> groups)
{
    // A new column already has a count of 0, so a first call with 0 would look unchanged and leave
    // the header's number unset. The empty label marks that first call, which is why this is
    // worked out before the label is stored.
    const bool countChanged = count != m_cardCount || m_label.isEmpty();
    m_status = status;
    m_cardCount = count;
    m_groups = std::move(groups);
    // The cached check was made for the old status and board state. It must go before showLabel
    // runs below, which would otherwise show the old answer.
    m_check.reset();
    if (label != m_label) {
        m_label = label;
        setAccessibleName(label);
    }
    if (countChanged) {
        m_count->setText(kelvast::GermanFormat::number(m_cardCount), double(m_cardCount));
    }
    if (m_targeted)
        showLabel();
    paintedElementsChanged(this);
    update();
}

QStringList AssignmentColumn::groupHeaders() const
{
    QStringList titles;
    for (const Group& group : m_groups)
        if (!group.title.isEmpty())
            titles.append(group.title);
    return titles;
}

QString AssignmentColumn::headerAccessibleName() const
{
    // Built from the stored count in plain digits, not from the number roll, whose text is in the
    // German number format.
    return m_label + QStringLiteral(", ") + QString::number(m_cardCount) + QStringLiteral(" Aufträge");
}

QString AssignmentColumn::countText() const
{
    return m_count->text();
}

int AssignmentColumn::cardWidth(int columnWidth)
{
    // Takes the padding off both sides: 200 gives 188. A column narrower than 12 gives 0 instead
    // of a negative width.
    return std::max(0, columnWidth - 2 * padding);
}

int AssignmentColumn::groupHeaderHeight()
{
    // 6 above the line of text.
    return 6 + int(std::ceil(QFontMetricsF(columnGroupFont()).height()));
}

// Walks down the column with y at the bottom of what is placed so far, and puts the spacing before
// each item. Although const, it also records the group header places, so the latest call decides
// where paintEvent and accessibleElements find them.
AssignmentColumn::Slots AssignmentColumn::slotsFor(int width,
                                                   const std::function<int(const QUuid&, int)>& cardHeight) const
{
    Slots result;
    const int inner = cardWidth(width);
    // The first card of an untitled group starts at 6 + 28 + 6 = 40. Two cards 50 high then span
    // 40 to 90 and 96 to 146, and the padding makes 152, which the minimum height raises to 160.
    int y = padding + headerHeight;
    m_groupHeaderRects.clear();
    for (const Group& group : m_groups) {
        // An untitled group gets no rectangle, so the recorded list is indexed by titled groups
        // only. The loops that read it skip untitled groups in the same way.
        if (!group.title.isEmpty()) {
            y += spacing;
            const int h = groupHeaderHeight();
            m_groupHeaderRects.append(QRect(padding, y, inner, h));
            y += h;
        }
        for (const QUuid& card : group.cards) {
            y += spacing;
            const int h = cardHeight(card, inner);
            result.cards.insert(card, QRect(padding, y, inner, h));
            y += h;
        }
    }
    // The label takes a slot below the last card only while one shows, so showing or hiding it
    // changes the column's height and calls for a new layout.
    if (DashedDropLabel* label = shownLabel()) {
        y += spacing;
        const int h = label->heightForWidth(inner);
        result.label = QRect(padding, y, inner, h);
        y += h;
    }
    y += padding;
    result.height = std::max(int(minimumHeight), y);
    return result;
}

QRectF AssignmentColumn::headerRect() const
{
    return QRectF(padding, padding, width() - 2 * padding, headerHeight);
}

AssignmentColumn::DropCheck AssignmentColumn::currentCheck() const
{
    // A drag asks again on each move, so the answer is kept until recheck or setColumn clears it.
    if (m_check)
        return *m_check;
    // Without a recorded dragged card, as with text dragged in from elsewhere, the hover counts as
    // allowed. drop does not rely on this and checks the ids it actually receives.
    DropCheck check = DropCheck::allowed();
    if (m_board && m_board->dragging() && m_faces.plan && m_readings)
        check = m_readings->moveCheck(*m_board->dragging(), m_status);
    m_check = check;
    return check;
}

void AssignmentColumn::recheck()
{
    m_check.reset();
    if (m_targeted)
        showLabel();
}

bool AssignmentColumn::dragOver()
{
    // Repeated calls while hovering return early in setTargeted, so the label and layout are set
    // up only on entering.
    setTargeted(true);
    return currentCheck().kind == DropCheck::Kind::allowed;
}

void AssignmentColumn::dragLeft()
{
    setTargeted(false);
}

QList<QUuid> AssignmentColumn::droppedIds(const QString& text)
{
    // The pattern admits only the hyphenated form of 36 characters, in either case and without
    // braces. Any other line is skipped, not treated as an error.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    QList<QUuid> ids;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of a line ending in CR LF, which would
        // otherwise fail the pattern.
        const QString item = line.trimmed();
        if (form.match(item).hasMatch())
            ids.append(QUuid::fromString(item));
    }
    return ids;
}

namespace detail_boardcolumn {

/// Moves the assignments to the status one after the other, each once the
/// one before it is done; continues on the model, so a column that is gone
/// meanwhile does not matter.
void columnMoveInTurn(ContentPlanFacesPointer faces, QList<QUuid> ids, AssignmentStatus status)
{
    // The empty list ends the chain; a faces pointer that no longer holds stops it early.
    if (!faces || ids.isEmpty())
        return;
    // Takes the first id off this call's own copy, so the continuation captures only the rest:
    // with A and B, A is set now and the next call gets just B.
    const QUuid first = ids.takeFirst();
    faces.assignmentChanges()->setStatus(status, first).then(faces.object(), [faces, ids, status] {
        columnMoveInTurn(faces, ids, status);
    });
}

} // namespace detail_boardcolumn

bool AssignmentColumn::drop(const QString& text)
{
    // Comes before every return, so the hover look ends whether or not the drop is taken.
    setTargeted(false);
    if (!m_faces.plan || !m_readings)
        return false;
    const QList<QUuid> ids = droppedIds(text);
    if (ids.isEmpty())
        return false;
    // Checks all ids before the first move, so one refusal among three leaves all three where they
    // are. A card already in this status is not "allowed" either and turns the whole drop down.
    for (const QUuid& id : ids)
        if (m_readings->moveCheck(id, m_status).kind != DropCheck::Kind::allowed)
            return false;
    columnMoveInTurn(ContentPlanFacesPointer(m_faces), ids, m_status);
    // True means the moves have been started, not that they are done.
    return true;
}

DashedDropLabel* AssignmentColumn::shownLabel() const
{
    if (!m_targeted)
        return nullptr;
    // isHidden tells whether the label itself was hidden. isVisible would also be false while a
    // parent is not shown, and the layout would then leave out the label's slot.
    if (!m_targetLabel->isHidden())
        return m_targetLabel;
    if (!m_refusalLabel->isHidden())
        return m_refusalLabel;
    return nullptr;
}

void AssignmentColumn::setTargeted(bool targeted)
{
    // Keeps a drag that moves within the column from restarting animations and laying out the
    // board each time.
    if (targeted == m_targeted)
        return;
    // Must be set before showLabel, which reads it for the tint and whose layout request asks
    // shownLabel for the label.
    m_targeted = targeted;
    if (targeted) {
        showLabel();
    } else {
        m_targetLabel->hide();
        m_refusalLabel->hide();
    }
    // When the drag has left, the first operand settles it and no check is made.
    const bool tinted = m_targeted && currentCheck().kind == DropCheck::Kind::allowed;
    motionAnimation(this, "tintAmount", tinted ? 1.0 : 0.0, Motion::quick);
    if (m_board)
        m_board->layOut();
}

// Brings label, tint and layout in line with the current check. It runs on entering and again when
// the check or the column changes during a hover, so it must cope with a label that is already
// showing.
void AssignmentColumn::showLabel()
{
    const DropCheck check = currentCheck();
    DashedDropLabel* shown = nullptr;
    switch (check.kind) {
    case DropCheck::Kind::allowed:
        m_targetLabel->setText(QStringLiteral("Hierher: ") + m_label);
        // setText leaves the accessible name alone, so it has to be set along with the text.
        m_targetLabel->setAccessibleName(m_targetLabel->text());
        shown = m_targetLabel;
        break;
    case DropCheck::Kind::refused:
        m_refusalLabel->setReason(check.reason);
        shown = m_refusalLabel;
        break;
    // The card already stands in this status: neither label shows and the column is not tinted.
    case DropCheck::Kind::same:
        break;
    }
    for (DashedDropLabel* label :
         {static_cast<DashedDropLabel*>(m_targetLabel), static_cast<DashedDropLabel*>(m_refusalLabel)}) {
        if (label == shown) {
            // Only a label that was hidden starts at 0 and fades in; one already showing keeps its
            // opacity, so a recheck does not make it flicker.
            if (label->isHidden()) {
                label->setShownAmount(0);
                label->show();
                label->fade(true);
            }
        } else {
            label->hide();
        }
    }
    const bool tinted = m_targeted && check.kind == DropCheck::Kind::allowed;
    motionAnimation(this, "tintAmount", tinted ? 1.0 : 0.0, Motion::quick);
    // Asked for last, once the right label is showing with its new text, because slotsFor measures
    // that label.
    if (m_board)
        m_board->layOut();
}

void AssignmentColumn::placeLabel(const QRect& where)
{
    if (DashedDropLabel* label = shownLabel())
        label->setGeometry(where);
}

QColor AssignmentColumn::fillColour() const
{
    // A tint of 0 gives the resting background and 1 the full accent tint; the clamp keeps the
    // blend within these two.
    return Palette::blend(Palette::withOpacity(Palette::well(), 0.75), Palette::accentTint(),
                          std::clamp(m_tint, 0.0, 1.0));
}

void AssignmentColumn::setTintAmount(double amount)
{
    if (amount == m_tint)
        return;
    m_tint = amount;
    update();
}

QList<PaintedElement> AssignmentColumn::accessibleElements() const
{
    QList<PaintedElement> elements;
    PaintedElement header;
    header.name = headerAccessibleName();
    header.role = QAccessible::Heading;
    header.rect = headerRect();
    elements.append(header);
    qsizetype index = 0;
    for (const Group& group : m_groups) {
        if (group.title.isEmpty())
            continue;
        PaintedElement title;
        title.name = group.title;
        title.role = QAccessible::Heading;
        // Groups may have changed since the last layout. A title without a recorded place is still
        // listed, just without a rectangle.
        if (index < m_groupHeaderRects.size())
            title.rect = m_groupHeaderRects[index];
        ++index;
        elements.append(title);
    }
    return elements;
}

void AssignmentColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColour());
    painter.drawPath(roundedShape(QRectF(rect()), cornerRadius));

    // Header: symbol, label, count, then nothing (it hugs the leading edge).
    const QRectF header = headerRect().adjusted(6, 0, -6, 0);
    const QColor symbolColour = m_status == AssignmentStatus::posted ? Palette::inkFaint() : Palette::ok();
    Symbols::paintAt(painter, QPointF(header.left() + 7, header.center().y()), 10, assignmentStatusSymbol(m_status),
                     symbolColour);
    // The symbol takes 14 and a gap of 6, so in the column the label starts at 6 + 6 + 20 = 32.
    double x = header.left() + 14 + 6;
    const QFont titleFont = columnHeaderFont();
    const QFontMetricsF titleMetrics(titleFont);
    // Holds back 30 at the end for the count, so a long label is shortened before it can push the
    // number out.
    const QString title = titleMetrics.elidedText(m_label, Qt::ElideRight, std::max(0.0, header.right() - x - 30));
    painter.setFont(titleFont);
    painter.setPen(Palette::ink());
    painter.drawText(QRectF(x, header.top(), header.right() - x, header.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
    // Advances by the width of the shortened title, so the count follows directly after what was
    // drawn.
    x += titleMetrics.horizontalAdvance(title) + 6;
    m_count->paint(painter, QRectF(x, header.top(), std::max(0.0, header.right() - x), header.height()),
                   columnCountFont(), Palette::inkFaint());

    // Group headers, where the last layout put them.
    painter.setFont(columnGroupFont());
    painter.setPen(Palette::inkFaint());
    const QFontMetricsF groupMetrics(columnGroupFont());
    qsizetype index = 0;
    for (const Group& group : m_groups) {
        if (group.title.isEmpty())
            continue;
        // New groups can be painted before the next layout; those without a recorded place are
        // left out until then.
        if (index >= m_groupHeaderRects.size())
            break;
        // The inset of 6 at the top matches the 6 that groupHeaderHeight adds above the line of
        // text.
        const QRectF line = QRectF(m_groupHeaderRects[index++]).adjusted(6, 6, -6, 0);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignTop,
                         groupMetrics.elidedText(group.title, Qt::ElideRight, line.width()));
    }
}

} // namespace quorvel
