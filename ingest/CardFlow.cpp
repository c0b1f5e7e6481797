/*
 * Derives from plain facts about a mounted card which step comes next and how its trail of three
 * marks looks. All functions here are pure: they read the structs passed in and keep no state, so
 * the same facts give the same answer. The count from `failedChecks` is meant for the field of
 * that name in `State`, where `next` turns it into `stuck`.
 */
#include "ingest/CardFlow.h"

#include <QSet>

namespace kelvast {

// The first matching test wins, so the order is the rule. With missing = 3 the answer is `copy`;
// once copyFailed is set, the same card goes on through checking and securing and only then ends
// at `stuck`, so files that did arrive are still taken care of.
CardFlow::Step CardFlow::next(const State& s)
{
    if (s.isReleased)
        return Step::free;
    if (s.isBusy)
        return Step::waitForCopies;
    if (s.missing > 0 && !s.copyFailed)
        return Step::copy;
    if (s.uncheckedAlreadyThere > 0)
        return Step::checkContents;
    if (!s.hasSecondPlace)
        return Step::needsSecondPlace;
    if (!s.securedOnward)
        return Step::secureOnward;
    if (s.missing > 0)
        return Step::stuck;
    if (s.heldOnCard > 0)
        return Step::stuck;
    if (s.failedChecks > 0)
        return Step::stuck;
    // Nothing is missing, held or failed here; only the release itself is outstanding.
    return Step::waitForCopies;
}

qint64 CardFlow::failedChecks(const QList<ImportCheckResult>& results, const CardSafety::Contents& contents,
                              const ImportPlan& plan)
{
    QSet<RelativePath> planned;
    for (const ImportStep& step : plan.steps)
        planned.insert(step.item.path);
    qint64 count = 0;
    for (const ImportCheckResult& r : results) {
        // A path without a check is skipped, since unchecked is not failed.
        const auto check = contents.constFind(r.item.path);
        if (check == contents.constEnd() || *check == CardSafety::ContentCheck::identical)
            continue;
        if (!planned.contains(r.item.path))
            ++count;
    }
    return count;
}

Trail CardFlow::trail(const Progress& p)
{
    QString third;
    switch (p.secondPlace) {
    case SecondPlace::none:
    case SecondPlace::backup:
        third = QStringLiteral("Backup");
        break;
    case SecondPlace::oneDrive:
        third = QStringLiteral("OneDrive");
        break;
    case SecondPlace::both:
        third = QStringLiteral("Backup · OneDrive");
        break;
    }
    using S = Trail::MarkState;
    Trail t;
    t.summit = QStringLiteral("frei");
    if (p.isReleased) {
        t.marks = {{QStringLiteral("SD-Karte"), S::done}, {QStringLiteral("Bibliothek"), S::done}, {third, S::done}};
        return t;
    }
    // The library mark stays open until the card was checked, as the counts mean nothing before
    // that.
    S library = S::open;
    if (p.isChecked)
        library = p.missing > 0 || p.heldOnCard > 0 ? S::single : (p.uncheckedAlreadyThere > 0 ? S::open : S::done);
    t.marks = {{QStringLiteral("SD-Karte"), p.isChecked ? S::done : S::open},
               {QStringLiteral("Bibliothek"), library},
               {third, S::open}};
    return t;
}

QString toString(CardFlow::Step step)
{
    switch (step) {
    case CardFlow::Step::copy:
        return QStringLiteral("copy");
    case CardFlow::Step::checkContents:
        return QStringLiteral("checkContents");
    case CardFlow::Step::secureOnward:
        return QStringLiteral("secureOnward");
    case CardFlow::Step::waitForCopies:
        return QStringLiteral("waitForCopies");
    case CardFlow::Step::needsSecondPlace:
        return QStringLiteral("needsSecondPlace");
    case CardFlow::Step::stuck:
        return QStringLiteral("stuck");
    case CardFlow::Step::free:
        return QStringLiteral("free");
    }
    return {};
}

size_t qHash(const CardFlow::State& s, size_t seed)
{
    return qHashMulti(seed, s.missing, s.uncheckedAlreadyThere, s.isBusy, s.hasSecondPlace, s.securedOnward,
                      s.isReleased, s.heldOnCard, s.copyFailed, s.failedChecks);
}

size_t qHash(const CardFlow::Progress& p, size_t seed)
{
    // Passing has_value() as well keeps an absent onlyOnce apart from a stored 0.
    return qHashMulti(seed, p.isChecked, p.missing, p.uncheckedAlreadyThere, p.onlyOnce.has_value(),
                      p.onlyOnce.value_or(0), int(p.secondPlace), p.isReleased, p.heldOnCard);
}

} // namespace kelvast
