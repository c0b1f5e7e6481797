/*
 * Turns the answer to a notice into one outcome and carries it out on the model. The decision is a
 * plain function over the notice's entries and the model's current cards, so it changes nothing
 * itself. The notifier first moves to its own thread, then lets the model serve as the source of
 * facts, and then calls it for the outcome. Snoozing and handing over a reel go through the event
 * queue, while the other outcomes call the model directly. A snoozed request carries the same
 * entry keys that the decision reads, so keys must be changed on both sides together.
 */
#include "Quorvel/Notifier/NotifierAnswers.h"

#include "glance/CardName.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace quorvel {

namespace {

/// A UUID in any of its text forms; absent for anything else and for the nil UUID.
std::optional<QUuid> answerUuid(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Text that does not parse also gives a null QUuid, so the one test below covers it and the
    // nil UUID. Surrounding blanks are trimmed first and do not spoil a match.
    const QUuid id = QUuid::fromString(text->trimmed());
    if (id.isNull())
        return std::nullopt;
    return id;
}

// Keeps a missing entry apart from an empty one: an entry that is present with empty text still
// yields a value and still selects its branch in `decideNoticeAnswer`.
std::optional<QString> infoText(const NoticeAnswer& answer, const QString& key)
{
    const auto found = answer.notice.userInfo.constFind(key);
    if (found == answer.notice.userInfo.constEnd())
        return std::nullopt;
    return *found;
}

/// The path of a volume as a directory, so "/media/a" and "/media/a/" are one.
QString directoryPath(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    // The cleaning works on the text alone and resolves no symbolic links. It drops a trailing
    // slash except for the root, so the test below keeps "/" from becoming "//".
    QString clean = QDir::cleanPath(url.toLocalFile());
    if (!clean.endsWith(QLatin1Char('/')))
        clean.append(QLatin1Char('/'));
    return clean;
}

} // namespace

