#pragma once

// "Widgets": the four widgets with their names, descriptions, a preview
// in the chosen size and "Hinzufügen". The preview shows the snapshot when
// one loads, else the sample data, never the unavailable state.

#include "KelvastWidgets/GlanceWidgets.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QPushButton;

namespace kelvast {

class WidgetGallery : public QDialog {
    Q_OBJECT
public:
    explicit WidgetGallery(Calendar calendar, QWidget* parent = nullptr);

    /// Draws the previews for the read the widgets show, at `now`.
    void setRead(const GlanceSnapshot::Read& read, const QDateTime& now);

    /// The preview of a widget as it stands.
    const GlanceWidgetFrame* preview(GlanceWidgetKind kind) const;
    /// The family choice of a widget.
    QComboBox* familyChoice(GlanceWidgetKind kind) const;
    QPushButton* addButton(GlanceWidgetKind kind) const;

signals:
    void addRequested(kelvast::GlanceWidgetKind kind, kelvast::WidgetFamily family);

private:
    struct Row {
        GlanceWidgetKind kind;
        GlanceWidgetFrame* preview;
        QComboBox* families;
        QPushButton* add;
    };
    void refresh(const Row& row);

    Calendar m_calendar;
    QList<Row> m_rows;
    GlanceEntry m_entry;
};

} // namespace kelvast
