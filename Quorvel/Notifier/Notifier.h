#pragma once

// The one poster of the application's desktop notifications. Every part that
// tells the user something while the window is in the background calls a
// posting operation here; each builds its notice (identifier, category,
// texts, user info), waits a second and shows it only while the application
// is not the active one and a notification service answers (or the tray can
// show a message). A notice replaces the one shown under the same
// identifier. The notifier also follows the model by itself (the notice
// watch): the end of a card import, a stopped backup and uploads that wait
// for Wi-Fi are announced, and the card notice goes when the last card goes.

#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "glance/MacNotice.h"
#include "ingest/CardReleaseBook.h"
#include "ingest/ImportCheck.h"
#include "platform/Notifications.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace kelvast {
class Calendar;
struct NightLog;
} // namespace kelvast

namespace kelvast::tasks {
class Assignment;
struct PlannedReminder;
} // namespace kelvast::tasks

namespace quorvel {

class NoticeAnswerModel;
class Protection;

/// The notice kinds, each with its buttons.
enum class NoticeCategory { allow, card, release, secured, due, review, shots, reel };
/// The buttons a notice can have.
enum class NoticeAction { import, show, open, snooze, edits };

QString toString(NoticeCategory category);
/// Exactly one of the eight identifiers, else absent.
std::optional<NoticeCategory> noticeCategoryFromString(const QString& text);
QString toString(NoticeAction action);
/// Exactly one of the five identifiers, else absent (a plain click among them).
std::optional<NoticeAction> noticeActionFromString(const QString& text);

/// One button of a category.
struct NoticeButton {
    NoticeAction action = NoticeAction::show;
    QString title;
    /// Using it brings the application forward.
    bool foreground = false;
    bool operator==(const NoticeButton&) const = default;
};

/// The minute a planned notice fires at, as a calendar reads it.
struct NoticeFireMinute {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    bool operator==(const NoticeFireMinute&) const = default;
};

/// A notice to show: at once, or at its fire minute when it has one.
struct NoticeRequest {
    QString identifier;
    QString title;
    QString body;
    std::optional<NoticeCategory> category;
    /// Every value a text; read back when the user answers.
    QMap<QString, QString> userInfo;
    /// With the desktop's message sound.
    bool sound = false;
    QString threadIdentifier;
    std::optional<NoticeFireMinute> fireAt;
    bool operator==(const NoticeRequest&) const = default;
};

/// What the user did with a shown notice.
struct NoticeAnswer {
    kelvast::platform::Notifications::Notice notice;
    /// The button's identifier, "default" for a plain click.
    QString actionIdentifier;
    /// Absent for a plain click.
    std::optional<NoticeAction> action;
    /// Lets the answer bring a window forward; empty when the desktop sent none.
    QString activationToken;
    bool operator==(const NoticeAnswer&) const = default;
};

/// What the notifier reads of one mounted card's session at one moment.
struct NoticeCard {
    /// The card's mount point and display name.
    QString url;
    QString name;
    bool isImporting = false;
    /// The user asked to secure the card and have it made free.
    bool wantsRelease = false;
    /// The card's last import, if one ended: the files copied and failed,
    /// and whether the card is booked as free to format.
    std::optional<kelvast::MacNoticeWatch::State::Finished> lastImport;
    bool operator==(const NoticeCard&) const = default;
};

/// What the notifier reads of the application model; the model provides it.
class NoticeModel {
public:
    /// The model object, held weakly.
    virtual QObject* noticeModelObject() = 0;
    /// The session of each mounted card, in the volume order.
    virtual QList<NoticeCard> noticeCards() const = 0;
    virtual QList<MountedVolume> lockedVolumes() const = 0;
    virtual Protection& protection() = 0;
    virtual std::optional<qint64> uploadsWaitingForWiFi() const = 0;
    /// Calls `changed` (on `context`) whenever the card sessions, an import
    /// of one of them, the cards booked as free or the mounted volumes change.
    virtual void connectCardChanges(QObject* context, std::function<void()> changed) = 0;
    /// What answers to notices act on; none: answers do nothing.
    virtual NoticeAnswerModel* noticeAnswerModel() { return nullptr; }

protected:
    ~NoticeModel() = default;
};

class Notifier : public QObject {
    Q_OBJECT
public:
    /// What the notice watch reads of the model at one moment.
    struct Snapshot {
        kelvast::MacNoticeWatch::State state;
        /// A copy to the backup disk or the cloud runs, or a card imports.
        bool isSecuring = false;
        /// A card session exists or a mounted card may not be read yet.
        bool hasCard = false;
        bool operator==(const Snapshot&) const = default;
    };

    /// The one instance of the process, on the session bus (created on first use).
    static Notifier& shared();
    /// Puts another notifier in the place of the shared one (tests); null restores it.
    static void setShared(Notifier* notifier);

    /// A notifier over the given notification service.
    explicit Notifier(std::unique_ptr<kelvast::platform::Notifications> center, QObject* parent = nullptr);
    ~Notifier() override;

