/*
 * Shows folder templates as cards in a grid and, below them, one section per place with that
 * place's proposals. A click or key press on a card runs FoldersTab::choose(), which tells the
 * owner and moves the marks; new proposals come back through setContent(), which rebuilds the
 * sections. A section's proposals are ProposalRow values rather than widgets: ProposalTable
 * places, paints and hit-tests them, relying on one row height shared by all. The rows hold
 * pointers into m_proposals, so whenever that list is replaced the sections have to be rebuilt
 * before control returns to the event loop.
 */
#include "Quorvel/OrganizePage/FoldersTab.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizePage/OrganizeResults.h"
#include "Quorvel/OrganizeViews/OrganizeParts.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "core/GermanFormat.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_folderstab {

/// The square frame of a symbol of `size`.
QSize symbolFrame(double size)
{
    // The side is a fifth larger than the symbol and rounded up to whole pixels: a size of 13
    // gives 15.6 and so a frame of 16 by 16.
    const int side = int(std::ceil(size * 1.2));
    return {side, side};
}

QFont sourceFont()
{
    return Font::figures(12, Font::Weight::medium);
}
QFont targetFont()
{
    return Font::figures(12, Font::Weight::semibold);
}
QFont detailFont()
{
    return Font::text(12);
}

// The switch has no default, so a compiler can warn about a kind without a case. The return behind
// it covers values outside the enum and draws them as a folder.
QString placeSymbol(kelvast::OrganizePlace::Kind kind)
{
    switch (kind) {
    case kelvast::OrganizePlace::Kind::mac:
        return QStringLiteral("laptopcomputer");
    case kelvast::OrganizePlace::Kind::drive:
        return QStringLiteral("externaldrive");
    case kelvast::OrganizePlace::Kind::folder:
        return QStringLiteral("folder");
    }
    return QStringLiteral("folder");
}

} // namespace detail_folderstab

// ---- TemplateCard ---------------------------------------------------------

TemplateCard::TemplateCard(kelvast::OrganizeTemplate layout, bool isSelected, bool isRecommended,
                           std::function<void()> select, QWidget* parent)
    : QWidget(parent), m_template(std::move(layout)), m_selected(isSelected), m_recommended(isRecommended),
      m_select(std::move(select))
{
    setObjectName(QStringLiteral("templateCard"));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the card, which keyPressEvent() needs, while a mouse click does not move the
    // focus to it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(m_template.title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    QLabel* title = makeLabel(m_template.title, Font::text(13, Font::Weight::semibold), Palette::ink(), this);
    title->setObjectName(QStringLiteral("templateTitle"));
    header->addWidget(title, 0, Qt::AlignVCenter);
    m_pill = new StatusPill(QStringLiteral("passt zu dir"), StatusPill::Style::ok, std::nullopt, false, this);
    header->addWidget(m_pill, 0, Qt::AlignVCenter);
    header->addStretch();
    m_check = new SymbolGlyph(QString(), 15, QColor(), detail_folderstab::symbolFrame(15), this);
    m_check->setObjectName(QStringLiteral("templateCheck"));
    header->addWidget(m_check, 0, Qt::AlignVCenter);
    column->addLayout(header);
    QLabel* summary = makeLabel(m_template.summary, Font::text(12), Palette::inkMuted(), this);
    summary->setWordWrap(true);
    column->addWidget(summary);
    auto* tree = new QVBoxLayout;
    tree->setContentsMargins(0, 4, 0, 0);
    tree->setSpacing(2);
    // treeLine() widens the indentation before the line goes into its label. The labels are kept
    // in m_tree in the order of the template's lines.
    for (const QString& line : m_template.tree) {
        QLabel* label = makeLabel(treeLine(line), Font::figures(10.5), Palette::inkMuted(), this);
        label->setObjectName(QStringLiteral("templateTreeLine"));
        // An ignored width keeps a long folder line from widening the card; a line longer than the
        // card is cut off instead.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_tree.append(label);
        tree->addWidget(label);
    }
    column->addLayout(tree);
    // Extra height gathers below the tree, so the header and the text stay at the top when the
    // card is taller than its content.
    column->addStretch();
    // Both setters write to m_check and m_pill, so they can run only after those exist. They turn
    // the constructor's flags into visible marks; until then the check glyph has neither symbol
    // nor color.
    setSelected(m_selected);
    setRecommended(m_recommended);
}

