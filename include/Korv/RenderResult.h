#pragma once

#include "Korv/Types.h"

namespace Korv
{

/// The frame was rendered, or found in the cache.
inline constexpr Result kRenderResultSuccess = OLT::MakeResult(0x200D0000);

/// The request was accepted and its frame will follow.
inline constexpr Result kRenderResultPending = OLT::MakeResult(0x200D0001);

inline constexpr Result kRenderResultRenderFailed = OLT::MakeResult(0xA00D0000);

/// A subtree render gave no frame.
inline constexpr Result kRenderResultNoFrame = OLT::MakeResult(0xA00D0002);

/// Not possible, not available or out of range.
inline constexpr Result kRenderResultFail = kResultFail;
inline constexpr Result kRenderResultOutOfMemory = kResultOutOfMemory;

/// A queued read was cancelled.
inline constexpr Result kRenderResultCancelled = OLT::MakeResult(0xA00F0007);

/// How a source reports a failed render. The render queue turns it back into its code.
class RenderRequestException : public OLT::Exception
{
public:
    explicit RenderRequestException(Result inResult) : mResult(inResult) {}

    Result GetResult() const { return mResult; }
    const char* what() const noexcept override { return "RenderRequestException"; }

private:
    Result mResult;
};

inline void ThrowIfFailed(Result inResult)
{
    if (Failed(inResult))
        throw RenderRequestException(inResult);
}

} // namespace Korv
