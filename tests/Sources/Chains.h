/*
 * Builds the short chains that the source tests exercise and runs one frame through them. A
 * scripted source is wrapped in a reading stage, further stages may be stacked on that, and the
 * time asked for is mapped through the whole chain before a frame is rendered or its prefetches
 * are listed. Times are pairs, upper field first, counted in frames.
 */
#pragma once

#include "Sources/WrappingSource.h"
#include "Support/Pictures.h"
#include "Support/ScriptedVideoSource.h"

namespace Korv
{

using namespace Testing;

inline constexpr FieldType kProgressive = kFieldType_Progressive;
inline constexpr FieldType kUpperFirst = kFieldType_UpperFirst;
inline constexpr FieldType kLowerFirst = kFieldType_LowerFirst;
inline constexpr std::array kFourAndPackedFormats{kPixelFormat_BGRA_4444_8u, kPixelFormat_UYVY_422_8u_601};

/// Times in frames at 25 a second.
inline TickTime At(double inFrames)
{
    return TickTime(1, kFrameRate_Video25) * inFrames;
}

inline FrameTime At(double inUpper, double inLower)
{
    return {At(inUpper), At(inLower)};
}

/// For a source of the script's default size.
inline CutlistRenderParams MakeParams(std::uint32_t inWidth = 16, std::uint32_t inHeight = 12,
                                      RenderQuality inQuality = kRenderQuality_High)
{
    // The scales must agree with the sizes beside them: a width of 8 gives 0.5 and a height of 18
    // gives 1.5. The divisors are floating-point because whole-number division would turn 8 / 16
    // into 0.
    return {.mWidth = inWidth,
            .mHeight = inHeight,
            .mPixelAspectRatio = kPixelAspectRatio_Square,
            .mPixelFormat = kPixelFormat_BGRA_4444_8u,
            .mAlternateRenderQuality = inQuality,
            .mScaleX = inWidth / 16.0,
            .mScaleY = inHeight / 12.0,
            .mRenderQuality = inQuality,
            .mSourceWidth = 16,
            .mSourceHeight = 12,
            .mSourcePixelAspectRatio = kPixelAspectRatio_Square,
            .mFrameRate = kFrameRate_Video25};
}

/// The reading stage that takes the source at its word.
inline RenderableSourceRef Read(const ScriptedSourceRef& inSource)
{
    const SourceScript& script = inSource->mScript;
    return CreateRenderableSource(inSource, {}, kAlphaChannel_Straight, {}, false, false, script.mFrameRate,
                                  script.mFieldType, script.mPixelAspectRatio, {});
}

inline RenderableSourceRef Read(const SourceScript& inScript)
{
    return Read(CreateScriptedSource(inScript));
}

inline RenderableSourceRef ReadCopying(const ScriptedSourceRef& inSource, TickTime inClipIn = kTime_Zero)
{
    // A clip-in of half a frame puts the requests off the source's frame grid.
    return CreateRenderableGetVideoSource(inSource, {}, inClipIn, kTime_Max, {}, kAlphaChannel_Straight, false, false,
                                          false, 1.0, inSource->mScript.mFrameRate);
}

/// Maps and renders, as a media node does.
inline VideoFrameRef Render(const RenderableSourceRef& inChain, const FrameTime& inTime,
                            const CutlistRenderParams& inParams = MakeParams())
{
    return RenderFrameOf(*inChain, MapFrameTimeOf(*inChain, inTime, inParams), inParams);
}

inline PrefetchList Prefetch(const RenderableSourceRef& inChain, const FrameTime& inTime,
                             const CutlistRenderParams& inParams = MakeParams())
{
    // Mapped with the same parameters as in Render, so that the list can be held against what a
    // render at that time read.
    PrefetchList prefetches;
    inChain->Prefetch(MapFrameTimeOf(*inChain, inTime, inParams), inParams, prefetches);
    return prefetches;
}

} // namespace Korv
