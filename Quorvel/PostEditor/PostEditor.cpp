/*
 * Shows one post in a dialog with pages, stage, inspector and footer, and runs the footer's and
 * the side sheets' actions against the stores. The session holds the working copy, while the
 * stores are reached through a set of functions, so the dialog compares draft and stored post
 * rather than keeping state of its own about either. Each action first takes a snapshot of what it
 * needs and then runs as a chain of futures, usually beginning with a save step; its outcome comes
 * back to the dialog, which decides whether the working copy stays or is replaced by the stored
 * post. Changes in the session or the stores lead to a refresh, which switches between the content
 * and a notice and builds the content the first time it is needed. The session must be loaded
 * once, on first show, before images are fetched.
 */
#include "Quorvel/PostEditor/PostEditor.h"

#include "Quorvel/Assignments/AssignmentCommandsModel.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/PostEditor/PostEditorInspector.h"
#include "Quorvel/PostEditor/PostEditorPages.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostEditor/PostEditorStage.h"
#include "Quorvel/PostViews/PostEditorImages.h"
#include "Quorvel/PostViews/PostMarks.h"

#include "core/KelvastError.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "platform/DesktopHandoff.h"
#include "publish/InstagramRules.h"
#include "tasks/PostEdit.h"
#include "tasks/PostLock.h"
#include "tasks/PostRelease.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

namespace quorvel {

namespace detail_posteditor {

using kelvast::tasks::Assignment;

// Changes just the text colour in the label's own palette, so the other colour roles stay as the
// label had them.
QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    made->setFont(font);
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, colour);
    made->setPalette(palette);
    return made;
}

/// The German sentence of a failed future; none when it succeeded.
template <typename T> std::optional<QString> failure(const QFuture<T>& future)
{
    // Waiting is what rethrows a stored exception. The wait needs a non-const future, hence the
    // copy, which shares its state with the original. This has to come before the cancel check: a
    // future that holds an exception also reports itself cancelled, and its real message would be
    // lost.
    try {
        QFuture<T>(future).waitForFinished();
    } catch (const kelvast::KelvastError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    // A default-constructed future counts as cancelled too, so the empty futures that the service
    // functions return without a model end up with this sentence.
    if (future.isCanceled())
        return QStringLiteral("Der Vorgang wurde abgebrochen.");
    return std::nullopt;
}

/// The text of an action that ended with a text or failed.
std::optional<QString> answer(const QFuture<std::optional<QString>>& future)
{
    // The failure is checked first because asking a failed future for its result would throw here.
    if (std::optional<QString> failed = failure(future))
        return failed;
    // A future can finish without any result; that reads as success, the same as a result without
    // text.
    return future.resultCount() > 0 ? future.result() : std::nullopt;
}

/// One run of an action: the services and the context its waits go on,
/// held by every step until the run ends.
struct Run {
    // A copy, not a reference into the dialog: the run may still be going when the dialog is
    // deleted.
    PostEditor::Services services;
    QPointer<QObject> context;
    QUuid id;
    PostEditor::Done done;

    // Ends the run by handing over its outcome. No text means success; keepsDraft tells
    // finishAction() to leave the working copy alone, which is right only while none of its edits
    // have reached the store.
    void end(std::optional<QString> text, bool keepsDraft = false) const
    {
        if (done)
            done(PostEditor::Outcome{std::move(text), keepsDraft});
    }
    /// Runs `next` on the context once the future is done; nothing when the
    /// context is gone.
    template <typename T, typename Next> void then(const QFuture<T>& future, Next next) const
    {
        if (!context)
            return;
        kelvast::whenFinished(context.data(), future, std::move(next));
    }
};

/// The save step: writes the prepared copy's six editor fields into the
/// record the store holds, then calls `next` (the save gave no text) or
/// ends the run with the text, keeping the working copy.
void saveStep(std::shared_ptr<Run> run, std::optional<Assignment> draft, std::function<void()> next)
{
    // Without a working copy there is nothing to write, and the following step goes straight to
    // what the store holds.
    if (!draft) {
        next();
        return;
    }
    const Assignment edited = PostEditor::prepared(*draft);
    const std::optional<AssignmentEntry> known = run->services.entry(run->id);
    // An unchanged post is not written again. The comparison uses the prepared form, so a draft
    // that differs from the record just by a tag with an empty name goes on to the next step
    // without an update.
    if (known && known->assignment == edited) {
        next();
        return;
    }
    // Works on the record handed in at the time of the update instead of replacing it whole:
    // fields outside these six, such as the release or the brand, keep what the store has by then.
    const AssignmentService::Change change = [edited](Assignment& record, const QString&) {
        record.title = edited.title;
        record.format = edited.format;
        record.caption = edited.caption;
        record.postAt = edited.postAt;
        record.postPages = edited.postPages;
        record.postOptions = edited.postOptions;
    };
    run->then(run->services.update(run->id, change), [run, next](const QFuture<Assignment>& done) {
        // A failed save stops the chain here, so no release, split or merge runs on a post without
        // the user's edits. The text goes to the shared message as well as to this run.
        if (const std::optional<QString> failed = failure(done)) {
            if (run->services.setMessage)
                run->services.setMessage(failed);
            run->end(failed, true);
            return;
        }
        next();
    });
}

} // namespace detail_posteditor

