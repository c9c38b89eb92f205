/*
 * Composes the pictures of several cameras into one monitor frame, optionally with a larger
 * program view beside them. Layout turns the monitor's size and the camera count into rectangles;
 * Monitor copies pictures into these and outlines the selected one. SelectedRenderParams and
 * UnSelectedRenderParams use the same Layout, so with equal arguments they give the sizes that
 * RenderMulticam will show. RenderNonMulticam shows a single picture instead, or a cached black
 * frame when there is none.
 */
#include "Nilo/Multicam.h"

#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/VideoFrameManipulators.h"

#include <algorithm>

namespace Nilo
{

using Tavi::VideoFrameRef;

namespace
{

constexpr std::uint32_t kSelectedColor = 0xFFFFD000;
constexpr std::uint32_t kRecordingColor = 0xFFFF2020;
constexpr std::int32_t kLinesPerOutlinePixel = 180;

/// Every view has the shape of the monitor. One too small for all its views lets them overlap.
class Layout
{
public:
    Layout(const MultiCamRenderParams& inParams, bool inShowProgram, std::uint64_t inCameraCount)
        : mWidth(static_cast<std::int32_t>(inParams.mWidth)), mHeight(static_cast<std::int32_t>(inParams.mHeight)),
          mIsInterlaced(IsInterlaced(inParams.mFieldType)), mPanes(inShowProgram ? 2 : 1)
    {
        // Looks for the smallest square grid that holds the cameras: 5 of them need 3 columns, as
        // 2 * 2 is too few. Stopping at the width bounds the loop for huge counts.
        while (mColumns < mWidth && std::uint64_t{1} * mColumns * mColumns < inCameraCount)
            ++mColumns;
        // Rounds up, so 5 cameras in 3 columns take 2 rows. The lower limit gives an empty list
        // one row.
        mRows = static_cast<std::int32_t>(
            std::clamp<std::uint64_t>((inCameraCount + mColumns - 1) / mColumns, 1, mColumns));
    }

    // With two panes this is the right half: on 1920 by 1080 it is 960 by 540, at left 960 and top
    // 270.
    Rect GetProgramView() const { return View(mPanes, mPanes - 1, 0, 1); }

    // With 5 cameras and the program shown on 1920 by 1080, the divisor is 2 * 3 = 6 and a view is
    // 320 by 180. Camera 4 falls in column 1 of row 1, at left 320 and top 540.
    Rect GetCameraView(std::uint64_t inCamera) const
    {
        const auto row = static_cast<std::int32_t>(std::min<std::uint64_t>(inCamera / mColumns, mRows - 1));
        return View(mPanes * mColumns, static_cast<std::int32_t>(inCamera % mColumns), row, mRows);
    }

private:
    Rect View(std::int32_t inDivisor, std::int32_t inColumn, std::int32_t inRow, std::int32_t inRows) const
    {
        // A view on even lines keeps the order of its fields.
        const std::int32_t lineMask = mIsInterlaced ? ~1 : ~0;
        // Width and height share one divisor, which keeps the monitor's shape.
        const std::int32_t width = std::max(mWidth / inDivisor, 1);
        const std::int32_t height = std::max(mHeight / inDivisor & lineMask, 1);
        // Takes effect when the width was raised to 1 and the columns would otherwise run past the
        // right edge.
        const std::int32_t left = std::min(inColumn * width, mWidth - width);
        // Centres the block of rows vertically, pulls a view that would stick out back inside, and
        // last rounds the top down to an even line if interlaced.
        const std::int32_t top =
            std::max(std::min((mHeight - inRows * height) / 2 + inRow * height, mHeight - height), 0) & lineMask;
        return {left, top, left + width, top + height};
    }

    std::int32_t mWidth;
    std::int32_t mHeight;
    bool mIsInterlaced;
    std::int32_t mPanes;
    std::int32_t mColumns = 1;
    std::int32_t mRows = 1;
};

MultiCamRenderParams ScaledTo(MultiCamRenderParams inParams, const Rect& inView)
{
    if (inParams.mWidth == 0 || inParams.mHeight == 0)
        return inParams;
    // The scales must be worked out before the size is overwritten, since they divide by the old
    // one: a view of 320 on a width of 1920 multiplies mScaleX by 1/6.
    inParams.mScaleX *= static_cast<double>(inView.Width()) / inParams.mWidth;
    inParams.mScaleY *= static_cast<double>(inView.Height()) / inParams.mHeight;
    inParams.mWidth = inView.Width();
    inParams.mHeight = inView.Height();
    return inParams;
}

/// Draws on black. After a failure it has no frame.
class Monitor
{
public:
    explicit Monitor(const MultiCamRenderParams& inParams) : mQuality(inParams.mRenderQuality)
    {
        CreateVideoFrame(mFrame, Select4444PixelFormat(inParams.mPixelFormat, mQuality), inParams.mWidth,
                         inParams.mHeight, inParams.mPixelAspectRatio, FrameFill::OpaqueBlack);
        // Set before any view is cut out of the frame, because Show asks the view for its field
        // type.
        if (mFrame)
            mFrame->SetFieldType(inParams.mFieldType);
    }

