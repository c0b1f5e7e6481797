/*
 * Builds the desktop notices of the application, shows them, and watches the model for changes
 * that call for one. A posting operation fills a NoticeRequest and hands it to `post`, which notes
 * whether the application is active and queues `deliver`; after a wait and a probe of the
 * notification service, `present` shows it there or on the tray. Clicks come back through the
 * `answered` signal. The watch is a loop: `registerCategories` runs `observeModel`, which reads
 * the model, compares the reading with the state kept from the pass before, and leaves connections
 * that queue the next pass. A model has to be registered before the watch can see anything;
 * posting works without one.
 */
#include "Quorvel/Notifier/Notifier.h"

#include "Quorvel/Protection/Protection.h"
#include "core/Calendar.h"
#include "core/DeepLink.h"
#include "core/Unicode.h"
#include "ingest/ImportCheck.h"
#include "platform/Defaults.h"
#include "platform/DefaultsChanges.h"
#include "platform/DefaultsKeys.h"
#include "sync/NightLog.h"
#include "tasks/Assignment.h"
#include "tasks/ReminderPlanner.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <charconv>

namespace quorvel {

namespace detail_notifier {

using Notice = kelvast::platform::Notifications::Notice;

// Shared by the card-found and the allow-card notice, so the later of the two replaces the
// earlier, and `pass` can close whichever is showing with a single identifier.
const QString cardIdentifier = QStringLiteral("kelvast.karte");

/// The general settings' switch of the card, backup and assignment notices.
const kelvast::platform::DefaultsKeys::Registration registration({QStringLiteral("notifyOnCard")});

// Returns a reference so that `setShared` can assign through it. Null means that no replacement is
// set and `shared` uses its own instance.
Notifier*& replacement()
{
    static Notifier* notifier = nullptr;
    return notifier;
}

// QUuid writes lower-case hex, so "{0a1b…}" becomes "0A1B…". The text goes into notice identifiers
// and user info; a second spelling of the same UUID would make a second identifier, and the
// notices would stack instead of replacing each other.
QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString link(const kelvast::DeepLink::Value& value)
{
    return kelvast::DeepLink{value}.rawValue();
}

/// Seconds in their shortest exact decimal form, with at least one digit
/// after the point ("1767225600.0", "1767225600.25").
QString secondsText(double seconds)
{
    // `to_chars` writes no terminating zero, so the length has to come from `result.ptr`. The
    // fixed format keeps exponents out of the identifier.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // Whole seconds come out without a point: 1767225600000 ms gives "1767225600" and becomes
    // "1767225600.0", while 1767225600250 ms already reads "1767225600.25".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// Sets what an immediate notice needs. `sound`, `threadIdentifier` and `fireAt` keep their
// defaults, so notices built here are silent and have no fire minute.
NoticeRequest make(const QString& identifier, const kelvast::MacNotice& notice, std::optional<NoticeCategory> category,
                   QMap<QString, QString> userInfo)
{
    NoticeRequest request;
    request.identifier = identifier;
    request.title = notice.title();
    request.body = notice.body();
    request.category = category;
    request.userInfo = std::move(userInfo);
    return request;
}

} // namespace detail_notifier

// ---- categories and actions -------------------------------------------------------

QString toString(NoticeCategory category)
{
    // There is no default branch, so a compiler can warn when a new enumerator is left out. The
    // empty text after the switch is reached only by a value outside the enumeration.
    switch (category) {
    case NoticeCategory::allow:
        return QStringLiteral("allow");
    case NoticeCategory::card:
        return QStringLiteral("card");
    case NoticeCategory::release:
        return QStringLiteral("release");
    case NoticeCategory::secured:
        return QStringLiteral("secured");
    case NoticeCategory::due:
        return QStringLiteral("due");
    case NoticeCategory::review:
        return QStringLiteral("review");
    case NoticeCategory::shots:
        return QStringLiteral("shots");
    case NoticeCategory::reel:
        return QStringLiteral("reel");
    }
    return {};
}

// Inverts `toString` by trying each category, so the two can't drift apart in spelling. The
// comparison is case-sensitive: "card" is found, "Card" is not. A new category must be added to
// this list too, or its text can't be read back.
std::optional<NoticeCategory> noticeCategoryFromString(const QString& text)
{
    for (NoticeCategory category :
         {NoticeCategory::allow, NoticeCategory::card, NoticeCategory::release, NoticeCategory::secured,
          NoticeCategory::due, NoticeCategory::review, NoticeCategory::shots, NoticeCategory::reel})
        if (toString(category) == text)
            return category;
    return std::nullopt;
}

// These texts are the action keys handed to the notification service in `present` and read back in
// the constructor's `actionInvoked` handler.
QString toString(NoticeAction action)
{
    switch (action) {
    case NoticeAction::import:
        return QStringLiteral("import");
    case NoticeAction::show:
        return QStringLiteral("show");
    case NoticeAction::open:
        return QStringLiteral("open");
    case NoticeAction::snooze:
        return QStringLiteral("snooze");
    case NoticeAction::edits:
        return QStringLiteral("edits");
    }
    return {};
}

// A plain click arrives as the key "default", matches none of the actions and so yields an absent
// one; no action may ever take that text.
std::optional<NoticeAction> noticeActionFromString(const QString& text)
{
    for (NoticeAction action :
         {NoticeAction::import, NoticeAction::show, NoticeAction::open, NoticeAction::snooze, NoticeAction::edits})
        if (toString(action) == text)
            return action;
    return std::nullopt;
}

// The order in each list is the order in which `present` passes the buttons on. `present` uses
// only the action and the title; the third value, the foreground flag, is not sent to the service.
QList<NoticeButton> Notifier::buttons(NoticeCategory category)
{
    using A = NoticeAction;
    switch (category) {
    case NoticeCategory::allow:
        return {{A::show, QStringLiteral("Karte erlauben …"), true}};
    case NoticeCategory::card:
        return {{A::import, QStringLiteral("Sichern"), false}, {A::show, QStringLiteral("Anzeigen"), true}};
    case NoticeCategory::release:
    case NoticeCategory::secured:
    case NoticeCategory::shots:
        return {{A::show, QStringLiteral("Anzeigen"), true}};
    case NoticeCategory::due:
        return {{A::open, QStringLiteral("Öffnen"), true}, {A::snooze, QStringLiteral("Später erinnern"), false}};
    case NoticeCategory::review:
        return {{A::show, QStringLiteral("Ansehen"), true}};
    case NoticeCategory::reel:
        return {{A::edits, QStringLiteral("In Edits öffnen"), true}, {A::snooze, QStringLiteral("Später"), false}};
    }
    return {};
}

bool Notifier::presentsWhileActive(std::optional<NoticeCategory> category)
{
    // An absent category compares unequal to `reel`, so a notice without a category is held back
    // as well.
    return category == NoticeCategory::reel;
}

// ---- the instance -----------------------------------------------------------------

Notifier& Notifier::shared()
{
    // Checked before the static below, so that a replacement set early keeps the real service
    // client from being created at all.
    if (Notifier* replaced = detail_notifier::replacement())
        return *replaced;
    // Never deleted, so its destructor can't run during static teardown, after the QGuiApplication
    // has gone.
    static Notifier* notifier = new Notifier(std::make_unique<kelvast::platform::Notifications>());
    return *notifier;
}

// Stores the bare pointer and takes no ownership: the caller keeps the notifier alive and passes
// null before destroying it, or `shared` would return a dangling reference. An instance already
// created by `shared` stays and is used again after null.
void Notifier::setShared(Notifier* notifier)
{
    detail_notifier::replacement() = notifier;
}

Notifier::Notifier(std::unique_ptr<kelvast::platform::Notifications> center, QObject* parent)
    : QObject(parent), m_center(std::move(center))
{
    // In the background: no window of the application has the focus, or the
    // one that has it is minimised or hidden (to the tray).
    isActive = [] {
        // The focus window can be null even while the application state is active, so it is tested
        // before it is used.
        const QWindow* focus = QGuiApplication::focusWindow();
        return QGuiApplication::applicationState() == Qt::ApplicationActive && focus && focus->isVisible()
            && !(focus->windowStates() & Qt::WindowMinimized);
    };
    now = [] { return QDateTime::currentDateTimeUtc(); };
    newUuid = [] { return QUuid::createUuid(); };
    using kelvast::platform::Notifications;
    // The desktop sends the token ahead of the action, in a signal of its own, so it is kept by
    // notice id until the action arrives.
    connect(m_center.get(), &Notifications::activationToken, this,
            [this](uint id, const QString& token) { m_tokens.insert(id, token); });
    // Drops a token that no action has collected; otherwise entries would pile up, and a later
    // notice given the same id could pick up an old token.
    connect(m_center.get(), &Notifications::closed, this, [this](uint id, uint) { m_tokens.remove(id); });
    connect(m_center.get(), &Notifications::actionInvoked, this, [this](uint id, const QString& key) {
        // An id for which the client knows no notice is ignored, so `answered` always carries the
        // content of the notice that was clicked.
        const auto notice = m_center->notice(id);
        if (!notice)
            return;
        // `take` removes the token as it reads it, so it is handed out once; with none stored it
        // gives an empty string.
        emit answered(NoticeAnswer{*notice, key, noticeActionFromString(key), m_tokens.take(id)});
    });
}

Notifier::~Notifier() = default;

// Runs the first pass directly, so the state at registration becomes the baseline. Passing null
// ends the watch: the reading is then empty and no connections are made, and a card notice still
// up from an earlier reading is closed.
void Notifier::registerCategories(NoticeModel* model)
{
    m_model = model;
    m_modelObject = model ? model->noticeModelObject() : nullptr;
    observeModel();
}

// `m_model` is a plain pointer and is not cleared when the model dies; only the QPointer beside it
// notices that. Every use has to go through here rather than read `m_model`.
NoticeModel* Notifier::model() const
{
    return m_modelObject ? m_model : nullptr;
}

bool Notifier::noticesEnabled()
{
    return kelvast::platform::Defaults::standard().boolean(QStringLiteral("notifyOnCard")).value_or(true);
}

void Notifier::setNoticesEnabled(bool on)
{
    kelvast::platform::Defaults::standard().setBool(QStringLiteral("notifyOnCard"), on);
}

QMetaObject::Connection Notifier::connectNoticesEnabledChanges(QObject* context, std::function<void()> changed)
{
    return kelvast::platform::connectKeyChanges(context, {QStringLiteral("notifyOnCard")}, std::move(changed));
}

// ---- posting ------------------------------------------------------------------------

void Notifier::postCardFoundNotice(const MountedVolume& card, const QList<kelvast::ImportCheckResult>& results)
{
    if (!noticesEnabled())
        return;
    // What exists only on the card: the files the library lacks, and those
    // that stay on the card because a different recording in the library
    // has their name. A card of only such twins is no more free than one
    // with new files.
    const kelvast::ImportCheck::Summary summary(results);
    // With 12 missing files and 3 name clashes the notice says 15; with 0 and 3 it is still
    // posted, for 3.
    const qint64 onlyOnCard = summary.missing + summary.nameClashes;
    if (onlyOnCard < 1)
        return;
    post(detail_notifier::make(detail_notifier::cardIdentifier,
                               kelvast::MacNotice{kelvast::MacNotice::CardFound{card.name, onlyOnCard}},
                               NoticeCategory::card, {{QStringLiteral("volume"), card.url}}));
}

void Notifier::postAllowCardNotice(const QString& name)
{
    if (!noticesEnabled())
        return;
    // The user info carries the card's name rather than a mount point, plus a link to the
    // overview.
    post(detail_notifier::make(detail_notifier::cardIdentifier, kelvast::MacNotice{kelvast::MacNotice::AllowCard{name}},
                               NoticeCategory::allow,
                               {{QStringLiteral("allow"), name},
                                {QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Overview{})}}));
}

void Notifier::postSecuredNotice(int files, int failed)
{
    if (!noticesEnabled())
        return;
    // Only a run without failures can be left to the later card-free notice. When files failed the
    // notice is posted regardless, so that the failures are reported.
    if (failed == 0) {
        if (NoticeModel* current = model()) {
            const QList<NoticeCard> cards = current->noticeCards();
            // The card-free notice of a card the user asked to secure follows.
            if (std::any_of(cards.begin(), cards.end(), [](const NoticeCard& card) { return card.wantsRelease; }))
                return;
        }
    }
    post(detail_notifier::make(QStringLiteral("kelvast.sichern"),
                               kelvast::MacNotice{kelvast::MacNotice::Secured{files, failed}}, NoticeCategory::secured,
                               {{QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Sync{})}}));
}