using namespace detail_posteditor;

// Each function keeps its own copy of the pointer it needs and tests it on every call, not once
// here. Without its model a query answers with nothing and a command with an empty future, which
// failure() reports as cancelled.
PostEditor::Services PostEditor::Services::of(const ContentPlanFaces& faces, BrandsModel* brands,
                                              PostPublishingModel* publishing, PostExportsModel* exports)
{
    Services services;
    ContentPlanPointer guarded(faces.plan);
    AssignmentReadingsPointer readings(faces.assignments);
    AssignmentCommandsPointer commands(faces.assignmentCommands);
    BrandsPointer named(brands);
    PostPublishingPointer posting(publishing);
    PostExportsPointer watched(exports);
    services.entry = [readings](const QUuid& id) -> std::optional<AssignmentEntry> {
        return readings ? readings->entry(id) : std::nullopt;
    };
    services.update = [commands](QUuid id, AssignmentService::Change change) {
        if (!commands)
            return QFuture<Assignment>();
        return commands->update(id, std::move(change));
    };
    services.create = [commands](Assignment post, AssignmentScope scope) {
        if (!commands)
            return QFuture<void>();
        return commands->create(std::move(post), scope);
    };
    services.remove = [commands](QUuid id) {
        if (!commands)
            return QFuture<AssignmentScope>();
        return commands->delete_(id);
    };
    services.setMessage = [commands](const std::optional<QString>& message) {
        if (commands)
            commands->setMessage(message);
    };
    services.brand = [named](const std::optional<QUuid>& id) -> std::optional<kelvast::tasks::BrandProfile> {
        return named ? named->brand(id) : std::nullopt;
    };
    services.access = [posting]() -> std::optional<kelvast::publish::PublishAccess> {
        return posting ? posting->access() : std::nullopt;
    };
    services.signedIn = [guarded] { return guarded && guarded->isSignedIn(); };
    services.release = [posting](QUuid id) {
        if (!posting)
            return QFuture<std::optional<QString>>();
        return posting->releasePost(id);
    };
    services.withdraw = [posting](QUuid id) {
        if (!posting)
            return QFuture<std::optional<QString>>();
        return posting->withdrawPost(id);
    };
    services.url = [watched](const kelvast::tasks::ExportRef& ref) -> std::optional<QString> {
        return watched ? watched->exportURL(ref) : std::nullopt;
    };
    // The clock is a service like the others, so that it can be replaced; the standard one gives
    // UTC.
    services.now = [] { return QDateTime::currentDateTimeUtc(); };
    return services;
}

PostEditor::PostEditor(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* publishing,
                       PostExportsModel* exports, const QUuid& id, QWidget* parent)
    : PostEditor(faces, brands, publishing, exports, id, Services::of(faces, brands, publishing, exports), parent)
{}

// The services come in from outside here, while the models are still used for change signals, for
// the context of the waits and for the sources of the side sheets. Reading the draft and the
// images waits for the first show.
PostEditor::PostEditor(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* publishing,
                       PostExportsModel* exports, const QUuid& id, Services services, QWidget* parent)
    : QDialog(parent), m_model(faces), m_exports(exports), m_id(id), m_services(std::move(services))
{
    setObjectName(QStringLiteral("postEditor"));
    setWindowTitle(QStringLiteral("Post bearbeiten"));
    setWindowModality(Qt::WindowModal);
    Palette::fillWithPaper(this);

    // The session's reader captures this copy and the id, not the dialog, so it needs no member of
    // the dialog to look up the post.
    const Services reader = m_services;
    m_session = new PostEditorSession(
        [reader, id]() -> std::optional<Assignment> {
            if (!reader.entry)
                return std::nullopt;
            const std::optional<AssignmentEntry> entry = reader.entry(id);
            return entry ? std::optional<Assignment>(entry->assignment) : std::nullopt;
        },
        this);
    m_images = new PostEditorImages(1600, this);
    // The stack must exist before the signals are connected and before refresh(), since both
    // followSession() and refresh() use it without a check.
    build();

    connect(m_session, &PostEditorSession::changed, this, &PostEditor::followSession);
    // The image sizes feed the problem list, so each change of the images can alter the status
    // line and whether release is enabled; the rest of the dialog need not be redrawn for it.
    connect(m_images, &PostEditorImages::changed, this, &PostEditor::refreshFooter);
    if (faces.assignments)
        faces.assignments->connectEntryChanges(this, [this] { storesChanged(); });
    if (faces.plan)
        faces.plan->connectSignInChanges(this, [this] { storesChanged(); });
    if (brands)
        brands->connectBrandChanges(this, [this] { storesChanged(); });
    if (publishing)
        publishing->connectAccessChanges(this, [this] { storesChanged(); });
    refresh();
}

