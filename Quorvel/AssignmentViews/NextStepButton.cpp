#include "Quorvel/AssignmentViews/NextStepButton.h"

#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

NextStepButton::NextStepButton(AppModel* model, AssignmentEntry entry, std::function<void()> addMaterial,
                               std::function<void(const QString&)> report, QWidget* parent)
    : QWidget(parent), m_model(model), m_entry(std::move(entry)), m_addMaterial(std::move(addMaterial)),
      m_report(std::move(report))
{
    // Nothing to show yet, so it takes no room in its row.
    hide();
}

} // namespace quorvel