// The release names its card but has no mount point, so the mounted cards are searched by name and
// the first match supplies it. Without a match or a model, the notice links to the sync view
// instead.
void Notifier::postCardFreeNotice(const kelvast::CardRelease& release)
{
    if (!noticesEnabled())
        return;
    QMap<QString, QString> userInfo{{QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Sync{})}};
    if (NoticeModel* current = model()) {
        for (const NoticeCard& card : current->noticeCards()) {
            if (card.name == release.card.name) {
                userInfo = {{QStringLiteral("volume"), card.url}};
                break;
            }
        }
    }
    post(detail_notifier::make(QStringLiteral("kelvast.frei"),
                               kelvast::MacNotice{kelvast::MacNotice::CardFree{release.card.name, release.card.files}},
                               NoticeCategory::release, userInfo));
}

// Does not ask `noticesEnabled`: the switch doesn't cover the night run. The identifier comes from
// the start time, so posting the same night twice replaces the notice, while another night gets
// its own. Without a category it has no buttons, only the plain click.
void Notifier::postNightNotice(const kelvast::NightLog& night)
{
    NoticeRequest request;
    request.identifier =
        QStringLiteral("night-") + detail_notifier::secondsText(double(night.started.toMSecsSinceEpoch()) / 1000.0);
    request.title = night.headline();
    request.body = night.detail(now());
    request.userInfo = {{QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Overview{})}};
    post(request);
}