QObject* PostEditor::context() const
{
    // The waits of an action go on the model, which outlives the sheet.
    if (m_model)
        return m_model.object();
    // Without a model the waits hang on the dialog itself and are dropped together with it. The
    // cast is needed because a guarded pointer to a plain QObject cannot be made from a const
    // this.
    return const_cast<PostEditor*>(this);
}

// --- Derived values -------------------------------------------------------------

std::optional<Assignment> PostEditor::stored() const
{
    return m_session->stored();
}

// Gives nothing when the post is gone, has no brand id or the brand is unknown. refresh() relies
// on this: without a brand the notice is shown in place of the content.
std::optional<kelvast::tasks::BrandProfile> PostEditor::brand() const
{
    const std::optional<Assignment> post = stored();
    if (!post || !post->brandID || !m_services.brand)
        return std::nullopt;
    return m_services.brand(post->brandID);
}

bool PostEditor::locked() const
{
    return m_session->locked();
}

// Drops the tags whose name is still empty, as a tag just placed may be: of the tags "studio" and
// "" only "studio" stays. Saving, checking and comparing all go through this form, so they agree
// on what the post is. The argument is a copy, and the draft on screen keeps its empty tags.
Assignment PostEditor::prepared(Assignment post)
{
    for (kelvast::tasks::PostPage& page : post.postPages)
        page.userTags.removeIf([](const kelvast::tasks::PostUserTag& tag) { return tag.username.isEmpty(); });
    return post;
}

// Checks the prepared draft, not the stored post, so the list follows the edits. Without a draft
// it is empty.
QStringList PostEditor::problems() const
{
    const std::optional<Assignment>& draft = m_session->draft();
    if (!draft)
        return {};
    const QPointer<PostEditorImages> images = m_images;
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTimeUtc();
    return kelvast::publish::InstagramRules::problems(
        prepared(*draft), false, now,
        [images](const kelvast::tasks::ExportRef& ref) -> std::optional<kelvast::PixelSize> {
            if (!images)
                return std::nullopt;
            // A size is found only after its image has been read; until then the rules get no size
            // for that reference. The list can therefore change without an edit, when the images
            // report a change.
            const auto found = images->sizes().constFind(ref);
            if (found == images->sizes().cend())
                return std::nullopt;
            return *found;
        });
}

bool PostEditor::hasChanges() const
{
    const std::optional<Assignment>& draft = m_session->draft();
    const std::optional<Assignment> post = stored();
    // With neither draft nor stored post there is nothing to save; with just one of the two they
    // differ by definition. Only when both exist are the contents compared.
    if (!draft && !post)
        return false;
    if (!draft || !post)
        return true;
    // Only the draft is prepared. Adding a tag without a name to an otherwise unchanged post thus
    // does not count as a change, and the save button stays disabled.
    return !(prepared(*draft) == *post);
}

QString PostEditor::problemLine(const QStringList& problems)
{
    if (problems.isEmpty())
        return {};
    QString line = problems.first();
    // The number counts the problems left out of the line: with three problems the line is the
    // first one followed by " (+2)", with a single one there is no suffix.
    if (problems.size() > 1)
        line += QStringLiteral(" (+") + QString::number(problems.size() - 1) + QLatin1Char(')');
    return line;
}

// Picks one message, and the order of the checks is the priority: the last action's error, the
// error of a release that is no longer active, the problems of the draft, the lock, and last the
// hints about access and sign-in.
PostEditor::Status PostEditor::status() const
{
    const std::optional<Assignment> post = stored();
    if (m_error)
        return {m_error, Status::Tone::error, {}};
    // While a release is active again, an error still noted on it is passed over.
    if (post && post->release && post->release->error && !kelvast::tasks::isActive(post->release->state))
        return {post->release->error, Status::Tone::error, {}};
    const bool isLocked = locked();
    const QStringList found = problems();
    // Problems of a locked post are not shown, as the user could not mend them here; the lock
    // message follows instead. The line names the first problem, the tooltip all of them, one per
    // row.
    if (!found.isEmpty() && !isLocked)
        return {problemLine(found), Status::Tone::error, found.join(QLatin1Char('\n'))};
    if (isLocked)
        return {kelvast::tasks::PostLock::message(), Status::Tone::muted, {}};
    const std::optional<kelvast::publish::PublishAccess> access =
        m_services.access ? m_services.access() : std::nullopt;
    // Whoever may publish needs no hint, so the line stays empty; the two sentences below are for
    // those without access, signed in or not.
    if (access && access->allowed)
        return {std::nullopt, Status::Tone::muted, {}};
    if (m_services.signedIn && m_services.signedIn())
        return {QStringLiteral("Posten ist für dein Konto noch nicht freigeschaltet."), Status::Tone::muted, {}};
    return {QStringLiteral("Zum Freigeben meldest du dich an."), Status::Tone::muted, {}};
}

