#pragma once

#include "Sources/WrappingSource.h"

namespace Korv
{

/// How the alpha that a reader delivers is to be understood.
struct AlphaInterpretation
{
    AlphaChannel mAlphaChannel = kAlphaChannel_Straight;
    OLT::MatteColor mMatteColor{};
    bool mIgnoreAlpha = false;
    bool mInvertAlpha = false;
};

/// The frame itself when it has no alpha in use, or none to change. Throws RenderRequestException when a change fails.
VideoFrameRef InterpretAlpha(VideoFrameRef inFrame, const AlphaInterpretation& inAlpha, RenderQuality inQuality);

/// What the two stages that read a video stream have in common.
class ReadingSource : public SourceStage
{
public:
    ReadingSource(const Quor::VideoSourceRef& inVideoSource, const Tavi::BinaryData& inOpaqueData,
                  const AlphaInterpretation& inAlpha, FrameRate inFrameRate)
        : mVideoSource(inVideoSource), mOpaqueData(inOpaqueData), mAlpha(inAlpha), mFrameRate(inFrameRate)
    {
    }

    void GetFrameRate(FrameRate& outRate) override
    {
        outRate = mVideoSource->IsContinuousTime() ? kFrameRate_Video1000 : mFrameRate;
    }

protected:
    static bool MayBeInterlaced(FieldType inType) { return IsInterlaced(inType) || inType == kFieldType_Any; }

    bool IsStill() const
    {
        return OLT::Require<Tavi::ISource>(mVideoSource)->GetSourceKind() == Tavi::kSourceKind_Still;
    }

    /// The stream may be played at another rate than its own: frame n of the stage is frame n of the reader.
    TickTime ToReaderTime(TickTime inTime, FrameRate inStageRate) const
    {
        const FrameRate readerRate = mVideoSource->GetFrameRate();
        if (inStageRate == readerRate || !inStageRate.HasFrames() || !readerRate.HasFrames())
            return inTime;
        return {inTime.ToFrame64(inStageRate), readerRate};
    }

    const Quor::VideoSourceRef mVideoSource;
    const Tavi::BinaryData mOpaqueData;
    const AlphaInterpretation mAlpha;
    const FrameRate mFrameRate;
};

} // namespace Korv
