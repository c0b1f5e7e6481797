#pragma once

// The button for an assignment's next status step. Until the assignment's
// own page decides what each step shows and changes, it keeps what it is
// given and shows nothing.

#include "Quorvel/Assignments/AssignmentEntry.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace quorvel {

class AppModel;

class NextStepButton : public QWidget {
    Q_OBJECT
public:
    /// `addMaterial` runs for "Material hinzufügen"; `report` receives a
    /// notice for the page that shows the button.
    NextStepButton(AppModel* model, AssignmentEntry entry, std::function<void()> addMaterial,
                   std::function<void(const QString&)> report, QWidget* parent = nullptr);
    const AssignmentEntry& entry() const { return m_entry; }
    const std::function<void()>& addMaterial() const { return m_addMaterial; }
    const std::function<void(const QString&)>& report() const { return m_report; }

private:
    QPointer<AppModel> m_model;
    AssignmentEntry m_entry;
    std::function<void()> m_addMaterial;
    std::function<void(const QString&)> m_report;
};

} // namespace quorvel
