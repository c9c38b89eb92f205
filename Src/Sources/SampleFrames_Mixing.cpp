#include "Nilo/VideoFrame.h"
#include "Sources/SampleFrames.h"

namespace Korv
{
namespace
{

/// The weighted sources of one mix, each as large as the lines that it fills.
class SampleMix
{
public:
    SampleMix(const VideoFrameRef& inOutput, Field inField, RenderQuality inQuality)
        : mOutput(inOutput), mDestination(Nilo::WritePixels(inOutput).FieldRows(inField)), mField(inField),
          mQuality(inQuality)
    {
    }

    void Add(const SampleFrame& inSample, double inWeight)
    {
        const Zeph_ConstImage pixels =
            Nilo::ReadPixels(inSample.mFrame).FieldRows(inSample.mIsSingleField ? kField_Both : mField);
        const bool fits = pixels.mWidth == mDestination.mWidth && pixels.mHeight == mDestination.mHeight;
        mSources.push_back({fits ? pixels : ScaleToFit(pixels), inWeight});
        mOpaqueWeight += inSample.mFrame->IsKnownOpaque() ? inWeight : 0;
    }

    Result Accumulate() const
    {
        if (Failed(mResult) || mSources.empty())
            return kResultFail;
        return Finish(Zeph_Accumulate(mSources, mDestination, mQuality));
    }

    Result CrossDissolve(float inShareOfSecond) const
    {
        if (Failed(mResult))
            return mResult;
        return Finish(
            Zeph_CrossDissolve(mSources[0].mImage, mSources[1].mImage, inShareOfSecond, mDestination, mQuality));
    }

private:
    Result Finish(Result inResult) const
    {
        constexpr double kWholeWeight = 1 - 1e-6;
        if (Succeeded(inResult) && mField == kField_Both && mOpaqueWeight >= kWholeWeight)
            mOutput->NotifyOpaque();
        return inResult;
    }

    Zeph_ConstImage ScaleToFit(const Zeph_ConstImage& inPixels)
    {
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
    std::vector<VideoFrameRef> mScaledSamples;
    double mOpaqueWeight = 0;
    Result mResult = kResultOK;
};

} // namespace

Result AccumulateSamples(const WeightedSampleList& inSamples, const SampleFrameMap& inTable,
                         const VideoFrameRef& inOutput, Field inField, RenderQuality inQuality)
{
    SampleMix mix(inOutput, inField, inQuality);
    for (const auto& [key, weight] : inSamples)
        if (const auto sample = inTable.find(key); sample != inTable.end())
            mix.Add(sample->second, weight);
    return mix.Accumulate();
}

Result DissolveSamples(const SampleFrame& inA, const SampleFrame& inB, float inShareOfB, const VideoFrameRef& inOutput,
                       Field inField, RenderQuality inQuality)
{
    SampleMix mix(inOutput, inField, inQuality);
    mix.Add(inA, 1.0 - inShareOfB);
    mix.Add(inB, inShareOfB);
    return inQuality >= kRenderQuality_Max ? mix.Accumulate() : mix.CrossDissolve(inShareOfB);
}

} // namespace Korv
