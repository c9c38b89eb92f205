/*
 * Reports a cutlist's smart render segments to a plug-in, one callback for each segment. The
 * segments are first gathered into a map for the whole time range and one pixel format, then sent
 * in the map's order with their times divided by the plug-in's divisor.
 */
#include "Suites/SuiteSupport.h"
#include "Suites/VideoSegmentSuite.h"
#include "Tavi/RenderableCutlist.h"
#include "WqSmartRenderingSuite.h"

namespace Korv
{
namespace
{

WqResult IterateSmartRenderSegments(SmartRenderSegmentCallback inCallback, std::int64_t inContext,
                                    WqSegmentsID inSegmentsID, std::int64_t inTickDivisor, WqPixelFormat inFormat)
{
    // A divisor of 0 is refused, since all times below are divided by it.
    CheckArguments(inCallback, inTickDivisor);

    Tavi::SmartRenderSegmentMap segments;
    const Tavi::CutlistRef cutlist(FindVideoSegmentSuiteReference(inSegmentsID));
    // Without this interface the map stays empty: no callback is made, and the call succeeds.
    if (const auto info = OLT::Query<Tavi::ISmartRenderSegmentInfo>(cutlist))
        info->GetSmartRenderSegments(kTime_Zero, kTime_Max, Nilo::SDKToQuorPixelFormat(inFormat), false, segments);

    // Whole-number division drops the remainder: with a divisor of 100, 250 ticks become 2.
    const auto divided = [&](TickTime inTime) { return inTime.GetTicks() / inTickDivisor; };
    for (const auto& [start, segment] : segments)
    {
        const SmartRenderSegmentRecord record{.mClipID = static_cast<WqClipID>(segment.mClipID),
                                              .mStart = divided(segment.mStart),
                                              .mEnd = divided(segment.mEnd),
                                              .mMediaStart = divided(segment.mMediaStart),
                                              .mClipStart = divided(segment.mClipStart),
                                              .mClipEnd = divided(segment.mClipEnd)};
        // The record lives for this one pass of the loop, so the callback must copy what it wants
        // to keep.
        inCallback(inContext, &record);
    }
    return kSuiteResult_Success;
}

constexpr SmartRenderingSuite kSuite{.IterateSmartRenderSegments = kSuiteEntry<IterateSmartRenderSegments>};

} // namespace

VxError RegisterSmartRenderingSuite()
{
    return PelloraSupport::RegisterSuite(kSmartRenderingSuiteName, kSmartRenderingSuiteVersion, &kSuite);
}

} // namespace Korv
