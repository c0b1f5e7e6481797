#include "Quorvel/Components/RealmSwitch.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel {

using kelvast::Realm;

namespace detail_realmswitch {
constexpr double padding = 3;
constexpr double spacing = 4;
constexpr double segmentHeight = 26;
constexpr double iconSide = 14;
constexpr double iconGap = 5;
const std::array<Realm, 2> realms{Realm::personal, Realm::work};
} // namespace detail_realmswitch

RealmSwitch::RealmSwitch(Source source, QWidget* parent) : QWidget(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("RealmSwitch"));
    setFont(Font::text(12, Font::Weight::semibold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(help());
    m_shown = active();
    m_previous = m_shown;
    m_lastCurve = Motion::pick(Motion::quick);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    if (m_source.connectChanges)
        m_source.connectChanges(this, [this] { follow(); });
    setAccessibleName(QStringLiteral("Ansicht: ") + title(m_shown));
}

QString RealmSwitch::title(Realm realm)
{
    return realm == Realm::work ? QStringLiteral("Arbeit") : QStringLiteral("Privat");
}

QString RealmSwitch::symbol(Realm realm)
{
    return realm == Realm::work ? QStringLiteral("building.2") : QStringLiteral("person.crop.circle");
}

QString RealmSwitch::help()
{
    return QStringLiteral("Privat zeigt deine Abenteuer und Aufträge, Arbeit die für das Team. Daten ändern sich "
                          "dabei nicht.");
}

Realm RealmSwitch::active() const
{
    return m_source.realm ? m_source.realm() : Realm::personal;
}

QRectF RealmSwitch::segmentRect(qsizetype index) const
{
    const double inner = std::max(0.0, width() - 2 * detail_realmswitch::padding - detail_realmswitch::spacing);
    const double each = inner / 2;
    return {detail_realmswitch::padding + double(index) * (each + detail_realmswitch::spacing),
            detail_realmswitch::padding, each, detail_realmswitch::segmentHeight};
}

QSize RealmSwitch::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (Realm realm : detail_realmswitch::realms)
        widest = std::max(widest,
                          metrics.horizontalAdvance(title(realm)) + detail_realmswitch::iconSide
                              + detail_realmswitch::iconGap + 24);
    return {int(std::ceil(2 * widest + detail_realmswitch::spacing + 2 * detail_realmswitch::padding)),
            int(detail_realmswitch::segmentHeight + 2 * detail_realmswitch::padding)};
}

void RealmSwitch::press(qsizetype index)
{
    if (!m_source.setRealm || index < 0 || index >= qsizetype(detail_realmswitch::realms.size()))
        return;
    m_pressCurve = Motion::pick(Motion::quick);
    m_source.setRealm(detail_realmswitch::realms[size_t(index)]);
    m_pressCurve.reset();
}

void RealmSwitch::follow()
{
    const Realm now = active();
    setAccessibleName(QStringLiteral("Ansicht: ") + title(now));
    paintedElementsChanged(this);
    if (now == m_shown)
        return;
    m_previous = m_shown;
    m_shown = now;
    m_lastCurve = m_pressCurve ? *m_pressCurve : Motion::pick(Motion::quick);
    Motion::run(m_fade, m_lastCurve);
}

void RealmSwitch::mousePressEvent(QMouseEvent* event)
{
    for (qsizetype i = 0; i < 2; ++i)
        if (capsuleShape(segmentRect(i)).contains(event->position())) {
            press(i);
            return;
        }
    QWidget::mousePressEvent(event);
}

void RealmSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsuleShape(QRectF(rect())), Palette::rule());
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    for (qsizetype i = 0; i < 2; ++i) {
        const Realm realm = detail_realmswitch::realms[size_t(i)];
        // The fill leaves the old segment as it reaches the new one.
        double on = realm == m_shown ? m_progress : 0.0;
        if (realm == m_previous && m_previous != m_shown)
            on = 1.0 - m_progress;
        const QRectF frame = segmentRect(i);
        if (on > 0)
            painter.fillPath(capsuleShape(frame), Palette::withOpacity(Palette::ink(), on));
        const QColor colour = Palette::blend(Palette::ink(), Palette::paper(), on);
        const double labelWidth = metrics.horizontalAdvance(title(realm));
        const double left =
            frame.center().x() - (detail_realmswitch::iconSide + detail_realmswitch::iconGap + labelWidth) / 2;
        Symbols::paint(painter,
                       QRectF(left, frame.center().y() - detail_realmswitch::iconSide / 2, detail_realmswitch::iconSide,
                              detail_realmswitch::iconSide),
                       symbol(realm), colour);
        painter.setPen(colour);
        painter.drawText(QRectF(left + detail_realmswitch::iconSide + detail_realmswitch::iconGap, frame.top(),
                                labelWidth + 2, frame.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, title(realm));
    }
}

QList<PaintedElement> RealmSwitch::accessibleElements() const
{
    QList<PaintedElement> elements;
    for (qsizetype i = 0; i < 2; ++i) {
        PaintedElement element;
        element.name = title(detail_realmswitch::realms[size_t(i)]);
        element.role = QAccessible::Button;
        element.rect = segmentRect(i);
        element.selected = detail_realmswitch::realms[size_t(i)] == active();
        element.pressable = true;
        elements.append(element);
    }
    return elements;
}

} // namespace quorvel
