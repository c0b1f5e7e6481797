#include "Quorvel/AssignmentViews/AddToAssignmentMenu.h"

#include "Quorvel/Assignments/AssignmentBoardsModel.h"
#include "Quorvel/Assignments/AssignmentCommandsModel.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include <QMenu>
#include <QPointer>
#include <QUuid>

namespace quorvel::AddToAssignmentMenu {

QList<kelvast::RelativePath> paths(const QList<MediaItem>& items)
{
    QList<kelvast::RelativePath> result;
    for (const MediaItem& item : items) {
        const std::optional<QString> key = item.ratingKey();
        if (!key)
            continue;
        if (std::optional<kelvast::RelativePath> path = kelvast::RelativePath::strict(*key))
            result.append(std::move(*path));
    }
    return result;
}

QString title(qsizetype pathCount)
{
    if (pathCount == 1)
        return QStringLiteral("Zu Auftrag hinzufügen");
    return QString::number(pathCount) + QStringLiteral(" zu Auftrag hinzufügen");
}

std::optional<QString> adventure(const QList<kelvast::RelativePath>& paths, const AssignmentDisplayModel& display)
{
    return display.adventureID(paths);
}

QMenu* add(QMenu& menu, const ContentPlanFaces& faces, const QList<MediaItem>& items)
{
    const QList<kelvast::RelativePath> chosen = paths(items);
    if (!faces.plan || !faces.assignmentBoards || chosen.isEmpty())
        return nullptr;
    const std::optional<QString> own = adventure(chosen, *faces.display);
    const QList<kelvast::tasks::Assignment> offers = faces.assignmentBoards->openAssignments(own);

    QMenu* sub = menu.addMenu(title(chosen.size()));
    const AssignmentCommandsPointer guarded(faces.assignmentCommands);
    for (qsizetype i = 0; i < offers.size() && i < maximumOffers; ++i) {
        const QUuid id = offers.at(i).id;
        // The title as written: it is the user's own text, never looked up.
        QAction* entry = sub->addAction(offers.at(i).title);
        QObject::connect(entry, &QAction::triggered, sub, [guarded, chosen, id] {
            if (guarded)
                guarded->addMaterial(chosen, id);
        });
    }
    if (!offers.isEmpty())
        sub->addSeparator();
    QAction* fresh = sub->addAction(QStringLiteral("Neuer Auftrag damit …"));
    QObject::connect(fresh, &QAction::triggered, sub, [guarded, chosen, own] {
        if (!guarded)
            return;
        AssignmentDraft draft;
        draft.id = QUuid::createUuid();
        draft.material = chosen;
        draft.adventureID = own;
        guarded->setDraft(draft);
    });
    return sub;
}

} // namespace quorvel::AddToAssignmentMenu
