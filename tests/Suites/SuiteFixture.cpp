/*
 * Builds what the suite tests share: a small edit with known content, a title source that paints
 * its frame number, and helpers that fetch segments, nodes, operators and clip IDs through the
 * suites. The helpers work on the sequence last given to UseSequence and build on each other, from
 * timeline to segments to node to operator. A suite call that fails inside them becomes an
 * exception, so a test stops there instead of going on with an invalid ID.
 */
#include "SuiteFixture.h"

namespace Testing
{
namespace
{

void Check(WqResult inResult)
{
    if (inResult != kSuiteResult_Success)
        throw std::runtime_error("A suite gave " + std::to_string(inResult));
}

// Works only by filling a frame that the caller supplies: GetVideoFrame fails, while
// FillVideoFrame and DrawRollCrawlFrame both end in the same painting code.
class TitleSource final
    : public OLT::Component<TitleSource, Quor::Deprecated::IVideoSource, Tavi::ISource, Quor::IHostRollCrawl>
{
public:
    explicit TitleSource(PixelFormatList inFormats) : mFormats(std::move(inFormats)) {}

    TickTime GetDuration() const override { return kTime_OneSecond; }
    Tavi::SourceKind GetSourceKind() const override { return Tavi::kSourceKind_Moving; }
    FrameRate GetFrameRate() const override { return kFrameRate_Video25; }
    Rect GetBounds() const override { return kSmallRect; }
    std::uint32_t GetFrameSizeCount(PixelFormat) const override { return 0; }
    PixelAspectRatio GetPixelAspectRatio() const override { return kPixelAspectRatio_Square; }
    FieldType GetFieldType() const override { return kFieldType_Progressive; }
    AlphaChannel GetAlphaChannel() const override { return kAlphaChannel_None; }
    // Replaces the caller's list rather than adding to it.
    void GetPixelFormats(PixelFormatList& ioFormats) const override { ioFormats = mFormats; }
    Guid GetFrameID(const Quor::SourceFrameRequest&) const override { return {}; }
    Guid GetModificationID() const override { return {}; }
    bool AcceptsStreamData(const Tavi::BinaryData&) const override { return false; }
    Result GetFormatDescription(TickTime, Quor::SourceFrameFormat&, const Tavi::BinaryData&) const override
    {
        return 0;
    }
    Result GetVideoFrame(const Quor::SourceFrameRequest&, Quor::ReadMode, VideoFrameRef&) override
    {
        return kResultFail;
    }

    Result FillVideoFrame(const Quor::SourceFillRequest& inRequest, const VideoFrameRef& inFrame) override
    {
        // The time becomes a frame number at 25 frames a second, so 0.4 seconds paints 10. The
        // private data can be empty because the drawing ignores it.
        return DrawRollCrawlFrame({}, inFrame, inRequest.mTime.ToFrame32(GetFrameRate()));
    }

    bool IsRollCrawl() const override { return true; }

    Result QueryRollCrawlInfo(const Tavi::BinaryData& inPrivateData, Quor::RollCrawlInfo& outInfo) const override
    {
        // Bit i of the first byte becomes flag i: a byte of 5 sets flags 0 and 2 and clears the
        // others. The data must hold at least one byte, which CreateTitleMedia provides.
        for (std::size_t i = 0; i < outInfo.mFlags.size(); ++i)
            outInfo.mFlags[i] = *inPrivateData.data() >> i & 1;
        // The five values differ, so a test can tell if two of them are swapped.
        outInfo.mValues = {1, 2, 3, 4, 5};
        return kResultOK;
    }

    Result DrawRollCrawlFrame(const Tavi::BinaryData&, const VideoFrameRef& inFrame,
                              std::uint32_t inValue) const override
    {
        // Numbers wrap at 1024, so 1030 is painted as 6.
        PaintNumber(inFrame, kField_Both, inValue % 1024);
        return kResultOK;
    }

private:
    const PixelFormatList mFormats;
};

} // namespace

Host::SequenceRef MakeStandardEdit()
{
    const Host::SequenceRef sequence = Host::Sequence::Create(kSmallFormat);
    const Host::TrackID track = sequence->AddTrack();
    // With the in point at 5, timeline frame n shows media frame n + 5; tests that read 7 at frame
    // 2 depend on this.
    sequence->AddClip(
        track, {.mMedia = NumberedMedia({.mPassesThrough = true}), .mDuration = Frames(10), .mInPoint = Frames(5)});
    sequence->AddClip(track,
                      {.mMedia = ColorMedia(Grey(60)),
                       .mStart = Frames(10),
                       .mDuration = Frames(10),
                       .mInPoint = Frames(2),
                       .mEffects = {Host::ColorEffect({.mBrightness = Host::Ramp(Frames(2), 0.f, Frames(12), 50.f)})},
                       .mTransitionIn = Host::Transition{Frames(4)}});
    // Starts at 22 while the clip before ends at 20, which leaves frames 20 and 21 empty; the
    // still then covers frames 22 to 25.
    sequence->AddClip(track, {.mMedia = ColorMedia(kHalfRed), .mStart = Frames(22), .mDuration = Frames(4)});
    return sequence;
}

Host::MediaRef CreateTitleMedia(std::uint8_t inFlags, PixelFormatList inFormats)
{
    return Host::CreateMedia(OLT::Create<TitleSource>(std::move(inFormats)), {.mPrivateData = {&inFlags, 1}});
}

void NodeAnswer::Receive(ZpixHandle inFrame, void* ioAnswer, WqResult inStatus)
{
    // The answer may be destroyed as soon as it has its value.
    std::promise promise = std::move(static_cast<NodeAnswer*>(ioAnswer)->mPromise);
    // An answer can be used once: its promise has been moved out, so a second call would throw
    // std::future_error.
    promise.set_value({inStatus, TakeFrame(inFrame)});
}

// The instance is made from the sequence, so both are replaced together; otherwise tests would ask
// one edit and check another.
void SuiteFixture::UseSequence(const Host::SequenceRef& inSequence)
{
    mSequence = inSequence;
    mInstance = Host::PluginInstance::Create(inSequence);
}

WqSegmentsID SuiteFixture::AcquireSegments() const
{
    WqSegmentsID segments = 0;
    Check(mSegments.AcquireVideoSegmentsID(GetTimelineID(), &segments));
    return segments;
}

WqNodeID SuiteFixture::AcquireNode(std::int64_t inFrame) const
{
    WqNodeID node = 0;
    Check(mSegments.AcquireNodeIDAtTime(AcquireSegments(), Ticks(inFrame), &node, nullptr));
    return node;
}

WqNodeID SuiteFixture::AcquireNode(std::int64_t inFrame, const std::string& inKind) const
{
    // Follows input 0 downwards from the top node until the type matches, so "Clip" finds
    // "RenderableNodeClipImpl". The loop has no end of its own: if no node matches, it stops when
    // Check throws because the suite has no further input to give.
    for (WqNodeID node = AcquireNode(inFrame);; Check(mSegments.AcquireInputNodeID(node, 0, nullptr, &node)))
    {
        char type[kWqNodeTypeSize];
        wqPluginID hash;
        std::uint32_t flags;
        Check(mSegments.GetNodeInfo(node, type, &hash, &flags));
        if (type == "RenderableNode" + inKind + "Impl")
            return node;
    }
}

WqNodeID SuiteFixture::AcquireFirstOperator(std::int64_t inFrame) const
{
    WqNodeID effect = 0;
    Check(mSegments.AcquireOperatorNodeID(AcquireNode(inFrame, "Clip"), 0, &effect));
    return effect;
}

WqClipID SuiteFixture::RegisterClip(const Host::MediaRef& inMedia, FieldType inSequenceFieldType)
{
    const auto clip =
        CreateVideoStreamWithSequenceFieldTypeSuiteObject(Quor::VideoStreamRef(inMedia), inSequenceFieldType);
    // The entry keeps a reference to the clip beside its ID, so the clip outlives this function
    // and the ID returned still refers to a live object.
    return mRegisteredClips.emplace_back(clip, CallbackInstanceID(clip)).second.Get();
}

VideoFrameRef SuiteFixture::RenderDirectly(std::int64_t inFrame, const AcceleratedRendererRef& inAccelerated) const
{
    const RenderFrameRef renderer(new RenderFrame);
    renderer->SetOutputRect(kSmallRect, kPixelAspectRatio_Square);
    // With no cache flags set, the frame is meant to be rendered for this call, apart from what
    // the suites have cached.
    renderer->SetCacheFlags(kCacheFlags_None);
    renderer->SetAcceleratedRenderer(inAccelerated);
    VideoFrameRef frame;
    renderer->RenderVideoSegments(Frames(inFrame), kFrameRate_Video25, mSequence, kBGRA, true, kRenderPriorityNormal, 0,
                                  frame, nullptr);
    return frame;
}

} // namespace Testing
