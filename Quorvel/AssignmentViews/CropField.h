#pragma once

// The crop field of an assignment's page: the briefing's crop for the
// result's aspect, chosen on a photo of the material.

#include "Quorvel/Assignments/AssignmentEntry.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace quorvel {

class AppModel;

class CropField : public QWidget {
    Q_OBJECT
public:
    /// `aspect` is the result's aspect ratio as text, such as "4:5".
    CropField(AppModel* model, AssignmentEntry entry, QString aspect, QWidget* parent = nullptr);

    void setEntry(const AssignmentEntry& entry);
    void setAspect(const QString& aspect);
    const AssignmentEntry& entry() const { return m_entry; }
    const QString& aspect() const { return m_aspect; }

private:
    QPointer<AppModel> m_model;
    AssignmentEntry m_entry;
    QString m_aspect;
};

} // namespace quorvel
