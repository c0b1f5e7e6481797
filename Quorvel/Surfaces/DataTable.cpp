/*
 * Lays out a table's header and rows as separate widgets that line up without knowing of each
 * other. Both constructors pass each cell through addInColumn with its column, so a row must be
 * given the same columns in the same order as its header. A left click released on a row runs that
 * row's action through activate, which can also be called directly and does nothing for an empty
 * action.
 */
#include "Quorvel/Surfaces/DataTable.h"

#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "core/GermanFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>

namespace quorvel {

namespace detail_datatable {
QString upperGerman(const QString& text)
{
    // ICU works on a copy, as upper-casing can change the length: "Straße" has 6 units, "STRASSE"
    // 7. The result is therefore read back with the new length.
    icu::UnicodeString s(reinterpret_cast<const char16_t*>(text.constData()), int32_t(text.size()));
    s.toUpper(kelvast::GermanFormat::locale());
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}
} // namespace detail_datatable

void addInColumn(QHBoxLayout* row, QWidget* cell, const DataColumn& column)
{
    if (column.width) {
        cell->setFixedWidth(int(std::lround(*column.width)));
        row->addWidget(cell, 0, Qt::AlignVCenter);
    } else {
        cell->setMinimumWidth(0);
        // Ignored drops the cell's size hint, so a long text cannot widen its column and shift it
        // against the header. Columns without a width then share the rest equally by stretch 1.
        cell->setSizePolicy(QSizePolicy::Ignored, cell->sizePolicy().verticalPolicy());
        row->addWidget(cell, 1, Qt::AlignVCenter);
    }
    // The cell fills its column's width, so a label has to align its text itself. Other widgets
    // keep their own alignment.
    if (auto* label = qobject_cast<QLabel*>(cell))
        label->setAlignment(column.alignment);
}

DataTableHeader::DataTableHeader(QList<DataColumn> columns, QWidget* parent)
    : QWidget(parent), m_columns(std::move(columns))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(16);
    setFixedHeight(28);
    QFont font = kerned(Font::text(10.5, Font::Weight::semibold), 0.4);
    for (const DataColumn& column : m_columns) {
        auto* label = makeLabel(detail_datatable::upperGerman(column.title), font, Palette::inkFaint(), this);
        label->setWordWrap(false);
        label->setObjectName(column.id);
        addInColumn(row, label, column);
    }
    // With fixed widths alone, nothing would absorb surplus width and the layout would spread the
    // cells apart. The trailing stretch keeps them packed to the left.
    if (m_columns.isEmpty()
        || std::all_of(m_columns.begin(), m_columns.end(), [](const auto& c) { return c.width.has_value(); }))
        row->addStretch();
    setAccessibleName(QString());
}

void DataTableHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
}

DataTableRow::DataTableRow(int index, std::function<void()> action, const QList<std::pair<QWidget*, DataColumn>>& cells,
                           QWidget* parent)
    : QWidget(parent), m_index(index), m_action(std::move(action))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(16);
    setMinimumHeight(40);
    setAttribute(Qt::WA_Hover);
    bool allFixed = true;
    for (const auto& [cell, column] : cells) {
        // The row becomes the cell's parent and deletes it with itself.
        cell->setParent(this);
        addInColumn(row, cell, column);
        allFixed = allFixed && column.width.has_value();
    }
    if (allFixed)
        row->addStretch();
    if (m_action)
        setCursor(Qt::PointingHandCursor);
    new StaggeredAppear(this, index);
    m_hover = new HoverTint(this, 6, false);
}

void DataTableRow::activate()
{
    if (m_action)
        m_action();
}

bool DataTableRow::isHovered() const
{
    return m_hover->isHovering();
}

void DataTableRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the row before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
}

void DataTableRow::paintEvent(QPaintEvent*)
{
    // The hover tint lies behind, painted by `m_hover`.
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
}

} // namespace quorvel
