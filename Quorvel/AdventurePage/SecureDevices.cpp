/*
 * Draws a folding list that shows, per recording device of a trip, how much of its material has
 * two copies. A click on the header writes the stored open setting, and the change notice for it
 * leads back to refresh(), which sets header and list together. Copy counts and a new trip arrive
 * through refresh() as well; it works out the rows anew, then rebuilds the widgets or updates just
 * their coverage. m_rows, m_compared and m_shownOpen hold what is on display, so an unchanged
 * state causes no new widgets and no new motion.
 */
#include "Quorvel/AdventurePage/SecureDevices.h"

#include "Quorvel/AdventurePage/SecureStation.h"
#include "Quorvel/AdventurePage/TripFactsRow.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Protection/CopyCountsModel.h"
#include "Quorvel/WindowState/ViewChoices.h"
#include "core/GermanFormat.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_securedevices {

const QString openHelp = QStringLiteral("Geräte zuklappen");
const QString closedHelp = QStringLiteral("Zeigt je Gerät, wie viel schon zweimal liegt");

QFont titleFont()
{
    return Font::text(12, Font::Weight::semibold);
}

QFont countFont()
{
    return Font::text(12);
}

/// The symbol of a device row in a frame 16 px wide, then its name cut at
/// the end; the symbol is no element of its own to assistive technologies.
class DeviceLabel : public QWidget {
public:
    DeviceLabel(QString symbol, QString name, QWidget* parent = nullptr)
        : QWidget(parent), m_symbol(std::move(symbol)), m_name(std::move(name))
    {
        setAccessibleName(m_name);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // A name 70.3 px wide gives 16 + 8 + 70.3 = 94.3, rounded up to 95 so that the last letter
        // is not cut.
        const QFontMetricsF metrics(font());
        return {int(std::ceil(16 + 8 + metrics.horizontalAdvance(m_name))), int(std::ceil(metrics.height()))};
    }
    // The 24 px are the symbol's frame and the gap; at that width the name is elided away.
    QSize minimumSizeHint() const override { return {24, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paintAt(painter, QPointF(8, height() / 2.0), 11, m_symbol, Palette::inkMuted());
        const QRectF text(24, 0, width() - 24, height());
        painter.setFont(font());
        painter.setPen(Palette::ink());
        // The extra half pixel keeps rounding from eliding a name that just fits.
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font()).elidedText(m_name, Qt::ElideRight, text.width() + 0.5));
    }

private:
    // Hides QWidget::font(), so measuring, eliding and painting in this class share one font,
    // whatever font the widget inherits.
    static QFont font() { return Font::text(13, Font::Weight::medium); }
    QString m_symbol;
    QString m_name;
};

} // namespace detail_securedevices

using namespace detail_securedevices;

// ---- DevicesHeader ------------------------------------------------------------

DevicesHeader::DevicesHeader(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("devicesHeader"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(QStringLiteral("Nach Gerät"));
    // Sets the help text for the closed state as well, so the text must not wait for the first
    // refresh.
    setOpen(false);
}

void DevicesHeader::setCount(const QString& count)
{
    if (count == m_count)
        return;
    m_count = count;
    // Relies on the text set in the constructor; a screen reader gets title and count as one name.
    setAccessibleName(text() + QStringLiteral(", ") + m_count);
    updateGeometry();
    update();
}

// Runs after each refresh, so it must put a state toggled by the click itself back in line with
// the stored setting.
void DevicesHeader::setOpen(bool open)
{
    // The checked state carries "selected" to assistive technologies.
    setChecked(open);
    setToolTip(open ? openHelp : closedHelp);
    update();
}

QSize DevicesHeader::sizeHint() const
{
    // Follows the steps of paintEvent: chevron 10, gap 6, title, gap 6, count. With a title of
    // 60.4 and a count of 50.2 that is 132.6, so 133.
    const double width = 10 + 6 + QFontMetricsF(titleFont()).horizontalAdvance(text()) + 6
        + QFontMetricsF(countFont()).horizontalAdvance(m_count);
    return {int(std::ceil(width)), 18};
}

void DevicesHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = Palette::inkMuted();
    const QPointF centre(5, height() / 2.0);
    painter.save();
    // Moving the origin to the chevron's centre makes the rotation turn it in place; restore()
    // then gives the texts their plain coordinates back.
    painter.translate(centre);
    if (isChecked())
        painter.rotate(90);
    Symbols::paintAt(painter, QPointF(0, 0), 9, QStringLiteral("chevron.right"), colour);
    painter.restore();
    double x = 10 + 6;
    painter.setPen(colour);
    painter.setFont(titleFont());
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(text());
    // One spare pixel, so a title with a fractional width is not clipped at its right edge.
    painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += titleWidth + 6;
    painter.setFont(countFont());
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_count);
}

