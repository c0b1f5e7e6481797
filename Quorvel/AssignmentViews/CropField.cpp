/*
 * Holds the assignment entry and the aspect a crop is chosen for; the widget hides itself when
 * built, and both setters only store the new value, without a repaint.
 */
#include "Quorvel/AssignmentViews/CropField.h"
#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

CropField::CropField(AppModel* model, AssignmentEntry entry, QString aspect, QWidget* parent)
    : QWidget(parent), m_model(model), m_entry(std::move(entry)), m_aspect(std::move(aspect))
{
    setObjectName(QStringLiteral("CropField"));
    // Shows nothing yet and takes no room.
    hide();
}

void CropField::setEntry(const AssignmentEntry& entry)
{
    m_entry = entry;
}

void CropField::setAspect(const QString& aspect)
{
    m_aspect = aspect;
}

} // namespace quorvel
