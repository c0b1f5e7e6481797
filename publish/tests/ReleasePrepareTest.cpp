// Preparing a release with real exported JPEGs in a temporary folder and the
// application's content hash: the refusals in their order, the job body and
// its pictures, the user tags spread over a panorama, and the job id.

#include "PostFixtures.h"

#include "publish/InstagramRules.h"
#include "publish/Release.h"

#include "files/FileFingerprinter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <variant>

namespace kelvast::publish {

namespace detail_releasepreparetest {

namespace posts = test::posts;

using tasks::Assignment;
using tasks::AssignmentFormat;
using tasks::ExportRef;
using tasks::PostItem;
using tasks::PostJobState;
using tasks::PostLayoutKind;
using tasks::PostPage;
using tasks::PostUserTag;

/// The content hash the application passes: the QuickXorHash digest, read
/// keeping the cache.
QString applicationHash(const QString& path)
{
    return FileFingerprinter::cachedFingerprint(path).digest;
}

QImage pictureOf(int width, int height, const QColor& tone)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, tone);
    gradient.setColorAt(1, tone.darker(250));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return image;
}

QSize jpegSize(const QByteArray& jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    return reader.size();
}

PostUserTag tagAt(const QString& name, double x, double y)
{
    PostUserTag tag;
    tag.username = name; // as stored, not normalised
    tag.x = x;
    tag.y = y;
    return tag;
}

} // namespace detail_releasepreparetest

/// Exports in a temporary folder (below "Exporte/" in the library), each
/// planned with its content hash, and a brand connected to Instagram.
class ReleasePrepare : public ::testing::Test {
public:
    using Assignment = tasks::Assignment;
    using AssignmentFormat = tasks::AssignmentFormat;
    using ExportRef = tasks::ExportRef;
    using PostItem = tasks::PostItem;
    using PostJobState = tasks::PostJobState;
    using PostLayoutKind = tasks::PostLayoutKind;
    using PostPage = tasks::PostPage;
    using PostUserTag = tasks::PostUserTag;
    using Refusal = std::variant<ReleaseError, PostRenderError>;

    ReleasePrepare()
    {
        EXPECT_TRUE(m_dir.isValid());
        brand.setHandle(QStringLiteral("Name.Studio"), tasks::Platform::instagram);
        access.allowed = true;
        access.connections.append({brand.id, QStringLiteral("name.studio"), QStringLiteral("host-1"), std::nullopt});
    }

    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    /// Writes the picture as a JPEG and gives its reference as planned.
    ExportRef addPicture(const QString& name, int width = 800, int height = 1000,
                         const QColor& tone = QColor(200, 120, 60))
    {
        QImageWriter writer(pathOf(name), "jpeg");
        writer.setQuality(90);
        EXPECT_TRUE(writer.write(detail_releasepreparetest::pictureOf(width, height, tone)))
            << writer.errorString().toStdString();
        return ExportRef{QStringLiteral("library"), *RelativePath::make(QStringLiteral("Exporte/") + name),
                         detail_releasepreparetest::applicationHash(pathOf(name))};
    }

    /// A post of one fill page with a fresh picture "IMG_1.jpg".
    Assignment photoPost()
    {
        Assignment post(QUuid::createUuid(), QStringLiteral("Herbst am See"), AssignmentFormat::photo,
                        test::posts::testNow().addDays(-3));
        post.postAt = test::posts::testNow().addDays(1);
        post.caption = QStringLiteral("Goldener Herbst #see");
        post.postPages = {PostPage({PostItem{addPicture(QStringLiteral("IMG_1.jpg")), {}}}, PostLayoutKind::fill)};
        return post;
    }

    PreparedRelease prepare(const Assignment& post, bool isTeam = false)
    {
        return Release::prepare(post, brand, access, isTeam, test::posts::testNow(), resolve,
                                detail_releasepreparetest::applicationHash);
    }

    /// Finds an export in the folder by its file name.
    PostRenderer::Resolve resolve = [this](const ExportRef& ref) -> std::optional<QString> {
        return pathOf(ref.path.name());
    };
    tasks::BrandProfile brand{QUuid::createUuid(), QStringLiteral("Studio am See"),
                              test::posts::testNow().addDays(-30)};
    PublishAccess access;

private:
    QTemporaryDir m_dir;
};

