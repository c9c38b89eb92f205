#pragma once

#include "Quor/VideoSource.h"
#include "host/VideoFormat.h"

#include <functional>

namespace Host
{

/// The frames that a reader has.
struct FrameSet
{
    static constexpr std::int64_t kStill = 0;

    VideoFormat mFormat{};
    std::int64_t mFrameCount = kStill;
    AlphaChannel mAlpha = kAlphaChannel_None;
    PulldownCadence mCadence = kPulldownCadence_None;
    PixelFormat mPixelFormat = kPixelFormat_BGRA_4444_8u; ///< kPixelFormat_Any when it decodes into whatever is asked.

    /// The reader can also make frames this many times smaller along both sides, rounded up, as the library would
    /// scale them. They are offered for progressive frames without pulldown only: a smaller frame mixes the fields.
    std::vector<std::int32_t> mReductions{};
};

/// Makes the frame with that number, in the given format, at one of the sizes that the set offers. Called on several
/// threads at once.
using FrameReader = std::function<Result(std::int64_t inFrame, PixelFormat inFormat, const Rect& inBounds,
                                         Tavi::VideoFrameRef& outFrame)>;

/// A video source that reads through the frame cache. A time before the first frame or after the last reads that frame.
Quor::VideoSourceRef CreateFrameSource(const FrameSet& inFrames, FrameReader inReader);

/// For other readers: a frame's key in the cache, and a copying read made of the handing-over one.
Guid MakeFrameID(const Guid& inModificationID, std::int64_t inFrame, PixelFormat inFormat, const Rect& inBounds);
Result FillByHandingOver(Quor::Deprecated::IVideoSource& inSource, const Quor::SourceFillRequest& inRequest,
                         const Tavi::VideoFrameRef& inDestination);

} // namespace Host
