/*
 * Wraps a chain of renderable sources in a cutlist with a single segment, so that tests can put
 * the chain through the normal cutlist path. The node in that segment serves as its own producer.
 * Rendering, which the observer sees first, and prefetching both map the incoming time through the
 * chain before they ask the chain for anything.
 */
#include "Support/ChainCutlist.h"

#include "Graph/IdentityHash.h"
#include "Graph/MutableCutlist.h"
#include "Graph/RenderableNodeCommonImpl.h"
#include "Nilo/VideoFrame.h"
#include "Sources/WrappingSource.h"

namespace Testing
{
namespace
{

using namespace Korv;

class ChainNode final : public OLT::Component<ChainNode, RenderableNodeCommonImpl, IRenderableNodeProducerProvider,
                                              IRenderableNodeProducer>
{
public:
    ChainNode(RenderableSourceRef inChain, RenderObserver inObserver)
        : mChain(std::move(inChain)), mObserver(std::move(inObserver))
    {
    }

    ImmutableString GetNodeType() const override { return ImmutableString::CreateStatic("ChainNode"); }
    ProducerRef GetProducer(const FrameTime&, const CutlistRenderParams&) override { return GetSelf(); }

    // The unique mID keeps the hashes of two nodes apart even when both wrap the same chain at the
    // same time and size.
    Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        return IdentityHash("ChainNode").Mix(mID, inTime, inParams.mWidth, inParams.mHeight).ToGuid();
    }

    Result RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) override
    {
        if (mObserver)
            mObserver(inParams);
        const FrameTime time = MapFrameTimeOf(*mChain, inTime, inParams);
        outFrame = Nilo::MakeWriteableVideoFrame(RenderFrameOf(*mChain, time, inParams), inParams.mRenderQuality);
        // The field type follows the mapped time, which can differ from the time that was asked
        // for.
        outFrame->SetFieldType(FrameTimeToFieldType(time));
        return kResultOK;
    }

private:
    void PrefetchSelf(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override
    {
        mChain->Prefetch(MapFrameTimeOf(*mChain, inTime, inParams), inParams, ioPrefetches);
    }

    const Guid mID = Guid::CreateUnique();
    const RenderableSourceRef mChain;
    const RenderObserver mObserver;
};

} // namespace

Tavi::CutlistRef MakeChainCutlist(const RenderableSourceRef& inChain, TickTime inEnd, RenderObserver inObserver)
{
    // The node is made immutable before it goes into the segment, and the cutlist only once the
    // segment is in it.
    const auto node = OLT::Create<ChainNode>(inChain, std::move(inObserver));
    node->MakeImmutable();
    const MutableCutlistRef cutlist = CreateMutableCutlist({});
    cutlist->AddSegment(kTime_Zero, inEnd, kTime_Zero, node);
    cutlist->MakeImmutable();
    return cutlist;
}

} // namespace Testing
