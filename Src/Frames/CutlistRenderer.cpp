#include "Frames/CutlistRenderer.h"

#include "Frames/FrameConform.h"
#include "Frames/RenderFailure.h"
#include "Frames/RenderHelpers.h"
#include "Graph/MutableCutlist.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/VideoFrame.h"

#include <unordered_map>

namespace Korv
{

using Nilo::SharedVideoFrameCache;

namespace
{

/// Every field that a frame hash may read. A nested sequence is handed its own provider, which no hash reads; with it
/// left out, the levels below a nested medium are asked for the same frames when their hash and their render look.
Guid MakeNestedFrameKey(const CutlistRef& inCutlist, const CutlistRenderParams& inParams)
{
    static_assert(sizeof(CutlistRenderParams) == 128, "a field of the render parameters is missing here");
    return IdentityHash("nested frame")
        .Mix(reinterpret_cast<std::uintptr_t>(inCutlist.Get()), inParams.mFrameTime, inParams.mWidth, inParams.mHeight,
             inParams.mPixelAspectRatio, inParams.mPixelFormat, inParams.mFieldNumber, inParams.mAlternateRenderQuality,
             inParams.mScaleX, inParams.mScaleY, inParams.mRenderQuality, inParams.mRenderTag, inParams.mSourceWidth,
             inParams.mSourceHeight, inParams.mSourcePixelAspectRatio, inParams.mFrameRate, inParams.mFieldType,
             inParams.mSegmentMode, inParams.mCacheFlags)
        .ToGuid();
}

/// The frame hashes of nested cutlists worked out during the outermost render or hash on this thread. A medium's
/// hash holds the hash of its nested sequence's frame, and each level below would otherwise work out all the levels
/// under it again, for its hash and for its render. Graphs do not change, so a hash is the same wherever it is asked.
class NestedFrameHashes
{
public:
    NestedFrameHashes() : mOuter(std::exchange(tCurrent, this)) {}
    ~NestedFrameHashes() { tCurrent = mOuter; }

    NestedFrameHashes(const NestedFrameHashes&) = delete;
    NestedFrameHashes& operator=(const NestedFrameHashes&) = delete;

    static NestedFrameHashes* GetCurrent() { return tCurrent; }

    const Guid* Find(const Guid& inKey) const
    {
        const auto found = mHashes.find(inKey);
        return found == mHashes.end() ? nullptr : &found->second.mHash;
    }

    /// The cutlist is kept, so that no other can take its address while the key is here.
    void Add(const Guid& inKey, const CutlistRef& inCutlist, const Guid& inHash)
    {
        mHashes.try_emplace(inKey, Entry{inCutlist, inHash});
    }

private:
    struct Entry
    {
        CutlistRef mCutlist;
        Guid mHash;
    };

    static thread_local NestedFrameHashes* tCurrent;

