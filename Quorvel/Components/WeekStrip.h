#pragma once

// Seven day columns from today on, with chips for the entries of each day,
// and the file row of file lists.

#include "core/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace quorvel {

struct WeekEntry {
    enum class Style { open, draft, done };
    QString id;
    QString title;
    QDateTime date;
    Style style = Style::open;
    std::optional<QString> help;
    std::function<void()> open; ///< empty for entries that cannot be opened
};

/// One chip of the strip.
class WeekChip : public QWidget {
    Q_OBJECT
public:
    explicit WeekChip(WeekEntry entry, QWidget* parent = nullptr);
    const WeekEntry& entry() const { return m_entry; }
    bool isButton() const { return bool(m_entry.open); }
    /// Runs `open` when given (the accessibility default action).
    void activate();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WeekEntry m_entry;
};

class WeekStrip : public QWidget {
    Q_OBJECT
public:
    explicit WeekStrip(QList<WeekEntry> entries, QWidget* parent = nullptr);
    void setEntries(QList<WeekEntry> entries);
    /// Calendar and "now" (tests and callers with a fixed clock); default
    /// the system calendar and the current time, read at every rebuild.
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);

    /// The day starts shown, today first.
    QList<QDateTime> days() const;
    /// The entries of the column of `day`, in order.
    QList<WeekEntry> entriesOn(const QDateTime& day) const;
    /// The day columns (widgets) in order.
    QList<QWidget*> columns() const { return m_columns; }
    /// Rebuilds the columns for the current date.
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;

private:
    kelvast::Calendar calendar() const;
    QList<WeekEntry> m_entries;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;
    QHBoxLayout* m_row;
    QList<QWidget*> m_columns;
};

class FileRow : public QWidget {
    Q_OBJECT
public:
    FileRow(const QString& name, std::optional<QString> kind, const QString& detail, bool isMessage = false,
            QWidget* parent = nullptr);
    QLabel* nameLabel() const { return m_name; }
    QLabel* kindLabel() const { return m_kind; }
    /// The detail as shown (elided for the current width).
    QString shownDetail() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString m_detailText;
    bool m_isMessage;
    QLabel* m_name;
    QLabel* m_kind = nullptr;
    QLabel* m_detail;
};

} // namespace quorvel
