#include "Quorvel/AdventurePage/TripFactsRow.h"

#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/NumberRoll.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Symbols.h"
#include "core/GermanFormat.h"
#include "library/TripDevices.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_tripfactsrow {

QString counted(int count, const QString& one, const QString& many)
{
    return count == 1 ? QStringLiteral("1 ") + one : kelvast::GermanFormat::number(count) + QLatin1Char(' ') + many;
}

} // namespace detail_tripfactsrow

TripFactsRow::TripFactsRow(kelvast::Trip trip, QWidget* parent) : QWidget(parent), m_trip(std::move(trip))
{
    setObjectName(QStringLiteral("TripFactsRow"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
}

void TripFactsRow::setTrip(const kelvast::Trip& trip)
{
    if (trip == m_trip)
        return;
    m_trip = trip;
    rebuild();
}

std::optional<QString> TripFactsRow::deviceName(const kelvast::Trip& trip, const kelvast::RelativePath& path)
{
    const auto found = trip.facts.constFind(path);
    if (found == trip.facts.constEnd())
        return std::nullopt;
    if (found->camera && !found->camera->isEmpty())
        return found->camera;
    if (found->device)
        return kelvast::label(*found->device);
    return std::nullopt;
}

QList<TripFact> TripFactsRow::facts(const kelvast::Trip& trip, const kelvast::Calendar& calendar)
{
    using detail_tripfactsrow::counted;
    const kelvast::TripFacts facts = kelvast::TripFacts::of(
        trip.photos, trip.videos,
        [&trip](const kelvast::RelativePath& path) -> std::optional<QDateTime> {
            const auto found = trip.facts.constFind(path);
            return found == trip.facts.constEnd() ? std::nullopt : found->captured;
        },
        [&trip](const kelvast::RelativePath& path) { return deviceName(trip, path); }, calendar);
    QList<TripFact> items;
    if (const std::optional<QString> period = trip.periodText(calendar)) {
        QStringList parts{*period};
        if (const std::optional<QString> days = facts.dayLabel())
            parts.append(*days);
        items.append({QStringLiteral("calendar"), parts.join(QStringLiteral(" · ")),
                      QStringLiteral("Zeitraum und Tage mit Aufnahmen"), std::nullopt});
    }
    if (facts.photos >= 1)
        items.append({QStringLiteral("photo"), kelvast::GermanFormat::number(facts.photos),
                      counted(facts.photos, QStringLiteral("Foto"), QStringLiteral("Fotos")), facts.photos});
    if (facts.videos >= 1)
        items.append({QStringLiteral("video"), kelvast::GermanFormat::number(facts.videos),
                      counted(facts.videos, QStringLiteral("Video"), QStringLiteral("Videos")), facts.videos});
    if (const std::optional<QString> devices = facts.deviceLabel())
        items.append({QStringLiteral("camera"), *devices, QString(), facts.devices});
    return items;
}

void TripFactsRow::rebuild()
{
    m_items = facts(m_trip, kelvast::Calendar::system());
    for (const TripFact& fact : std::as_const(m_items)) {
        NumberRoll*& roll = m_rolls[fact.symbol];
        if (!roll)
            roll = new NumberRoll(this);
        roll->setText(fact.text, fact.number ? std::optional<double>(*fact.number) : std::nullopt);
    }
    setAccessibleName(accessibleText());
    updateGeometry();
    update();
    paintedElementsChanged(this);
}

QString TripFactsRow::accessibleText() const
{
    QStringList texts;
    for (const TripFact& fact : m_items)
        texts.append(fact.text);
    return texts.join(QStringLiteral(", "));
}

const NumberRoll* TripFactsRow::roll(qsizetype index) const
{
    return index >= 0 && index < m_items.size() ? m_rolls.value(m_items[index].symbol) : nullptr;
}

QFont TripFactsRow::fontOf(const TripFact& fact) const
{
    // A bare count is all figures: the figures face keeps its digits of
    // equal width while it rolls.
    return fact.text == (fact.number ? kelvast::GermanFormat::number(*fact.number) : QString())
        ? Font::figures(textSize)
        : Font::text(textSize);
}

double TripFactsRow::textWidth(const TripFact& fact) const
{
    return std::ceil(QFontMetricsF(fontOf(fact)).horizontalAdvance(fact.text));
}

double TripFactsRow::rowHeight() const
{
    const double text = std::ceil(std::max(QFontMetricsF(Font::text(textSize)).height(),
                                            QFontMetricsF(Font::figures(textSize)).height()));
    return std::max(text, Symbols::frameAt({}, symbolSize).height());
}

QRectF TripFactsRow::itemRect(qsizetype index) const
{
    double x = 0;
    const double symbol = Symbols::frameAt({}, symbolSize).width();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const double width = symbol + innerSpacing + textWidth(m_items[i]);
        if (i == index)
            return {x, 0, width, rowHeight()};
        x += width + spacing;
    }
    return {};
}

QSize TripFactsRow::sizeHint() const
{
    if (m_items.isEmpty())
        return {0, 0};
    const QRectF last = itemRect(m_items.size() - 1);
    return {int(std::ceil(last.right())), int(std::ceil(rowHeight()))};
}

QString TripFactsRow::helpAt(const QPointF& point) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (itemRect(i).contains(point))
            return m_items[i].help;
    return {};
}

bool TripFactsRow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = helpAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void TripFactsRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double symbol = Symbols::frameAt({}, symbolSize).width();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const QRectF area = itemRect(i);
        const TripFact& fact = m_items[i];
        Symbols::paintAt(painter, QPointF(area.left() + symbol / 2, area.center().y()), symbolSize, fact.symbol,
                         Palette::inkFaint());
        const QRectF text(area.left() + symbol + innerSpacing, area.top(), textWidth(fact), area.height());
        if (const NumberRoll* shown = m_rolls.value(fact.symbol))
            shown->paint(painter, text, fontOf(fact), Palette::inkMuted());
    }
}

} // namespace quorvel
