#include "Quorvel/Surfaces/Panels.h"

#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "core/GermanFormat.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace detail_panels {
QLabel* symbolLabel(const QString& name, const QColor& colour, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::icon(name, colour, side).pixmap(side, side));
    label->setFixedSize(side, side);
    label->setAccessibleName(QString());
    return label;
}

/// A label that shrinks its font down to `minimumScale` before eliding.
/// It asks for the width of its whole text at full size, so a row with room
/// gives it that, but needs none: a long value never widens its row. One
/// that `wraps` breaks its text at spaces onto further lines at the smallest
/// size instead of cutting it, makes a word wider than the whole label
/// smaller still (down to half the size; only then is it cut), and is as
/// high as its lines.
class FittingLabel : public QLabel {
public:
    FittingLabel(const QString& text, const QFont& font, double minimumScale, bool wraps, QWidget* parent)
        : QLabel(parent), m_full(text), m_font(font), m_minimum(minimumScale), m_wraps(wraps)
    {
        setTextFormat(Qt::PlainText);
        setFont(font);
        setText(text);
        if (m_wraps) {
            setAlignment(Qt::AlignLeft | Qt::AlignTop);
            QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            policy.setHeightForWidth(true);
            setSizePolicy(policy);
        } else {
            setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            setFixedHeight(lineHeight(font));
        }
    }
    double shownScale() const { return m_scale; }
    /// A new value in place: fitted to the width it has now.
    void setFullText(const QString& text)
    {
        if (text == m_full)
            return;
        m_full = text;
        fit();
        updateGeometry();
    }
    // Both from the full text and font, never from what is shown now, so
    // shrinking the font in a resize asks the layout for nothing new.
    QSize sizeHint() const override
    {
        return {int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_full))) + 1, lineHeight(m_font)};
    }
    QSize minimumSizeHint() const override { return {0, lineHeight(m_font)}; }
    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override
    {
        if (!m_wraps)
            return lineHeight(m_font);
        const Shown shown = layOut(width);
        return lineHeight(shown.font) * int(shown.lines.size());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    struct Shown {
        QFont font;
        double scale = 1;
        QStringList lines;
    };

    static int lineHeight(const QFont& font) { return int(std::ceil(QFontMetricsF(font).height())); }

    /// The font and the lines of the full text at `width`.
    Shown layOut(int width) const
    {
        Shown shown;
        const double natural = QFontMetricsF(m_font).horizontalAdvance(m_full);
        shown.scale = natural <= width || natural <= 0 ? 1.0 : std::max(m_minimum, width / natural);
        shown.font = m_font;
        shown.font.setPixelSize(std::max(1, int(std::floor(m_font.pixelSize() * shown.scale))));
        QFontMetricsF metrics(shown.font);
        if (!m_wraps || metrics.horizontalAdvance(m_full) <= width) {
            shown.lines = {metrics.elidedText(m_full, Qt::ElideRight, width)};
            return shown;
        }
        // A word wider than the whole line makes the font smaller still, so
        // that it is read whole (a wider system font in place of the
        // interface font); only below half the size is it cut.
        const QStringList words = m_full.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        double longest = 0;
        for (const QString& word : words)
            longest = std::max(longest, metrics.horizontalAdvance(word));
        if (longest > width && width > 0) {
            shown.scale = std::max(std::min(m_minimum, 0.5), shown.scale * width / (longest + 1));
            shown.font.setPixelSize(std::max(1, int(std::floor(m_font.pixelSize() * shown.scale))));
            metrics = QFontMetricsF(shown.font);
        }
        // Word by word onto lines that fit; a word still wider than the
        // whole line stands on its own and is cut there.
        QString line;
        for (const QString& word : words) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
                line = longer;
                continue;
            }
            shown.lines << metrics.elidedText(line, Qt::ElideRight, width);
            line = word;
        }
        shown.lines << metrics.elidedText(line, Qt::ElideRight, width);
        return shown;
    }

    void fit()
    {
        const Shown shown = layOut(width());
        m_scale = shown.scale;
        setFont(shown.font);
        setText(shown.lines.join(QLatin1Char('\n')));
        // A new number of lines asks the layout for another height.
        if (m_wraps && int(shown.lines.size()) != m_lines) {
            m_lines = int(shown.lines.size());
            updateGeometry();
        }
    }

    QString m_full;
    QFont m_font;
    double m_minimum;
    bool m_wraps;
    double m_scale = 1;
    int m_lines = 1;
};
} // namespace detail_panels

PanelCard::PanelCard(std::optional<QString> title, std::optional<QString> symbol, QWidget* content, QWidget* accessory,
                     QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    if (title || accessory) {
        m_header = new QWidget(this);
        auto* row = new QHBoxLayout(m_header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        if (symbol)
            row->addWidget(detail_panels::symbolLabel(*symbol, Palette::inkMuted(), 12, m_header));
        if (title) {
            auto* label = makeLabel(*title, Font::text(13, Font::Weight::semibold), Palette::ink(), m_header);
            label->setAccessibleDescription(QStringLiteral("heading"));
            row->addWidget(label);
        }
        row->addSpacing(8);
        row->addStretch();
        if (accessory)
            row->addWidget(accessory);
        column->addWidget(m_header);
    }
    if (content)
        column->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PanelCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, 12, Palette::paper());
}

