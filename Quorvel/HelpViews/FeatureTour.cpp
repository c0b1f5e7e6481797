#include "Quorvel/HelpViews/FeatureTour.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/HelpViews/TourIllustration.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_featuretour {

/// How a page's part enters and leaves: the drawing scales from 0.98, the
/// text shifts by 10 to the right; under reduce motion both only fade.
enum class Entrance { scale, shift };

/// Draws its widget at an opacity, scaled about its centre and moved to
/// the right, without touching its geometry.
class EntranceEffect : public QGraphicsEffect {
public:
    explicit EntranceEffect(QObject* parent) : QGraphicsEffect(parent) {}
    void set(double opacity, double scale, double shift)
    {
        m_opacity = opacity;
        m_scale = scale;
        m_shift = shift;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (picture.isNull())
            return;
        painter->save();
        painter->setOpacity(m_opacity);
        const QRectF area(offset, QSizeF(picture.size()) / picture.devicePixelRatio());
        painter->translate(area.center() + QPointF(m_shift, 0));
        painter->scale(m_scale, m_scale);
        painter->translate(-area.center());
        painter->drawPixmap(offset, picture);
        painter->restore();
    }

private:
    double m_opacity = 1;
    double m_scale = 1;
    double m_shift = 0;
};

/// Holds one part of the page (the drawing or the text). A new part enters
/// while a picture of the old one leaves over it, both along one curve.
class Slot : public QWidget {
public:
    Slot(Entrance entrance, QWidget* parent) : QWidget(parent), m_entrance(entrance)
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_progress = value.toDouble();
            showProgress();
        });
        QObject::connect(&m_animation, &QVariantAnimation::finished, this, [this] {
            m_progress = 1;
            m_leaving = QPixmap();
            if (m_current)
                m_current->setGraphicsEffect(nullptr);
            update();
        });
    }

    QWidget* current() const { return m_current; }

    /// Puts `next` in place of the current part; animated along `curve`
    /// when `animated`, with fades only when `fadeOnly`.
    void replace(QWidget* next, bool animated, bool fadeOnly, const Curve& curve)
    {
        m_animation.stop();
        m_leaving = QPixmap();
        if (m_current) {
            if (animated && isVisible())
                m_leaving = m_current->grab();
            m_leavingAt = m_current->pos();
            m_current->setGraphicsEffect(nullptr);
            m_current->hide();
            m_current->deleteLater();
        }
        m_current = next;
        m_layout->addWidget(next);
        m_fadeOnly = fadeOnly;
        if (!animated || !isVisible()) {
            m_progress = 1;
            next->show();
            update();
            return;
        }
        auto* effect = new EntranceEffect(next);
        next->setGraphicsEffect(effect);
        m_progress = 0;
        showProgress();
        next->show();
        Motion::run(m_animation, curve, 0.0, 1.0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_leaving.isNull())
            return;
        QPainter painter(this);
        const double p = std::clamp(m_progress, 0.0, 1.0);
        painter.setOpacity(1 - p);
        const QRectF area(m_leavingAt, QSizeF(m_leaving.size()) / m_leaving.devicePixelRatio());
        const auto [scale, shift] = motion(1 - p);
        painter.translate(area.center() + QPointF(shift, 0));
        painter.scale(scale, scale);
        painter.translate(-area.center());
        painter.drawPixmap(area.topLeft(), m_leaving);
    }

private:
    /// Scale and shift of a part that is `away` (0 in place … 1 gone).
    std::pair<double, double> motion(double away) const
    {
        if (m_fadeOnly)
            return {1.0, 0.0};
        if (m_entrance == Entrance::scale)
            return {1 - 0.02 * away, 0.0};
        return {1.0, 10 * away};
    }

    void showProgress()
    {
        const double p = std::clamp(m_progress, 0.0, 1.0);
        if (m_current)
            if (auto* effect = dynamic_cast<EntranceEffect*>(m_current->graphicsEffect())) {
                const auto [scale, shift] = motion(1 - m_progress);
                effect->set(p, scale, shift);
            }
        update();
    }

    Entrance m_entrance;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_current;
    QPixmap m_leaving;
    QPoint m_leavingAt;
    bool m_fadeOnly = false;
    double m_progress = 1;
    QVariantAnimation m_animation;
};

