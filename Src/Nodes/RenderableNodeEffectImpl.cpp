/*
 * Builds the graph node for one effect on a clip, and the operator that renders it. The factory
 * gathers effect, parameters, rate and duration in an EffectSetup; the node turns them into text
 * properties, which give it its identity, and then becomes immutable. GetOperator joins that
 * shared setup to the settings of one render, and the operator's Apply converts the frame to a
 * working pixel format and calls the host effect. The operator's hash builds on the node's hash,
 * so a value that alters the picture must reach a hashed property or one of the Mix calls.
 */
#include "Nodes/RenderableNodeEffectImpl.h"

#include "Frames/FrameConform.h"
#include "Graph/PropertyText.h"
#include "Korv/MatchNames.h"
#include "Nodes/RenderLayout.h"

#include <algorithm>

namespace Korv
{
namespace
{

const auto kFilterMatchName = ImmutableString::CreateStatic("EffectNode::FilterMatchName");
const auto kStreamLabel = ImmutableString::CreateStatic("EffectNode::StreamLabel");
const auto kEffectDuration = ImmutableString::CreateStatic("EffectNode::EffectDuration");
const auto kFilterOpaqueData = ImmutableString::CreateStatic("EffectNode::FilterOpaqueData");
const auto kFilterParams = ImmutableString::CreateStatic("EffectNode::FilterParams");
const auto kRuntimeInstanceID = ImmutableString::CreateStatic("EffectNode::RuntimeInstanceID");
const auto kLayerInputHashes = ImmutableString::CreateStatic("EffectNode::LayerInputHashes");

bool IsLayerReference(const Quor::ParameterRef& inParameter)
{
    return inParameter->GetParameterType() == Quor::kParameterType_LayerReference;
}

// The reference is read at time zero alone, so one track ID stands for the whole length of the
// effect.
std::uint32_t GetReferencedTrackID(const Quor::ParameterRef& inParameter)
{
    return inParameter->ValueAt<std::uint32_t>(kTime_Zero);
}

// Keyframes alone do not make a parameter animated: while IsConstant() holds, the node can still
// count as time-invariant.
bool IsAnimated(const Quor::ParameterRef& inParameter)
{
    return inParameter->HasKeyframes() && !inParameter->IsConstant();
}

std::string GetParametersText(const Quor::ParameterList& inParameters)
{
    std::string text = UInt64ToUTF8String(inParameters.size()) + '\n';
    for (const Quor::ParameterRef& parameter : inParameters)
        text += parameter->GetText() + '\n';
    return text;
}

/// Null when there is no such track.
Guid GetTrackHash(const Quor::TrackGroupRef& inGroup, std::uint32_t inTrackID, const ImmutableString& inLabel)
{
    for (const Quor::TrackRef& track : OLT::Require<Quor::ITrackList>(inGroup)->GetTracks())
    {
        // The reference is empty for a track that offers no cutlists, so it is tested before the
        // track ID is asked for.
        const Tavi::CutlistProviderRef provider(track);
        if (!provider || OLT::Require<Quor::ITrackState>(track)->GetTrackID() != inTrackID)
            continue;
        if (const CutlistRef cutlist = provider->GetCutlist(inLabel, true))
            return cutlist->GetHash();
    }
    // Also reached when the matching track has no cutlist for the label; the caller then writes
    // out the null hash.
    return {};
}

// For parameters that refer to no track, to the clip's own track and to track 5, the result is
// "Not Set;Self;" followed by the hash of track 5 and a semicolon. The own track is given by a
// word, since its cutlist would take in the very clip that holds this effect. Without a track
// group the text is empty.
std::string GetLayerInputText(const Quor::ParameterList& inParameters, const ClipPlacement& inPlacement,
                              const ImmutableString& inLabel)
{
    std::string text;
    for (const Quor::ParameterRef& parameter : inParameters)
    {
        if (!inPlacement.mTrackGroup || !IsLayerReference(parameter))
            continue;
        const std::uint32_t trackID = GetReferencedTrackID(parameter);
        if (trackID == Quor::kNoTrackID)
            text += "Not Set";
        else if (trackID == inPlacement.mTrackID)
            text += "Self";
        else
            text += GetTrackHash(inPlacement.mTrackGroup, trackID, inLabel).AsUTF8();
        text += ';';
    }
    return text;
}

/// What a node shares with every operator made from it.
struct EffectSetup
{
    Quor::HostEffectRef mHostEffect;
    Quor::ParameterList mParameters;
    FrameRate mFrameRate;
    TickTime mDuration;
    bool mReadsSequenceTime; ///< It is time-variant by its nature, or reads another track.
};

class EffectNodeOperator final : public OLT::Component<EffectNodeOperator, IRenderableNodeOperator>
{
public:
    // Shares the setup by pointer, so the operator may outlive the node, but keeps its own copy of
    // the render settings, the node's hash and its flags.
    EffectNodeOperator(std::shared_ptr<const EffectSetup> inSetup, const EffectRenderParams& inParams,
                       const Guid& inNodeHash, NodeFlags inNodeFlags)
        : mSetup(std::move(inSetup)), mParams(inParams), mNodeHash(inNodeHash), mNodeFlags(inNodeFlags)
    {
    }

