#include "files/MediaLibraries.h"

#include <QLoggingCategory>

#include <exiv2/exiv2.hpp>
#include <libraw/libraw.h>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <mutex>

namespace kelvast {

namespace detail_medialibraries {

// exiv2's XMP toolkit keeps process-wide state; it asks for this lock
// around every use, so XMP can be read from several threads at once.
std::recursive_mutex xmpToolkitLock;

void lockXmpToolkit(void* data, bool lock)
{
    auto* mutex = static_cast<std::recursive_mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

// Qt's image readers report every broken file on the console; the readers
// answer "absent" instead. Other categories keep the filter set before.
QLoggingCategory::CategoryFilter previousFilter = nullptr;

void quietImageReaders(QLoggingCategory* category)
{
    if (previousFilter)
        previousFilter(category);
    if (qstrncmp(category->categoryName(), "qt.gui.imageio", 14) == 0) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
        category->setEnabled(QtWarningMsg, false);
    }
}

void ignoreRawDataError(void*, const char*, const int)
{}

/// The most FFmpeg may allocate at once. Its demuxers allocate what a
/// container declares before they read it (a 540-byte movie whose sample
/// table declares 80 million samples took 1.9 GB and two seconds for its
/// index); the largest real need is a plane of an 8K frame at 16 bits
/// (71 MB) or the index of a track of five million frames (a day at
/// 60 fps).
constexpr size_t largestFFmpegAllocation = size_t(128) << 20;

} // namespace detail_medialibraries

void quietLibRaw(LibRaw& raw)
{
    raw.set_dataerror_handler(detail_medialibraries::ignoreRawDataError, nullptr);
}

void prepareMediaLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(detail_medialibraries::largestFFmpegAllocation);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(detail_medialibraries::lockXmpToolkit, &detail_medialibraries::xmpToolkitLock);
        Exiv2::enableBMFF(true);
        detail_medialibraries::previousFilter =
            QLoggingCategory::installFilter(detail_medialibraries::quietImageReaders);
    });
}

} // namespace kelvast
