/*
 * Shows example moves as one painted row per target folder and lets the rows take on their arrived
 * look one after another. The examples are grouped by target, each group becomes a row widget, and
 * the first show reads the start time. From then on a single-shot timer calls advance(), which
 * works out from the elapsed time how many rows are due, hands that count to the rows and arms the
 * timer again. A row animates one number between 0 and 1, from which its painting derives colours,
 * opacity and the target's position.
 */
#include "Quorvel/OrganizePage/OrganizeMovePreview.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "core/PlatformWords.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorvel {

namespace detail_organizemovepreview {

// columnWidth(), sizeHint(), minimumSizeHint() and paintEvent() add up these same measures, so a
// part added between the columns has to be counted in all four, or texts overlap or get cut.
constexpr double rowPadX = 12;
constexpr double rowPadY = 8;
constexpr double partGap = 10;
constexpr double sourceGap = 3;
constexpr double arrowPoints = 10;
constexpr double arrowWidth = 12;
constexpr double targetSlide = 36;

QFont sourceFont()
{
    return Font::figures(11.5, Font::Weight::medium);
}

QFont targetFont()
{
    return Font::figures(11.5, Font::Weight::semibold);
}

qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// The text without the library's name and its slash in front.
QString withoutLibrary(const QString& text, const std::optional<QString>& library)
{
    if (!library || library->isEmpty())
        return text;
    // The slash belongs to the prefix so that a whole folder name has to match: with the library
    // "Fotos", "Fotos/2024" becomes "2024", while "Fotosalbum/2024" and a bare "Fotos" stay as
    // they are.
    const QString prefix = *library + QLatin1Char('/');
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

} // namespace detail_organizemovepreview

using namespace detail_organizemovepreview;

// ---- a row ---------------------------------------------------------------------------

OrganizeMovePreviewRow::OrganizeMovePreviewRow(QString target, QStringList sources, QWidget* parent)
    : QWidget(parent), m_target(std::move(target)), m_sources(std::move(sources))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(OrganizeMovePreview::accessibleLabel({m_target, m_sources}));
    setToolTip(m_sources.join(QLatin1Char('\n')) + QStringLiteral(" → ") + m_target);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        update();
    });
}

void OrganizeMovePreviewRow::setArrived(bool arrived, bool animated)
{
    // The preview calls this for every row at each step; without this return a row already on its
    // way would start its spring again.
    if (arrived == m_arrived)
        return;
    m_arrived = arrived;
    const double to = arrived ? 1.0 : 0.0;
    if (!animated) {
        // A spring still running would overwrite the final value with its next step.
        m_animation.stop();
        m_shown = to;
        update();
        return;
    }
    // Under reduce motion the spring gives way to the short ease-in-out.
    Motion::run(m_animation, Motion::pick(Motion::smooth), m_shown, to);
}

double OrganizeMovePreviewRow::columnWidth() const
{
    // At a width of 400 this leaves 400 - 24 - 20 - 12 = 344, so each column gets 172. Below 56 it
    // turns negative, hence the floor of 0.
    const double free = width() - 2 * rowPadX - 2 * partGap - arrowWidth;
    return std::max(0.0, free / 2);
}

// paintEvent() relies on this order: entry i belongs to source i and the last entry is the target.
// Eliding on the left keeps the end of a path readable.
QStringList OrganizeMovePreviewRow::shownTexts() const
{
    const double column = columnWidth();
    QStringList texts;
    const QFontMetricsF sources(sourceFont());
    for (const QString& source : m_sources)
        texts.append(sources.elidedText(source, Qt::ElideLeft, column));
    texts.append(QFontMetricsF(targetFont()).elidedText(m_target, Qt::ElideLeft, column));
    return texts;
}

