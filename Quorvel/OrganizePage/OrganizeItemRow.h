#pragma once

// One affected item of an organize step: the place, the path, where it goes,
// its size and a button that shows it in the file manager. Showing files
// goes through `OrganizeReveal`, which tests replace.

#include "library/OrganizePlace.h"
#include "library/OrganizeStrategy.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

class ToolbarIconButton;

namespace OrganizeReveal {
/// Shows files (absolute paths) selected in the file manager, all in one go.
using Revealer = std::function<void(const QStringList& paths)>;
/// Opens a folder (absolute path) in the file manager.
using FolderOpener = std::function<void(const QString& folder)>;
void reveal(const QStringList& paths);
void openFolder(const QString& folder);
/// Replace the file manager (tests); an empty function restores it.
void setRevealer(Revealer revealer);
void setFolderOpener(FolderOpener opener);
/// The absolute path of an item: `path` appended to the folder `place`.
QString itemPath(const QString& place, const QString& path);
} // namespace OrganizeReveal

class OrganizeItemRow : public QWidget {
    Q_OBJECT
public:
    OrganizeItemRow(kelvast::OrganizeStrategy::Step::Item item, std::optional<kelvast::OrganizePlace> place,
                    QWidget* parent = nullptr);

    const kelvast::OrganizeStrategy::Step::Item& item() const { return m_item; }
    /// The place name column; null without a place.
    QLabel* placeLabel() const { return m_place; }
    QLabel* pathLabel() const { return m_path; }
    /// Null without a target.
    QLabel* targetLabel() const { return m_target; }
    /// Null when the item has no size.
    QLabel* sizeLabel() const { return m_size; }
    /// Null when the item lies on no place.
    ToolbarIconButton* revealButton() const { return m_reveal; }

private:
    kelvast::OrganizeStrategy::Step::Item m_item;
    QLabel* m_place = nullptr;
    QLabel* m_path = nullptr;
    QLabel* m_target = nullptr;
    QLabel* m_size = nullptr;
    ToolbarIconButton* m_reveal = nullptr;
};

} // namespace quorvel
