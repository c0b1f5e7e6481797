#pragma once

// The smart collections, kept in "sammlungen.json" of the support folder,
// and two facts per recording that some collection rules need and the
// library scan does not deliver: the pixel size of every photo and video
// (orientation rules) and the duration of every video (duration rules).
// Both are read in the background once per library state (folder and
// generation), through a cache file per library, so a repeated read only
// opens files that changed. One instance, made by the central model, bound
// to the GUI thread.
//
// Every observed property has its own change signal, emitted only when the
// value really changes, except `listChanged`, which the editing operations
// emit on every call.

#include "core/LibraryFile.h"
#include "core/PixelSize.h"
#include "core/RelativePath.h"
#include "files/PixelSizeReader.h"
#include "library/OrganizeRelocation.h"
#include "library/SmartCollection.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorvel {

class CollectionStore : public QObject {
    Q_OBJECT
public:
    using PixelSizes = QHash<kelvast::RelativePath, kelvast::PixelSize>;
    using Durations = QHash<kelvast::RelativePath, double>;

    /// How the reads look into media files and whether the library is
    /// there; tests replace parts. Called on the reads' pool threads.
    struct Environment {
        std::function<kelvast::PixelSizeReader::Measurement(const QString& file)> measure;
        /// Seconds; absent without a duration above 0.
        std::function<std::optional<double>(const QString& file)> duration;
        /// Whether the library folder is there (`LibraryStore::isPresent`).
        std::function<bool(const QString& folder, const std::optional<QString>& volume)> libraryPresent;

        static Environment standard();
    };

    /// Loads the list; writes nothing.
    CollectionStore();
    explicit CollectionStore(Environment environment);
    /// Stops the reads and waits for them.
    ~CollectionStore() override;

    const kelvast::SmartCollectionList& list() const { return m_list; }
    const PixelSizes& pixelSizes() const { return m_pixelSizes; }
    bool isReadingSizes() const { return m_isReadingSizes; }
    const Durations& durations() const { return m_durations; }
    bool isReadingDurations() const { return m_isReadingDurations; }

    /// "sammlungen.json" in the support folder.
    static QString file();

    /// The collection with this id (as UUID text), else the first whose
    /// name equals the text ignoring letter case.
    std::optional<kelvast::SmartCollection> collection(const QString& idOrName) const;

    // Editing: each tells `listChanged` and saves, also when nothing changed.
    void upsert(const kelvast::SmartCollection& collection);
    void remove(const QUuid& id);
    void relocate(const kelvast::OrganizeRelocation& relocation);

    /// Starts the pixel-size read for this library state unless one was
    /// started for it already; without `force` only when a collection needs
    /// pixel sizes. Nothing without a library folder.
    void readPixelSizes(const std::optional<QString>& library, const QList<kelvast::LibraryFile>& files,
                        qint64 generation, bool force);
    /// The same for the durations of the videos.
    void readDurations(const std::optional<QString>& library, const QList<kelvast::LibraryFile>& files,
                       qint64 generation, bool force);

signals:
    void listChanged();
    void pixelSizesChanged();
    void isReadingSizesChanged();
    void durationsChanged();
    void isReadingDurationsChanged();

private:
    template <typename T> void assign(T& member, const T& value, void (CollectionStore::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }
    void save();
    void mergePixelSizes(const QList<std::pair<kelvast::RelativePath, kelvast::PixelSize>>& found);

    Environment m_environment;
    kelvast::SmartCollectionList m_list;
    PixelSizes m_pixelSizes;
    bool m_isReadingSizes = false;
    Durations m_durations;
    bool m_isReadingDurations = false;

    QFuture<void> m_sizesTask;
    std::optional<QString> m_sizesKey;
    QFuture<void> m_durationsTask;
    std::optional<QString> m_durationsKey;
    // One low-priority thread per kind: a stopped read writes its cache
    // before the next read of that kind opens it.
    QThreadPool m_sizesPool;
    QThreadPool m_durationsPool;
};

} // namespace quorvel
