// The reel actions: the hand-off of a reel's text and video to Edits, the
// same started from a reel reminder, and marking a reel as posted with its
// undo step. Everything runs on the GUI thread; the bridge's import, the
// file manager and the video reader are waited for without blocking it.
//
// On this platform Edits does not exist: the bridge finds no Edits process
// and answers nothing, and `editsAppURL` knows no application, so the
// hand-off shows the video in the file manager. The other two outcomes stay
// reachable through `desk`.

#include "Quorvel/AppModel/ReelActions.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/ModelCommand.h"
#include "Quorvel/EditsBridge/EditsBridge.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/Handoff/Handoff.h"

#include "core/ErrorMessage.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "files/VideoFrameSampler.h"
#include "platform/Clipboard.h"
#include "platform/DesktopApps.h"
#include "publish/InstagramRules.h"
#include "tasks/ReelPlan.h"

#include <QFileInfo>
#include <QPromise>

#include <exception>
#include <memory>
#include <utility>

namespace quorvel {

namespace detail_appmodelreels {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentStatus;

const QString markName = QStringLiteral("Als gepostet markieren");

QString reelNoVideo()
{
    return QStringLiteral("Der Reel hat noch keine Videodatei.");
}

QString reelGone(const QString& name)
{
    return QStringLiteral("„") + name + QStringLiteral("“ ist nicht mehr da. Der Text ist kopiert.");
}

QString reelTaken()
{
    return QStringLiteral("Edits hat das Video übernommen. Der Text ist kopiert.");
}

QString reelRevealed()
{
    return QStringLiteral("Edits ist nicht installiert. Das Video liegt im ")
        + kelvast::PlatformWords::word(QStringLiteral("Finder")) + QStringLiteral(", der Text ist kopiert.");
}

QString reelOpened()
{
    return QStringLiteral("Edits ist offen. Der Text ist kopiert, wähl den Song und poste.");
}

template <typename T> QFuture<T> readyReelAnswer(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

/// The German sentence of a finished future's error; none when it succeeded.
template <typename T> std::optional<QString> reelFailure(QFuture<T>& done)
{
    try {
        done.waitForFinished();
    } catch (...) {
        return kelvast::errorMessage(std::current_exception());
    }
    return std::nullopt;
}

/// Starts the application at `app` with the files: a desktop entry as its
/// Exec line says, any other path as the program with the files as its
/// arguments. Never through a shell.
bool openWithApplication(const QString& app, const QStringList& files)
{
    kelvast::platform::DesktopApps& apps = kelvast::platform::DesktopApps::shared();
    if (app.endsWith(QStringLiteral(".desktop"))) {
        const std::optional<kelvast::platform::DesktopApp> entry =
            kelvast::platform::DesktopApps::readApp(app, QFileInfo(app).fileName());
        return entry && apps.open(*entry, files);
    }
    kelvast::platform::DesktopApp program;
    program.name = QFileInfo(app).fileName();
    program.program = app;
    program.exec = {app, QStringLiteral("%F")};
    return apps.open(program, files);
}

/// The undo of a marking. Pushed after the change is stored, so its first
/// redo does nothing; its undo writes the saved status and date back and
/// makes the step obsolete, so the stack offers no redo of it.
class ReelVisibleStep : public ModelCommand {
public:
    ReelVisibleStep(AppModel& model, ReelActions& reels, QUuid id, AssignmentStatus status,
                    std::optional<QDateTime> postedAt)
        : ModelCommand(model, markName), m_reels(&reels), m_id(id), m_status(status), m_postedAt(std::move(postedAt))
    {}

protected:
    void revert() override
    {
        setObsolete(true);
        if (m_model && m_reels)
            m_reels->undoReelVisible(m_id, m_status, m_postedAt);
    }
    void reapply() override {}

private:
    QPointer<ReelActions> m_reels;
    QUuid m_id;
    AssignmentStatus m_status;
    std::optional<QDateTime> m_postedAt;
};

} // namespace detail_appmodelreels

ReelActions::ReelActions(Links links, QObject* parent) : QObject(parent), m_links(links)
{}

QFuture<QString> ReelActions::handOffReel(const kelvast::tasks::Assignment& reel)
{
    using namespace detail_appmodelreels;
    // The text goes first, whatever becomes of the video.
    copyReelText(reel);
    const std::optional<kelvast::tasks::ExportRef> video = kelvast::tasks::ReelPlan::video(reel);
    if (!video)
        return readyReelAnswer(reelNoVideo());
    const std::optional<QString> file = m_links.exportWatch.url(*video);
    if (!file || !QFileInfo::exists(*file))
        return readyReelAnswer(reelGone(video->path.name()));
    const QStringList files{*file};
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> answer = promise->future();
    promise->start();
    const auto answerWith = [promise](const QString& sentence) {
        promise->addResult(sentence);
        promise->finish();
    };
    const QFuture<std::optional<QString>> imported = desk.importToEdits
        ? desk.importToEdits(files, reel.title)
        : m_links.editsBridge.importFiles(files, reel.title, std::nullopt);
    const QPointer<ReelActions> self(this);
    kelvast::whenFinished(this, imported, [self, files, answerWith](const QFuture<std::optional<QString>>& done) {
        if (done.resultCount() > 0 && done.result()) {
            answerWith(reelTaken());
            return;
        }
        if (!self) {
            answerWith(reelRevealed());
            return;
        }
        const std::optional<QString> app = self->desk.findEdits ? self->desk.findEdits() : editsAppURL();
        if (app) {
            // Whatever the start reports, Edits was asked to open the video.
            if (self->desk.openWith)
                self->desk.openWith(*app, files);
            else
                openWithApplication(*app, files);
            answerWith(reelOpened());
            return;
        }
        const QFuture<kelvast::platform::FileReveal::Route> shown =
            self->desk.reveal ? self->desk.reveal(files) : kelvast::platform::FileReveal::showItems(files);
        kelvast::whenFinished(self.data(), shown, [answerWith](const QFuture<kelvast::platform::FileReveal::Route>&) {
            answerWith(reelRevealed());
        });
    });
    return answer;
}

QFuture<void> ReelActions::sendReelToEdits(const QUuid& id)
{
    const std::optional<AssignmentEntry> entry = m_links.assignments.entry(id);
    if (!entry)
        return QtFuture::makeReadyFuture();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    const QPointer<ReelActions> self(this);
    kelvast::whenFinished(this, handOffReel(entry->assignment), [self, promise](const QFuture<QString>& sentence) {
        if (self && sentence.resultCount() > 0)
            self->m_links.model.showToast(sentence.result(), QStringLiteral("film"), false);
        promise->finish();
    });
    return done;
}

QFuture<bool> ReelActions::markReelVisible(const QUuid& id)
{
    using namespace detail_appmodelreels;
    const std::optional<AssignmentEntry> entry = m_links.assignments.entry(id);
    if (!entry || entry->assignment.status == AssignmentStatus::posted)
        return readyReelAnswer(false);
    const kelvast::tasks::Assignment before = entry->assignment;
    const QDateTime now = desk.now ? desk.now() : QDateTime::currentDateTimeUtc();
    const AssignmentService::Change change = [now](kelvast::tasks::Assignment& reel, const QString& me) {
        kelvast::tasks::ReelPlan::markPosted(reel, me, now);
    };
    return m_links.assignments.update(id, change).then(this, [this, before](QFuture<kelvast::tasks::Assignment> done) {
        if (const std::optional<QString> error = reelFailure(done)) {
            m_links.assignments.setMessage(*error);
            m_links.model.showToast(m_links.assignments.message().value_or(QStringLiteral("Das ging nicht.")),
                                    QStringLiteral("exclamationmark.circle"), false);
            return false;
        }
        m_links.model.registerUndo(
            std::make_unique<ReelVisibleStep>(m_links.model, *this, before.id, before.status, before.postedAt));
        m_links.model.showToast(QStringLiteral("„") + before.title + QStringLiteral("“ ist sichtbar."),
                                QStringLiteral("checkmark"), true);
        return true;
    });
}

QFuture<bool> ReelActions::undoReelVisible(const QUuid& id, AssignmentStatus status,
                                           const std::optional<QDateTime>& postedAt)
{
    using namespace detail_appmodelreels;
    const AssignmentService::Change change = [status, postedAt](kelvast::tasks::Assignment& reel, const QString&) {
        reel.status = status;
        reel.postedAt = postedAt;
    };
    return m_links.assignments.update(id, change).then(this, [this](QFuture<kelvast::tasks::Assignment> done) {
        if (const std::optional<QString> error = reelFailure(done)) {
            m_links.assignments.setMessage(*error);
            return false;
        }
        return true;
    });
}

void ReelActions::copyReelText(const kelvast::tasks::Assignment& reel)
{
    const QString text = kelvast::publish::InstagramRules::caption(reel);
    if (desk.copyText)
        desk.copyText(text);
    else
        kelvast::platform::Clipboard::setText(text);
}

QStringList ReelActions::reelProblems(const kelvast::tasks::Assignment& reel) const
{
    const ExportWatchStore* watch = &m_links.exportWatch;
    return kelvast::publish::InstagramRules::reelProblems(reel, [watch](const kelvast::tasks::ExportRef& ref) {
        const std::optional<QString> file = watch->url(ref);
        return file && QFileInfo::exists(*file);
    });
}

QFuture<std::optional<double>> ReelActions::reelDuration(const kelvast::tasks::ExportRef& video)
{
    // The ledger list is shared, not copied; it is searched with the file
    // read on the pool, so the GUI thread never walks it.
    const QList<kelvast::tasks::ExportLedger::Entry> entries = m_links.exportWatch.ledger().entries;
    const std::optional<QString> file = m_links.exportWatch.url(video);
    std::function<std::optional<double>(const QString&)> read = desk.videoDuration;
    if (!read)
        read = [](const QString& path) { return kelvast::VideoFrameSampler::duration(path); };
    return kelvast::runDetached(
        kelvast::TaskPriority::userInitiated,
        [entries, file, read, hash = video.contentHash](const kelvast::DetachedStop&) -> std::optional<double> {
            for (const kelvast::tasks::ExportLedger::Entry& entry : entries)
                if (entry.ref.contentHash == hash) {
                    if (entry.duration)
                        return entry.duration;
                    break;
                }
            if (!file)
                return std::nullopt;
            return read(*file);
        });
}

} // namespace quorvel