// Chooses which footer buttons are visible. The active release is asked before the lock, so that a
// post which is both can still be withdrawn; with the order reversed it would offer no action at
// all.
PostEditor::ActionSet PostEditor::actionSet() const
{
    const std::optional<Assignment> post = stored();
    if (post && post->release && kelvast::tasks::isActive(post->release->state))
        return ActionSet::withdraw;
    if (locked())
        return ActionSet::none;
    return ActionSet::edit;
}

// Gives the link only when it is valid and its scheme is http or https. A link with the scheme
// "file", for instance, gives nothing, and so does a post without a release or a permalink.
std::optional<QUrl> PostEditor::openablePermalink(const std::optional<Assignment>& post)
{
    if (!post || !post->release || !post->release->permalink)
        return std::nullopt;
    const QUrl& link = *post->release->permalink;
    const QString scheme = link.scheme().toLower();
    if (!link.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return link;
}

// --- The actions ----------------------------------------------------------------

void PostEditor::perform(Action action)
{
    // An empty action must leave before the count is raised, since nobody would lower it again.
    if (!action)
        return;
    // The footer's buttons are disabled while one runs; a split or merge
    // chosen meanwhile in its sheet runs beside it.
    ++m_running;
    // Count and flag are set before the action starts because it can end within the call: saving
    // an unchanged post calls back at once, and finishAction() then has to find itself counted.
    m_working = true;
    refreshFooter();
    // An action whose waits go on the model can end after the dialog has been deleted; its outcome
    // is then dropped here, while the work in the stores is done all the same.
    const QPointer<PostEditor> editor(this);
    action([editor](const Outcome& outcome) {
        if (editor)
            editor->finishAction(outcome);
    });
}

void PostEditor::finishAction(const Outcome& outcome)
{
    // Also assigned when there is no text, so that a successful action clears the error of the one
    // before.
    m_error = outcome.text;
    m_running = std::max(0, m_running - 1);
    // With a split running beside a save, the count goes from 2 to 1 at the first end and the
    // buttons stay disabled until the second.
    m_working = m_running > 0;
    // A failure before anything of the copy was stored keeps the copy, so
    // "try again" still has the edits; otherwise the copy is what the store
    // now holds.
    if (!outcome.keepsDraft)
        m_session->setDraft(stored());
    const std::optional<Assignment>& draft = m_session->draft();
    // Keeps the selection on an existing page after a split or a replaced draft. With selection 4
    // and three pages left, last is 2 and the selection becomes 2; with no pages last is -1, and
    // the outer maximum makes it 0.
    const qint64 last = draft ? draft->postPages.size() - 1 : 0;
    m_session->setSelection(std::max<qint64>(0, std::min(m_session->selection(), last)));
    refresh();
}

// The draft is captured when the action is made, not when its steps run. Edits made while the save
// is under way are not part of what it writes.
PostEditor::Action PostEditor::save()
{
    const Services services = m_services;
    const QPointer<QObject> on = context();
    const QUuid id = m_id;
    const std::optional<Assignment> draft = m_session->draft();
    return [services, on, id, draft](Done done) {
        auto run = std::make_shared<Run>(Run{services, on, id, std::move(done)});
        saveStep(run, draft, [run] { run->end(std::nullopt); });
    };
}

// The release is asked for only from the step after the save, so what gets released is the stored
// post with the edits in it. If the save fails, the release is never requested.
PostEditor::Action PostEditor::saveAndRelease()
{
    const Services services = m_services;
    const QPointer<QObject> on = context();
    const QUuid id = m_id;
    const std::optional<Assignment> draft = m_session->draft();
    return [services, on, id, draft](Done done) {
        auto run = std::make_shared<Run>(Run{services, on, id, std::move(done)});
        saveStep(run, draft, [run] {
            run->then(run->services.release(run->id),
                      [run](const QFuture<std::optional<QString>>& released) { run->end(answer(released)); });
        });
    };
}

// Has no save step: withdrawing sends only the id. As with any outcome that does not keep the
// draft, the working copy is afterwards replaced by the stored post.
PostEditor::Action PostEditor::withdraw()
{
    const Services services = m_services;
    const QPointer<QObject> on = context();
    const QUuid id = m_id;
    return [services, on, id](Done done) {
        auto run = std::make_shared<Run>(Run{services, on, id, std::move(done)});
        run->then(run->services.withdraw(run->id),
                  [run](const QFuture<std::optional<QString>>& withdrawn) { run->end(answer(withdrawn)); });
    };
}

PostEditor::Action PostEditor::split(const QSet<qint64>& pages)
{
    const Services services = m_services;
    const QPointer<QObject> on = context();
    const QUuid id = m_id;
    const std::optional<Assignment> draft = m_session->draft();
    QList<qint64> chosen(pages.cbegin(), pages.cend());
    // A set has no fixed order, so the page numbers are sorted: a choice of 4 and 1 is passed on
    // as 1, 4.
    std::sort(chosen.begin(), chosen.end());
    return [services, on, id, draft, chosen](Done done) {
        auto run = std::make_shared<Run>(Run{services, on, id, std::move(done)});
        saveStep(run, draft, [run, chosen] {
            // Read again after the save, so the split works on the stored post including the edits
            // just written. If the post has vanished meanwhile, the run ends without a text.
            const std::optional<AssignmentEntry> known = run->services.entry(run->id);
            if (!known) {
                run->end(std::nullopt);
                return;
            }
            const QDateTime now = run->services.now ? run->services.now() : QDateTime::currentDateTimeUtc();
            kelvast::tasks::PostEdit::Split parts;
            try {
                parts = kelvast::tasks::PostEdit::split(known->assignment, chosen, QUuid::createUuid(), now);
            } catch (const kelvast::KelvastError& error) {
                // The draft need not be kept from here on: the save step has succeeded, so its
                // edits are already in the stored post that replaces it.
                run->end(error.message());
                return;
            }
            // The new post is the user's own, whatever scope the edited one has.
            const Assignment kept = parts.kept;
            // The new post is created before the pages are taken from the old one. If creating
            // fails, the old post has not been touched; if the later update fails, the pages exist
            // twice rather than nowhere.
            run->then(run->services.create(parts.newPost, AssignmentScope::solo()),
                      [run, kept](const QFuture<void>& created) {
                          if (const std::optional<QString> failed = failure(created)) {
                              run->end(failed);
                              return;
                          }
                          // Only pages and format change through the split; caption, time and all
                          // other fields of the record stay as they are.
                          const AssignmentService::Change change = [kept](Assignment& record, const QString&) {
                              record.postPages = kept.postPages;
                              record.format = kept.format;
                          };
                          run->then(run->services.update(run->id, change),
                                    [run](const QFuture<Assignment>& updated) { run->end(failure(updated)); });
                      });
        });
    };
}

// Of the other post only the id is taken along; its content is read when the merge really runs.
PostEditor::Action PostEditor::merge(const Assignment& other)
{
    const Services services = m_services;
    const QPointer<QObject> on = context();
    const QUuid id = m_id;
    const std::optional<Assignment> draft = m_session->draft();
    const QUuid otherID = other.id;
    return [services, on, id, draft, otherID](Done done) {
        auto run = std::make_shared<Run>(Run{services, on, id, std::move(done)});
        saveStep(run, draft, [run, otherID] {
            const std::optional<AssignmentEntry> known = run->services.entry(run->id);
            if (!known) {
                run->end(std::nullopt);
                return;
            }
            // The other post as the store holds it now, not as the merge
            // sheet saw it: one released meanwhile is refused before any
            // of its pages are taken over.
            const std::optional<AssignmentEntry> current = run->services.entry(otherID);
            if (!current) {
                // If the other post has been deleted meanwhile, the run ends with the message for
                // a missing post, and this post keeps its pages.
                run->end(kelvast::tasks::AssignmentError::notFound(otherID).message());
                return;
            }
            const QDateTime now = run->services.now ? run->services.now() : QDateTime::currentDateTimeUtc();
            kelvast::tasks::PostEdit::Merge merged;
            try {
                merged = kelvast::tasks::PostEdit::merge(known->assignment, current->assignment, now);
            } catch (const kelvast::KelvastError& error) {
                run->end(error.message());
                return;
            }
            const Assignment result = merged.merged;
            // The merged values are computed before the update and copied into the change; fields
            // not named here, such as the title and the posting time, remain those of this post.
            const AssignmentService::Change change = [result](Assignment& record, const QString&) {
                record.postPages = result.postPages;
                record.caption = result.caption;
                record.postOptions = result.postOptions;
                record.format = result.format;
            };
            run->then(run->services.update(run->id, change), [run, otherID](const QFuture<Assignment>& updated) {
                if (const std::optional<QString> failed = failure(updated)) {
                    run->end(failed);
                    return;
                }
                // Removing comes last and only after the merged pages are stored. A failed update
                // therefore leaves the other post in place with its pages.
                run->then(run->services.remove(otherID),
                          [run](const QFuture<AssignmentScope>& removed) { run->end(failure(removed)); });
            });
        });
    };
}

// --- The sheet --------------------------------------------------------------------

void PostEditor::build()
{
    // Makes only the stack and the notice. The content follows from refresh() once there is a
    // draft and a brand, so a post that is already gone never needs it.
    const GoneStack pages =
        makeGoneStack(*this, QStringLiteral("Diesen Post gibt es nicht mehr."), QStringLiteral("postEditorNotice"));
    m_stack = pages.stack;
    m_notice = pages.notice;
}

// Called by refresh() alone, once, while draft and brand are present; from then on the content is
// kept and merely updated. The texts and visibility of most widgets are left to the refresh
// methods.
void PostEditor::buildContent()
{
    m_content = new QWidget(m_stack);
    QVBoxLayout* column = makeSheetContent(m_content, QStringLiteral("postEditorContent"));

    m_header = new QHBoxLayout;
    m_header->setContentsMargins(24, 16, 24, 16);
    m_header->setSpacing(12);
    m_title = label({}, Font::text(19, 650.0), Palette::ink(), m_content);
    m_title->setObjectName(QStringLiteral("postEditorTitle"));
    // A label would otherwise detect markup by itself; with plain text a title containing angle
    // brackets appears exactly as typed.
    m_title->setTextFormat(Qt::PlainText);
    // One line; a long title gives way to the pill, link and brand line.
    m_title->setMinimumWidth(80);
    m_header->addWidget(m_title);
    m_link = new LinkButton(QStringLiteral("Auf Instagram ansehen"), false, m_content);
    m_link->setObjectName(QStringLiteral("postEditorInstagramLink"));
    connect(m_link, &QAbstractButton::clicked, this, &PostEditor::openLink);
    m_header->addWidget(m_link);
    m_header->addStretch();
    m_brandLine = label({}, Font::text(12), Palette::inkMuted(), m_content);
    m_brandLine->setObjectName(QStringLiteral("postEditorBrandLine"));
    m_brandLine->setTextFormat(Qt::PlainText);
    m_header->addWidget(m_brandLine);
    column->addLayout(m_header);
    column->addWidget(editorDivider(m_content));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    // Pages, stage and inspector share the one session, so a selection or an edit in any of them
    // reaches the others through it and not by direct calls.
    m_pages = new PostEditorPages(m_session, m_images, m_content);
    m_pages->setFixedWidth(176);
    columns->addWidget(m_pages);
    columns->addWidget(editorDivider(m_content, true));
    m_stage = new PostEditorStage(m_session, m_images, m_content);
    columns->addWidget(m_stage, 1);
    // Without a selected page the middle stays empty.
    m_noStage = new QWidget(m_content);
    m_noStage->setObjectName(QStringLiteral("postEditorNoStage"));
    columns->addWidget(m_noStage, 1);
    columns->addWidget(editorDivider(m_content, true));
    m_inspector = new PostEditorInspector(m_session, brand(), m_content);
    m_inspector->setFixedWidth(316);
    Palette::fillWithPaper(m_inspector);
    columns->addWidget(m_inspector);
    column->addLayout(columns, 1);
    column->addWidget(editorDivider(m_content));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 16, 24, 16);
    footer->setSpacing(12);
    m_status = label({}, Font::text(12), Palette::inkMuted(), m_content);
    m_status->setObjectName(QStringLiteral("postEditorStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    // Room for two wrapped lines; a longer text is cut off. For the draft's problems the tooltip
    // carries the full list.
    m_status->setMaximumHeight(QFontMetrics(m_status->font()).lineSpacing() * 2 + 2);
    // Ignoring the width hint keeps a long status text from widening the dialog or pushing the
    // buttons aside; the stretch factor gives the label the space left over.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    footer->addWidget(m_status, 1);
    m_close = new SecondaryButton(QStringLiteral("Schließen"), m_content);
    m_close->setObjectName(QStringLiteral("postEditorClose"));
    m_close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    footer->addWidget(m_close);
    m_withdraw = new SecondaryButton(QStringLiteral("Freigabe zurücknehmen"), m_content);
    m_withdraw->setObjectName(QStringLiteral("postEditorWithdraw"));
    connect(m_withdraw, &QAbstractButton::clicked, this, [this] { perform(withdraw()); });
    footer->addWidget(m_withdraw);
    m_save = new SecondaryButton(QStringLiteral("Sichern"), m_content);
    m_save->setObjectName(QStringLiteral("postEditorSave"));
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(m_save, &QAbstractButton::clicked, this, [this] { perform(save()); });
    footer->addWidget(m_save);
    m_release = new PrimaryButton(QStringLiteral("Freigeben"), m_content);
    m_release->setObjectName(QStringLiteral("postEditorRelease"));
    m_release->setToolTip(QStringLiteral("Gepostet wird zur Uhrzeit über Instagram, auch wenn der ")
                          + kelvast::PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" zu ist."));
    connect(m_release, &QAbstractButton::clicked, this, [this] { perform(saveAndRelease()); });
    footer->addWidget(m_release);
    column->addLayout(footer);

    // The columns do not open sheets themselves. They set a wish in the session, and
    // followSession() opens the matching sheet when the session reports the change.
    connect(m_pages, &PostEditorPages::addRequested, this, [this] { m_session->setPicking(PickTarget::newPage()); });
    connect(m_pages, &PostEditorPages::splitRequested, this, [this] { m_session->setSplitting(true); });
    connect(m_pages, &PostEditorPages::mergeRequested, this, [this] { m_session->setMerging(true); });
    connect(m_inspector, &PostEditorInspector::addImageRequested, this, [this] {
        // The number of images is also the index of the next slot, counting from zero: a page with
        // two images asks for slot 2. Without a current page it is slot 0.
        const std::optional<kelvast::tasks::PostPage> page = m_session->currentPage();
        m_session->setPicking(PickTarget::imageSlot(m_session->selection(), page ? page->items.size() : 0));
    });

    m_stack->addWidget(m_content);
    setMinimumSize(1180, 760);
    resize(1240, 820);
}

void PostEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the flag makes sure that showing it again does not
    // load over a draft with edits. It is set before load(), so that a change reported during
    // loading already fetches images.
    if (!m_loaded) {
        m_loaded = true;
        load();
    }
}

