#pragma once

// The card with the folder tree of the chosen layout template on the primary
// drive, the menu to change the template and, when the drive holds the
// library, the line saying that it stays where it is.

#include "library/OrganizeTemplate.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;

namespace quorvel {

class LinkButton;
class PanelCard;

class OrganizeTargetCard : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        kelvast::OrganizeTemplate layout;
        QStringList tree;
        kelvast::OrganizeTemplate::ID templateID = kelvast::OrganizeTemplate::ID::ssd;
        kelvast::OrganizeTemplate::ID recommended = kelvast::OrganizeTemplate::ID::ssd;
        /// Display name of the primary drive.
        std::optional<QString> drive;
        /// The protected folder on that drive, relative to its root.
        std::optional<QString> library;
        /// Sets the bound template (the menu's choice).
        std::function<void(kelvast::OrganizeTemplate::ID)> onTemplate;
    };

    explicit OrganizeTargetCard(Fields fields, QWidget* parent = nullptr);

    /// "So soll es [auf „<drive>“ ]aussehen".
    static QString title(const std::optional<QString>& drive);
    /// The menu entry of a template: its title, " (passt zu dir)" for the recommended one.
    static QString entryTitle(kelvast::OrganizeTemplate::ID id, kelvast::OrganizeTemplate::ID recommended);

    PanelCard* panel() const { return m_panel; }
    LinkButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }
    QLabel* treeLabel() const { return m_tree; }
    QLabel* summaryLabel() const { return m_summary; }
    /// Null without a library.
    QLabel* lockLabel() const { return m_lock; }

private:
    Fields m_fields;
    PanelCard* m_panel = nullptr;
    LinkButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QLabel* m_tree = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_lock = nullptr;
};

} // namespace quorvel
