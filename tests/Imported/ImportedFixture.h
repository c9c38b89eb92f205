/*
 * Provides a scripted medium and a test fixture that renders one imported segment of it. Medium
 * answers the media, stream, sequence and cutlist interfaces from a single scripted source, and
 * notes each render made through its cutlist. ImportedFixture holds the segment, request and state
 * as plain members that a test edits directly. A render then builds a new request and segment node
 * from them, so an edit takes effect at the next call. UseMedium replaces the medium and with it
 * all that was recorded, but leaves the other settings alone.
 */
#pragma once

#include "Korv/ClientMedia.h"
#include "Korv/RenderResult.h"
#include "Queue/ImportedSegment.h"
#include "Queue/SharedRenderFrameQueue.h"
#include "Support/ChainCutlist.h"
#include "Support/Pictures.h"
#include "Support/ScriptedVideoSource.h"

namespace Korv
{

using namespace Testing;

/// A medium that is its own video stream, and the sequence that its sub-requests render.
class Medium final : public OLT::Component<Medium, Quor::Deprecated::IMedia, Quor::Deprecated::IVideoStream,
                                           Quor::IStream, Quor::ISequenceVideoFormat, Tavi::IRenderableCutlistProvider>
{
public:
    explicit Medium(SourceScript inScript) : mSource(CreateScriptedSource(std::move(inScript))) {}

    std::u16string GetInstanceString() const override { return {}; }
    bool IsDraft() const override { return false; }
    Quor::OnlineState GetOnlineState() const override { return mOnlineState; }
    // Whatever stream is asked for, the medium hands out itself. The cast is needed because the
    // interface declares the method const.
    OLT::UnknownRef GetStream(const Guid&) const override { return const_cast<Medium*>(this)->GetSelf(); }
    bool IsImportPending() const override { return false; }
    Tavi::BinaryData GetPrivateData() const override { return {}; }
    std::uint64_t GetStreamGroup() const override { return 0; }
    TickTime GetStartTimecodeOffset() const override { return {}; }
    void SetUrgent(bool) override {}

    FrameRate GetFrameRate() const override
    {
        // A medium with pulldown reports the film rate, not the video rate at which its source
        // delivers frames.
        return GetRemovePulldown() ? kFrameRate_Video23976 : mSource->GetFrameRate();
    }
    Rect GetBounds() const override { return mSource->GetBounds(); }
    AlphaChannel GetAlphaChannel() const override { return mSource->GetAlphaChannel(); }
    bool GetIgnoreAlpha() const override { return false; }
    bool GetInvertAlpha() const override { return false; }
    OLT::MatteColor GetMatteColor() const override { return {}; }
    // Follows the script alone; the segment has its own mRemovePulldown, which tests set
    // separately.
    bool GetRemovePulldown() const override { return HasPulldown(); }
    bool HasPulldown() const override { return mSource->HasPulldown(); }
    PixelAspectRatio GetPixelAspectRatio() const override { return mSource->GetPixelAspectRatio(); }
    FieldType GetFieldType() const override { return mSource->GetFieldType(); }
    Tavi::BinaryData GetOpaqueData() const override { return {}; }
    ColorProfile GetColorProfile() const override { return {}; }
    bool IsStill() const override { return mSource->IsStillImage(); }
    bool SuppressesFieldInterpolation() const override { return mSuppressesFields; }

    FrameRate GetNativeFrameRate() const override { return GetFrameRate(); }
    Tavi::SourceRef GetStreamSource() const override { return mSource; }
    Quor::MediaRef GetSourceObject() const override { return nullptr; }
    TickTime GetDuration() const override { return mSource->GetDuration(); }

    Tavi::CutlistRef GetCutlist(const ImmutableString&, bool) override { return mCutlist; }
    Tavi::CutlistRef GetCutlistWithPreviews(const ImmutableString&, bool) override { return nullptr; }
    Tavi::CutlistRef GetCutlistWithFinalPreviews(const ImmutableString&, bool) override { return nullptr; }

    // Must stay declared before mCutlist, whose initializer reads it both directly and through
    // GetFieldType and GetPixelAspectRatio.
    const ScriptedSourceRef mSource;
    Quor::OnlineState mOnlineState = Quor::kOnlineState_Online;
    // Belongs to this medium, so a test has to set it again after each UseMedium.
    bool mSuppressesFields = false;
    // The field number of each render made through mCutlist, in order. It stays empty when a frame
    // is taken from the source without a sub-request.
    std::vector<FieldNumber> mSubRenders;

private:
    // The callback holds a bare pointer to this medium, so the cutlist must not be rendered once
    // the medium is gone. Being declared last, it is also released before the members it relies
    // on.
    const Tavi::CutlistRef mCutlist =
        MakeChainCutlist(TimeMixSource(ScaleAndPARCorrectSource(CreateRenderableSource(
                             mSource, {}, kAlphaChannel_Straight, {}, false, false, mSource->GetFrameRate(),
                             GetFieldType(), GetPixelAspectRatio(), {}))),
                         kTime_Max, [this](const auto& inParams) { mSubRenders.push_back(inParams.mFieldNumber); });
};

/// One imported segment of numbered frames at 25 a second, and a request to render it with. Times are in frames.
class ImportedFixture : public testing::Test
{
protected:
    ImportedFixture() { UseMedium({}); }

