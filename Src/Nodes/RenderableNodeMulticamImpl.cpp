/*
 * Composes a multicam view by rendering each input camera as a layer and passing the resulting
 * frames, in input order, to Nilo. The node holds the settings and inputs, and its producer takes
 * both over and builds one layer per input. Prefetching, layer construction, rendering and hashing
 * each derive the cameras' parameters through CameraParams, so for equal request parameters they
 * agree on how a camera is drawn. Camera indexes must therefore mean the same thing throughout:
 * position in the input list.
 */
#include "Nodes/RenderableNodeMulticamImpl.h"

#include "Frames/CutlistRenderer.h"
#include "Graph/PropertyText.h"
#include "Nilo/Multicam.h"
#include "Nodes/Layer.h"
#include "Nodes/RenderLayout.h"

namespace Korv
{
namespace
{

const auto kIsNonMultiCam = ImmutableString::CreateStatic("MulticamNode::IsNonMultiCam");
const auto kSelectedTrack = ImmutableString::CreateStatic("MulticamNode::SelectedTrack");
const auto kRecording = ImmutableString::CreateStatic("MulticamNode::Recording");
const auto kShowProgram = ImmutableString::CreateStatic("MulticamNode::ShowProgram");

/// The monitor's record and the render parameters name these members alike.
template <class To, class From>
To WithViewOf(To inTarget, const From& inView)
{
    // Only the members that describe the view are overwritten, and the rest of the target
    // survives. That lets the same function fill an empty monitor record from the render
    // parameters and later write a monitor view back over full render parameters without losing,
    // for example, their frame time.
    inTarget.mWidth = inView.mWidth;
    inTarget.mHeight = inView.mHeight;
    inTarget.mPixelAspectRatio = inView.mPixelAspectRatio;
    inTarget.mPixelFormat = inView.mPixelFormat;
    inTarget.mAlternateRenderQuality = inView.mAlternateRenderQuality;
    inTarget.mScaleX = inView.mScaleX;
    inTarget.mScaleY = inView.mScaleY;
    inTarget.mSourceWidth = inView.mSourceWidth;
    inTarget.mSourceHeight = inView.mSourceHeight;
    inTarget.mSourcePixelAspectRatio = inView.mSourcePixelAspectRatio;
    inTarget.mFieldType = inView.mFieldType;
    inTarget.mRenderQuality = inView.mRenderQuality;
    return inTarget;
}

Nilo::MultiCamRenderParams AsMonitorParams(const CutlistRenderParams& inParams)
{
    return WithViewOf(Nilo::MultiCamRenderParams(), inParams);
}

/// The parameters of each camera's view in the monitor.
class CameraParams
{
public:
    // Works out two variants once, one for the selected camera and one for the others, instead of
    // one per camera. The parameters come by value because the provider is replaced before both
    // variants are copied from them.
    CameraParams(const MulticamSettings& inSettings, std::size_t inCameraCount, CutlistRenderParams inParams)
        : mSettings(inSettings)
    {
        const Nilo::MultiCamRenderParams monitor = AsMonitorParams(inParams);
        inParams.mCutlistProvider = Tavi::CutlistProviderRef(inSettings.mSource);
        mSelected = WithViewOf(inParams, Nilo::SelectedRenderParams(monitor, inSettings.mShowProgram, inCameraCount));
        mOthers = WithViewOf(inParams, Nilo::UnSelectedRenderParams(monitor, inSettings.mShowProgram, inCameraCount));
    }

    const CutlistRenderParams& operator[](std::size_t inCamera) const
    {
        // Without multicam, each input is drawn as if selected. Otherwise, with four cameras and a
        // selected track of 2, input 2 gets mSelected and inputs 0, 1 and 3 get mOthers. A track
        // number past the last camera leaves all of them with mOthers.
        return mSettings.mIsNonMultiCam || inCamera == mSettings.mSelectedTrack ? mSelected : mOthers;
    }

private:
    // Held by reference, so this object must not outlive the settings it was made from.
    const MulticamSettings& mSettings;
    CutlistRenderParams mSelected;
    CutlistRenderParams mOthers;
};

class MulticamNodeProducer final : public OLT::Component<MulticamNodeProducer, IRenderableNodeProducer>
{
public:
    MulticamNodeProducer(const MulticamSettings& inSettings, const std::vector<NodeInput>& inCameras,
                         const FrameTime& inTime, const CutlistRenderParams& inParams)
        : mSettings(inSettings)
    {
        // Reads the member copy, which is already initialized here.
        const CameraParams params(mSettings, inCameras.size(), inParams);
        for (std::size_t i = 0; i < inCameras.size(); ++i)
            mCameras.emplace_back(inCameras[i], inTime, params[i]);
    }

