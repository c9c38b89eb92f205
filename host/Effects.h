#pragma once

#include "Quor/Effect.h"
#include "Quor/Transition.h"
#include "host/Parameter.h"
#include "qelmediatypes/BlendMode.h"

#include <functional>
#include <optional>

namespace Host
{

using TrackID = std::uint32_t;

struct EffectInput
{
    const Quor::EffectRenderCall& mCall;
    TickTime mKeyTime;           ///< At which to read the parameters.
    Quor::VideoFormatRef mLayer; ///< The track that a parameter names, as it was when the clip's node was built.

    template <class Value>
    Value GetParameter(std::size_t inIndex) const
    {
        return mCall.mParameters.at(inIndex)->ValueAt<Value>(mKeyTime);
    }
};

/// Two effects with one match name and equal parameters must draw the same.
struct Effect
{
    OLT::ImmutableString mMatchName{};
    Quor::ParameterList mParameters{};
    std::function<Result(const EffectInput& inInput, Tavi::VideoFrameRef& outFrame)> mRender{};
    PixelFormatList mPixelFormats{}; ///< Empty when it takes any.
    bool mIsTimeVariant = false;     ///< It reads a time or the duration other than through keyframes.
    bool mIsOff = false;
};

/// Points are in units of the frame's size from the top left.
struct Motion
{
    Animated<Tavi::KeyframePoint> mPosition = Tavi::KeyframePoint{0.5, 0.5};
    Animated<float> mScale = 100;                 ///< In percent.
    std::optional<Animated<float>> mScaleWidth{}; ///< When it differs from that of the height.
    Animated<float> mRotation = 0;                ///< In clockwise degrees.
    Animated<Tavi::KeyframePoint> mAnchor = Tavi::KeyframePoint{0.5, 0.5};
    Animated<double> mAntiFlicker = 0;
};

struct Opacity
{
    Animated<float> mPercent = 100;
    BlendMode mBlendMode = kBlendMode_Normal;
};

/// The library draws these two itself.
Effect MotionEffect(const Motion& inMotion);
Effect OpacityEffect(const Opacity& inOpacity);

/// All in percent.
struct ColorAdjustment
{
    Animated<float> mBrightness = 0;
    Animated<float> mContrast = 100;
    Animated<float> mSaturation = 100;
};

Effect ColorEffect(const ColorAdjustment& inAdjustment);

enum class MatteChannel : std::int32_t
{
    Alpha,
    Luma
};

/// Shows the clip only where the other track does, which is then no longer seen itself.
Effect TrackMatteEffect(TrackID inMatteTrack, MatteChannel inChannel = MatteChannel::Alpha);

/// The share of the incoming side runs from the start percent to the end percent; in reverse, the other way.
OLT::UnknownRef CreateCrossDissolve();

} // namespace Host
