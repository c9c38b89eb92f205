#pragma once

#include "Graph/NodeInterfaces.h"
#include "Support/Pictures.h"
#include "Support/ScriptedVideoSource.h"
#include "host/DrawnMedia.h"
#include "host/Sequence.h"

/// Building small sequences with the back end, and looking at their frames.
namespace Testing
{

/// The size of a ScriptedVideoSource.
inline constexpr Host::VideoFormat kSmallFormat{16, 12};

constexpr TickTime Frames(std::int64_t inCount)
{
    return kSmallFormat.Frames(inCount);
}

/// Frame n shows the number n: see ReadNumbers.
Host::MediaRef NumberedMedia(const SourceScript& inScript = {}, const Host::MediaSettings& inSettings = {});
Host::MediaRef ColorMedia(Color inColor, const Host::VideoFormat& inFormat = kSmallFormat);

/// A still with straight alpha.
Host::MediaRef PaintedMedia(const Painter& inPainter, const Host::VideoFormat& inFormat = kSmallFormat);

/// A sequence with each clip on a track of its own, the first at the bottom.
Host::SequenceRef Stack(const std::vector<Host::Clip>& inClips, const Host::VideoFormat& inFormat = kSmallFormat);

/// A render of the whole frame at its own size, in BGRA 8-bit at high quality, that leaves nothing in the cache. It is
/// filled field by field, as a host does, and what it does not name keeps its default.
Korv::CutlistRenderParams ParamsFor(const Quor::VideoFormatRef& inSequence, std::int64_t inFrame);

/// Through the cutlist and its producers, without the queue. Null when the render fails.
Tavi::VideoFrameRef RenderWith(const Korv::CutlistRenderParams& inParams);
Tavi::VideoFrameRef RenderAt(const Quor::VideoFormatRef& inSequence, std::int64_t inFrame);
Guid HashWith(const Korv::CutlistRenderParams& inParams);
Korv::PrefetchList PrefetchWith(const Korv::CutlistRenderParams& inParams);
Guid HashAt(const Quor::VideoFormatRef& inSequence, std::int64_t inFrame);

/// The numbers in the first frames, with spaces between them.
std::string PlayNumbers(const Quor::VideoFormatRef& inSequence, std::int64_t inFrameCount);

/// The root of the graph at that frame; null in a gap.
Tavi::NodeRef NodeAt(const Quor::VideoFormatRef& inSequence, std::int64_t inFrame);

/// A test with the library started.
class LibraryTest : public testing::Test
{
protected:
    LibraryTest();
    ~LibraryTest() override;
};

} // namespace Testing