    NestedFrameHashes* const mOuter;
    std::unordered_map<Guid, Entry> mHashes;
};

thread_local NestedFrameHashes* NestedFrameHashes::tCurrent = nullptr;

/// Runs the work with the thread's hashes, which last as long as the outermost call.
template <class Work>
auto WithNestedFrameHashes(const Work& inWork)
{
    if (NestedFrameHashes* const current = NestedFrameHashes::GetCurrent())
        return inWork(*current);
    NestedFrameHashes outermost;
    return inWork(outermost);
}

Guid WorkOutCutlistFrameHash(const CutlistRef& inCutlist, const CutlistRenderParams& inParams)
{
    ProducerRef producer;
    FrameTime nodeTime;
    GetCutlistProducerAtTime(inCutlist, inParams, producer, nodeTime);
    return producer ? producer->GetFrameHash(nodeTime, inParams) : ComputeBlackFrameHash(inParams);
}

VideoFrameRef RenderThroughCache(const ProducerRef& inProducer, const CutlistRenderParams& inParams,
                                 const FrameTime& inTime, const PixelFormatList& inRequestedFormats,
                                 bool inInsertIntoCache)
{
    if (!inProducer)
        return GetBlackVideoFrame(inParams);

    const auto convert = [&](const VideoFrameRef& inFrame) {
        return ConvertFrameToNearestFormat(inParams, inFrame, inParams.mPixelFormat, inRequestedFormats);
    };
    const Guid key = inProducer->GetFrameHash(inTime, inParams);
    if (const VideoFrameRef cached = SharedVideoFrameCache::RetrieveFromCache(key))
        return convert(cached);

    VideoFrameRef rendered;
    if (Failed(inProducer->RenderFrame(inTime, inParams, rendered)) || !rendered)
        return nullptr;
    const VideoFrameRef converted = convert(rendered);
    if (inInsertIntoCache)
    {
        // The key says nothing of the requested formats, and the next caller may ask for more than this one.
        const bool keepsPicture = CanHoldPicture(converted->GetPixelFormat(), rendered->GetPixelFormat());
        SharedVideoFrameCache::InsertIntoCache(keepsPicture ? converted : rendered, key, Nilo::kCachePriority_Normal);
    }
    return converted;
}

} // namespace

void CutlistRenderer::Initialize()
{
    Nilo::SetHelpersForMaking(GetRenderHelpers);
}

void CutlistRenderer::Shutdown()
{
    Nilo::SetHelpersForMaking(nullptr);
}

VideoFrameRef RenderProducerFrame(const ProducerRef& inProducer, const CutlistRenderParams& inParams,
                                  const FrameTime& inTime, const PixelFormatList& inRequestedFormats,
                                  bool inInsertIntoCache)
{
    try
    {
        return WithNestedFrameHashes([&](NestedFrameHashes&) {
            return RenderThroughCache(inProducer, inParams, inTime, inRequestedFormats, inInsertIntoCache);
        });
    }
    catch (...)
    {
        // Such as a reader's error found only as a frame's pixels are drawn, which names the file and the frame.
        RethrowAsRenderFailure();
    }
}

Result GetCutlistProducerAtTime(const CutlistRef& inCutlist, const CutlistRenderParams& inParams,
                                ProducerRef& outProducer, FrameTime& outNodeTime)
{
    NodeRef node;
    const CutlistRef cutlist = SelectCutlistForRender(inCutlist, inParams);
    if (const Result result = cutlist->GetNodeAtTime(inParams.mFrameTime, node, outNodeTime); Failed(result))
        return result;
    if (!node)
        outProducer = nullptr;
    else if (const auto provider = OLT::Query<IRenderableNodeProducerProvider>(node))
        outProducer = provider->GetProducer(outNodeTime, inParams);
    return kResultOK;
}

void PrefetchCutlistFrame(const CutlistRef& inCutlist, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches)
{
    NodeRef node;
    FrameTime nodeTime;
    if (!inCutlist ||
        Failed(SelectCutlistForRender(inCutlist, inParams)->GetNodeAtTime(inParams.mFrameTime, node, nodeTime)))
        return;
    if (const auto provider = OLT::Query<IRenderableNodePrefetchProvider>(node))
        provider->Prefetch(nodeTime, inParams, ioPrefetches);
}

Guid ComputeCutlistFrameHash(const CutlistRef& inCutlist, const CutlistRenderParams& inParams)
{
    return WithNestedFrameHashes([&](NestedFrameHashes& ioHashes) {
        const Guid key = MakeNestedFrameKey(inCutlist, inParams);
        if (const Guid* const known = ioHashes.Find(key))
            return *known;
        const Guid hash = WorkOutCutlistFrameHash(inCutlist, inParams);
        ioHashes.Add(key, inCutlist, hash);
        return hash;
    });
}

Guid ComputeBlackFrameHash(const CutlistRenderParams& inParams)
{
    return IdentityHash("BlackVideoFrame from RenderFrameFromCutlist")
        .Mix(inParams.mWidth, inParams.mHeight, inParams.mPixelAspectRatio, inParams.mPixelFormat)
        .ToGuid();
}

VideoFrameRef GetBlackVideoFrame(const CutlistRenderParams& inParams)
{
    const Guid key = ComputeBlackFrameHash(inParams);
    if (VideoFrameRef cached = SharedVideoFrameCache::RetrieveFromCache(key))
        return cached;
    const VideoFrameRef black = CreateVideoFrameForRenderParams(inParams, FrameFill::TransparentBlack);
    if (black)
        SharedVideoFrameCache::InsertIntoCache(black, key, Nilo::kCachePriority_Normal);
    return black;
}

} // namespace Korv