TEST_F(ReleasePrepare, RefusesAtTheFirstFailedCheckInOrder)
{
    using namespace detail_releasepreparetest;
    struct Case {
        const char* what;
        std::function<void(Assignment&, ReleasePrepare&, bool& isTeam)> change;
        Refusal expected;
        QString sentence;
    };
    const QString changedSentence =
        QStringLiteral("„IMG_1.jpg“ wurde nach dem Planen geändert. Plan den Post neu oder nimm die Seite raus.");
    const std::vector<Case> cases = {
        {"a reel, even without time or pages, before anything else",
         [](Assignment& post, ReleasePrepare& f, bool& isTeam) {
             post.format = AssignmentFormat::reel;
             post.postAt.reset();
             post.postPages.clear();
             isTeam = true;
             f.access.connections.clear();
         },
         ReleaseError::reel(), QStringLiteral("Reels postest du selbst über Edits.")},
        {"a team post gets the rules' team sentence", [](Assignment&, ReleasePrepare&, bool& isTeam) { isTeam = true; },
         ReleaseError::problems({QStringLiteral("Team-Aufträge postet das Team über Edits.")}),
         QStringLiteral("Team-Aufträge postet das Team über Edits.")},
        {"rule problems, joined with one blank",
         [](Assignment& post, ReleasePrepare&, bool&) {
             post.postAt.reset();
             post.postPages.append(post.postPages.first());
         },
         ReleaseError::problems(
             {QStringLiteral("Kein Posttermin."), QStringLiteral("Ein Einzelbild hat genau eine Seite.")}),
         QStringLiteral("Kein Posttermin. Ein Einzelbild hat genau eine Seite.")},
        {"a brand without a connection",
         [](Assignment&, ReleasePrepare& f, bool&) { f.access.connections.first().brandID = QUuid::createUuid(); },
         ReleaseError::notConnected(), QStringLiteral("Diese Marke ist nicht mit Instagram verbunden.")},
        {"a connection but no Instagram account of the brand",
         [](Assignment&, ReleasePrepare& f, bool&) {
             f.brand.setHandle(QString(), tasks::Platform::instagram);
             f.brand.setHandle(QStringLiteral("studio.tt"), tasks::Platform::tiktok);
         },
         ReleaseError::noHandle(), QStringLiteral("Trag bei der Marke ein, unter welchem Instagram-Konto sie postet.")},
        {"another account connected, the connected one named first",
         [](Assignment&, ReleasePrepare& f, bool&) {
             f.brand.setHandle(QStringLiteral("marke_a"), tasks::Platform::instagram);
             f.access.connections.first().username = QStringLiteral("konto_b");
         },
         ReleaseError::wrongAccount(QStringLiteral("konto_b"), QStringLiteral("marke_a")),
         QStringLiteral("Verbunden ist @konto_b, die Marke postet als @marke_a.")},
        {"a picture rewritten after planning, named by its file name only",
         [](Assignment&, ReleasePrepare& f, bool&) {
             f.addPicture(QStringLiteral("IMG_1.jpg"), 800, 1000, QColor(20, 90, 200));
         },
         ReleaseError::changed(QStringLiteral("IMG_1.jpg")), changedSentence},
        {"a picture whose hash cannot be read now (a folder at its place)",
         [](Assignment&, ReleasePrepare& f, bool&) {
             f.resolve = [&f](const ExportRef&) -> std::optional<QString> { return f.pathOf(QString()); };
         },
         ReleaseError::changed(QStringLiteral("IMG_1.jpg")), changedSentence},
        {"a deleted picture",
         [](Assignment&, ReleasePrepare& f, bool&) { QFile::remove(f.pathOf(QStringLiteral("IMG_1.jpg"))); },
         PostRenderError::missing(QStringLiteral("IMG_1.jpg")), QString()},
        {"a picture that cannot be found",
         [](Assignment&, ReleasePrepare& f, bool&) {
             f.resolve = [](const ExportRef&) -> std::optional<QString> { return std::nullopt; };
         },
         PostRenderError::missing(QStringLiteral("IMG_1.jpg")), QString()},
    };
    const Assignment base = photoPost();
    const PublishAccess baseAccess = access;
    const tasks::BrandProfile baseBrand = brand;
    const PostRenderer::Resolve baseResolve = resolve;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Assignment post = base;
        access = baseAccess;
        brand = baseBrand;
        resolve = baseResolve;
        addPicture(QStringLiteral("IMG_1.jpg")); // the planned file again
        bool isTeam = false;
        c.change(post, *this, isTeam);
        try {
            prepare(post, isTeam);
            ADD_FAILURE() << "prepared";
        } catch (const ReleaseError& error) {
            ASSERT_TRUE(std::holds_alternative<ReleaseError>(c.expected)) << error.message().toStdString();
            EXPECT_EQ(error, std::get<ReleaseError>(c.expected));
            EXPECT_EQ(error.message(), c.sentence);
        } catch (const PostRenderError& error) {
            ASSERT_TRUE(std::holds_alternative<PostRenderError>(c.expected)) << error.message().toStdString();
            EXPECT_EQ(error, std::get<PostRenderError>(c.expected));
        }
    }
}