QString snoozeID(const QUuid& id)
{
    // QUuid writes lower-case digits. With one fixed spelling, a reel reminder gets the same id
    // however its entry spelled the UUID.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The branches are ordered by priority and the first that applies returns: reel, snooze, locked
// card, card session, link, today page. The facts are asked for only in the two card branches.
NoticeOutcome decideNoticeAnswer(const NoticeAnswer& answer, const NoticeAnswerFacts& facts)
{
    const std::optional<QString> volume = infoText(answer, QStringLiteral("volume"));
    const std::optional<QString> allow = infoText(answer, QStringLiteral("allow"));
    const std::optional<QString> linkText = infoText(answer, QStringLiteral("link"));
    std::optional<kelvast::DeepLink> link;
    if (linkText)
        link = kelvast::DeepLink::parse(*linkText);
    const std::optional<QString> assignment = infoText(answer, QStringLiteral("assignment"));
    const std::optional<NoticeAction> action = answer.action;
    const std::optional<NoticeCategory> category = noticeCategoryFromString(answer.notice.category);

    NoticeOutcome outcome;
    // A reel reminder of an assignment.
    if (category == NoticeCategory::reel) {
        // A reel notice whose assignment is missing or no UUID falls through to the general rules;
        // with a non-UUID assignment, a snooze is then filed under the `due` category.
        if (const std::optional<QUuid> id = answerUuid(assignment)) {
            outcome.assignment = *id;
            if (action == NoticeAction::snooze) {
                outcome.kind = NoticeOutcome::Kind::snooze;
                outcome.snoozeID = snoozeID(*id);
                outcome.snoozeCategory = NoticeCategory::reel;
            } else if (action == NoticeAction::edits) {
                outcome.kind = NoticeOutcome::Kind::sendReelToEdits;
            } else {
                // Reached by a plain click, which has no action, and by any button other than the
                // two above.
                outcome.kind = NoticeOutcome::Kind::showPost;
            }
            return outcome;
        }
    }
    // "Später erinnern" on any other reminder.
    if (action == NoticeAction::snooze && assignment) {
        outcome.kind = NoticeOutcome::Kind::snooze;
        // The text is taken over as it stands, UUID or not; `snoozedNoticeRequest` tests it again
        // before it builds a link.
        outcome.snoozeID = *assignment;
        outcome.snoozeCategory = NoticeCategory::due;
        return outcome;
    }
    // A card that may not be read yet: the named one, else any locked one.
    if (allow) {
        const QList<MountedVolume> locked = facts.lockedVolumes();
        const auto named = std::find_if(locked.begin(), locked.end(), [&](const MountedVolume& candidate) {
            // The entry is matched against the display form of the name, not the raw volume name.
            // If two locked cards share it, the first in the model's order wins.
            return kelvast::CardName::display(candidate.name) == *allow;
        });
        if (named != locked.end()) {
            outcome.kind = NoticeOutcome::Kind::allowCard;
            outcome.volume = *named;
        } else if (!locked.isEmpty()) {
            // The named card is no longer among the locked ones. With "A" asked for and B and C
            // locked, the answer goes to B; with none locked it goes to the today page.
            outcome.kind = NoticeOutcome::Kind::allowCard;
            outcome.volume = locked.first();
        } else {
            outcome.kind = NoticeOutcome::Kind::showToday;
        }
        return outcome;
    }
    // A card: its session while it is there, else the today page.
    if (volume) {
        const QString wanted = directoryPath(*volume);
        for (const QString& path : facts.cardSessionPaths()) {
            if (directoryPath(path) != wanted)
                continue;
            outcome.kind =
                action == NoticeAction::import ? NoticeOutcome::Kind::secureCard : NoticeOutcome::Kind::showCardSheet;
            // Hands back the model's own spelling of the path, not the notice's or the normalised
            // one. For a notice with "/media/a/" and a session at "/media/a", the outcome holds
            // "/media/a".
            outcome.volumePath = path;
            return outcome;
        }
        outcome.kind = NoticeOutcome::Kind::showToday;
        return outcome;
    }
    if (link) {
        outcome.kind = NoticeOutcome::Kind::openLink;
        outcome.link = link;
        return outcome;
    }
    outcome.kind = NoticeOutcome::Kind::showToday;
    return outcome;
}

NoticeRequest snoozedNoticeRequest(const QString& title, const QString& body, const QString& id,
                                   NoticeCategory category)
{
    NoticeRequest request;
    // The prefix goes into the identifier alone, while the entries below keep the bare id.
    // Snoozing the returned reminder again therefore gives the same identifier instead of a
    // doubled prefix.
    request.identifier = QStringLiteral("spaeter-") + id;
    request.title = title;
    request.body = body;
    request.category = category;
    request.sound = true;
    // A reel reminder needs no link, because `decideNoticeAnswer` settles it by category and
    // assignment before it looks at links.
    if (category == NoticeCategory::reel) {
        request.userInfo.insert(QStringLiteral("assignment"), id);
    } else if (const std::optional<QUuid> uuid = answerUuid(id)) {
        request.userInfo.insert(QStringLiteral("link"),
                                kelvast::DeepLink{kelvast::DeepLink::Assignment{*uuid}}.rawValue());
        request.userInfo.insert(QStringLiteral("assignment"), id);
    }
    return request;
}

void Notifier::answer(const NoticeAnswer& answer)
{
    // Everything from here on happens on the thread of the application.
    if (QThread::currentThread() != thread()) {
        // The lambda holds a copy of the answer, since the caller's reference may be gone when it
        // runs. With `this` as the context object, Qt drops the call if the notifier is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [this, answer] { this->answer(answer); }, Qt::QueuedConnection);
        return;
    }
    NoticeAnswerModel* target = m_modelObject ? m_model->noticeAnswerModel() : nullptr;
    if (!target)
        return;
    const NoticeOutcome outcome = decideNoticeAnswer(answer, *target);
    using Kind = NoticeOutcome::Kind;
    // What brings a window forward may use the desktop's permission for it.
    const bool raises =
        outcome.kind != Kind::snooze && outcome.kind != Kind::sendReelToEdits && outcome.kind != Kind::secureCard;
    // Must come before the switch, because the model calls there bring the window forward. An
    // empty token leaves the variable as it was.
    if (raises && !answer.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", answer.activationToken.toUtf8());
    switch (outcome.kind) {
    case Kind::snooze:
        snooze(answer.notice.title, answer.notice.body, outcome.snoozeID, outcome.snoozeCategory);
        break;
    case Kind::sendReelToEdits: {
        // Copied out because `outcome` no longer exists when the queued call runs.
        const QUuid id = outcome.assignment;
        onModelLater([id](NoticeAnswerModel& model) { model.sendNoticeReelToEdits(id); });
        break;
    }
    case Kind::showPost:
        target->showNoticePost(outcome.assignment);
        break;
    case Kind::allowCard:
        target->allowNoticeCard(outcome.volume);
        break;
    case Kind::showToday:
        target->showNoticeToday();
        break;
    case Kind::secureCard:
        target->secureNoticeCard(outcome.volumePath);
        break;
    case Kind::showCardSheet:
        target->showNoticeCardSheet(outcome.volumePath);
        break;
    case Kind::openLink:
        // The link can be dereferenced because the decision picks this kind only after finding
        // one.
        target->openNoticeLink(*outcome.link);
        break;
    }
}

void Notifier::snooze(const QString& title, const QString& body, const QString& id, NoticeCategory category)
{
    const NoticeRequest request = snoozedNoticeRequest(title, body, id, category);
    // Queued at once, whether or not the application is the active one.
    onModelLater([request](NoticeAnswerModel& model) { model.queueSnoozedNotice(request); });
}

void Notifier::onModelLater(std::function<void(NoticeAnswerModel&)> run)
{
    if (!m_modelObject)
        return;
    QMetaObject::invokeMethod(
        m_modelObject.data(),
        [self = QPointer<Notifier>(this), model = m_modelObject, run = std::move(run)] {
            // The world may have changed between queueing and running: the notifier or the model
            // may be gone, or the notifier may have been given another model. In each case the
            // work is dropped rather than run on the wrong model.
            if (self && model && self->m_modelObject == model)
                if (NoticeAnswerModel* target = self->m_model->noticeAnswerModel())
                    run(*target);
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