    // Fractions are meaningful: 3.5 is the time of the second field of frame 3.
    static TickTime At(double inFrames) { return TickTime(1, kFrameRate_Video25) * inFrames; }

    // The source's records and the sub-renders start out empty for the new medium. Pointers or
    // references into the former one should not be kept across this call.
    void UseMedium(SourceScript inScript)
    {
        mMedium = OLT::Create<Medium>(std::move(inScript));
        mNode.mMedia = mMedium;
    }

    RenderFrameRequest MakeRequest() const { return RenderFrameRequest(mRequest); }

    // The time and speed stay in mState afterwards, while the range in it is left as the test set
    // it.
    VideoFrameRef RenderAt(TickTime inTime, double inSpeed = 1)
    {
        mState.time = inTime;
        mState.speed = inSpeed;
        // The node is built from a copy of the settings, so later edits to mNode do not reach a
        // render already made.
        return MakeRequest().RenderImportedVideoSegment(std::make_shared<ImportedVideoSegmentNode>(mNode), mState,
                                                        mFormat, mFlags);
    }

    VideoFrameRef Render(double inFrames, double inSpeed = 1) { return RenderAt(At(inFrames), inSpeed); }
    // Each call renders anew, which matters to tests that count reads or sub-renders.
    std::string Numbers(double inFrames, double inSpeed = 1) { return ReadNumbers(Render(inFrames, inSpeed)); }

    // Turns a failed render into its result code, or kResultOK if it succeeded. Only
    // RenderRequestException is caught; anything else goes on to the test.
    Result RenderFailure(double inFrames, double inSpeed = 1)
    {
        try
        {
            Render(inFrames, inSpeed);
            return kResultOK;
        }
        catch (const RenderRequestException& exception)
        {
            return exception.GetResult();
        }
    }

    const RenderFrameQueueRef mQueue = RenderFrameQueue::Create();
    OLT::InterfaceRef<Medium> mMedium;
    // The media info is a small red bitmap that UseMedium leaves alone; only mMedia follows the
    // medium under test.
    ImportedVideoSegmentNode::Settings mNode{.mMediaInfo = CreateBitmapMedia(MakeFrame(2, 2, kRed), nullptr, 0, {})};
    // Source and output are the same size with square pixels, so nothing is scaled until a test
    // changes mOutputRect.
    RenderRequestSettings mRequest{.mFrameRate = kFrameRate_Video25,
                                   .mSourceRect = Rect::OfSize(16, 12),
                                   .mSourcePixelAspectRatio = kPixelAspectRatio_Square,
                                   .mRenderQuality = kRenderQuality_High,
                                   .mOutputRect = Rect::OfSize(16, 12),
                                   .mOutputPixelAspectRatio = kPixelAspectRatio_Square,
                                   .mRequestedFormats = {kPixelFormat_BGRA_4444_8u}};
    // The range ends after 100 frames, and a test that needs a later start sets rangeStart itself.
    ImportedSegmentRenderState mState{.rangeEnd = At(100)};
    // Passed to the render apart from the request, so changing it does not change
    // mRequestedFormats.
    PixelFormat mFormat = kPixelFormat_BGRA_4444_8u;
    ImportedSegmentFlags mFlags;
};

} // namespace Korv
