#include "Quorvel/Thumbnails/ThumbnailCache.h"

#include "core/MediaKind.h"
#include "core/QuickXorHash.h"
#include "files/PhotoDecoder.h"
#include "files/Posix.h"
#include "files/VideoFrameSampler.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iterator>
#include <mutex>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

namespace detail_thumbnailcache {
int wholeSide(double side)
{
    if (!std::isfinite(side) || side <= 0)
        return ThumbnailCache::smallestSide;
    return int(std::min(side, 4096.0));
}

qint64 costOf(const QImage& image)
{
    return qint64(image.width()) * image.height() * 4;
}

/// Hands `result` to `done` on the cache's thread, unless its context is gone.
void answerLater(QObject* cache, QPointer<QObject> guard, ThumbnailCache::Result done, std::optional<QImage> result)
{
    QMetaObject::invokeMethod(
        cache,
        [guard, done = std::move(done), result = std::move(result)] {
            if (guard && done)
                done(result);
        },
        Qt::QueuedConnection);
}
} // namespace detail_thumbnailcache

using detail_thumbnailcache::costOf;
using detail_thumbnailcache::wholeSide;

const QList<int>& ThumbnailCache::previewLadder()
{
    static const QList<int> ladder = {800, 700, 540, 360, 220};
    return ladder;
}

QString ThumbnailCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/Brevlin/thumbnails");
}

ThumbnailCache& ThumbnailCache::shared()
{
    static ThumbnailCache* instance = [] {
        auto* cache = new ThumbnailCache(defaultFolder());
        cache->pruneInBackground();
        return cache;
    }();
    return *instance;
}

/// The stamps of one state of the library, answered from its shared file
/// list itself: the table holds no text of its own, only the files' places
/// in that list ordered by path, made once by the first pool job that asks
/// (or the one `updateStamps` starts). Where a path is listed twice, the
/// later file answers.
class ThumbnailCache::StampTable {
public:
    StampTable(const QList<kelvast::LibraryFile>& files, const QString& root)
        : m_files(files), m_base(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))
    {}

    std::optional<QString> stamp(const QString& path) const
    {
        std::call_once(m_built, [this] { build(); });
        if (!path.startsWith(m_base))
            return std::nullopt;
        const QStringView relative = QStringView(path).mid(m_base.size());
        // The last of the equal paths: the stable order keeps them as listed.
        const auto after = std::upper_bound(m_order.cbegin(), m_order.cend(), relative,
                                            [this](QStringView wanted, std::uint32_t index) {
                                                return wanted < QStringView(m_files.at(index).path.string());
                                            });
        if (after == m_order.cbegin())
            return std::nullopt;
        const kelvast::LibraryFile& file = m_files.at(*std::prev(after));
        if (QStringView(file.path.string()) != relative)
            return std::nullopt;
        return stampOf(file.size, file.modified);
    }

private:
    void build() const
    {
        m_order.resize(std::size_t(m_files.size()));
        std::iota(m_order.begin(), m_order.end(), std::uint32_t(0));
        std::stable_sort(m_order.begin(), m_order.end(), [this](std::uint32_t a, std::uint32_t b) {
            return m_files.at(a).path.string() < m_files.at(b).path.string();
        });
    }

    const QList<kelvast::LibraryFile> m_files;
    const QString m_base;
    mutable std::once_flag m_built;
    mutable std::vector<std::uint32_t> m_order;
};

/// The cache's jobs, run in the order they were posted by a fixed set of
/// threads that wait for them. A pool makes a thread when a job finds none
/// waiting, on the thread that hands the job over, which for the cache is
/// the GUI thread; while the machine is busy that took over 100 ms. Here the
/// first thread makes all the others as the queue is created, and posting a
/// job only appends it and wakes one of them.
class ThumbnailCache::WorkQueue {
public:
    explicit WorkQueue(int threads)
    {
        m_threads.setMaxThreadCount(threads);
        m_threads.start([this, threads] {
            for (int i = 1; i < threads; ++i)
                m_threads.start([this] { drain(); });
            drain();
        });
    }

    /// Runs every job posted so far, then ends the threads.
    ~WorkQueue()
    {
        {
            std::unique_lock lock(m_mutex);
            m_idle.wait(lock, [this] { return m_jobs.empty() && m_busy == 0; });
            m_stopping = true;
        }
        m_wake.notify_all();
        m_threads.waitForDone();
    }