void TemplateCard::setSelected(bool selected)
{
    m_selected = selected;
    // The cast holds because the constructor puts a SymbolGlyph into m_check; another widget there
    // would make this call undefined.
    static_cast<SymbolGlyph*>(m_check)->set(selected ? QStringLiteral("checkmark.circle.fill")
                                                     : QStringLiteral("circle"),
                                            selected ? Palette::accent() : Palette::rule());
    setAccessibleDescription(selected ? QStringLiteral("ausgewählt") : QString());
    // The fill and the border are worked out from m_selected while painting, so the card has to be
    // painted again.
    update();
}

void TemplateCard::setRecommended(bool recommended)
{
    m_recommended = recommended;
    // A hidden pill leaves the header layout, and the stretch behind it takes up the room.
    m_pill->setVisible(recommended);
}

// Selection comes before hovering, so a selected card keeps its tint while the pointer is over it.
QColor TemplateCard::fill() const
{
    if (m_selected)
        return Palette::accentTint();
    if (m_hovering)
        return Palette::well();
    return Palette::paper();
}

QColor TemplateCard::border() const
{
    return m_selected ? Palette::accent() : Palette::hairline();
}

double TemplateCard::borderWidth() const
{
    return m_selected ? 1.5 : 1.0;
}

// Widens each pair of spaces to three characters and copies everything else, so nested folders
// stand out more. Four spaces and "RAW" (7 characters) become six spaces and "RAW" (9). Pairs are
// taken from the left anywhere in the line: of three spaces the first two become three and the
// last stays single.
QString TemplateCard::treeLine(const QString& line)
{
    QString drawn;
    // A line of nothing but pairs grows by half, which is the most this loop can add, so the
    // string needs no second allocation.
    drawn.reserve(line.size() + line.size() / 2);
    for (qsizetype i = 0; i < line.size();) {
        if (line[i] == QLatin1Char(' ') && i + 1 < line.size() && line[i + 1] == QLatin1Char(' ')) {
            drawn += QStringLiteral("   ");
            i += 2;
        } else {
            drawn += line[i];
            ++i;
        }
    }
    return drawn;
}

// Mouse and keyboard both end here. A card without a callback ignores the click.
void TemplateCard::click()
{
    if (m_select)
        m_select();
}

void TemplateCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawPath(roundedShape(area, 12));
    strokeInside(painter, area, 12, border(), borderWidth());
}

void TemplateCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    update();
}

void TemplateCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    update();
}

void TemplateCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The card still gets the release when the pointer was dragged off it with the button down;
    // the test of the rectangle lets the user cancel a click that way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TemplateCard::keyPressEvent(QKeyEvent* event)
{
    // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter. A handled
    // key does not go to the base class, which would pass it on to the parent, where Return could
    // trigger a dialog's default button.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- ProposalRow ----------------------------------------------------------

QString ProposalRow::pillText(kelvast::OrganizeProposal::State state)
{
    switch (state) {
    case kelvast::OrganizeProposal::State::fits:
        return QStringLiteral("passt");
    case kelvast::OrganizeProposal::State::move:
        return QStringLiteral("verschieben");
    case kelvast::OrganizeProposal::State::review:
        return QStringLiteral("prüfen");
    }
    // Reached only by a value outside the enum, which gives an empty pill.
    return {};
}

StatusPill::Style ProposalRow::pillStyle(kelvast::OrganizeProposal::State state)
{
    switch (state) {
    case kelvast::OrganizeProposal::State::fits:
        return StatusPill::Style::ok;
    case kelvast::OrganizeProposal::State::move:
        return StatusPill::Style::neutral;
    case kelvast::OrganizeProposal::State::review:
        return StatusPill::Style::warn;
    }
    return StatusPill::Style::neutral;
}

// An empty source stands for the place's top level and gets a text of its own. Without a place the
// path is shown as the proposal has it.
QString ProposalRow::sourceText() const
{
    if (proposal.source.isEmpty())
        return QStringLiteral("Oberste Ebene");
    return place ? place->display(proposal.source) : proposal.source;
}

// A fitting folder stays where it is, so paint() draws no arrow and no target for it and leaves
// the whole width to the source.
bool ProposalRow::showsTarget() const
{
    return proposal.state != kelvast::OrganizeProposal::State::fits;
}

// Joins the reason with what is known about the folder. Raw files and other photos count together,
// and a count of zero is left out, while the size shows even when it is zero. A folder with no
// photos and 3 videos reads: reason · 3 Videos · size. Without a folder only the reason remains.
QString ProposalRow::detailLine() const
{
    QStringList parts{proposal.reason};
    if (folder) {
        const int photos = folder->count({kelvast::OrganizeKind::rawPhoto, kelvast::OrganizeKind::photo});
        if (photos > 0)
            parts << kelvast::GermanFormat::number(photos) + QStringLiteral(" Fotos");
        const int videos = folder->count({kelvast::OrganizeKind::video});
        if (videos > 0)
            parts << kelvast::GermanFormat::number(videos) + QStringLiteral(" Videos");
        parts << kelvast::GermanFormat::bytes(folder->totalBytes());
    }
    return parts.join(QStringLiteral(" · "));
}

QString ProposalRow::revealPath() const
{
    // When the row has no place, the proposal's own place serves as the root of the path.
    return OrganizeReveal::join(place ? place->root : proposal.place, proposal.source);
}

int ProposalRow::height()
{
    // Worked out once and kept, so a later font change does not reach it. The sum follows the
    // layout in paint(): 12 above, the first line (at least 14), a gap of 4, the second line, 12
    // below. Line heights of 15 and 15 give 58. Changing a distance in paint() means changing it
    // here too.
    static const int h = [] {
        const double first = QFontMetricsF(detail_folderstab::sourceFont()).height();
        const double second = QFontMetricsF(detail_folderstab::detailFont()).height();
        return int(std::ceil(12 + std::max(first, 14.0) + 4 + second + 12));
    }();
    return h;
}

QRectF ProposalRow::magnifierRect(const QRectF& rect)
{
    // A square of 26 at the row's right edge, centered vertically. Painting and hit testing both
    // take it from here, so the drawn button and the clickable area agree.
    return {rect.right() - 26, rect.center().y() - 13, 26, 26};
}

void ProposalRow::paint(QPainter& painter, const QRectF& rect, bool magnifierHovered) const
{
    // Paired with the restore() at the end, so that the antialiasing, font and pen of one row do
    // not carry over to the dividers and rows painted after it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The state pill in its 92 px column.
    const QString pill = pillText(proposal.state);
    const double pillWidth = std::min(92.0, StatusPill::plainWidth(pill));
    StatusPill::paintPlain(painter, QRectF(rect.left(), rect.center().y() - 10, pillWidth, 20), pill,
                           pillStyle(proposal.state));

    const QRectF magnifier = magnifierRect(rect);
    // The text starts behind the full 92 px column even when the pill is narrower, which lines up
    // the sources of all rows. In a row 400 wide the text runs from 106 to 360, so 254 are
    // available; in a very narrow row the width stops at 0 instead of going negative.
    const double left = rect.left() + 92 + 14;
    const double right = magnifier.left() - 14;
    const double available = std::max(0.0, right - left);
    const QFontMetricsF sourceMetrics(detail_folderstab::sourceFont());
    const QFontMetricsF targetMetrics(detail_folderstab::targetFont());
    const QFontMetricsF detailMetrics(detail_folderstab::detailFont());
    const double firstHeight = std::max(sourceMetrics.height(), 14.0);
    const double top = rect.top() + 12;
    const QString source = sourceText();
    double sourceWidth = sourceMetrics.horizontalAdvance(source);
    double targetWidth = 0;
    const double arrowWidth = 12;
    if (showsTarget()) {
        targetWidth = targetMetrics.horizontalAdvance(proposal.target);
        // The 16 are the gaps of 8 on both sides of the arrow. With 254 available the room is 226
        // and half of it 113. A source of 60 and a target of 300 become 60 and 166; a source of
        // 200 and a target of 50 become 176 and 50; two texts of 200 get 113 each.
        const double room = std::max(0.0, available - arrowWidth - 16);
        if (sourceWidth + targetWidth > room) {
            // Both are cut in the middle, neither below its share.
            const double half = room / 2;
            if (sourceWidth < half)
                targetWidth = room - sourceWidth;
            else if (targetWidth < half)
                sourceWidth = room - targetWidth;
            else
                sourceWidth = targetWidth = half;
        }
    } else {
        sourceWidth = std::min(sourceWidth, available);
    }
    const QRectF sourceRect(left, top, sourceWidth, firstHeight);
    painter.setFont(detail_folderstab::sourceFont());
    painter.setPen(Palette::ink());
    // The extra half pixel keeps a text that was given exactly its measured width from being
    // shortened through rounding.
    painter.drawText(sourceRect, Qt::AlignLeft | Qt::AlignVCenter,
                     sourceMetrics.elidedText(source, Qt::ElideMiddle, sourceWidth + 0.5));
    if (showsTarget()) {
        const double arrowX = sourceRect.right() + 8;
        Symbols::paintAt(painter, QPointF(arrowX + arrowWidth / 2, sourceRect.center().y()), 10,
                         QStringLiteral("arrow.right"), Palette::inkFaint());
        const QRectF targetRect(arrowX + arrowWidth + 8, top, targetWidth, firstHeight);
        painter.setFont(detail_folderstab::targetFont());
        // The accent marks a target the folder is to move to; for a proposal under review the
        // target stays muted.
        painter.setPen(proposal.state == kelvast::OrganizeProposal::State::move ? Palette::accent()
                                                                                : Palette::inkMuted());
        painter.drawText(targetRect, Qt::AlignLeft | Qt::AlignVCenter,
                         targetMetrics.elidedText(proposal.target, Qt::ElideMiddle, targetWidth + 0.5));
    }
    const QRectF detailRect(left, top + firstHeight + 4, available, detailMetrics.height());
    painter.setFont(detail_folderstab::detailFont());
    painter.setPen(Palette::inkMuted());
    painter.drawText(detailRect, Qt::AlignLeft | Qt::AlignVCenter,
                     detailMetrics.elidedText(detailLine(), Qt::ElideRight, available));

    // The magnifier, drawn as the toolbar icon button.
    const ButtonLook look = ToolbarIconButtonStyle::look(magnifierHovered, false, false, Palette::accent());
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawPath(roundedShape(magnifier, 8));
    // pixelSize() is -1 for a font set in points; the lower bound keeps the icon's square from
    // turning negative.
    const double glyph = std::max(1, ToolbarIconButtonStyle::font().pixelSize());
    QRectF icon(0, 0, glyph, glyph);
    icon.moveCenter(magnifier.center());
    Symbols::paint(painter, icon, QStringLiteral("magnifyingglass"), look.label);
    painter.restore();
}

// ---- ProposalTable --------------------------------------------------------

ProposalTable::ProposalTable(QList<ProposalRow> rows, QWidget* parent) : QWidget(parent), m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("proposalTable"));
    // Without tracking, moves arrive only while a button is held, and the magnifier could not
    // light up under the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height comes from m_rows, which is already filled here. FoldersTab makes a new table for
    // new rows, so the height is not adjusted afterwards.
    setFixedHeight(sizeHint().height());
    setAccessibleName(QStringLiteral("Vorschlag"));
}

