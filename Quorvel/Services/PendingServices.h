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
#include "unsplash/UnsplashMatch.h"
#include "unsplash/UnsplashRecords.h"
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

/// One of the user's Unsplash photos found among the library's recordings.
using UnsplashMatch = kelvast::unsplash::UnsplashMatch;

/// The last known state of the user's Unsplash account, as far as others read it.
struct UnsplashSnapshot {
    QList<kelvast::unsplash::UnsplashPhoto> photos;
    QList<UnsplashMatch> matches;

    /// The first photo with the id.
    std::optional<kelvast::unsplash::UnsplashPhoto> photo(const QString& id) const
    {
        for (const kelvast::unsplash::UnsplashPhoto& photo : photos)
            if (photo.id == id)
                return photo;
        return std::nullopt;
    }
};

class UnsplashService : public QObject, public ModelAttachment {
    Q_OBJECT
public:
    /// The account's last known state; none until the service is built.
    std::optional<UnsplashSnapshot> snapshot() const { return std::nullopt; }
    /// A user name, an access token or a portfolio entry is there; nothing until the service is built.
    bool isSetUp() const { return false; }
    /// The matches of the user's photos to recordings that no posted
    /// assignment uses, with at least `minimumDownloads` downloads; none
    /// until the service is built, as without a snapshot.
    QList<UnsplashMatch> unpostedMatches(qint64 minimumDownloads) const
    {
        Q_UNUSED(minimumDownloads);
        return {};
    }
    /// The Unsplash studio sheet shows while set.
    bool showsStudio() const { return m_showsStudio; }
    void setShowsStudio(bool shows)
    {
        if (shows == m_showsStudio)
            return;
        m_showsStudio = shows;
        emit showsStudioChanged();
    }

signals:
    void showsStudioChanged();

private:
    bool m_showsStudio = false;
};

} // namespace quorvel
