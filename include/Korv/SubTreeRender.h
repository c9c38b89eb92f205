#pragma once

#include "Korv/RenderResult.h"

namespace Korv
{

inline constexpr Guid kSubTreeRenderInterfaceID{"C3698369-EA5D-44F0-8E77-66704395A0BA"};

/// Lets an effect or a transition render its input at other times, with the parameters of the current request. It may
/// be kept beyond the render, and called on any thread.
class SubTreeRender : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<SubTreeRender> kInterfaceID{kSubTreeRenderInterfaceID};

    /// kRenderResultSuccess with a frame that may be shared, or kRenderResultNoFrame.
    virtual Result Render(TickTime inTime, VideoFrameRef& outFrame) = 0;
};

using SubTreeRenderRef = OLT::InterfaceRef<SubTreeRender>;

} // namespace Korv
