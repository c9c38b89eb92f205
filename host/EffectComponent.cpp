#include "host/EffectComponent.h"

#include "host/CutlistProviders.h"

namespace Host
{
namespace
{

/// Made anew for every node. It keeps the layer's cutlist as it was then, so that a render that is under way during an
/// edit still draws the picture that its hash names.
class EffectInstance final : public OLT::Component<EffectInstance, Quor::IHostEffect>
{
public:
    EffectInstance(std::shared_ptr<const Effect> inEffect, const EffectContext& inContext, std::uint32_t inID)
        : mEffect(std::move(inEffect)), mID(inID), mKeysOnEffectTime(inContext.mIsOnAdjustmentLayer)
    {
        const auto track = FindLayerTrack(*mEffect);
        if (const Tavi::CutlistRef cutlist = track ? inContext.mGetTrackCutlist(*track) : nullptr)
        {
            mLayer = PlayCutlist(inContext.mFormat, cutlist);
            mLayerHash = cutlist->GetHash();
        }
    }

    OLT::ImmutableString GetMatchName() const override { return mEffect->mMatchName; }
    std::uint32_t GetRuntimeInstanceID() const override { return mID; }
    bool IsTimeVariant() const override { return mEffect->mIsTimeVariant; }
    std::set<OLT::ImmutableString> GetStreamLabels() const override { return {}; }

    PixelFormatList GetPixelFormats(const Tavi::VideoFrameRef&, PixelFormat) const override
    {
        return mEffect->mPixelFormats.empty() ? PixelFormatList{kPixelFormat_Any} : mEffect->mPixelFormats;
    }

    /// A track that is built on its own knows no other, so the library cannot hash the layer there.
    bool HasOpaqueData() const override { return static_cast<bool>(mLayer); }

    Result GetOpaqueData(Tavi::BinaryData& outData) const override
    {
        const Guid::Bytes bytes = mLayerHash.GuidToBytes();
        outData = {bytes.data(), bytes.size()};
        return kResultOK;
    }

    Result Render(const Quor::EffectRenderCall& inCall, Tavi::VideoFrameRef& outFrame) const override
    {
        return mEffect->mRender({inCall, mKeysOnEffectTime ? inCall.mEffectTime : inCall.mMediaTime, mLayer}, outFrame);
    }

private:
    const std::shared_ptr<const Effect> mEffect;
    const std::uint32_t mID;
    const bool mKeysOnEffectTime; ///< On an adjustment layer the media time is that of the picture below.
    Quor::VideoFormatRef mLayer;
    Guid mLayerHash;
};

class EffectComponent final : public OLT::Component<EffectComponent, Quor::IEffectComponent, Quor::IEffectState>
{
public:
    EffectComponent(const Effect& inEffect, const EffectContext& inContext)
        : mEffect(std::make_shared<Effect>(inEffect)), mContext(inContext)
    {
    }

    Quor::HostEffectRef GetEffect() const override { return OLT::Create<EffectInstance>(mEffect, mContext, mID); }
    Quor::ParameterList GetParameters() const override { return mEffect->mParameters; }
    bool IsEffectSkipped() const override { return false; }
    bool IsEffectOff() const override { return mEffect->mIsOff; }

private:
    static inline std::atomic<std::uint32_t> sLastID = 0;

    const std::shared_ptr<const Effect> mEffect;
    const EffectContext mContext;
    const std::uint32_t mID = ++sLastID;
};

} // namespace

OLT::UnknownRef CreateEffectComponent(const Effect& inEffect, const EffectContext& inContext)
{
    return OLT::Create<EffectComponent>(inEffect, inContext);
}

std::optional<TrackID> FindLayerTrack(const Effect& inEffect)
{
    for (const Quor::ParameterRef& parameter : inEffect.mParameters)
        if (parameter->GetParameterType() == Quor::kParameterType_LayerReference)
            return parameter->ValueAt<TrackID>(kTime_Zero);
    return std::nullopt;
}

} // namespace Host
