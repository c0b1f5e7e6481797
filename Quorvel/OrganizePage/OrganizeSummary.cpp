/*
 * Lays out the summary card once from its `Fields`: the ring on the left, a column of text lines
 * beside it and, if given, the action at the right. The wording comes from two static helpers,
 * `openText` and `checkedText`, which need no card and depend only on their arguments, the system
 * time zone and the German formatting. An empty result from `checkedText` hides its line.
 */
#include "Quorvel/OrganizePage/OrganizeSummary.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizeViews/ScoreRing.h"
#include "core/GermanFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

namespace quorvel {

OrganizeSummary::OrganizeSummary(Fields fields, QWidget* parent) : QWidget(parent), m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("organizeSummary"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(20);
    m_ring = new ScoreRing(m_fields.score, 72, this);
    row->addWidget(m_ring, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_headline = makeLabel(m_fields.headline, Font::text(22, Font::Weight::semibold), Palette::ink(), this);
    m_headline->setObjectName(QStringLiteral("summaryHeadline"));
    column->addWidget(m_headline);
    m_open = makeLabel(openText(m_fields.open), Font::text(13, Font::Weight::medium), Palette::ink(), this);
    m_open->setObjectName(QStringLiteral("summaryOpen"));
    column->addWidget(m_open);
    // Both conditions count: titles passed along with `open` = 0 are not shown, and `m_steps` then
    // stays null.
    if (m_fields.open > 0 && !m_fields.steps.isEmpty()) {
        m_steps = makeLabel(m_fields.steps.join(QStringLiteral(" · ")), Font::text(12), Palette::inkMuted(), this);
        m_steps->setObjectName(QStringLiteral("summarySteps"));
        m_steps->setWordWrap(true);
        m_steps->setMaximumWidth(620);
        column->addWidget(m_steps);
    }
    m_checked =
        makeLabel(checkedText(m_fields.checked, m_fields.watches), Font::figures(12), Palette::inkMuted(), this);
    m_checked->setObjectName(QStringLiteral("summaryChecked"));
    m_checked->setWordWrap(true);
    m_checked->setVisible(!m_checked->text().isEmpty());
    column->addWidget(m_checked);
    row->addLayout(column, 1);
    if (m_fields.action) {
        // As the new parent, the card also deletes the action when it is destroyed.
        m_fields.action->setParent(this);
        row->addWidget(m_fields.action, 0, Qt::AlignVCenter);
    }
    setAccessibleName(m_fields.headline + QStringLiteral(", ") + openText(m_fields.open));
}

QString OrganizeSummary::openText(int open)
{
    // Negative counts are treated like zero.
    if (open <= 0)
        return QStringLiteral("Aufgeräumt");
    if (open == 1)
        return QStringLiteral("1 Schritt offen");
    return QString::number(open) + QStringLiteral(" Schritte offen");
}

QString OrganizeSummary::checkedText(const QDateTime& checked, bool watches)
{
    // An invalid date stands for "not checked yet" and gives an empty text, even when `watches` is
    // set.
    if (!checked.isValid())
        return {};
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QString text = QStringLiteral("Geprüft ") + kelvast::GermanFormat::weekdayTime(checked, zone);
    // The next check is worked out from the last one, not from today: a check on the 3rd announces
    // the 10th, even if that day has already passed.
    if (watches)
        text +=
            QStringLiteral(" · Nächste Prüfung ") + kelvast::GermanFormat::weekdayDayMonth(checked.addDays(7), zone);
    else
        text += QStringLiteral(" · Von selbst prüfen ist aus");
    return text;
}

void OrganizeSummary::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, 12, Palette::paper());
}

} // namespace quorvel
