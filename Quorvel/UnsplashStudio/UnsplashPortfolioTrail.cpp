/*
 * Shows how many photos stand at each of four stages as one painted line. A new portfolio is
 * stored and passes through refresh(), which renews the accessible name, the geometry and the
 * painting. The text, the size and the painting all start from steps(), so they agree on labels,
 * order and the highlighted stage.
 */
#include "Quorvel/UnsplashStudio/UnsplashPortfolioTrail.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "core/GermanFormat.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel {

using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioState;

UnsplashPortfolioTrail::UnsplashPortfolioTrail(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UnsplashPortfolioTrail"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleDescription(QStringLiteral("Stand des Portfolios"));
    refresh();
}

QString UnsplashPortfolioTrail::separator()
{
    return QStringLiteral("  \u203A  ");
}

void UnsplashPortfolioTrail::setPortfolio(const UnsplashPortfolio& portfolio)
{
    // An equal portfolio ends here, so a page refresh that changes nothing for this line costs
    // neither a new layout nor a repaint.
    if (portfolio == m_portfolio)
        return;
    m_portfolio = portfolio;
    refresh();
}

QString UnsplashPortfolioTrail::label(UnsplashPortfolioState state, qint64 count)
{
    const QString number = kelvast::GermanFormat::number(count);
    switch (state) {
    case UnsplashPortfolioState::candidate:
        return count == 1 ? QStringLiteral("1 Kandidat") : number + QStringLiteral(" Kandidaten");
    case UnsplashPortfolioState::prepared:
        return number + QStringLiteral(" bereitgestellt");
    case UnsplashPortfolioState::submitted:
        return number + QStringLiteral(" eingereicht");
    case UnsplashPortfolioState::online:
        return number + QStringLiteral(" davon online");
    }
    // Reached only by a value outside the four cases; the bare number then stands without a word.
    return number;
}

QList<UnsplashPortfolioTrail::Step> UnsplashPortfolioTrail::steps(const UnsplashPortfolio& portfolio)
{
    // The state's numeric value is the index here and in the loop below, so the four states must
    // keep the values 0 to 3.
    std::array<qint64, 4> counts{0, 0, 0, 0};
    for (const auto& entry : portfolio.entries)
        ++counts[std::size_t(entry.state)];
    QList<Step> made;
    bool found = false;
    for (const UnsplashPortfolioState state : kelvast::unsplash::unsplashPortfolioState::allCases) {
        const qint64 count = counts[std::size_t(state)];
        // Only the first non-empty stage becomes current: counts of 0, 2, 0, 3 mark the second
        // step, and the fourth stays regular although it holds more.
        const bool current = !found && count > 0;
        found = found || current;
        made.append(Step{state, label(state, count), current});
    }
    return made;
}

QString UnsplashPortfolioTrail::plainText(const UnsplashPortfolio& portfolio)
{
    QStringList labels;
    for (const Step& step : steps(portfolio))
        labels.append(step.label);
    return labels.join(separator());
}

void UnsplashPortfolioTrail::refresh()
{
    // The line is painted rather than held in a label, so assistive technologies get its text from
    // this name.
    setAccessibleName(plainText(m_portfolio));
    updateGeometry();
    update();
}

QSize UnsplashPortfolioTrail::sizeHint() const
{
    // Fonts, separators and order must match paintEvent(), or the painted line no longer fits the
    // width reported here.
    const QFontMetricsF regular(Font::text(13));
    const QFontMetricsF current(Font::text(13, Font::Weight::semibold));
    double width = 0;
    bool first = true;
    for (const Step& step : steps(m_portfolio)) {
        if (!first)
            width += regular.horizontalAdvance(separator());
        first = false;
        width += (step.current ? current : regular).horizontalAdvance(step.label);
    }
    return {int(std::ceil(width)), int(std::ceil(std::max(regular.height(), current.height())))};
}

QSize UnsplashPortfolioTrail::minimumSizeHint() const
{
    // A minimum width of 0 lets the page become narrower than the line, whose right end is then
    // cut off.
    return {0, sizeHint().height()};
}

void UnsplashPortfolioTrail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont regular = Font::text(13);
    const QFont current = Font::text(13, Font::Weight::semibold);
    // Both weights share the larger ascent as their baseline, so the semibold step does not sit
    // higher or lower than its neighbours.
    const double baseline = std::max(QFontMetricsF(regular).ascent(), QFontMetricsF(current).ascent());
    double x = 0;
    bool first = true;
    const auto draw = [&](const QString& text, const QFont& font, const QColor& colour) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(x, baseline), text);
        // Each piece moves x on by its own width, so the next one starts where it ends.
        x += QFontMetricsF(font).horizontalAdvance(text);
    };
    for (const Step& step : steps(m_portfolio)) {
        if (!first)
            draw(separator(), regular, Palette::inkFaint());
        first = false;
        if (step.current)
            draw(step.label, current, Palette::ink());
        else
            draw(step.label, regular, Palette::inkMuted());
    }
}

} // namespace quorvel
