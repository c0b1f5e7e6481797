#pragma once

// The link-styled menu "Anderes wählen" of the cover and crop fields of an
// assignment's page: one plain-text entry per file, labelled with its file
// name, in the order given; choosing one hands its path to the field.

#include "Quorvel/Design/Buttons.h"

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

namespace quorvel {

class ChooseOtherMenu : public LinkButton {
    Q_OBJECT
public:
    using Choose = std::function<void(const QString& path)>;

    explicit ChooseOtherMenu(QWidget* parent = nullptr);

    /// The files the menu offers, as library-relative paths in material
    /// order; paths without a file name are left out.
    void setPaths(const QStringList& paths);
    const QStringList& paths() const { return m_paths; }
    void setChoose(Choose choose) { m_choose = std::move(choose); }

    /// Adds one entry per path to `menu`: the file name as plain text (an
    /// "&" in it is shown, never taken as a mnemonic); triggering it calls
    /// `choose` with the path.
    static void addEntries(QMenu& menu, const QStringList& paths, const Choose& choose);

    /// The menu as the user opens it (tests read its entries).
    QMenu* buildMenu();

private:
    void open();

    QStringList m_paths;
    Choose m_choose;
};

} // namespace quorvel
