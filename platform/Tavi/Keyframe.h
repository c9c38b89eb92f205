/*
 * Carries parameter values of different types through one base class. Keyframe<Value> takes its
 * tag from kKeyframeTypeOf at compile time, and GetType gives it to code that holds only a
 * KeyframeBase. KeyframeOf picks the class to create for a value type, so that points get the
 * extra fields of PointKeyframe.
 */
#pragma once

#include "Tavi/BinaryData.h"
#include "Tavi/MediaTypes.h"

#include <array>
#include <string>

namespace Tavi
{

enum KeyframeType : std::int32_t
{
    kKeyframeType_None = -1, ///< Of a parameter without a value.
    // The values below count up from here to 15 for a point, so an entry inserted between them
    // renumbers the rest.
    kKeyframeType_Int8 = 1,
    kKeyframeType_UInt8,
    kKeyframeType_Int16,
    kKeyframeType_UInt16,
    kKeyframeType_Int32,
    kKeyframeType_UInt32,
    kKeyframeType_Int64,
    kKeyframeType_UInt64,
    kKeyframeType_Float,
    kKeyframeType_Double,
    kKeyframeType_Text,
    kKeyframeType_Bool,
    kKeyframeType_Guid,
    kKeyframeType_Arbitrary,
    kKeyframeType_Point
};

/// The first of a keyframe's attribute words.
enum KeyframeInterpolation : std::uint32_t
{
    kKeyframeInterpolation_Linear = 0,
    kKeyframeInterpolation_Hold = 1
};

/// A parameter's value at a time. The caller makes one of the parameter's type and has the parameter fill it.
class KeyframeBase
{
public:
    // Lets a keyframe be deleted through the base, which matters for values that own memory, such
    // as text.
    virtual ~KeyframeBase() = default;
    virtual KeyframeType GetType() const = 0;

    TickTime mTime;
    // Word 0 holds a KeyframeInterpolation, so the zero fill means linear.
    std::array<std::uint32_t, 10> mAttributes{};
};

struct KeyframePoint
{
    double mX = 0;
    double mY = 0;

    bool operator==(const KeyframePoint&) const = default;
};

// clang-format off
template <class Value> inline constexpr KeyframeType kKeyframeTypeOf = kKeyframeType_None;
// char and signed char are distinct types, and only char is mapped here.
template <> inline constexpr KeyframeType kKeyframeTypeOf<char> = kKeyframeType_Int8;
template <> inline constexpr KeyframeType kKeyframeTypeOf<std::uint8_t> = kKeyframeType_UInt8;
template <> inline constexpr KeyframeType kKeyframeTypeOf<std::int16_t> = kKeyframeType_Int16;
template <> inline constexpr KeyframeType kKeyframeTypeOf<std::uint16_t> = kKeyframeType_UInt16;
template <> inline constexpr KeyframeType kKeyframeTypeOf<std::int32_t> = kKeyframeType_Int32;
template <> inline constexpr KeyframeType kKeyframeTypeOf<std::uint32_t> = kKeyframeType_UInt32;
template <> inline constexpr KeyframeType kKeyframeTypeOf<std::int64_t> = kKeyframeType_Int64;
template <> inline constexpr KeyframeType kKeyframeTypeOf<std::uint64_t> = kKeyframeType_UInt64;
template <> inline constexpr KeyframeType kKeyframeTypeOf<float> = kKeyframeType_Float;
template <> inline constexpr KeyframeType kKeyframeTypeOf<double> = kKeyframeType_Double;
template <> inline constexpr KeyframeType kKeyframeTypeOf<std::u16string> = kKeyframeType_Text;
template <> inline constexpr KeyframeType kKeyframeTypeOf<bool> = kKeyframeType_Bool;
template <> inline constexpr KeyframeType kKeyframeTypeOf<Guid> = kKeyframeType_Guid;
template <> inline constexpr KeyframeType kKeyframeTypeOf<BinaryData> = kKeyframeType_Arbitrary;
template <> inline constexpr KeyframeType kKeyframeTypeOf<KeyframePoint> = kKeyframeType_Point;
// clang-format on

template <class Value>
class Keyframe : public KeyframeBase
{
    // A type without a specialization above keeps kKeyframeType_None and is refused at compile
    // time.
    static_assert(kKeyframeTypeOf<Value> != kKeyframeType_None);

public:
    KeyframeType GetType() const override { return kKeyframeTypeOf<Value>; }

    Value GetValue() const { return mValue; }
    void SetValue(Value inValue) { mValue = std::move(inValue); }

private:
    // Value-initialized, so an unfilled keyframe reads as 0, false or empty.
    Value mValue{};
};

using ArbKeyframe = Keyframe<BinaryData>;

/// A point, with the host's description of the path through it, which rendering never reads.
class PointKeyframe : public Keyframe<KeyframePoint>
{
public:
    KeyframePoint GetPoint() const { return GetValue(); }

    std::int32_t mPathInterpolation = 5;
    std::int32_t mPathOptions = 4;
    std::array<KeyframePoint, 2> mTangents{};
    std::int32_t mPathState = 0;
    TimeRange mPathTimes;
};

/// The class to make for a parameter with values of that type.
template <class Value>
using KeyframeOf = std::conditional_t<std::is_same_v<Value, KeyframePoint>, PointKeyframe, Keyframe<Value>>;

// Pins the layout, so that a member added or widened stops the build. The base's 56 bytes are 8
// for the virtual table pointer, 8 for mTime and 40 for the ten attribute words; a double adds 8.
static_assert(sizeof(KeyframeBase) == 56 && sizeof(Keyframe<double>) == 64 && sizeof(PointKeyframe) == 136);

} // namespace Tavi
