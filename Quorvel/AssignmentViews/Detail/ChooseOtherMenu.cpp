/*
 * Offers a list of library paths as a popup menu below a link-styled button and hands the picked
 * path to a stored callback. Each click builds a new menu from the paths last set, and a triggered
 * entry goes through the closure made for the static entry builder back to the callback current at
 * that moment. setPaths() enables the button only for a non-empty list.
 */
#include "Quorvel/AssignmentViews/Detail/ChooseOtherMenu.h"
#include "Quorvel/Design/Font.h"
#include "core/RelativePath.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace quorvel {

ChooseOtherMenu::ChooseOtherMenu(QWidget* parent) : LinkButton(QStringLiteral("Anderes wählen"), false, parent)
{
    setObjectName(QStringLiteral("chooseOtherMenu"));
    setFont(Font::text(12, Font::Weight::semibold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &ChooseOtherMenu::open);
}

void ChooseOtherMenu::setPaths(const QStringList& paths)
{
    m_paths = paths;
    setEnabled(!m_paths.isEmpty());
}

void ChooseOtherMenu::addEntries(QMenu& menu, const QStringList& paths, const Choose& choose)
{
    for (const QString& path : paths) {
        const std::optional<kelvast::RelativePath> relative = kelvast::RelativePath::make(path);
        const QString name = relative ? relative->name() : QString();
        if (name.isEmpty())
            continue;
        QString label = name;
        // Qt reads a single ampersand as a mnemonic mark, so "A&B.jpg" goes in as "A&&B.jpg".
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = menu.addAction(label);
        // The closure owns copies of both, as it runs long after the loop's references have ended.
        connect(entry, &QAction::triggered, &menu, [choose, path] {
            if (choose)
                choose(path);
        });
    }
}

QMenu* ChooseOtherMenu::buildMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("chooseOtherEntries"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The field may be rebuilt while the menu is open; the choice goes to
    // whichever action is current when an entry is triggered.
    const QPointer<ChooseOtherMenu> self(this);
    addEntries(*menu, m_paths, [self](const QString& path) {
        if (self && self->m_choose)
            self->m_choose(path);
    });
    return menu;
}

void ChooseOtherMenu::open()
{
    QMenu* menu = buildMenu();
    if (menu->isEmpty()) {
        // A menu that was never shown never closes, so WA_DeleteOnClose would not free it.
        menu->deleteLater();
        return;
    }
    menu->popup(mapToGlobal(QPoint(0, height())));
}

} // namespace quorvel
