#pragma once

#include "Korv/Types.h"
#include "Quor/VideoSource.h"

/// Choosing the pixel format in which a source is read.
namespace Korv
{

/// True when the candidate widens into the requested format without loss. A format of the same class does not count.
bool IsCompatibleSourceFormat(PixelFormat inCandidate, PixelFormat inRequested);

/// The first format stays the best, unless the candidate is its 16-bit form.
bool IsPreferredSourceFormat(PixelFormat inCandidate, PixelFormat inBest);

/// kPixelFormat_Invalid when none is compatible.
PixelFormat SelectSourcePixelFormat(const PixelFormatList& inFormats, PixelFormat inRequested);

/// The selected one of the source's formats, or else its first.
PixelFormat ChooseSourcePixelFormat(const Quor::VideoSourceRef& inSource, PixelFormat inRequested);
bool CanSourceDeliverFormat(const Quor::VideoSourceRef& inSource, PixelFormat inWanted);

/// True for the source's own formats, and for BGRA 8-bit, which every source can fill.
bool SourceFillsFormat(const Quor::VideoSourceRef& inSource, PixelFormat inFormat);

} // namespace Korv
