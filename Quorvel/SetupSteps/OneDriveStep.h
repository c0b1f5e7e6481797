#pragma once

#include "Quorvel/WorkCloud/OneDriveModel.h"
// Also to OneDrive? Signed out: one card that starts the Microsoft sign-in
// in the browser, and the sign-in's error below it. Signed in: the account
// and the folders at the drive's top to choose from. The folder chosen is
// the hosting sheet's to store.

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class ChoiceCard;
class SuggestionChips;

class OneDriveStep : public QWidget {
    Q_OBJECT
public:
    explicit OneDriveStep(OneDriveModel* oneDrive, QWidget* parent = nullptr);

    const std::optional<QString>& folder() const { return m_folder; }
    void setFolder(const std::optional<QString>& folder);

    /// The folder names offered: the default folder first, then the drive's
    /// top folders, each name once whatever its letter case.
    QStringList folderChoices() const;
    /// The chip shown as chosen.
    QString selectedFolder() const;

    /// The one card shown (signed in, or the sign-in card).
    ChoiceCard* card() const { return m_card; }
    SuggestionChips* chips() const { return m_chips; }
    QLabel* errorLine() const { return m_error; }

signals:
    void folderChanged();

private:
    void rebuild();
    OneDrivePointer m_model;
    std::optional<QString> m_folder;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_stack = nullptr;
    ChoiceCard* m_card = nullptr;
    SuggestionChips* m_chips = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace quorvel
