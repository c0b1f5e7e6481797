#include "Quorvel/Components/Headers.h"

#include "Quorvel/Components/PageBarEnvironment.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

GentleBreathing::GentleBreathing(QWidget* target) : QObject(target), m_target(target)
{
    // One breath, linear in time: `look` turns it into two eased phases.
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(2 * phaseMilliseconds);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toDouble()); });
    connect(&ReduceMotion::instance(), &ReduceMotion::changed, this, [this] { setActive(m_active); });
    if (target)
        target->installEventFilter(this);
}

GentleBreathing::~GentleBreathing()
{
    m_animation.stop();
}

std::pair<double, double> GentleBreathing::look(double progress)
{
    // 0 at the start and end of the breath, 1 halfway; a cosine eases both
    // phases in and out.
    const double up = (1 - std::cos(2 * M_PI * progress)) / 2;
    return {0.55 + 0.45 * up, 1.5 - 3.0 * up};
}

void GentleBreathing::setActive(bool active)
{
    m_active = active;
    if (active && !ReduceMotion::isOn()) {
        if (m_animation.state() == QAbstractAnimation::Stopped) {
            m_animation.start();
            if (m_hidden)
                m_animation.pause();
        }
        return;
    }
    m_animation.stop();
    rest();
}

bool GentleBreathing::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_target) {
        if (event->type() == QEvent::Hide) {
            m_hidden = true;
            if (m_animation.state() == QAbstractAnimation::Running)
                m_animation.pause();
        } else if (event->type() == QEvent::Show) {
            m_hidden = false;
            if (m_animation.state() == QAbstractAnimation::Paused)
                m_animation.resume();
        }
    }
    return QObject::eventFilter(object, event);
}

void GentleBreathing::apply(double progress)
{
    if (!m_target)
        return;
    auto* effect = qobject_cast<FadeShiftEffect*>(m_target->graphicsEffect());
    if (!effect) {
        effect = new FadeShiftEffect(m_target);
        m_target->setGraphicsEffect(effect);
    }
    const auto [opacity, offset] = look(progress);
    effect->setOpacity(opacity);
    effect->setOffset(offset);
}

void GentleBreathing::rest()
{
    if (!m_target)
        return;
    if (auto* effect = qobject_cast<FadeShiftEffect*>(m_target->graphicsEffect())) {
        effect->setOpacity(1);
        effect->setOffset(0);
    }
}

// Status hero

StatusHero::StatusHero(MarkState mark, const QString& title, const QString& detail, QWidget* action, QWidget* parent)
    : QWidget(parent), m_action(action)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    auto* markBox = new QVBoxLayout;
    markBox->setContentsMargins(0, 0, 0, 0);
    m_mark = new StatusMark(mark, 44, this);
    markBox->addWidget(m_mark);
    markBox->addStretch();
    // Moved up by 4.
    markBox->setContentsMargins(0, 0, 0, 0);
    m_mark->setContentsMargins(0, 0, 0, 0);
    row->addLayout(markBox);
    m_breathing = new GentleBreathing(m_mark);
    m_breathing->setActive(mark.kind == MarkState::Kind::empty);

    m_column = new QVBoxLayout;
    m_column->setSpacing(0);
    m_column->setContentsMargins(0, 4, 0, 0);
    m_title = makeLabel(title, kerned(Font::text(28, 650.0), -0.6), Palette::ink(), this);
    m_title->setWordWrap(true);
    m_title->setMaximumWidth(640);
    m_column->addWidget(m_title);
    m_detail = makeLabel(detail, Font::text(14), Palette::inkMuted(), this);
    m_detail->setWordWrap(true);
    m_detail->setMaximumWidth(540);
    m_detail->setContentsMargins(0, 8, 0, 0);
    m_detail->setVisible(!detail.isEmpty());
    m_column->addWidget(m_detail);
    // The texts take the free width (up to their own maximum): a wrapping
    // label left to its size hint breaks a short title into narrow lines.
    row->addLayout(m_column, 1);
    row->setAlignment(Qt::AlignTop);
    rebuildActionRow();
}

void StatusHero::setMark(const MarkState& mark)
{
    m_mark->setState(mark);
    m_breathing->setActive(mark.kind == MarkState::Kind::empty);
}

void StatusHero::setTitle(const QString& title)
{
    m_title->setText(title);
}

HeroCompanion::HeroCompanion(QWidget* scope, Make make) : QObject(scope), m_make(std::move(make))
{
    setObjectName(QStringLiteral("heroCompanion"));
}

void HeroCompanion::set(QWidget* scope, Make make)
{
    if (!scope)
        return;
    delete scope->findChild<HeroCompanion*>(QString(), Qt::FindDirectChildrenOnly);
    if (make)
        new HeroCompanion(scope, std::move(make));
}