void PostEditor::load()
{
    // The session goes first because loadImages() reads its draft, and refresh() has to run before
    // the focus is set, as it may be what builds the content.
    m_session->load();
    loadImages();
    refresh();
    // Keystrokes reach the sheet without a click.
    if (m_content && m_stack->currentWidget() == m_content)
        m_content->setFocus(Qt::OtherFocusReason);
}

void PostEditor::loadImages()
{
    const std::optional<Assignment>& draft = m_session->draft();
    // The draft has precedence, so an image just added to it is fetched before it has been saved;
    // the stored post serves only when there is no draft.
    const std::optional<Assignment> post = draft ? draft : stored();
    const QList<kelvast::tasks::PostPage> pages = post ? post->postPages : QList<kelvast::tasks::PostPage>();
    // Session changes arrive for every kind of edit. Comparing the pages spares a reload when,
    // say, only the caption changed. The optional keeps "never loaded" apart from "loaded without
    // pages", so the first call always goes through.
    if (m_loadedPages && *m_loadedPages == pages)
        return;
    m_loadedPages = pages;
    QList<kelvast::tasks::ExportRef> refs;
    for (const kelvast::tasks::PostPage& page : pages)
        for (const kelvast::tasks::PostItem& item : page.items)
            refs.append(item.ref);
    const Services services = m_services;
    m_images->load(refs, [services](const kelvast::tasks::ExportRef& ref) -> std::optional<QString> {
        return services.url ? services.url(ref) : std::nullopt;
    });
}

