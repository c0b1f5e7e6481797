// Preparing the release of a ten-slide carousel of 24 MP JPEGs (rules,
// account, content hash of every picture, rendering, job body) beside the
// floor of that work measured in the same run: one plain read of each file
// plus the renderer's slides of each page. Target: at most 1.2 × the
// floor, which shows that no picture is read, hashed or decoded twice.
//
// Usage: bench_ReleasePrepare
#include "BenchSupport.h"
#include "CameraPicture.h"

#include "publish/PostRenderer.h"
#include "publish/Release.h"

#include "files/FileFingerprinter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace detail_releasepreparebench {

using namespace kelvast;

constexpr int pageCount = 10;

/// Reads the whole file with plain read calls; the bytes read.
qint64 plainRead(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    static char buffer[1 << 20];
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        total += n;
    }
    ::close(fd);
    return total;
}

} // namespace detail_releasepreparebench

int main(int argc, char** argv)
{
    using namespace detail_releasepreparebench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);

    // One 24 MP picture, exported ten times with a distinct tail each (a
    // decoder stops at the end mark), so every file has its own content.
    const QByteArray picture = kelvast::bench::cameraJpeg(6000, 4000);
    if (picture.isEmpty()) {
        std::fprintf(stderr, "the picture could not be made\n");
        return 1;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    tasks::Assignment post(QUuid::createUuid(), QStringLiteral("Zehn Seiten"), tasks::AssignmentFormat::carousel,
                           now.addDays(-2));
    post.postAt = now.addDays(1);
    post.caption = QStringLiteral("Ein Tag am See #see");
    QStringList paths;
    for (int i = 1; i <= pageCount; ++i) {
        const QString name = QStringLiteral("export-%1.jpg").arg(i);
        const QString path = home.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(picture + QByteArray::number(i)) < picture.size()) {
            std::fprintf(stderr, "%s could not be written\n", qPrintable(path));
            return 1;
        }
        file.close();
        paths.append(path);
        const tasks::ExportRef ref{QStringLiteral("library"), *RelativePath::make(name),
                                   kelvast::FileFingerprinter::cachedFingerprint(path).digest};
        post.postPages.append(tasks::PostPage({tasks::PostItem{ref, {}}}, tasks::PostLayoutKind::fill));
    }

    tasks::BrandProfile brand(QUuid::createUuid(), QStringLiteral("Studio"), now.addDays(-30));
    brand.setHandle(QStringLiteral("studio.see"), tasks::Platform::instagram);
    publish::PublishAccess access;
    access.allowed = true;
    access.connections.append({brand.id, QStringLiteral("studio.see"), QStringLiteral("host"), std::nullopt});
    const publish::PostRenderer::Resolve resolve = [&home](const tasks::ExportRef& ref) -> std::optional<QString> {
        return home.filePath(ref.path.name());
    };
    const publish::Release::ContentHash contentHash = [](const QString& path) {
        return kelvast::FileFingerprinter::cachedFingerprint(path).digest;
    };
    std::printf("%d pages of a 24 MP JPEG (%lld bytes each) at %s\n", pageCount, qlonglong(picture.size()),
                qPrintable(home.path()));

    const bench::Summary prepare = bench::compare(
        "prepare of a ten-slide carousel", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const publish::PreparedRelease prepared =
                    publish::Release::prepare(post, brand, access, false, now, resolve, contentHash);
                r.ok = prepared.pages.size() == pageCount && prepared.job.kind == QStringLiteral("carousel");
            });
        },
        [&] {
            return bench::measure([&](bench::Run& r) {
                for (const QString& path : paths)
                    r.ok = r.ok && plainRead(path) > picture.size();
                for (const tasks::PostPage& page : post.postPages)
                    r.ok =
                        r.ok && publish::PostRenderer::slides(page, tasks::PostAspect::portrait, resolve).size() == 1;
            });
        });

    bench::printTarget("prepare at most 1.2x one read of each file plus the slides of each page",
                       prepare.ok && prepare.ratio <= 1.2);
    return 0;
}
