#include "files/MediaLibraries.h"

#include <exiv2/exiv2.hpp>

extern "C" {
#include <libavutil/log.h>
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

} // namespace detail_medialibraries

void prepareMediaLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(detail_medialibraries::lockXmpToolkit, &detail_medialibraries::xmpToolkitLock);
        Exiv2::enableBMFF(true);
    });
}

} // namespace kelvast
