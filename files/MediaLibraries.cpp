#include "files/MediaLibraries.h"

#include <exiv2/exiv2.hpp>

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

namespace kelvast {

void prepareMediaLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
    });
}

} // namespace kelvast
