#pragma once

#include "Quor/EffectParameter.h"
#include "host/VideoFormat.h"

#include <algorithm>
#include <cmath>

namespace Host
{

template <class Value>
struct Key
{
    TickTime mTime;
    Value mValue;
};

/// A value that is constant, or keyframed in media time. Between two keys numbers and points move linearly and
/// anything else holds; before the first key and after the last the value holds.
template <class Value>
class Animated
{
public:
    static constexpr bool kInterpolates = std::is_floating_point_v<Value> || std::is_same_v<Value, Tavi::KeyframePoint>;

    Animated(Value inValue) : mKeys{{kTime_Zero, std::move(inValue)}} {}

    /// At least one key.
    Animated(std::vector<Key<Value>> inKeys) : mKeys(std::move(inKeys)), mHasKeyframes(true)
    {
        std::ranges::stable_sort(mKeys, {}, &Key<Value>::mTime);
    }

    bool HasKeyframes() const { return mHasKeyframes; }
    const std::vector<Key<Value>>& GetKeys() const { return mKeys; }

    Value At(TickTime inTime) const
    {
        const auto next = std::ranges::upper_bound(mKeys, inTime, {}, &Key<Value>::mTime);
        const Key<Value>& last = next == mKeys.begin() ? mKeys.at(0) : *std::prev(next);
        if constexpr (kInterpolates)
            if (next != mKeys.begin() && next != mKeys.end())
                return Mix(last.mValue, next->mValue,
                           (inTime - last.mTime).GetSeconds() / (next->mTime - last.mTime).GetSeconds());
        return last.mValue;
    }

private:
    static Value Mix(const Value& inA, const Value& inB, double inShare)
    {
        if constexpr (std::is_floating_point_v<Value>)
            return static_cast<Value>(std::lerp(inA, inB, inShare));
        else
            return {std::lerp(inA.mX, inB.mX, inShare), std::lerp(inA.mY, inB.mY, inShare)};
    }

    std::vector<Key<Value>> mKeys;
    bool mHasKeyframes = false;
};

template <class Value>
Animated<Value> Ramp(TickTime inStart, Value inFrom, TickTime inEnd, Value inTo)
{
    return std::vector<Key<Value>>{{inStart, inFrom}, {inEnd, inTo}};
}

/// For every value type that a keyframe can have.
template <class Value>
Quor::ParameterRef CreateParameter(const Animated<Value>& inValue,
                                   Quor::ParameterType inType = Quor::kParameterType_Value);

} // namespace Host