QRectF ProposalTable::rowRect(int index) const
{
    const int h = ProposalRow::height();
    // The hairline at the top takes the first pixel, and each row is followed by one pixel for a
    // divider. With a row height of 58 the rows start at 1, 60 and 119.
    return {0, 1.0 + index * (h + 1.0), double(width()), double(h)};
}

bool ProposalTable::hasDividerBelow(int index) const
{
    // No divider under the row of the last shown proposal.
    return index >= 0 && index < m_rows.size() && m_rows[index].proposal.id() != m_rows.last().proposal.id();
}

void ProposalTable::reveal(int index) const
{
    if (index >= 0 && index < m_rows.size())
        OrganizeReveal::show({m_rows[index].revealPath()});
}

QSize ProposalTable::sizeHint() const
{
    const qsizetype n = m_rows.size();
    // One pixel for the top line, the rows, and a divider between neighbors: three rows of 58 make
    // 1 + 174 + 2 = 177, and no rows make 1. The sum is limited to Qt's largest widget size before
    // it is narrowed to int.
    const qint64 height = 1 + n * ProposalRow::height() + std::max<qsizetype>(0, n - 1);
    return {400, int(std::min<qint64>(height, QWIDGETSIZE_MAX))};
}

QSize ProposalTable::minimumSizeHint() const
{
    return {200, sizeHint().height()};
}

