#pragma once

// One place in the program that asks for folder grants (the access list, the
// library button, the first start) and what it shows about its answers: the
// refusal of the last request and how many grants were made since it started
// fresh. This is the one handling of the open panel's answers: a grant clears
// the refusal and runs the asker's follow-up, a refusal keeps its sentence, a
// cancelled panel changes nothing.

#include "Quorvel/FolderAccess/FolderAccess.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class GrantPrompt : public QObject {
    Q_OBJECT
public:
    explicit GrantPrompt(QObject* parent = nullptr);

    /// The sentence shown under the asking place; none at first.
    const std::optional<QString>& problem() const { return m_problem; }
    /// Shows another sentence (the asker's own problems), or none.
    void setProblem(const std::optional<QString>& problem);
    /// Grants made since the prompt started fresh.
    int answers() const { return m_answers; }
    /// Forgets the sentence and the count (the asking place shows again).
    void startFresh();

    /// Another folder access (tests); the shared one by default.
    void setFolderAccess(FolderAccess* access) { m_access = access; }
    FolderAccess& access() const { return m_access ? *m_access : FolderAccess::shared(); }

    /// Asks for the folder with the open panel (see FolderAccess::requestGrant)
    /// and handles the answer; `granted` runs after a grant. Answers how the
    /// request ended. When the prompt is gone once the panel closes, nothing
    /// is handled and the answer is `cancelled`.
    FolderAccess::Answer ask(const QString& folder, const QString& message, bool readOnly,
                             const std::optional<QString>& key, bool remember,
                             const std::function<void()>& granted = {});

signals:
    void problemChanged();
    void answersChanged();

private:
    FolderAccess* m_access = nullptr;
    std::optional<QString> m_problem;
    int m_answers = 0;
};

} // namespace quorvel
