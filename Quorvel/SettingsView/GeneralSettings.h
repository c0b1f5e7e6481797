#pragma once

// The general pane as far as it goes today: the phone pairing where the
// usage mode shows assignments, and what this computer does by itself (the
// card sheet, the update check when a feed is configured).

#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace quorvel {

class AppModel;
class AppUpdates;
class PlaceRow;
class SettingsSection;
class SettingsSections;
class SettingsToggleRow;

class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    GeneralSettings(AppModel* model, AppUpdates* updates, QWidget* parent = nullptr);

    SettingsSections* sections() const { return m_sections; }
    /// "Unterwegs" with the iPhone row; null without a model, hidden while
    /// the usage mode shows no assignments.
    SettingsSection* roadSection() const { return m_road; }
    PlaceRow* phoneRow() const { return m_phone; }
    QAbstractButton* pairButton() const { return m_pair; }
    SettingsToggleRow* cardRow() const { return m_card; }
    /// Null without an update feed.
    SettingsToggleRow* updateRow() const { return m_update; }
    QAbstractButton* checkButton() const { return m_check; }

private:
    void refreshPhone();

    QPointer<AppModel> m_model;
    SettingsSections* m_sections = nullptr;
    SettingsSection* m_road = nullptr;
    PlaceRow* m_phone = nullptr;
    QAbstractButton* m_pair = nullptr;
    SettingsToggleRow* m_card = nullptr;
    SettingsToggleRow* m_update = nullptr;
    QAbstractButton* m_check = nullptr;
};

} // namespace quorvel