QColor KPIStrip::toneColour(KPI::Tone tone)
{
    switch (tone) {
    case KPI::Tone::ok:
        return Palette::ok();
    case KPI::Tone::alert:
        return Palette::signal();
    case KPI::Tone::plain:
        break;
    }
    return Palette::ink();
}

KPIStrip::KPIStrip(QList<KPI> items, QWidget* parent) : QWidget(parent), m_items(std::move(items))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rebuild();
}

void KPIStrip::setItems(QList<KPI> items)
{
    if (items == m_items)
        return;
    // The same figures with new values change in place: a strip that
    // follows a running count (every second) keeps its figures on screen
    // instead of letting them come in again each time.
    const auto labels = [](const QList<KPI>& list) {
        QStringList result;
        for (const KPI& item : list.mid(0, 4))
            result << item.label;
        return result;
    };
    const bool sameFigures = labels(items) == labels(m_items) && int(m_figures.size()) == int(labels(items).size());
    m_items = std::move(items);
    if (!sameFigures) {
        rebuild();
        return;
    }
    for (int p = 0; p < m_figures.size(); ++p) {
        const KPI& item = m_items[p];
        // The one label named "value" of a figure is its fitting label.
        QLabel* found = m_figures[p]->findChild<QLabel*>(QStringLiteral("value"));
        if (!found)
            continue;
        auto* value = static_cast<detail_panels::FittingLabel*>(found);
        value->setFullText(item.value);
        setLabelColour(value, toneColour(item.tone));
        m_figures[p]->setAccessibleName(item.label + QStringLiteral(" ") + item.value);
    }
}

void KPIStrip::setWrapsValues(bool wraps)
{
    if (wraps == m_wrapsValues)
        return;
    m_wrapsValues = wraps;
    rebuild();
}

void KPIStrip::rebuild()
{
    for (QWidget* figure : m_figures)
        delete figure;
    m_figures.clear();
    auto* row = static_cast<QHBoxLayout*>(layout());
    const auto shown = m_items.mid(0, 4);
    for (int p = 0; p < shown.size(); ++p) {
        auto* figure = new QWidget(this);
        auto* column = new QVBoxLayout(figure);
        column->setContentsMargins(p == 0 ? 0 : 16, 0, 16, 0);
        column->setSpacing(4);
        column->addWidget(
            makeLabel(shown[p].label, Font::text(11, Font::Weight::semibold), Palette::inkMuted(), figure));
        auto* value = new detail_panels::FittingLabel(
            shown[p].value, kerned(Font::figures(20, Font::Weight::semibold), -0.3), 0.8, m_wrapsValues, figure);
        setLabelColour(value, toneColour(shown[p].tone));
        value->setObjectName(QStringLiteral("value"));
        column->addWidget(value);
        figure->setAccessibleName(shown[p].label + QStringLiteral(" ") + shown[p].value);
        row->addWidget(figure, 1, Qt::AlignTop);
        m_figures.append(figure);
        if (m_entrance)
            new StaggeredAppear(figure, p);
        if (isVisible())
            figure->show();
    }
}

void KPIStrip::paintEvent(QPaintEvent*)
{
    // Dividers before every figure but the first, inset 2 at top and bottom.
    QPainter painter(this);
    for (int p = 1; p < m_figures.size(); ++p)
        painter.fillRect(QRectF(m_figures[p]->x(), 2, 1, height() - 4), Palette::hairline());
}

PlaceBar::PlaceBar(double fraction, std::optional<QString> label, std::optional<double> width, QWidget* parent)
    : QWidget(parent), m_fraction(fraction)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (label)
        column->addWidget(makeLabel(*label, Font::text(12), Palette::inkMuted(), this));
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_track = new ProgressTrack(fraction, Palette::ok(), this);
    if (width) {
        m_track->setFixedWidth(int(std::lround(*width)));
        line->addWidget(m_track);
    } else {
        line->addWidget(m_track, 1);
    }
    m_figure = makeLabel(QString(), Font::figures(12), Palette::inkMuted(), this);
    m_figure->setMinimumSize(30, 14);
    line->addWidget(m_figure);
    if (width)
        line->addStretch();
    column->addLayout(line);
    setAccessibleName(label.value_or(QStringLiteral("Fortschritt")));
    refresh();
}

void PlaceBar::setFraction(double fraction)
{
    m_fraction = fraction;
    m_track->setFraction(fraction);
    refresh();
}

QString PlaceBar::figureText() const
{
    return showsCheckmark() ? QString() : kelvast::GermanFormat::percent(m_fraction);
}

QString PlaceBar::accessibleValue() const
{
    return showsCheckmark() ? QStringLiteral("fertig") : figureText();
}

void PlaceBar::refresh()
{
    if (showsCheckmark()) {
        m_figure->setText(QString());
        m_figure->setPixmap(Symbols::icon(QStringLiteral("checkmark"), Palette::ok(), 10).pixmap(10, 10));
    } else {
        m_figure->setPixmap(QPixmap());
        m_figure->setText(figureText());
    }
    setAccessibleDescription(accessibleValue());
}

} // namespace quorvel
