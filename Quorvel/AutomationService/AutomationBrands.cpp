/*
 * Answers eight assistant tool calls about brands, adventure notes and content drafts with German
 * text. A call enters through the group handler and is dispatched by tool name; the arguments are
 * resolved to a brand, draft or trip, and the text comes back at once or, after a reload or a
 * write in the brand service, through a promise. Problems are thrown as TeamUIError with a
 * sentence for the caller and reach it as a failed future. Content written by the user or kept in
 * drafts is wrapped by MCPForeignText with the tag of the call. Accepting a draft takes two steps:
 * the call proposes a confirmation, whose action does the accepting later.
 */
#include "Quorvel/AutomationService/AutomationBrands.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationPromises.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "tasks/AssignmentFormat.h"

#include "KelvastCloud/TeamUIError.h"
#include "core/Calendar.h"
#include "core/Json.h"
#include "core/RunDetached.h"
#include "mcp/ConfirmationText.h"
#include "mcp/MCPForeignText.h"
#include "mcp/MCPToolPolicy.h"
#include "tasks/DraftTools.h"
#include "tasks/Rhythm.h"

#include <QPromise>
#include <QSet>

#include <memory>
#include <mutex>
#include <vector>

namespace quorvel::AutomationBrands {

namespace detail_AutomationBrands {

using kelvast::ConfirmationText;
using kelvast::DecodingError;
using kelvast::JSONValue;
using kelvast::MCPForeignText;
using kelvast::RelativePath;
using kelvast::TeamUIError;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::ContentDraft;
using kelvast::tasks::DraftInbox;
using kelvast::tasks::DraftState;
using kelvast::tasks::DraftTools;

using namespace automation_promises;

/// The origin of what the user wrote in this program.
QString userOrigin()
{
    return QStringLiteral("vom Nutzer in Quorvel geschrieben");
}

/// The origin of draft lists, whoever made the drafts.
QString draftsOrigin()
{
    return QStringLiteral("Entwürfe von Claude, vom Nutzer oder aus dem Team");
}

// Used by continuations that find the service or its model gone once the awaited work is done.
QString notReady()
{
    return QStringLiteral("Quorvel ist nicht bereit.");
}

/// A brand's name by its id, from the brands as they are when asked.
DraftTools::BrandName brandNames(BrandService& brands)
{
    // The returned function may be called after the service is destroyed, so it holds a QPointer
    // instead of the reference. A vanished service and an unknown id both give no name.
    QPointer<BrandService> service(&brands);
    return [service](const QUuid& id) -> std::optional<QString> {
        if (!service)
            return std::nullopt;
        const std::optional<BrandProfile> brand = service->brand(id);
        if (!brand)
            return std::nullopt;
        return brand->name;
    };
}

/// The changed parts of a refinement, handed out of the brand service's
/// change, which runs on a pool thread (once per write attempt; the last
/// attempt's list stays).
class ChangedParts {
public:
    // Replaces the list instead of appending, so a repeated write attempt does not report its
    // parts twice.
    void set(QStringList parts)
    {
        std::lock_guard guard(m_lock);
        m_parts = std::move(parts);
    }
    // Returns a copy made under the lock; a reference would let the caller read the list while
    // set() replaces it on another thread.
    QStringList get() const
    {
        std::lock_guard guard(m_lock);
        return m_parts;
    }

private:
    // Mutable so that the const get() can lock it.
    mutable std::mutex m_lock;
    QStringList m_parts;
};

// Nominative form for the answer to the call: 1 gives "Ein Entwurf", 3 gives "3 Entwürfe".
QString countOfDrafts(qsizetype count)
{
    return count == 1 ? QStringLiteral("Ein Entwurf") : QString::number(count) + QStringLiteral(" Entwürfe");
}

// One draft needs a sentence of its own because the object is in the accusative ("einen Entwurf"),
// so countOfDrafts cannot be reused for it.
QString proposedNotice(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("Claude hat einen Entwurf in den Eingang gelegt.");
    return QStringLiteral("Claude hat ") + QString::number(count) + QStringLiteral(" Entwürfe in den Eingang gelegt.");
}

} // namespace detail_AutomationBrands

using namespace detail_AutomationBrands;

// ---- the group -------------------------------------------------------------------

const QStringList& toolNames()
{
    // Built once on the first call, and the returned reference stays valid afterwards. A name
    // added here also needs its own branch in handleBrandTool: the last return there takes
    // whatever name is left as accept_draft.
    static const QStringList names{
        QStringLiteral("list_brands"),    QStringLiteral("get_brand"),    QStringLiteral("get_adventure_notes"),
        QStringLiteral("propose_drafts"), QStringLiteral("list_drafts"),  QStringLiteral("get_draft"),
        QStringLiteral("update_draft"),   QStringLiteral("accept_draft"),
    };
    return names;
}

// Adapts handleBrandTool to the group interface; the lambda only puts the parameters into the
// handler's order and holds no state.
AutomationService::GroupHandler group()
{
    return AutomationService::textGroup(
        [](AutomationService& service, AutomationModel& model, const AutomationService::CallContext& context) {
            return handleBrandTool(context, service, model);
        });
}

// An empty optional means that the name belongs to another group, which differs from a failure.
// Known tools give either a text or a failed future, and exceptions thrown while dispatching do
// not leave this method.
QFuture<std::optional<QString>> handleBrandTool(const AutomationService::CallContext& context,
                                                AutomationService& service, AutomationModel& model)
{
    using Result = std::optional<QString>;
    const QString& name = context.name;
    // Checked before the arguments are read, so a call meant for another group cannot fail here
    // because of its arguments.
    if (!toolNames().contains(name))
        return QtFuture::makeReadyFuture(Result());
    // Wraps the text of a future in the optional result. Launch::Sync needs no further thread; if
    // the future failed, the lambda is skipped and the exception passes on to the result.
    const auto later = [](QFuture<QString> text) {
        return text.then(QtFuture::Launch::Sync, [](const QString& answer) { return Result(answer); });
    };
    const auto now = [](const QString& answer) { return QtFuture::makeReadyFuture(Result(answer)); };
    const QString& tag = context.answerTag;
    try {
        // Lives only until this method returns. Handlers that finish later must therefore take
        // what they need from it before they return, as listDrafts does with its flag.
        const AutomationArguments arguments(context.arguments);
        if (name == QLatin1String("list_brands"))
            return later(listBrands(service, model, tag));
        if (name == QLatin1String("get_brand"))
            return now(getBrand(arguments, model, tag));
        if (name == QLatin1String("get_adventure_notes"))
            return now(getAdventureNotes(arguments, model, tag));
        if (name == QLatin1String("propose_drafts"))
            return later(proposeDrafts(arguments, service, model, tag));
        if (name == QLatin1String("list_drafts"))
            return later(listDrafts(arguments, service, model, tag));
        if (name == QLatin1String("get_draft"))
            return now(getDraft(arguments, model, tag));
        if (name == QLatin1String("update_draft"))
            return later(updateDraft(arguments, service, model, tag));
        return later(acceptDraftRequest(arguments, service, model, tag));
    } catch (...) {
        // Catches what the immediate handlers throw, and also listBrands, listDrafts and
        // acceptDraftRequest, which have no catch of their own. proposeDrafts and updateDraft turn
        // their exceptions into failed futures themselves.
        return failedWith<Result>(std::current_exception());
    }
}

// ---- look-ups --------------------------------------------------------------------

BrandProfile resolveBrand(const AutomationArguments& arguments, AutomationModel& model)
{
    // A missing and an empty reference give the same error; a reference that matches nothing gets
    // another one that points to list_brands. The brand is returned by value, so the caller works
    // on a copy.
    const std::optional<QString> reference = arguments.string(QStringLiteral("brand"));
    if (!reference || reference->isEmpty())
        throw TeamUIError(QStringLiteral("Es fehlt brand (Name oder ID)."));
    if (std::optional<BrandProfile> brand = model.brands().brandMatching(*reference))
        return *brand;
    throw TeamUIError(QStringLiteral("Keine Marke „") + *reference
                      + QStringLiteral("“. list_brands zeigt Namen und IDs."));
}

// Follows the same steps as resolveBrand for drafts. The result is a snapshot: updateDraft and
// acceptDraft pass on only its id, so that the service works on the draft it has stored by then.
ContentDraft resolveDraft(const AutomationArguments& arguments, AutomationModel& model)
{
    const std::optional<QString> reference = arguments.string(QStringLiteral("draft"));
    if (!reference || reference->isEmpty())
        throw TeamUIError(QStringLiteral("Es fehlt draft (Titel oder ID)."));
    if (std::optional<ContentDraft> draft = model.brands().draftMatching(*reference))
        return *draft;
    throw TeamUIError(QStringLiteral("Kein Entwurf „") + *reference
                      + QStringLiteral("“. list_drafts zeigt Titel und IDs."));
}

// ---- reading ---------------------------------------------------------------------

QFuture<QString> listBrands(AutomationService& service, AutomationModel& model, const QString& tag)
{
    // Shared by the continuation, which fulfils it, and by this method, which hands out its future
    // before the reload has finished.
    auto promise = startedPromise<QString>();
    // The service can be destroyed while the reload runs, so the continuation must not hold the
    // plain reference.
    QPointer<AutomationService> weak(&service);
    // A read failure keeps the lists and only sets the service's message.
    continueWith(&service, model.brands().reload(), promise, [promise, weak, tag](const QFuture<void>&) {
        // Two cases end in the same error: the service is gone, or it exists but has no model any
        // more. The model is asked for again here because the reference passed in may be out of
        // date by now.
        AutomationModel* current = weak ? weak->model() : nullptr;
        if (!current)
            throw TeamUIError(notReady());
        fulfil(promise, brandList(*current, weak->now(), tag));
    });
    return promise->future();
}

// Runs after the reload in listBrands, so it reads the refreshed brands.
QString brandList(AutomationModel& model, const QDateTime& now, const QString& tag)
{
    BrandService& brands = model.brands();
    const QList<BrandProfile> active = brands.activeBrands();
    // This sentence is the program's own text and so goes out without a foreign-text block.
    if (active.isEmpty())
        return QStringLiteral("Noch keine Marke. Marken legt der Nutzer in der App an (Aufträge › Marken).");
    // The report needs the assignments the brand service's model holds.
    const QStringList report = brands.model() ? kelvast::tasks::Rhythm::report(
                                   active, model.assignments().board().assignments(), now, kelvast::Calendar::system())
                                              : QStringList();
    // The report was made once for the active brands together; brandLine picks the sentence for
    // its brand out of it.
    QStringList lines;
    for (const BrandProfile& brand : active)
        lines << brandLine(brand, report);
    return MCPForeignText::block(lines.join(QLatin1Char('\n')), QStringLiteral("Marken"), std::nullopt, userOrigin(),
                                 tag);
}

// Joins the known facts of a brand into one line and leaves out missing ones, so no empty
// separators appear. A brand "Nord" with the pillars "Wandern" and "Kochen" but no accounts,
// rhythm or report sentence gives "Nord · Säulen: Wandern, Kochen · ID …".
QString brandLine(const BrandProfile& brand, const QStringList& report)
{
    QStringList pieces{brand.name};
    QStringList accounts;
    // Platforms without a handle are skipped.
    for (const kelvast::tasks::Platform platform : brand.platforms())
        if (const std::optional<QString> handle = brand.handle(platform))
            accounts << kelvast::tasks::label(platform) + QStringLiteral(" @") + *handle;
    if (!accounts.isEmpty())
        pieces << accounts.join(QStringLiteral(", "));
    if (const std::optional<QString> rhythm = brand.rhythmLine())
        pieces << *rhythm;
    if (!brand.pillars.isEmpty())
        pieces << QStringLiteral("Säulen: ") + brand.pillars.join(QStringLiteral(", "));
    // The blank after the name keeps a brand from taking the sentence of a
    // brand whose name merely starts with it.
    const QString forBrand = QStringLiteral(" für ") + brand.name + QLatin1Char(' ');
    // For a brand "Nord" the search text is " für Nord ". A sentence with " für Nordlicht " does
    // not match, as "l" follows where the blank is expected. The report's wording must keep a
    // blank after the name: " für Nord." would not be found either.
    for (const QString& sentence : report)
        if (sentence.contains(forBrand)) {
            pieces << sentence;
            // One sentence per brand: the first match wins.
            break;
        }
    // The ID lets the caller name the brand in a later call even if names are alike.
    pieces << QStringLiteral("ID ") + kelvast::json::uuidText(brand.id);
    return pieces.join(QStringLiteral(" · "));
}

// Gives two blocks, the head and the knowledge, so that the longer free text stands apart under
// its own label with the brand's name.
QString getBrand(const AutomationArguments& arguments, AutomationModel& model, const QString& tag)
{
    const BrandProfile brand = resolveBrand(arguments, model);
    return MCPForeignText::block(DraftTools::brandHead(brand), QStringLiteral("Marke"), std::nullopt, userOrigin(), tag)
        + QStringLiteral("\n\n")
        + MCPForeignText::block(brand.knowledge, QStringLiteral("Markenwissen"), brand.name, userOrigin(), tag);
}

QString getAdventureNotes(const AutomationArguments& arguments, AutomationModel& model, const QString& tag)
{
    // A missing argument and an unknown ID end in the same error; without the argument the
    // quotation marks in it stay empty.
    const std::optional<QString> adventure = arguments.string(QStringLiteral("adventure"));
    const std::optional<kelvast::Trip> trip = adventure ? model.library().trip(*adventure) : std::nullopt;
    if (!trip)
        throw TeamUIError(QStringLiteral("Kein Abenteuer „") + adventure.value_or(QString())
                          + QStringLiteral("“. list_adventures zeigt alle IDs."));
    // Notes are looked up by the trip's folder, not by its title.
    QString note = model.brands().adventureNote(trip->folder);
    // The placeholder takes the place of the note inside the block, so the answer keeps the same
    // shape with or without knowledge.
    if (note.isEmpty())
        note = QStringLiteral("(Noch kein Wissen. Der Nutzer schreibt es auf der Abenteuer-Seite.)");
    // Period and counts are both optional; if neither is known, the line under the heading stays
    // empty.
    QStringList facts;
    if (const std::optional<QString> period = trip->periodText())
        facts << *period;
    if (const QString counts = trip->countsText(); !counts.isEmpty())
        facts << counts;
    return QStringLiteral("# ") + trip->title + QStringLiteral(" (") + trip->folder + QStringLiteral(")\n")
        + facts.join(QStringLiteral(" · ")) + QStringLiteral("\n\n")
        + MCPForeignText::block(note, QStringLiteral("Wissen am Abenteuer"), trip->title, userOrigin(), tag);
}

// ---- drafts ----------------------------------------------------------------------

QFuture<QString> proposeDrafts(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                               const QString& tag)
{
    // The steps up to addDrafts run before this method returns. Whatever they throw becomes a
    // failed future, and nothing has been written by then.
    try {
        BrandService& brands = model.brands();
        // 1. The key's presence decides: a "brand" that names none fails.
        std::optional<BrandProfile> brand;
        if (arguments.values().contains(QStringLiteral("brand"))) {
            brand = resolveBrand(arguments, model);
        } else {
            // Without the key the first active brand is taken. If there is none, brand stays empty
            // and the drafts are made without one.
            const QList<BrandProfile> active = brands.activeBrands();
            if (!active.isEmpty())
                brand = active.first();
        }
        // 2. The proposals; why they do not decode is not the assistant's
        // concern, the sentence says what is expected.
        QList<DraftTools::Proposal> proposals;
        if (const JSONValue* sent = arguments.values().find(QStringLiteral("drafts"))) {
            try {
                // The list is decoded as a whole before the loop starts, so one malformed entry
                // discards the other proposals too. The temporary vector lives as long as the
                // loop, which allows moving its entries out.
                for (DraftTools::Proposal& proposal : sent->decode<std::vector<DraftTools::Proposal>>())
                    proposals << std::move(proposal);
            } catch (const DecodingError&) {
                proposals.clear();
            } catch (const kelvast::JSONEncodingError&) {
                proposals.clear();
            }
        }
        // A missing key, an empty list and a list that did not decode meet here and share one
        // sentence.
        if (proposals.isEmpty())
            throw TeamUIError(
                QStringLiteral("drafts fehlt oder ist leer: eine Liste mit title und format je Entwurf."));
        // 3. What the drafts may name.
        QSet<RelativePath> knownPaths;
        for (const kelvast::LibraryFile& file : model.library().files())
            knownPaths.insert(file.path);
        QSet<QString> knownAdventures;
        // Adventures are known by their folder, the same value that getAdventureNotes uses to find
        // the note.
        for (const kelvast::Trip& trip : model.library().trips())
            knownAdventures.insert(trip.folder);
        // 4. Checked all together: one problem and nothing is stored.
        const QList<ContentDraft> drafts =
            DraftTools::drafts(proposals, brand, knownPaths, knownAdventures, kelvast::tasks::DraftOrigin::claude,
                               std::nullopt, service.now());

        // 5.–8. Stored one by one; the answer names those stored.
        auto promise = startedPromise<QString>();
        QPointer<BrandService> weak(&brands);
        // Copied because the local brand is gone when the continuation runs.
        const std::optional<QString> brandName = brand ? std::optional<QString>(brand->name) : std::nullopt;
        continueWith(&brands, brands.addDrafts(drafts), promise,
                     [promise, weak, brandName, tag](const QFuture<QList<ContentDraft>>& done) {
                         // result() throws again if storing failed as a whole. Otherwise the list
                         // may be shorter than the one sent, which is why count and text below are
                         // built from it and not from the proposals.
                         const QList<ContentDraft> added = done.result();
                         if (!weak)
                             throw TeamUIError(notReady());
                         // Nothing stored counts as a failure; the service's own message explains
                         // it if there is one.
                         if (added.isEmpty())
                             throw TeamUIError(weak->message().value_or(QStringLiteral("Kein Entwurf angelegt.")));
                         // Reached only if at least one draft was stored, so the user is not told
                         // of an empty delivery.
                         AppNotices::shared().addInfo(proposedNotice(added.size()));
                         // Two stored drafts without a brand begin the answer with "2 Entwürfe im
                         // Eingang. Der Nutzer nimmt an oder lehnt ab.", followed by the list as a
                         // block.
                         QString answer = countOfDrafts(added.size()) + QStringLiteral(" im Eingang");
                         // The name stands in the middle of a sentence of the program, so it is
                         // marked as an inline span instead of a block.
                         if (brandName)
                             answer += QStringLiteral(" für ") + MCPForeignText::inlineSpan(*brandName, tag);
                         answer += QStringLiteral(". Der Nutzer nimmt an oder lehnt ab.\n");
                         answer += MCPForeignText::block(DraftTools::list(added, brandNames(*weak)),
                                                         QStringLiteral("Entwürfe"), std::nullopt, draftsOrigin(), tag);
                         fulfil(promise, answer);
                     });
        return promise->future();
    } catch (...) {
        return failedWith<QString>(std::current_exception());
    }
}

QFuture<QString> listDrafts(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                            const QString& tag)
{
    // Read now and captured by value, since the arguments no longer exist when the reload is done.
    const bool all = arguments.flag(QStringLiteral("all"));
    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weak(&service);
    continueWith(&service, model.brands().reload(), promise, [promise, weak, all, tag](const QFuture<void>&) {
        AutomationModel* current = weak ? weak->model() : nullptr;
        if (!current)
            throw TeamUIError(notReady());
        BrandService& brands = current->brands();
        // The inbox is built from the drafts after the reload. Open drafts come first; with the
        // flag set, rejected and then accepted ones follow.
        const DraftInbox inbox(brands.drafts());
        QList<ContentDraft> shown = inbox.open;
        if (all) {
            shown << inbox.rejected;
            // Accepted drafts are picked from the service's full list by their state and keep its
            // order.
            for (const ContentDraft& draft : brands.drafts())
                if (draft.state() == DraftState::accepted)
                    shown << draft;
        }
        if (shown.isEmpty()) {
            fulfil(promise, QStringLiteral("Keine offenen Entwürfe."));
            // A promise takes one answer; without this return a second fulfil would follow with an
            // empty list.
            return;
        }
        fulfil(promise,
               MCPForeignText::block(DraftTools::list(shown, brandNames(brands)), QStringLiteral("Entwürfe"),
                                     std::nullopt, draftsOrigin(), tag));
    });
    return promise->future();
}

QString getDraft(const AutomationArguments& arguments, AutomationModel& model, const QString& tag)
{
    // The text is read from the drafts as the model holds them, without the reload that listDrafts
    // does first.
    const ContentDraft draft = resolveDraft(arguments, model);
    // Shared by the four blocks, so head, hook, text and caption name the same origin.
    const QString origin = QStringLiteral("Entwurf von ") + draft.originLabel();
    return QStringList{
        MCPForeignText::block(DraftTools::head(draft, brandNames(model.brands())), QStringLiteral("Entwurf"),
                              std::nullopt, origin, tag),
        MCPForeignText::block(draft.hook, QStringLiteral("Hook"), draft.title, origin, tag),
        MCPForeignText::block(draft.body, QStringLiteral("Text"), draft.title, origin, tag),
        MCPForeignText::block(draft.caption, QStringLiteral("Caption"), draft.title, origin, tag),
    }
        .join(QStringLiteral("\n\n"));
}

// Turns a decoding error into a sentence that names the key. "Text erwartet: hook" has its colon
// at 13, so the left part is "Text erwartet" and the key starts at 15: the result is "„hook“ muss
// Text sein."
QString wrongTypeSentence(const DecodingError& error)
{
    // The detail names the key after ": " ("Text erwartet: hook").
    const QString& detail = error.detail();
    const qsizetype colon = detail.lastIndexOf(QStringLiteral(": "));
    // Without the separator no key can be named, so the error's own message is passed on.
    if (colon < 0)
        return error.message();
    const QString expected = detail.left(colon);
    const QString key = QStringLiteral("„") + detail.mid(colon + 2) + QStringLiteral("“");
    if (expected == QLatin1String("Wahrheitswert erwartet"))
        return key + QStringLiteral(" muss true oder false sein.");
    if (expected == QLatin1String("Liste erwartet"))
        return key + QStringLiteral(" muss eine Liste sein.");
    // The fallback for other expectations, "Text erwartet" among them. A further type needs its
    // own case above, or it would be described as text.
    return key + QStringLiteral(" muss Text sein.");
}

QFuture<QString> updateDraft(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                             const QString& tag)
{
    try {
        const ContentDraft draft = resolveDraft(arguments, model);
        // The whole arguments object; "draft" and other keys are ignored.
        DraftTools::Refinement refinement;
        // Only the decoding stands in this inner block, so that other errors keep their own
        // wording. The new exception is caught by the outer catch and becomes a failed future.
        try {
            refinement = JSONValue(arguments.values()).decode<DraftTools::Refinement>();
        } catch (const DecodingError& error) {
            throw TeamUIError(wrongTypeSentence(error));
        }
        // Shared ownership, because the change and the continuation both run beyond this call and
        // the one writes what the other reads.
        auto changed = std::make_shared<ChangedParts>();
        auto promise = startedPromise<QString>();
        BrandService& brands = model.brands();
        // The change works on the draft the service passes in, not on the copy resolved above, and
        // must give a correct result if it is run again for another write attempt. The refinement
        // is captured by value for that reason and stays unchanged.
        const QFuture<ContentDraft> updated = brands.updateDraft(draft.id, [changed, refinement](ContentDraft& stored) {
            changed->set(DraftTools::refine(stored, refinement));
        });
        continueWith(&service, updated, promise, [promise, changed, tag](const QFuture<ContentDraft>& done) {
            // Asked for first: if the write failed, this throws and the list of parts, which may
            // come from a failed attempt, is not reported.
            const ContentDraft stored = done.result();
            const QStringList parts = changed->get();
            const QString title = MCPForeignText::inlineSpan(stored.title, tag);
            // A refinement that changes nothing is a normal answer and no error.
            if (parts.isEmpty())
                fulfil(promise, title + QStringLiteral(": nichts zu ändern."));
            else
                fulfil(promise,
                       title + QStringLiteral(" verfeinert: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.'));
        });
        return promise->future();
    } catch (...) {
        return failedWith<QString>(std::current_exception());
    }
}

QString formatWord(AssignmentFormat format)
{
    return kelvast::tasks::label(format);
}

// Only builds the question; nothing is accepted until the action runs. By then the call is over,
// so the action holds its own copy of the draft and a QPointer that tells whether the brand
// service still exists.
AutomationService::Confirmation acceptConfirmation(const ContentDraft& draft, QPointer<BrandService> brands)
{
    // Applied to the two pieces that come from the draft, its title and its origin label. They
    // enter through foreign(), the program's fixed words through own(); new text should keep to
    // this split.
    const qsizetype limit = ConfirmationText::foreignLimit;
    AutomationService::Confirmation confirmation;
    // A new id for each question, so two requests for the same draft remain two separate
    // confirmations.
    confirmation.id = QUuid::createUuid();
    confirmation.title = ConfirmationText::Builder()
                             .own(QStringLiteral("Claude möchte den Entwurf "))
                             .foreign(draft.title, limit)
                             .own(QStringLiteral(" annehmen"))
                             .build();
    // Promises an assignment at the stage "Idee". acceptDraft has the same word fixed in its
    // answer, so a change of the stage has to be made in both places.
    confirmation.message = ConfirmationText::Builder()
                               .own(QStringLiteral("Aus dem Entwurf ("))
                               .own(formatWord(draft.format))
                               .own(QStringLiteral(", "))
                               .foreign(draft.originLabel(), limit)
                               .own(QStringLiteral(") wird ein "))
                               .own(QStringLiteral("Auftrag im Stand Idee. Du kannst ihn danach jederzeit ändern "
                                                   "oder löschen."))
                               .build();
    confirmation.confirmTitle = QStringLiteral("Annehmen");
    // Run later, in the window: its sentence is no answer to a call, so it
    // carries no answer tag.
    confirmation.action = [draft, brands]() { return acceptDraft(draft, brands, QString()); };
    return confirmation;
}

QFuture<QString> acceptDraftRequest(const AutomationArguments& arguments, AutomationService& service,
                                    AutomationModel& model, const QString& tag)
{
    // An unresolvable draft throws here, before a question is put to the user; handleBrandTool
    // turns it into a failed future.
    const ContentDraft draft = resolveDraft(arguments, model);
    QPointer<BrandService> brands(&model.brands());
    // Accepting always asks today; should the rule change, the accept runs
    // at once and its sentence is the answer.
    if (!kelvast::MCPToolPolicy::needsConfirmation(QStringLiteral("accept_draft"), arguments.values(), false))
        return acceptDraft(draft, brands, tag);
    // The call is answered at once with the text from proposeConfirmation and does not wait for
    // the user's decision.
    return QtFuture::makeReadyFuture(service.proposeConfirmation(acceptConfirmation(draft, brands), model));
}

// Reached in two ways: from the confirmation's action with an empty tag, or straight from
// acceptDraftRequest with the tag of the call.
QFuture<QString> acceptDraft(ContentDraft draft, QPointer<BrandService> brands, QString tag)
{
    // The service may have gone between question and answer. The error is returned as a failed
    // future and not thrown, since the action does not pass through the catch in handleBrandTool.
    if (!brands)
        return failedWith<QString>(
            std::make_exception_ptr(TeamUIError(QStringLiteral("Der Entwurf ist nicht mehr offen."))));
    // The sentence is built only after a successful accept; a failure skips the lambda and reaches
    // the caller through the returned future. The ID in the text is that of the new assignment,
    // not of the draft.
    return brands->accept(draft.id, QUuid::createUuid())
        .then(QtFuture::Launch::Sync, [tag](const Assignment& assignment) {
            return QStringLiteral("Angenommen: ") + MCPForeignText::inlineSpan(assignment.title, tag)
                + QStringLiteral(" ist jetzt ein Auftrag im Stand ") + QStringLiteral("Idee (")
                + assignment.formatSummary() + QStringLiteral("). ID ") + kelvast::json::uuidText(assignment.id)
                + QLatin1Char('.');
        });
}

} // namespace quorvel::AutomationBrands
