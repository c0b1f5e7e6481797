#include "publish/Release.h"

#include "publish/InstagramRules.h"

#include "tasks/Platform.h"

#include "core/ErrorMessage.h"

#include <QFileInfo>

#include <cmath>
#include <exception>
#include <optional>

namespace kelvast::publish {

QString ReleaseError::message() const
{
    const auto text = [this](qsizetype i) { return i < m_texts.size() ? m_texts[i] : QString(); };
    switch (m_case) {
    case Case::problems:
        return m_texts.join(u' ');
    case Case::notConnected:
        return QStringLiteral("Diese Marke ist nicht mit Instagram verbunden.");
    case Case::wrongAccount:
        return QStringLiteral("Verbunden ist @") + text(0) + QStringLiteral(", die Marke postet als @") + text(1)
            + u'.';
    case Case::noHandle:
        return QStringLiteral("Trag bei der Marke ein, unter welchem Instagram-Konto sie postet.");
    case Case::changed:
        return QStringLiteral("„") + text(0)
            + QStringLiteral("“ wurde nach dem Planen geändert. Plan den Post neu oder nimm die Seite raus.");
    case Case::reel:
        return QStringLiteral("Reels postest du selbst über Edits.");
    }
    return {};
}

namespace Release {

namespace detail_Release {

/// The picture of an item, found and still the planned file; its path.
QString checkedPicture(const tasks::ExportRef& ref, const PostRenderer::Resolve& resolve,
                       const ContentHash& contentHash)
{
    const QString name = ref.path.name();
    const std::optional<QString> path = resolve ? resolve(ref) : std::nullopt;
    if (!path || !QFileInfo::exists(*path))
        throw PostRenderError::missing(name);
    QString hash;
    try {
        hash = contentHash(*path);
    } catch (...) {
        // Unreadable now: it is not the file that was planned.
        throw ReleaseError::changed(name);
    }
    if (hash != ref.contentHash)
        throw ReleaseError::changed(name);
    return *path;
}

/// The slide a tag at `x` lands on among `n`, held to 0…n−1, and the tag's
/// position relative to that slide.
std::pair<qsizetype, double> slideOf(double x, qsizetype n)
{
    const double scaled = x * double(n);
    double index = std::floor(scaled);
    // Held in floating point first: a NaN or a huge value converted to an
    // integer is undefined.
    if (std::isnan(index) || index < 0)
        index = 0;
    else if (index > double(n - 1))
        index = double(n - 1);
    return {qsizetype(index), scaled - index};
}

/// Each new value of the release goes to `save`; a failure of these saves
/// is of no further interest (the release's error already says what went
/// wrong).
void saveQuietly(const Save& save, const tasks::PostRelease& release) noexcept
{
    try {
        if (save)
            save(release);
    } catch (...) {
    }
}

/// Withdraws the job after a failure and saves what became of it.
void withdrawAndRecord(tasks::PostRelease release, const PublishClient& client, const Save& save) noexcept
{
    try {
        client.withdraw(release.jobID);
        release.state = tasks::PostJobState::withdrawn;
    } catch (const PublishError& error) {
        // Already online: the release stays as last saved.
        if (error.kind() == PublishError::Case::published)
            return;
        release.state = tasks::PostJobState::uploading;
    } catch (...) {
        release.state = tasks::PostJobState::uploading;
    }
    saveQuietly(save, release);
}

} // namespace detail_Release

QList<QList<tasks::PostUserTag>> distributeTags(const tasks::PostPage& page)
{
    const qsizetype n = qsizetype(std::max<qint64>(1, page.slideCount()));
    QList<QList<tasks::PostUserTag>> slides(n);
    for (const tasks::PostUserTag& tag : page.userTags) {
        if (n < 2) {
            slides[0].append(tag);
            continue;
        }
        const auto [index, x] = detail_Release::slideOf(tag.x, n);
        tasks::PostUserTag moved;
        moved.username = tasks::PostUserTag::normalized(tag.username);
        moved.x = x;
        moved.y = tag.y;
        slides[index].append(moved);
    }
    return slides;
}

PreparedRelease prepare(const tasks::Assignment& assignment, const tasks::BrandProfile& brand,
                        const PublishAccess& access, bool isTeam, const QDateTime& now,
                        const PostRenderer::Resolve& resolve, const ContentHash& contentHash)
{
    using namespace detail_Release;
    if (assignment.format == tasks::AssignmentFormat::reel)
        throw ReleaseError::reel();

    const InstagramRules::ImageSize imageSize = [&resolve](const tasks::ExportRef& ref) -> std::optional<PixelSize> {
        const std::optional<QString> path = resolve ? resolve(ref) : std::nullopt;
        if (!path)
            return std::nullopt;
        return PostRenderer::pixelSize(*path);
    };
    const QStringList problems = InstagramRules::problems(assignment, isTeam, now, imageSize);
    if (!problems.isEmpty() || !assignment.postAt)
        throw ReleaseError::problems(problems);

    const std::optional<PublishAccess::Connection> connection = access.connection(brand.id);
    if (!connection)
        throw ReleaseError::notConnected();
    const std::optional<QString> handle = brand.handle(tasks::Platform::instagram);
    // An empty account entry names no account either.
    if (!handle || handle->isEmpty())
        throw ReleaseError::noHandle();
    if (handle->toLower() != connection->username.toLower())
        throw ReleaseError::wrongAccount(connection->username, *handle);

    const tasks::PostAspect aspect = assignment.postAspect();
    PreparedRelease prepared;
    for (const tasks::PostPage& page : assignment.postPages) {
        for (const tasks::PostItem& item : page.items)
            checkedPicture(item.ref, resolve, contentHash);
        const QList<QByteArray> pictures = PostRenderer::slides(page, aspect, resolve);
        const QList<QList<tasks::PostUserTag>> tags = distributeTags(page);
        const bool hasAltText = page.altText && !page.altText->isEmpty();
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            prepared.pages.append(pictures[i]);
            NewPostJob::Page entry;
            if (hasAltText)
                entry.altText = page.altText;
            entry.bytes = pictures[i].size();
            if (i < tags.size() && !tags[i].isEmpty())
                entry.userTags = tags[i];
            prepared.job.pages.append(entry);
        }
    }