    /// A camera that fails leaves its view empty, so that the others can still be watched.
    Result RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) override
    {
        const CameraParams params(mSettings, mCameras.size(), inParams);
        // Sized up front so that a camera without a frame leaves a null in its own slot and does
        // not shift the cameras behind it, which would upset the selected track's index.
        std::vector<VideoFrameRef> frames(mCameras.size());
        for (std::size_t i = 0; i < mCameras.size(); ++i)
            mCameras[i].Render(inTime, params[i], frames[i]);

        // The composed picture uses the caller's own view, not one of the cameras' derived views.
        const Nilo::MultiCamRenderParams monitor = AsMonitorParams(inParams);
        outFrame =
            mSettings.mIsNonMultiCam
                ? Nilo::RenderNonMulticam(frames, mSettings.mShowProgram, monitor, ComputeBlackFrameHash(inParams))
                : Nilo::RenderMulticam(frames, mSettings.mSelectedTrack, mSettings.mShowProgram, mSettings.mRecording,
                                       monitor);
        // A missing composed frame is the one failure reported here, since the cameras' own
        // results are dropped above.
        return outFrame ? kResultOK : kRenderResultFail;
    }

    Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        // The same derivation as in RenderFrame, so the camera hashes describe the views that are
        // really rendered.
        const CameraParams params(mSettings, mCameras.size(), inParams);
        IdentityHash hash("RenderableNodeMulticamImpl");
        for (std::size_t i = 0; i < mCameras.size(); ++i)
            hash.Mix(mCameras[i].GetFrameHash(inTime, params[i]), mCameras[i].mOffset);
        // These settings change the composition even when no camera's own picture changes, for
        // instance when recording starts.
        hash.Mix(mSettings.mSelectedTrack, mSettings.mShowProgram, mSettings.mRecording, mSettings.mIsNonMultiCam);
        hash.Mix(inParams.mWidth, inParams.mHeight, inParams.mPixelAspectRatio, inParams.mPixelFormat,
                 inParams.mRenderQuality, RenderLayout{inParams});
        return hash.ToGuid();
    }

private:
    const MulticamSettings mSettings;
    std::vector<CompositorLayer> mCameras;
};

} // namespace

RenderableNodeMulticamImpl::RenderableNodeMulticamImpl(const MulticamSettings& inSettings) : mSettings(inSettings)
{
    SetProperty(kIsNonMultiCam, Int32ToUTF8String(mSettings.mIsNonMultiCam));
    // Neither the choice of camera parameters nor the composition reads these two values without
    // multicam, so nodes that differ only in them get the same properties.
    if (!mSettings.mIsNonMultiCam)
    {
        SetProperty(kSelectedTrack, UInt64ToUTF8String(mSettings.mSelectedTrack));
        SetProperty(kRecording, Int32ToUTF8String(mSettings.mRecording));
    }
    SetProperty(kShowProgram, Int32ToUTF8String(mSettings.mShowProgram));
}

ImmutableString RenderableNodeMulticamImpl::GetNodeType() const
{
    static const auto sType = ImmutableString::CreateStatic("RenderableNodeMulticamImpl");
    return sType;
}

void RenderableNodeMulticamImpl::Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                          PrefetchList& ioPrefetches)
{
    const CameraParams params(mSettings, mInputs.size(), inParams);
    // An input's own time is the request time less its offset: at time 250, an input with offset
    // 100 is prefetched at 150.
    for (std::size_t i = 0; i < mInputs.size(); ++i)
        PrefetchNode(mInputs[i].mNode, inTime - mInputs[i].mOffset, params[i], ioPrefetches);
}

ProducerRef RenderableNodeMulticamImpl::GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams)
{
    return OLT::Create<MulticamNodeProducer>(mSettings, mInputs, inTime, inParams);
}

// The node comes back without inputs and not yet made immutable, so adding the cameras is left to
// the caller.
OLT::InterfaceRef<RenderableNodeMulticamImpl> CreateRenderableNodeMulticam(const MulticamSettings& inSettings)
{
    return OLT::Create<RenderableNodeMulticamImpl>(inSettings);
}

} // namespace Korv
