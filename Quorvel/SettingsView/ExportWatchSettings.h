#pragma once

// The settings section of the export watch: the export folders it looks
// at, whether new versions are copied into their adventure, a check by
// hand and the last check's result. It shows what the watch's surface
// reads and calls its commands; it keeps nothing of its own and rebuilds
// its rows whenever the watched folders change.

#include "Quorvel/ExportWatch/ExportWatchSettingsModel.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"

#include <QPointer>
#include <QString>

class QAbstractButton;

namespace quorvel {

class PlaceRow;
class SettingsLabeledRow;
class SettingsToggleRow;

class ExportWatchSection : public SettingsSection {
    Q_OBJECT
public:
    explicit ExportWatchSection(ExportWatchSettingsModel* watch, QWidget* parent = nullptr);

    ExportWatchSettingsModel* watch() const;

    /// Without a watched folder: the one row that offers to choose one.
    PlaceRow* chooseRow() const { return m_choose; }
    QAbstractButton* chooseButton() const { return m_chooseButton; }
    /// One row per watched folder, in the store's order, and its button.
    const QList<PlaceRow*>& folderRows() const { return m_folderRows; }
    const QList<QAbstractButton*>& removeButtons() const { return m_removeButtons; }
    /// With folders: the copy switch and the row of the check by hand.
    SettingsToggleRow* copyRow() const { return m_copy; }
    SettingsLabeledRow* checkRow() const { return m_check; }
    QAbstractButton* moreButton() const { return m_more; }
    QAbstractButton* checkNowButton() const { return m_checkNow; }

    /// The last path component of a folder.
    static QString folderName(const QString& folder);

private:
    void rebuild();
    void followChecking();
    void followReport();

    ExportWatchSettingsPointer m_watch;
    QPointer<QWidget> m_rows;
    PlaceRow* m_choose = nullptr;
    QAbstractButton* m_chooseButton = nullptr;
    QList<PlaceRow*> m_folderRows;
    QList<QAbstractButton*> m_removeButtons;
    SettingsToggleRow* m_copy = nullptr;
    SettingsLabeledRow* m_check = nullptr;
    QAbstractButton* m_more = nullptr;
    QAbstractButton* m_checkNow = nullptr;
};

} // namespace quorvel
