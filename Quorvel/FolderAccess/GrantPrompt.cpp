#include "Quorvel/FolderAccess/GrantPrompt.h"

#include <QPointer>

namespace quorvel {

GrantPrompt::GrantPrompt(QObject* parent) : QObject(parent)
{}

void GrantPrompt::setProblem(const std::optional<QString>& problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

void GrantPrompt::startFresh()
{
    setProblem(std::nullopt);
    if (m_answers == 0)
        return;
    m_answers = 0;
    emit answersChanged();
}

FolderAccess::Answer GrantPrompt::ask(const QString& folder, const QString& message, bool readOnly,
                                      const std::optional<QString>& key, bool remember,
                                      const std::function<void()>& granted)
{
    // The panel runs its own event loop: whoever made this prompt may be
    // gone when it closes.
    QPointer<GrantPrompt> self(this);
    const FolderAccess::Answer answer = access().requestGrant(folder, message, readOnly, key, remember);
    if (!self)
        return FolderAccess::Answer::cancelled();
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::granted:
        setProblem(std::nullopt);
        ++m_answers;
        if (granted)
            granted();
        if (self)
            emit answersChanged();
        break;
    case FolderAccess::Answer::Kind::refused:
        setProblem(answer.message);
        break;
    case FolderAccess::Answer::Kind::cancelled:
        break;
    }
    return answer;
}

} // namespace quorvel
