/*
 * Answers five tools the assistant has for posts: listing exports that no post uses yet, planning
 * a post, changing, merging or splitting one, printing a brand's plan, and marking exports that
 * should not come up as new again. The group handler picks the tool by name and turns its answer,
 * or its exception, into a future. Work that needs several steps runs as a chain of callbacks
 * around one shared promise. The service is held weakly along that chain and the model is fetched
 * from it again before use. Export texts become references through lookups built from the ledger,
 * for a change from the post's own pages first.
 */
#include "Quorvel/AutomationService/AutomationPosts.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationAssignments.h"
#include "Quorvel/AutomationService/AutomationPromises.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "files/VideoFrameSampler.h"
#include "publish/PostRenderer.h"
#include "tasks/PostEdit.h"
#include "tasks/PostLock.h"
#include "tasks/PostRelease.h"
#include "tasks/PostWeek.h"

#include <QHash>
#include <QPromise>

#include <limits>
#include <memory>

namespace quorvel::AutomationPosts {

namespace detail_AutomationPosts {

using kelvast::JSONValue;
using kelvast::MCPContent;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::ExportLedger;
using kelvast::tasks::ExportRef;
namespace PostToolArguments = kelvast::publish::PostToolArguments;

using ToolError = AutomationService::ToolError;

// Takes each entry that entries() returns, whatever its scope, and drops the scope. The listing
// and the plan therefore judge by solo and other assignments alike, although updatePost accepts
// solo ones only.
QList<Assignment> allAssignments(AutomationModel& model)
{
    QList<Assignment> assignments;
    for (const AssignmentEntry& entry : model.assignments().entries())
        assignments << entry.assignment;
    return assignments;
}

using namespace automation_promises;

/// One export of the list: its line with the video's length when it was
/// read, and the preview.
struct ShownExport {
    ExportLedger::Entry entry;
    std::optional<QString> file;
};

// The state of one running list_unplanned_exports call. Each pending step of listNext holds it by
// shared pointer, so it outlives the tool function, which returns long before the last file is
// read. While the steps run, only the contents change.
struct Listing {
    QList<ShownExport> shown;
    bool withImages = true;
    // The answer so far, in order: the header, then for each export its line and, if there is one,
    // its preview directly behind it.
    QList<MCPContent> contents;
    std::shared_ptr<QPromise<QList<MCPContent>>> promise;
    // Weak because the service may go away between two reads; listNext then stops and answers with
    // what it has.
    QPointer<AutomationService> service;
};

/// What the worker reads of one export: the length of a video without
/// one, and the preview when asked for.
struct ReadExport {
    std::optional<double> duration;
    std::optional<QByteArray> preview;
};

/// A JPEG preview of an export; none when the file cannot be rendered.
std::optional<QByteArray> renderPreview(const QString& path, bool video)
{
    try {
        if (video)
            return kelvast::publish::PostRenderer::videoPreview(path, previewPixels);
        QByteArray picture = kelvast::publish::PostRenderer::preview(path, previewPixels);
        // An empty picture counts as no preview, so the answer never gets an image part without
        // data for a photo.
        if (picture.isEmpty())
            return std::nullopt;
        return picture;
    } catch (...) {
        return std::nullopt; // an unreadable file loses its preview only
    }
}

// Walks the exports by calling itself with the next index, so at most one file is read at a time.
// An export without a file gets its line at once and the walk goes on directly; one with a file
// goes on from the callback of its read. With three exports of which the second has no file, the
// contents become header, line, preview, line, line, preview, provided both files can be rendered.
void listNext(const std::shared_ptr<Listing>& listing, qsizetype index)
{
    // Two ways to end: the index is past the last export, or the service is gone. In the second
    // case the promise is still fulfilled, with a shorter list, so the caller is not left waiting.
    if (index >= listing->shown.size() || !listing->service) {
        fulfil(listing->promise, listing->contents);
        return;
    }
    const ShownExport& current = listing->shown[index];
    const bool video = current.entry.ref.isVideo();
    if (!current.file) {
        listing->contents << MCPContent::text(PostToolArguments::exportLine(current.entry));
        listNext(listing, index + 1);
        return;
    }
    const QString file = *current.file;
    // The length is read only for a video whose ledger entry has none. A photo with previews
    // turned off has nothing to read at all, but still takes the same path through the worker.
    const bool wantsLength = video && !current.entry.duration;
    const bool wantsPreview = listing->withImages;
    // One export at a time, off the GUI thread, so the order stays and the
    // window keeps going meanwhile.
    kelvast::runDetachedThen(
        listing->service, kelvast::TaskPriority::userInitiated,
        [file, video, wantsLength, wantsPreview] {
            // The worker has copies of the path and the flags, not the listing, so the shared
            // state is touched only outside it.
            ReadExport read;
            if (wantsLength)
                read.duration = kelvast::VideoFrameSampler::duration(file);
            if (wantsPreview)
                read.preview = renderPreview(file, video);
            return read;
        },
        [listing, index, wantsLength](const ReadExport& read) {
            // This answer's copy only: the ledger stays as it is.
            ExportLedger::Entry entry = listing->shown[index].entry;
            // Without this condition an empty result would replace a length that the ledger
            // already knew, as the worker fills the duration only when asked.
            if (wantsLength)
                entry.duration = read.duration;
            listing->contents << MCPContent::text(PostToolArguments::exportLine(entry));
            if (read.preview)
                listing->contents << MCPContent::image(*read.preview, QStringLiteral("image/jpeg"));
            // The next read starts only after the line and the preview of this export are in the
            // contents; starting it earlier could mix up the order.
            listNext(listing, index + 1);
        });
}

QString plainNumber(qint64 n)
{
    return QString::number(n);
}

QString kindWord(const Assignment& post)
{
    switch (post.format) {
    case AssignmentFormat::photo:
        return QStringLiteral("Foto");
    case AssignmentFormat::reel:
        return QStringLiteral("Reel (über Edits)");
    // Each format other than photo and reel is shown as a carousel with its slide count, such as
    // "Karussell 5" for five slides.
    default:
        return QStringLiteral("Karussell ") + plainNumber(post.postSlideCount());
    }
}

QString stateWord(const Assignment& post, const QDateTime& now)
{
    // A failed release comes before the usual state word, so the plan shows the reason for the
    // failure, or "unbekannt" when none was stored.
    if (post.release && post.release->state == kelvast::tasks::PostJobState::failed)
        return QStringLiteral("Nicht erschienen: ") + post.release->error.value_or(QStringLiteral("unbekannt"));
    return post.postStateWord(now);
}

/// A whole decimal number of digits only that fits the integer; none else.
std::optional<qint64> decimal(const QString& piece)
{
    if (piece.isEmpty())
        return std::nullopt;
    // Checked by hand because toLongLong alone would also take a sign or surrounding spaces, as in
    // "+5" or " 5". Leading zeros are fine: "05" gives 5.
    for (QChar c : piece)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok);
    if (!ok)
        return std::nullopt; // too large: not a number
    return value;
}

QString upperID(const QUuid& id)
{
    // The id without braces in capitals, as the answers show it and as updatePost hands a post's
    // own brand to postBrand.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString quoted(const QString& title)
{
    return QStringLiteral("„") + title + QStringLiteral("“");
}

/// The page positions "split_pages" names: its integer elements, each
/// counted from 1; empty when it is no array or holds no integer.
QList<qint64> splitPositions(const JSONValue::Object& values)
{
    QList<qint64> positions;
    const JSONValue* pages = values.find(QStringLiteral("split_pages"));
    const JSONValue::Array* elements = pages ? pages->arrayValue() : nullptr;
    // A missing key and a value that is no array both give an empty list, which updatePost takes
    // to mean that no split is wanted.
    if (!elements)
        return positions;
    // The positions are neither sorted nor compared with the number of pages here. [3, 1] gives 2
    // and 0, [0] gives -1, and PostEdit::split receives them like that.
    for (const JSONValue& element : *elements)
        if (const std::optional<qint64> number = element.intValue())
            // Page 1 is position 0; the smallest integer has no page before it.
            positions << (*number == std::numeric_limits<qint64>::min() ? *number : *number - 1);
    return positions;
}

/// The tool's arguments with the post's own values for "format", "title",
/// "caption" and "post_at" where the call leaves them out.
JSONValue::Object completedArguments(const JSONValue::Object& given, const Assignment& post)
{
    JSONValue::Object completed = given;
    // Fills a key only when the call lacks it. A key that is present keeps its value, even an
    // empty one, so the post's own value never overrides what the assistant sent.
    const auto fill = [&completed](const QString& key, const QString& value) {
        if (!completed.find(key))
            completed.insert(key, JSONValue(value));
    };
    fill(QStringLiteral("format"),
         post.format == AssignmentFormat::photo      ? QStringLiteral("photo")
             : post.format == AssignmentFormat::reel ? QStringLiteral("reel")
                                                     : QStringLiteral("carousel"));
    fill(QStringLiteral("title"), post.title);
    fill(QStringLiteral("caption"), post.caption);
    // A post without a time leaves the key out. Otherwise the time is written in UTC with a
    // closing Z, so 18:30 in a zone two hours ahead becomes 16:30:00Z and names the same moment
    // whatever zone the parser is given.
    if (post.postAt)
        fill(QStringLiteral("post_at"), post.postAt->toUTC().toString(Qt::ISODate));
    return completed;
}

/// The exports on the post's own pages first (the first item of a text
/// wins), then the ledger as it is now.
PostToolArguments::Lookup postLookup(const Assignment& post, PostToolArguments::Lookup ledger)
{
    // Thanks to this table an export already in the post is found even if the ledger does not list
    // it. The returned function shares the table by pointer and keeps no reference to the post, so
    // it may outlive it.
    auto own = std::make_shared<QHash<QString, ExportRef>>();
    for (const kelvast::tasks::PostPage& page : post.postPages)
        for (const kelvast::tasks::PostItem& item : page.items) {
            const QString key = PostToolArguments::refText(item.ref);
            if (!own->contains(key))
                own->insert(key, item.ref);
        }
    return [own, ledger = std::move(ledger)](const QString& text) -> std::optional<ExportRef> {
        const auto found = own->constFind(text);
        if (found != own->constEnd())
            return *found;
        return ledger(text);
    };
}

/// The model while the service lives; the assistant's sentence otherwise.
AutomationModel& liveModel(const QPointer<AutomationService>& service)
{
    // Both a vanished service and a service without a model end in the same sentence. The
    // reference is meant for the current step only: a later callback has to call this again
    // instead of capturing it.
    AutomationModel* model = service ? service->model() : nullptr;
    if (!model)
        throw ToolError(QStringLiteral("Quorvel ist nicht bereit."));
    return *model;
}

// Puts the post of the call (entry) into the one that receivingText names, then deletes the first.
// The receiving post keeps its id and its title; the post named by "post" is the one that
// disappears.
void mergePost(const std::shared_ptr<QPromise<QString>>& promise, const QPointer<AutomationService>& service,
               const AssignmentEntry& entry, const QString& receivingText)
{
    // findEntry reads the key "assignment", so the text from "merge_in" is wrapped under that
    // name.
    JSONValue::Object lookup;
    lookup.insert(QStringLiteral("assignment"), JSONValue(receivingText));
    continueWith(service.data(), AutomationAssignments::findEntry(AutomationArguments(lookup), liveModel(service)),
                 promise, [promise, service, entry](const QFuture<AssignmentEntry>& found) {
                     const AssignmentEntry receiving = found.result();
                     if (receiving.scope != AssignmentScope::solo()
                         || (receiving.id() != entry.id() && !PostToolArguments::isEditablePost(receiving.assignment)))
                         throw ToolError(quoted(receiving.assignment.title)
                                         + QStringLiteral(" ist kein geplanter Instagram-Post."));
                     const kelvast::tasks::PostEdit::Merge merge =
                         kelvast::tasks::PostEdit::merge(receiving.assignment, entry.assignment, service->now());
                     const Assignment merged = merge.merged;
                     const QString answer = quoted(entry.assignment.title) + QStringLiteral(" liegt jetzt in ")
                         + quoted(receiving.assignment.title) + QLatin1Char('.');
                     AssignmentService& assignments = liveModel(service).assignments();
                     // Only these four fields are written onto the stored post. Its title, time
                     // and brand stay as stored, even if they changed since the look-up.
                     const auto first = assignments.update(receiving.id(), [merged](Assignment& post, const QString&) {
                         post.postPages = merged.postPages;
                         post.caption = merged.caption;
                         post.postOptions = merged.postOptions;
                         post.format = merged.format;
                     });
                     // The deletion waits for the update. If the update fails, both posts are
                     // still there; the other way round, a failure in between would lose the pages
                     // of the deleted post.
                     const QUuid removed = entry.id();
                     continueWith(service.data(), first, promise, [promise, service, removed, answer](const auto&) {
                         continueWith(service.data(), liveModel(service).assignments().delete_(removed), promise,
                                      [promise, answer](const auto&) { fulfil(promise, answer); });
                     });
                 });
}

// Splits one post into two: the new one is created first, and only then does the old one give up
// its pages. A failure between the two steps leaves pages in both posts rather than in none.
void splitPost(const std::shared_ptr<QPromise<QString>>& promise, const QPointer<AutomationService>& service,
               const AssignmentEntry& entry, const QList<qint64>& positions, const BrandProfile& brand)
{
    // The new post's id is made here and not on storing, so the answer can name it. The whole
    // answer is put together now but sent only once both writes are done.
    const kelvast::tasks::PostEdit::Split split =
        kelvast::tasks::PostEdit::split(entry.assignment, positions, QUuid::createUuid(), service->now());
    const Assignment created = split.newPost;
    const Assignment kept = split.kept;
    const qsizetype pages = created.postPages.size();
    const QString answer = QStringLiteral("Neuer Post ") + quoted(created.title) + QStringLiteral(" (ID ")
        + upperID(created.id) + QStringLiteral(") mit ") + QString::number(pages)
        + (pages == 1 ? QStringLiteral(" Seite") : QStringLiteral(" Seiten")) + QStringLiteral(", ")
        + postTimeText(created.postAt, brand) + QLatin1Char('.');
    const QUuid id = entry.id();
    continueWith(
        service.data(), liveModel(service).assignments().create(created, AssignmentScope::solo()), promise,
        [promise, service, id, kept, answer](const QFuture<void>&) {
            // Only pages and format are taken from the kept half; the format belongs to it because
            // fewer pages may call for another one. All other fields of the stored post stay
            // untouched.
            const auto second = liveModel(service).assignments().update(id, [kept](Assignment& post, const QString&) {
                post.postPages = kept.postPages;
                post.format = kept.format;
            });
            continueWith(service.data(), second, promise, [promise, answer](const auto&) { fulfil(promise, answer); });
        });
}

void changePost(const std::shared_ptr<QPromise<QString>>& promise, const QPointer<AutomationService>& service,
                const AssignmentEntry& entry, const JSONValue::Object& given, const BrandProfile& brand)
{
    AutomationModel& model = liveModel(service);
    const Assignment& post = entry.assignment;
    // The call usually names only what should change, so the post's own values are filled in
    // before parsing, and its pages and options are passed along. An invalid argument ends here,
    // before anything is written.
    const kelvast::publish::PostDraftInput draft =
        PostToolArguments::parse(completedArguments(given, post), brand.timeZone(), service->now(), post.postPages,
                                 post.postOptions, postLookup(post, exportLookup(model.exportWatch())));
    const QUuid brandID = brand.id;
    // The parsed draft is applied to the post as stored at the time of the update, not to the copy
    // from the look-up, so fields that apply does not set keep their current values.
    const auto written = model.assignments().update(entry.id(), [draft, brandID](Assignment& stored, const QString&) {
        PostToolArguments::apply(draft, stored, brandID);
    });
    // The sentence is built from the post that the update returns, so title and time are those
    // actually stored.
    continueWith(service.data(), written, promise, [promise, brand](const QFuture<Assignment>& done) {
        const Assignment updated = done.result();
        fulfil(promise,
               QStringLiteral("Geändert: ") + quoted(updated.title) + QStringLiteral(", ")
                   + postTimeText(updated.postAt, brand) + QLatin1Char('.'));
    });
}

} // namespace detail_AutomationPosts

using namespace detail_AutomationPosts;

// The names the group handler accepts. A new tool needs its name here and its own branch in
// group(); with only one of the two, the call ends in an empty result.
const QStringList& toolNames()
{
    static const QStringList names{QStringLiteral("list_unplanned_exports"), QStringLiteral("create_post"),
                                   QStringLiteral("update_post"), QStringLiteral("get_post_plan"),
                                   QStringLiteral("skip_exports")};
    return names;
}

AutomationService::GroupHandler group()
{
    return [](AutomationService& service, AutomationModel& model,
              const AutomationService::CallContext& context) -> QFuture<std::optional<kelvast::MCPToolResult>> {
        using Result = std::optional<kelvast::MCPToolResult>;
        // Wraps a text answer as a tool result. A future that failed skips this function and
        // passes its exception on, so a ToolError from a later step reaches the caller as it was
        // thrown.
        const auto asText = [](QFuture<QString> text) {
            return text.then(QtFuture::Launch::Sync, [](const QString& answer) -> Result {
                return kelvast::MCPToolResult{{MCPContent::text(answer)}, false};
            });
        };
        const QString& name = context.name;
        // An empty optional says that the name is not one of this group's tools, which is
        // different from an error.
        if (!toolNames().contains(name))
            return QtFuture::makeReadyFuture(Result());
        try {
            const AutomationArguments arguments(context.arguments);
            if (name == QLatin1String("list_unplanned_exports"))
                return listUnplannedExports(arguments, service, model)
                    .then(QtFuture::Launch::Sync, [](const QList<MCPContent>& contents) -> Result {
                        return kelvast::MCPToolResult{contents, false};
                    });
            if (name == QLatin1String("create_post"))
                return asText(createPost(arguments, service, model));
            if (name == QLatin1String("update_post"))
                return asText(updatePost(arguments, service, model));
            if (name == QLatin1String("get_post_plan"))
                return asText(QtFuture::makeReadyFuture(getPostPlan(arguments, service, model)));
            if (name == QLatin1String("skip_exports"))
                return asText(QtFuture::makeReadyFuture(skipExports(arguments, model)));
        } catch (...) {
            // getPostPlan and skipExports throw directly instead of returning a failed future.
            // Catching here gives the caller one form of failure for all five tools.
            return failedWith<Result>(std::current_exception());
        }
        return QtFuture::makeReadyFuture(Result());
    };
}

QFuture<BrandProfile> postBrand(const AutomationArguments& arguments, AutomationModel& model)
{
    const std::optional<QString> reference = arguments.string(QStringLiteral("brand"));
    if (!reference || reference->isEmpty())
        return failedWith<BrandProfile>(
            std::make_exception_ptr(ToolError(QStringLiteral("Es fehlt die Marke (brand). list_brands zeigt alle."))));
    BrandService& brands = model.brands();
    // The brands in memory are tried first, so the usual call needs no reload and its future is
    // ready at once.
    if (std::optional<BrandProfile> found = brands.brandMatching(*reference))
        return QtFuture::makeReadyFuture(*found);
    // A brand added in the library outside the program is found after one
    // reload.
    auto promise = startedPromise<BrandProfile>();
    // The reload may finish after the brand service is gone. That case is treated like a brand
    // that was not found.
    QPointer<BrandService> service(&brands);
    const QString text = *reference;
    continueWith(&brands, brands.reload(), promise, [promise, service, text](const QFuture<void>&) {
        std::optional<BrandProfile> found = service ? service->brandMatching(text) : std::nullopt;
        if (!found)
            throw ToolError(QStringLiteral("Keine Marke „") + text + QStringLiteral("“."));
        fulfil(promise, *found);
    });
    return promise->future();
}

kelvast::publish::PostToolArguments::Lookup exportLookup(const ExportWatchStore& store)
{
    // A snapshot of the ledger, in which the first entry of a text wins. Later changes to the
    // ledger do not show in it, so createPost and changePost build it right before parsing, after
    // the brand has been resolved.
    auto byText = std::make_shared<QHash<QString, ExportRef>>();
    for (const ExportLedger::Entry& entry : store.ledger().entries) {
        const QString key = PostToolArguments::refText(entry.ref);
        if (!byText->contains(key))
            byText->insert(key, entry.ref);
    }
    return [byText](const QString& text) -> std::optional<ExportRef> {
        const auto found = byText->constFind(text);
        if (found == byText->constEnd())
            return std::nullopt;
        return *found;
    };
}

QString postTimeText(const std::optional<QDateTime>& date, const BrandProfile& brand)
{
    // The time is given in the brand's zone, not the computer's, so the same moment can read
    // differently for two brands.
    if (!date)
        return QStringLiteral("ohne Uhrzeit");
    return kelvast::GermanFormat::weekdayTime(*date, brand.timeZone());
}

QFuture<QList<MCPContent>> listUnplannedExports(const AutomationArguments& arguments, AutomationService& service,
                                                AutomationModel& model)
{
    ExportWatchStore& exports = model.exportWatch();
    exports.startPosting(service.now());
    if (exports.folders().isEmpty())
        return QtFuture::makeReadyFuture(QList<MCPContent>{MCPContent::text(QStringLiteral(
            "Es ist noch kein Export-Ordner eingerichtet. Der Nutzer wählt ihn in den Einstellungen unter "
            "Übergeben › Export-Ordner beobachten, dann erkennt Quorvel dort neue Exporte."))});

    const ExportLedger::EntryView candidates = exports.ledger().unplanned(allAssignments(model));
    const std::optional<QString> adventure = arguments.string(QStringLiteral("adventure"));
    // The adventure must equal the entry's id exactly; without the argument all candidates stay.
    // The filter runs before the limit, so the limit counts matching exports only.
    QList<ExportLedger::Entry> kept;
    for (const ExportLedger::Entry& entry : candidates)
        if (!adventure || entry.adventureID == *adventure)
            kept << entry;
    const qint64 limit = PostToolArguments::limit(arguments.values());
    const qsizetype shownCount = std::min<qsizetype>(kept.size(), limit);
    if (shownCount == 0)
        return QtFuture::makeReadyFuture(QList<MCPContent>{
            MCPContent::text(QStringLiteral("Keine neuen Exporte, die noch in keinem Post stecken."))});

    auto listing = std::make_shared<Listing>();
    listing->service = &service;
    listing->promise = startedPromise<QList<MCPContent>>();
    const kelvast::JSONValue* images = arguments.values().find(QStringLiteral("with_images"));
    // Only an explicit false turns the previews off. A missing key or a value that is no boolean
    // leaves them on.
    listing->withImages = !(images && images->boolValue() == false);
    QString header = plainNumber(shownCount) + QStringLiteral(" von ") + plainNumber(kept.size())
        + QStringLiteral(" neuen Exporten. Je Export: ref für create_post, Abenteuer, Aufnahme, Format.");
    // With 12 matching exports and a limit of 5 the header says "5 von 12" and adds how to get the
    // others.
    if (shownCount < kept.size())
        header += QStringLiteral(" Weitere mit adventure oder limit.");
    listing->contents << MCPContent::text(header);
    // The files are looked up now for all shown exports. One without a file stays in the list but
    // gets its line only.
    for (qsizetype i = 0; i < shownCount; ++i)
        listing->shown << ShownExport{kept[i], exports.url(kept[i].ref)};
    QFuture<QList<MCPContent>> future = listing->promise->future();
    // Returns as soon as the first read is handed over, and the future finishes later. If none of
    // the shown exports has a file, the future is finished already.
    listNext(listing, 0);
    return future;
}

QFuture<QString> createPost(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model)
{
    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weak(&service);
    // Copied because the callback runs after this function may have returned, when the caller's
    // arguments can be gone.
    const kelvast::JSONValue::Object values = arguments.values();
    continueWith(
        &service, postBrand(arguments, model), promise, [promise, weak, values](const QFuture<BrandProfile>& found) {
            AutomationModel* model = weak ? weak->model() : nullptr;
            if (!model)
                throw ToolError(QStringLiteral("Quorvel ist nicht bereit."));
            const BrandProfile brand = found.result();
            const QTimeZone zone = brand.timeZone();
            // A new post has no pages or options to start from, hence the empty list and nullopt;
            // changePost passes the post's own here.
            const kelvast::publish::PostDraftInput draft = PostToolArguments::parse(
                values, zone, weak->now(), {}, std::nullopt, exportLookup(model->exportWatch()));
            Assignment post(QUuid::createUuid(), draft.title.value_or(QStringLiteral("Post")), draft.format,
                            weak->now());
            PostToolArguments::apply(draft, post, brand.id);
            const auto stored = model->assignments().create(post, AssignmentScope::solo());
            // The success sentence waits for the write, so the assistant never reports a post as
            // planned that could not be stored.
            continueWith(weak.data(), stored, promise, [promise, post, brand](const QFuture<void>&) {
                const QString id = post.id.toString(QUuid::WithoutBraces).toUpper();
                const QString time = postTimeText(post.postAt, brand);
                if (post.format == AssignmentFormat::reel) {
                    fulfil(promise,
                           QStringLiteral("Geplant: Reel „") + post.title + QStringLiteral("“, ") + time
                               + QStringLiteral(" (ID ") + id + QStringLiteral("). Zur Uhrzeit meldet sich der ")
                               + kelvast::PlatformWords::word(QStringLiteral("Mac"))
                               + QStringLiteral("; den Song wählt der Mensch in Edits und postet dort."));
                    return;
                }
                const qint64 slides = post.postSlideCount();
                fulfil(promise,
                       QStringLiteral("Geplant: „") + post.title + QStringLiteral("“, ") + time + QStringLiteral(", ")
                           + plainNumber(slides) + (slides == 1 ? QStringLiteral(" Seite") : QStringLiteral(" Seiten"))
                           + QStringLiteral(" (ID ") + id
                           + QStringLiteral("). Freigeben im Fenster unter Social › Postplan."));
            });
        });
    return promise->future();
}

QFuture<QString> updatePost(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model)
{
    const JSONValue::Object given = arguments.values();
    // The post is named by "post"; the look-up reads "assignment", so a
    // caller's own "assignment" never counts.
    JSONValue::Object lookup = given;
    lookup.remove(QStringLiteral("assignment"));
    if (const JSONValue* post = given.find(QStringLiteral("post")))
        lookup.insert(QStringLiteral("assignment"), *post);

    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weak(&service);
    continueWith(&service, AutomationAssignments::findEntry(AutomationArguments(lookup), model), promise,
                 [promise, weak, given](const QFuture<AssignmentEntry>& found) {
                     // result() throws again if the look-up failed, so the checks below only see
                     // an entry that was found.
                     const AssignmentEntry entry = found.result();
                     const Assignment& post = entry.assignment;
                     if (entry.scope != AssignmentScope::solo())
                         throw ToolError(QStringLiteral("Team-Aufträge postet das Team über Edits."));
                     // Checked before the general test, so a post that is being released gets the
                     // message about the lock and not the one about the wrong kind of post.
                     if (post.release && kelvast::tasks::isActive(post.release->state))
                         throw ToolError(kelvast::tasks::PostLock::message());
                     if (!PostToolArguments::isEditablePost(post))
                         throw ToolError(quoted(post.title)
                                         + QStringLiteral(" ist kein geplanter Instagram-Post. update_post ändert "
                                                          "nur solche."));
                     JSONValue::Object brandArgument;
                     // A brand in the call wins if it is text; otherwise the post's own brand is
                     // looked up by its id. A post without a brand needs one in the call, or
                     // postBrand answers that the brand is missing.
                     const JSONValue* named = given.find(QStringLiteral("brand"));
                     if (named && named->stringValue())
                         brandArgument.insert(QStringLiteral("brand"), *named);
                     else
                         brandArgument.insert(QStringLiteral("brand"),
                                              JSONValue(post.brandID ? upperID(*post.brandID) : QString()));
                     continueWith(weak.data(), postBrand(AutomationArguments(brandArgument), liveModel(weak)), promise,
                                  [promise, weak, entry, given](const QFuture<BrandProfile>& resolved) {
                                      const BrandProfile brand = resolved.result();
                                      // Exactly one kind of change is made per call. "merge_in"
                                      // goes before "split_pages", and that before the plain
                                      // fields, so a new title sent along with a merge or a split
                                      // has no effect.
                                      const JSONValue* mergeIn = given.find(QStringLiteral("merge_in"));
                                      if (mergeIn && mergeIn->stringValue()) {
                                          mergePost(promise, weak, entry, *mergeIn->stringValue());
                                          return;
                                      }
                                      const QList<qint64> positions = splitPositions(given);
                                      if (!positions.isEmpty()) {
                                          splitPost(promise, weak, entry, positions, brand);
                                          return;
                                      }
                                      changePost(promise, weak, entry, given, brand);
                                  });
                 });
    return promise->future();
}

std::optional<QDateTime> planDay(const QString& text, const QTimeZone& zone)
{
    QList<qint64> numbers;
    // Pieces that are no plain number are dropped, and exactly three must be left. "2025-05-01"
    // gives 2025, 5 and 1; in "2025-05-01T10:00" the last piece is no number, so two are left and
    // there is no day.
    for (const QString& piece : text.split(QLatin1Char('-'), Qt::SkipEmptyParts))
        if (const std::optional<qint64> number = decimal(piece))
            numbers << *number;
    if (numbers.size() != 3)
        return std::nullopt;
    // QDate takes int, so a larger number must be refused before the cast: 4294967297 would
    // typically turn into 1 and pass as January.
    constexpr qint64 largest = std::numeric_limits<int>::max();
    for (qint64 number : numbers)
        if (number > largest)
            return std::nullopt;
    const QDate day{int(numbers[0]), int(numbers[1]), int(numbers[2])};
    if (!day.isValid())
        return std::nullopt;
    // Noon stands for the whole day, as clock changes usually fall in the night, where a local
    // time may not exist.
    const QDateTime noon(day, QTime(12, 0), zone);
    if (!noon.isValid())
        return std::nullopt;
    return noon;
}

QString getPostPlan(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model)
{
    const std::optional<QString> reference = arguments.string(QStringLiteral("brand"));
    // Only the brands in memory are searched, without the reload that postBrand does, because this
    // tool answers at once.
    const std::optional<BrandProfile> brand =
        reference ? model.brands().brandMatching(*reference) : std::optional<BrandProfile>();
    if (!brand)
        throw ToolError(QStringLiteral("Keine Marke „") + reference.value_or(QString())
                        + QStringLiteral("“. list_brands zeigt alle."));
    const QTimeZone zone = brand->timeZone();
    const QDateTime now = service.now();
    const std::optional<QString> from = arguments.string(QStringLiteral("from"));
    // A start day that cannot be read is no error: the plan then begins today.
    const QDateTime start = from ? planDay(*from, zone).value_or(now) : now;
    // Seven days by default, and always between 1 and 60: 0 becomes 1, 90 becomes 60.
    const qint64 count = std::clamp<qint64>(arguments.integer(QStringLiteral("days")).value_or(7), 1, 60);

    QStringList lines{QStringLiteral("Postplan ") + brand->name + QStringLiteral(" (") + QString::fromUtf8(zone.id())
                      + QStringLiteral("):")};
    for (const kelvast::tasks::PostDays::Day& day :
         kelvast::tasks::PostDays::days(allAssignments(model), *brand, start, count)) {
        lines << kelvast::GermanFormat::dayMonth(day.day, zone);
        if (day.posts.isEmpty()) {
            lines << QStringLiteral("  –");
            continue;
        }
        for (const Assignment& post : day.posts) {
            // The actual time of posting goes before the planned one, so a post that went out late
            // shows when it really appeared.
            const std::optional<QDateTime> at = post.postedAt ? post.postedAt : post.postAt;
            const QString time = at ? kelvast::GermanFormat::weekdayTime(*at, zone) : QStringLiteral("ohne Zeit");
            QString line = QStringLiteral("  ") + time + QStringLiteral(" · ") + kindWord(post) + QStringLiteral(" · ")
                + stateWord(post, now) + QStringLiteral(" · ") + post.title + QStringLiteral(" (ID ")
                + post.id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char(')');
            if (post.release && post.release->permalink)
                line += QStringLiteral(" · ") + post.release->permalink->toString();
            lines << line;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString skipExports(const AutomationArguments& arguments, AutomationModel& model)
{
    ExportWatchStore& exports = model.exportWatch();
    const PostToolArguments::Lookup lookup = exportLookup(exports);
    QStringList hashes;
    // Unknown texts are passed over. Of three texts with one unknown, two exports are marked and
    // the answer says 2; only when none is known does the call fail, before anything is marked.
    for (const QString& text : arguments.strings(QStringLiteral("refs")).value_or(QStringList()))
        if (const std::optional<ExportRef> ref = lookup(text))
            hashes << ref->contentHash;
    if (hashes.isEmpty())
        throw ToolError(QStringLiteral("Keinen dieser Exporte gibt es. list_unplanned_exports zeigt alle."));
    exports.markNeverPost(hashes);
    return plainNumber(hashes.size())
        + (hashes.size() == 1 ? QStringLiteral(" Export kommt") : QStringLiteral(" Exporte kommen"))
        + QStringLiteral(" nicht mehr als neu.");
}

} // namespace quorvel::AutomationPosts