// Only redraws. The working copy is not touched here, so edits survive a change in the stores, and
// the comparison with the stored post is made afresh.
void PostEditor::storesChanged()
{
    refresh();
}

void PostEditor::followSession()
{
    // Until the first show has loaded the session, changes are drawn but fetch no images.
    if (m_loaded)
        loadImages();
    refresh();
    // One side sheet at a time, and none over the notice. A wish that comes while a sheet is open
    // is not acted on now but stays in the session.
    if (m_sheet || !m_content || m_stack->currentWidget() != m_content)
        return;
    const std::optional<Assignment> draft = m_session->draft();
    if (const std::optional<PickTarget> target = m_session->picking()) {
        const QString title =
            target->kind == PickTarget::Kind::page ? QStringLiteral("Seite hinzufügen") : QStringLiteral("Bild wählen");
        // The callback carries its own target, because the session's wish is cleared as soon as
        // the picker closes and may not be there any more when the picture arrives.
        const PickTarget chosen = *target;
        const QPointer<PostEditorSession> session = m_session;
        showSheet(new PostExportPicker(
                      PostExportPicker::Source::of(m_model.faces(), m_exports), title,
                      [session, chosen](const kelvast::tasks::ExportRef& ref) {
                          if (session)
                              session->pick(ref, chosen);
                      },
                      this),
                  [this] { m_session->setPicking(std::nullopt); });
    } else if (m_session->splitting()) {
        // The callback reaches the dialog through a guarded pointer and makes the action only when
        // the pages are confirmed, so the draft is captured at that moment and not when the sheet
        // opened.
        const QPointer<PostEditor> editor(this);
        showSheet(new PostSplitSheet(
                      draft.value_or(Assignment()), m_images,
                      [editor](const QSet<qint64>& pages) {
                          if (editor)
                              editor->perform(editor->split(pages));
                      },
                      this),
                  [this] { m_session->setSplitting(false); });
    } else if (m_session->merging()) {
        const QPointer<PostEditor> editor(this);
        showSheet(new PostMergeSheet(
                      PostMergeSheet::Source::of(m_model.faces(), m_exports), draft.value_or(Assignment()), brand(),
                      [editor](const Assignment& other) {
                          if (editor)
                              editor->perform(editor->merge(other));
                      },
                      this),
                  [this] { m_session->setMerging(false); });
    }
}

