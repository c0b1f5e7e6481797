// What the Unsplash service asks of the model: the recordings that posted
// assignments used.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"

#include "tasks/Assignment.h"

#include <QSet>

namespace quorvel {

QSet<kelvast::RelativePath> AppModel::postedMaterialPaths() const
{
    QSet<kelvast::RelativePath> paths;
    for (const AssignmentEntry& entry : m_assignments->entries()) {
        if (entry.assignment.status != kelvast::tasks::AssignmentStatus::posted)
            continue;
        for (const kelvast::RelativePath& path : entry.assignment.material)
            paths.insert(path);
    }
    return paths;
}

} // namespace quorvel
