/*
 * Works out a card's per-file figures and keeps them until one of their source lists changes. The
 * figures fall into three parts, items, checks and targets, each filled by one helper that writes
 * only its own fields of a CardFileFacts. CardFileFacts::of(lists) runs all three on a fresh
 * object, while the session variant goes through CardFileMemo, which compares lists and reruns
 * just the parts that differ. The memo reuses one facts object, so a helper must reset each
 * counter it adds to.
 */
#include "Quorvel/CardRoad/CardFileFacts.h"

#include "Quorvel/CardRoad/CardSession.h"
#include "core/GermanFormat.h"
#include "core/Saturating.h"
#include "ingest/CardFlow.h"
#include "ingest/CardReport.h"

#include <QHash>
#include <QStringList>
#include <QStringView>

#include <algorithm>

namespace quorvel {

namespace detail_cardfilefacts {

/// The destination folder of a plan step's library path.
QStringView destinationFolder(QStringView path, const QStringList& outsidePrefixes)
{
    // The prefixes end in a slash, so "2024/Rom/" matches "2024/Rom/a.jpg" but not
    // "2024/Rome/a.jpg"; the slash is cut off the result. They are tried first because an outside
    // folder need not be two levels deep. The result is a view into path, not a copy.
    for (const QString& prefix : outsidePrefixes)
        if (path.startsWith(prefix))
            return path.first(prefix.size() - 1);
    // Otherwise the first two levels are the folder: "2024/Island/Tag 1/a.jpg" is cut at its
    // second slash, index 11, to "2024/Island". A path with fewer than two slashes is returned
    // whole.
    const qsizetype first = path.indexOf(QLatin1Char('/'));
    if (first < 0)
        return path;
    const qsizetype second = path.indexOf(QLatin1Char('/'), first + 1);
    return second < 0 ? path : path.first(second);
}

/// Whether `kept` holds what `current` holds. An equal copy that no longer
/// shares its data (its owner copied and changed nothing) is taken over, so
/// the next comparison is one step again instead of a walk over every file.
template <typename T> bool keepsSame(T& kept, const T& current)
{
    // On false, kept is left as it was, and the caller has to store the new list itself.
    if (!(kept == current))
        return false;
    kept = current;
    return true;
}

void itemFigures(const QList<kelvast::CardItem>& items, CardFileFacts& facts)
{
    facts.items = items.size();
    // Sidecars count as items and bytes but not as recordings: two videos of 10 and 20 bytes and a
    // sidecar of 1 give 3 items, 2 recordings and 31 bytes.
    facts.recordings = 0;
    facts.cardBytes = 0;
    for (const kelvast::CardItem& item : items) {
        if (item.kind != kelvast::MediaKind::sidecar)
            ++facts.recordings;
        facts.cardBytes = kelvast::saturatingAdd(facts.cardBytes, item.size);
    }
}

void checkFigures(const QList<kelvast::ImportCheckResult>& results, const kelvast::CardSafety::Contents& contentChecks,
                  const QSet<kelvast::RelativePath>& copiedVerified, const kelvast::ImportPlan& plan,
                  const kelvast::CardSafety::Copies& copies, CardFileFacts& facts)
{
    // Merged first, because the calls below judge by these contents and not by contentChecks
    // alone.
    facts.contents = CardSession::mergedContents(copiedVerified, contentChecks);
    facts.uncheckedAlreadyThere = 0;
    facts.mismatches = 0;
    for (const kelvast::ImportCheckResult& result : results) {
        const auto verdict = facts.contents.constFind(result.item.path);
        if (result.isAlreadyThere() && verdict == facts.contents.cend())
            ++facts.uncheckedAlreadyThere;
        // Mismatches look at contentChecks alone, so a file known just from copiedVerified adds
        // none.
        const auto check = contentChecks.constFind(result.item.path);
        if (check != contentChecks.cend() && *check != kelvast::CardSafety::ContentCheck::identical)
            ++facts.mismatches;
    }
    // This figure also depends on the plan, which is why the memo keeps a plan for the checks as
    // well as for the targets.
    facts.failedChecks = kelvast::CardFlow::failedChecks(results, facts.contents, plan);
    facts.missing = kelvast::ImportCheck::Summary(results).missing;
    facts.notSafe = kelvast::CardSafety::verdict(results, copies, facts.contents).count;
    facts.standing = kelvast::CardSafety::standing(results, copies, facts.contents);
    facts.release = kelvast::CardSafety::releaseCheck(results, copies, facts.contents);
}

void targetFigures(const kelvast::ImportPlan& plan, const QList<kelvast::ImportPreview::Outside>& outside,
                   CardFileFacts& facts)
{
    facts.planBytes = plan.totalBytes();
    facts.targetRows = destinationRows(plan, outside);
    facts.destinationRows = facts.targetRows.size();
    facts.otherFiles = 0;
    // Without the reset, the name from an earlier plan would survive a plan that has no other
    // files.
    facts.firstOtherName.clear();
    for (const kelvast::ImportStep& step : plan.steps) {
        if (!step.item.isOther)
            continue;
        // Tested before the count goes up, so the name comes from the first such step in plan
        // order.
        if (facts.otherFiles == 0)
            facts.firstOtherName = kelvast::CardReport::visible(step.item.path.name());
        ++facts.otherFiles;
    }
}

} // namespace detail_cardfilefacts

using namespace detail_cardfilefacts;

size_t qHash(const CardTargetRow& row, size_t seed)
{
    // Hashes the same five fields the defaulted operator== compares; a new field belongs in both,
    // or equal rows could hash differently.
    return qHashMulti(seed, row.folder, row.title, row.shots, row.bytes, row.isOutside);
}

QString CardTargetRow::detail() const
{
    QStringList parts;
    // Only exactly one shot takes the singular; zero takes the plural.
    parts.append(shots == 1 ? QStringLiteral("eine Aufnahme")
                            : kelvast::GermanFormat::number(shots) + QStringLiteral(" Aufnahmen"));
    parts.append(kelvast::GermanFormat::bytes(bytes));
    if (isOutside)
        parts.append(QStringLiteral("nicht in der Reisezeit (mehr als drei Tage daneben), deshalb eigener Ordner"));
    return parts.join(QStringLiteral(" · "));
}

QList<CardTargetRow> destinationRows(const kelvast::ImportPlan& plan,
                                     const QList<kelvast::ImportPreview::Outside>& outside)
{
    QStringList prefixes;
    QSet<QString> outsideFolders;
    for (const kelvast::ImportPreview::Outside& group : outside) {
        prefixes.append(group.folder + QLatin1Char('/'));
        outsideFolders.insert(group.folder);
    }
    QList<CardTargetRow> rows;
    // Maps a folder to its row number rather than a pointer, since appending to rows can move
    // them.
    QHash<QString, qsizetype> index;
    // Consecutive steps mostly share a folder: the last one is kept at hand.
    QStringView last;
    qsizetype lastRow = -1;
    for (const kelvast::ImportStep& step : plan.steps) {
        if (step.item.kind == kelvast::MediaKind::sidecar)
            continue;
        const QStringView folder = destinationFolder(step.destination.string(), prefixes);
        // The lastRow test covers the first step: an empty folder would equal the still empty last
        // and lead to rows[-1]. For folders A, A, B, A the hash is asked at steps one, three and
        // four.
        if (lastRow < 0 || folder != last) {
            const QString key = folder.toString();
            auto found = index.constFind(key);
            if (found == index.cend()) {
                // The size is taken before the append, so it is the number the new row is about to
                // get.
                found = index.insert(key, rows.size());
                rows.append(CardTargetRow{key, {}, 0, 0, outsideFolders.contains(key)});
            }
            lastRow = *found;
            last = folder;
        }
        CardTargetRow& row = rows[lastRow];
        row.shots += 1;
        row.bytes = kelvast::saturatingAdd(row.bytes, step.item.size);
    }
    // Inside rows of 5 and 8 GB and an outside row of 20 GB come out as 8, 5, 20. The sort is
    // stable, so ties keep the order in which the plan first names them.
    std::stable_sort(rows.begin(), rows.end(), [](const CardTargetRow& a, const CardTargetRow& b) {
        if (a.isOutside != b.isOutside)
            return !a.isOutside;
        return a.bytes > b.bytes;
    });
    return rows;
}

QList<CardTargetRow> destinationRows(const CardSession& session)
{
    // Only the destination part is read; the rest of the memo is left as it is.
    return session.fileMemo().refreshTargets(session.plan(), session.outside()).targetRows;
}

CardFileFacts CardFileFacts::of(const CardFileLists& lists)
{
    CardFileFacts facts;
    itemFigures(lists.items, facts);
    checkFigures(lists.results, lists.contentChecks, lists.copiedVerified, lists.plan, lists.copies, facts);
    targetFigures(lists.plan, lists.outside, facts);
    return facts;
}

const CardFileFacts& CardFileFacts::of(const CardSession& session, const kelvast::CardSafety::Copies& copies)
{
    // The returned reference points at the memo's own figures, so a later refresh changes them;
    // copy what has to outlast it.
    CardFileLists lists;
    lists.items = session.card.items;
    lists.results = session.results();
    lists.contentChecks = session.contentChecks();
    lists.copiedVerified = session.copiedVerified();
    lists.plan = session.plan();
    lists.outside = session.outside();
    lists.copies = copies;
    return session.fileMemo().refresh(lists);
}

void CardFileMemo::take(const CardFileLists& lists, const CardFileFacts& facts)
{
    // Nothing is compared or worked out here: the facts must have been made from exactly these
    // lists. A list added to CardFileLists has to be handled here, in describes() and in
    // refresh().
    m_items = lists.items;
    m_results = lists.results;
    m_contentChecks = lists.contentChecks;
    m_copiedVerified = lists.copiedVerified;
    m_copies = lists.copies;
    m_checkedPlan = lists.plan;
    m_targetPlan = lists.plan;
    m_outside = lists.outside;
    m_facts = facts;
    m_itemsDone = m_checksDone = m_targetsDone = true;
}

bool CardFileMemo::describes(const CardFileLists& lists) const
{
    // Being const, this cannot take over equal copies as refresh() does, so lists that no longer
    // share data are walked again at each call.
    return m_itemsDone && m_checksDone && m_targetsDone && m_items == lists.items && m_results == lists.results
        && m_contentChecks == lists.contentChecks && m_copiedVerified == lists.copiedVerified
        && m_copies == lists.copies && m_checkedPlan == lists.plan && m_targetPlan == lists.plan
        && m_outside == lists.outside;
}

const CardFileFacts& CardFileMemo::refreshTargets(const kelvast::ImportPlan& plan,
                                                  const QList<kelvast::ImportPreview::Outside>& outside)
{
    // The flag matters for a new memo, whose empty lists would equal empty input and leave the
    // figures unmade. The plan is kept apart from m_checkedPlan because this can run alone: when
    // plan A becomes B here, m_checkedPlan stays A, and the next refresh() still redoes the
    // checks.
    if (!m_targetsDone || !keepsSame(m_targetPlan, plan) || !keepsSame(m_outside, outside)) {
        m_targetPlan = plan;
        m_outside = outside;
        targetFigures(m_targetPlan, m_outside, m_facts);
        m_targetsDone = true;
    }
    return m_facts;
}

const CardFileFacts& CardFileMemo::refresh(const CardFileLists& lists)
{
    if (!m_itemsDone || !keepsSame(m_items, lists.items)) {
        m_items = lists.items;
        itemFigures(m_items, m_facts);
        m_itemsDone = true;
    }
    // The chain stops at the first difference, leaving later lists uncompared, so all five are
    // stored again below.
    if (!m_checksDone || !keepsSame(m_results, lists.results) || !keepsSame(m_contentChecks, lists.contentChecks)
        || !keepsSame(m_copiedVerified, lists.copiedVerified) || !keepsSame(m_checkedPlan, lists.plan)
        || !keepsSame(m_copies, lists.copies)) {
        m_results = lists.results;
        m_contentChecks = lists.contentChecks;
        m_copiedVerified = lists.copiedVerified;
        m_checkedPlan = lists.plan;
        m_copies = lists.copies;
        checkFigures(m_results, m_contentChecks, m_copiedVerified, m_checkedPlan, m_copies, m_facts);
        m_checksDone = true;
    }
    // The targets come last and return the shared facts object, which by now is current in all
    // three parts.
    return refreshTargets(lists.plan, lists.outside);
}

} // namespace quorvel
