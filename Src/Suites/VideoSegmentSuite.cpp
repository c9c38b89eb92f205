/*
 * Lets a plug-in walk a timeline's render graph through integer IDs. A call acquires a cutlist
 * from a timeline, and further calls reach nodes from it by hash or time, then inputs and
 * operators from those nodes. Each acquired object is held in one process-wide map until its ID is
 * released, and the other entries look objects up there. The map is created before the suite is
 * registered and destroyed at shutdown, so lookups, including those made for the render suite,
 * belong between the two.
 */
#include "Suites/VideoSegmentSuite.h"

#include "Suites/StrongPluginIDMap.h"
#include "Suites/SuiteSupport.h"
#include "Tavi/Keyframe.h"
#include "Ulvane/TimelineSuiteObject.h"
#include "qelcore/ProcessWide.h"

#include <bit>
#include <cstring>

namespace Korv
{
namespace
{

using namespace VideoSegmentEntries;
using Provider = Tavi::IRenderableCutlistProvider;
using Tavi::IRenderableCutlist;
using Tavi::IRenderableNode;

// GetNodeInfo hands out the host's flag bits unchanged, so both sets of constants must agree bit
// for bit.
static_assert(kWqNodeFlag_Opaque == kNodeFlag_Opaque.Bits() &&
              kWqNodeFlag_PositionInvariant == kNodeFlag_PositionInvariant.Bits() &&
              kWqNodeFlag_TimeInvariant == kNodeFlag_TimeInvariant.Bits() &&
              kWqNodeFlag_SourceExtent == kNodeFlag_SourceExtent.Bits() &&
              kWqNodeFlag_SelfContained == kNodeFlag_SelfContained.Bits() &&
              kWqNodeFlag_AdjustmentLayer == kNodeFlag_AdjustmentLayer.Bits());
// GetNextKeyframeTime likewise passes on a keyframe's interpolation without converting it.
static_assert(std::uint32_t{kWqInterpolation_Linear} == Tavi::kKeyframeInterpolation_Linear &&
              std::uint32_t{kWqInterpolation_Hold} == Tavi::kKeyframeInterpolation_Hold);

/// Cutlists and nodes share one range of IDs.
struct AcquiredObjects : SuiteIDs
{
};

// AcquiredObjects is a type of its own so that this suite has its own instance. Its map exists
// only between Create and Destroy below.
SuiteIDs& GetIDs()
{
    return qelcore::ProcessWide<AcquiredObjects>();
}

std::int32_t Acquire(const OLT::UnknownRef& inObject)
{
    // The added reference belongs to the plug-in, which gives it back through Release.
    return GetIDs().GetMap()->AddReference(inObject);
}

// Serves both release entries of the table, which works because cutlists and nodes are kept in the
// same map.
WqResult Release(std::int32_t inID)
{
    return GetIDs().Release(inID);
}

// kQuery is the provider's member function that picks the kind of cutlist, so one body serves six
// entries. A null render name reaches it as an empty string by way of ToRenderName.
template <auto kQuery>
WqResult AcquireNamedSegments(WqTimelineID inTimelineID, const char* inRenderName, WqSegmentsID* outSegmentsID)
{
    CheckArguments(inTimelineID, outSegmentsID);
    const auto timeline = Expect(FindInstance<TimelineSuiteObject>(inTimelineID));
    const auto provider = Expect(timeline->GetCutlistProvider());
    *outSegmentsID = Acquire(Expect(std::invoke(kQuery, *provider, ToRenderName(inRenderName), true)));
    return kSuiteResult_Success;
}

template <auto kQuery>
WqResult AcquireSegments(WqTimelineID inTimelineID, WqSegmentsID* outSegmentsID)
{
    return AcquireNamedSegments<kQuery>(inTimelineID, nullptr, outSegmentsID);
}

WqResult GetVideoSegmentsHash(WqSegmentsID inSegmentsID, wqPluginID* outHash)
{
    CheckArguments(inSegmentsID, outHash);
    GuidToPluginID(FindAcquired<IRenderableCutlist>(inSegmentsID)->GetHash(), outHash);
    return kSuiteResult_Success;
}

// kCount returns an unsigned number, while the plug-in gets a signed one. ToSDKCount refuses a
// count such as 3000000000 that would otherwise turn negative.
template <class Interface, std::uint32_t (Interface::*kCount)() const>
WqResult GetCount(std::int32_t inID, std::int32_t* outCount)
{
    CheckArguments(inID, outCount);
    *outCount = ToSDKCount(std::invoke(kCount, *FindAcquired<Interface>(inID)));
    return kSuiteResult_Success;
}

WqResult GetSegmentInfo(WqSegmentsID inSegmentsID, std::uint32_t inIndex, WqTime* outStart, WqTime* outEnd,
                        WqTime* outOffset, wqPluginID* outNodeHash)
{
    CheckArguments(inSegmentsID, outStart, outEnd, outOffset, outNodeHash);
    // Filled as locals first, so a segment that is not found leaves the plug-in's variables
    // untouched.
    TickTime start, end, offset;
    Guid nodeHash;
    // The index is not checked here; the cutlist's own refusal becomes kSuiteResult_UnknownID.
    if (Failed(FindAcquired<IRenderableCutlist>(inSegmentsID)->GetSegment(inIndex, start, end, offset, nodeHash)))
        return kSuiteResult_UnknownID;
    *outStart = start.GetTicks();
    *outEnd = end.GetTicks();
    *outOffset = offset.GetTicks();
    GuidToPluginID(nodeHash, outNodeHash);
    return kSuiteResult_Success;
}

WqResult AcquireNodeID(WqSegmentsID inSegmentsID, const char* inNodeHash, WqNodeID* outNodeID)
{
    CheckArguments(inSegmentsID, inNodeHash, outNodeID);
    Tavi::NodeRef node;
    // The hash is looked up within this cutlist alone, so it should be one that GetSegmentInfo
    // gave for the same segments ID.
    if (Failed(FindAcquired<IRenderableCutlist>(inSegmentsID)->GetNode(Guid(inNodeHash), node)))
        return kSuiteResult_UnknownID;
    *outNodeID = Acquire(node);
    return kSuiteResult_Success;
}

WqResult AcquireNodeIDAtTime(WqSegmentsID inSegmentsID, WqTime inTime, WqNodeID* outNodeID, WqTime* outNodeTime)
{
    CheckArguments(inSegmentsID, outNodeID);
    // The plug-in gives a plain time, and a progressive frame time is what carries it without a
    // choice of field.
    const FrameTime time = FrameTime::Progressive(TickTime::TicksToTime(inTime));
    Tavi::NodeRef node;
    FrameTime nodeTime;
    // The lookup can succeed and still yield no node, so the reference is tested as well before an
    // ID is made for it.
    if (Failed(FindAcquired<IRenderableCutlist>(inSegmentsID)->GetNodeAtTime(time, node, nodeTime)) || !node)
        return kSuiteResult_UnknownID;
    *outNodeID = Acquire(node);
    // Callers may pass null if they want only the node. The node time is a frame time, of which
    // the earlier moment is reported.
    if (outNodeTime)
        *outNodeTime = nodeTime.Earlier().GetTicks();
    return kSuiteResult_Success;
}

WqResult GetNodeInfo(WqNodeID inNodeID, char* outType, wqPluginID* outHash, std::uint32_t* outFlags)
{
    CheckArguments(inNodeID, outType, outHash, outFlags);
    const auto node = FindAcquired<IRenderableNode>(inNodeID);
    const ImmutableString type = node->GetNodeType();
    // The type must leave room for its terminator: with a buffer of 8, seven characters fit and
    // eight are refused. Checking before any output is written keeps a refusal from leaving half
    // an answer.
    if (type.size() >= kWqNodeTypeSize)
        return kSuiteResult_OutOfMemory;
    // The extra byte copies the terminator.
    std::memcpy(outType, type.c_str(), type.size() + 1);
    GuidToPluginID(node->GetHash(), outHash);
    *outFlags = node->GetNodeFlags().Bits();
    return kSuiteResult_Success;
}

WqResult AcquireInputNodeID(WqNodeID inNodeID, std::uint32_t inIndex, WqTime* outOffset, WqNodeID* outInputID)
{
    CheckArguments(inNodeID, outInputID);
    Tavi::NodeRef input;
    TickTime offset;
    // An index past the last input is left for GetInput to refuse, so a plug-in gets
    // kSuiteResult_UnknownID and no ID to release.
    if (Failed(FindAcquired<IRenderableNode>(inNodeID)->GetInput(inIndex, offset, input)))
        return kSuiteResult_UnknownID;
    *outInputID = Acquire(input);
    // The offset is optional, while the ID is not, since without it the new reference could never
    // be released.
    if (outOffset)
        *outOffset = offset.GetTicks();
    return kSuiteResult_Success;
}

WqResult AcquireOperatorNodeID(WqNodeID inNodeID, std::uint32_t inIndex, WqNodeID* outOperatorID)
{
    CheckArguments(inNodeID, outOperatorID);
    Tavi::NodeRef effect;
    if (Failed(FindAcquired<IRenderableNode>(inNodeID)->GetOperator(inIndex, effect)))
        return kSuiteResult_UnknownID;
    *outOperatorID = Acquire(effect);
    return kSuiteResult_Success;
}

WqResult GetTimelineVideoProperties(WqTimelineID inTimelineID, WqRect* outBounds, std::uint32_t* outAspectNumerator,
                                    std::uint32_t* outAspectDenominator, WqTime* outTicksPerFrame,
                                    WqFieldType* outFieldType)
{
    CheckArguments(inTimelineID, outBounds, outAspectNumerator, outAspectDenominator, outTicksPerFrame, outFieldType);
    const auto timeline = Expect(FindInstance<TimelineSuiteObject>(inTimelineID));
    // Bounds, ratio and field type come from the cutlist provider seen as a video format; only the
    // frame duration below is asked of the timeline itself.
    const auto format = Expect(Quor::VideoFormatRef(timeline->GetCutlistProvider()));
    *outBounds = std::bit_cast<WqRect>(format->GetBounds());
    *outAspectNumerator = format->GetPixelAspectRatio().GetNumerator();
    *outAspectDenominator = format->GetPixelAspectRatio().GetDenominator();
    *outTicksPerFrame = timeline->GetFrameRate().GetTicksPerFrame();
    *outFieldType = format->GetFieldType();
    return kSuiteResult_Success;
}

/// The oldest version that the table still serves.
constexpr std::int32_t kOldestVideoSegmentSuiteVersion = 2;

// The same table is registered for every version from kOldestVideoSegmentSuiteVersion on, so a
// change in the order of its fields would reach plug-ins of all of them. The plain and the named
// acquire entries differ only in whether a render name is passed.
constexpr VideoSegmentSuite kSuite{
    .AcquireVideoSegmentsID = kSuiteEntry<AcquireSegments<&Provider::GetCutlist>>,
    .AcquireVideoSegmentsID2 = kSuiteEntry<AcquireSegments<&Provider::GetCutlistWithPreviews>>,
    .AcquireVideoSegmentsID3 = kSuiteEntry<AcquireSegments<&Provider::GetCutlistWithFinalPreviews>>,
    .ReleaseVideoSegmentsID = kSuiteEntry<Release>,
    .GetVideoSegmentsHash = kSuiteEntry<GetVideoSegmentsHash>,
    .GetSegmentCount = kSuiteEntry<GetCount<IRenderableCutlist, &IRenderableCutlist::GetSegmentCount>>,
    .GetSegmentInfo = kSuiteEntry<GetSegmentInfo>,
    .AcquireNodeID = kSuiteEntry<AcquireNodeID>,
    .ReleaseVideoNodeID = kSuiteEntry<Release>,
    .GetNodeInfo = kSuiteEntry<GetNodeInfo>,
    .GetNodeInputCount = kSuiteEntry<GetCount<IRenderableNode, &IRenderableNode::GetInputCount>>,
    .AcquireInputNodeID = kSuiteEntry<AcquireInputNodeID>,
    .GetNodeOperatorCount = kSuiteEntry<GetCount<IRenderableNode, &IRenderableNode::GetOperatorCount>>,
    .AcquireOperatorNodeID = kSuiteEntry<AcquireOperatorNodeID>,
    .IterateNodeProperties = kSuiteEntry<IterateNodeProperties>,
    .GetNodeProperty = kSuiteEntry<GetNodeProperty>,
    .GetParamCount = kSuiteEntry<GetParamCount>,
    .GetParam = kSuiteEntry<GetParam>,
    .GetNextKeyframeTime = kSuiteEntry<GetNextKeyframeTime>,
    .MapNodeTime = kSuiteEntry<MapNodeTime>,
    .GetTimelineVideoProperties = kSuiteEntry<GetTimelineVideoProperties>,
    .AcquireNodeIDAtTime = kSuiteEntry<AcquireNodeIDAtTime>,
    .AcquireVideoSegmentsIDWithRenderName = kSuiteEntry<AcquireNamedSegments<&Provider::GetCutlist>>,
    .AcquireVideoSegmentsID2WithRenderName = kSuiteEntry<AcquireNamedSegments<&Provider::GetCutlistWithPreviews>>,
    .AcquireVideoSegmentsID3WithRenderName = kSuiteEntry<AcquireNamedSegments<&Provider::GetCutlistWithFinalPreviews>>};

} // namespace

VxError RegisterVideoSegmentSuite()
{
    // Must come before the registration, because a plug-in may call an entry as soon as the table
    // is available.
    GetIDs().Create();
    return RegisterSuiteVersions(kVideoSegmentSuiteName, kOldestVideoSegmentSuiteVersion, kVideoSegmentSuiteVersion,
                                 &kSuite);
}

// IDs still held by plug-ins end with the map, so no entry of this suite may be called afterwards.
void ShutdownVideoSegmentSuite()
{
    GetIDs().Destroy();
}

// Lets the render suite resolve node IDs. The result is untyped because an ID may stand for a
// cutlist as well as a node, so the caller has to query for the interface it needs.
OLT::UnknownRef FindVideoSegmentSuiteReference(std::int32_t inID)
{
    return GetIDs().GetMap()->FindReference(inID);
}

} // namespace Korv
