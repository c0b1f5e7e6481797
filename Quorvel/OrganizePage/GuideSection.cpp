/*
 * Builds a card from a layout template, with a heading made from its title and below it one
 * numbered row for each guide step, in the template's order. The constructor creates all the
 * labels, and the paint handler draws only the surface behind them. A template with no guide steps
 * leaves just the heading.
 */
#include "Quorvel/OrganizePage/GuideSection.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

GuideSection::GuideSection(const kelvast::OrganizeTemplate& layout, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("guideSection"));
    auto* card = new QHBoxLayout(this);
    card->setContentsMargins(16, 16, 16, 16);
    card->setSpacing(28);
    auto* steps = new QWidget(this);
    steps->setObjectName(QStringLiteral("guideSteps"));
    // With the stretch of 1 given below, this column grows with the card up to 720; in a wider
    // card the trailing spacer takes the rest, so the text stays at the left.
    steps->setMaximumWidth(720);
    auto* column = new QVBoxLayout(steps);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    m_heading = makeLabel(QStringLiteral("Anleitung: ") + layout.title, Font::text(13, Font::Weight::semibold),
                          Palette::ink(), steps);
    m_heading->setObjectName(QStringLiteral("guideHeading"));
    m_heading->setAccessibleDescription(QStringLiteral("Überschrift"));
    column->addWidget(m_heading);
    int number = 0;
    for (const kelvast::OrganizeTemplate::GuideStep& step : layout.guide) {
        // The row starts without a parent; `column->addLayout` takes ownership of it at the end of
        // the pass.
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        // The increment comes before the conversion, so the first step shows 1, not 0.
        QLabel* digits =
            makeLabel(QString::number(++number), Font::figures(12, Font::Weight::semibold), Palette::accent(), steps);
        digits->setObjectName(QStringLiteral("guideNumber"));
        // One fixed width for every number makes all step texts start at the same x position.
        digits->setFixedWidth(18);
        m_numbers.append(digits);
        // Top alignment keeps the number beside the title when the wrapped text makes the row
        // taller.
        row->addWidget(digits, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(3);
        QLabel* title = makeLabel(step.title, Font::text(14, Font::Weight::semibold), Palette::ink(), steps);
        title->setWordWrap(true);
        texts->addWidget(title);
        QLabel* text = makeLabel(step.text, Font::text(13), Palette::inkMuted(), steps);
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("guideText"));
        texts->addWidget(text);
        row->addLayout(texts, 1);
        column->addLayout(row);
    }
    card->addWidget(steps, 1);
    card->addStretch(0);
}

void GuideSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt paints a parent before its children, so this fill lies beneath the labels.
    paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, 12, Palette::paper());
}

} // namespace quorvel