    // A missing picture is no failure: its view just stays as it was.
    void Show(const VideoFrameRef& inPicture, const Rect& inView)
    {
        VideoFrameRef view;
        if (!mFrame || !inPicture || !Check(CreateVideoSubFrame(view, mFrame, inView)))
            return;
        const FieldType readAs = IsInterlaced(view->GetFieldType()) ? kFieldType_Invalid : kFieldType_Progressive;
        // Finish declares the frame opaque, so a picture with alpha is flattened onto black here,
        // in place, once its copy has succeeded.
        if (Check(VideoFrameManipulators::CopyFrameWithFields(inPicture, view, mQuality, readAs)) &&
            inPicture->IsAlphaInUse())
            Check(Zeph_CompositeToBlack(ReadPixels(view), WritePixels(view), 1.0f, mQuality));
    }

    void Outline(const Rect& inView, std::uint32_t inColor)
    {
        if (!mFrame)
            return;
        const auto [left, top, right, bottom] = inView;
        // One pixel plus one for each full 180 lines, so 7 at 1080 lines, but no thicker than the
        // view itself.
        const std::int32_t line =
            std::min({1 + mFrame->GetBounds().Height() / kLinesPerOutlinePixel, inView.Width(), inView.Height()});
        // The sides lie inside the view, so the outline does not spill into its neighbours.
        for (const Rect& side : {Rect{left, top, right, top + line}, Rect{left, bottom - line, right, bottom},
                                 Rect{left, top, left + line, bottom}, Rect{right - line, top, right, bottom}})
            if (!Check(Zeph_FillWithColor(WritePixels(mFrame).Area(side), inColor)))
                return;
    }

    VideoFrameRef Finish()
    {
        if (mFrame)
            mFrame->NotifyOpaque();
        return mFrame;
    }

private:
    // Dropping the frame makes a failure final: later calls to Show and Outline do nothing, and
    // Finish returns null.
    bool Check(Result inResult)
    {
        if (Failed(inResult))
            mFrame = nullptr;
        return Succeeded(inResult);
    }

    RenderQuality mQuality;
    VideoFrameRef mFrame;
};

} // namespace

MultiCamRenderParams SelectedRenderParams(MultiCamRenderParams inParams, bool inShowProgram,
                                          std::uint64_t inCameraCount)
{
    const Layout layout(inParams, inShowProgram, inCameraCount);
    // The selected camera is rendered for the largest view it appears in. Camera views are equal
    // in size, so the first stands for any.
    return ScaledTo(inParams, inShowProgram ? layout.GetProgramView() : layout.GetCameraView(0));
}

MultiCamRenderParams UnSelectedRenderParams(MultiCamRenderParams inParams, bool inShowProgram,
                                            std::uint64_t inCameraCount)
{
    return ScaledTo(inParams, Layout(inParams, inShowProgram, inCameraCount).GetCameraView(0));
}

VideoFrameRef RenderMulticam(const std::vector<VideoFrameRef>& inCameras, std::uint64_t inSelectedTrack,
                             bool inShowProgram, bool inRecording, MultiCamRenderParams inParams)
{
    const Layout layout(inParams, inShowProgram, inCameras.size());
    Monitor monitor(inParams);
    // The index fixes the view, so a camera without a picture leaves its own place black and moves
    // no other.
    for (std::size_t camera = 0; camera < inCameras.size(); ++camera)
        monitor.Show(inCameras[camera], layout.GetCameraView(camera));
    // A selection past the last camera gives no outline and leaves the program view black.
    if (inSelectedTrack < inCameras.size())
    {
        // Outlined after the camera pictures, which would otherwise paint over it.
        monitor.Outline(layout.GetCameraView(inSelectedTrack), inRecording ? kRecordingColor : kSelectedColor);
        if (inShowProgram)
            monitor.Show(inCameras[inSelectedTrack], layout.GetProgramView());
    }
    return monitor.Finish();
}

VideoFrameRef RenderNonMulticam(const std::vector<VideoFrameRef>& inFrames, bool inShowProgram,
                                MultiCamRenderParams inParams, const Guid& inBlackFrameKey)
{
    const auto shown = std::ranges::find_if(inFrames, [](const VideoFrameRef& inFrame) { return bool(inFrame); });
    if (shown == inFrames.end())
    {
        // A cached frame is returned without comparing it with inParams, so the key must differ
        // wherever size, format or aspect ratio does.
        VideoFrameRef black = SharedVideoFrameCache::RetrieveFromCache(inBlackFrameKey);
        if (!black && Succeeded(CreateVideoFrame(black, inParams.mPixelFormat, inParams.mWidth, inParams.mHeight,
                                                 inParams.mPixelAspectRatio, FrameFill::TransparentBlack)))
            SharedVideoFrameCache::InsertIntoCache(black, inBlackFrameKey, kCachePriority_Normal);
        return black;
    }
    // Handed out as it came, neither copied nor scaled to the monitor.
    if (!inShowProgram)
        return *shown;
    Monitor monitor(inParams);
    // A camera count of 1 will do, as the program view depends only on the panes.
    monitor.Show(*shown, Layout(inParams, inShowProgram, 1).GetProgramView());
    return monitor.Finish();
}

} // namespace Nilo
