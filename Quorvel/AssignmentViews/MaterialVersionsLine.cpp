/*
 * Holds an assignment entry and a guarded model pointer in a widget that starts hidden; setting a
 * new entry replaces the stored copy and leaves the visibility as it is.
 */
#include "Quorvel/AssignmentViews/MaterialVersionsLine.h"
#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

MaterialVersionsLine::MaterialVersionsLine(AppModel* model, AssignmentEntry entry, QWidget* parent)
    : QWidget(parent), m_model(model), m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("MaterialVersionsLine"));
    // Without versions the line takes no room.
    hide();
}

void MaterialVersionsLine::setEntry(const AssignmentEntry& entry)
{
    m_entry = entry;
}

} // namespace quorvel
