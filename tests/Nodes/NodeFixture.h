/*
 * Places a clip in a sequence of its own and takes its nodes out of the graph, so that a test can
 * hash or render one node directly. A clip node is the first input of the node at that frame, and
 * a media node is the first input of the clip node. Hashes and renders use the small format's
 * parameters unless a test hands FrameHashOf others.
 */
#pragma once

#include "Graph/RenderableNodeCommonImpl.h"
#include "Support/Editing.h"

namespace Testing
{

/// The node of the only clip, or the transition, at that frame.
inline Tavi::NodeRef LayerAt(const Host::SequenceRef& inSequence, std::int64_t inFrame)
{
    return Korv::GetNodeInput(NodeAt(inSequence, inFrame), 0).mNode;
}

inline Tavi::NodeRef ClipNodeOf(Host::Clip inClip, const Host::VideoFormat& inFormat = kSmallFormat)
{
    // Without a duration of its own the clip lasts five frames, so that a test can ask for a later
    // frame than the first.
    inClip.mDuration = inClip.mDuration > kTime_Zero ? inClip.mDuration : Frames(5);
    return LayerAt(Stack({inClip}, inFormat), inClip.mStart.ToFrame64(inFormat.mFrameRate));
}

inline Tavi::NodeRef MediaNodeOf(const Host::Clip& inClip, const Host::VideoFormat& inFormat = kSmallFormat)
{
    return Korv::GetNodeInput(ClipNodeOf(inClip, inFormat), 0).mNode;
}

inline Korv::CutlistRenderParams SmallParams()
{
    return ParamsFor(Host::Sequence::Create(kSmallFormat), 0);
}

inline Guid FrameHashOf(const Tavi::NodeRef& inNode, std::int64_t inFrame,
                        const Korv::CutlistRenderParams& inParams = SmallParams())
{
    // The frame is counted at the small format's rate even when the parameters hold another, so a
    // test that changes the rate leaves the time alone.
    const auto time = Korv::MakeFrameTime(Frames(inFrame), kSmallFormat.mFrameRate, inParams.mFieldType);
    return Korv::GetNodeProducer(inNode, time, inParams)->GetFrameHash(time, inParams);
}

/// The code and the frame of a render at time 0.
inline std::pair<Result, Tavi::VideoFrameRef> RenderProducer(const Korv::ProducerRef& inProducer)
{
    Tavi::VideoFrameRef frame;
    const Result result = inProducer->RenderFrame({}, SmallParams(), frame);
    return {result, frame};
}

inline std::pair<Result, Tavi::VideoFrameRef> RenderNode(const Tavi::NodeRef& inNode)
{
    return RenderProducer(Korv::GetNodeProducer(inNode, {}, SmallParams()));
}

inline Host::Effect TestEffect(decltype(Host::Effect::mRender) inRender, bool inIsTimeVariant = false)
{
    return {.mMatchName = OLT::ImmutableString::CreateStatic("Test"),
            .mRender = std::move(inRender),
            .mIsTimeVariant = inIsTimeVariant};
}

} // namespace Testing
