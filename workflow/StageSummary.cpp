/*
 * Works out which stages of an adventure are finished and turns that into trail marks. The summary
 * is built from file counts and posts first; the trail then reads only its done set, plus the
 * single-copy count passed in.
 */
#include "workflow/StageSummary.h"

#include <algorithm>

namespace kelvast {

StageSummary StageSummary::of(qint64 files, std::optional<qint64> securedFiles, qint64 ratedFiles,
                              const QList<Post>& posts)
{
    StageSummary summary;
    summary.files = files;
    summary.ratedFiles = ratedFiles;
    if (securedFiles && *securedFiles >= files)
        summary.done.insert(WorkflowStage::secure);
    // The emptiness test is needed because all_of is true for an empty list; otherwise an
    // adventure without posts would finish select, handoff and publish at once.
    const bool allHaveItems =
        !posts.isEmpty() && std::all_of(posts.begin(), posts.end(), [](const Post& p) { return p.hasItems; });
    if (allHaveItems) {
        summary.done.insert(WorkflowStage::select);
        if (std::all_of(posts.begin(), posts.end(), [](const Post& p) { return p.handedOver; }))
            summary.done.insert(WorkflowStage::handoff);
        if (std::all_of(posts.begin(), posts.end(), [](const Post& p) { return p.posted; }))
            summary.done.insert(WorkflowStage::publish);
    }
    // Stays in force only when the loop finds no open stage.
    summary.current = WorkflowStage::publish;
    for (const WorkflowStage stage : allWorkflowStages) {
        if (!summary.done.contains(stage)) {
            summary.current = stage;
            break;
        }
    }
    return summary;
}

Trail StageSummary::trail(std::optional<qint64> singleCopies, const ModeProfile& profile) const
{
    Trail result;
    result.summit = profile.words.summit;
    for (const WorkflowStage stage : workflowStages(profile)) {
        Trail::MarkState state = Trail::MarkState::open;
        // Done is tested first, so single copies change the mark only while secure is open; an
        // unknown count leaves it open.
        if (done.contains(stage))
            state = Trail::MarkState::done;
        else if (stage == WorkflowStage::secure && singleCopies && *singleCopies >= 1)
            state = Trail::MarkState::single;
        result.marks.append({label(stage, profile), state});
    }
    return result;
}

Trail StageSummary::trail(std::optional<qint64> singleCopies) const
{
    return trail(singleCopies, profile(UsageMode::solo));
}

size_t qHash(const StageSummary::Post& post, size_t seed) noexcept
{
    return qHashMulti(seed, post.hasItems, post.handedOver, post.posted);
}

size_t qHash(const StageSummary& summary, size_t seed) noexcept
{
    // The set iterates in sorted order, so equal sets hash alike however they were filled.
    seed = qHashRange(summary.done.begin(), summary.done.end(), seed);
    return qHashMulti(seed, summary.current, summary.files, summary.ratedFiles);
}

} // namespace kelvast
