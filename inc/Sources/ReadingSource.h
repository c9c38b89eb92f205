#pragma once

#include "Sources/AlphaInterpretation.h"
#include "Sources/WrappingSource.h"

namespace Korv
{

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
