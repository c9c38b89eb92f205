#include "Frames/FrameConform.h"
#include "Graph/TimeRanges.h"
#include "Sources/SampleFrames.h"
#include "Sources/WrappingSource.h"

namespace Korv
{
namespace
{

constexpr Guid kRenderableSourceTimeBlendClassID{"4C7096FD-3442-4007-945A-58C04DBB3382"};

/// Which samples of the input each field of one frame mixes, and by what weights.
struct BlendPlan
{
    /// Then a field has all the samples that pass during it; otherwise it has the two around its time.
    bool mIsSpeedUp = false;
    WeightedSampleList mUpper{};
    WeightedSampleList mLower{};

    SampleKeySet GetNeededSamples() const
    {
        SampleKeySet keys;
        for (const WeightedSampleList* samples : {&mUpper, &mLower})
            for (const auto& [key, weight] : *samples)
                keys.insert(key);
        return keys;
    }

    /// A progressive frame, kField_Both, is mixed as its lower field would be.
    const WeightedSampleList& GetSamples(Field inField) const { return inField == kField_Upper ? mUpper : mLower; }

    Result Mix(SampleFrameMap& inTable, const VideoFrameRef& inOutput, Field inField, RenderQuality inQuality) const
    {
        const WeightedSampleList& samples = GetSamples(inField);
        if (mIsSpeedUp)
            return AccumulateSamples(samples, inTable, inOutput, inField, inQuality);
        const auto& [before, after] = std::tie(samples.front(), samples.back());
        if (!inTable.contains(before.first) && !inTable.contains(after.first))
            return kResultFail;
        return DissolveSamples(inTable[before.first], inTable[after.first], static_cast<float>(after.second), inOutput,
                               inField, inQuality);
    }
};

WeightedSampleList GetSamplesDuring(const TimeRange& inSpan, FrameRate inSampleRate, Field inField)
{
    WeightedSampleList samples;
    Tavi::GetWeightedSamplesForRange(inSpan, inSampleRate, inField, samples);
    Tavi::NormalizeSampleWeights(samples);
    return samples;
}

WeightedSampleList GetSamplesAround(TickTime inTime, FrameRate inSampleRate, Field inField)
{
    const Tavi::SamplePair pair = Tavi::GetSamplesAroundTime(inTime, inSampleRate);
    const double shareOfLater = Tavi::CalculateSampleWeight(inTime, pair);
    return {{{pair.mBefore, inField}, 1 - shareOfLater}, {{pair.mAfter, inField}, shareOfLater}};
}

/// Each sample held within the medium's frames, as a hold past either end is, with the weights of those that meet
/// joined. A reader asked for a frame past the end may draw one that does not exist.
WeightedSampleList HoldWithinMedium(const WeightedSampleList& inSamples, TickTime inDuration, FrameRate inSampleRate)
{
    WeightedSampleList held;
    for (const auto& [key, weight] : inSamples)
    {
        const SampleKey within{ClampToMediumFrames(key.mTime, inDuration, inSampleRate), key.mField};
        if (!held.empty() && held.back().first == within)
            held.back().second += weight;
        else
            held.push_back({within, weight});
    }
    return held;
}

/// Changes speed by blending. What needs no blending, or is not worth it, goes to a time mix over the same input.
class RenderableSourceTimeBlend final : public OLT::Component<RenderableSourceTimeBlend, WrappingSource>
{
public:
    static constexpr Guid kClassID = kRenderableSourceTimeBlendClassID;

    RenderableSourceTimeBlend(const RenderableSourceRef& inInput, const Tavi::TimeTransformRef& inTimeTransform,
                              double inSpeed, TickTime inMediaDuration)
        : Component(inInput), mTimeTransform(inTimeTransform), mClipSpeed(inSpeed), mMediaDuration(inMediaDuration),
          mTimeMix(TimeMixSource(inInput))
    {
    }

    void GetFrameRate(FrameRate& outRate) override { outRate = kFrameRate_Video1000; }
    void GetSampleRate(FrameRate& outRate) override { outRate = kFrameRate_Video1000; }

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams& inParams, FrameTime& outTime) override
    {
        outTime = IsWorthBlending(inParams) ? inTime : MapFrameTimeOf(*mTimeMix, inTime, inParams);
    }

    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override
    {
        if (const std::optional<BlendPlan> plan = PlanBlend(inTime, inParams))
            PrefetchSampleFrames(plan->GetNeededSamples(), *mInput, inParams, ioPrefetches);
        else
            mTimeMix->Prefetch(inTime, inParams, ioPrefetches);
    }

private:
    static bool IsWorthBlending(const CutlistRenderParams& inParams)
    {
        return inParams.mRenderQuality >= kRenderQuality_Medium;
    }

    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        const std::optional<BlendPlan> plan = PlanBlend(inTime, inParams);
        if (!plan)
            return RenderFrameOf(*mTimeMix, inTime, inParams);
        const SampleKeySet needed = plan->GetNeededSamples();
        if (plan->mIsSpeedUp && !CanHoldSampleFrames(needed, *mInput, inParams))
            return RenderStreamed(*plan, needed, inTime, inParams);

        std::optional<SampleFrameMap> table = GatherSampleFrames(needed, *mInput, inParams);
        if (!table || table->empty())
            return nullptr;
        const VideoFrameRef output = CreateOutput(inTime, inParams, table->begin()->second.mFrame);
        if (!output)
            return nullptr;
        const auto mix = [&](Field inField) {
            return Succeeded(plan->Mix(*table, output, inField, inParams.mRenderQuality));
        };
        return std::ranges::all_of(GetFields(inTime, inParams), mix) ? output : nullptr;
    }

