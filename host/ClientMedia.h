#pragma once

#include "Quor/MediaInfo.h"
#include "host/Media.h"

namespace Host
{

/// The video of a medium that describes itself, such as the library's push/pull and bitmap media.
///
/// Each frame time is read once and then served from the frame cache, because a read may use up a frame: so a medium
/// that is fed through a queue shows its frames in the order in which they are first asked for, and a render of it
/// waits for the next push. The sequences that play the medium follow a change once its message has been pumped. It
/// keeps the size that it has now; a later picture of another size is scaled to that.
MediaRef CreateClientMedia(const Quor::MediaInfoRef& inInfo, const MediaSettings& inSettings = {});

} // namespace Host