    // ---- set-up and switches ---------------------------------------------------
    /// Keeps the model weakly and starts the notice watch. Categories need no
    /// registration here: each notice carries its buttons.
    void registerCategories(NoticeModel* model);
    /// The model while it exists.
    NoticeModel* model() const;
    /// "notifyOnCard": a stored Bool decides; missing or of another type: on.
    static bool noticesEnabled();
    static void setNoticesEnabled(bool on);
    /// Calls `changed` on each change of "notifyOnCard" while `context` lives.
    static QMetaObject::Connection connectNoticesEnabledChanges(QObject* context, std::function<void()> changed);
    /// The buttons of a category, in order.
    static QList<NoticeButton> buttons(NoticeCategory category);
    /// Whether a notice of the category shows while the application is the
    /// active one: only "reel".
    static bool presentsWhileActive(std::optional<NoticeCategory> category);

    // ---- posting ---------------------------------------------------------------
    /// A card with files only on it: new ones, and ones that stay on it
    /// because a different recording in the library has their name (none:
    /// nothing is posted).
    virtual void postCardFoundNotice(const MountedVolume& card, const QList<kelvast::ImportCheckResult>& results);
    /// A card that may not be read yet, by its display name.
    virtual void postAllowCardNotice(const QString& name);
    /// A securing run ended with files transferred and failed.
    virtual void postSecuredNotice(int files, int failed);
    /// A card became free to format.
    virtual void postCardFreeNotice(const kelvast::CardRelease& release);
    /// The night run has finished.
    virtual void postNightNotice(const kelvast::NightLog& night);
    /// An assignment waits for review, in the place named.
    virtual void postReviewNotice(const kelvast::tasks::Assignment& assignment, const QString& place);
    /// An assignment was newly assigned to the user.
    virtual void postAssignedNotice(const kelvast::tasks::Assignment& assignment, const QString& place);
    /// New edited versions of the adventure at the library-relative path.
    virtual void postVersionsNotice(const QString& title, const QString& body, const QString& path);
    /// Team news; never replaces another notice.
    virtual void postTeamNotice(const QString& title, const QString& body);
    /// Organize findings; replace the earlier ones.
    virtual void postOrganizeNotice(const QString& title, const QString& body);

    // ---- delivery and permission ----------------------------------------------
    /// After the delivery wait: dropped when the application was the active
    /// one when the notice was asked for, or no notice can be shown; else
    /// shown.
    void deliver(const NoticeRequest& request, bool requestedInBackground);
    /// Shows at once (snoozed and planned reminders that are due); while the
    /// application is active only what `presentsWhileActive` allows.
    void addNow(const NoticeRequest& request);
    /// Calls back whether a notice can be shown: a notification service
    /// answers on the session bus, or the tray can show a message.
    void isAuthorized(std::function<void(bool)> answered);
    /// This desktop asks no permission for notifications: asks nobody and
    /// changes nothing (callers keep calling it where the user would be asked).
    virtual void requestPermission();
    /// The notice of a planned reminder, firing at its minute in the calendar.
    static NoticeRequest request(const kelvast::tasks::PlannedReminder& reminder, const kelvast::Calendar& calendar);

    // ---- answers (NotifierAnswers.cpp) ------------------------------------------
    /// Carries out what the user chose on a notice (a button or a plain
    /// click), on the application's thread; without a model nothing happens.
    void answer(const NoticeAnswer& answer);
    /// Posts the reminder again an hour later under "spaeter-" + id,
    /// replacing an earlier snooze of it; queued at once.
    void snooze(const QString& title, const QString& body, const QString& id, NoticeCategory category);

    // ---- the notice watch ------------------------------------------------------
    /// The watch's reading of the model now (empty without a model).
    Snapshot snapshot();
    /// One pass: reads the model, arms the next pass on its first later change
    /// and posts what the change calls for.
    void observeModel();
    /// The decisions of one pass on a reading (what `observeModel` does after reading).
    void pass(const Snapshot& snapshot);

    kelvast::MacNoticeWatch watch;
    std::optional<bool> wasSecuring;
    bool hadCard = false;
    QSet<QString> importingBefore;

    // ---- the desktop -----------------------------------------------------------
    /// The notification service client.
    kelvast::platform::Notifications& center() { return *m_center; }
    /// Shows a message on the tray icon where no notification service answers;
    /// unset while there is no tray (the application sets it).
    std::function<void(const QString& title, const QString& body)> trayMessage;
    /// The tray's message was clicked: a plain click on the last one shown.
    void trayMessageClicked();
    /// Whether the application is the active one (tests replace it).
    std::function<bool()> isActive;
    /// The wait before a requested notice is shown (tests shorten it).
    int deliveryDelayMs = 1000;
    /// The clock and the UUIDs of the identifiers (tests replace them).
    std::function<QDateTime()> now;
    std::function<QUuid()> newUuid;

signals:
    /// A button or a click on a notice this notifier showed.
    void answered(const NoticeAnswer& answer);

private:
    Snapshot read(QObject* tracking);
    void armNextPass();
    void post(const NoticeRequest& request);
    void present(const NoticeRequest& request);
    /// Runs `run` on the answer side of the model in a task of its own, when
    /// the same model is still there by then.
    void onModelLater(std::function<void(NoticeAnswerModel&)> run);

    std::unique_ptr<kelvast::platform::Notifications> m_center;
    QPointer<QObject> m_modelObject;
    NoticeModel* m_model = nullptr;
    QObject* m_tracking = nullptr;
    bool m_passQueued = false;
    std::optional<NoticeRequest> m_lastTrayNotice;
    QMap<uint, QString> m_tokens;
};

} // namespace quorvel
