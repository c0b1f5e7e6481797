#include "tasks/AssignmentBoard.h"

#include "core/DistantDates.h"
#include "core/GermanFormat.h"
#include "core/Unicode.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

namespace kelvast::tasks {

namespace detail_assignment_board {

/// The positions of the assignments `at(0)` … `at(count - 1)` without
/// archived ones, in board order. A title is keyed for the Finder order only
/// when its date ties with another one, and then once.
template <typename At> std::vector<qsizetype> orderOf(qsizetype count, const At& at)
{
    std::vector<qsizetype> order;
    std::vector<QDateTime> dates;
    order.reserve(size_t(count));
    dates.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const Assignment& a = at(i);
        dates.push_back(a.nextDate().value_or(distantFuture()));
        if (!a.archived)
            order.push_back(i);
    }
    // Sorting by date alone first shows which dates tie; only their titles
    // are keyed, and the full order then sorts the same indices again.
    std::vector<qsizetype> byDate = order;
    std::stable_sort(byDate.begin(), byDate.end(),
                     [&](qsizetype x, qsizetype y) { return dates[size_t(x)] < dates[size_t(y)]; });
    std::vector<std::pair<qsizetype, qsizetype>> keySpans(size_t(count), {0, -1});
    QByteArray keys;
    bool ties = false;
    for (size_t i = 0; i + 1 < byDate.size(); ++i) {
        if (dates[size_t(byDate[i])] != dates[size_t(byDate[i + 1])])
            continue;
        ties = true;
        for (const qsizetype index : {byDate[i], byDate[i + 1]}) {
            auto& span = keySpans[size_t(index)];
            if (span.second >= 0)
                continue;
            const qsizetype offset = keys.size();
            span = {offset, unicode::appendFinderOrderKey(at(index).title, keys)};
        }
    }
    if (!ties)
        return byDate;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
        const QDateTime& dx = dates[size_t(x)];
        const QDateTime& dy = dates[size_t(y)];
        if (dx != dy)
            return dx < dy;
        const QByteArrayView kx(keys.constData() + keySpans[size_t(x)].first, keySpans[size_t(x)].second);
        const QByteArrayView ky(keys.constData() + keySpans[size_t(y)].first, keySpans[size_t(y)].second);
        return unicode::compareFinderOrder(kx, at(x).title, ky, at(y).title) < 0;
    });
    return order;
}

/// The board's assignments without archived ones, in board order.
QList<Assignment> boardOrder(QList<Assignment> assignments)
{
    // The order is worked out on indices, so each kept assignment is copied
    // (or moved, when nobody else holds the list) once.
    const std::vector<qsizetype> order =
        orderOf(assignments.size(), [&](qsizetype i) -> const Assignment& { return std::as_const(assignments)[i]; });
    QList<Assignment> sorted;
    sorted.reserve(qsizetype(order.size()));
    if (assignments.isDetached()) {
        for (const qsizetype i : order)
            sorted.append(std::move(assignments[i]));
    } else {
        for (const qsizetype i : order)
            sorted.append(std::as_const(assignments)[i]);
    }
    return sorted;
}

QList<ShotRequest> shotRequestOrder(QList<ShotRequest> requests)
{
    std::stable_sort(requests.begin(), requests.end(), [](const ShotRequest& a, const ShotRequest& b) {
        if (a.created != b.created)
            return a.created < b.created;
        return unicode::compareCodePoints(a.text, b.text) < 0;
    });
    return requests;
}

} // namespace detail_assignment_board

std::vector<qsizetype> AssignmentBoard::order(const std::vector<const Assignment*>& assignments)
{
    return detail_assignment_board::orderOf(qsizetype(assignments.size()),
                                            [&](qsizetype i) -> const Assignment& { return *assignments[size_t(i)]; });
}

AssignmentBoard::AssignmentBoard(QList<Assignment> assignments, QList<ShotRequest> shotRequests, bool team)
    : m_assignments(detail_assignment_board::boardOrder(std::move(assignments))),
      m_shotRequests(detail_assignment_board::shotRequestOrder(std::move(shotRequests))), m_team(team)
{}

