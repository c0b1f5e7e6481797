#pragma once
// Neutral placeholders until their parts of the program are built: they start empty, hold nothing and do nothing.

#include "Quorvel/Services/LibraryServices.h"
#include "core/LibraryFile.h"
#include "ingest/CardReleaseBook.h"
#include "library/CampaignProject.h"
#include "library/EditedVersionIndex.h"
#include "library/TripCatalog.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"
#include "tasks/Assignment.h"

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

class PostPrepService {
public:
    void load(const QString& folder, const QList<kelvast::LibraryFile>& files)
    {
        Q_UNUSED(folder);
        Q_UNUSED(files);
    }
};

class EditedStore {
public:
    virtual ~EditedStore() = default;
    /// The edited-version index has been built for the current library.
    bool isReady() const { return m_isReady; }
    const kelvast::EditedVersionIndex& index() const { return m_index; }
    void refresh(const QString& folder, const QList<kelvast::LibraryFile>& files, const QList<kelvast::Trip>& trips,
                 qint64 generation)
    {
        Q_UNUSED(folder);
        Q_UNUSED(files);
        Q_UNUSED(trips);
        Q_UNUSED(generation);
    }

protected:
    bool m_isReady = false;
    kelvast::EditedVersionIndex m_index;
};

using AssignmentStatus = kelvast::tasks::AssignmentStatus;

/// All assignments and shot requests.
class AssignmentBoard {
public:
    /// One assignment as far as the collections read it.
    struct Assignment {
        AssignmentStatus status = AssignmentStatus::idea;
        /// The library paths of its material.
        QList<kelvast::RelativePath> material;
        std::optional<QDateTime> due = std::nullopt;
        bool archived = false;
        /// A team project's assignment (else the personal store's).
        bool team = false;
        QString title = {};
        /// When it is to be posted (counts as its date when it has no due date).
        std::optional<QDateTime> postAt = std::nullopt;
        bool operator==(const Assignment&) const = default;

        /// The assignment record's rule: due before `at`, not archived, and
        /// neither ready to post nor posted.
        bool isOverdue(const QDateTime& at) const
        {
            kelvast::tasks::Assignment record;
            record.status = status;
            record.due = due;
            record.archived = archived;
            return record.isOverdue(at);
        }
    };

    virtual ~AssignmentBoard() = default;
    /// The assignments of the personal store and of every team project.
    QList<Assignment> assignments;
    /// The date by which assignments need each file uploaded.
    virtual QHash<kelvast::RelativePath, QDateTime> uploadNeeds() const { return {}; }
};

/// One assignment as the service lists it: the assignment's record, made
/// from an identifier and a title where only those are known.
struct AssignmentEntry {
    struct Assignment : kelvast::tasks::Assignment {
        Assignment() = default;
        Assignment(const QUuid& id, const QString& title)
        {
            this->id = id;
            this->title = title;
        }
        bool operator==(const Assignment&) const = default;
    };
    Assignment assignment;
    bool operator==(const AssignmentEntry&) const = default;
};

/// What the new-assignment sheet starts from.
struct AssignmentDraft {
    QUuid id;
    QList<kelvast::RelativePath> material;
    std::optional<QString> adventureID;
    std::optional<QUuid> projectID;
    std::optional<QString> templateID;
    std::optional<kelvast::RelativePath> cover;
    std::optional<QString> platform;
    std::optional<QString> format;
    std::optional<QString> caption;

    bool operator==(const AssignmentDraft&) const = default;
};

