/*
 * Translates format codes to and from PixelFormat by searching the known formats, and reads the
 * code straight out of the format on the way back.
 */
#include "Nilo/SDKPixelFormats.h"

#include <algorithm>

namespace Nilo
{

using namespace qelmediatypes;
using Korv::kWqPixelFormat_Any;
using Korv::WqPixelFormat;

bool IsValidSDKPixelFormat(WqPixelFormat inFormat)
{
    return SDKToQuorPixelFormat(inFormat) != kPixelFormat_Invalid;
}

PixelFormat SDKToQuorPixelFormat(WqPixelFormat inFormat)
{
    // Answered before the search, so it need not be among the known formats.
    if (inFormat == kWqPixelFormat_Any)
        return kPixelFormat_Any;
    const auto formats = GetKnownPixelFormats();
    const auto found = std::ranges::find(formats, inFormat, &PixelFormat::mCode);
    return found == formats.end() ? kPixelFormat_Invalid : *found;
}

WqPixelFormat QuorToSDKPixelFormat(PixelFormat inFormat)
{
    return inFormat.mCode;
}

} // namespace Nilo
