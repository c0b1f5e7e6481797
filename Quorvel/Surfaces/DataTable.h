#pragma once

// Columns, header and rows of data tables. Header and rows share the
// spacing (16) and padding (8) and frame every cell by the same
// `DataColumn`, so titles and cells line up.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace quorvel {

class HoverTint;

struct DataColumn {
    QString id;
    QString title;
    std::optional<double> width; ///< absent: takes the remaining width
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool operator==(const DataColumn&) const = default;
};

/// Frames `cell` in its column inside a header or row layout
/// (`View.inColumn`): a fixed width, or a share of the remaining width.
void addInColumn(QHBoxLayout* row, QWidget* cell, const DataColumn& column);

class DataTableHeader : public QWidget {
    Q_OBJECT
public:
    explicit DataTableHeader(QList<DataColumn> columns, QWidget* parent = nullptr);
    const QList<DataColumn>& columns() const { return m_columns; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<DataColumn> m_columns;
};

class DataTableRow : public QWidget {
    Q_OBJECT
public:
    /// `cells` pairs each cell with its column, in order.
    DataTableRow(int index, std::function<void()> action, const QList<std::pair<QWidget*, DataColumn>>& cells,
                 QWidget* parent = nullptr);
    int index() const { return m_index; }
    bool hasAction() const { return bool(m_action); }
    bool isHovered() const;
    /// Runs the action (also the accessibility default action).
    void activate();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_index;
    std::function<void()> m_action;
    HoverTint* m_hover = nullptr;
};

} // namespace quorvel
