/*
 * Blends weighted samples into an output frame, or into the lines of one of its fields.
 * AccumulateSamples and DissolveSamples take all their samples at once and write the result
 * directly. SampleAccumulation takes them in passes: Add queues the samples of a table, Sum folds
 * the queue into a running sum, and Finish writes that sum to the output. The first failure is
 * kept in the mix and makes its final step fail.
 */
#include "Frames/RenderHelpers.h"
#include "Nilo/VideoFrame.h"
#include "Sources/SampleFrames.h"

namespace Korv
{

/// The weighted sources of one mix, each as large as the lines that it fills. A mix that streams sums each source as it
/// comes, and keeps none.
class SampleMix
{
public:
    // The destination covers only the rows of inField, and every source is brought to that size.
    // For the upper field of a frame 1080 lines high, that is 540 rows.
    SampleMix(const VideoFrameRef& inOutput, Field inField, RenderQuality inQuality, bool inStreams = false)
        : mOutput(inOutput), mDestination(Nilo::WritePixels(inOutput).FieldRows(inField)), mField(inField),
          mQuality(inQuality)
    {
        if (inStreams)
            mSum.emplace(mDestination.mWidth, mDestination.mHeight, mDestination.mFormat);
    }

    void Add(const SampleFrame& inSample, double inWeight)
    {
        // A single-field sample already consists of just the field's lines, so all its rows are
        // read. Taking every second row of it would leave half a field.
        const Zeph_ConstImage pixels =
            Nilo::ReadPixels(inSample.mFrame).FieldRows(inSample.mIsSingleField ? kField_Both : mField);
        const bool fits = pixels.mWidth == mDestination.mWidth && pixels.mHeight == mDestination.mHeight;
        mSources.push_back({fits ? pixels : ScaleToFit(pixels), inWeight});
        // Adds up how much of the mix comes from opaque frames; Finish compares the total with a
        // whole weight.
        mOpaqueWeight += inSample.mFrame->IsKnownOpaque() ? inWeight : 0;
        // The queued sources refer to pixels that belong to the frames, so a streaming mix holds
        // the frames until they are summed. A mix that doesn't stream takes no such reference, and
        // its caller must keep the frames alive until the result is written.
        if (mSum)
            mHeldSamples.push_back(inSample.mFrame);
    }

    /// Adds the sources that wait to the sum of a mix that streams.
    void AddToSum()
    {
        // After a failure nothing more is summed, but the queues are still emptied, so that the
        // frames are let go.
        if (Succeeded(mResult) && !mSources.empty())
            mResult = mSum->Add(mSources);
        mSources.clear();
        mHeldSamples.clear();
        mScaledSamples.clear();
    }

    // A streaming mix first sums whatever is still queued, so a last AddToSum beforehand is
    // optional. Without streaming, a mix that received no sources fails and leaves the output
    // unwritten.
    Result Accumulate()
    {
        if (mSum)
            AddToSum();
        if (Failed(mResult))
            return kResultFail;
        if (mSum)
            return Finish(mSum->Write(mDestination));
        if (mSources.empty())
            return kResultFail;
        return Finish(Zeph_Accumulate(mSources, mDestination, mQuality, GetRenderHelpers()));
    }

    // Needs two sources, added in order, because it reads the first two entries without checking;
    // DissolveSamples adds them just before.
    Result CrossDissolve(float inShareOfSecond) const
    {
        if (Failed(mResult))
            return mResult;
        return Finish(Zeph_CrossDissolve(mSources[0].mImage, mSources[1].mImage, inShareOfSecond, mDestination,
                                         mQuality, GetRenderHelpers()));
    }

private:
    Result Finish(Result inResult) const
    {
        // Rounding can leave a full set of weights just short of one: ten times 0.1 adds up to
        // 0.9999999999999999. A mix of one field never marks the output opaque, as it says nothing
        // about the other field's lines.
        constexpr double kWholeWeight = 1 - 1e-6;
        if (Succeeded(inResult) && mField == kField_Both && mOpaqueWeight >= kWholeWeight)
            mOutput->NotifyOpaque();
        return inResult;
    }

    Zeph_ConstImage ScaleToFit(const Zeph_ConstImage& inPixels)
    {
        // The frame is stored in the mix first, since the returned image refers to its pixels. On
        // failure an empty image joins the sources, but mResult stops them from being used.
        VideoFrameRef& scaled = mScaledSamples.emplace_back();
        if (Succeeded(mResult))
            mResult = Nilo::CreateVideoFrame(scaled, mOutput->GetPixelFormat(), mDestination.mWidth,
                                             mDestination.mHeight, mOutput->GetPixelAspectRatio());
        if (Failed(mResult))
            return {};
        mResult = Zeph_ScaleConvert(inPixels, kField_Both, Nilo::WritePixels(scaled), mQuality);
        return Nilo::ReadPixels(scaled);
    }

    const VideoFrameRef mOutput;
    const Zeph_Image mDestination;
    const Field mField;
    const RenderQuality mQuality;
    std::vector<Zeph_WeightedImage> mSources;
    std::optional<Zeph_Accumulation> mSum;
    std::vector<VideoFrameRef> mHeldSamples; ///< Those of mSources that wait for the sum.
    std::vector<VideoFrameRef> mScaledSamples;
    double mOpaqueWeight = 0;
    Result mResult = kResultOK;
};

namespace
{

void AddSamples(const WeightedSampleList& inSamples, const SampleFrameMap& inTable, SampleMix& ioMix)
{
    // Samples absent from the table are passed over, which lets a streaming mix work through its
    // list with one partial table after another.
    for (const auto& [key, weight] : inSamples)
        if (const auto sample = inTable.find(key); sample != inTable.end())
            ioMix.Add(sample->second, weight);
}

} // namespace

Result AccumulateSamples(const WeightedSampleList& inSamples, const SampleFrameMap& inTable,
                         const VideoFrameRef& inOutput, Field inField, RenderQuality inQuality)
{
    SampleMix mix(inOutput, inField, inQuality);
    AddSamples(inSamples, inTable, mix);
    return mix.Accumulate();
}

Result DissolveSamples(const SampleFrame& inA, const SampleFrame& inB, float inShareOfB, const VideoFrameRef& inOutput,
                       Field inField, RenderQuality inQuality)
{
    SampleMix mix(inOutput, inField, inQuality);
    mix.Add(inA, 1.0 - inShareOfB);
    mix.Add(inB, inShareOfB);
    // For an inShareOfB of 0.25 the weights are 0.75 and 0.25. The highest quality sums them like
    // any other mix; lower ones use the dissolve, which takes the share itself and needs the
    // weights only for the opacity test.
    return inQuality >= kRenderQuality_Max ? mix.Accumulate() : mix.CrossDissolve(inShareOfB);
}

SampleAccumulation::SampleAccumulation(const WeightedSampleList& inSamples, const VideoFrameRef& inOutput,
                                       Field inField, RenderQuality inQuality)
    : mSamples(inSamples), mMix(std::make_unique<SampleMix>(inOutput, inField, inQuality, true))
{
}

// Defined here because destroying the unique_ptr needs the complete SampleMix.
SampleAccumulation::~SampleAccumulation() = default;

void SampleAccumulation::Add(const SampleFrameMap& inTable)
{
    AddSamples(mSamples, inTable, *mMix);
}

void SampleAccumulation::Sum()
{
    mMix->AddToSum();
}

Result SampleAccumulation::Finish()
{
    return mMix->Accumulate();
}

} // namespace Korv