/// The eyebrow, the title and the paragraph of a page, painted as one
/// block (the paragraph with 3 of extra line spacing) and read as one
/// element.
class TextBlock : public QWidget, public PaintedElements {
public:
    TextBlock(QString eyebrow, QString title, QString text, QWidget* parent)
        : QWidget(parent), m_eyebrow(std::move(eyebrow)), m_title(std::move(title)), m_text(std::move(text))
    {
        installPaintedAccessibility();
        setAccessibleName(m_eyebrow + QStringLiteral(". ") + m_title + QStringLiteral(" ") + m_text);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QString eyebrow() const { return m_eyebrow; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }

    static QFont eyebrowFont() { return Font::text(12, Font::Weight::semibold); }
    static QFont titleFont() { return kerned(Font::text(28, 650.0), -0.5); }
    static QFont textFont() { return Font::text(15); }
    static constexpr double spacing = 10;
    static constexpr double extraLineSpacing = 3;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(layoutHeight(width, nullptr))); }
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }
    QSize minimumSizeHint() const override { return {200, heightForWidth(480)}; }

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        layoutHeight(width(), &painter);
    }

private:
    /// Lays the three texts out at `width`; draws them when given a painter.
    double layoutHeight(int width, QPainter* painter) const
    {
        double y = 0;
        const auto paragraph = [&](const QString& text, const QFont& font, const QColor& colour, double extra) {
            QTextLayout layout(text, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            const QFontMetricsF metrics(font);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(std::max(1, width));
                line.setPosition(QPointF(0, y));
                y += metrics.height() + extra;
            }
            layout.endLayout();
            y -= extra;
            if (painter) {
                painter->setPen(colour);
                layout.draw(painter, QPointF());
            }
        };
        paragraph(m_eyebrow, eyebrowFont(), Palette::ink(), 0);
        y += spacing;
        paragraph(m_title, titleFont(), Palette::ink(), 0);
        y += spacing;
        paragraph(m_text, textFont(), Palette::inkMuted(), extraLineSpacing);
        return y;
    }

    QString m_eyebrow;
    QString m_title;
    QString m_text;
};

/// Five capsules 6 high: the current page's 18 wide in ink, the others 6
/// wide in `rule`. Between two pages both move part of the way.
class PageDots : public QWidget {
public:
    explicit PageDots(QWidget* parent) : QWidget(parent)
    {
        hideFromAccessibility(this);
        setFixedSize(int(std::ceil(18 + 6 * (FeatureTour::pageCount - 1) + 6 * (FeatureTour::pageCount - 1))), 6);
    }
    void setPosition(double position)
    {
        m_position = position;
        update();
    }
    /// How far dot `index` is the current one (0 … 1).
    double currentness(int index) const { return std::clamp(1 - std::abs(m_position - index), 0.0, 1.0); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        double x = 0;
        for (int i = 0; i < FeatureTour::pageCount; ++i) {
            const double c = currentness(i);
            const double w = 6 + 12 * c;
            painter.setBrush(Palette::blend(Palette::rule(), Palette::ink(), c));
            painter.drawPath(capsuleShape(QRectF(x, 0, w, 6)));
            x += w + 6;
        }
    }

private:
    double m_position = 0;
};

} // namespace detail_featuretour

using namespace detail_featuretour;

QString FeatureTour::eyebrow(int page)
{
    const QList<TourPage> pages = TourPage::pages();
    const int index = std::clamp(page, 0, pageCount - 1);
    return QString::number(index + 1) + QStringLiteral(" von ") + QString::number(pageCount) + QStringLiteral(" · ")
        + pages[index].area;
}

