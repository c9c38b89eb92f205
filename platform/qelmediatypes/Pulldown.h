#pragma once

#include "qelmediatypes/TickTime.h"
#include "qelmediatypes/VideoTypes.h"

namespace qelmediatypes
{

/// Four film frames for every five video frames.
FrameRate GetPulldownFilmRate(FrameRate inVideoRate);

/// The start of the video frame that holds the film frame at the given time. With outTwoFrames the film frame is
/// split: it is the first-in-time field of that frame and the second-in-time field of the one before it. Film frame 0
/// is the first that has both its fields in video frame 0 or later. Without a cadence, the video frame at that time.
TickTime MapPulldownFrameTo2997Frame(TickTime inTime, FrameRate inVideoRate, PulldownCadence inCadence,
                                     bool& outTwoFrames);

} // namespace qelmediatypes