void Notifier::postReviewNotice(const kelvast::tasks::Assignment& assignment, const QString& place)
{
    if (!noticesEnabled())
        return;
    // An assignment without versions is allowed: the identifier then ends in "-0" and the body
    // leaves out the "… von " part.
    const std::optional<kelvast::tasks::AssignmentVersion> last =
        assignment.versions.isEmpty() ? std::nullopt : std::optional(assignment.versions.last());
    NoticeRequest request;
    // The version number is part of the identifier. Posting version 3 again replaces its notice,
    // while version 4 appears as a new one beside it.
    request.identifier = QStringLiteral("review-") + detail_notifier::uuidText(assignment.id) + QLatin1Char('-')
        + QString::number(last ? last->number : 0);
    request.title = QStringLiteral("Abnahme wartet");
    request.body = (last ? last->label() + QStringLiteral(" von ") : QString()) + QStringLiteral("„") + assignment.title
        + QStringLiteral("“ wartet auf Abnahme (") + place + QStringLiteral(").");
    request.category = NoticeCategory::review;
    request.userInfo = {{QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Assignment{assignment.id})}};
    post(request);
}

void Notifier::postAssignedNotice(const kelvast::tasks::Assignment& assignment, const QString& place)
{
    if (!noticesEnabled())
        return;
    NoticeRequest request;
    // No version number here: an assignment has one such notice at a time, and assigning it again
    // replaces the earlier one.
    request.identifier = QStringLiteral("assigned-") + detail_notifier::uuidText(assignment.id);
    request.title = QStringLiteral("Dir zugewiesen");
    request.body = QStringLiteral("„") + assignment.title + QStringLiteral("“ wartet darauf, dass du ihn annimmst (")
        + place + QStringLiteral(").");
    request.category = NoticeCategory::review;
    request.userInfo = {{QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Assignment{assignment.id})}};
    post(request);
}