TEST_F(ReleasePrepare, OnePictureBecomesAnImageJobForTheConnectedAccount)
{
    using namespace detail_releasepreparetest;
    // The brand writes "Name.Studio", the connection reports "name.studio".
    Assignment post = photoPost();
    post.postPages.first().altText = QString(); // empty: absent
    post.postOptions = tasks::PostOptions(QStringLiteral("Bodensee"), {}, tasks::PostAspect::portrait);
    const PreparedRelease prepared = prepare(post);

    ASSERT_EQ(prepared.pages.size(), 1);
    EXPECT_EQ(jpegSize(prepared.pages.first()), QSize(1080, 1350));
    EXPECT_FALSE(prepared.jobID.isNull());
    const NewPostJob& job = prepared.job;
    EXPECT_EQ(job.id, prepared.jobID);
    EXPECT_EQ(job.assignmentId, post.id);
    EXPECT_EQ(job.brandId, brand.id);
    EXPECT_EQ(job.postAt, *post.postAt);
    EXPECT_EQ(job.kind, QStringLiteral("image"));
    EXPECT_EQ(job.caption, InstagramRules::caption(post));
    EXPECT_EQ(job.collaborators, std::nullopt);
    ASSERT_EQ(job.pages.size(), 1);
    EXPECT_EQ(job.pages.first(), (NewPostJob::Page{std::nullopt, prepared.pages.first().size(), std::nullopt}));
}

TEST_F(ReleasePrepare, PanoramaGivesThreePicturesWithItsAltTextAndItsTagsSpread)
{
    using namespace detail_releasepreparetest;
    Assignment post = photoPost();
    post.format = AssignmentFormat::carousel;
    post.postOptions = tasks::PostOptions(std::nullopt, {QStringLiteral("@Freundin.Fotos")}, tasks::PostAspect::square);
    PostPage panorama({PostItem{addPicture(QStringLiteral("Weit.jpg"), 2400, 800), {}}}, PostLayoutKind::panorama,
                      tasks::PostBackground::white, 0, 3, QStringLiteral("Der See im Nebel"));
    panorama.userTags = {tagAt(QStringLiteral("Name"), 0.5, 0.25), tagAt(QStringLiteral("ufer_2"), 1.0, 0.75)};
    PostPage fill = post.postPages.first();
    fill.userTags = {tagAt(QStringLiteral("Name"), 0.3, 0.4)};
    post.postPages = {panorama, fill};

    const PreparedRelease prepared = prepare(post);
    ASSERT_EQ(prepared.pages.size(), 4);
    for (const QByteArray& picture : prepared.pages)
        EXPECT_EQ(jpegSize(picture), QSize(1080, 1080));
    const NewPostJob& job = prepared.job;
    EXPECT_EQ(job.kind, QStringLiteral("carousel"));
    EXPECT_EQ(job.collaborators, QStringList{QStringLiteral("freundin.fotos")});
    ASSERT_EQ(job.pages.size(), 4);
    for (qsizetype i = 0; i < 4; ++i) {
        EXPECT_EQ(job.pages[i].bytes, prepared.pages[i].size());
        EXPECT_EQ(job.pages[i].altText,
                  i < 3 ? std::optional<QString>(QStringLiteral("Der See im Nebel")) : std::nullopt);
    }
    EXPECT_EQ(job.pages[0].userTags, std::nullopt);
    EXPECT_EQ(job.pages[1].userTags, (QList<PostUserTag>{tagAt(QStringLiteral("name"), 0.5, 0.25)}));
    EXPECT_EQ(job.pages[2].userTags, (QList<PostUserTag>{tagAt(QStringLiteral("ufer_2"), 1.0, 0.75)}));
    // The plain page keeps its tag as it is.
    EXPECT_EQ(job.pages[3].userTags, (QList<PostUserTag>{tagAt(QStringLiteral("Name"), 0.3, 0.4)}));
}

