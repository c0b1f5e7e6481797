#pragma once

// The rows of an assignment's document: a label, the current value and a
// chevron in one flat button that opens an editor in the shared popover.
// The row itself changes nothing; its editor does.
//
// `StepsList`: the checklist steps of an assignment, with the share done, one
// row per step that ticks it off or on, and the field that adds a step. Every
// change is one undoable change of the assignment; the list keeps only the
// text being typed.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Popover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quorvel {

class LinkButton;
class MarkdownTaskRow;
class PlaceBar;

/// Spaces and tabs off both ends; line breaks and other blanks stay.
QString trimSpacesAndTabs(const QString& text);

class DocRow : public QAbstractButton {
    Q_OBJECT
public:
    /// Makes the content of the popover; the editor calls `close` to dismiss
    /// it after a change.
    using Editor = std::function<QWidget*(std::function<void()> close)>;

    static constexpr double dimmedChevron = 0.4;

    DocRow(const QString& label, const QString& value, Editor editor, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    /// Shows the value the owner formatted; the popover stays as it is.
    void setValue(const QString& value);
    bool isOpen() const { return m_open; }
    bool isHovering() const { return m_hovering; }
    /// 1 while the pointer is over the row, 0.4 otherwise.
    double chevronOpacity() const { return m_hovering ? 1.0 : dimmedChevron; }
    /// The open popover; null while closed.
    Popover* popover() const { return m_popover; }
    /// Opens the popover with a fresh editor under the row (what a click does).
    void open();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setOpen(bool open);
    void setHovering(bool hovering);
    void describe();

    QString m_label;
    QString m_value;
    Editor m_editor;
    bool m_open = false;
    bool m_hovering = false;
    QLabel* m_labelText;
    QLabel* m_valueText;
    QPointer<Popover> m_popover;
};

/// "Fertige Datei": the version situation in one line, opening the versions
/// panel of the assignment. Follows the assignment as the service changes it.
class FinishedFilesRow : public DocRow {
    Q_OBJECT
public:
    static constexpr int panelWidth = 440;

    FinishedFilesRow(const ContentPlanFaces& faces, const QUuid& id, QWidget* parent = nullptr);
    const QUuid& id() const { return m_id; }

private:
    void refresh();

    ContentPlanFaces m_faces;
    QUuid m_id;
};

class StepsList : public QWidget {
    Q_OBJECT
public:
    static constexpr int fieldMaxWidth = 320;
    static constexpr double barWidth = 64;

    StepsList(const ContentPlanFaces& faces, const AssignmentEntry& entry, QWidget* parent = nullptr);
    /// The page's entry as it is now.
    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }

    /// The header ("Schritte" and the bar); hidden without steps.
    QWidget* header() const { return m_header; }
    PlaceBar* bar() const { return m_bar; }
    /// One row per step, in the order of the steps.
    const QList<MarkdownTaskRow*>& rows() const { return m_rows; }
    QLineEdit* field() const { return m_field; }
    LinkButton* addButton() const { return m_add; }

    /// A click on the row of that step.
    void toggle(const QUuid& step);
    /// "Hinzufügen" or Return: adds the typed text, trimmed, as a new step.
    void submit();

private:
    void refresh();

    ContentPlanFacesPointer m_model;
    AssignmentEntry m_entry;
    QWidget* m_header = nullptr;
    PlaceBar* m_bar = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<MarkdownTaskRow*> m_rows;
    QLineEdit* m_field = nullptr;
    LinkButton* m_add = nullptr;
};

} // namespace quorvel