// ---- SecureDevices ------------------------------------------------------------

SecureDevices::SecureDevices(CopyCountsModel* copies, kelvast::Trip trip, QWidget* parent)
    : QWidget(parent), m_copies(copies), m_trip(std::move(trip))
{
    setObjectName(QStringLiteral("SecureDevices"));
    auto* column = new QVBoxLayout(this);
    // 20 below the place rows, 14 between header and list.
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(14);
    m_header = new DevicesHeader(this);
    // The button has already toggled its own check mark here; isOpen() reads the stored setting,
    // and that is what gets inverted.
    connect(m_header, &QAbstractButton::clicked, this, [this] { setOpen(!isOpen()); });
    column->addWidget(m_header, 0, Qt::AlignLeft);
    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("devicesList"));
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(14);
    column->addWidget(m_list);

    // A null model is accepted: no counts are followed then, and refresh() returns early.
    if (copies)
        copies->connectCopyCountChanges(this, [this] { refresh(); });
    ViewChoices::connectChanges(this, [this](ViewChoices::Choice choice) {
        if (choice == ViewChoices::Choice::devicesOpen)
            refresh();
    });
    // Needs header, list and list column in place. As m_shownOpen is still empty, this first call
    // sets the list without motion.
    refresh();
}

void SecureDevices::setTrip(const kelvast::Trip& trip)
{
    if (trip == m_trip)
        return;
    m_trip = trip;
    refresh();
}

QList<kelvast::TripDevices::Row> SecureDevices::rows(CopyCountsModel& copies, const kelvast::Trip& trip)
{
    // Both callbacks hold the arguments by reference, so they are good just for the duration of
    // this call.
    return kelvast::TripDevices::rows(
        trip.photos, trip.videos,
        [&trip](const kelvast::RelativePath& path) { return TripFactsRow::deviceName(trip, path); },
        [&copies](const kelvast::RelativePath& path) { return copies.copyCount(path); });
}

int SecureDevices::namedCount(const QList<kelvast::TripDevices::Row>& rows)
{
    // Two named devices plus the row without a name give 2, although three rows are listed.
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [](const kelvast::TripDevices::Row& row) { return row.name.has_value(); }));
}

QString SecureDevices::countLabel(int named)
{
    return named == 1 ? QStringLiteral("1 Gerät") : kelvast::GermanFormat::number(named) + QStringLiteral(" Geräte");
}

QString SecureDevices::name(const kelvast::TripDevices::Row& row)
{
    return row.name.value_or(QStringLiteral("Ohne Gerät"));
}

QString SecureDevices::symbol(const kelvast::TripDevices::Row& row)
{
    // A tie goes to the camera: 3 photos and 3 videos give "camera", 3 and 4 give "video".
    return row.photos < row.videos ? QStringLiteral("video") : QStringLiteral("camera");
}

std::optional<kelvast::PlaceCoverage> SecureDevices::coverage(const kelvast::TripDevices::Row& row, bool compared)
{
    // Before a compare the count of doubled files means nothing yet, so the row shows its file
    // counts instead of a bar at zero.
    if (!compared)
        return std::nullopt;
    return kelvast::PlaceCoverage{row.twice, row.shots()};
}

bool SecureDevices::isOpen()
{
    return ViewChoices::devicesOpen();
}

void SecureDevices::setOpen(bool open)
{
    // Touches no widget itself; a block picks up the new value through its connectChanges handler,
    // which calls refresh().
    ViewChoices::setDevicesOpen(open);
}

