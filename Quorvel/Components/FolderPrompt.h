#pragma once

// The prompt that renames a manual collection, opened from anywhere by
// setting the window state's `folderPrompt` (`FolderPrompt::renaming`):
// `FolderPromptModifier` keeps the name typed and carries the prompt out; the
// main window's sheet table asks it for the small alert `FolderPromptDialog`
// while the model holds a prompt. Renaming touches no file: a collection
// holds references only.

#include "Quorvel/Components/NamePrompt.h"

#include <QString>

#include <functional>

namespace quorvel {

class FolderPromptModifier : public NamePrompt {
    Q_OBJECT
public:
    /// What the prompt reads and does: the name of the collection the open
    /// prompt names (empty while none is open or the collection is gone),
    /// renaming that collection, closing the prompt, and following the
    /// prompt's changes while `context` lives.
    struct Source {
        std::function<QString()> promptedName;
        std::function<void(const QString& name)> rename;
        std::function<void()> close;
        std::function<void(QObject* context, std::function<void()> changed)> connectChanges;
    };

    /// Follows the prompt from now on: the value present now is not taken
    /// as a change.
    explicit FolderPromptModifier(Source source, QObject* parent = nullptr);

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

    Source m_source;
};

class FolderPromptDialog : public NamePromptDialog {
    Q_OBJECT
public:
    explicit FolderPromptDialog(FolderPromptModifier& modifier, QWidget* parent = nullptr);
};

} // namespace quorvel
