#pragma once

#include "Tavi/FrameTime.h"
#include "Tavi/RenderableNode.h"

namespace Tavi
{

inline constexpr Guid kIRenderableCutlistInterfaceID{"36644276-D282-49EB-B213-CC82F80D62E1"};
inline constexpr Guid kIRenderableCutlistProviderInterfaceID{"52A4E49C-E8AB-488F-BEF6-EBE4DA165E38"};
inline constexpr Guid kIRenderableExtendedStillInfoInterfaceID{"7D228CC9-6B2E-41D7-8952-498FB74682DB"};
inline constexpr Guid kISmartRenderSegmentInfoInterfaceID{"B02DC0F3-FE19-4489-9174-32BAEE90B5F3"};

/// What is on screen at each time: segments in time order that do not overlap, each naming the node that renders it.
/// Within a segment the node's time is offset + (t − start). It never changes and may be read on any thread. What is
/// not there gives kResultFail and leaves the outputs as they were.
class IRenderableCutlist : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableCutlist> kInterfaceID{kIRenderableCutlistInterfaceID};

    virtual std::uint32_t GetSegmentCount() const = 0;
    virtual Guid GetHash() const = 0;
    virtual Result GetSegment(std::uint32_t inIndex, TickTime& outStart, TickTime& outEnd, TickTime& outOffset,
                              Guid& outNodeHash) const = 0;
    virtual Result GetNode(const Guid& inHash, NodeRef& outNode) const = 0;

    /// Looks up the earlier field time. A time in no segment is a success with a null node.
    virtual Result GetNodeAtTime(const FrameTime& inTime, NodeRef& outNode, FrameTime& outNodeTime) const = 0;
    virtual Result GetSegmentAtTime(TickTime inTime, std::uint32_t& outIndex, TickTime& outStart, TickTime& outEnd,
                                    TickTime& outOffset, Guid& outNodeHash) const = 0;
    virtual OLT::ImmutableString GetName() const = 0;
};

using CutlistRef = OLT::InterfaceRef<IRenderableCutlist>;

/// A sequence, a track or a medium that can be rendered. The name selects a stream of the media. Each query may answer
/// null; with inWait false it may also do so rather than wait for a cutlist that is being built.
class IRenderableCutlistProvider : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableCutlistProvider> kInterfaceID{kIRenderableCutlistProviderInterfaceID};

    /// As edited, without previews.
    virtual CutlistRef GetCutlist(const OLT::ImmutableString& inName, bool inWait) = 0;

    /// With every preview laid over it.
    virtual CutlistRef GetCutlistWithPreviews(const OLT::ImmutableString& inName, bool inWait) = 0;

    /// With those previews laid over it that are good enough to stand in for a render.
    virtual CutlistRef GetCutlistWithFinalPreviews(const OLT::ImmutableString& inName, bool inWait) = 0;
};

using CutlistProviderRef = OLT::InterfaceRef<IRenderableCutlistProvider>;

/// In ascending order, without overlaps.
using TimeRangeList = std::vector<TimeRange>;

/// Knows the ranges over which a picture does not change.
class IRenderableExtendedStillInfo : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableExtendedStillInfo> kInterfaceID{
        kIRenderableExtendedStillInfoInterfaceID};

    /// The empty range (t, t) when the time lies in none.
    virtual Result GetStillRangeAtTime(TickTime inTime, TimeRange& outRange) const = 0;

    /// Appends what lies between the two times.
    virtual void GetStillRanges(TickTime inStart, TickTime inEnd, TimeRangeList& ioRanges) const = 0;
};

/// A stretch whose frames can be taken from the medium as they are.
struct SmartRenderSegment
{
    std::uint32_t mClipID = 0;
    TickTime mStart; ///< With mEnd, in the time of whoever was asked.
    TickTime mEnd;
    TickTime mMediaStart;
    TickTime mClipStart; ///< With mClipEnd, in the time of the media node.
    TickTime mClipEnd;

    bool operator==(const SmartRenderSegment&) const = default;
};

/// Keyed by each segment's start.
using SmartRenderSegmentMap = std::map<TickTime, SmartRenderSegment>;

class ISmartRenderSegmentInfo : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ISmartRenderSegmentInfo> kInterfaceID{kISmartRenderSegmentInfoInterfaceID};

    virtual void GetSmartRenderSegments(TickTime inStart, TickTime inEnd, PixelFormat inFormat, bool inUsePreviews,
                                        SmartRenderSegmentMap& ioSegments) const = 0;
};

} // namespace Tavi