    void post(std::function<void()> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    void waitForIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_jobs.empty() && m_busy == 0; });
    }

    int running() const
    {
        const std::lock_guard lock(m_mutex);
        return m_running;
    }

private:
    void drain()
    {
        std::unique_lock lock(m_mutex);
        ++m_running;
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            ++m_busy;
            lock.unlock();
            job();
            // What the job holds is let go here, before it counts as done.
            job = nullptr;
            lock.lock();
            --m_busy;
            if (m_jobs.empty() && m_busy == 0)
                m_idle.notify_all();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    int m_busy = 0;
    int m_running = 0;
    bool m_stopping = false;
    QThreadPool m_threads;
};

ThumbnailCache::ThumbnailCache(const QString& folder, Limits limits, QObject* parent)
    : QObject(parent), m_folder(folder), m_limits(limits),
      m_work(std::make_unique<WorkQueue>(std::max(1, QThread::idealThreadCount())))
{
    m_cache.setMaxCost(limits.memoryCost);
    m_large.setMaxCost(4);
    m_viewer.setMaxCost(4);
}

ThumbnailCache::~ThumbnailCache()
{
    // The jobs still queued run first; they read the cache's counters.
    m_work.reset();
}

void ThumbnailCache::waitForIdle()
{
    m_work->waitForIdle();
}

int ThumbnailCache::runningThreads() const
{
    return m_work->running();
}

QString ThumbnailCache::memoryKey(const QString& path, double side)
{
    return path + QLatin1Char('#') + QString::number(wholeSide(side));
}

QString ThumbnailCache::stampOf(qint64 size, const std::optional<QDateTime>& modified)
{
    const qint64 seconds =
        modified && modified->isValid() ? qint64(std::floor(double(modified->toMSecsSinceEpoch()) / 1000.0)) : 0;
    return QString::number(size) + QLatin1Char('-') + QString::number(seconds);
}

std::optional<QString> ThumbnailCache::readStamp(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return stampOf(info.size(), info.lastModified());
}

QString ThumbnailCache::diskKey(const QString& path, const QString& stamp, double side)
{
    return path + QLatin1Char('#') + stamp + QLatin1Char('#') + QString::number(wholeSide(side));
}

QString ThumbnailCache::diskFile(const QString& key) const
{
    return m_folder + QLatin1Char('/') + kelvast::QuickXorHash::hash(key.toUtf8()).hex() + QStringLiteral(".jpg");
}

std::optional<QImage> ThumbnailCache::loadFromDisk(const QString& file)
{
    // The largest picture the cache writes (8192 pixels a side) stays well below this.
    constexpr qint64 maximumFileBytes = qint64(256) << 20;
    // A whole JPEG ends with its end-of-image marker; a file cut short (the
    // cache is written without flushes) is rendered again instead of shown
    // with its lower part grey.
    QByteArray bytes;
    if (kelvast::posix::readRegularFile(QFile::encodeName(file).toStdString(), maximumFileBytes, bytes,
                                        kelvast::posix::LastLink::refuse)
            != 0
        || !bytes.endsWith(QByteArrayLiteral("\xFF\xD9")))
        return std::nullopt;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Point size is half the pixel size.
    image.setDevicePixelRatio(2);
    touch(file);
    return image;
}

void ThumbnailCache::touch(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (info.lastModified().secsTo(now) <= touchAfterSeconds)
        return;
    QFile f(file);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(now, QFileDevice::FileModificationTime);
}

std::optional<QImage> ThumbnailCache::render(const QString& path, double side)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    const int pixels = wholeSide(side) * 2;
    const auto kind = kelvast::mediakind::fromFileExtension(info.suffix());
    QImage image;
    if (kind == kelvast::MediaKind::video) {
        const auto length = kelvast::VideoFrameSampler::duration(path);
        const double at = length ? std::min(1.0, *length / 2) : 0.0;
        const auto frames = kelvast::VideoFrameSampler::frames(path, {at}, pixels);
        if (!frames.isEmpty())
            image = frames.first().image;
    } else {
        image = kelvast::PhotoDecoder::thumbnail(path, pixels);
    }
    if (image.isNull())
        return std::nullopt;
    if (image.width() > pixels || image.height() > pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(2);
    return image;
}