QList<AssignmentBoard::Column> AssignmentBoard::columns() const
{
    const QList<AssignmentStatus> statuses = availableStatuses(m_team);
    QList<Column> result;
    result.reserve(statuses.size());
    std::vector<qsizetype> sizes(size_t(statuses.size()), 0);
    for (const Assignment& a : m_assignments) {
        const qsizetype index = statuses.indexOf(a.status);
        if (index >= 0)
            ++sizes[size_t(index)];
    }
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        result.append(Column{statuses[i], {}});
        result.last().assignments.reserve(sizes[size_t(i)]);
    }
    for (const Assignment& a : m_assignments) {
        const qsizetype index = statuses.indexOf(a.status);
        if (index >= 0)
            result[index].assignments.append(a);
    }
    return result;
}

std::optional<Assignment> AssignmentBoard::assignment(const QUuid& id) const
{
    for (const Assignment& a : m_assignments)
        if (a.id == id)
            return a;
    return std::nullopt;
}

std::optional<ShotRequest> AssignmentBoard::shotRequest(const QUuid& id) const
{
    for (const ShotRequest& r : m_shotRequests)
        if (r.id == id)
            return r;
    return std::nullopt;
}

AssignmentBoard AssignmentBoard::filtered(const AssignmentFilter& filter) const
{
    AssignmentBoard board;
    board.m_team = m_team;
    board.m_shotRequests = m_shotRequests;
    // A subsequence of a board stays in board order.
    const QString search = filter.foldedSearch();
    std::vector<qsizetype> kept;
    for (qsizetype i = 0; i < m_assignments.size(); ++i)
        if (filter.matches(m_assignments[i], search))
            kept.push_back(i);
    board.m_assignments.reserve(qsizetype(kept.size()));
    for (const qsizetype i : kept)
        board.m_assignments.append(m_assignments[i]);
    return board;
}

qint64 AssignmentBoard::openCount(const AssignmentFilter::Person& person) const
{
    AssignmentFilter filter;
    filter.person = person;
    const QString search = filter.foldedSearch();
    return std::count_if(m_assignments.cbegin(), m_assignments.cend(), [&](const Assignment& a) {
        return a.status != AssignmentStatus::posted && filter.matches(a, search);
    });
}

AssignmentBoard::DropCheck AssignmentBoard::dropCheck(const QUuid& id, AssignmentStatus to) const
{
    const std::optional<Assignment> found = assignment(id);
    if (!found)
        return DropCheck::refused(QStringLiteral("Den Auftrag gibt es nicht mehr"));
    if (found->status == to)
        return DropCheck::same();
    Assignment scratch = *found;
    try {
        scratch.move(to, m_team, QString(), distantPast());
    } catch (const AssignmentError& error) {
        switch (error.errorCase()) {
        case AssignmentError::Case::invalidTransition:
            return DropCheck::refused(error.from() == AssignmentStatus::posted
                                          ? QStringLiteral("Nur zurück zu „Fertig“")
                                          : QStringLiteral("Nur aus „Fertig“"));
        case AssignmentError::Case::needsVersion:
            return DropCheck::refused(QStringLiteral("Braucht eine Version"));
        case AssignmentError::Case::needsApprovedVersion:
            return DropCheck::refused(QStringLiteral("Braucht eine abgenommene Version"));
        case AssignmentError::Case::reviewOnlyInTeam:
            return DropCheck::refused(QStringLiteral("Abnahme gibt es nur im Team"));
        default:
            return DropCheck::refused(error.errorDescription());
        }
    }
    return DropCheck::allowed();
}

Assignment AssignmentBoard::moved(const Assignment& assignment, AssignmentStatus to, const QString& by,
                                  const QDateTime& at) const
{
    Assignment copy = assignment;
    copy.move(to, m_team, by, at);
    return copy;
}

QList<ShotRequest> AssignmentBoard::openShotRequests() const
{
    QList<ShotRequest> result;
    for (const ShotRequest& r : m_shotRequests)
        if (!r.fulfilledAt)
            result.append(r);
    return result;
}