// The identifier joins path and second, as in "fassungen-a/b-1767225600". Posts for the same path
// replace each other only within one second; later ones stand side by side. Posted whatever the
// notice switch says.
void Notifier::postVersionsNotice(const QString& title, const QString& body, const QString& path)
{
    NoticeRequest request;
    request.identifier =
        QStringLiteral("fassungen-") + path + QLatin1Char('-') + QString::number(now().toSecsSinceEpoch());
    request.title = title;
    request.body = body;
    request.userInfo = {{QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Adventure{path})}};
    post(request);
}

void Notifier::postTeamNotice(const QString& title, const QString& body)
{
    NoticeRequest request;
    // A fresh UUID on each call is what keeps team notices from replacing one another.
    request.identifier = QStringLiteral("team-") + detail_notifier::uuidText(newUuid());
    request.title = title;
    request.body = body;
    request.userInfo = {{QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Assignments{})}};
    post(request);
}

void Notifier::postOrganizeNotice(const QString& title, const QString& body)
{
    NoticeRequest request;
    // The fixed identifier makes each notice replace the last. There is no user info, so a click
    // on it carries neither link nor volume.
    request.identifier = QStringLiteral("ordnen");
    request.title = title;
    request.body = body;
    post(request);
}

// The request is copied into the queued call, so the caller's object may go away. With `this` as
// context, the call is discarded if the notifier is destroyed first.
void Notifier::post(const NoticeRequest& request)
{
    // Whether the application is in the background is read now, when the
    // notice is asked for: what caused it often brings the window forward
    // itself within the wait (a new card opens its sheet), and that is not
    // the user looking at the application.
    const bool background = !isActive();
    // Queued, as its own task: the caller returns at once.
    QMetaObject::invokeMethod(
        this, [this, request, background] { deliver(request, background); }, Qt::QueuedConnection);
}

