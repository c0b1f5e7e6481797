// Taking back a change of a record field by field, so that the fields a
// change did not touch keep what others wrote meanwhile.

#include "tasks/Assignment.h"

namespace kelvast::tasks {

namespace detail_assignmenttakeback {

template <typename T> void takeBackField(T& field, const T& before, const T& after)
{
    if (before != after)
        field = before;
}

} // namespace detail_assignmenttakeback

void Assignment::takeBack(const Assignment& before, const Assignment& after)
{
    using detail_assignmenttakeback::takeBackField;
    takeBackField(title, before.title, after.title);
    takeBackField(format, before.format, after.format);
    takeBackField(length, before.length, after.length);
    takeBackField(due, before.due, after.due);
    takeBackField(postAt, before.postAt, after.postAt);
    takeBackField(assignee, before.assignee, after.assignee);
    takeBackField(status, before.status, after.status);
    takeBackField(briefing, before.briefing, after.briefing);
    takeBackField(material, before.material, after.material);
    takeBackField(adventureID, before.adventureID, after.adventureID);
    takeBackField(steps, before.steps, after.steps);
    takeBackField(m_waitsFor, before.m_waitsFor, after.m_waitsFor);
    takeBackField(versions, before.versions, after.versions);
    takeBackField(folder, before.folder, after.folder);
    takeBackField(teamPostID, before.teamPostID, after.teamPostID);
    takeBackField(templateID, before.templateID, after.templateID);
    takeBackField(created, before.created, after.created);
    takeBackField(postedAt, before.postedAt, after.postedAt);
    takeBackField(archived, before.archived, after.archived);
    takeBackField(deletedAt, before.deletedAt, after.deletedAt);
    takeBackField(projectID, before.projectID, after.projectID);
    takeBackField(activity, before.activity, after.activity);
    takeBackField(caption, before.caption, after.caption);
    takeBackField(exports, before.exports, after.exports);
    takeBackField(pages, before.pages, after.pages);
    takeBackField(m_acceptedBy, before.m_acceptedBy, after.m_acceptedBy);
    takeBackField(m_acceptedAt, before.m_acceptedAt, after.m_acceptedAt);
    takeBackField(platform, before.platform, after.platform);
    takeBackField(brandID, before.brandID, after.brandID);
    takeBackField(m_storedPillar, before.m_storedPillar, after.m_storedPillar);
    takeBackField(m_storedClient, before.m_storedClient, after.m_storedClient);
    takeBackField(postPages, before.postPages, after.postPages);
    takeBackField(postOptions, before.postOptions, after.postOptions);
    takeBackField(release, before.release, after.release);
}

} // namespace kelvast::tasks