class AssignmentService : public QObject, public ModelAttachment {
    Q_OBJECT
public:
    AssignmentService() : m_board(std::make_shared<AssignmentBoard>()) {}
    ~AssignmentService() override = default;
    /// The draft of the new-assignment sheet; present opens it.
    const std::optional<AssignmentDraft>& draft() const { return m_draft; }
    void setDraft(const std::optional<AssignmentDraft>& draft)
    {
        if (draft == m_draft)
            return;
        m_draft = draft;
        emit draftChanged();
    }
    /// The entry a reference names: a UUID text first, then the title of an
    /// assignment that is not archived (letter case ignored); none while
    /// there are no assignments.
    virtual std::optional<AssignmentEntry> entryMatching(const QString& reference) const
    {
        Q_UNUSED(reference);
        return std::nullopt;
    }
    void load(const QString&) {}
    /// Records the finished exports of the export folder in the open personal
    /// assignments, of one adventure or of all, and hands over how many export
    /// paths it recorded; none while there are no assignments.
    virtual void matchExports(const std::optional<QString>& adventure, std::function<void(int)> done)
    {
        Q_UNUSED(adventure);
        if (done)
            done(0);
    }
    std::function<void()> onEntriesChange;
    const AssignmentBoard& board() const { return *m_board; }
    /// The assignments the window counts: all of them while teams are not
    /// active, otherwise only the team's (`team`) or only the personal ones.
    QList<AssignmentBoard::Assignment> board(bool team, bool teamActive) const
    {
        if (!teamActive)
            return m_board->assignments;
        QList<AssignmentBoard::Assignment> shown;
        for (const AssignmentBoard::Assignment& assignment : m_board->assignments)
            if (assignment.team == team)
                shown.append(assignment);
        return shown;
    }
    /// Per path, the number of assignments whose material holds it.
    const QHash<kelvast::RelativePath, qint64>& usageCounts() const { return m_usageCounts; }
    /// The entries whose assignment belongs to the adventure (its folder
    /// text), in the order of the entry list; none while there are no
    /// assignments.
    virtual QList<AssignmentEntry> entriesForAdventure(const QString& adventure) const
    {
        Q_UNUSED(adventure);
        return {};
    }
    /// The entry whose assignment has the identifier; none while there are no assignments.
    virtual std::optional<AssignmentEntry> entry(const QUuid& id) const
    {
        Q_UNUSED(id);
        return std::nullopt;
    }

signals:
    void draftChanged();

protected:
    std::shared_ptr<AssignmentBoard> m_board;
    QHash<kelvast::RelativePath, qint64> m_usageCounts;
    std::optional<AssignmentDraft> m_draft;
};

class PublishService : public ModelAttachment {};

class BrandService : public QObject, public ModelAttachment {
    Q_OBJECT
public:
    void load(const QString&) {}
    /// How many brands are active; none until brands are built.
    virtual qint64 activeBrandCount() const { return 0; }
    /// The brands sheet shows while set.
    bool showsSheet() const { return m_showsSheet; }
    void setShowsSheet(bool shows)
    {
        if (shows == m_showsSheet)
            return;
        m_showsSheet = shows;
        emit showsSheetChanged();
    }

signals:
    void showsSheetChanged();

private:
    bool m_showsSheet = false;
};

class UnsplashService : public QObject, public ModelAttachment {
    Q_OBJECT
public:
    /// A user name, an access token or a portfolio entry is there; nothing until the service is built.
    bool isSetUp() const { return false; }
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

/// The campaign projects; empty until the collection stores are built.
class ProjectStore {
public:
    const kelvast::CampaignProjectList& list() const { return m_list; }

protected:
    kelvast::CampaignProjectList m_list;
};
class OrganizeHistoryStore {};

class NightOrganize {
public:
    bool isRunning() const { return false; }
    /// Its own state for the night check, when it has one.
    std::optional<kelvast::NightCheck::Organize> nightState() const { return std::nullopt; }
    /// Starts organizing as the text says; whether it started.
    bool start(const QString& text, QObject* model)
    {
        Q_UNUSED(text);
        Q_UNUSED(model);
        return false;
    }
    /// The item the run works on now.
    std::optional<QString> current() const { return std::nullopt; }
};

class ReminderScheduler : public ModelAttachment {
public:
    void reschedule() {}
};

class DockPresenter : public ModelAttachment {
public:
    void update() {}
};

class SpotlightIndexer : public ModelAttachment {
public:
    void reindex() {}
};

/// Keeps the widget snapshot current for the model.
class GlanceWriter {
public:
    explicit GlanceWriter(QObject* model) : m_model(model) {}

private:
    QPointer<QObject> m_model;
};

/// Posts the desktop notifications.
class Notifier {
public:
    static Notifier& shared()
    {
        static Notifier notifier;
        return notifier;
    }
    /// Keeps the model and registers the notification actions.
    void registerCategories(QObject* model) { m_model = model; }
    /// A card was found; silent unless recordings of it are missing from the library.
    void cardFound(const CardSession& session) { Q_UNUSED(session); }
    /// A card that may not be read yet, by its display name.
    void cardLocked(const QString& name) { Q_UNUSED(name); }
    /// The card may be erased now.
    void cardReleased(const kelvast::CardRelease& release) { Q_UNUSED(release); }
    /// Recordings were secured.
    void secured(int files, int bytes)
    {
        Q_UNUSED(files);
        Q_UNUSED(bytes);
    }
    /// The night run ended.
    void nightFinished(const kelvast::NightLog& night) { Q_UNUSED(night); }

private:
    QPointer<QObject> m_model;
};

} // namespace quorvel
