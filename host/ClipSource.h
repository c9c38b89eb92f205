#pragma once

#include "host/Clip.h"

namespace Host
{

/// The timing and the settings of a clip as it plays that medium, on the grid of its sequence.
Quor::ClipSourceRef CreateClipSource(std::shared_ptr<const Clip> inClip, const MediaRef& inMedia, FrameRate inRate);

} // namespace Host
