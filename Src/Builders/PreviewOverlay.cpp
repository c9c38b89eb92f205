/*
 * Lays rendered previews over a cutlist wherever the preview map has entries for a hash. Previews
 * filed under the hash of the whole cutlist are placed first, then those of single nodes, and the
 * latter win where both exist. The result also keeps a reference to the cutlist underneath. When
 * no preview applies, the input cutlist itself is returned.
 */
#include "Builders/PreviewOverlay.h"

#include "Builders/CutlistSplicing.h"
#include "Nodes/RenderableNodePreviewImpl.h"

#include <algorithm>

namespace Korv
{
namespace
{

using PreviewEntries = std::vector<PreviewEntry>;

// Turns map entries into preview segments. One placer serves a whole build, so segments that use
// the same medium share a node. It keeps a reference to the map, which must outlive it.
class PreviewPlacer
{
public:
    explicit PreviewPlacer(const Tavi::PreviewMap& inPreviews) : mPreviews(inPreviews) {}

    /// Lays the previews that are filed under the segment's hash over the segment.
    void AddPreviewSegments(const CutlistSegment& inSegment, NodeFlags inFlags, const MutableCutlistRef& ioTarget)
    {
        const auto found = mPreviews.find(inSegment.mNodeHash);
        if (found == mPreviews.end() || found->second.empty())
            return;
        // A picture that does not change over time can be covered by repeating one preview. Others
        // must be shown at the very times they were made for.
        if (inFlags.Has(kNodeFlag_TimeInvariant))
            TileLongest(found->second, inSegment, ioTarget);
        else
            PlaceEach(found->second, inSegment, ioTarget);
    }

private:
    void PlaceEach(const PreviewEntries& inEntries, const CutlistSegment& inSegment, const MutableCutlistRef& ioTarget)
    {
        for (const PreviewEntry& entry : inEntries)
        {
            // Entry times count from the node's time 0, which lies at the segment's start minus
            // its offset. For a segment 100-120 with offset 10, an entry 0-50 spans 90-140. It is
            // shown at 100-120, from 10 into the preview.
            const TimeRange whole = TimeRange{entry.mStart, entry.mEnd} + (inSegment.mStart - inSegment.mOffset);
            const TimeRange shown = whole.Intersect({inSegment.mStart, inSegment.mEnd});
            if (const NodeRef node = GetPreviewNode(entry))
                ioTarget->AddSegment(shown.mStart, shown.mEnd, shown.mStart - whole.mStart, node);
        }
    }

    /// A still's preview fits anywhere. A short one, or one over an endless segment, would make too many tiles.
    void TileLongest(const PreviewEntries& inEntries, const CutlistSegment& inSegment,
                     const MutableCutlistRef& ioTarget)
    {
        const auto lengthOf = [](const PreviewEntry& inEntry) { return inEntry.mEnd - inEntry.mStart; };
        const PreviewEntry& longest = *std::ranges::max_element(inEntries, {}, lengthOf);
        const TickTime length = lengthOf(longest);
        const NodeRef node = length > kTime_Zero ? GetPreviewNode(longest) : nullptr;
        if (!node)
            return;

        // A preview of two seconds over a segment of five gives tiles of two, two and one. One
        // shorter than a second is placed once and leaves the rest uncovered.
        const bool repeats = length >= kTime_OneSecond && inSegment.mEnd < kTime_Max;
        const TickTime end = repeats ? inSegment.mEnd : std::min(inSegment.mEnd, inSegment.mStart + length);
        // Each tile starts at the preview's own beginning.
        for (TickTime start = inSegment.mStart; start < end; start += length)
            ioTarget->AddSegment(start, std::min(end, start + length), kTime_Zero, node);
    }

    /// Null for an entry whose object is no medium.
    NodeRef GetPreviewNode(const PreviewEntry& inEntry)
    {
        const Quor::MediaRef media(inEntry.mPreview);
        if (!media)
            return nullptr;
        // The reference adds an empty slot on first use, which is filled below and found again by
        // later entries.
        NodeRef& node = mNodes[media.Get()];
        if (!node)
        {
            const Quor::VideoStreamRef stream = Quor::GetVideoStream(media);
            node = CreateRenderableNodePreview(stream, stream->GetFieldType(), Quor::kScaleToFrame_Stretch);
        }
        return node;
    }

    const Tavi::PreviewMap& mPreviews;
    std::map<const Quor::Deprecated::IMedia*, NodeRef> mNodes;
};

} // namespace

CutlistRef BuildCutlistWithPreviews(const CutlistRef& inCutlist, const Tavi::PreviewMap& inPreviews)
{
    if (inPreviews.empty())
        return inCutlist;
    PreviewPlacer placer(inPreviews);

    const MutableCutlistRef ofWhole = CreateMutableCutlist(inCutlist->GetName());
    // The whole cutlist is treated as one endless segment with offset 0. The empty flags make its
    // entries go to their own times instead of being tiled.
    placer.AddPreviewSegments({kTime_Zero, kTime_Max, kTime_Zero, inCutlist->GetHash()}, {}, ofWhole);
    ofWhole->MakeImmutable();

    const MutableCutlistRef ofNodes = CreateMutableCutlist(inCutlist->GetName());
    for (const CutlistSegment& segment : GetSegments(inCutlist))
        if (NodeRef node; Succeeded(inCutlist->GetNode(segment.mNodeHash, node)) && node)
            placer.AddPreviewSegments(segment, node->GetNodeFlags(), ofNodes);
    ofNodes->MakeImmutable();

    // Node previews are the overlay here, so they take precedence over those of the whole.
    const CutlistRef previews = OverlayCutlists(ofNodes, ofWhole);
    if (previews->GetSegmentCount() == 0)
        return inCutlist;
    const MutableCutlistRef withPreviews = CreateMutableCutlist(inCutlist->GetName());
    withPreviews->SetCutlistUnderPreviews(inCutlist);
    LayOver(previews, inCutlist, withPreviews);
    withPreviews->MakeImmutable();
    return withPreviews;
}

} // namespace Korv
