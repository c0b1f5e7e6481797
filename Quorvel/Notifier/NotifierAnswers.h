#pragma once

// What the application does when the user answers one of its notices: a
// button or a plain click. The decision is made from the notice alone (its
// category, the button and the entries it carries) and two facts of the
// moment, the card sessions and the locked volumes; the notifier then carries
// it out on the model. A snoozed reminder comes back an hour later.

#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "core/DeepLink.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace quorvel {

/// What an answer reads of the model at the moment it is given.
class NoticeAnswerFacts {
public:
    /// The volume paths of the card sessions, in the model's order.
    virtual QStringList cardSessionPaths() const = 0;
    /// The mounted cards that may not be read yet, in the model's order.
    virtual QList<MountedVolume> lockedVolumes() const = 0;

protected:
    ~NoticeAnswerFacts() = default;
};

/// What an answer does to the model; the model provides it.
class NoticeAnswerModel : public NoticeAnswerFacts {
public:
    /// Starts securing the card of the session on that volume.
    virtual void secureNoticeCard(const QString& volumePath) = 0;
    /// Brings the window forward with the sheet of the card on that volume.
    virtual void showNoticeCardSheet(const QString& volumePath) = 0;
    /// Asks for read permission of the locked volume.
    virtual void allowNoticeCard(const MountedVolume& volume) = 0;
    /// Shows the page the link names.
    virtual void openNoticeLink(const kelvast::DeepLink& link) = 0;
    /// Brings the window forward on the today page.
    virtual void showNoticeToday() = 0;
    /// Brings the window forward on the post plan with that post asked for.
    virtual void showNoticePost(const QUuid& post) = 0;
    /// Hands the reel of the assignment to Edits.
    virtual void sendNoticeReelToEdits(const QUuid& assignment) = 0;
    /// Puts a snoozed reminder in the reminder queue.
    virtual void queueSnoozedNotice(const NoticeRequest& request) = 0;

protected:
    ~NoticeAnswerModel() = default;
};

/// The one thing an answer does.
struct NoticeOutcome {
    enum class Kind {
        snooze,
        sendReelToEdits,
        showPost,
        allowCard,
        showToday,
        secureCard,
        showCardSheet,
        openLink,
    };
    Kind kind = Kind::showToday;
    /// The assignment of a reel answer.
    QUuid assignment;
    /// The reminder to post again (snooze).
    QString snoozeID;
    NoticeCategory snoozeCategory = NoticeCategory::due;
    /// The locked volume to ask for (allowCard).
    MountedVolume volume;
    /// The volume path of the card session (secureCard, showCardSheet).
    QString volumePath;
    /// The link to open (openLink).
    std::optional<kelvast::DeepLink> link;
};

/// The decision over an answer and the facts of the moment.
NoticeOutcome decideNoticeAnswer(const NoticeAnswer& answer, const NoticeAnswerFacts& facts);

/// The reminder that a snooze posts again: same title and body, the default
/// sound, the category; "spaeter-" + id; for a reel reminder only the
/// assignment entry, for any other the assignment link and entry when the id
/// is a UUID, else no entries. It fires after `ReminderQueue`'s hour.
NoticeRequest snoozedNoticeRequest(const QString& title, const QString& body, const QString& id,
                                   NoticeCategory category);

/// The id a UUID is snoozed under: its upper-case text without braces.
QString snoozeID(const QUuid& id);

} // namespace quorvel
