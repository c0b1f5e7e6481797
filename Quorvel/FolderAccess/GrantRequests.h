#pragma once

// The requests for access made while the application runs: the access list
// asks for each stored folder that cannot be read and for each locked card,
// the library buttons ask for the library folder. Each asking place has its
// prompt (the refusal shown under it); after every grant the follow-up the
// owner gives runs (the central model's: the library store checks its folder
// again, the protection compares again and the volume monitor scans again,
// in that order). Owned by the central model.

#include "Quorvel/FolderAccess/AccessPlace.h"
#include "Quorvel/FolderAccess/GrantPrompt.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class GrantRequests : public QObject {
    Q_OBJECT
public:
    explicit GrantRequests(std::function<void()> followUp, QObject* parent = nullptr);

    /// The prompt of the access list.
    GrantPrompt& listPrompt() { return m_list; }
    /// The prompt of the buttons that ask for the library folder.
    GrantPrompt& libraryPrompt() { return m_library; }
    /// Another folder access for both prompts (tests); the shared one by default.
    void setFolderAccess(FolderAccess* access);

    /// Asks for the folder of the place (kept under the folder's own key),
    /// then follows up. Answers whether it was granted.
    bool requestFolder(const AccessPlace& place);
    /// Asks for the card mounted at `url` (kept under its card key), then
    /// follows up.
    bool requestCard(const QString& url, const std::optional<QString>& uuid, const QString& name);
    /// Asks for the stored library folder (the first stored place of the
    /// library, also when it can be read) with the place's own message and
    /// access, kept under the default key, then follows up. Nothing is
    /// asked without a stored library (the answer is then `cancelled`).
    FolderAccess::Answer requestLibrary();
    /// What runs after a grant.
    void followUp();

    /// The message of the panel that asks for a card.
    static QString cardMessage();

private:
    std::function<void()> m_followUp;
    GrantPrompt m_list;
    GrantPrompt m_library;
};

} // namespace quorvel