void PostEditor::showSheet(QDialog* sheet, const std::function<void()>& closed)
{
    m_sheet = sheet;
    // The sheet deletes itself on closing, so the pointer to it has to be cleared in the handler
    // below; refresh() and followSession() both take a non-null pointer for a living sheet.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this, closed] {
        // Cleared before the wish is withdrawn. If the session reports that withdrawal,
        // followSession() must no longer see a sheet, or it would return early and a further
        // waiting wish would not get its sheet.
        m_sheet = nullptr;
        closed();
    });
    sheet->open();
}

void PostEditor::refresh()
{
    // Both are needed: a draft whose brand is missing shows the notice just like a missing post.
    const bool shows = m_session->draft().has_value() && brand().has_value();
    if (shows && !m_content)
        buildContent();
    QWidget* wanted = shows ? m_content : m_notice;
    if (m_stack->currentWidget() != wanted) {
        // The page is switched before an open sheet is rejected. Rejecting clears a wish in the
        // session, which can lead back into refresh(); it then finds the wanted page in place and
        // does not run this branch again.
        m_stack->setCurrentWidget(wanted);
        if (!shows) {
            // Lifts the minimum of the content so that the dialog may be made small around the
            // short notice.
            setMinimumSize(0, 0);
            // Whatever sheet was open belonged to the post that is gone.
            if (m_sheet)
                m_sheet->reject();
        } else {
            setMinimumSize(1180, 760);
            // Grows the dialog where it is too small and never shrinks it: 1300 by 700 becomes
            // 1300 by 820.
            resize(size().expandedTo(QSize(1240, 820)));
        }
    }
    if (!m_content)
        return;
    const bool showsPage = m_session->currentPage().has_value();
    // Exactly one of the two is visible. Both have the same stretch, so the inspector stays at the
    // right edge when no page is selected.
    m_stage->setVisible(showsPage);
    m_noStage->setVisible(!showsPage);
    refreshHeader();
    refreshFooter();
}