TEST_F(ReleasePrepare, OnlyAReleaseStandingAtUploadingKeepsItsJobID)
{
    using namespace detail_releasepreparetest;
    Assignment post = photoPost();
    const QUuid earlier = QUuid::createUuid();
    for (const PostJobState state : tasks::allPostJobStates) {
        SCOPED_TRACE(tasks::toString(state).toStdString());
        post.release = tasks::PostRelease{earlier, QStringLiteral("ich"), posts::testNow(), state, {}, {}, {}};
        const PreparedRelease prepared = prepare(post);
        if (state == PostJobState::uploading)
            EXPECT_EQ(prepared.jobID, earlier);
        else
            EXPECT_NE(prepared.jobID, earlier);
        EXPECT_FALSE(prepared.jobID.isNull());
        EXPECT_EQ(prepared.job.id, prepared.jobID);
    }
    post.release.reset();
    EXPECT_NE(prepare(post).jobID, prepare(post).jobID);
}

TEST(ReleaseTags, SpreadOverThePanoramaSlides)
{
    using namespace detail_releasepreparetest;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        qint64 span;
        double x;
        qsizetype slide;
        double slideX;
    } cases[] = {
        {3, 0.5, 1, 0.5},  {3, 1.0, 2, 1.0},     {3, -0.2, 0, -0.6}, {3, 0.0, 0, 0.0},   {2, 0.5, 1, 0.0},
        {2, 0.25, 0, 0.5}, {3, 1e300, 2, 3e300}, {3, inf, 2, inf},   {3, -inf, 0, -inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "span " << c.span << " x " << c.x);
        PostPage page = posts::pageOf(PostLayoutKind::panorama, {QStringLiteral("Weit.jpg")}, c.span);
        page.userTags = {tagAt(QStringLiteral(" @Name \n"), c.x, 0.3)};
        const QList<QList<PostUserTag>> slides = Release::distributeTags(page);
        ASSERT_EQ(slides.size(), c.span);
        for (qsizetype i = 0; i < slides.size(); ++i) {
            if (i != c.slide) {
                EXPECT_TRUE(slides[i].isEmpty());
                continue;
            }
            ASSERT_EQ(slides[i].size(), 1);
            EXPECT_EQ(slides[i].first().username, QStringLiteral("name"));
            EXPECT_DOUBLE_EQ(slides[i].first().x, c.slideX);
            EXPECT_EQ(slides[i].first().y, 0.3);
        }
    }

    // A position that is no number lands on the first slide, still no number.
    PostPage page = posts::pageOf(PostLayoutKind::panorama, {QStringLiteral("Weit.jpg")}, 3);
    page.userTags = {tagAt(QStringLiteral("a"), nan, 0.5)};
    const QList<QList<PostUserTag>> slides = Release::distributeTags(page);
    ASSERT_EQ(slides.first().size(), 1);
    EXPECT_TRUE(std::isnan(slides.first().first().x));

    // A page of one slide keeps its tags exactly, in order.
    PostPage grid = posts::pageOf(
        PostLayoutKind::grid,
        {QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg"), QStringLiteral("4.jpg")});
    grid.userTags = {tagAt(QStringLiteral(" @Name "), 0.9, 0.1), tagAt(QStringLiteral("b"), -0.2, 0.5)};
    EXPECT_EQ(Release::distributeTags(grid), (QList<QList<PostUserTag>>{grid.userTags}));
}

} // namespace kelvast::publish
