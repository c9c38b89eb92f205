#pragma once

#include "Korv/Types.h"

namespace Korv
{

inline constexpr Guid kIRenderableNodePrefetchInterfaceID{"C2A9A413-35C9-43F3-9984-BE9804917C07"};

/// The reading ahead of one source frame. Making one starts nothing.
class IRenderableNodePrefetch : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableNodePrefetch> kInterfaceID{kIRenderableNodePrefetchInterfaceID};

    virtual Result InitiatePrefetch() = 0;

    /// Never waits: fails while the read is under way. After a failed read it succeeds without a frame.
    virtual Result GetPrefetchedFrame(VideoFrameRef& outFrame) = 0;
    virtual Result CancelPrefetch() = 0;

    /// The frame's key in the shared frame cache.
    virtual Guid GetFrameID() const = 0;
    virtual bool ContinueWaitingForPrefetch(double inSecondsWaited) = 0;
};

using PrefetchRef = OLT::InterfaceRef<IRenderableNodePrefetch>;
using PrefetchList = std::vector<PrefetchRef>;

} // namespace Korv
