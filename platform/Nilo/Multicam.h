#pragma once

#include "Nilo/VideoFrame.h"

/// The camera-angle monitor: a grid of the cameras with the selected one outlined, in red while recording. With the
/// program shown, the grid takes the left half and the selected camera the right.
namespace Nilo
{

struct MultiCamRenderParams
{
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    PixelAspectRatio mPixelAspectRatio{};
    PixelFormat mPixelFormat{};
    RenderQuality mAlternateRenderQuality{};
    double mScaleX = 0;
    double mScaleY = 0;
    std::uint32_t mSourceWidth = 0;
    std::uint32_t mSourceHeight = 0;
    PixelAspectRatio mSourcePixelAspectRatio{};
    FieldType mFieldType = kFieldType_Progressive;
    RenderQuality mRenderQuality{};
};

static_assert(sizeof(MultiCamRenderParams) == 72);
static_assert(offsetof(MultiCamRenderParams, mPixelFormat) == 16 && offsetof(MultiCamRenderParams, mScaleX) == 32);
static_assert(offsetof(MultiCamRenderParams, mSourceWidth) == 48 && offsetof(MultiCamRenderParams, mFieldType) == 64);

/// The monitor's parameters, scaled to the largest view in which such a camera shows.
MultiCamRenderParams SelectedRenderParams(MultiCamRenderParams inParams, bool inShowProgram,
                                          std::uint64_t inCameraCount);
MultiCamRenderParams UnSelectedRenderParams(MultiCamRenderParams inParams, bool inShowProgram,
                                            std::uint64_t inCameraCount);

/// An opaque frame in which a camera without a frame is black. Null when it cannot be made.
Tavi::VideoFrameRef RenderMulticam(const std::vector<Tavi::VideoFrameRef>& inCameras, std::uint64_t inSelectedTrack,
                                   bool inShowProgram, bool inRecording, MultiCamRenderParams inParams);

/// An ordinary item has no angles: its frame fills the monitor, or the program view when that is shown. With no frame
/// it is the transparent black frame, shared through the cache under the given key.
Tavi::VideoFrameRef RenderNonMulticam(const std::vector<Tavi::VideoFrameRef>& inFrames, bool inShowProgram,
                                      MultiCamRenderParams inParams, const Guid& inBlackFrameKey);

} // namespace Nilo
