#pragma once

// The Unsplash section of the advanced pane, second below Claude and the
// terminal: the user's own access key and, for those whose work is not
// stock photography and who named no Unsplash user, the way to connect.

#include "Quorvel/PublishService/MakerAccountModel.h"
#include "Quorvel/UnsplashService/UnsplashAccountModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLineEdit;
class QVBoxLayout;

namespace quorvel {

class AutoSave;
class SettingsSection;
class UnsplashConnectRow;

class UnsplashAdvancedSection : public QWidget {
    Q_OBJECT
public:
    UnsplashAdvancedSection(WorkingModeModel* model, MakerAccountModel* account, UnsplashAccountModel* unsplash,
                            QWidget* parent = nullptr);

    WorkingModeModel* model() const;
    UnsplashAccountModel* unsplash() const;

    SettingsSection* section() const { return m_section; }
    /// The connect row while Unsplash is not in use (null otherwise).
    UnsplashConnectRow* connectRow() const { return m_connect; }
    QLineEdit* keyField() const { return m_key; }
    /// Writes a typed key now instead of after the pause.
    void flushKey();

private:
    void rebuild();
    bool inUse() const;

    WorkingModePointer m_model;
    MakerAccountPointer m_account;
    UnsplashAccountPointer m_unsplash;
    QVBoxLayout* m_layout;
    SettingsSection* m_section = nullptr;
    UnsplashConnectRow* m_connect = nullptr;
    QLineEdit* m_key = nullptr;
    AutoSave* m_keySave = nullptr;
    /// The typed key, kept apart from the field so a save on destruction
    /// never reads a widget that is already gone.
    std::shared_ptr<QString> m_typedKey = std::make_shared<QString>();
};

} // namespace quorvel