HeroCompanion::Make HeroCompanion::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* entry = w->findChild<HeroCompanion*>(QString(), Qt::FindDirectChildrenOnly))
            return entry->m_make;
    return {};
}

void StatusHero::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_companion || m_companionTaken)
        return;
    m_companionTaken = true;
    if (const HeroCompanion::Make make = HeroCompanion::of(this))
        if (QWidget* companion = make(this))
            setCompanion(companion);
}

void StatusHero::setCompanion(QWidget* companion)
{
    m_companion = companion;
    rebuildActionRow();
}

void StatusHero::rebuildActionRow()
{
    if (m_actionRow) {
        m_column->removeWidget(m_actionRow);
        if (m_action)
            m_action->setParent(this);
        if (m_companion)
            m_companion->setParent(this);
        delete m_actionRow;
        m_actionRow = nullptr;
    }
    if (!m_action && !m_companion)
        return;
    m_actionRow = new QWidget(this);
    auto* layout = new QHBoxLayout(m_actionRow);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(12);
    if (m_action)
        layout->addWidget(m_action);
    if (m_companion)
        layout->addWidget(m_companion);
    layout->addStretch();
    m_column->addWidget(m_actionRow);
}

// Compact header

CompactHeader::CompactHeader(const QString& title, const QString& headline, const QString& detail, bool isAlert,
                             QWidget* action, QWidget* parent)
    : QWidget(parent), m_titleText(title), m_headline(headline), m_detailText(detail), m_isAlert(isAlert)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    // The texts take the row's width up to 720, so the line wraps only
    // where it must; a word-wrapping label alone would ask for a narrow
    // column of its own choosing.
    auto* texts = new QWidget(this);
    texts->setMaximumWidth(720);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_title = makeLabel(title, kerned(Font::text(30, 650.0), -0.6), Palette::ink(), texts);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(m_title);
    m_line = new QLabel(texts);
    m_line->setTextFormat(Qt::RichText);
    m_line->setFont(Font::text(14));
    m_line->setWordWrap(true);
    column->addWidget(m_line);
    row->addWidget(texts, 1);
    row->addSpacing(16);
    row->addStretch();
    if (action)
        row->addWidget(action);
    refresh();
}

bool CompactHeader::showsTitle() const
{
    const auto bar = PageBarEnvironment::barTitle(this);
    return !(bar && *bar == m_titleText);
}

void CompactHeader::setHeadline(const QString& headline)
{
    m_headline = headline;
    refresh();
}

void CompactHeader::setDetail(const QString& detail)
{
    m_detailText = detail;
    refresh();
}

void CompactHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void CompactHeader::refresh()
{
    m_title->setVisible(showsTitle());
    const bool hasLine = !m_headline.isEmpty() || !m_detailText.isEmpty();
    m_line->setVisible(hasLine);
    if (!hasLine)
        return;
    const QColor headColour = m_isAlert ? Palette::alert() : Palette::ink();
    QString html = QStringLiteral("<span style=\"color:%1;font-weight:500\">%2</span>")
                       .arg(headColour.name(), m_headline.toHtmlEscaped());
    if (!m_headline.isEmpty() && !m_detailText.isEmpty())
        html += QLatin1Char(' ');
    html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                .arg(Palette::inkMuted().name(), m_detailText.toHtmlEscaped());
    m_line->setText(html);
    m_line->setAccessibleName(
        m_headline + (m_headline.isEmpty() || m_detailText.isEmpty() ? QString() : QStringLiteral(" ")) + m_detailText);
}

// Section header

SectionHeader::SectionHeader(const QString& title, std::optional<QString> detail, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_trailing(trailing)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    m_row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row->setSpacing(16);
    m_title = makeLabel(title, Font::text(19, 600.0), Palette::ink(), this);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    m_row->addWidget(m_title, 0, Qt::AlignBottom);
    m_row->addStretch();
    if (trailing)
        m_row->addWidget(trailing, 0, Qt::AlignBottom);
    column->addLayout(m_row);
    if (detail) {
        m_detail = makeLabel(*detail, Font::text(13), Palette::inkMuted(), this);
        m_detail->setWordWrap(true);
        m_detail->setMaximumWidth(620);
        m_detail->setMinimumHeight(m_detail->fontMetrics().height());
        column->addWidget(m_detail);
    }
}

QSize SectionHeader::minimumSizeHint() const
{
    int width = m_title->minimumSizeHint().width();
    int height = m_title->sizeHint().height();
    if (m_trailing) {
        width = std::max(width, m_trailing->sizeHint().width());
        height += 8 + m_trailing->sizeHint().height();
    }
    return {width, height};
}

void SectionHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

void SectionHeader::arrange(int width)
{
    if (!m_trailing)
        return;
    const int needed = m_title->sizeHint().width() + 16 + m_trailing->sizeHint().width();
    const bool stack = needed > width;
    if (stack == m_stacked)
        return;
    m_stacked = stack;
    m_row->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_row->setSpacing(stack ? 8 : 16);
    m_row->setAlignment(m_title, stack ? Qt::AlignLeft : Qt::AlignBottom);
    m_row->setAlignment(m_trailing, stack ? Qt::AlignLeft : Qt::AlignBottom);
}

// Empty state

CampaignSectionHeader::CampaignSectionHeader(const QString& title, std::optional<qint64> count, QWidget* trailing,
                                             QWidget* parent)
    : QWidget(parent), m_trailing(trailing)
{
    // Placed by hand: a box layout cannot line two fonts up on their first
    // baseline.
    m_title = makeLabel(title, kerned(Font::text(16, 600.0), -0.2), Palette::ink(), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    m_countLabel = new RollingLabel(Font::figures(13, Font::Weight::medium), Palette::inkFaint(), this);
    m_countLabel->setObjectName(QStringLiteral("campaignSectionCount"));
    if (trailing)
        trailing->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCount(count);
}

void CampaignSectionHeader::setTitle(const QString& title)
{
    m_title->setText(title);
    place();
}

void CampaignSectionHeader::setCount(std::optional<qint64> count)
{
    m_count = count;
    if (count)
        m_countLabel->setText(QString::number(*count), double(*count));
    m_countLabel->setVisible(count.has_value());
    m_countLabel->setAccessibleName(count ? QString::number(*count) : QString());
    place();
}

void CampaignSectionHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void CampaignSectionHeader::place()
{
    const QSize titleSize = m_title->sizeHint();
    const QSize countSize = m_count ? m_countLabel->sizeHint() : QSize();
    const QSize trailingSize = m_trailing ? m_trailing->sizeHint() : QSize();
    const int titleAscent = m_title->fontMetrics().ascent();
    const int countAscent = QFontMetrics(Font::figures(13, Font::Weight::medium)).ascent();
    const int baseline = std::max(titleAscent, m_count ? countAscent : 0);
    const int height =
        std::max({baseline + std::max(titleSize.height() - titleAscent, m_count ? countSize.height() - countAscent : 0),
                  trailingSize.height(), 0});
    m_title->setGeometry(0, baseline - titleAscent, titleSize.width(), titleSize.height());
    int right = titleSize.width();
    if (m_count) {
        right += 8;
        m_countLabel->setGeometry(right, baseline - countAscent, countSize.width(), countSize.height());
        right += countSize.width();
    }
    if (m_trailing) {
        const int x = std::max(right + 8, width() - trailingSize.width());
        m_trailing->setGeometry(x, (height - trailingSize.height()) / 2, trailingSize.width(), trailingSize.height());
    }
    const QSize hint(right + (m_trailing ? 8 + trailingSize.width() : 0), height);
    if (hint != m_hint) {
        m_hint = hint;
        updateGeometry();
    }
}

EmptyState::EmptyState(const QString& title, const QString& detail, std::optional<Illustration> illustration,
                       QWidget* action, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    if (illustration) {
        m_picture = new IllustrationView(*illustration, 64, this);
        row->addWidget(m_picture, 0, Qt::AlignVCenter);
    } else {
        auto* mark = new StatusMark(MarkState::empty(), 32, this);
        m_picture = mark;
        m_breathing = new GentleBreathing(mark);
        m_breathing->setActive(true);
        row->addWidget(m_picture, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    m_title = makeLabel(title, kerned(Font::text(17, 600.0), -0.3), Palette::ink(), this);
    column->addWidget(m_title);
    // The detail may name what the user named: a word longer than the
    // column is broken, so it neither widens the page nor runs out of it.
    m_detail = new ClampedText(detail, Font::text(13), Palette::inkMuted(), detailLineLimit, this);
    m_detail->setMaximumWidth(520);
    column->addWidget(m_detail);
    if (action) {
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(0, 10, 0, 0);
        holder->addWidget(action);
        holder->addStretch();
        column->addLayout(holder);
    }
    auto* columnHolder = new QWidget(this);
    columnHolder->setLayout(column);
    column->setContentsMargins(0, 0, 0, 0);
    row->addWidget(columnHolder, 0, illustration ? Qt::AlignVCenter : Qt::AlignTop);
    row->addStretch();
}

void EmptyState::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::well());
    painter.drawPath(roundedShape(QRectF(rect()), 16));
}

} // namespace quorvel