bool ThumbnailCache::writeJPEG(const QImage& image, const QString& file)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(int(std::lround(jpegQuality * 100)));
    QImage plain = image;
    plain.setDevicePixelRatio(1);
    if (!writer.write(plain.convertToFormat(QImage::Format_RGB32)))
        return false;
    // The program's own file, private and replaced by a rename: a reader never
    // sees half a file. Nothing is flushed: a thumbnail is made again from its
    // recording, and one the disk had not finished when the computer went
    // down is noticed by its missing end (`loadFromDisk`).
    const std::string native = QFile::encodeName(QFileInfo(file).absoluteFilePath()).toStdString();
    std::vector<std::string> made;
    if (kelvast::posix::makeFoldersUnflushed(kelvast::posix::parentOf(native), 0700, made) != 0)
        return false;
    return kelvast::posix::replaceCacheFile(native, bytes.constData(), size_t(bytes.size()), 0600) == 0;
}

bool ThumbnailCache::inMemory(const QString& path, double side) const
{
    return m_cache.contains(memoryKey(path, side));
}

void ThumbnailCache::image(const QString& path, double side, QObject* context, Result done)
{
    const int whole = wholeSide(side);
    const QString key = memoryKey(path, whole);
    if (const QImage* hit = m_cache.object(key)) {
        done(*hit);
        return;
    }
    if (whole < smallestSide) {
        if (const QImage* hit = m_cache.object(memoryKey(path, smallestSide))) {
            done(*hit);
            return;
        }
    }
    auto& waiting = m_waiting[key];
    waiting.append({QPointer<QObject>(context), std::move(done)});
    if (waiting.size() > 1)
        return; // joins the request that is running
    run(path, whole, false);
}

void ThumbnailCache::run(const QString& path, int side, bool fellBack)
{
    const QString key = memoryKey(path, side);
    const QString folder = m_folder;
    m_work->post([this, path, side, key, table = m_stamps, folder, fellBack] {
        const std::optional<QString> known = table ? table->stamp(path) : std::nullopt;
        const std::optional<QString> stamp = known ? known : readStamp(path);
        if (!stamp) {
            QMetaObject::invokeMethod(
                this, [this, key, path, side] { finish(key, std::nullopt, true, path, side); }, Qt::QueuedConnection);
            return;
        }
        const QString file = folder + QLatin1Char('/')
            + kelvast::QuickXorHash::hash(diskKey(path, *stamp, side).toUtf8()).hex() + QStringLiteral(".jpg");
        if (QFileInfo::exists(file)) {
            m_diskLoads.fetch_add(1);
            if (auto fromDisk = loadFromDisk(file)) {
                QMetaObject::invokeMethod(
                    this, [this, key, path, side, img = *fromDisk] { finish(key, img, true, path, side); },
                    Qt::QueuedConnection);
                return;
            }
        }
        m_renders.fetch_add(1);
        auto rendered = render(path, side);
        // The result goes out first; the JPEG is written after it.
        QMetaObject::invokeMethod(
            this, [this, key, path, side, rendered, fellBack] { finish(key, rendered, fellBack, path, side); },
            Qt::QueuedConnection);
        if (rendered)
            writeJPEG(*rendered, file);
    });
}

void ThumbnailCache::finish(const QString& key, std::optional<QImage> image, bool fellBack, const QString& path,
                            int side)
{
    if (image) {
        m_cache.insert(key, new QImage(*image), std::max<qint64>(1, costOf(*image)));
        deliver(key, image);
        return;
    }
    if (!fellBack && side < smallestSide) {
        // A small request whose own rendering failed: the whole procedure
        // at 220, and its picture answers the waiting requests too.
        const QString larger = memoryKey(path, smallestSide);
        auto callers = m_waiting.take(key);
        auto& waiting = m_waiting[larger];
        const bool running = !waiting.isEmpty();
        waiting.append(callers);
        if (const QImage* hit = m_cache.object(larger)) {
            deliver(larger, *hit);
            return;
        }
        if (!running)
            run(path, smallestSide, true);
        return;
    }
    deliver(key, std::nullopt);
}

void ThumbnailCache::deliver(const QString& key, const std::optional<QImage>& image)
{
    const auto callers = m_waiting.take(key);
    for (const auto& [context, done] : callers)
        if (context && done)
            done(image);
}

