#include "Quorvel/Components/AddToFolderMenu.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/OrganizeStores/FolderStore.h"

#include <QMenu>
#include <QPointer>

namespace quorvel::AddToFolderMenu {

QString title(qsizetype pathCount)
{
    if (pathCount == 1)
        return QStringLiteral("Zu Sammlung hinzufügen");
    return QString::number(pathCount) + QStringLiteral(" zu Sammlung hinzufügen");
}

QMenu* add(QMenu& menu, AppModel* model, const QStringList& paths, const std::optional<QString>& title)
{
    QMenu* sub = menu.addMenu(title.value_or(AddToFolderMenu::title(paths.size())));
    const QList<kelvast::LogicalFolder> folders =
        model ? model->folders().list().folders : QList<kelvast::LogicalFolder>{};
    const QPointer<AppModel> guarded(model);
    for (const kelvast::LogicalFolder& folder : folders) {
        const QUuid id = folder.id;
        QAction* entry = sub->addAction(folder.name);
        QObject::connect(entry, &QAction::triggered, sub, [guarded, paths, id] {
            if (guarded)
                guarded->folders().add(paths, id);
        });
    }
    sub->setEnabled(!paths.isEmpty() && !folders.isEmpty());
    return sub;
}

} // namespace quorvel::AddToFolderMenu