// ---- delivery -----------------------------------------------------------------------

void Notifier::deliver(const NoticeRequest& request, bool requestedInBackground)
{
    // Waits even for a request that will be dropped. `isActive` is not read again afterwards; the
    // value from the time of posting decides.
    QTimer::singleShot(deliveryDelayMs, this, [this, request, requestedInBackground] {
        // Dropped, not kept for later.
        if (!requestedInBackground)
            return;
        isAuthorized([this, request](bool authorized) {
            if (authorized)
                present(request);
        });
    });
}

void Notifier::addNow(const NoticeRequest& request)
{
    // Here the state is read at the moment of showing, since there is no wait. A notice held back
    // is dropped: a due reminder is lost while the application is active, a reel one still
    // appears.
    if (isActive() && !presentsWhileActive(request.category))
        return;
    isAuthorized([this, request](bool authorized) {
        if (authorized)
            present(request);
    });
}

// The answer comes through a callback because the service has to be probed first. `trayMessage` is
// looked at when that result arrives, so a tray set up in the meantime counts.
void Notifier::isAuthorized(std::function<void(bool)> answered)
{
    m_center->probe(
        [this, answered = std::move(answered)](bool available) { answered(available || bool(trayMessage)); });
}

void Notifier::requestPermission()
{}

void Notifier::present(const NoticeRequest& request)
{
    // Availability that is still unknown counts as none, which sends the notice to the tray.
    if (m_center->isAvailable().value_or(false)) {
        QList<kelvast::platform::Notifications::Action> actions;
        if (request.category)
            for (const NoticeButton& button : buttons(*request.category))
                actions.append({toString(button.action), button.title});
        // Added to every notice, even one without buttons: the desktop reports a plain click only
        // when a "default" action was offered. Its title is empty because it is not a button.
        actions.append({kelvast::platform::Notifications::defaultAction, QString()});
        m_center->show(detail_notifier::Notice{request.identifier, request.title, request.body,
                                               request.category ? toString(*request.category) : QString(),
                                               request.userInfo},
                       actions, request.sound);
        return;
    }
    if (!trayMessage)
        return;
    // Stored before the message is shown, so a click that follows at once finds the right notice.
    // A tray message carries only title and body; everything else an answer needs comes from this
    // copy, which holds just the latest one.
    m_lastTrayNotice = request;
    trayMessage(request.title, request.body);
}

// Builds the same answer that a plain click on a service notice gives, with no action and no
// token, so receivers of `answered` need no separate path for the tray. The stored notice is kept,
// so a further click answers again.
void Notifier::trayMessageClicked()
{
    if (!m_lastTrayNotice)
        return;
    const NoticeRequest& last = *m_lastTrayNotice;
    emit answered(
        NoticeAnswer{detail_notifier::Notice{last.identifier, last.title, last.body,
                                             last.category ? toString(*last.category) : QString(), last.userInfo},
                     kelvast::platform::Notifications::defaultAction, std::nullopt, QString()});
}

