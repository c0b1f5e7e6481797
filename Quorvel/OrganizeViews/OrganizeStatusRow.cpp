#include "Quorvel/OrganizeViews/OrganizeStatusRow.h"

#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/OrganizeViews/OrganizeParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

OrganizeStatusRow::OrganizeStatusRow(const QString& title, const QString& value, bool ok,
                                     const std::optional<QString>& detail, bool isLast, double titleWidth,
                                     QWidget* parent)
    : QWidget(parent), m_title(title), m_value(value), m_ok(ok), m_detail(detail), m_isLast(isLast)
{
    installPaintedAccessibility();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(40);
    // 10 above and below, the content centred in what is left; the hairline
    // lies inside the lower padding.
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 10, 0, 10);
    frame->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    frame->addStretch(1);
    frame->addLayout(row);
    frame->addStretch(1);

    // Title, value and mark stand on the first line: the title and the value
    // share their size, so their tops align their baselines.
    m_titleLabel = makeLabel(title, Font::text(13), Palette::inkMuted(), this);
    m_titleLabel->setWordWrap(false);
    m_titleLabel->setFixedWidth(int(std::lround(titleWidth)));
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_titleLabel, 0, Qt::AlignTop);

    auto* texts = new QWidget(this);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_valueLabel = makeLabel(value, Font::text(13, Font::Weight::medium), Palette::ink(), texts);
    m_valueLabel->setWordWrap(false);
    // One line at its natural width while there is room; cut when there is not.
    m_valueLabel->setMinimumWidth(1);
    column->addWidget(m_valueLabel);
    if (detail) {
        m_detailText = new MiddleElidedText(*detail, Font::text(12), Palette::inkMuted(), texts);
        column->addWidget(m_detailText);
    }
    texts->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    texts->setMinimumWidth(1);
    // The texts take the free width; the flexible space before the mark is
    // at least 8.
    row->addWidget(texts, 1, Qt::AlignTop);
    row->addSpacing(8);
    m_mark = new SymbolGlyph(markSymbol(ok), 12, ok ? Palette::ok() : Palette::inkFaint(),
                             QSize(16, m_valueLabel->sizeHint().height()), this);
    m_mark->setAccessibleName(markLabel(ok));
    row->addWidget(m_mark, 0, Qt::AlignTop);

    setAccessibleName(title);
    adoptPaintedAccessibility(this);
}

QString OrganizeStatusRow::markLabel(bool ok)
{
    return ok ? QStringLiteral("in Ordnung") : QStringLiteral("offen");
}

QString OrganizeStatusRow::markSymbol(bool ok)
{
    return ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed");
}

QString OrganizeStatusRow::accessibleValue() const
{
    QStringList parts{m_value};
    if (m_detail)
        parts << *m_detail;
    parts << markLabel(m_ok);
    return parts.join(QStringLiteral(", "));
}

void OrganizeStatusRow::paintEvent(QPaintEvent*)
{
    if (m_isLast)
        return;
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
}

} // namespace quorvel