void ProposalTable::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), Palette::hairline());
    // Besides saving work, this protects the clamps below, whose upper bound would be -1 for an
    // empty list.
    if (m_rows.isEmpty())
        return;
    const int step = ProposalRow::height() + 1;
    const QRect exposed = event->rect();
    // Only rows touching the exposed area are painted, which keeps long tables quick to scroll.
    // With a step of 59 an exposed top of 130 gives 129 / 59 = 2. A divider belongs to the row
    // above it: y = 59 gives 58 / 59 = 0, so row 0 is painted together with its line.
    const int first = std::clamp((exposed.top() - 1) / step, 0, int(m_rows.size()) - 1);
    const int last = std::clamp((exposed.bottom() - 1) / step, 0, int(m_rows.size()) - 1);
    for (int i = first; i <= last; ++i) {
        const QRectF r = rowRect(i);
        m_rows[i].paint(painter, r, m_hovered == i);
        if (hasDividerBelow(i))
            painter.fillRect(QRectF(0, r.bottom(), width(), 1), Palette::hairline());
    }
}

std::optional<int> ProposalTable::magnifierAt(const QPointF& point) const
{
    // Points on the top line are turned away here, since the conversion to int rounds toward zero
    // and would assign them to row 0.
    if (m_rows.isEmpty() || point.y() < 1)
        return std::nullopt;
    const int index = int((point.y() - 1) / (ProposalRow::height() + 1));
    if (index < 0 || index >= m_rows.size())
        return std::nullopt;
    // The division also counts the divider pixel as part of the row above; the magnifier's own
    // rectangle has the last word.
    if (ProposalRow::magnifierRect(rowRect(index)).contains(point))
        return index;
    return std::nullopt;
}

