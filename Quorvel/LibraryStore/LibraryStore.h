#pragma once
// Neutral placeholder until the library store is built: it has no library folder.

#include "library/TripArrangement.h"
#include "library/TripCatalog.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

class LibraryStore : public QObject {
    Q_OBJECT
public:
    enum class State { notChosen, offline, scanning, ready };

    LibraryStore() = default;

    std::optional<QString> folder() const { return m_folder; }
    State state() const { return m_state; }
    qint64 generation() const { return m_generation; }
    /// The scanned files of the library.
    const QList<kelvast::LibraryFile>& files() const { return m_files; }
    /// The adventures of the library, in the store's order.
    const QList<kelvast::Trip>& trips() const { return m_trips; }
    /// The user's order and covers of the adventures.
    const kelvast::TripArrangement& arrangement() const { return m_arrangement; }

    /// The library folder exists but may not be read.
    bool needsAccess() const { return m_needsAccess; }

    /// Checks the library folder; `changed` follows on the GUI thread, never
    /// inside this call.
    virtual void refresh();
    /// Checks whether the library folder can be reached and read.
    void recheckAccess() {}
    /// Stamps the adventure as last used when it is one of the library's.
    void markUsed(const QString& tripFolder);

signals:
    /// The folder, its state or its contents changed.
    void changed();

protected:
    std::optional<QString> m_folder;
    State m_state = State::notChosen;
    qint64 m_generation = 0;
    QList<kelvast::LibraryFile> m_files;
    QList<kelvast::Trip> m_trips;
    bool m_needsAccess = false;
    kelvast::TripArrangement m_arrangement;
};

} // namespace quorvel
