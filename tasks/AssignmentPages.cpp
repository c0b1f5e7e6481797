// The pages of an assignment: the built-in briefing and caption pages and
// the stored ones, found by kind and title, written and removed.

#include "tasks/Assignment.h"

#include "core/Unicode.h"

namespace kelvast::tasks {

namespace detail_assignment_pages {

/// The index of the first page of the kind whose title matches: any page of
/// the kind without a title (absent or blank), else equal titles ignoring
/// case. -1 when none matches.
qsizetype matchingPage(const QList<AssignmentPage>& pages, PageKind kind, const std::optional<QString>& title)
{
    const QString wanted = title ? unicode::trimmedSpaces(*title) : QString();
    const QString folded = wanted.isEmpty() ? QString() : unicode::caseFold(wanted);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (pages[i].kind != kind)
            continue;
        if (folded.isEmpty() || unicode::caseFold(pages[i].title) == folded)
            return i;
    }
    return -1;
}

} // namespace detail_assignment_pages

QList<AssignmentPage> Assignment::allPages() const
{
    QList<AssignmentPage> all;
    all.reserve(pages.size() + 2);
    all.append(AssignmentPage(briefingPageID, PageKind::briefing, QStringLiteral("Briefing"), briefing.notes, created));
    all.append(pages);
    if (format != AssignmentFormat::delivery)
        all.append(AssignmentPage(captionPageID, PageKind::caption, QStringLiteral("Caption"), caption, created));
    return all;
}

QString Assignment::pageText() const
{
    QStringList pieces;
    for (const AssignmentPage& shown : allPages())
        pieces << shown.title + u'\n' + shown.body;
    return pieces.join(u'\n');
}

std::optional<AssignmentPage> Assignment::page(PageKind kind, const std::optional<QString>& title) const
{
    const QList<AssignmentPage> all = allPages();
    const qsizetype index = detail_assignment_pages::matchingPage(all, kind, title);
    if (index < 0)
        return std::nullopt;
    return all[index];
}

std::optional<AssignmentPage> Assignment::page(const QUuid& id) const
{
    for (const AssignmentPage& shown : allPages())
        if (shown.id == id)
            return shown;
    return std::nullopt;
}

AssignmentPage Assignment::writePage(PageKind kind, const std::optional<QString>& title, const QString& text,
                                     bool append, const QString& by, const QDateTime& at)
{
    QString* target = nullptr;
    qsizetype stored = -1;
    if (kind == PageKind::caption) {
        target = &caption;
    } else if (kind == PageKind::briefing) {
        target = &briefing.notes;
    } else {
        stored = detail_assignment_pages::matchingPage(pages, kind, title);
        if (stored >= 0)
            target = &pages[stored].body;
    }
    if (target) {
        *target = append && !target->isEmpty() ? *target + QStringLiteral("\n\n") + text : text;
        if (stored >= 0)
            pages[stored].updated = at;
    } else {
        pages.append(AssignmentPage(QUuid::createUuid(), kind, title, text, at));
    }
    const std::optional<AssignmentPage> written = page(kind, title);
    const QString shownTitle = written ? written->title : label(kind);
    log(QStringLiteral("Seite „") + shownTitle + QStringLiteral("“ ")
            + (append ? QStringLiteral("ergänzt") : QStringLiteral("geschrieben")),
        by, at);
    return written ? *written : AssignmentPage(QUuid::createUuid(), kind, title, text, at);
}

void Assignment::setPageText(const QUuid& id, const QString& text, const QDateTime& at)
{
    if (id == briefingPageID) {
        briefing.notes = text;
        return;
    }
    if (id == captionPageID) {
        caption = text;
        return;
    }
    for (AssignmentPage& stored : pages) {
        if (stored.id == id) {
            stored.body = text;
            stored.updated = at;
            return;
        }
    }
}

void Assignment::removePage(QUuid id)
{
    pages.removeIf([&id](const AssignmentPage& stored) { return stored.id == id; });
}

} // namespace kelvast::tasks
