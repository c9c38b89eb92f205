#pragma once

#include "Korv/RenderableNodePrefetch.h"
#include "OLT/Component.h"
#include "Quor/VideoSource.h"

#include <functional>
#include <gtest/gtest.h>
#include <mutex>

namespace Testing
{

using namespace Tavi::Vocabulary;

/// Paints a number from 0 to 1023 into a field, or with kField_Both into the frame. The colour survives every pixel
/// format, and within one run of 32 numbers a mix of colours reads as the same mix of numbers.
void PaintNumber(const Tavi::VideoFrameRef& ioFrame, Field inField, int inNumber);

/// The number in a field, to a quarter; -1 when its rows do not all show the same.
double ReadNumber(const Tavi::VideoFrameRef& inFrame, Field inField = kField_Both);

/// "7" when both fields show one number, else the upper field's and the lower field's: "6/7". Or "no frame".
std::string ReadNumbers(const Tavi::VideoFrameRef& inFrame);

/// What a ScriptedVideoSource is and does.
struct SourceScript
{
    FrameRate mFrameRate = kFrameRate_Video25;
    FieldType mFieldType = kFieldType_Progressive;
    std::uint32_t mWidth = 16;
    std::uint32_t mHeight = 12;
    PixelAspectRatio mPixelAspectRatio = kPixelAspectRatio_Square;
    PixelFormat mPixelFormat = kPixelFormat_BGRA_4444_8u; ///< The invalid format lists none.
    AlphaChannel mAlphaChannel = kAlphaChannel_None;
    PulldownCadence mCadence = kPulldownCadence_None;
    TickTime mDuration = kTime_OneSecond * 10;
    bool mIsStill = false;
    bool mIsContinuous = false;
    bool mHoldsLastFrame = false; ///< Then a time past its duration reads its last frame, as the back end's readers do.
    bool mRequiresDeinterlace = false;
    bool mAcceptsStreamData = true;
    bool mPassesThrough = false;
    bool mHasFrameIDs = true; ///< Without them nothing is cached, and every read makes a frame that is not shared.
    bool mGivesFrames = true; ///< When false, a handing-over read succeeds without a frame.
    bool mGivesUnusableFrames = false; ///< Hands over frames that no image routine can read or write.
    bool mLeavesPixelsUnmade = false;  ///< Its frames' pixels are made when they are first needed.
    bool mIsAsyncReader = false;       ///< Its asynchronous reads never finish by themselves.
    Result mAsyncStartResult = kResultOK;
    double mAsyncTimeout = 1;

    /// Runs before each frame is made, on the reading thread. It may fail, throw or wait at a Gate.
    std::function<Result(std::int64_t inFrame)> mOnRead{};

    /// With mLeavesPixelsUnmade, runs whenever a frame makes rows of its pixels, on the making thread. It may throw, as
    /// a reader does whose file no longer holds the frame.
    std::function<void(std::int64_t inFrame)> mOnMake{};

    /// When set, a handing-over read gives this code and reads nothing.
    Result mHandingOverFailure = kResultOK;

