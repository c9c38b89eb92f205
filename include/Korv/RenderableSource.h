#pragma once

#include "Korv/CutlistRenderParams.h"
#include "Korv/RenderableNodePrefetch.h"
#include "OLT/ParamColor.h"
#include "Quor/VideoSource.h"
#include "Tavi/TimeTransform.h"

namespace Korv
{

inline constexpr Guid kIRenderableSourceInterfaceID{"AECA09FC-9C02-412D-AE18-E5DCDDA00B6B"};

/// One stage of the chain that a medium's frames pass through. A caller first maps its time, then prefetches and
/// renders with the mapped one. A stage never changes, and may be called on several threads at once.
class IRenderableSource : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableSource> kInterfaceID{kIRenderableSourceInterfaceID};

    /// The time of the frame that the stage would deliver: on its grid, with its field order.
    virtual void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams& inParams, FrameTime& outTime) = 0;

    /// Appends the prefetches that the frame needs, and starts none.
    virtual void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) = 0;

    /// May give no frame. A failure is thrown, as RenderRequestException or OLT::NullInterfaceException.
    virtual void RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) = 0;

    /// kFrameRate_Video1000 when any time can be asked, kFrameRate_Zero when the picture never changes.
    virtual void GetFrameRate(FrameRate& outRate) = 0;

    /// Twice the frame rate when the frames are interlaced.
    virtual void GetSampleRate(FrameRate& outRate) = 0;
};

using RenderableSourceRef = OLT::InterfaceRef<IRenderableSource>;

/// Reads a stream with the source's handing-over read, and prefetches.
KORV_API RenderableSourceRef CreateRenderableSource(const Quor::VideoSourceRef& inVideoSource,
                                                    const Tavi::BinaryData& inOpaqueData, AlphaChannel inAlphaChannel,
                                                    const OLT::MatteColor& inMatteColor, bool inIgnoreAlpha,
                                                    bool inInvertAlpha, const FrameRate& inFrameRate,
                                                    FieldType inFieldType, const PixelAspectRatio& inPixelAspectRatio,
                                                    const ColorProfile& inColorProfile);

/// Reads a stream with the source's copying read, on a frame grid that starts at the clip's in time.
KORV_API RenderableSourceRef CreateRenderableGetVideoSource(
    const Quor::VideoSourceRef& inVideoSource, const Tavi::BinaryData& inOpaqueData, const TickTime& inClipIn,
    const TickTime& inClipOut, const OLT::MatteColor& inMatteColor, AlphaChannel inAlphaChannel, bool inIgnoreAlpha,
    bool inInvertAlpha, bool inRemovePulldown, const double& inClipSpeed, const FrameRate& inFrameRate);

/// Renders a nested sequence. The provider must answer Quor::ISequenceVideoFormat.
KORV_API RenderableSourceRef CreateRenderableCutlistSource(const Tavi::CutlistProviderRef& inProvider,
                                                           const FrameRate& inFrameRate, const ImmutableString& inName);

/// Brings frames to the render size, aspect ratio and field layout.
KORV_API RenderableSourceRef ScaleAndPARCorrectSource(const RenderableSourceRef& inSource);

/// Makes a progressive frame of the one field that is asked for.
KORV_API RenderableSourceRef DeinterlaceSource(const RenderableSourceRef& inSource);

/// Recovers four film frames from every five video frames.
KORV_API RenderableSourceRef RemovePulldownFromSource(const RenderableSourceRef& inSource, PulldownCadence inCadence);

/// Exchanges the lines of the two fields, so that the other one comes first.
KORV_API RenderableSourceRef FieldReverseSource(const RenderableSourceRef& inSource);

/// Leaves the pixels alone and plays the two fields in the other order.
KORV_API RenderableSourceRef ReverseFieldDominanceOfSource(const RenderableSourceRef& inSource);

/// Filters every frame vertically, so that thin lines do not flicker on an interlaced display.
KORV_API RenderableSourceRef RemoveFlickerFromSource(const RenderableSourceRef& inSource);

/// Makes two consecutive frames the fields of one.
KORV_API RenderableSourceRef InterlaceConsecutiveFramesFromSource(const RenderableSourceRef& inSource);

/// Takes each field from the input frame that holds its time.
KORV_API RenderableSourceRef TimeMixSource(const RenderableSourceRef& inSource);

/// Mixes the input samples that each field covers at the given speed. A negative speed plays backwards: the times are
/// then those of forward play mirrored at the medium's last tick, and a field covers the samples before its time. No
/// sample past the frames of a medium of the given length is mixed: one past either end counts as the frame there.
KORV_API RenderableSourceRef TimeBlendSource(const RenderableSourceRef& inSource,
                                             const Tavi::TimeTransformRef& inTimeTransform, const double& inSpeed,
                                             TickTime inMediaDuration = kTime_Max);

} // namespace Korv
