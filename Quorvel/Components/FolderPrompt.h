#pragma once

// The prompt that renames a manual collection, opened from anywhere by
// setting the window state's `folderPrompt`: `FolderPromptModifier` keeps the name
// typed and carries the prompt out; the main window's sheet table asks it for
// the small alert `FolderPromptDialog` while the model holds a prompt.
// Renaming touches no file: a collection holds references only.

#include "Quorvel/Components/NamePrompt.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/WindowState/WindowSheets.h"

#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

class FolderPromptModifier : public NamePrompt {
    Q_OBJECT
public:
    /// Follows the model's prompt from now on: the value present now is not
    /// taken as a change.
    explicit FolderPromptModifier(LibraryPagesModel* model, QObject* parent = nullptr);

    /// The request to rename the collection (its id in the standard
    /// uppercase form).
    static FolderPrompt rename(const QUuid& id);
    /// The collection a prompt names; none for a text that is no UUID.
    static std::optional<QUuid> folderID(const FolderPrompt& prompt);

    static QString title() { return QStringLiteral("Sammlung umbenennen"); }
    static QString message() { return QStringLiteral("Eine Sammlung enthält nur Verweise. Kopiert wird nichts."); }

    /// The alert for the prompt shown now; its field follows `name`.
    QDialog* makeDialog(QWidget* window);

    /// "Umbenennen": renames with the name as typed (the store trims it and
    /// keeps the old name for a blank one), then closes the prompt.
    void commit() override;
    /// "Abbrechen" or any other way out: closes the prompt, nothing else.
    void cancel() override;

private:
    void promptChanged();

    LibraryPagesPointer m_model;
};

class FolderPromptDialog : public NamePromptDialog {
    Q_OBJECT
public:
    explicit FolderPromptDialog(FolderPromptModifier& modifier, QWidget* parent = nullptr);
};

} // namespace quorvel
