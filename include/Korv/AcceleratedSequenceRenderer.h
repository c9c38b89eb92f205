#pragma once

#include "Korv/RenderFrameClient.h"
#include "WqAcceleratedRenderer.h"

#include <map>

namespace Korv
{

inline constexpr Guid kIAcceleratedSequenceRendererInterfaceID{"500ADFBF-DDD3-4A21-A750-C276A246C4F3"};

/// A stretch of a sequence that a plug-in renders.
struct AcceleratedSegment
{
    TickTime mStart{};
    TickTime mEnd{};
    AcceleratedRendererSegmentStatus mStatus = kAcceleratedSegmentStatus_None;
    PixelFormatList mPixelFormats{}; ///< In the plug-in's order.
};

/// Keyed by each segment's start.
using AcceleratedSegmentMap = std::map<TickTime, AcceleratedSegment>;

/// One frame that is asked of an accelerated renderer.
struct AcceleratedFrameRequest
{
    TickTime mTime{};
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    PixelAspectRatio mPixelAspectRatio{};
    PixelFormatList mRequestedFormats{};
    RenderQuality mRenderQuality = kRenderQuality_High;
    bool mPrefetchOnly = false;
    bool mCompositeOverBlack = false;
    bool mFullFrame = true; ///< False for one field.
};

/// Renders the accelerated segments of one sequence through one plug-in. It may be called on any thread.
class IAcceleratedSequenceRenderer : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IAcceleratedSequenceRenderer> kInterfaceID{
        kIAcceleratedSequenceRendererInterfaceID};

    /// Never changes, and lives as long as the renderer.
    virtual const AcceleratedSegmentMap& GetSegments() const = 0;

    /// After a success the client is held until it has been answered, once, on any thread. After kRenderResultFail it
    /// hears nothing. An ID that is pending already is refused with kRenderResultFail, and may be used again once its
    /// render has been answered.
    virtual Result InitiateRender(const AcceleratedFrameRequest& inRequest, const RenderFrameClientRef& inClient,
                                  std::uint64_t inClientData, std::uint32_t inRequestID) = 0;

    /// Tells the client inside the call. kRenderResultFail when no such render is pending.
    virtual Result CancelRender(std::uint32_t inRequestID) = 0;
};

using AcceleratedRendererRef = OLT::InterfaceRef<IAcceleratedSequenceRenderer>;

/// Describes the segment at a time. Between segments the status is none, the end is the start of the next segment or
/// kTime_Max, and the formats are left as they are.
KORV_API void QueryAcceleratedSequenceRendererSegmentProperties(const AcceleratedRendererRef& inRenderer,
                                                                TickTime inTime, TickTime& outEnd,
                                                                AcceleratedRendererSegmentStatus& outStatus,
                                                                PixelFormatList& outFormats);

} // namespace Korv