    Result Apply(const FrameTime& inMediaTime, const FrameTime& inEffectTime, const CutlistRenderParams& inParams,
                 const VideoFrameRef& inFrame, const SubTreeRenderRef& inInput, VideoFrameRef& outFrame) override
    {
        const Quor::IHostEffect& effect = *mSetup->mHostEffect;
        const PixelFormat given = inFrame->GetPixelFormat();
        const PixelFormat working = SelectNearestPixelFormat({inParams.mPixelFormat}, given,
                                                             effect.GetPixelFormats(inFrame, inParams.mPixelFormat),
                                                             inParams.mRenderQuality, false);
        // The conversion is judged by the format of the frame it returns. On a mismatch the effect
        // is not called, and the result is reported as out of memory.
        const VideoFrameRef frame = ConvertFrameToRenderFormat(inParams, inFrame, working);
        if (frame->GetPixelFormat() != working)
            return kRenderResultOutOfMemory;

        const FrameRate rate = mSetup->mFrameRate;
        // Index and count are both in frames of the setup's rate: at 25 frames per second, an
        // effect time of one second in a duration of four gives index 25 and count 100. The index
        // follows the effect time, not the media time.
        return effect.Render({.mMediaTime = inMediaTime.Earlier(),
                              .mEffectTime = inEffectTime.Earlier(),
                              .mFrameRate = rate,
                              .mFrameIndex = inEffectTime.Earlier().ToFrame64(rate),
                              .mFrameCount = mSetup->mDuration.ToFrame64(rate),
                              .mFrame = frame,
                              .mInput = inInput,
                              .mParams = mParams,
                              .mParameters = mSetup->mParameters},
                             outFrame);
    }

