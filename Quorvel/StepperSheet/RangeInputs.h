#pragma once

// Input controls of guided sheets: the quick range picker (preset chips,
// "Noch offen" and a custom range on two calendars), suggestion chips and
// the big text field.

#include "Quorvel/Design/Popover.h"
#include "core/Calendar.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QCalendarWidget;
class QLineEdit;

namespace quorvel {

class QuickChip;

class QuickRangePicker : public QWidget {
    Q_OBJECT
public:
    using Setter = std::function<void(std::optional<QDateTime>, std::optional<QDateTime>)>;
    QuickRangePicker(std::optional<QDateTime> start, std::optional<QDateTime> end, Setter set,
                     QWidget* parent = nullptr);
    /// The caller's current range (shown as selection).
    void setRange(std::optional<QDateTime> start, std::optional<QDateTime> end);
    /// Fixed clock and calendar for tests; default: now and the system calendar.
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);

    QList<QuickChip*> chips() const;
    QuickChip* openChip() const { return m_openChip; }
    QuickChip* customChip() const { return m_customChip; }
    bool isPicking() const { return m_popover && m_popover->isVisible(); }
    QCalendarWidget* fromCalendar() const { return m_fromCalendar; }
    QCalendarWidget* toCalendar() const { return m_toCalendar; }
    /// "Übernehmen" in the open popover.
    void applyCustom();
    void openCustom();

private:
    void rebuild();
    kelvast::Calendar calendar() const;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    Setter m_set;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;
    QList<QuickChip*> m_presetChips;
    QuickChip* m_openChip = nullptr;
    QuickChip* m_customChip = nullptr;
    QPointer<Popover> m_popover;
    QCalendarWidget* m_fromCalendar = nullptr;
    QCalendarWidget* m_toCalendar = nullptr;
};

class SuggestionChips : public QWidget {
    Q_OBJECT
public:
    SuggestionChips(QStringList items, std::optional<QString> selected, std::function<void(const QString&)> pick,
                    QWidget* parent = nullptr);
    void setSelected(const std::optional<QString>& selected);
    QList<QuickChip*> chips() const;

    /// Chips naming `items` (anything with an `id` and a `name`, such as
    /// SharePoint sites or document libraries), in their order; the first
    /// item whose id is `chosen` is selected.
    template <typename Item>
    static SuggestionChips* naming(const QList<Item>& items, const std::optional<QString>& chosen,
                                   std::function<void(const QString&)> pick, QWidget* parent)
    {
        QStringList names;
        std::optional<QString> selected;
        for (const Item& item : items) {
            names.append(item.name);
            if (chosen && item.id == *chosen && !selected)
                selected = item.name;
        }
        return new SuggestionChips(names, selected, std::move(pick), parent);
    }

private:
    QStringList m_items;
    std::function<void(const QString&)> m_pick;
};

class BigTextField : public QWidget {
    Q_OBJECT
public:
    BigTextField(const QString& prompt, const QString& text, double size, std::function<void()> onSubmit,
                 QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }
    QString text() const;
    void setText(const QString& text);
    /// `accent` while focused, `hairline` otherwise.
    QColor underlineColour() const;

signals:
    void textEdited(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_field;
    std::function<void()> m_onSubmit;
    QTimer m_focusTimer;
};

} // namespace quorvel