// The category, and with it the buttons, depends on the reminder's kind alone. A due or reel
// reminder without an assignment keeps its buttons but gets empty user info.
NoticeRequest Notifier::request(const kelvast::tasks::PlannedReminder& reminder, const kelvast::Calendar& calendar)
{
    using Kind = kelvast::tasks::PlannedReminder::Kind;
    NoticeRequest request;
    request.identifier = reminder.id;
    request.title = reminder.title;
    request.body = reminder.body;
    request.sound = true;
    request.threadIdentifier = QStringLiteral("erinnerungen");
    switch (reminder.kind) {
    case Kind::dueTomorrow:
    case Kind::dueToday:
        request.category = NoticeCategory::due;
        if (reminder.assignmentID)
            request.userInfo = {
                {QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Assignment{*reminder.assignmentID})},
                {QStringLiteral("assignment"), detail_notifier::uuidText(*reminder.assignmentID)}};
        break;
    case Kind::shotRequests:
        request.category = NoticeCategory::shots;
        request.userInfo = {{QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Assignments{})}};
        break;
    case Kind::reelReady:
        // Carries only the assignment and no link, unlike the due reminders.
        request.category = NoticeCategory::reel;
        if (reminder.assignmentID)
            request.userInfo = {{QStringLiteral("assignment"), detail_notifier::uuidText(*reminder.assignmentID)}};
        break;
    }
    // Seconds are cut off: a time the calendar reads as 5 March 2026, 09:30:20 becomes {2026, 3,
    // 5, 9, 30}. If the calendar can't split the time, `fireAt` stays absent, which marks a notice
    // to show at once.
    if (const auto parts = calendar.components(reminder.fireAt))
        request.fireAt = NoticeFireMinute{parts->year, parts->month, parts->day, parts->hour, parts->minute};
    return request;
}

// ---- the notice watch -------------------------------------------------------------

Notifier::Snapshot Notifier::snapshot()
{
    // Without a tracking object nothing is connected, so a reading taken this way neither arms a
    // pass nor disturbs the watch.
    return read(nullptr);
}

// Reads the model into a snapshot and, given a tracking object, first connects every source the
// snapshot draws on. Connecting before reading means that a change during the read still arms
// another pass. The connections live as long as `tracking`. A new value read here needs its change
// signal connected here too, or the watch will miss it.
Notifier::Snapshot Notifier::read(QObject* tracking)
{
    Snapshot snapshot;
    NoticeModel* current = model();
    if (!current)
        return snapshot;
    const auto changed = [this] { armNextPass(); };
    Protection& protection = current->protection();
    if (tracking) {
        connect(&protection, &Protection::interruptionChanged, tracking, changed);
        connect(&protection, &Protection::phaseChanged, tracking, changed);
        // What the uploads waiting for Wi-Fi are read from.
        connect(&protection, &Protection::cloudWaitsForWiFiChanged, tracking, changed);
        connect(&protection, &Protection::cloudPlanChanged, tracking, changed);
        connect(&protection, &Protection::cloudScopeChanged, tracking, changed);
        current->connectCardChanges(tracking, changed);
    }

    kelvast::MacNoticeWatch::State& state = snapshot.state;
    const Protection::Phase phase = protection.phase();
    // An interruption counts only while the protection is idle; once a run is going again, the
    // stopped one is no longer reported.
    if (const auto& interruption = protection.interruption(); interruption && phase == Protection::Phase::idle) {
        QStringList drives;
        // Only the missing-drives reason has names to give; for any other reason the list stays
        // empty.
        if (const auto* missing = std::get_if<Protection::Interruption::DrivesMissing>(&interruption->reason))
            drives = missing->drives;
        state.interruption =
            kelvast::MacNoticeWatch::State::Interruption{interruption->doneFiles, interruption->totalFiles, drives};
    }
    state.uploadWaiting = current->uploadsWaitingForWiFi();
    const QList<NoticeCard> cards = current->noticeCards();
    for (const NoticeCard& card : cards) {
        if (card.isImporting)
            state.importing.insert(card.url);
        if (card.lastImport)
            state.finished.insert(card.url, *card.lastImport);
    }
    // Either kind of copying is enough, so going from a card import straight into a backup reads
    // as one continuous stretch and not as a new start.
    snapshot.isSecuring = phase == Protection::Phase::copying || !state.importing.isEmpty();
    snapshot.hasCard = !cards.isEmpty() || !current->lockedVolumes().isEmpty();
    return snapshot;
}

