#pragma once

#include "WqTypes.h"
#include "qelmediatypes/PixelFormat.h"

namespace Nilo
{

/// True for every real format, and for Any.
bool IsValidSDKPixelFormat(Korv::WqPixelFormat inFormat);

/// kPixelFormat_Invalid for a code that names no format.
qelmediatypes::PixelFormat SDKToQuorPixelFormat(Korv::WqPixelFormat inFormat);
Korv::WqPixelFormat QuorToSDKPixelFormat(qelmediatypes::PixelFormat inFormat);

} // namespace Nilo
