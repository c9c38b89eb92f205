/*
 * Turns Animated values into the parameter objects that effects read. Each object keeps its own
 * const curve and answers from the sorted keys. A constant is stored as a single key at time zero
 * with HasKeyframes false, so the methods ask that flag and not the number of keys. GetText writes
 * the whole curve through the AsText overloads.
 */
#include "host/Parameter.h"

#include "Quor/Media.h"
#include "qelcore/Text.h"

#include <charconv>

namespace Host
{
namespace
{

/// The shortest text that reads back as the same number.
template <class Number>
requires std::is_arithmetic_v<Number> std::string AsText(Number inValue)
{
    std::array<char, 32> text;
    // The plus promotes char, std::uint8_t and bool to int, so that 'A' is written as 65 and true
    // as 1; std::to_chars takes no bool. 32 characters hold any 64-bit integer and the shortest
    // form of any double.
    return {text.begin(), std::to_chars(text.begin(), text.end(), +inValue).ptr};
}

std::string AsText(const Tavi::KeyframePoint& inPoint)
{
    return AsText(inPoint.mX) + ':' + AsText(inPoint.mY);
}

std::string AsText(const std::u16string& inText)
{
    // The length in front keeps a ';' or '=' inside the text from passing for the end of a key:
    // "a;b" becomes "3:a;b". It counts UTF-16 units, not the UTF-8 bytes that follow.
    return AsText(inText.size()) + ':' + qelcore::utility::UTF16to8(inText);
}

std::string AsText(const Guid& inGuid)
{
    return inGuid.AsUTF8();
}

std::string AsText(const Tavi::BinaryData& inData)
{
    return Quor::EncodeBinaryDataToUTF8String(inData.Bytes());
}

template <class Value>
class Parameter final : public OLT::Component<Parameter<Value>, Quor::IHostEffectParameter>
{
public:
    Parameter(const Animated<Value>& inValue, Quor::ParameterType inType) : mValue(inValue), mType(inType) {}

    Tavi::KeyframeType GetValueType() const override { return Tavi::kKeyframeTypeOf<Value>; }
    Quor::ParameterType GetParameterType() const override { return mType; }
    bool HasKeyframes() const override { return mValue.HasKeyframes(); }

    bool IsConstant() const override
    {
        const auto& keys = mValue.GetKeys();
        // If no two neighbours differ, all values are equal. Keys of 5 and 5 are therefore
        // constant, though HasKeyframes is true.
        return std::ranges::adjacent_find(keys, std::not_equal_to(), &Key<Value>::mValue) == keys.end();
    }

    TickTime GetNextKeyframeTime(TickTime inTime) const override
    {
        // Strictly later: with keys at 0 and 10, asking at 0 gives 10, and asking at 10 gives
        // kTime_Invalid.
        const auto next = std::ranges::upper_bound(mValue.GetKeys(), inTime, {}, &Key<Value>::mTime);
        return HasKeyframes() && next != mValue.GetKeys().end() ? next->mTime : kTime_Invalid;
    }

    Result GetValueAtTime(TickTime inTime, Tavi::KeyframeBase& outKeyframe) const override
    {
        // The cast below is valid only for a keyframe of this very type.
        if (outKeyframe.GetType() != GetValueType())
            return kResultFail;
        static_cast<Tavi::Keyframe<Value>&>(outKeyframe).SetValue(mValue.At(inTime));
        outKeyframe.mTime = inTime;
        outKeyframe.mAttributes.front() =
            Animated<Value>::kInterpolates ? Tavi::kKeyframeInterpolation_Linear : Tavi::kKeyframeInterpolation_Hold;
        return kResultOK;
    }

    std::shared_ptr<const Tavi::KeyframeBase> GetKeyframeAtTime(TickTime inTime) const override
    {
        // Only the exact time of a key counts. The search relies on the order that Animated sets
        // up.
        if (!HasKeyframes() || !std::ranges::binary_search(mValue.GetKeys(), inTime, {}, &Key<Value>::mTime))
            return nullptr;
        const auto keyframe = std::make_shared<Tavi::KeyframeOf<Value>>();
        // Where several keys share this time, the last of them gives the value, as in playback.
        GetValueAtTime(inTime, *keyframe);
        return keyframe;
    }

    std::string GetText() const override
    {
        if (!HasKeyframes())
            return AsText(mValue.At(kTime_Zero));
        std::string text;
        // Keys of 0 at tick 0 and 100 at tick 500 give "0=0;500=100;", while a constant 100 is
        // just "100".
        for (const Key<Value>& key : mValue.GetKeys())
            text += AsText(key.mTime.GetTicks()) + '=' + AsText(key.mValue) + ';';
        return text;
    }

private:
    const Animated<Value> mValue;
    const Quor::ParameterType mType;
};

} // namespace

template <class Value>
Quor::ParameterRef CreateParameter(const Animated<Value>& inValue, Quor::ParameterType inType)
{
    return OLT::Create<Parameter<Value>>(inValue, inType);
}

// The template's body is only in this file, so a value type without a line here fails to link. A
// new one also needs a fitting AsText.
template Quor::ParameterRef CreateParameter(const Animated<char>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<std::uint8_t>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<std::int16_t>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<std::uint16_t>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<std::int32_t>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<std::uint32_t>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<std::int64_t>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<std::uint64_t>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<float>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<double>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<std::u16string>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<bool>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<Guid>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<Tavi::BinaryData>&, Quor::ParameterType);
template Quor::ParameterRef CreateParameter(const Animated<Tavi::KeyframePoint>&, Quor::ParameterType);

} // namespace Host