// Folds a burst of changes into one pass: a phase change and a plan change in the same turn of the
// event loop queue a single call. The call is queued because `observeModel` deletes the tracking
// object, which must not happen while a signal is being delivered to it.
void Notifier::armNextPass()
{
    if (m_passQueued)
        return;
    m_passQueued = true;
    QMetaObject::invokeMethod(this, &Notifier::observeModel, Qt::QueuedConnection);
}

void Notifier::observeModel()
{
    // Cleared before the read, so a change that arrives during this pass can queue another. Left
    // set, it would make `armNextPass` return every time and the watch would stop.
    m_passQueued = false;
    // The connections of the last pass go; this pass arms its own.
    delete m_tracking;
    // A child of the notifier, so the last set of connections is freed along with it.
    m_tracking = new QObject(this);
    pass(read(m_tracking));
}

// Works on differences between this reading and the one before, so every reading has to pass
// through in order, and each remembered value is updated only after it has been compared.
void Notifier::pass(const Snapshot& snapshot)
{
    // `wasSecuring` is empty before the first pass, and empty is not equal to false. A copy
    // already running at start therefore doesn't count as a beginning; only false followed by true
    // does, and true followed by true does not.
    if (snapshot.isSecuring && wasSecuring == false && noticesEnabled())
        QMetaObject::invokeMethod(this, &Notifier::requestPermission, Qt::QueuedConnection);
    wasSecuring = snapshot.isSecuring;

    // Acts only on the change from some card to none, so a notice stays while another card, even a
    // locked one, is still mounted.
    if (hadCard && !snapshot.hasCard)
        m_center->close(detail_notifier::cardIdentifier);
    hadCard = snapshot.hasCard;

    // Finds the imports that ended since the last pass: paths that were importing and no longer
    // are. QSet has no fixed order, so the smallest path by code point is taken to keep the result
    // stable: if "/media/B" and "/media/A" end together, "/media/A" is chosen.
    std::optional<QString> firstEnded;
    for (const QString& path : std::as_const(importingBefore)) {
        if (snapshot.state.importing.contains(path))
            continue;
        if (!firstEnded || kelvast::unicode::compareCodePoints(path, *firstEnded) < 0)
            firstEnded = path;
    }
    // Replaced only after the loop above, which needs the old set.
    importingBefore = snapshot.state.importing;

    // The watch is updated even when notices are switched off, so its state keeps up and switching
    // them on again doesn't announce what happened meanwhile.
    for (const kelvast::MacNotice& notice : watch.update(snapshot.state)) {
        if (!noticesEnabled())
            continue;
        // The end of a card import uses the identifier of `postCardFreeNotice`, so the two replace
        // each other instead of standing side by side. If several such notices come out of one
        // pass, they all carry the same volume and the last one posted remains.
        if (std::holds_alternative<kelvast::MacNotice::CardSecured>(notice.value)) {
            QMap<QString, QString> userInfo;
            if (firstEnded)
                userInfo.insert(QStringLiteral("volume"), *firstEnded);
            else
                userInfo.insert(QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Sync{}));
            post(detail_notifier::make(QStringLiteral("kelvast.frei"), notice, NoticeCategory::release, userInfo));
        } else {
            // Other notices keep the identifier they bring along, so a repeat of one replaces its
            // predecessor without touching the card notices.
            post(detail_notifier::make(notice.identifier(), notice, NoticeCategory::secured,
                                       {{QStringLiteral("link"), detail_notifier::link(kelvast::DeepLink::Sync{})}}));
        }
    }
}

} // namespace quorvel
