#pragma once

#include "OLT/ParamColor.h"
#include "Tavi/MediaTypes.h"
#include "WqTypes.h"

/// Between the values that plug-ins pass and the framework's. A conversion that validates answers with a suite result,
/// and leaves its output alone when it fails.
namespace Korv
{

using namespace Tavi::Vocabulary;

/// The older plug-ins count time in units that make both a second and a frame whole numbers.
struct TDB_TimeRecord
{
    std::int64_t mUnitsPerSecond = 0;
    std::int32_t mScale = 0; ///< The units in one frame; 0 when there are no frames, or too many units.
};

static_assert(offsetof(TDB_TimeRecord, mScale) == 8);

TDB_TimeRecord ConvertFrameRateToTDB(FrameRate inRate);

/// Alpha kinds, field types and cadences have the same numbers on both sides. The matte is published by itself.
std::uint32_t QuorToSDKAlphaType(AlphaChannel inAlpha, OLT::MatteColor inMatte);
std::uint32_t QELToSDKPulldownCadence(PulldownCadence inCadence);

/// In both directions, a value out of range becomes the unknown field type.
FieldType SDKToQuorFieldType(WqFieldType inType);
WqFieldType QuorToSDKFieldType(FieldType inType);

/// The plug-ins' qualities 0 to 4 are render qualities 1 to 5. A quality out of range becomes draft.
WqRenderQuality QuorToSDKQuality(RenderQuality inQuality);
WqResult ConvertAndValidateForRenderSDKToQuorQuality(WqRenderQuality inQuality, RenderQuality& outQuality);

/// Refuses a time beyond the ends of time.
WqResult ConvertAndValidateWqTimeToQuorTime(WqTime inTime, TickTime& outTime);

/// Refuses an empty list, one of more than kWqMostFormats, and one with an invalid format.
WqResult ConvertAndValidateForRenderSDKToQuorPixelFormatList(const WqPixelFormat* inFormats, std::int32_t inCount,
                                                             PixelFormatList& outFormats);

/// ioCount is the room in the array, and becomes the length of the list even when that is too long for it.
WqResult ConvertAndValidateForRenderQuorToSDKPixelFormatList(const PixelFormatList& inFormats,
                                                             WqPixelFormat* outFormats, std::int32_t& ioCount);

/// The 16 bytes in the order of the Guid's text.
void GuidToPluginID(const Guid& inGuid, wqPluginID* outID);

} // namespace Korv
