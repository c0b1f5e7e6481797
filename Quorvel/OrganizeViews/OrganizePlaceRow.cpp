/*
 * A selectable table row for a place, made of a painted check box, a symbol with the title, and a
 * detail text. A click reaches the row, which holds the toggle callback; the cells let the mouse
 * through. The new state comes back through setOn(), which switches the box, starts its animation
 * and tells assistive technology. setOn() does not run the callback, so setting the state from
 * outside causes no further toggle.
 */
#include "Quorvel/OrganizeViews/OrganizePlaceRow.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/ElidingLabel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvel {

namespace detail_organizeplacerow {
constexpr double checkPointSize = 14;
} // namespace detail_organizeplacerow

PlaceCheckBox::PlaceCheckBox(bool on, QWidget* parent) : QWidget(parent), m_on(on)
{
    setFixedSize(16, 20);
    // The box only displays the state; the row beneath receives the click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The animation supplies just a number from 0 to 1, and paintEvent() works out both symbols
    // from it.
    connect(&m_replace, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

void PlaceCheckBox::setOn(bool on)
{
    if (on == m_on)
        return;
    // The state flips before the animation starts, because paintEvent() takes m_on as the incoming
    // symbol and !m_on as the outgoing one.
    m_on = on;
    Motion::run(m_replace, Motion::pick(Motion::quick), 0.0, 1.0);
    update();
}

QString PlaceCheckBox::symbol(bool on)
{
    return on ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
}

QColor PlaceCheckBox::colour(bool on)
{
    return on ? Palette::accent() : Palette::inkFaint();
}

void PlaceCheckBox::paintEvent(QPaintEvent*)
{
    using detail_organizeplacerow::checkPointSize;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const auto draw = [&painter, &centre](bool on, double scale, double opacity) {
        // Skips a symbol that would be invisible, which applies to one of the two at any moment of
        // the change.
        if (scale <= 0 || opacity <= 0)
            return;
        painter.save();
        painter.setOpacity(opacity);
        // Moving the origin to the centre and back makes the symbol scale about its own middle
        // instead of the widget's corner.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        Symbols::paintAt(painter, centre, checkPointSize, symbol(on), colour(on));
        painter.restore();
    };
    // At rest only the current symbol is drawn, at full size.
    if (m_progress >= 1) {
        draw(m_on, 1, 1);
        return;
    }
    // The old symbol shrinks away in the first half, the new one grows in.
    const double out = std::min(1.0, m_progress * 2);
    // At progress 0.25, out is 0.5 and in is 0: the old symbol is drawn at scale 0.75 and opacity
    // 0.5, the new one not at all. At 0.75, out is 1 and in is 0.5, so only the new one appears,
    // with those same values. At exactly 0.5 neither is visible.
    const double in = std::max(0.0, m_progress * 2 - 1);
    draw(!m_on, 1 - 0.5 * out, 1 - out);
    draw(m_on, 0.5 + 0.5 * in, in);
}

// Static because it runs before the row exists: the base constructor already needs the finished
// cells. The outer widgets are created without a parent and handed to the base as its cells.
OrganizePlaceRow::Cells OrganizePlaceRow::makeCells(const QString& title, const QString& detail, const QString& symbol,
                                                    bool isOn)
{
    Cells cells{};
    cells.check = new PlaceCheckBox(isOn);
    cells.place = new QWidget;
    auto* place = new QHBoxLayout(cells.place);
    place->setContentsMargins(0, 0, 0, 0);
    place->setSpacing(8);
    cells.symbol = new SymbolGlyph(symbol, 13, Palette::inkMuted(), QSize(18, 18), cells.place);
    place->addWidget(cells.symbol, 0, Qt::AlignVCenter);
    cells.title = new ClampedText(title, Font::text(13, Font::Weight::medium), Palette::ink(), 1, cells.place);
    place->addWidget(cells.title, 1, Qt::AlignVCenter);
    // Digits of equal width: the figures face. The detail takes the width
    // the place leaves and ends with "…" where that is too little.
    cells.detail = new ElidingLabel(detail, Font::figures(12), Palette::inkMuted());
    return cells;
}

// Delegates so that the cells are made exactly once and arrive as a parameter, which the other
// constructor can both pass to the base and store in its members.
OrganizePlaceRow::OrganizePlaceRow(int index, const QString& title, const QString& detail, const QString& symbol,
                                   bool isOn, std::function<void()> toggle, QWidget* parent)
    : OrganizePlaceRow(makeCells(title, detail, symbol, isOn), index, title, std::move(toggle), parent)
{}

// The base is initialised before the members, so its cell list has to read from the parameter;
// m_check and the others are not set yet at that point.
OrganizePlaceRow::OrganizePlaceRow(Cells cells, int index, const QString& title, std::function<void()> toggle,
                                   QWidget* parent)
    : DataTableRow(index, std::move(toggle),
                   {{cells.check, DataColumn{QStringLiteral("auswahl"), QString(), 16}},
                    {cells.place, DataColumn{QStringLiteral("ort"), QString(), std::nullopt}},
                    {cells.detail,
                     DataColumn{QStringLiteral("detail"), QString(), std::nullopt, Qt::AlignRight | Qt::AlignVCenter}}},
                   parent),
      m_title(title), m_check(cells.check), m_place(cells.place), m_symbol(cells.symbol), m_titleText(cells.title),
      m_detail(cells.detail)
{
    // Place and detail share the row's width unevenly on purpose, so the layout the base built is
    // adjusted below.
    installPaintedAccessibility();
    // The place cell keeps its natural width and never less than 180; the
    // detail takes what remains.
    if (auto* row = qobject_cast<QHBoxLayout*>(layout()))
        row->setStretchFactor(m_place, 0);
    m_place->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_place->setMinimumWidth(placeMinimumWidth);
    // The cells take no clicks: a click anywhere is the row's.
    for (QWidget* cell : {static_cast<QWidget*>(m_place), static_cast<QWidget*>(m_detail)})
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The name is the title alone; the selected state is announced separately through stateText().
    setAccessibleName(title);
    adoptPaintedAccessibility(this);
}

void OrganizePlaceRow::setOn(bool on)
{
    // Leaving early on an unchanged state also keeps a needless value change from being announced.
    if (on == isOn())
        return;
    // The box is switched first, so it already holds the new state when the event goes out.
    m_check->setOn(on);
    QAccessibleValueChangeEvent event(this, stateText(on));
    QAccessible::updateAccessibility(&event);
}

// The wording sent with the event in setOn(), in place of a bare true or false.
QString OrganizePlaceRow::stateText(bool on)
{
    return on ? QStringLiteral("gewählt") : QStringLiteral("nicht gewählt");
}

} // namespace quorvel
