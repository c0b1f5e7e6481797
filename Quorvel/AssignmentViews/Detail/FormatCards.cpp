/*
 * Draws a row of fixed-size format cards and reports clicks on them. Cards are made in rebuild()
 * alone: the constructor, a changed usage mode and a new selection all go through it, and it
 * discards the old cards, so a card's format and selected state stay fixed for its life. A click
 * travels from the card to the `choose` callback, and the highlight moves only once setSelected()
 * is called. A factory installed with the first card gives the cards their accessibility
 * interface.
 */
#include "Quorvel/AssignmentViews/Detail/FormatCards.h"

#include "Quorvel/AssignmentViews/List/DraftInboxView.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/WindowState/WorkingModeModel.h"

#include "core/UsageMode.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace quorvel {

using kelvast::tasks::AssignmentFormat;

namespace detail_formatcards {

constexpr double cardLineGap = 8;
constexpr double cardSymbolSize = 22;

/// A card reads as a button that is selected or not, and can be pressed.
class FormatCardAccessible : public QAccessibleWidget {
public:
    explicit FormatCardAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const auto* card = qobject_cast<const FormatCard*>(widget());
        state.selectable = true;
        // Read from the card at each query; if the cast gives null, the state is simply not
        // selected.
        state.selected = card && card->isSelected();
        return state;
    }
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            if (auto* card = qobject_cast<FormatCard*>(widget()))
                card->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// Qt passes the class name from the meta-object, which includes the namespace, hence the qualified
// string. Null for other classes lets Qt go on looking for an interface elsewhere.
QAccessibleInterface* formatCardFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("quorvel::FormatCard") && object && object->isWidgetType())
        return new FormatCardAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

void installFormatCardAccessibility()
{
    // A function-local static runs its initialiser once, so the first card installs the factory
    // and later cards pass straight through.
    static const bool installed = [] {
        QAccessible::installFactory(formatCardFactory);
        return true;
    }();
    (void)installed;
}

} // namespace detail_formatcards

using namespace detail_formatcards;

FormatCard::FormatCard(AssignmentFormat format, bool isSelected, QWidget* parent)
    : QAbstractButton(parent), m_format(format), m_selected(isSelected)
{
    installFormatCardAccessibility();
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(FormatCards::title(format));
    setAccessibleDescription(FormatCards::hint(format));
}

QColor FormatCard::fillColour() const
{
    return m_selected ? Palette::accentTint() : Palette::well();
}

void FormatCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    painter.fillPath(roundedShape(area, cornerRadius), fillColour());
    // The border lies inside the card's own shape.
    if (m_selected)
        strokeInside(painter, area, cornerRadius, Palette::accent(), borderWidth);
    // The ring's line is 1 wide and centred 3.5 inside the edge, so it covers 3 to 4 and leaves a
    // gap of 1 to the selection border, which takes 0 to 2. The smaller radius, 12 - 3 = 9, keeps
    // its corners in line with the card's.
    if (hasFocus()) {
        painter.setPen(QPen(Palette::withOpacity(Palette::accent(), 0.5), 1));
        painter.drawPath(roundedShape(area.adjusted(3.5, 3.5, -3.5, -3.5), cornerRadius - 3));
    }

    const QFont titleFont = Font::text(13, Font::Weight::semibold);
    const QFont hintFont = Font::text(11);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF hintMetrics(hintFont);
    // Symbol, title and hint are centred as one block. With line heights of 16 and 14, for
    // example, the total is 22 + 8 + 16 + 8 + 14 = 68, so the block starts at y = (96 - 68) / 2 =
    // 14.
    const double total = cardSymbolSize + cardLineGap + titleMetrics.height() + cardLineGap + hintMetrics.height();
    double y = (height() - total) / 2;
    Symbols::paintAt(painter, QPointF(width() / 2.0, y + cardSymbolSize / 2), cardSymbolSize,
                     FormatCards::symbol(m_format), Palette::ink());
    y += cardSymbolSize + cardLineGap;
    painter.setFont(titleFont);
    painter.setPen(Palette::ink());
    // Keeps 4 free on either side: a title wider than 96 - 8 = 88 ends in an ellipsis.
    const QString title = titleMetrics.elidedText(FormatCards::title(m_format), Qt::ElideRight, width() - 8);
    painter.drawText(QRectF(0, y, width(), titleMetrics.height()), Qt::AlignCenter, title);
    y += titleMetrics.height() + cardLineGap;
    painter.setFont(hintFont);
    painter.setPen(Palette::inkMuted());
    painter.drawText(QRectF(0, y, width(), hintMetrics.height()), Qt::AlignCenter, FormatCards::hint(m_format));
}

FormatCards::FormatCards(const ContentPlanFaces& faces, AssignmentFormat selected, Choose choose, QWidget* parent)
    : QWidget(parent), m_model(faces), m_selected(selected), m_choose(std::move(choose))
{
    setObjectName(QStringLiteral("FormatCards"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    // A new usage mode orders the cards anew.
    if (faces.workingMode)
        faces.workingMode->connectUsageModeChanges(this, [this] { rebuild(); });
    rebuild();
}

QString FormatCards::symbol(AssignmentFormat format)
{
    return DraftPictures::placeholderSymbol(format);
}

QString FormatCards::title(AssignmentFormat format)
{
    return kelvast::tasks::label(format);
}

QString FormatCards::hint(AssignmentFormat format)
{
    // Formats without a frame of their own (podcast, stock, delivery) hand over files.
    return kelvast::tasks::aspect(format).value_or(QStringLiteral("Dateien"));
}

void FormatCards::setSelected(AssignmentFormat format)
{
    // An unchanged format keeps the existing cards, and with them any keyboard focus one of them
    // holds.
    if (format == m_selected)
        return;
    m_selected = format;
    rebuild();
}

void FormatCards::rebuild()
{
    auto* line = static_cast<QHBoxLayout*>(layout());
    // Deleting a card also takes it out of the layout, but the list would keep dangling pointers,
    // so it is cleared at once. Both come before the mode check: without a mode the row ends up
    // empty.
    qDeleteAll(m_cards);
    m_cards.clear();
    const WorkingModeModel* mode = m_model.workingMode();
    if (!mode)
        return;
    // If the profile's formats don't include m_selected, no card is highlighted.
    for (const AssignmentFormat format : kelvast::tasks::orderedFormats(kelvast::profile(mode->usageMode()))) {
        auto* card = new FormatCard(format, format == m_selected, this);
        connect(card, &QAbstractButton::clicked, this, [this, format] {
            if (m_choose)
                m_choose(format);
        });
        line->addWidget(card, 0, Qt::AlignVCenter);
        m_cards.append(card);
    }
}

} // namespace quorvel
