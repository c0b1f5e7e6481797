#pragma once

// The further backup targets as the settings window lists them: one place
// row per stored target (its menu opens it, moves it to the other cloud
// side or removes it after a confirmation), then the row that adds one; and
// the one line that names, per cloud side, every place its uploads go to.
// Both only read and edit the list that the targets' surface keeps:
// removing a target removes its entry, never anything at the provider or
// in the folder.

#include "KelvastCloud/CloudConnection.h"
#include "KelvastCloud/CloudProvider.h"
#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/WindowState/WindowSheets.h"
#include "Quorvel/WorkCloud/CloudTargetsModel.h"
#include "Quorvel/WorkCloud/OneDriveModel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QMessageBox;

namespace quorvel {

class PlaceRow;
class SettingsRowFrame;

namespace CloudTargetTexts {
/// "Privat" or "Arbeit".
QString realmLabel(kelvast::Realm realm);
/// The target's row title: place name, " · ", the side.
QString rowTitle(const kelvast::CloudConnection& connection);
/// The add row's detail: the offered providers, "iCloud Drive", "Ordner".
QString addDetail(const QList<kelvast::CloudProvider>& offered);
/// "<place> entfernen?", "Ziel entfernen?" without a pending target.
QString removeTitle(const std::optional<kelvast::CloudConnection>& pending);
/// "Quorvel sichert dann nicht mehr dorthin. …"
QString removeMessage();
} // namespace CloudTargetTexts

class CloudTargetRows : public QWidget {
    Q_OBJECT
public:
    /// Writes the setup sheet to present (the section's binding).
    using SetupBinding = std::function<void(const SetupSheet&)>;
    using Offered = std::function<QList<kelvast::CloudProvider>()>;

    /// `followsRows`: other rows of the section lie above, so the first row
    /// here draws the hairline between.
    CloudTargetRows(CloudTargetsModel* targets, SetupBinding setup, bool followsRows = false,
                    QWidget* parent = nullptr);

    /// The providers the add row offers; by default those whose sign-in is
    /// set up in this build and the user defaults.
    void setOfferedProviders(Offered offered);
    QList<kelvast::CloudProvider> offeredProviders() const;

    /// The place rows of the targets, in list order.
    const QList<PlaceRow*>& targetRows() const { return m_rows; }
    PlaceRow* addRow() const { return m_addRow; }
    /// The "Ändern …" menu of the target at `index`, and the add menu.
    QMenu* changeMenu(int index) const;
    QMenu* addMenu() const { return m_addMenu; }
    /// The menu that a row's button and context menu show, filled afresh
    /// for the target with `id`.
    void fillChangeMenu(QMenu* menu, const QString& id);

    /// Asks to remove the target; the confirmation opens over the window.
    void askRemove(const kelvast::CloudConnection& connection);
    const std::optional<kelvast::CloudConnection>& removing() const { return m_removing; }
    QMessageBox* removeDialog() const { return m_removeDialog; }

    /// Reads the list and the statuses again.
    void refresh();

private:
    void rebuild();
    void fillAddMenu();
    std::optional<kelvast::CloudConnection> current(const QString& id) const;

    CloudTargetsPointer m_model;
    SetupBinding m_setup;
    bool m_followsRows;
    Offered m_offered;
    QList<QString> m_shownIDs;
    QList<SettingsRowFrame*> m_frames;
    QList<PlaceRow*> m_rows;
    QList<QMenu*> m_changeMenus;
    SettingsRowFrame* m_addFrame = nullptr;
    PlaceRow* m_addRow = nullptr;
    QMenu* m_addMenu = nullptr;
    std::optional<kelvast::CloudConnection> m_removing;
    QPointer<QMessageBox> m_removeDialog;
};

/// Per cloud side, every place that side's uploads go to: "Privat: OneDrive,
/// Dropbox · Arbeit: Team-Ablage". Shows nothing when no side has one.
class RoutingTargetsLine : public QWidget {
    Q_OBJECT
public:
    explicit RoutingTargetsLine(const SetupFaces& faces, QWidget* parent = nullptr);

    /// The line for these places; empty when no side has a name.
    static QString text(bool oneDriveConnected, const std::optional<QString>& workDrive,
                        const QList<kelvast::CloudConnection>& targets);
    QString shownText() const;
    void refresh();

private:
    OneDrivePointer m_oneDrive;
    CloudTargetsPointer m_targets;
    QLabel* m_label;
};

} // namespace quorvel
