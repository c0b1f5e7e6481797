#include "tasks/WorkbenchApply.h"

#include "tasks/ContentDraft.h"
#include "tasks/MarkdownBlocks.h"

#include "team/TeamProject.h"

#include "core/Json.h"
#include "core/PlatformWords.h"
#include "core/Unicode.h"

#include <QHashFunctions>
#include <QUuid>

#include <algorithm>
#include <type_traits>
#include <variant>

namespace kelvast::tasks::WorkbenchExchange {

namespace detail_workbench_apply {

QString quoted(const QString& text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

QString onlyAssigneeSentence()
{
    return QStringLiteral("Im Team ändert das iPhone nur Aufträge, die dir zugewiesen sind.");
}

/// Keeps the phone's text beside the page `mine`, which the computer changed
/// since the phone read it, and returns the title of the page holding it.
QString keepBeside(Assignment& assignment, const AssignmentPage& mine, const QString& text, const QString& base,
                   const QString& by, const QDateTime& at)
{
    const QString prefix = mine.title + QStringLiteral(" (iPhone");
    QList<AssignmentPage>& pages = assignment.pages;
    // The phone's earlier version, which it went on editing.
    for (AssignmentPage& page : pages) {
        if (page.title.startsWith(prefix) && checksum(page.body) == base) {
            page.body = text;
            page.updated = at;
            return page.title;
        }
    }
    // The same version again.
    for (const AssignmentPage& page : pages)
        if (page.title.startsWith(prefix) && page.body == text)
            return page.title;
    const auto taken = [&pages](const QString& candidate) {
        const QString folded = unicode::caseFold(candidate);
        return std::any_of(pages.cbegin(), pages.cend(),
                           [&folded](const AssignmentPage& page) { return unicode::caseFold(page.title) == folded; });
    };
    QString title = mine.title + QStringLiteral(" (iPhone)");
    for (qint64 n = 2; taken(title); ++n)
        title = mine.title + QStringLiteral(" (iPhone ") + QString::number(n) + u')';
    const PageKind kind = isBuiltIn(mine.kind) ? PageKind::custom : mine.kind;
    pages.append(AssignmentPage(QUuid::createUuid(), kind, title, text, at));
    assignment.log(QStringLiteral("Seite ") + quoted(mine.title)
                       + QStringLiteral(" an beiden Geräten geschrieben, die iPhone-Fassung liegt als ") + quoted(title)
                       + QStringLiteral(" daneben"),
                   by, at);
    return title;
}

/// The steps of each change kind on a record the caller may throw away.
struct Applier {
    Assignment& assignment;
    bool team;
    const QString& by;
    const QString& author;
    const QDateTime& at;

    Outcome operator()(const Change::Status& change) const
    {
        if (change.to == assignment.status)
            return Outcome::unchanged();
        if (change.from && *change.from != assignment.status)
            return Outcome::stale();
        if (team && (change.to == AssignmentStatus::review || change.to == AssignmentStatus::posted))
            throw NotAllowed(quoted(label(change.to)) + QStringLiteral(" setzt im Team nur der ")
                             + PlatformWords::word(QStringLiteral("Mac")) + u'.');
        assignment.move(change.to, team, by, at);
        return Outcome::changed();
    }

    Outcome operator()(const Change::Accept&) const
    {
        if (assignment.acceptedBy() == author)
            return Outcome::unchanged();
        if (!assignment.needsAcceptance(by))
            throw NotAllowed(QStringLiteral("Annehmen geht nur bei Aufträgen, die dir zugewiesen sind."));
        assignment.accept(by, at);
        return Outcome::changed();
    }

    Outcome operator()(const Change::Page& change) const
    {
        if (!fitsPageLimit(change.text))
            throw NotAllowed(QStringLiteral("Der Text ist zu lang."));
        std::optional<AssignmentPage> target = assignment.page(change.page);
        if (!target && !isBuiltIn(change.kind))
            target = assignment.page(change.kind, change.title);
        if (!target) {
            // A briefing or caption under an id that is not its own is written
            // as a new page, but never over a text the phone has not seen,
            // and not again when it holds the text already.
            if (const auto builtIn =
                    isBuiltIn(change.kind) ? assignment.page(change.kind, std::nullopt) : std::nullopt) {
                if (builtIn->body == change.text)
                    return Outcome::unchanged();
                if (change.base && *change.base != checksum(builtIn->body))
                    return Outcome::conflict(keepBeside(assignment, *builtIn, change.text, *change.base, by, at));
            }
            assignment.writePage(change.kind, change.title, change.text, false, by, at);
            assignment.log(QStringLiteral("Seite ") + quoted(change.title) + QStringLiteral(" am iPhone angelegt"), by,
                           at);
            return Outcome::changed();
        }
        if (target->body == change.text)
            return Outcome::unchanged();
        if (change.base && *change.base != checksum(target->body))
            return Outcome::conflict(keepBeside(assignment, *target, change.text, *change.base, by, at));
        assignment.setPageText(target->id, change.text, at);
        assignment.log(QStringLiteral("Seite ") + quoted(target->title) + QStringLiteral(" am iPhone geschrieben"), by,
                       at);
        return Outcome::changed();
    }

    Outcome operator()(const Change::Task& change) const
    {
        const std::optional<AssignmentPage> page = assignment.page(change.page);
        if (!page)
            return Outcome::stale();
        const std::optional<QString> text = MarkdownBlocks::setTask(page->body, change.line, change.item, change.done);
        if (!text)
            return Outcome::stale();
        if (*text == page->body)
            return Outcome::unchanged();
        // An older tick on a page the computer changed since: the line it
        // saw may mean something else by now.
        if (change.base && *change.base != checksum(page->body) && at < page->updated)
            return Outcome::stale();
        assignment.setPageText(page->id, *text, at);
        assignment.log(quoted(change.item) + QStringLiteral(" am iPhone ")
                           + (change.done ? QStringLiteral("abgehakt") : QStringLiteral("wieder geöffnet")),
                       by, at);
        return Outcome::changed();
    }

    // Draft decisions never get here: they concern no assignment.
    Outcome operator()(const Change::AcceptDraft&) const { throw Mismatch(); }
    Outcome operator()(const Change::RejectDraft&) const { throw Mismatch(); }
};

/// The order in which the sheet takes changes: by time, then by id text.
bool earlier(const InboxChange& a, const InboxChange& b)
{
    if (a.at != b.at)
        return a.at < b.at;
    return json::uuidText(a.id) < json::uuidText(b.id);
}

void applyToEntry(const InboxChange& inbox, Sheet& sheet)
{
    const std::optional<QUuid> id = inbox.change.assignmentID();
    const auto entry = std::find_if(sheet.entries.begin(), sheet.entries.end(),
                                    [&id](const Entry& e) { return id && e.assignment.id == *id; });
    if (entry == sheet.entries.end())
        return;
    const QString author = entry->isTeam && entry->assignment.assignee ? *entry->assignment.assignee : sheet.me;
    try {
        apply(inbox.change, entry->assignment, entry->isTeam, author, inbox.at);
    } catch (const KelvastError&) {
        // Refused changes leave the entry as it was.
    }
}

} // namespace detail_workbench_apply

size_t qHash(const Outcome& outcome, size_t seed) noexcept
{
    return qHashMulti(seed, int(outcome.kind), outcome.title);
}

QString Mismatch::message() const
{
    return QStringLiteral("Die Änderung vom iPhone gehört zu einem anderen Auftrag.");
}

Outcome apply(const Change& change, Assignment& assignment, bool team, const QString& by, const QDateTime& at)
{
    using namespace detail_workbench_apply;
    const std::optional<QUuid> target = change.assignmentID();
    if (!target || *target != assignment.id)
        throw Mismatch();
    const QString author = kelvast::team::TeamMember::normalized(by);
    if (team && (!assignment.assignee || *assignment.assignee != author))
        throw NotAllowed(onlyAssigneeSentence());
    // Everything happens on a copy that replaces the record only when no
    // step threw, so a refusal halfway leaves nothing behind.
    Assignment changed = assignment;
    const Outcome outcome = std::visit(Applier{changed, team, by, author, at}, change.kind);
    assignment = std::move(changed);
    return outcome;
}

Sheet applying(const QList<InboxChange>& changes, Sheet sheet)
{
    using namespace detail_workbench_apply;
    QList<InboxChange> ordered = changes;
    std::stable_sort(ordered.begin(), ordered.end(), earlier);
    for (const InboxChange& inbox : ordered) {
        if (const auto* accepted = std::get_if<Change::AcceptDraft>(&inbox.change.kind)) {
            const auto draft = std::find_if(sheet.drafts.begin(), sheet.drafts.end(),
                                            [accepted](const ContentDraft& d) { return d.id == accepted->draft; });
            if (draft == sheet.drafts.end())
                continue;
            const ContentDraft taken = *draft;
            sheet.drafts.erase(draft);
            sheet.entries.append(Entry(taken.makeAssignment(accepted->assignment, nullptr, sheet.me, inbox.at), false));
        } else if (const auto* rejected = std::get_if<Change::RejectDraft>(&inbox.change.kind)) {
            sheet.drafts.removeIf([rejected](const ContentDraft& d) { return d.id == rejected->draft; });
        } else {
            applyToEntry(inbox, sheet);
        }
    }
    return sheet;
}

} // namespace kelvast::tasks::WorkbenchExchange