FeatureTour::FeatureTour(const QString& doneTitle, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), m_doneTitle(doneTitle), m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("featureTour"));
    // Takes the keyboard for the arrow keys; it draws no focus ring.
    setFocusPolicy(Qt::StrongFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_drawingSlot = new Slot(Entrance::scale, this);
    m_drawingSlot->setFixedHeight(190);
    column->addWidget(m_drawingSlot);
    column->addSpacing(24);
    m_textSlot = new Slot(Entrance::shift, this);
    column->addWidget(m_textSlot);
    column->addSpacing(20);
    column->addStretch(1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(16);
    m_dots = new PageDots(this);
    controls->addWidget(m_dots, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    m_back = new LinkButton(QStringLiteral("Zurück"), false, this);
    m_back->setObjectName(QStringLiteral("back"));
    m_skip = new LinkButton(QStringLiteral("Überspringen"), false, this);
    m_skip->setObjectName(QStringLiteral("skip"));
    m_primary = new PrimaryButton(QStringLiteral("Weiter"), this);
    m_primary->setObjectName(QStringLiteral("primary"));
    // Clicks leave the keyboard with the tour, so the arrow keys keep paging.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_back), static_cast<QAbstractButton*>(m_skip),
                                    static_cast<QAbstractButton*>(m_primary)})
        button->setFocusPolicy(Qt::TabFocus);
    controls->addWidget(m_back, 0, Qt::AlignVCenter);
    controls->addWidget(m_skip, 0, Qt::AlignVCenter);
    controls->addWidget(m_primary, 0, Qt::AlignVCenter);
    column->addLayout(controls);

    connect(m_back, &QAbstractButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_skip, &QAbstractButton::clicked, this, [this] {
        if (m_onDone)
            m_onDone();
    });
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (m_page < pageCount - 1)
            setPage(m_page + 1);
        else if (m_onDone)
            m_onDone();
    });

    m_drawingSlot->replace(makeDrawing(0), false, true, Motion::reduced());
    m_textSlot->replace(makeText(0), false, true, Motion::reduced());
    updateControls();
}

QWidget* FeatureTour::makeDrawing(int page)
{
    auto* card = new SurfaceFrame(SurfaceEdge::none, 16);
    card->setFill(Palette::well());
    hideFromAccessibility(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    m_illustration = new TourIllustration(TourPage::pages()[page].kind, card);
    layout->addWidget(m_illustration);
    return card;
}

QWidget* FeatureTour::makeText(int page)
{
    const TourPage shown = TourPage::pages()[page];
    m_text = new TextBlock(eyebrow(page), shown.title, shown.text, nullptr);
    return m_text;
}

void FeatureTour::setPage(int target)
{
    const int page = std::clamp(target, 0, pageCount - 1);
    if (page == m_page)
        return;
    m_page = page;
    const bool reduced = ReduceMotion::isOn();
    const Curve curve = Motion::pick(Motion::smooth);
    m_lastChangeMs = curve.durationMs;
    m_lastChangeMoved = !reduced;
    m_drawingSlot->replace(makeDrawing(page), true, reduced, curve);
    m_textSlot->replace(makeText(page), true, reduced, curve);
    motionAnimation(this, "dotPosition", double(page), Motion::smooth);
    updateControls();
    emit pageChanged(page);
}

void FeatureTour::setDotPosition(double position)
{
    m_dotPosition = position;
    m_dots->setPosition(position);
}

void FeatureTour::updateControls()
{
    m_back->setVisible(m_page >= 1);
    m_skip->setVisible(m_page <= pageCount - 2);
    m_primary->setText(m_page < pageCount - 1 ? QStringLiteral("Weiter") : m_doneTitle);
    m_primary->updateGeometry();
}

QString FeatureTour::shownEyebrow() const
{
    return m_text ? m_text->eyebrow() : QString();
}

QString FeatureTour::shownTitle() const
{
    return m_text ? m_text->title() : QString();
}

QString FeatureTour::shownText() const
{
    return m_text ? m_text->text() : QString();
}

void FeatureTour::pressPrimary()
{
    m_primary->click();
}

void FeatureTour::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
        setPage(m_page + 1);
        event->accept();
        return;
    case Qt::Key_Left:
        setPage(m_page - 1);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressPrimary();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void FeatureTour::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

} // namespace quorvel