    const bool reuse = assignment.release && assignment.release->state == tasks::PostJobState::uploading;
    prepared.jobID = reuse ? assignment.release->jobID : QUuid::createUuid();

    NewPostJob& job = prepared.job;
    job.id = prepared.jobID;
    job.assignmentId = assignment.id;
    job.brandId = brand.id;
    job.postAt = *assignment.postAt;
    job.kind = prepared.pages.size() == 1 ? QStringLiteral("image") : QStringLiteral("carousel");
    job.caption = InstagramRules::caption(assignment);
    if (assignment.postOptions && !assignment.postOptions->collaborators().isEmpty())
        job.collaborators = assignment.postOptions->collaborators();
    return prepared;
}

void run(const PreparedRelease& prepared, const PublishClient& client, const QString& me, const QDateTime& now,
         const Save& save)
{
    using namespace detail_Release;
    tasks::PostRelease release;
    release.jobID = prepared.jobID;
    release.by = me;
    release.at = now;
    release.state = tasks::PostJobState::uploading;
    // Recorded before anything is sent: a failure here ends it untouched.
    save(release);

    try {
        const CreatedPostJob created = client.createJob(prepared.job);
        if (created.state != tasks::PostJobState::uploading) {
            release.state = created.state;
            save(release);
            return;
        }
        const qsizetype count = std::min(prepared.pages.size(), created.uploads.size());
        for (qsizetype i = 0; i < count; ++i)
            client.upload(prepared.pages[i], created.uploads[i].url);
        client.ready(prepared.jobID);
        release.state = tasks::PostJobState::ready;
        save(release);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        release.error = errorMessage(failure);
        withdrawAndRecord(release, client, save);
        std::rethrow_exception(failure);
    }
}

void giveUp(const tasks::PostRelease& release, const QString& reason, const PublishClient& client,
            const Save& save) noexcept
{
    tasks::PostRelease given = release;
    given.error = reason;
    detail_Release::withdrawAndRecord(given, client, save);
}

} // namespace Release

} // namespace kelvast::publish
