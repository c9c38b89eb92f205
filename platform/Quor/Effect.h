#pragma once

#include "OLT/ImmutableString.h"
#include "Quor/EffectParameter.h"
#include "Tavi/VideoFrame.h"

#include <set>

namespace Korv
{

/// What an effect is told about the frame that is being rendered.
struct EffectRenderParams
{
    qelmediatypes::Rect mBounds{};
    qelmediatypes::FieldType mFieldType = qelmediatypes::kFieldType_Invalid;
    qelmediatypes::RenderQuality mRenderQuality = qelmediatypes::kRenderQuality_High;
    qelmediatypes::PixelAspectRatio mPixelAspectRatio = qelmediatypes::kPixelAspectRatio_Square;
    bool mIsStandalone = true; ///< False within a sequence's render.
    float mScale = 1.0f;
    qelmediatypes::TickTime mTime{}; ///< In the sequence.
    qelmediatypes::TickTime mSecondTime{};
    OLT::ImmutableString mStreamLabel{};
};

} // namespace Korv

namespace Quor
{

inline constexpr Guid kEffectListOwnerInterfaceID{"C569D28F-1205-4CC8-A2E8-CCAC0BB59CED"};
inline constexpr Guid kEffectComponentInterfaceID{"8C53B108-ED7F-4173-862F-B83AB4FF42B7"};
inline constexpr Guid kEffectStateInterfaceID{"43E34059-3D63-43CB-887A-9F4006097267"};

struct EffectRenderCall
{
    TickTime mMediaTime;  ///< Of the incoming frame, in the clip's input.
    TickTime mEffectTime; ///< Counted in the clip.
    FrameRate mFrameRate;
    std::int64_t mFrameIndex;
    std::int64_t mFrameCount;
    Tavi::VideoFrameRef mFrame; ///< May carry the shared mark.
    OLT::UnknownRef mInput;     ///< Answers Korv::SubTreeRender, for the input at other media times.
    Korv::EffectRenderParams mParams;
    const ParameterList& mParameters;
};

/// One effect on one clip. It never changes, and renders on several threads at once.
class IHostEffect : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IHostEffect> kInterfaceID{Guid("0D7C3A91-5B28-4E47-A6F3-98E1C4B2D750")};

    virtual OLT::ImmutableString GetMatchName() const = 0;
    virtual std::uint32_t GetRuntimeInstanceID() const = 0;
    virtual Result Render(const EffectRenderCall& inCall, Tavi::VideoFrameRef& outFrame) const = 0;

    /// True when the picture depends on a time or on the duration even while the parameters stand still.
    virtual bool IsTimeVariant() const = 0;
    virtual PixelFormatList GetPixelFormats(const Tavi::VideoFrameRef& inFrame, PixelFormat inRenderFormat) const = 0;

    /// Whatever changes the picture and is not a parameter.
    virtual Result GetOpaqueData(Tavi::BinaryData& outData) const = 0;
    virtual bool HasOpaqueData() const = 0;
    virtual std::set<OLT::ImmutableString> GetStreamLabels() const = 0;
};

using HostEffectRef = OLT::InterfaceRef<IHostEffect>;

/// An entry of an effect list. Also answers IEffectState.
class IEffectComponent : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IEffectComponent> kInterfaceID{kEffectComponentInterfaceID};

    /// Null when the effect is not installed.
    virtual HostEffectRef GetEffect() const = 0;
    virtual ParameterList GetParameters() const = 0;
};

class IEffectState : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IEffectState> kInterfaceID{kEffectStateInterfaceID};

    virtual bool IsEffectSkipped() const = 0;
    virtual bool IsEffectOff() const = 0;
};

/// The effect that is applied last comes first. Entries that are no IEffectComponent are passed over.
using EffectList = std::vector<OLT::UnknownRef>;

class IEffectListOwner : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IEffectListOwner> kInterfaceID{kEffectListOwnerInterfaceID};

    virtual EffectList GetEffectList() const = 0;
};

} // namespace Quor
