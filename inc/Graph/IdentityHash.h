#pragma once

#include "Korv/Types.h"
#include "OLT/MixHash.h"
#include "qelcore/Flags.h"

#include <string_view>

namespace Korv
{

Guid HashValueToGuid(const OLT::HashValue& inValue);

/// Builds the hash of a node, a cutlist or a frame: a fixed tag, then the values in order. The frame cache serves by
/// hash alone, so a frame's hash must cover everything that changes its picture.
///
/// Records are mixed field by field. Any other record takes part by having a `MixInto(IdentityHash&) const`.
class IdentityHash
{
public:
    explicit IdentityHash(std::string_view inTag) { MixOne(inTag); }

    template <class... Values>
    IdentityHash& Mix(const Values&... inValues)
    {
        (MixOne(inValues), ...);
        return *this;
    }

    Guid ToGuid() const { return HashValueToGuid(mValue); }

private:
    void MixBytes(const void* inBytes, std::size_t inSize);

    template <class Number>
    requires std::is_arithmetic_v<Number> || std::is_enum_v<Number>
    void MixOne(Number inNumber) { MixBytes(&inNumber, sizeof inNumber); }

    template <class Record>
    requires requires(const Record& inRecord, IdentityHash& ioHash) { inRecord.MixInto(ioHash); }
    void MixOne(const Record& inRecord) { inRecord.MixInto(*this); }

    template <class Tag>
    void MixOne(qelcore::Flags<Tag> inFlags)
    {
        MixOne(inFlags.Bits());
    }

    void MixOne(std::string_view inText) { MixBytes(inText.data(), inText.size()); }
    void MixOne(const ImmutableString& inText) { MixOne(inText.View()); }
    void MixOne(const Guid& inGuid);
    void MixOne(TickTime inTime) { MixOne(inTime.GetTicks()); }
    void MixOne(const FrameTime& inTime) { Mix(inTime.mUpper, inTime.mLower); }
    void MixOne(FrameRate inRate) { MixOne(inRate.GetTicksPerFrame()); }
    void MixOne(PixelAspectRatio inRatio) { Mix(inRatio.GetNumerator(), inRatio.GetDenominator()); }
    void MixOne(PixelFormat inFormat) { Mix(inFormat.mCode, inFormat.mProperties); }

    OLT::HashValue mValue;
};

} // namespace Korv
