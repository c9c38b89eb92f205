#pragma once

#include "Korv/RenderResult.h"
#include "OLT/Messaging.h"

namespace Korv
{

inline constexpr Guid kIRenderFrameClientInterfaceID{"2ACAACC3-000F-4E80-9949-B7F58E3ACC32"};

/// Hears how asynchronous requests end: one call for each, on whichever thread ended it, and perhaps before the call
/// that made the request has returned. No lock of the library is held, so a client may add and cancel requests; one
/// that it adds on a render thread is rendered inside that call. An exception that leaves a call is reported to the
/// debug handler and goes no further.
class IRenderFrameClient : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderFrameClient> kInterfaceID{kIRenderFrameClientInterfaceID};

    /// The frame may be shared: Nilo::MakeWriteableVideoFrame gives one to draw on.
    virtual void OnRenderComplete(std::uint64_t inClientData, std::uint32_t inRequestID, TickTime inTime,
                                  VideoFrameRef inFrame, std::int32_t inRenderMilliseconds) = 0;
    virtual void OnRenderCancelled(std::uint64_t inClientData, std::uint32_t inRequestID, TickTime inTime) = 0;
    virtual void OnRenderError(std::uint64_t inClientData, std::uint32_t inRequestID, TickTime inTime,
                               Result inResult) = 0;
};

using RenderFrameClientRef = OLT::InterfaceRef<IRenderFrameClient>;

/// What the three messages share. One of them is posted to a request's station when it has no living client.
template <class Class>
struct RenderFrameMessage : OLT::MessageImpl<Class>
{
    std::uint64_t mClientData = 0;
    std::uint32_t mRequestID = 0;
    TickTime mTime;
};

struct RenderFrameCompletionMessage : RenderFrameMessage<RenderFrameCompletionMessage>
{
    VideoFrameRef mFrame;
    std::int32_t mRenderMilliseconds = 0;
};

struct RenderFrameCancelledMessage : RenderFrameMessage<RenderFrameCancelledMessage>
{
};

struct RenderFrameErrorMessage : RenderFrameMessage<RenderFrameErrorMessage>
{
    Result mResult = kResultOK;
};

} // namespace Korv
