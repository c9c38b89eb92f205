#pragma once

#include "Korv/RenderFrameClient.h"
#include "OLT/Component.h"

namespace Korv
{

class RenderFrameRequest;

inline constexpr Guid kRenderFrameQueueInterfaceID{"41E72D71-6DAB-4C6E-AE5C-708CCD909CF1"};

/// The one queue that every render passes through. It answers each request exactly once, except that Shutdown drops
/// the asynchronous ones that still wait. Every operation may be called on any thread, also from inside an answer. As
/// a client it receives the frames of accelerated renderers.
class RenderFrameQueue : public IRenderFrameClient
{
public:
    static constexpr OLT::InterfaceID<RenderFrameQueue> kInterfaceID{kRenderFrameQueueInterfaceID};
    using Interfaces = OLT::InterfaceList<RenderFrameQueue, IRenderFrameClient>;

    /// The queue, built anew when nobody holds it. Work in hand holds it too. Never null.
    KORV_API static OLT::InterfaceRef<RenderFrameQueue> Create();

    /// Waits for the renders that are under way and stops the render executors. From then on, for the rest of the
    /// process, every request that it is given fails at once with kRenderResultRenderFailed, even for a frame that the
    /// cache holds; an IRenderFrame that looks in the cache first still answers such a frame itself.
    KORV_API void Shutdown();

    KORV_API ~RenderFrameQueue() override = 0;

    /// The queue keeps a copy. On a render or prefetch thread, where waiting could use up the very threads that are
    /// waited for, it renders the request before it returns.
    virtual void AddRenderRequest(const RenderFrameRequest& inRequest) = 0;

    /// Neither touches a request whose render has begun, or one that waits for such a render of the same frame.
    virtual void CancelOne(std::uint32_t inRequestID) = 0;
    virtual void CancelCallersRequests(const void* inCaller) = 0;

    /// Renders and answers a request on this thread, outside the memory budget. A failure is returned, never thrown.
    virtual Result Render(RenderFrameRequest& ioRequest) = 0;
};

using RenderFrameQueueRef = OLT::InterfaceRef<RenderFrameQueue>;

} // namespace Korv