    /// In place of the numbers: frame n shows n, or when interlaced 2n in its first field and 2n + 1 in its second.
    std::function<void(const Tavi::VideoFrameRef& ioFrame, std::int64_t inFrame)> mPaint{};
};

/// A reader for tests. It hands over frames at its own size and format, whatever is asked, through the frame cache.
class ScriptedVideoSource final
    : public OLT::Component<ScriptedVideoSource, Quor::Deprecated::IVideoSource, Tavi::ISource, Quor::IAsyncVideoReader>
{
public:
    explicit ScriptedVideoSource(SourceScript inScript = {}) : mScript(std::move(inScript)) {}

    /// The number of every frame that it began to make, in order. A frame found in the cache is not among them.
    std::vector<std::int64_t> GetReads() const;
    Quor::SourceFillRequest GetLastFillRequest() const;

    /// The size of every frame that it was asked for, by a read or a prefetch, in order.
    std::vector<Rect> GetAskedSizes() const;

    /// The request for a frame, and how many prefetch tokens are held.
    Quor::SourceFrameRequest RequestFor(std::int64_t inFrame) const { return {{inFrame, mScript.mFrameRate}}; }
    long GetOpenTokenCount() const { return mToken.use_count() - 1; }

    const SourceScript mScript;
    std::atomic<int> mAsyncStarts = 0;
    std::atomic<int> mAsyncCancels = 0;

    TickTime GetDuration() const override { return mScript.mDuration; }
    Tavi::SourceKind GetSourceKind() const override;

    FrameRate GetFrameRate() const override { return mScript.mFrameRate; }
    Rect GetBounds() const override { return Rect::OfSize(mScript.mWidth, mScript.mHeight); }
    PixelAspectRatio GetPixelAspectRatio() const override { return mScript.mPixelAspectRatio; }
    FieldType GetFieldType() const override { return mScript.mFieldType; }
    AlphaChannel GetAlphaChannel() const override { return mScript.mAlphaChannel; }
    bool IsStillImage() const override { return mScript.mIsStill; }
    void GetPixelFormats(PixelFormatList& ioFormats) const override
    {
        if (mScript.mPixelFormat != kPixelFormat_Invalid)
            ioFormats.push_back(mScript.mPixelFormat);
    }
    void GetPassThroughPixelFormats(PixelFormatList& ioFormats) const override;
    bool IsContinuousTime() const override { return mScript.mIsContinuous; }
    bool RequiresDeinterlace() const override { return mScript.mRequiresDeinterlace; }
    PulldownCadence GetPulldownCadence() const override { return mScript.mCadence; }
    bool AcceptsStreamData(const Tavi::BinaryData&) const override { return mScript.mAcceptsStreamData; }
    Guid GetModificationID() const override { return mID; }
    std::shared_ptr<void> GetPrefetchToken() override { return mToken; }
    Guid GetFrameID(const Quor::SourceFrameRequest& inRequest) const override;
    Result GetFormatDescription(TickTime, Quor::SourceFrameFormat& ioFormat, const Tavi::BinaryData&) const override;
    Result FillVideoFrame(const Quor::SourceFillRequest& inRequest, const Tavi::VideoFrameRef& inDestination) override;
    Result GetVideoFrame(const Quor::SourceFrameRequest& inRequest, Quor::ReadMode inMode,
                         Tavi::VideoFrameRef& outFrame) override;

    bool IsAsyncReadAvailable() const override { return mScript.mIsAsyncReader; }
    Result StartAsyncRead(const Quor::SourceFrameRequest&) override;
    Result CancelAsyncRead(const Quor::SourceFrameRequest&) override;
    bool ContinueWaitingForAsyncRead(const Quor::SourceFrameRequest&, double inSecondsWaited) override;

private:
    std::int64_t GetFrameNumber(TickTime inTime) const;
    Result BeginRead(std::int64_t inFrame);
    void Paint(const Tavi::VideoFrameRef& ioFrame, std::int64_t inFrame) const;
    Tavi::VideoFrameRef LeftUnmade(const Tavi::VideoFrameRef& inPainted, std::int64_t inFrame) const;

    const Guid mID = Guid::CreateUnique();
    const std::shared_ptr<void> mToken = std::make_shared<int>();
    mutable std::mutex mMutex;
    std::vector<std::int64_t> mReads;
    mutable std::vector<Rect> mAskedSizes;
    Quor::SourceFillRequest mLastFillRequest;
};

using ScriptedSourceRef = OLT::InterfaceRef<ScriptedVideoSource>;

ScriptedSourceRef CreateScriptedSource(SourceScript inScript = {});

/// The frames that a render prefetches must be the frames that it then reads from a source that is new.
testing::AssertionResult PrefetchesWhatItRead(const Korv::PrefetchList& inPrefetches,
                                              const ScriptedSourceRef& inSource);

} // namespace Testing
