#pragma once

#include "Korv/RenderableSource.h"
#include "Tavi/SampleWeights.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

/// The input samples that a time blend needs, as frames, and their mixing.
namespace Korv
{

using SampleKeySet = std::set<SampleKey>;

/// A frame that shows a sample's moment on the lines of the key's field.
struct SampleFrame
{
    VideoFrameRef mFrame;
    bool mIsSingleField = false; ///< The frame holds those lines only.
};

using SampleFrameMap = std::map<SampleKey, SampleFrame>;

/// Whether the input frames that the samples fall on are few enough for a mix to hold them all. A blend of more takes
/// them one at a time, and has only its first few prefetched, since a prefetched frame stays until the render ends.
bool CanHoldSampleFrames(const SampleKeySet& inNeeded, IRenderableSource& inInput, const CutlistRenderParams& inParams);

/// All three ask for an input frame once, however many of the samples it carries. A sample that the input does not have
/// is left out of the table. There is no table when a frame could not be made.
std::optional<SampleFrameMap> GatherSampleFrames(const SampleKeySet& inNeeded, IRenderableSource& inInput,
                                                 const CutlistRenderParams& inParams);
void PrefetchSampleFrames(const SampleKeySet& inNeeded, IRenderableSource& inInput, const CutlistRenderParams& inParams,
                          PrefetchList& ioPrefetches);

/// Hands the samples of one input frame at a time to inUse, in order of time, in a table of their own that is released
/// before the next frame is rendered. False, having stopped, when a frame could not be made.
bool StreamSampleFrames(const SampleKeySet& inNeeded, IRenderableSource& inInput, const CutlistRenderParams& inParams,
                        const std::function<void(const SampleFrameMap&)>& inUse);

/// Both fill one field of the output, or with kField_Both all of it, and first scale a sample of another size. The
/// accumulation skips samples that are not in the table, and fails when none is.
[[nodiscard]] Result AccumulateSamples(const WeightedSampleList& inSamples, const SampleFrameMap& inTable,
                                       const VideoFrameRef& inOutput, Field inField, RenderQuality inQuality);
[[nodiscard]] Result DissolveSamples(const SampleFrame& inA, const SampleFrame& inB, float inShareOfB,
                                     const VideoFrameRef& inOutput, Field inField, RenderQuality inQuality);

inline constexpr std::size_t kInputFramesPerPass = 4;

class SampleMix;

/// The accumulation above for samples that come a few at a time, holding only those that wait to be summed: its sums
/// take as much memory as two output frames at most, however many samples there are.
class SampleAccumulation
{
public:
    /// The samples must outlive the accumulation. Throws std::bad_alloc.
    SampleAccumulation(const WeightedSampleList& inSamples, const VideoFrameRef& inOutput, Field inField,
                       RenderQuality inQuality);
    ~SampleAccumulation();

    /// Takes those of the samples that are in the table, and holds them until they are summed: a pass over the sums
    /// costs more than reading a sample, so the caller sums after kInputFramesPerPass frames.
    void Add(const SampleFrameMap& inTable);
    void Sum();
    [[nodiscard]] Result Finish();

private:
    const WeightedSampleList& mSamples;
    std::unique_ptr<SampleMix> mMix;
};

} // namespace Korv