void SecureDevices::refresh()
{
    if (!m_copies)
        return;
    const QList<kelvast::TripDevices::Row> rows = SecureDevices::rows(*m_copies, m_trip);
    const bool compared = m_copies->copiesCompared();
    const int named = namedCount(rows);
    // A block without a parent stays as its owner shows it; it never
    // becomes a window of its own.
    if (parentWidget() || named == 0)
        setVisible(named > 0);
    m_header->setCount(countLabel(named));
    const bool open = isOpen();
    m_header->setOpen(open);

    // The size test covers the case where stored rows and widgets do not match in number, so the
    // index loop below stays in range.
    if (rows != m_rows || compared != m_compared || m_widgets.size() != rows.size()) {
        // Compares what is built into a row's label, symbol and tooltip. If just the doubled count
        // moved, say from 40 to 45 of 50, the widgets stay and their bars can animate.
        const bool sameNames = [&] {
            if (rows.size() != m_rows.size() || m_widgets.size() != rows.size())
                return false;
            for (qsizetype i = 0; i < rows.size(); ++i)
                if (rows[i].name != m_rows[i].name || rows[i].photos != m_rows[i].photos
                    || rows[i].videos != m_rows[i].videos)
                    return false;
            return true;
        }();
        if (!sameNames) {
            for (CoverageRow* widget : std::as_const(m_widgets))
                delete widget;
            m_widgets.clear();
            for (const kelvast::TripDevices::Row& row : rows) {
                const QString counts = kelvast::countsText(row.photos, row.videos);
                auto* label = new DeviceLabel(symbol(row), name(row));
                QLabel* missing = makeLabel(counts, Font::text(13), Palette::inkMuted());
                // Label and text are made without a parent; the row takes both over, and deleting
                // the row deletes them.
                auto* widget = new CoverageRow(label, missing, m_list);
                widget->setToolTip(counts);
                widget->setAccessibleName(name(row) + QStringLiteral(", ") + counts);
                m_listColumn->addWidget(widget);
                m_widgets.append(widget);
            }
        }
        // Widgets and rows run in parallel by index, and kept widgets are updated here too.
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_widgets[i]->setCoverage(coverage(rows[i], compared));
        m_rows = rows;
        m_compared = compared;
    }
    showList(open, !m_shownOpen.has_value());
}

void SecureDevices::showList(bool open, bool atOnce)
{
    // An empty m_shownOpen equals neither true nor false, so the first call gets past this test.
    if (m_shownOpen == open)
        return;
    m_shownOpen = open;
    const QString name = QStringLiteral("devicesListMotion");
    // A fold still under way has to go first, or its finished handler could hide a list that has
    // just been opened again.
    delete m_list->findChild<QVariantAnimation*>(name, Qt::FindDirectChildrenOnly);
    // Tests the block and not the list, since a closed list is hidden in any case.
    if (atOnce || !isVisible()) {
        m_list->setGraphicsEffect(nullptr);
        m_list->setVisible(open);
        return;
    }
    // The list comes in 6 px from above while it fades in (under reduce
    // motion it only fades), and leaves the same way.
    const bool reduced = ReduceMotion::isOn();
    auto* effect = new FadeShiftEffect(m_list);
    m_list->setGraphicsEffect(effect);
    auto* animation = new QVariantAnimation(m_list);
    animation->setObjectName(name);
    // At 0.5 the list has half opacity and sits 3 px too high. The clamp keeps the opacity valid
    // if the value runs past 0 or 1.
    const auto place = [effect, reduced](double shown) {
        effect->setOpacity(std::clamp(shown, 0.0, 1.0));
        effect->setOffset(reduced ? 0.0 : -6.0 * (1.0 - shown));
    };
    // Puts the start state in place before show(), so the list does not flash up at full opacity.
    place(open ? 0.0 : 1.0);
    // With the effect as context, the connection ends when the effect is replaced or removed.
    connect(animation, &QVariantAnimation::valueChanged, effect,
            [place](const QVariant& value) { place(value.toDouble()); });
    QPointer<QWidget> list(m_list);
    connect(animation, &QVariantAnimation::finished, m_list, [list, open, animation] {
        if (!list)
            return;
        list->setGraphicsEffect(nullptr);
        if (!open)
            list->hide();
        // Deleted later because this handler runs inside the animation's own signal.
        animation->deleteLater();
    });
    if (open)
        m_list->show();
    Motion::run(*animation, Motion::pick(Motion::gentle), open ? 0.0 : 1.0, open ? 1.0 : 0.0);
}

} // namespace quorvel
