#pragma once

#include "Quor/VideoFormat.h"
#include "Tavi/Keyframe.h"

namespace Quor
{

enum ParameterType : std::uint32_t
{
    kParameterType_Value = 0,
    kParameterType_LayerReference = 13 ///< An unsigned 32-bit track ID.
};

/// The value of a layer reference that names no track.
inline constexpr std::uint32_t kNoTrackID = 0xFFFFFFFF;

/// A keyframed parameter. It never changes, and may be asked on any thread.
class IHostEffectParameter : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IHostEffectParameter> kInterfaceID{Guid("6B1E48D3-F09A-4C72-85B4-D37A2C90E615")};

    virtual Tavi::KeyframeType GetValueType() const = 0;
    virtual bool HasKeyframes() const = 0;
    virtual bool IsConstant() const = 0;

    /// The time of the first keyframe after the given one, or kTime_Invalid.
    virtual TickTime GetNextKeyframeTime(TickTime inTime) const = 0;

    /// Fills a keyframe of the parameter's own type; one of another type fails and stays as it was.
    virtual Result GetValueAtTime(TickTime inTime, Tavi::KeyframeBase& outKeyframe) const = 0;

    /// Null when no keyframe lies at that very time.
    virtual std::shared_ptr<const Tavi::KeyframeBase> GetKeyframeAtTime(TickTime inTime) const = 0;
    virtual ParameterType GetParameterType() const = 0;

    /// Parameters that differ in any value at any time differ in their text.
    virtual std::string GetText() const = 0;

    template <class Value>
    Value ValueAt(TickTime inTime) const
    {
        Tavi::KeyframeOf<Value> keyframe;
        GetValueAtTime(inTime, keyframe);
        return keyframe.GetValue();
    }
};

using ParameterRef = OLT::InterfaceRef<IHostEffectParameter>;
using ParameterList = std::vector<ParameterRef>;

} // namespace Quor
