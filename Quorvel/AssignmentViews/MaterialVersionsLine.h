#pragma once

// The line about edited versions of an assignment's material, shown below
// the material grid.

#include "Quorvel/Assignments/AssignmentEntry.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

class AppModel;

class MaterialVersionsLine : public QWidget {
    Q_OBJECT
public:
    MaterialVersionsLine(AppModel* model, AssignmentEntry entry, QWidget* parent = nullptr);

    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }

private:
    QPointer<AppModel> m_model;
    AssignmentEntry m_entry;
};

} // namespace quorvel
