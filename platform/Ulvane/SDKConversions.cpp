/*
 * Converts times, frame rates, qualities, formats and IDs between plug-in values and the
 * framework's. The functions share no state. Plain conversions replace a value that they cannot
 * express, while those that validate return an error code.
 */
#include "Ulvane/SDKConversions.h"

#include "Nilo/SDKPixelFormats.h"

#include <algorithm>
#include <numeric>

namespace Korv
{

// Both sides must count the same ticks, because times cross over without being rescaled.
static_assert(kWqTicksPerSecond == kTicksPerSecond && kWqTime_Max == kTime_Max.GetTicks());

TDB_TimeRecord ConvertFrameRateToTDB(FrameRate inRate)
{
    if (!inRate.HasFrames())
        return {};
    // Dividing by the common divisor gives the smallest whole numbers. If a second had 60000 ticks
    // and a frame 2002, the divisor would be 2 and the result 30000 units a second, 1001 a frame.
    const std::int64_t ticksPerUnit = std::gcd(kTicksPerSecond, inRate.GetTicksPerFrame());
    const std::int64_t scale = inRate.GetTicksPerFrame() / ticksPerUnit;
    if (!std::in_range<std::int32_t>(scale))
        return {};
    return {kTicksPerSecond / ticksPerUnit, static_cast<std::int32_t>(scale)};
}

std::uint32_t QuorToSDKAlphaType(AlphaChannel inAlpha, OLT::MatteColor)
{
    return inAlpha;
}

std::uint32_t QELToSDKPulldownCadence(PulldownCadence inCadence)
{
    return inCadence;
}

// kFieldType_Any has to stay the highest field type: one numbered above it would become unknown in
// both directions.
FieldType SDKToQuorFieldType(WqFieldType inType)
{
    return inType <= kFieldType_Any ? static_cast<FieldType>(inType) : kFieldType_Unknown;
}

WqFieldType QuorToSDKFieldType(FieldType inType)
{
    return inType <= kFieldType_Any ? inType : kFieldType_Unknown;
}

WqRenderQuality QuorToSDKQuality(RenderQuality inQuality)
{
    if (inQuality < kRenderQuality_Draft || inQuality > kRenderQuality_Max)
        return kWqRenderQuality_Draft;
    // The range check has to come first, or render quality 0 would fall below the plug-ins'
    // lowest. Render quality 3 becomes 2.
    return inQuality - kRenderQuality_Draft;
}

WqResult ConvertAndValidateForRenderSDKToQuorQuality(WqRenderQuality inQuality, RenderQuality& outQuality)
{
    if (inQuality < kWqRenderQuality_Draft || inQuality > kWqRenderQuality_Max)
        return kSuiteResult_InvalidParameter;
    outQuality = static_cast<RenderQuality>(kRenderQuality_Draft + inQuality);
    return kSuiteResult_Success;
}

WqResult ConvertAndValidateWqTimeToQuorTime(WqTime inTime, TickTime& outTime)
{
    const TickTime time = TickTime::TicksToTime(inTime);
    if (time < kTime_Min || time > kTime_Max)
        return kSuiteResult_InvalidParameter;
    outTime = time;
    return kSuiteResult_Success;
}

WqResult ConvertAndValidateForRenderSDKToQuorPixelFormatList(const WqPixelFormat* inFormats, std::int32_t inCount,
                                                             PixelFormatList& outFormats)
{
    if (!inFormats || inCount < 1)
        return kSuiteResult_InvalidParameter;
    // The count is tested before any format is read, so an excessive count never leads to reading
    // the array.
    if (inCount > kWqMostFormats || !std::all_of(inFormats, inFormats + inCount, Nilo::IsValidSDKPixelFormat))
        return kSuiteResult_UnsupportedFormat;
    // std::transform writes over existing elements and adds none, so the list needs its full
    // length first.
    outFormats.resize(inCount);
    std::transform(inFormats, inFormats + inCount, outFormats.begin(), Nilo::SDKToQuorPixelFormat);
    return kSuiteResult_Success;
}

WqResult ConvertAndValidateForRenderQuorToSDKPixelFormatList(const PixelFormatList& inFormats,
                                                             WqPixelFormat* outFormats, std::int32_t& ioCount)
{
    if (!outFormats || ioCount < 0)
        return kSuiteResult_InvalidParameter;
    // The needed length is stored before the room is compared. With room for 2 and a list of 3,
    // ioCount becomes 3 and the array stays untouched, so the caller can retry with a larger one.
    const std::int32_t room = std::exchange(ioCount, static_cast<std::int32_t>(inFormats.size()));
    if (room < ioCount)
        return kSuiteResult_OutOfMemory;
    std::ranges::transform(inFormats, outFormats, Nilo::QuorToSDKPixelFormat);
    return kSuiteResult_Success;
}

void GuidToPluginID(const Guid& inGuid, wqPluginID* outID)
{
    // The copy does not check the destination, so mBytes must have room for all 16 bytes.
    std::ranges::copy(inGuid.GuidToBytes(), outID->mBytes);
}

} // namespace Korv
