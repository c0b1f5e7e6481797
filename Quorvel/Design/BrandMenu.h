#pragma once

// A menu that sets entries marked destructive in the alert red (while they
// are not highlighted), so that an entry that deletes reads as such. Mark
// an entry with `BrandMenu::setDestructive`; any menu may carry the mark,
// a `BrandMenu` shows it.

#include <QMenu>
#include <QStyleOptionMenuItem>

namespace quorvel {

class BrandMenu : public QMenu {
    Q_OBJECT
public:
    explicit BrandMenu(QWidget* parent = nullptr);
    explicit BrandMenu(const QString& title, QWidget* parent = nullptr);

    static void setDestructive(QAction* action, bool destructive = true);
    static bool isDestructive(const QAction* action);

    /// The style option an entry is drawn with.
    QStyleOptionMenuItem optionFor(const QAction* action) const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace quorvel
