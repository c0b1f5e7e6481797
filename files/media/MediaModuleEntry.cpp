// The media module's one exported symbol: the table of entry points that
// the readers of files/ call through (files/MediaModule.h). Every entry
// catches what the code behind it throws, so no exception leaves the module.

#include "files/MediaModule.h"

#include "files/MediaLibraries.h"
#include "files/PhotoDecoder.h"

#include <type_traits>
#include <utility>

namespace kelvast::media {

namespace detail_mediamoduleentry {

// Declared without a body, so anything but a pointer to a plain or static member function fails to
// compile.
template <auto function> struct Guarded;

// Takes the result and argument types from the function pointer itself, so call has the same
// parameters as the function it wraps and fits the table's entry.
template <typename Result, typename... Arguments, Result (*function)(Arguments...)> struct Guarded<function> {
    static Result call(Arguments... arguments) noexcept
    {
        try {
            return function(std::forward<Arguments>(arguments)...);
        } catch (...) {
            // After an exception the caller gets an empty value, such as a null QImage, an absent
            // optional or false, the same as an ordinary failure in many readers. A void function
            // just returns.
            if constexpr (!std::is_void_v<Result>)
                return Result{};
        }
    }
};

QImage decodePhoto(const QString& path, int maxPixel, bool previews)
{
    return previews ? PhotoDecoder::thumbnail(path, maxPixel) : PhotoDecoder::fromFullImage(path, maxPixel);
}

} // namespace detail_mediamoduleentry

} // namespace kelvast::media

extern "C" __attribute__((visibility("default"))) const kelvast::media::EntryPoints* kelvast_media_entry_points()
{
    using namespace kelvast;
    using kelvast::media::detail_mediamoduleentry::Guarded;
    // A static table, so the returned pointer stays valid while the module is loaded. Designated
    // initializers must follow the order in which EntryPoints declares its members.
    static const media::EntryPoints table{
        .prepare = &Guarded<&prepareMediaLibraries>::call,
        .measurePixels = &Guarded<&PixelSizeReader::measure>::call,
        .decodePhoto = &Guarded<&media::detail_mediamoduleentry::decodePhoto>::call,
        .isHeif = &Guarded<&PhotoDecoder::isHeif>::call,
        .videoDuration = &Guarded<&VideoFrameSampler::duration>::call,
        .videoFrames = &Guarded<&VideoFrameSampler::frames>::call,
        .videoSize = &Guarded<&VideoFrameSampler::size>::call,
        .readMetadata = &Guarded<&MediaMetadataReader::readFile>::call,
        .photoCaptureFacts = &Guarded<&PhotoCaptureFacts::read>::call,
        .videoCaptureFacts = &Guarded<&VideoCaptureFacts::read>::call,
        .examineEditSignals = &Guarded<&EditSignalReader::examine>::call,
        .photoTags = &Guarded<&PhotoTags::read>::call,
    };
    return &table;
}
