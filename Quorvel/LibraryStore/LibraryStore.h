#pragma once
// Neutral placeholder until the library store is built: it has no library folder.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class LibraryStore : public QObject {
    Q_OBJECT
public:
    enum class State { noFolder, loading, ready, unreadable };

    LibraryStore() = default;

    std::optional<QString> folder() const { return m_folder; }
    State state() const { return m_state; }
    qint64 generation() const { return m_generation; }

    std::function<void()> onChange;

    /// Checks the library folder; `onChange` follows on the GUI thread.
    void refresh();

protected:
    std::optional<QString> m_folder;
    State m_state = State::noFolder;
    qint64 m_generation = 0;
};

} // namespace quorvel
