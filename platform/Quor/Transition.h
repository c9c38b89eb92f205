#pragma once

#include "Quor/Sequence.h"
#include "Tavi/BinaryData.h"
#include "Tavi/VideoFrame.h"

#include <cstddef>

namespace Quor
{

inline constexpr Guid kTransitionInterfaceID{"3F0170DF-AA1A-42A9-98F7-45277C4C7FD3"};
inline constexpr Guid kTransitionEffectHolderInterfaceID{"49871955-0636-4556-920A-0D7E8F8BEEC6"};
inline constexpr Guid kHostTransitionInterfaceID{"D016F6D4-46F3-45EF-8CF5-58B4FC592BF9"};
inline constexpr Guid kHostEffectMatchNameInterfaceID{"30293DCD-3863-42EE-AF7E-0F581D64FB16"};

struct TransitionPosition
{
    float mX = 0;
    float mY = 0;
};

/// A transition's settings, on their way from the host through the library to the effect.
struct TransitionParameters
{
    TransitionPosition mStartPosition{};
    TransitionPosition mEndPosition{};
    TransitionPosition mCenterPosition{};
    float mStartPercent = 0;
    float mEndPercent = 100;
    float mBorderWidth = 0;
    std::uint32_t mBorderColor = 0;
    bool mSwitchSources = false;
    bool mReverse = false;
    std::vector<std::uint8_t> mDirections{}; ///< One bit each.
    std::uint64_t mAllocatorSlot = 0;
    std::int32_t mAntiAliasQuality = 0;
    Tavi::BinaryData mOpaqueData{};
};

static_assert(sizeof(TransitionParameters) == 96 && offsetof(TransitionParameters, mStartPercent) == 24);
static_assert(offsetof(TransitionParameters, mSwitchSources) == 40 &&
              offsetof(TransitionParameters, mDirections) == 48);
static_assert(offsetof(TransitionParameters, mAntiAliasQuality) == 80);
static_assert(offsetof(TransitionParameters, mOpaqueData) == 88);

/// A transition on a track. Also answers ITimeSpan and ITransitionEffectHolder.
class ITransition : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ITransition> kInterfaceID{kTransitionInterfaceID};

    /// A transition without one counts as absent.
    virtual OLT::UnknownRef GetEffect() const = 0;
    virtual TransitionParameters GetTransitionParameters() const = 0;
};

using TransitionRef = OLT::InterfaceRef<ITransition>;

class ITransitionEffectHolder : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ITransitionEffectHolder> kInterfaceID{kTransitionEffectHolderInterfaceID};

    /// Answers IHostTransition and IHostEffectMatchName.
    virtual OLT::UnknownRef GetTransitionEffect() const = 0;
};

/// The three frames have one size and one format. The two sides may carry the shared mark.
struct TransitionRenderCall
{
    const TransitionParameters& mParameters;
    Tavi::VideoFrameRef mOutgoing;
    Tavi::VideoFrameRef mIncoming;
    Tavi::VideoFrameRef mDestination;
    OLT::UnknownRef mOutgoingInput; ///< Both answer Korv::SubTreeRender, for a side at other times.
    OLT::UnknownRef mIncomingInput;
    std::uint32_t mFrameIndex;
    std::uint32_t mFrameCount;
    TimeRange mRange;
    FrameRate mFrameRate;
    RenderQuality mRenderQuality;
};

/// Draws a transition, on several threads at once.
class IHostTransition : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IHostTransition> kInterfaceID{kHostTransitionInterfaceID};

    virtual PixelFormatList GetSupportedPixelFormats() const = 0;
    virtual Result RenderTransition(const TransitionRenderCall& inCall) const = 0;
    virtual std::uint32_t GetRuntimeInstanceID() const = 0;
};

class IHostEffectMatchName : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IHostEffectMatchName> kInterfaceID{kHostEffectMatchNameInterfaceID};

    virtual OLT::ImmutableString GetMatchName() const = 0;
};

} // namespace Quor