    Guid GetHash(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        IdentityHash hash("EffectNodeOperator");
        // A time-invariant node leaves the time out, so that its frames at different times share
        // one hash. An animated parameter brings the time in and sets them apart.
        if (!mNodeFlags.Has(kNodeFlag_TimeInvariant))
            hash.Mix(inTime);
        hash.Mix(mNodeHash, inParams.mWidth, inParams.mHeight, inParams.mPixelAspectRatio, inParams.mScaleX,
                 inParams.mScaleY, inParams.mRenderQuality, inParams.mAlternateRenderQuality, inParams.mPixelFormat);
        hash.Mix(RenderLayout{inParams}, mSetup->mFrameRate);
        // This is the sequence time of the request. Another track can show something else there
        // while the node's own time and parameters stay the same, so the hash has to tell such
        // frames apart.
        if (mSetup->mReadsSequenceTime)
            hash.Mix(mParams.mTime);
        return hash.ToGuid();
    }

private:
    const std::shared_ptr<const EffectSetup> mSetup;
    const EffectRenderParams mParams;
    const Guid mNodeHash;
    const NodeFlags mNodeFlags;
};

class RenderableNodeEffectImpl final : public OLT::Component<RenderableNodeEffectImpl, RenderableNodeCommonImpl,
                                                             IRenderableNodeOperatorProvider, IRenderableKeyframeOwner>
{
public:
    using RenderableNodeCommonImpl::GetOperator;

    // Copies the setup once, and the operators then share that copy. The properties have to be set
    // here, because the factory makes the node immutable right after construction.
    RenderableNodeEffectImpl(const EffectSetup& inSetup, const ClipPlacement& inPlacement)
        : mSetup(std::make_shared<EffectSetup>(inSetup))
    {
        const Quor::IHostEffect& effect = *inSetup.mHostEffect;
        // A label that the effect does not list is dropped: mStreamLabel stays empty, and the
        // property, the layer hashes and the operators all use the empty label.
        if (!inPlacement.mLabel.empty() && effect.GetStreamLabels().contains(inPlacement.mLabel))
            mStreamLabel = inPlacement.mLabel;

        SetProperty(kFilterMatchName, effect.GetMatchName().c_str());
        SetProperty(kStreamLabel, mStreamLabel.c_str());
        // The duration counts towards the identity of a time-variant effect only, so trimming a
        // clip does not set its other effects apart.
        if (effect.IsTimeVariant())
            SetProperty(kEffectDuration, Int64ToUTF8String(inSetup.mDuration.GetTicks()));
        // If the effect has opaque data but fails to deliver it, the property is left out.
        if (Tavi::BinaryData data; effect.HasOpaqueData() && Succeeded(effect.GetOpaqueData(data)))
            SetProperty(kFilterOpaqueData, Quor::EncodeBinaryDataToUTF8String(data.Bytes()));
        SetProperty(kFilterParams, GetParametersText(inSetup.mParameters));
        // Kept out of the hash, since instances with equal settings but different IDs would
        // otherwise hash differently.
        SetProperty(kRuntimeInstanceID, UInt32ToUTF8String(effect.GetRuntimeInstanceID()), Hashed::No);
        SetProperty(kLayerInputHashes, GetLayerInputText(inSetup.mParameters, inPlacement, mStreamLabel));
    }

    // The prefetch provider interface is the one ID that gets true here.
    bool Withholds(const Guid& inID) const { return inID == kIRenderableNodePrefetchProviderInterfaceID; }

    ImmutableString GetNodeType() const override
    {
        static const auto sType = ImmutableString::CreateStatic("RenderableNodeEffectImpl");
        return sType;
    }

    const Quor::ParameterList& GetParameters() const override { return mSetup->mParameters; }
    bool IsTimeVariant() const override { return mSetup->mHostEffect->IsTimeVariant(); }

    // Opacity and motion get no operator, so a caller must be ready for null. For other effects
    // each call makes a new operator, which holds the settings of that request.
    OperatorRef GetOperator(const FrameTime&, const CutlistRenderParams& inParams) override
    {
        const ImmutableString name = mSetup->mHostEffect->GetMatchName();
        if (name == kMatchnameOpacity || name == kMatchnameMotion)
            return nullptr;
        // The effect takes a single scale, so the smaller one is used: 0.5 across and 0.25 down
        // give 0.25.
        const EffectRenderParams params{.mBounds = inParams.GetOutputRect(),
                                        .mFieldType = inParams.mFieldType,
                                        .mRenderQuality = inParams.mRenderQuality,
                                        .mPixelAspectRatio = inParams.mPixelAspectRatio,
                                        .mIsStandalone = false,
                                        .mScale = static_cast<float>(std::min(inParams.mScaleX, inParams.mScaleY)),
                                        .mTime = inParams.mFrameTime.Earlier(),
                                        .mStreamLabel = mStreamLabel};
        return OLT::Create<EffectNodeOperator>(mSetup, params, GetHash(), GetNodeFlags());
    }

private:
    // To be time-invariant, the node must neither read sequence time nor have an animated
    // parameter. The second flag looks up a property that the constructor writes last, so the
    // flags must not be computed before that.
    NodeFlags ComputeNodeFlags() const override
    {
        const bool changes = mSetup->mReadsSequenceTime || std::ranges::any_of(mSetup->mParameters, IsAnimated);
        return kNodeFlag_PositionInvariant.With(kNodeFlag_TimeInvariant, !changes)
            .With(kNodeFlag_SelfContained, !FindProperty(kLayerInputHashes, Hashed::Yes));
    }

    const std::shared_ptr<const EffectSetup> mSetup;
    ImmutableString mStreamLabel;
};

} // namespace

NodeRef CreateRenderableNodeEffect(const Quor::HostEffectRef& inEffect, const Quor::ParameterList& inParameters,
                                   FrameRate inFrameRate, TickTime inDuration, const ClipPlacement& inPlacement)
{
    // A reference to the clip's own track counts here as well, as CollectTrackReferences() is not
    // told the placement.
    const bool readsSequenceTime = inEffect->IsTimeVariant() || !CollectTrackReferences(inParameters).empty();
    const auto node = OLT::Create<RenderableNodeEffectImpl>(
        EffectSetup{inEffect, inParameters, inFrameRate, inDuration, readsSequenceTime}, inPlacement);
    node->MakeImmutable();
    return node;
}

// The name starts empty and is returned that way if GetProperty() writes nothing.
std::string GetEffectMatchName(const NodeRef& inNode)
{
    std::string name;
    inNode->GetProperty(kFilterMatchName, name);
    return name;
}

bool IsTrackMatteEffect(const NodeRef& inNode)
{
    return kMatchnameKey_TrackMatte.Compare(GetEffectMatchName(inNode)) == 0;
}

// The set merges duplicates, and the ID for no track is taken out: references to 3, to none and to
// 3 again give just 3.
std::set<std::uint32_t> CollectTrackReferences(const Quor::ParameterList& inParameters)
{
    std::set<std::uint32_t> trackIDs;
    for (const Quor::ParameterRef& parameter : inParameters)
        if (IsLayerReference(parameter))
            trackIDs.insert(GetReferencedTrackID(parameter));
    trackIDs.erase(Quor::kNoTrackID);
    return trackIDs;
}

} // namespace Korv
