#pragma once
// Neutral placeholder until the library store is built: it has no library folder.

#include "library/TripArrangement.h"
#include "library/TripCatalog.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class LibraryStore : public QObject {
    Q_OBJECT
public:
    enum class State { noFolder, loading, ready, unreadable, offline };

    LibraryStore() = default;

    std::optional<QString> folder() const { return m_folder; }
    State state() const { return m_state; }
    qint64 generation() const { return m_generation; }
    /// The adventures of the library, in the store's order.
    const QList<kelvast::Trip>& trips() const { return m_trips; }
    /// The user's order and covers of the adventures.
    const kelvast::TripArrangement& arrangement() const { return m_arrangement; }

    std::function<void()> onChange;

    /// Checks the library folder; `onChange` follows on the GUI thread.
    void refresh();

protected:
    std::optional<QString> m_folder;
    State m_state = State::noFolder;
    qint64 m_generation = 0;
    QList<kelvast::Trip> m_trips;
    kelvast::TripArrangement m_arrangement;
};

} // namespace quorvel
