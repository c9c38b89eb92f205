#include "Sources/SampleFrames.h"

#include "Sources/FrameFiltering.h"
#include "Sources/WrappingSource.h"

#include <algorithm>

namespace Korv
{
namespace
{

/// One frame of the input, with the needed samples that fall on it.
struct InputFrame
{
    FrameTime mTime;
    SampleKeySet mKeys;
};

/// A mix of all the samples at once holds these many input frames and the output at most. One that takes them as they
/// come holds the output, sums as large as two frames, the samples of one pass, and the frames that were prefetched;
/// a prefetch of two keeps it within as much.
constexpr std::size_t kMostInputFramesHeld = 8;
constexpr std::size_t kPrefetchedInputFramesWhenStreaming = 2;
constexpr std::size_t kFramesOfSums = 2;
static_assert(kPrefetchedInputFramesWhenStreaming + kInputFramesPerPass + kFramesOfSums <= kMostInputFramesHeld);

std::vector<InputFrame> FindInputFrames(const SampleKeySet& inNeeded, IRenderableSource& inInput,
                                        const CutlistRenderParams& inParams)
{
    std::vector<InputFrame> frames;
    for (const SampleKey& key : inNeeded)
    {
        const FrameTime time = MapFrameTimeOf(inInput, FrameTime::Progressive(key.mTime), inParams);
        auto frame = std::ranges::find(frames, time, &InputFrame::mTime);
        if (frame == frames.end())
            frame = frames.insert(frame, {time, {}});
        frame->mKeys.insert(key);
    }
    return frames;
}

/// Files the samples of one rendered frame in the table.
class SampleConformer
{
public:
    SampleConformer(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams, SampleFrameMap& ioTable)
        : mFrame(inFrame), mParams(ParamsForFrameSize(inParams, inFrame)), mTable(ioTable)
    {
    }

    void Conform(const InputFrame& inInput)
    {
        // The lines of a progressive frame serve either field, for as long as the input shows that frame.
        const SampleKeySet inPlace = inInput.mTime.IsProgressive() ? inInput.mKeys : FileMovedFields(inInput);
        const auto wants = [&](Field inField) { return std::ranges::count(inPlace, inField, &SampleKey::mField) > 0; };
        const bool isWhole = wants(kField_Upper) && wants(kField_Lower);
        if (!inPlace.empty())
            File(inPlace, isWhole ? GetWholeFrame() : GetField(inPlace.begin()->mField));
    }

private:
    /// A field that is wanted on the other field's lines is deinterlaced, and then serves its own lines too. Returns
    /// the samples that are wanted only where they are.
    SampleKeySet FileMovedFields(const InputFrame& inInput)
    {
        SampleKeySet inPlace;
        for (const Field field : {kField_Upper, kField_Lower})
        {
            const TickTime time = field == kField_Upper ? inInput.mTime.mUpper : inInput.mTime.mLower;
            const SampleKey own{time, field};
            const SampleKey moved{time, field == kField_Upper ? kField_Lower : kField_Upper};
            if (inInput.mKeys.contains(moved))
                File({own, moved}, {KeepOneField(mFrame, field, mParams)});
            else if (inInput.mKeys.contains(own))
                inPlace.insert(own);
        }
        return inPlace;
    }

    SampleFrame GetWholeFrame() const
    {
        return {IsPacked() ? MakeAddressableFrameForRenderParams(mFrame, mParams) : mFrame};
    }

    /// The two fields of an odd height differ in size, and a field frame would fit only the lower.
    SampleFrame GetField(Field inField) const
    {
        if (!IsPacked() || mParams.mHeight % 2 != 0)
            return {mFrame};
        const VideoFrameRef field = CreateFieldVideoFrameForRenderParams(mParams);
        if (!field || Failed(ScaleConvertFrame(mFrame, field, inField, mParams)))
            return {};
        return {field, true};
    }

    bool IsPacked() const { return FormatNeedsFieldCopy(mFrame->GetPixelFormat()); }

    void File(const SampleKeySet& inKeys, const SampleFrame& inSample)
    {
        for (const SampleKey& key : inKeys)
            mTable[key] = inSample;
    }

    const VideoFrameRef mFrame;
    const CutlistRenderParams mParams;
    SampleFrameMap& mTable;
};

} // namespace

bool CanHoldSampleFrames(const SampleKeySet& inNeeded, IRenderableSource& inInput, const CutlistRenderParams& inParams)
{
    return FindInputFrames(inNeeded, inInput, inParams).size() <= kMostInputFramesHeld;
}

std::optional<SampleFrameMap> GatherSampleFrames(const SampleKeySet& inNeeded, IRenderableSource& inInput,
                                                 const CutlistRenderParams& inParams)
{
    SampleFrameMap table;
    if (!StreamSampleFrames(inNeeded, inInput, inParams,
                            [&](const SampleFrameMap& inSamples) { table.insert(inSamples.begin(), inSamples.end()); }))
        return std::nullopt;
    return table;
}

void PrefetchSampleFrames(const SampleKeySet& inNeeded, IRenderableSource& inInput, const CutlistRenderParams& inParams,
                          PrefetchList& ioPrefetches)
{
    std::vector<InputFrame> frames = FindInputFrames(inNeeded, inInput, inParams);
    if (frames.size() > kMostInputFramesHeld)
        frames.resize(kPrefetchedInputFramesWhenStreaming);
    for (const InputFrame& frame : frames)
        inInput.Prefetch(frame.mTime, inParams, ioPrefetches);
}

bool StreamSampleFrames(const SampleKeySet& inNeeded, IRenderableSource& inInput, const CutlistRenderParams& inParams,
                        const std::function<void(const SampleFrameMap&)>& inUse)
{
    for (const InputFrame& frame : FindInputFrames(inNeeded, inInput, inParams))
    {
        SampleFrameMap samples;
        SampleConformer(RenderFrameOf(inInput, frame.mTime, inParams), inParams, samples).Conform(frame);
        if (std::ranges::any_of(samples, [](const auto& inEntry) { return !inEntry.second.mFrame; }))
            return false;
        inUse(samples);
    }
    return true;
}

} // namespace Korv