    /// Sums the samples of each input frame as it comes, so that the render holds one input frame at a time.
    VideoFrameRef RenderStreamed(const BlendPlan& inPlan, const SampleKeySet& inNeeded, const FrameTime& inTime,
                                 const CutlistRenderParams& inParams) const
    {
        VideoFrameRef output;
        std::vector<std::unique_ptr<SampleAccumulation>> fields;
        std::size_t framesWaiting = 0;
        const auto add = [&](const SampleFrameMap& inSamples) {
            if (inSamples.empty())
                return;
            if (!output)
            {
                output = CreateOutput(inTime, inParams, inSamples.begin()->second.mFrame);
                for (const Field field : GetFields(inTime, inParams))
                    fields.push_back(std::make_unique<SampleAccumulation>(inPlan.GetSamples(field), output, field,
                                                                          inParams.mRenderQuality));
            }
            const bool isPassFull = ++framesWaiting == kInputFramesPerPass;
            for (const auto& field : fields)
            {
                field->Add(inSamples);
                if (isPassFull)
                    field->Sum();
            }
            framesWaiting %= kInputFramesPerPass;
        };
        if (!StreamSampleFrames(inNeeded, *mInput, inParams, add) || !output)
            return nullptr;
        const auto finish = [](const auto& inField) { return Succeeded(inField->Finish()); };
        return std::ranges::all_of(fields, finish) ? output : nullptr;
    }

    static VideoFrameRef CreateOutput(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                      const VideoFrameRef& inModel)
    {
        const VideoFrameRef output = CreateWorkingVideoFrame(inParams, inModel);
        if (output)
            output->SetFieldType(FrameTimeToFieldType(inTime));
        return output;
    }

    static std::vector<Field> GetFields(const FrameTime& inTime, const CutlistRenderParams& inParams)
    {
        const bool hasTwoFields = !inTime.IsProgressive() && inParams.mHeight > 1;
        return hasTwoFields ? std::vector{kField_Upper, kField_Lower} : std::vector{kField_Both};
    }

    std::optional<BlendPlan> PlanBlend(const FrameTime& inTime, const CutlistRenderParams& inParams) const
    {
        if (!IsWorthBlending(inParams))
            return std::nullopt;
        const FrameRate rate = SampleRateOf(*mInput);
        const Tavi::MediaDurations durations =
            Tavi::CalculateDurationsInMediaTime(rate, inParams.mFrameRate, inTime, mClipSpeed);
        if (durations.mUpper > durations.mSample || durations.mLower > durations.mSample)
            return HoldWithinMedium({true,
                                     GetSamplesDuring(GetSpan(inTime.mUpper, durations.mUpper), rate, kField_Upper),
                                     GetSamplesDuring(GetSpan(inTime.mLower, durations.mLower), rate, kField_Lower)},
                                    rate);

        const bool isInStep = durations.mUpper == durations.mSample && durations.mLower == durations.mSample;
        if (isInStep && StartsInputFrame(GetSampledTime(inTime.Earlier(), rate)))
            return std::nullopt;
        return HoldWithinMedium({false, GetSamplesAround(GetSampledTime(inTime.mUpper, rate), rate, kField_Upper),
                                 GetSamplesAround(GetSampledTime(inTime.mLower, rate), rate, kField_Lower)},
                                rate);
    }

    BlendPlan HoldWithinMedium(BlendPlan inPlan, FrameRate inSampleRate) const
    {
        for (WeightedSampleList* samples : {&inPlan.mUpper, &inPlan.mLower})
            *samples = Korv::HoldWithinMedium(*samples, mMediaDuration, inSampleRate);
        return inPlan;
    }

    /// Backwards the times are those of forward play mirrored at the medium's last tick, where a backward field
    /// starts. So the field that starts at t has the media after t forwards, and the media up to t's tick backwards.
    bool IsBackwards() const { return mClipSpeed < 0; }

    TimeRange GetSpan(TickTime inStart, TickTime inDuration) const
    {
        if (IsBackwards())
            return {inStart + kTime_OneTick - inDuration, inStart + kTime_OneTick};
        return {inStart, inStart + inDuration};
    }

    /// Slow motion dissolves from each sample to the next as from its start to the next one's. Backwards, a sample
    /// begins at its last tick.
    TickTime GetSampledTime(TickTime inTime, FrameRate inSampleRate) const
    {
        if (IsBackwards() && inSampleRate.HasFrames())
            return inTime + kTime_OneTick - TickTime(1, inSampleRate);
        return inTime;
    }

    bool StartsInputFrame(TickTime inTime) const
    {
        const FrameRate rate = FrameRateOf(*mInput);
        return rate >= kFrameRate_Video1000 || inTime.AlignToFrame(rate) == inTime;
    }

    const Tavi::TimeTransformRef mTimeTransform; ///< Only kept alive: the times arrive transformed.
    const double mClipSpeed;
    const TickTime mMediaDuration;
    const RenderableSourceRef mTimeMix;
};

} // namespace

RenderableSourceRef TimeBlendSource(const RenderableSourceRef& inSource, const Tavi::TimeTransformRef& inTimeTransform,
                                    const double& inSpeed, TickTime inMediaDuration)
{
    return OLT::Create<RenderableSourceTimeBlend>(inSource, inTimeTransform, inSpeed, inMediaDuration);
}

} // namespace Korv
