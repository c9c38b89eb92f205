#pragma once

#include "Korv/RenderableSource.h"
#include "Tavi/SampleWeights.h"

#include <map>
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

/// Both ask for an input frame once, however many of the samples it carries. A sample that the input does not have is
/// left out of the table. There is no table when a frame could not be made.
std::optional<SampleFrameMap> GatherSampleFrames(const SampleKeySet& inNeeded, IRenderableSource& inInput,
                                                 const CutlistRenderParams& inParams);
void PrefetchSampleFrames(const SampleKeySet& inNeeded, IRenderableSource& inInput, const CutlistRenderParams& inParams,
                          PrefetchList& ioPrefetches);

/// Both fill one field of the output, or with kField_Both all of it, and first scale a sample of another size. The
/// accumulation skips samples that are not in the table, and fails when none is.
[[nodiscard]] Result AccumulateSamples(const WeightedSampleList& inSamples, const SampleFrameMap& inTable,
                                       const VideoFrameRef& inOutput, Field inField, RenderQuality inQuality);
[[nodiscard]] Result DissolveSamples(const SampleFrame& inA, const SampleFrame& inB, float inShareOfB,
                                     const VideoFrameRef& inOutput, Field inField, RenderQuality inQuality);

} // namespace Korv