void PostEditor::refreshHeader()
{
    const std::optional<Assignment>& draft = m_session->draft();
    m_title->setText(draft ? draft->title : QString());
    const std::optional<Assignment> post = stored();
    // The pill is built from one fixed state of the post and replaced only when the stored post
    // differs, not on every keystroke that refreshes the header.
    if (post != m_pillPost) {
        m_pillPost = post;
        // Deleting the widget also takes it out of the header layout, so the new pill can be
        // inserted at the same place.
        delete m_pill;
        m_pill = nullptr;
        if (post) {
            m_pill = new PostStatePill(*post, false, m_content);
            m_pill->setObjectName(QStringLiteral("postEditorStatePill"));
            // Index 1 is directly after the title and before the link, whatever was there before.
            m_header->insertWidget(1, m_pill);
        }
    }
    m_link->setVisible(post && post->release && post->release->permalink);
    QString line;
    if (const std::optional<kelvast::tasks::BrandProfile> found = brand()) {
        const std::optional<QString> handle = found->handle(kelvast::tasks::Platform::instagram);
        // A handle "studio" is shown as "@studio"; a missing or empty one gives way to the name of
        // the brand.
        line = handle && !handle->isEmpty() ? QStringLiteral("@") + *handle : found->name;
    }
    m_brandLine->setText(line);
}

void PostEditor::refreshFooter()
{
    // The images can report a change before the content has been built, when none of the footer's
    // widgets exist yet.
    if (!m_content)
        return;
    const Status shown = status();
    m_status->setText(shown.text.value_or(QString()));
    m_status->setToolTip(shown.tooltip);
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, shown.tone == Status::Tone::error ? Palette::alert() : Palette::inkMuted());
    m_status->setPalette(palette);

    const ActionSet set = actionSet();
    const std::optional<Assignment> post = stored();
    m_withdraw->setVisible(set == ActionSet::withdraw);
    m_withdraw->setText(m_working ? QStringLiteral("Nimmt zurück …") : QStringLiteral("Freigabe zurücknehmen"));
    // A release that is already running can no longer be withdrawn; the button stays visible but
    // disabled. In the other active states it can be pressed unless an action is under way.
    m_withdraw->setEnabled(
        !m_working && !(post && post->release && post->release->state == kelvast::tasks::PostJobState::running));
    m_save->setVisible(set == ActionSet::edit);
    // Problems do not block saving: an unfinished post may be stored as it is, and only the
    // release below demands an empty problem list.
    m_save->setEnabled(!m_working && hasChanges());
    const std::optional<kelvast::publish::PublishAccess> access =
        m_services.access ? m_services.access() : std::nullopt;
    // Without publishing access the button is hidden rather than disabled; the status line then
    // gives the reason, unless a more urgent message takes its place.
    m_release->setVisible(set == ActionSet::edit && access && access->allowed);
    m_release->setText(m_working ? QStringLiteral("Gibt frei …") : QStringLiteral("Freigeben"));
    m_release->setEnabled(!m_working && problems().isEmpty());
}

void PostEditor::openLink()
{
    // The link comes from a stored release or a shared team file: only a
    // web address is handed to the system.
    if (const std::optional<QUrl> link = openablePermalink(stored()))
        kelvast::platform::DesktopHandoff::openOrTell(*link, this);
}

} // namespace quorvel