// The width follows the first source and the target; longer sources further down may be elided.
// Two sources at a font height of 14 need 2 * 14 + 3 + 16 = 47 in height.
QSize OrganizeMovePreviewRow::sizeHint() const
{
    const QFontMetricsF metrics(sourceFont());
    const qsizetype lines = std::max<qsizetype>(1, m_sources.size());
    const double text = lines * metrics.height() + (lines - 1) * sourceGap;
    const double widest = std::max(metrics.horizontalAdvance(m_sources.value(0)),
                                   QFontMetricsF(targetFont()).horizontalAdvance(m_target));
    return {int(std::ceil(2 * widest + 2 * rowPadX + 2 * partGap + arrowWidth)), int(std::ceil(text + 2 * rowPadY))};
}

QSize OrganizeMovePreviewRow::minimumSizeHint() const
{
    return {int(2 * rowPadX + 2 * partGap + arrowWidth + 40), sizeHint().height()};
}

void OrganizeMovePreviewRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Blends and opacity below need a value from 0 to 1, which an animated value may leave for a
    // moment.
    const double t = std::clamp(m_shown, 0.0, 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::blend(Palette::well(), Palette::accentTint(), t));
    painter.drawPath(roundedShape(QRectF(rect()), 8));

    const double column = columnWidth();
    const QStringList texts = shownTexts();
    const QFontMetricsF sourceMetrics(sourceFont());
    const qsizetype lines = std::max<qsizetype>(1, m_sources.size());
    const double block = lines * sourceMetrics.height() + (lines - 1) * sourceGap;
    double y = (height() - block) / 2;
    painter.setFont(sourceFont());
    painter.setPen(Palette::blend(Palette::ink(), Palette::inkFaint(), t));
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        painter.drawText(QRectF(rowPadX, y, column, sourceMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         texts[i]);
        y += sourceMetrics.height() + sourceGap;
    }

    const double arrowX = rowPadX + column + partGap + arrowWidth / 2;
    Symbols::paintAt(painter, QPointF(arrowX, height() / 2.0), arrowPoints, QStringLiteral("arrow.right"),
                     Palette::blend(Palette::rule(), Palette::accent(), t));

    // At a width of 400 the target comes to rest at 216; it starts 36 further left, at 180, and
    // stands at 198 halfway.
    const double targetX = rowPadX + column + 2 * partGap + arrowWidth - targetSlide * (1 - t);
    // Set after background, sources and arrow, because the opacity applies to everything painted
    // from here on.
    painter.setOpacity(t);
    painter.setFont(targetFont());
    painter.setPen(Palette::accent());
    painter.drawText(QRectF(targetX, 0, column, height()), Qt::AlignLeft | Qt::AlignVCenter, texts.last());
}

// ---- the preview ------------------------------------------------------------------------

QList<OrganizeMovePreview::Group> OrganizeMovePreview::groups(const QList<Action>& examples,
                                                              const QList<kelvast::OrganizePlace>& places,
                                                              const std::optional<QString>& library)
{
    QList<Group> groups;
    const QString macPrefix = kelvast::PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" · ");
    for (const Action& action : examples) {
        const QString target = withoutLibrary(action.target.value_or(QString()), library);
        QString path = action.path;
        QString prefix;
        const auto place = std::find_if(places.cbegin(), places.cend(),
                                        [&action](const kelvast::OrganizePlace& p) { return p.root == action.place; });
        if (place != places.cend()) {
            path = place->display(action.path);
            if (place->kind == kelvast::OrganizePlace::Kind::mac)
                prefix = macPrefix;
        }
        // The library's name is cut off before the prefix goes on, as it is recognised at the very
        // front of a text only.
        const QString source = prefix + withoutLibrary(path, library);
        const auto group =
            std::find_if(groups.begin(), groups.end(), [&target](const Group& g) { return g.id == target; });
        if (group != groups.end())
            group->sources.append(source);
        else
            groups.append(Group{target, {source}});
    }
    return groups;
}

QString OrganizeMovePreview::accessibleLabel(const Group& group)
{
    return group.sources.join(QStringLiteral(" und ")) + QStringLiteral(" wird zu ") + group.id;
}