void ThumbnailCache::preview(const QString& path, QObject* context, Result done)
{
    if (const QImage* hit = m_cache.object(memoryKey(path, largeSide))) {
        done(*hit);
        return;
    }
    QHash<int, QImage> inMemory;
    for (int s : previewLadder())
        if (const QImage* hit = m_cache.object(memoryKey(path, s)))
            inMemory.insert(s, *hit);
    QPointer<QObject> guard(context);
    m_work->post([this, path, table = m_stamps, inMemory, guard, done = std::move(done)] {
        std::optional<QImage> result;
        const std::optional<QString> known = table ? table->stamp(path) : std::nullopt;
        std::optional<QString> stamp = known ? known : readStamp(path);
        if (stamp) {
            for (int s : previewLadder()) {
                if (s != largeSide && inMemory.contains(s)) {
                    result = inMemory.value(s);
                    break;
                }
                if (auto fromDisk = loadFromDisk(diskFile(diskKey(path, *stamp, s)))) {
                    result = fromDisk;
                    break;
                }
            }
        }
        detail_thumbnailcache::answerLater(this, guard, done, result);
    });
}

void ThumbnailCache::largePreview(const QString& path, QObject* context, Result done)
{
    renderKept(m_large, QStringLiteral("large|") + path, path, context, std::move(done));
}

void ThumbnailCache::viewerImage(const QString& path, QObject* context, Result done)
{
    renderKept(m_viewer, QStringLiteral("viewer|") + path, path, context, std::move(done));
}

void ThumbnailCache::fullImage(const QString& path, QObject* context, Result done)
{
    QPointer<QObject> guard(context);
    m_work->post([this, path, guard, done = std::move(done)] {
        QImage image = kelvast::PhotoDecoder::fromFullImage(path, fullSide);
        std::optional<QImage> result = image.isNull() ? std::nullopt : std::optional(std::move(image));
        detail_thumbnailcache::answerLater(this, guard, done, result);
    });
}

void ThumbnailCache::renderKept(QCache<QString, QImage>& kept, const QString& key, const QString& path,
                                QObject* context, Result done)
{
    if (const QImage* hit = kept.object(path)) {
        done(*hit);
        return;
    }
    auto& waiting = m_waiting[key];
    waiting.append({QPointer<QObject>(context), std::move(done)});
    if (waiting.size() > 1)
        return;
    m_work->post([this, &kept, key, path] {
        m_renders.fetch_add(1);
        auto rendered = render(path, largeSide);
        QMetaObject::invokeMethod(
            this,
            [this, &kept, key, path, rendered] {
                if (rendered)
                    kept.insert(path, new QImage(*rendered), 1);
                deliver(key, rendered);
            },
            Qt::QueuedConnection);
    });
}

void ThumbnailCache::updateStamps(const QList<kelvast::LibraryFile>& files, const QString& root)
{
    // The GUI thread only swaps the tables: the new one is built on the
    // pool, and the old one is let go there too.
    auto table = std::make_shared<const StampTable>(files, root);
    std::shared_ptr<const StampTable> old = std::exchange(m_stamps, table);
    m_work->post([table = std::move(table), old = std::move(old)]() mutable {
        old.reset();
        table->stamp(QString());
    });
}

std::optional<QString> ThumbnailCache::knownStamp(const QString& path) const
{
    return m_stamps ? m_stamps->stamp(path) : std::nullopt;
}

qint64 ThumbnailCache::prune(const QString& folder, qint64 above, qint64 downTo)
{
    struct Entry {
        QString path;
        qint64 size;
        QDateTime modified;
    };
    QDir dir(folder);
    if (!dir.exists())
        return 0;
    QList<Entry> entries;
    qint64 total = 0;
    const auto infos = dir.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : infos) {
        const QDateTime modified =
            info.lastModified().isValid() ? info.lastModified() : QDateTime::fromSecsSinceEpoch(0);
        entries.append({info.absoluteFilePath(), info.size(), modified});
        total += info.size();
    }
    if (total <= above)
        return total;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.modified < b.modified; });
    for (const Entry& entry : entries) {
        if (total <= downTo)
            break;
        if (QFile::remove(entry.path))
            total -= entry.size;
    }
    return total;
}

void ThumbnailCache::pruneInBackground()
{
    const QString folder = m_folder;
    const Limits limits = m_limits;
    m_work->post([folder, limits] { prune(folder, limits.pruneAbove, limits.pruneDownTo); });
}

} // namespace quorvel
