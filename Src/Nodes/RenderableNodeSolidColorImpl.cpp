/*
 * Fills a frame with one color that lives only as a text property of the node, written by SetColor
 * and parsed back by GetColor on each render. The request time plays no part in either the picture
 * or its hash.
 */
#include "Nodes/RenderableNodeSolidColorImpl.h"

#include "Frames/FrameConform.h"
#include "Graph/PropertyText.h"
#include "qelcore/StringStream.h"

namespace Korv
{
namespace
{

const auto kColor = ImmutableString::CreateStatic("SolidColorNode::Color");

} // namespace

void RenderableNodeSolidColorImpl::SetColor(std::uint32_t inColor)
{
    SetProperty(kColor, UInt32ToUTF8String(inColor));
}

// A node whose color was never set gives opaque white, so rendering works without a prior
// SetColor.
std::uint32_t RenderableNodeSolidColorImpl::GetColor() const
{
    constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
    std::string text;
    if (Failed(GetProperty(kColor, text)))
        return kOpaqueWhite;
    std::uint32_t color = 0;
    qelcore::iUTF8StringStream(text) >> color;
    return color;
}

ImmutableString RenderableNodeSolidColorImpl::GetNodeType() const
{
    static const auto sType = ImmutableString::CreateStatic("RenderableNodeSolidColorImpl");
    return sType;
}

Result RenderableNodeSolidColorImpl::RenderFrame(const FrameTime&, const CutlistRenderParams& inParams,
                                                 VideoFrameRef& outFrame)
{
    const VideoFrameRef frame = CreateVideoFrameForRenderParams(inParams);
    if (!frame || Failed(Zeph_FillWithColor(Nilo::WritePixels(frame), GetColor())))
        return kRenderResultFail;
    // Assigned only after the fill succeeds, so a failure leaves the caller's frame untouched.
    outFrame = frame;
    return kResultOK;
}

Guid RenderableNodeSolidColorImpl::GetFrameHash(const FrameTime&, const CutlistRenderParams& inParams)
{
    // The color enters through the node's hash, as it is a property.
    return IdentityHash("RenderableNodeSolidColorImpl")
        .Mix(GetHash(), inParams.mWidth, inParams.mHeight, inParams.mPixelAspectRatio, inParams.mPixelFormat)
        .ToGuid();
}

} // namespace Korv