// With five rows, 349 ms gives 0, 350 ms gives 1, 610 ms gives 2, and 5000 ms gives 1 + 4650 / 260
// = 18, held to 5.
int OrganizeMovePreview::arrivedAt(qint64 elapsedMs, int count)
{
    // Integer division rounds towards zero, so without this check 100 ms would give 1 + (-250 /
    // 260) = 1 row too early.
    if (elapsedMs < firstArrivalMs || count <= 0)
        return 0;
    const qint64 steps = 1 + (elapsedMs - firstArrivalMs) / arrivalStepMs;
    return int(std::min<qint64>(count, steps));
}

OrganizeMovePreview::OrganizeMovePreview(QList<Action> examples, QList<kelvast::OrganizePlace> places,
                                         std::optional<QString> library, QWidget* parent, Clock clock)
    : QWidget(parent), m_examples(std::move(examples)), m_places(std::move(places)), m_library(std::move(library)),
      m_clock(clock ? std::move(clock) : Clock(&monotonicMs))
{
    setObjectName(QStringLiteral("organizeMovePreview"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &OrganizeMovePreview::advance);
    build();
}

void OrganizeMovePreview::setExamples(const QList<Action>& examples)
{
    if (examples == m_examples)
        return;
    m_examples = examples;
    const int before = m_arrived;
    build();
    // The rows built anew stand as far as the arrival had come; the rest
    // follow on the running clock.
    m_arrived = 0;
    // With three rows arrived and five new ones, the first three stand at once; with two new ones
    // the count drops to two.
    setArrived(std::min<int>(before, int(m_rows.size())), false);
    if (m_started)
        advance();
}

void OrganizeMovePreview::build()
{
    for (OrganizeMovePreviewRow* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    m_groups = groups(m_examples, m_places, m_library);
    for (const Group& group : std::as_const(m_groups)) {
        auto* row = new OrganizeMovePreviewRow(group.id, group.sources, this);
        m_column->addWidget(row);
        m_rows.append(row);
    }
}

void OrganizeMovePreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hiding and showing the preview again does not replay the arrival.
    if (!m_started)
        start();
}

void OrganizeMovePreview::start()
{
    m_started = true;
    m_startedAt = m_clock();
    m_atOnce = ReduceMotion::isOn();
    if (m_atOnce) {
        setArrived(int(m_rows.size()), false);
        return;
    }
    setArrived(0, false);
    scheduleNext();
}

void OrganizeMovePreview::advance()
{
    if (!m_started)
        return;
    if (m_atOnce) {
        setArrived(int(m_rows.size()), false);
        return;
    }
    // Counting from the clock and not from ticks lets a late tick catch up: at 900 ms, 1 + 550 /
    // 260 = 3 rows are due, however many stood before.
    const int due = arrivedAt(m_clock() - m_startedAt, int(m_rows.size()));
    if (due > m_arrived)
        setArrived(due, true);
    scheduleNext();
}

void OrganizeMovePreview::setArrived(int arrived, bool animated)
{
    m_arrived = arrived;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setArrived(i < arrived, animated);
}

void OrganizeMovePreview::scheduleNext()
{
    if (m_arrived >= m_rows.size()) {
        m_timer.stop();
        return;
    }
    // The moment the next row is due, on the clock the start was read from.
    const qint64 dueAt = m_startedAt + firstArrivalMs + qint64(m_arrived) * arrivalStepMs;
    // With two rows arrived the next is due at 350 + 2 * 260 = 870 ms, exactly where arrivedAt()
    // turns to 3. An overdue row waits 1 ms.
    const qint64 wait = std::max<qint64>(1, dueAt - m_clock());
    // The cap of 610 ms keeps the wait within int; a tick that comes too early finds nothing due
    // and waits again.
    m_timer.start(int(std::min<qint64>(wait, firstArrivalMs + arrivalStepMs)));
}

} // namespace quorvel