QList<Assignment> AssignmentBoard::dueThisWeek(const QDateTime& at, const Calendar& calendar) const
{
    const std::optional<DateInterval> week = GermanFormat::week(at, calendar);
    if (!week)
        return {};
    QList<Assignment> result;
    for (const Assignment& a : m_assignments)
        if (a.due && a.status < AssignmentStatus::readyToPost && *a.due >= week->start && *a.due < week->end)
            result.append(a);
    std::stable_sort(result.begin(), result.end(),
                     [](const Assignment& x, const Assignment& y) { return *x.due < *y.due; });
    return result;
}

QList<Assignment> AssignmentBoard::assignments(const RelativePath& usingPath) const
{
    QList<Assignment> result;
    for (const Assignment& a : m_assignments)
        if (a.material.contains(usingPath))
            result.append(a);
    return result;
}

qint64 AssignmentBoard::usage(const RelativePath& path) const
{
    return std::count_if(m_assignments.cbegin(), m_assignments.cend(),
                         [&](const Assignment& a) { return a.material.contains(path); });
}

QHash<RelativePath, qint64> AssignmentBoard::usageCounts() const
{
    QHash<RelativePath, qint64> counts;
    qsizetype paths = 0;
    for (const Assignment& a : m_assignments)
        paths += a.material.size();
    counts.reserve(paths);
    // An assignment counts once per path, however often it lists it. A list
    // almost never repeats a path: its paths' hashes show that at a glance,
    // and only a list with two equal hashes is looked through path by path.
    const size_t seed = QHashSeed::globalSeed();
    std::vector<size_t> hashes;
    QSet<RelativePath> seen;
    for (const Assignment& a : m_assignments) {
        const QList<RelativePath>& material = a.material;
        hashes.clear();
        for (const RelativePath& path : material)
            hashes.push_back(qHash(path, seed));
        std::sort(hashes.begin(), hashes.end());
        if (std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end()) {
            for (const RelativePath& path : material)
                ++counts[path];
            continue;
        }
        seen.clear();
        for (const RelativePath& path : material)
            if (!seen.contains(path)) {
                seen.insert(path);
                ++counts[path];
            }
    }
    return counts;
}

QList<Assignment> AssignmentBoard::assignments(const QString& adventureID) const
{
    QList<Assignment> open;
    QList<Assignment> posted;
    for (const Assignment& a : m_assignments) {
        if (a.adventureID != adventureID)
            continue;
        (a.status == AssignmentStatus::posted ? posted : open).append(a);
    }
    return open + posted;
}

QHash<RelativePath, QDateTime> AssignmentBoard::uploadNeeds() const
{
    QHash<RelativePath, QDateTime> needs;
    for (const Assignment& a : m_assignments) {
        if (a.status == AssignmentStatus::posted)
            continue;
        const QDateTime date = a.nextDate().value_or(distantFuture());
        for (const RelativePath& path : a.material) {
            auto it = needs.find(path);
            if (it == needs.end())
                needs.insert(path, date);
            else if (date < *it)
                *it = date;
        }
    }
    return needs;
}

QList<AgendaDay> AssignmentBoard::agenda(const QDateTime& from, qint64 days, const Calendar& calendar) const
{
    return AgendaDay::make(m_assignments, from, days, calendar);
}

size_t qHash(const AssignmentBoard& board, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    for (const Assignment& a : board.assignments())
        seed = combine(seed, a);
    for (const ShotRequest& r : board.shotRequests())
        seed = combine(seed, r);
    return combine(seed, int(board.team()));
}

size_t qHash(const AssignmentBoard::Column& column, size_t seed) noexcept
{
    seed = QtPrivate::QHashCombine()(seed, column.status);
    return qHashRange(column.assignments.cbegin(), column.assignments.cend(), seed);
}

size_t qHash(const AssignmentBoard::DropCheck& check, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, int(check.kind));
    return combine(seed, check.reason);
}

} // namespace kelvast::tasks
