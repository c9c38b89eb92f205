/*
 * Fits the input's frames to the requested size, pixel aspect ratio and field layout, and copies
 * only when something differs. MapFrameTime decides which field layout to promise, and Render
 * delivers it by reading the input frame in the way ChooseHowToRead picks. A missing input frame,
 * a failed allocation or a failed copy gives null.
 */
#include "Frames/FrameConform.h"
#include "Nilo/VideoFrameManipulators.h"
#include "Sources/WrappingSource.h"

namespace Korv
{
namespace
{

constexpr Guid kRenderableSourceScalerClassID{"910555A2-830B-457E-905B-C1974F571B48"};

// Subtracts the smaller time from the larger, so the result is never negative.
TickTime Distance(TickTime inA, TickTime inB)
{
    return inA < inB ? inB - inA : inA - inB;
}

/// Of two fields equally near, the earlier.
Field SelectNearestField(const FrameTime& inFrame, TickTime inTime)
{
    const TickTime toUpper = Distance(inFrame.mUpper, inTime);
    const TickTime toLower = Distance(inFrame.mLower, inTime);
    // With the upper field at 0, the lower at 2 and a time of 1, both are 1 away; the lower is not
    // before the time, so the upper wins as the earlier.
    return toLower < toUpper || (toLower == toUpper && inFrame.mLower < inTime) ? kField_Lower : kField_Upper;
}

/// Into a progressive frame, a field order stands for the field that is first in it.
FieldType ChooseHowToRead(const FrameTime& inInputTime, const FrameTime& inTime)
{
    if (inInputTime.IsProgressive() || !inTime.IsProgressive())
        return FrameTimeToFieldType(inInputTime);
    // A single moment is wanted from two fields, so the nearer field is read.
    const bool isUpper = SelectNearestField(inInputTime, inTime.mLower) == kField_Upper;
    return isUpper ? kFieldType_UpperFirst : kFieldType_LowerFirst;
}

/// Brings frames to the render size, aspect ratio and field layout.
class RenderableSourceScaler final : public OLT::Component<RenderableSourceScaler, WrappingSource>
{
public:
    static constexpr Guid kClassID = kRenderableSourceScalerClassID;
    using Component::Component;

    /// A reduction scales each field by itself anyway, so it can lay them out as asked at no cost.
    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams& inParams, FrameTime& outTime) override
    {
        const FrameTime mapped = MapThroughInput(inTime, inParams);
        // Without a vertical reduction the input's layout is reported unchanged. At a scale of
        // 0.5, input fields at 0 and 1 can answer a progressive request for 1 with the lower field
        // alone.
        if (!(inParams.mScaleY < 1.0) || mapped.IsProgressive())
            outTime = mapped;
        else if (!inTime.IsProgressive())
            outTime = FrameTimeToFieldType(mapped) == FrameTimeToFieldType(inTime) ? mapped : mapped.Swapped();
        else if (SelectNearestField(mapped, inTime.mLower) == kField_Upper)
            outTime = FrameTime::Progressive(mapped.mUpper);
        else
            outTime = FrameTime::Progressive(mapped.mLower);
    }

private:
    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        const FrameTime inputTime = GetInputTime(inTime, inParams);
        const VideoFrameRef frame = RenderInput(inputTime, inParams);
        if (!frame)
            return nullptr;

        CutlistRenderParams params = inParams;
        // Two fields need equally many lines, so an odd height such as 135 becomes 136. Only the
        // local copy changes; the check for a later resize below still uses the requested size.
        if (!inTime.IsProgressive() && !inputTime.IsProgressive())
            params.mHeight += params.mHeight % 2;

        const FieldType fieldType = FrameTimeToFieldType(inTime);
        const bool hasShape =
            frame->GetBounds() == params.GetOutputRect() && frame->GetPixelAspectRatio() == params.mPixelAspectRatio;
        // A progressive input has lines for either field order, so its fields never force a copy.
        const bool hasFields = inputTime.IsProgressive() || FrameTimeToFieldType(inputTime) == fieldType;
        // Below medium quality a frame of the wrong size may go on as it is, to be resized later,
        // but only if its times are already those requested.
        const bool isResizedLater = inParams.mRenderQuality < kRenderQuality_Medium && inTime == inputTime &&
                                    FrameNeedsResizeToRenderSize(frame, inParams);
        if ((hasShape && hasFields) || isResizedLater)
            return frame;

        const VideoFrameRef scaled = CreateWorkingVideoFrame(params, frame);
        if (!scaled)
            return nullptr;
        // The field type is set before the copy, which has to know how the lines of the target are
        // laid out.
        scaled->SetFieldType(fieldType);
        const Result result = Nilo::VideoFrameManipulators::CopyFrameWithFields(frame, scaled, params.mRenderQuality,
                                                                                ChooseHowToRead(inputTime, inTime));
        return Failed(result) ? nullptr : scaled;
    }
};

} // namespace

RenderableSourceRef ScaleAndPARCorrectSource(const RenderableSourceRef& inSource)
{
    return OLT::Create<RenderableSourceScaler>(inSource);
}

} // namespace Korv
