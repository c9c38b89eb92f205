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

/// A test with the library started. It stays started from the first such test to the end of the process: once shut
/// down, the library's queue stays shut, and the tests that follow in a binary run whole would find it closed.
class LibraryTest : public testing::Test
{
protected:
    LibraryTest();
    ~LibraryTest() override;

    /// Fails at once, saying how to run the test, once an earlier test of the process has shut the library down.
    void SetUp() override;

    /// The last balanced shutdown, after which the library's queue stays shut for the rest of the process: a test
    /// that calls it needs a process of its own, as CTest gives every test.
    static void ShutDownForGood();

    /// Runs a test that shuts the library down for good in a process of its own, as a death test runs, so that the
    /// tests after it still find the library started. What fails there is written out there, and fails the test here.
    static void InOwnProcess(const std::function<void()>& inTest);
};

} // namespace Testing