void ProposalTable::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> hovered = magnifierAt(event->position());
    // Nothing is repainted while the pointer stays on the same magnifier or off all of them. On a
    // change only the row losing the highlight and the one gaining it are updated.
    if (hovered != m_hovered) {
        if (m_hovered)
            update(rowRect(*m_hovered).toAlignedRect());
        m_hovered = hovered;
        if (m_hovered)
            update(rowRect(*m_hovered).toAlignedRect());
        setCursor(m_hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void ProposalTable::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the magnifier reacts to a click; a release elsewhere in the row goes to the base class.
    if (event->button() == Qt::LeftButton)
        if (const std::optional<int> index = magnifierAt(event->position())) {
            reveal(*index);
            return;
        }
    QWidget::mouseReleaseEvent(event);
}

void ProposalTable::leaveEvent(QEvent* event)
{
    // No further moves arrive once the pointer is outside, so the highlight has to be cleared
    // here.
    if (m_hovered) {
        update(rowRect(*m_hovered).toAlignedRect());
        m_hovered.reset();
    }
    QWidget::leaveEvent(event);
}

bool ProposalTable::event(QEvent* event)
{
    // The table is a single widget, so one tooltip for all of it would also appear over the text.
    // The tip is chosen by position instead, and a tip still showing is hidden when the pointer
    // rests elsewhere.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (magnifierAt(help->pos()))
            QToolTip::showText(help->globalPos(), OrganizeReveal::buttonText(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---- FoldersTab -----------------------------------------------------------

FoldersTab::FoldersTab(ProposalPairs proposals, QList<kelvast::OrganizePlace> places, kelvast::OrganizeTemplate layout,
                       TemplateID templateID, TemplateID recommended, std::function<void(TemplateID)> onChoose,
                       std::function<void(TemplateID)> setTemplateID, std::function<void()> onCreateStructure,
                       std::function<void()> onCopy, QWidget* parent)
    : QWidget(parent), m_proposals(std::move(proposals)), m_places(std::move(places)), m_template(std::move(layout)),
      m_templateID(templateID), m_recommended(recommended), m_onChoose(std::move(onChoose)),
      m_setTemplateID(std::move(setTemplateID)), m_onCreateStructure(std::move(onCreateStructure)),
      m_onCopy(std::move(onCopy))
{
    setObjectName(QStringLiteral("foldersTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);

    auto* choice = new QWidget(this);
    choice->setObjectName(QStringLiteral("templateChoice"));
    auto* choiceColumn = new QVBoxLayout(choice);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    choiceColumn->setSpacing(14);
    QLabel* heading =
        makeLabel(QStringLiteral("Vorlage"), Font::text(13, Font::Weight::semibold), Palette::ink(), choice);
    heading->setAccessibleDescription(QStringLiteral("Überschrift"));
    choiceColumn->addWidget(heading);
    m_cardBox = new QWidget(choice);
    auto* grid = new ChoiceGrid(230, m_cardBox, 12);
    for (const kelvast::OrganizeTemplate& each : kelvast::OrganizeTemplate::all()) {
        // The callback outlives the loop, so it captures a copy of the id and not the loop's
        // reference.
        const TemplateID id = each.id;
        auto* card = new TemplateCard(
            each, id == m_templateID, id == m_recommended, [this, id] { choose(id); }, m_cardBox);
        m_cards.append(card);
        grid->addWidget(card);
    }
    choiceColumn->addWidget(m_cardBox);
    column->addWidget(choice);

    auto* proposalsBox = new QWidget(this);
    proposalsBox->setObjectName(QStringLiteral("proposals"));
    auto* proposalsColumn = new QVBoxLayout(proposalsBox);
    proposalsColumn->setContentsMargins(0, 0, 0, 0);
    proposalsColumn->setSpacing(16);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    QLabel* proposalHeading =
        makeLabel(QStringLiteral("Vorschlag"), Font::text(13, Font::Weight::semibold), Palette::ink(), proposalsBox);
    proposalHeading->setAccessibleDescription(QStringLiteral("Überschrift"));
    header->addWidget(proposalHeading, 0, Qt::AlignVCenter);
    header->addStretch();
    m_filter = new QCheckBox(QStringLiteral("Nur, was nicht passt"), proposalsBox);
    m_filter->setFont(Font::text(13));
    m_filter->setChecked(m_onlyOpen);
    connect(m_filter, &QCheckBox::toggled, this, &FoldersTab::setOnlyOpen);
    header->addWidget(m_filter, 0, Qt::AlignVCenter);
    m_copy = new SecondaryButton(QStringLiteral("Als Checkliste kopieren"), proposalsBox);
    // The button is there even without a callback and then does nothing when clicked.
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_onCopy)
            m_onCopy();
    });
    header->addWidget(m_copy, 0, Qt::AlignVCenter);
    // Without a callback no button is made at all, which is why setContent() tests m_create before
    // using it. A template without folders has nothing to create, so the button is hidden for it.
    if (m_onCreateStructure) {
        m_create = new SecondaryButton(QStringLiteral("Leere Ordner anlegen …"), proposalsBox);
        m_create->setToolTip(QStringLiteral(
            "Legt die Ordner der Vorlage in einem Ziel an, das du wählst. Dateien fasst Quorvel nicht an."));
        connect(m_create, &QAbstractButton::clicked, this, [this] {
            if (m_onCreateStructure)
                m_onCreateStructure();
        });
        header->addWidget(m_create, 0, Qt::AlignVCenter);
        m_create->setVisible(!m_template.folders.isEmpty());
    }
    proposalsColumn->addLayout(header);
    m_sectionsBox = new QWidget(proposalsBox);
    m_sectionsColumn = new QVBoxLayout(m_sectionsBox);
    m_sectionsColumn->setContentsMargins(0, 0, 0, 0);
    m_sectionsColumn->setSpacing(16);
    proposalsColumn->addWidget(m_sectionsBox);
    column->addWidget(proposalsBox);
    // Comes last because it fills m_sectionsColumn and reads the members set from the arguments.
    rebuildSections();
}

void FoldersTab::setContent(ProposalPairs proposals, QList<kelvast::OrganizePlace> places,
                            kelvast::OrganizeTemplate layout, TemplateID templateID, TemplateID recommended)
{
    // All members are replaced before anything is rebuilt, since the rebuilding methods read them.
    // The filter is left alone, so new content appears under the setting the user chose.
    m_proposals = std::move(proposals);
    m_places = std::move(places);
    m_template = std::move(layout);
    m_templateID = templateID;
    m_recommended = recommended;
    rebuildCards();
    if (m_create)
        m_create->setVisible(!m_template.folders.isEmpty());
    rebuildSections();
}

void FoldersTab::rebuildCards()
{
    // The cards stay (one may be handling its own click); only their marks change.
    for (TemplateCard* card : std::as_const(m_cards)) {
        card->setSelected(card->layoutTemplate().id == m_templateID);
        card->setRecommended(card->layoutTemplate().id == m_recommended);
    }
}

// Marks the chosen card at once but leaves the sections as they are, because the matching
// proposals arrive only through setContent(). The id is set after m_onChoose, so it holds even if
// that callback has already brought in other content. The tab must survive m_onChoose, as its
// members are used afterwards. Choosing the selected card again runs both callbacks again.
void FoldersTab::choose(TemplateID id)
{
    if (m_onChoose)
        m_onChoose(id);
    m_templateID = id;
    rebuildCards();
    if (m_setTemplateID)
        m_setTemplateID(id);
}

void FoldersTab::setOnlyOpen(bool on)
{
    // Ends the echo from the checkbox: setChecked() below emits toggled, which calls this method
    // again with the same value. As m_onlyOpen is set before that, the second call returns here
    // and the sections are rebuilt once.
    if (on == m_onlyOpen)
        return;
    m_onlyOpen = on;
    if (m_filter->isChecked() != on)
        m_filter->setChecked(on);
    rebuildSections();
}

// Counts over all proposals of the place, whatever the filter hides: three fitting ones out of
// five give "3 von 5 Ordnern passen". The Mac gets a fixed sentence instead of a count.
QString FoldersTab::placeSummary(const kelvast::OrganizePlace& place, const QList<kelvast::OrganizeProposal>& proposals)
{
    if (place.kind == kelvast::OrganizePlace::Kind::mac)
        return QStringLiteral("Aufnahmen, die auf die SSD gehören");
    const auto fitting = std::count_if(proposals.cbegin(), proposals.cend(), [](const kelvast::OrganizeProposal& p) {
        return p.state == kelvast::OrganizeProposal::State::fits;
    });
    return QString::number(fitting) + QStringLiteral(" von ") + QString::number(proposals.size())
        + QStringLiteral(" Ordnern passen");
}

void FoldersTab::rebuildSections()
{
    // Cleared first, so that no entry points to a widget the next line disposes of.
    m_sectionParts.clear();
    emptyLayout(m_sectionsColumn, HeldWidgets::deleted);
    for (const auto& [place, proposals] : std::as_const(m_proposals)) {
        auto* section = new QWidget(m_sectionsBox);
        section->setObjectName(QStringLiteral("placeSection"));
        auto* sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->setSpacing(8);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(8);
        header->addWidget(new SymbolGlyph(detail_folderstab::placeSymbol(place.kind), 13, Palette::inkMuted(),
                                          detail_folderstab::symbolFrame(13), section),
                          0, Qt::AlignVCenter);
        QLabel* name = makeLabel(place.name, Font::text(14, Font::Weight::semibold), Palette::ink(), section);
        name->setObjectName(QStringLiteral("placeName"));
        header->addWidget(name, 0, Qt::AlignVCenter);
        Section parts;
        parts.summary = makeLabel(placeSummary(place, proposals), Font::text(12), Palette::inkMuted(), section);
        parts.summary->setObjectName(QStringLiteral("placeSummary"));
        header->addWidget(parts.summary, 0, Qt::AlignVCenter);
        header->addStretch();
        sectionColumn->addLayout(header);

        // The planner proposes in the order of the surveyed folders, so one
        // walk along both finds each proposal's folder; a table by path
        // takes over should a proposal be out of that order.
        const QList<kelvast::OrganizeFolder>& surveyed = place.folders;
        qsizetype next = 0;
        std::optional<QHash<QString, const kelvast::OrganizeFolder*>> byPath;
        // Starts each search behind the last hit. For surveyed folders A, B, C, D and proposals A,
        // C the hits are 0 and 2, and the next search begins at 3. A later B is not found from
        // there, so the table is built and answers from then on. A source that was not surveyed
        // takes the same route and gives null, which leaves the row without counts and size.
        const auto folderOf = [&](const QString& source) -> const kelvast::OrganizeFolder* {
            if (!byPath) {
                for (qsizetype i = next; i < surveyed.size(); ++i)
                    if (surveyed[i].path == source) {
                        next = i + 1;
                        return &surveyed[i];
                    }
                byPath.emplace();
                byPath->reserve(surveyed.size());
                for (const kelvast::OrganizeFolder& folder : surveyed)
                    byPath->insert(folder.path, &folder);
            }
            return byPath->value(source, nullptr);
        };
        QList<ProposalRow> rows;
        rows.reserve(proposals.size());
        for (const kelvast::OrganizeProposal& proposal : proposals) {
            const kelvast::OrganizeFolder* folder = folderOf(proposal.source);
            if (m_onlyOpen && proposal.state == kelvast::OrganizeProposal::State::fits)
                continue;
            // The row stores the addresses of the place in m_proposals and of a folder in that
            // place's list. Both stay valid only as long as m_proposals is not changed.
            rows.append({proposal, &place, folder});
        }
        // A section gets either a table or a line of text. Rows can be missing although there are
        // proposals only when the filter is on and all of them fit, hence the second text.
        if (!rows.isEmpty()) {
            parts.table = new ProposalTable(std::move(rows), section);
            sectionColumn->addWidget(parts.table);
        } else {
            const QString text = proposals.isEmpty()
                ? QStringLiteral("Keine Aufnahmen, Projekte oder Kataloge.")
                : QStringLiteral("Alles passt zur Vorlage „") + m_template.title + QStringLiteral("“.");
            parts.emptyLine = makeLabel(text, Font::text(13), Palette::inkMuted(), section);
            parts.emptyLine->setObjectName(QStringLiteral("placeEmptyLine"));
            parts.emptyLine->setContentsMargins(0, 6, 0, 6);
            parts.emptyLine->setWordWrap(true);
            sectionColumn->addWidget(parts.emptyLine);
        }
        m_sectionParts.append(parts);
        m_sectionsColumn->addWidget(section);
    }
}

} // namespace quorvel
