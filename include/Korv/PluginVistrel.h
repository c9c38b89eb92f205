#pragma once

#include "Korv/Types.h"
#include "Quor/VideoFormat.h"
#include "WqSequenceRenderSuite.h"

#include <boost/function.hpp>

namespace Korv
{

inline constexpr Guid kPluginVistrelClassID{"347D9FBB-E192-4bc5-8975-402DCE72C2CC"};

/// How one frame is to be rendered for a plug-in.
struct PluginRenderSettings
{
    PixelFormatList mFormats{};
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    PixelAspectRatio mPixelAspectRatio = kPixelAspectRatio_Square;
    RenderQuality mRenderQuality = kRenderQuality_High;
    FieldType mFieldType = kFieldType_Progressive;
    bool mRenderField = false;
    RenderQuality mAlternateRenderQuality = kRenderQuality_High;
    bool mCompositeOverBlack = false;
};

/// Renders the frames of one sequence for a plug-in, through the current accelerated renderer where that claims them.
/// The class factory makes one under kPluginVistrelClassID. Its settings and renders come from one thread at a time;
/// queued frames arrive on any. A render that fails gives -1.
class IPluginVistrel : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IPluginVistrel> kInterfaceID{Guid("FAAB11F1-70E3-45DD-8B00-0D808F001DF4")};

    /// Lets the host see each frame that the plug-in gets. It may be empty.
    using CompletionFunction = boost::function<void(VideoFrameRef inFrame, TickTime inTime)>;

    /// Comes before any render. It may be repeated when no queued frame is outstanding.
    virtual void Initialize(Quor::VideoFormatRef inSource, FrameRate inFrameRate,
                            const CompletionFunction& inCompletion, const ImmutableString& inRenderName) = 0;

    /// Without one, queued frames reach nobody.
    virtual Result SetFrameCompletionProc(PluginVistrelFrameCompletionProc inProc, void* inContext) = 0;

    /// While they are used, the two values take the place of those in each call's settings.
    virtual void SetRenderOverrides(bool inUseOverrides, bool inRenderField, RenderQuality inAlternateQuality) = 0;

    /// At first no previews are used.
    virtual void SetRenderMode(bool inUsePreviews) = 0;

    /// The segment form is not served: it fails, with a count of 1.
    virtual Result RenderVideoFrame(TickTime inTime, const PluginRenderSettings& inSettings, bool inSegmentForm,
                                    VideoFrameRef& outFrame, std::uint32_t& outStillFrameCount) = 0;

    /// A cached frame is delivered inside the call, with the request ID 0. outRequestID may be null.
    virtual Result QueueVideoFrame(TickTime inTime, std::uint64_t inClientData, std::uint32_t* outRequestID,
                                   const PluginRenderSettings& inSettings) = 0;

    /// How many frames, from that one on, show the same picture. At least 1.
    virtual Result GetStillFrameCount(TickTime inTime, std::uint32_t& outCount) = 0;

    /// With the settings that were used last.
    virtual Result PrefetchFrame(TickTime inTime) = 0;
    virtual Result PrefetchFrameWithParameters(TickTime inTime, const PluginRenderSettings& inSettings) = 0;
    virtual Result CancelAllRequests() = 0;
    virtual Result IsPrefetchComplete(TickTime inTime, bool& outIsComplete) = 0;

    /// From now on, notes whether any frame that is composited over black had a pixel that was not opaque.
    virtual void SetTestSourceAlpha() = 0;
    virtual bool HasRenderedFrame() const = 0;
    virtual bool GetSourceHasAlpha() const = 0;

    virtual FrameRate GetFrameRate() const = 0;
};

using PluginVistrelRef = OLT::InterfaceRef<IPluginVistrel>;

/// What a host registers under the callback instance ID that it gives to a plug-in instance, such as an exporter.
class IPluginRendererHost : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IPluginRendererHost> kInterfaceID{Guid("639A008D-0EFC-46F9-8609-1D5673379003")};

    /// The host keeps the renderer alive until it is handed back. Null when it has none to give.
    virtual PluginVistrelRef CreateRenderer(FrameRate inFrameRate) = 0;
    virtual void ReleaseRenderer(const PluginVistrelRef& inRenderer) = 0;
};

} // namespace Korv
