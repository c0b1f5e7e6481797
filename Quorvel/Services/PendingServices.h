#pragma once
// Neutral placeholders until their parts of the program are built: they start empty, hold nothing and do nothing.

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Services/InterfaceTypes.h"
#include "Quorvel/Services/LibraryServices.h"
#include "core/LibraryFile.h"
#include "ingest/CardReleaseBook.h"
#include "library/TripCatalog.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"
#include "workflow/CoverPicker.h"
#include "workflow/CropPlanner.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class CardSession;
class Ratings;

/// Keeps the model weakly, the way the services that call back into it do.
class ModelAttachment {
public:
    void attach(QObject* model) { m_model = model; }
    QObject* model() const { return m_model.data(); }

private:
    QPointer<QObject> m_model;
};

class PostPrepService : public QObject {
    Q_OBJECT
public:
    void load(const QString& folder, const QList<kelvast::LibraryFile>& files)
    {
        Q_UNUSED(folder);
        Q_UNUSED(files);
    }
    /// The keys the service works on ("crop:" + key for a crop search): none yet.
    virtual QSet<QString> working() const { return {}; }
    /// The stored cover suggestion of a video: none yet.
    virtual std::optional<kelvast::CoverSuggestion> coverSuggestion(const QString& key) const
    {
        Q_UNUSED(key);
        return std::nullopt;
    }
    /// The crop proposal with the hand-set frames laid over it: none yet.
    virtual std::optional<kelvast::CropProposal> cropProposal(const QString& key) const
    {
        Q_UNUSED(key);
        return std::nullopt;
    }
    bool hasChosenCrop(const QString& key, const QString& format) const
    {
        Q_UNUSED(key);
        Q_UNUSED(format);
        return false;
    }
    /// Loads or computes the proposal of a photo: nothing yet.
    virtual void proposeCrops(const MediaItem& item, const QString& folder)
    {
        Q_UNUSED(item);
        Q_UNUSED(folder);
    }
    /// Loads or searches the cover still of a video: nothing yet.
    virtual void suggestCover(const MediaItem& item, const QString& folder)
    {
        Q_UNUSED(item);
        Q_UNUSED(folder);
    }
    /// Stores a hand-set frame: nothing yet, as there is no proposal to set it on.
    void setCrop(const kelvast::UnitRect& rect, const QString& format, const MediaItem& item, const QString& folder)
    {
        Q_UNUSED(rect);
        Q_UNUSED(format);
        Q_UNUSED(item);
        Q_UNUSED(folder);
    }
    void resetCrop(const QString& format, const MediaItem& item, const QString& folder)
    {
        Q_UNUSED(format);
        Q_UNUSED(item);
        Q_UNUSED(folder);
    }

signals:
    /// A crop proposal or a hand-set frame was added or changed.
    void proposalsChanged();
    /// A search started or ended (`working` changed).
    void workingChanged();
    /// A cover suggestion was added or changed.
    void coversChanged();
};

class DockPresenter : public ModelAttachment {
public:
    void update() {}
};

class SpotlightIndexer : public ModelAttachment {
public:
    void reindex() {}
};

} // namespace quorvel
