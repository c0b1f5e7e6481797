#include "Quorvel/MediaGrid/MediaPageHeader.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "core/GermanFormat.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

// --- PageFact ---------------------------------------------------------------

QColor PageFact::symbolColour() const
{
    return tint.rgba() == Palette::inkMuted().rgba() ? Palette::inkFaint() : tint;
}

QFont PageFact::font() const
{
    if (!text.isEmpty() && text == kelvast::GermanFormat::number(value.value_or(0)))
        return Font::figures(PageFactRow::textSize);
    return Font::text(PageFactRow::textSize);
}

// --- MediaPageTitle ---------------------------------------------------------

MediaPageTitle::MediaPageTitle(const QString& text, QWidget* parent)
    : ClampedText(text, titleFont(), Palette::ink(), maximumLines, parent)
{
    setObjectName(QStringLiteral("MediaPageTitle"));
    installPaintedAccessibility();
}

QFont MediaPageTitle::titleFont()
{
    return kerned(Font::text(30, 650.0), -1.2);
}

// --- PageFactRow ------------------------------------------------------------

PageFactRow::PageFactRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageFactRow"));
    installPaintedAccessibility();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PageFactRow::setFacts(const QList<PageFact>& facts)
{
    if (facts == m_facts)
        return;
    m_facts = facts;
    for (const PageFact& fact : std::as_const(m_facts)) {
        NumberRoll*& roll = m_rolls[fact.symbol];
        if (!roll)
            roll = new NumberRoll(this);
        const double number = double(fact.value.value_or(0));
        if (ReduceMotion::isOn() && !m_fadesUnderReduceMotion) {
            // A text without a number changes at once; the number is kept
            // for the next change.
            roll->setText(fact.text, std::nullopt);
        }
        roll->setText(fact.text, number);
    }
    setAccessibleName(accessibleText());
    updateGeometry();
    update();
    paintedElementsChanged(this);
}

QString PageFactRow::accessibleText() const
{
    QStringList texts;
    for (const PageFact& fact : m_facts)
        texts.append(fact.text);
    return texts.join(QStringLiteral(", "));
}

const NumberRoll* PageFactRow::roll(qsizetype index) const
{
    return index >= 0 && index < m_facts.size() ? m_rolls.value(m_facts[index].symbol) : nullptr;
}

double PageFactRow::rowHeight() const
{
    const double text = std::ceil(
        std::max(QFontMetricsF(Font::text(textSize)).height(), QFontMetricsF(Font::figures(textSize)).height()));
    return std::max(text, Symbols::frameAt({}, symbolSize).height());
}

double PageFactRow::textWidth(const PageFact& fact) const
{
    return std::ceil(QFontMetricsF(fact.font()).horizontalAdvance(fact.text));
}

QRectF PageFactRow::factRect(qsizetype index) const
{
    double x = 0;
    const double symbol = Symbols::frameAt({}, symbolSize).width();
    for (qsizetype i = 0; i < m_facts.size(); ++i) {
        const double width = symbol + symbolSpacing + textWidth(m_facts[i]);
        if (i == index)
            return {x, 0, width, rowHeight()};
        x += width + spacing;
    }
    return {};
}

QString PageFactRow::helpAt(const QPointF& point) const
{
    for (qsizetype i = 0; i < m_facts.size(); ++i)
        if (factRect(i).contains(point))
            return m_facts[i].help;
    return {};
}

QSize PageFactRow::sizeHint() const
{
    if (m_facts.isEmpty())
        return {0, 0};
    const QRectF last = factRect(m_facts.size() - 1);
    return {int(std::ceil(last.right())), int(std::ceil(rowHeight()))};
}

bool PageFactRow::event(QEvent* event)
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

void PageFactRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double symbol = Symbols::frameAt({}, symbolSize).width();
    for (qsizetype i = 0; i < m_facts.size(); ++i) {
        const QRectF area = factRect(i);
        const PageFact& fact = m_facts[i];
        Symbols::paintAt(painter, QPointF(area.left() + symbol / 2, area.center().y()), symbolSize, fact.symbol,
                         fact.symbolColour());
        const QRectF text(area.left() + symbol + symbolSpacing, area.top(), textWidth(fact), area.height());
        if (const NumberRoll* shown = m_rolls.value(fact.symbol))
            shown->paint(painter, text, fact.font(), fact.tint);
    }
}

// --- MediaPageHeader --------------------------------------------------------

MediaPageHeader::MediaPageHeader(const QString& title, const QList<PageFact>& facts, QWidget* parent)
    : QWidget(parent), m_content(new QWidget(this)), m_title(new MediaPageTitle(title, m_content)),
      m_facts(new PageFactRow(m_content))
{
    setObjectName(QStringLiteral("MediaPageHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_content->setObjectName(QStringLiteral("MediaPageHeaderContent"));
    m_content->setMaximumWidth(maximumContentWidth);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    m_content->setSizePolicy(policy);
    row->addWidget(m_content, 1);
    row->addStretch(0);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    // A hidden row takes no spacing, so a header without facts is its
    // title alone.
    column->setSpacing(factSpacing);
    column->addWidget(m_title);
    column->addWidget(m_facts, 0, Qt::AlignLeft | Qt::AlignVCenter);
    setFacts(facts);
}

void MediaPageHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

void MediaPageHeader::setFacts(const QList<PageFact>& facts)
{
    m_facts->setFacts(facts);
    m_facts->setVisible(!facts.isEmpty());
}

void MediaPageHeader::addFactView(QWidget* view)
{
    if (!m_factLine) {
        m_factLine = new QWidget(m_content);
        auto* line = new QHBoxLayout(m_factLine);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(int(PageFactRow::spacing));
        auto* column = static_cast<QVBoxLayout*>(m_content->layout());
        const bool shown = !m_facts->isHidden();
        column->removeWidget(m_facts);
        m_facts->setParent(m_factLine);
        m_facts->setVisible(shown);
        line->addWidget(m_facts, 0, Qt::AlignVCenter);
        line->addStretch(1);
        column->addWidget(m_factLine);
    }
    auto* line = static_cast<QHBoxLayout*>(m_factLine->layout());
    line->insertWidget(line->count() - 1, view, 0, Qt::AlignVCenter);
}

} // namespace quorvel
