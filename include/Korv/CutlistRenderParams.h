#pragma once

#include "Korv/Types.h"
#include "Tavi/RenderableCutlist.h"

#include <cstddef>

namespace Korv
{

/// Which frames a render leaves in the shared frame cache.
using CacheFlags = qelcore::Flags<struct CacheFlagsTag>;

inline constexpr CacheFlags kCacheFlag_ClipInputs{0x01};
inline constexpr CacheFlags kCacheFlag_StillClipInputs{0x02};
inline constexpr CacheFlags kCacheFlag_RenderedFrames{0x08};
inline constexpr CacheFlags kCacheFlag_RenderedStills{0x10};
inline constexpr CacheFlags kCacheFlags_None;
inline constexpr CacheFlags kCacheFlags_Default = kCacheFlag_StillClipInputs | kCacheFlag_RenderedFrames;
inline constexpr CacheFlags kCacheFlags_All = kCacheFlags_Default | kCacheFlag_ClipInputs | kCacheFlag_RenderedStills;

/// Which field of a frame is rendered, in the order of time.
enum FieldNumber : std::uint32_t
{
    kFieldNumber_WholeFrame = 0,
    kFieldNumber_First = 1,
    kFieldNumber_Second = 2
};

/// A render tag is the index of the highest track that takes part. With this one, all do.
inline constexpr std::uint64_t kRenderTag_None = ~std::uint64_t{0};

/// How one frame is to be rendered. Each producer and stage passes a copy on, changing only what it changes.
struct CutlistRenderParams
{
    FrameTime mFrameTime{};
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    PixelAspectRatio mPixelAspectRatio{};
    PixelFormat mPixelFormat{};
    FieldNumber mFieldNumber = kFieldNumber_WholeFrame;
    RenderQuality mAlternateRenderQuality{}; ///< For deinterlacing.
    double mScaleX = 0;                      ///< From the source to the output, in square pixels.
    double mScaleY = 0;
    RenderQuality mRenderQuality{};
    std::uint64_t mRenderTag = kRenderTag_None;
    std::uint32_t mSourceWidth = 0; ///< With the next four: the sequence being rendered.
    std::uint32_t mSourceHeight = 0;
    PixelAspectRatio mSourcePixelAspectRatio{};
    FrameRate mFrameRate{};
    FieldType mFieldType = kFieldType_Progressive;
    Tavi::CutlistProviderRef mCutlistProvider{};
    bool mSegmentMode = false; ///< Nested sequences play their final previews.
    CacheFlags mCacheFlags{};

    Rect GetOutputRect() const { return Rect::OfSize(mWidth, mHeight); }
    Rect GetSourceRect() const { return Rect::OfSize(mSourceWidth, mSourceHeight); }
};

static_assert(sizeof(CutlistRenderParams) == 128);
static_assert(offsetof(CutlistRenderParams, mWidth) == 16 && offsetof(CutlistRenderParams, mPixelAspectRatio) == 24);
static_assert(offsetof(CutlistRenderParams, mPixelFormat) == 32 && offsetof(CutlistRenderParams, mFieldNumber) == 40);
static_assert(offsetof(CutlistRenderParams, mScaleX) == 48 && offsetof(CutlistRenderParams, mRenderQuality) == 64);
static_assert(offsetof(CutlistRenderParams, mRenderTag) == 72 && offsetof(CutlistRenderParams, mSourceWidth) == 80);
static_assert(offsetof(CutlistRenderParams, mFrameRate) == 96 && offsetof(CutlistRenderParams, mFieldType) == 104);
static_assert(offsetof(CutlistRenderParams, mCutlistProvider) == 112);
static_assert(offsetof(CutlistRenderParams, mSegmentMode) == 120 && offsetof(CutlistRenderParams, mCacheFlags) == 124);

/// The frame that starts at the given time. At the zero rate a field takes no time, so the frame is progressive.
inline FrameTime MakeFrameTime(TickTime inTime, FrameRate inRate, FieldType inFieldType)
{
    if (!IsInterlaced(inFieldType) || !inRate.HasFrames())
        return FrameTime::Progressive(inTime);
    const FrameTime upperFirst{inTime, inTime.AddFrames(1, inRate * 2)};
    return inFieldType == kFieldType_UpperFirst ? upperFirst : upperFirst.Swapped();
}

constexpr FieldType FrameTimeToFieldType(const FrameTime& inTime)
{
    if (inTime.IsProgressive())
        return kFieldType_Progressive;
    return inTime.mUpper < inTime.mLower ? kFieldType_UpperFirst : kFieldType_LowerFirst;
}

} // namespace Korv
