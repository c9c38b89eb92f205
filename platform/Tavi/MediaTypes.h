#pragma once

#include "OLT/InterfaceRef.h"
#include "qelmediatypes/PixelFormat.h"
#include "qelmediatypes/TickTime.h"

/// The names that every library above this one speaks in, and takes into its own namespace.
namespace Tavi::Vocabulary
{

using namespace qelmediatypes;

using OLT::Failed;
using OLT::Guid;
using OLT::kResultFail;
using OLT::kResultNoInterface;
using OLT::kResultOK;
using OLT::kResultOutOfMemory;
using OLT::Result;
using OLT::Succeeded;

} // namespace Tavi::Vocabulary

namespace Tavi
{

using namespace Vocabulary;

inline constexpr Guid kMediaType_Video{"7B0C51E4-2A6D-4C39-9E58-1F3A84D6C720"};
inline constexpr Guid kMediaType_Audio{"C94E17A2-6F05-4B8D-A3C1-5D72E09B4F66"};

/// The same area measured in square pixels: the width is scaled, the height stays.
Rect AdjustPixelAspectRectToSquarePixelRect(const Rect& inRect, PixelAspectRatio inRatio);

/// The ratio that keeps the shape of a picture that was asked for at one size and delivered at another.
PixelAspectRatio AdjustPixelAspectRatioForNonUniformDownsample(PixelAspectRatio inRatio, const Rect& inAsked,
                                                               const Rect& inDelivered);

} // namespace Tavi
