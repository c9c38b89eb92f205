/*
 * Prices a render request in whole units, output area times pixel depth, which the queue holds
 * against its free memory before it starts the render.
 */
#include "Queue/MemoryBudget.h"

#include "Frames/FrameConform.h"

namespace Korv
{
namespace
{

constexpr std::int64_t kRenderCostSmallFramePixels = 720 * 576;
constexpr std::int64_t kRenderCostPixelsPerUnit = 720 * 480;
constexpr std::int64_t kRenderCostBytesPerPixel = 4;

std::int64_t DivideRoundingUp(std::int64_t inValue, std::int64_t inDivisor)
{
    return (inValue + inDivisor - 1) / inDivisor;
}

} // namespace

int GetRequestCost(const RenderFrameRequest& inRequest)
{
    const Rect& output = inRequest.GetSettings().mOutputRect;
    const std::int64_t pixels = std::int64_t{output.Width()} * output.Height();
    // Up to 414720 pixels cost 1. 1280x720 is 921600 / 345600, rounded up to 3.
    const std::int64_t area =
        pixels <= kRenderCostSmallFramePixels ? 1 : DivideRoundingUp(pixels, kRenderCostPixelsPerUnit);
    const std::int64_t depth =
        DivideRoundingUp(std::max(GetBytesPerPixel(inRequest.GetOutputPixelFormat()), 1), kRenderCostBytesPerPixel);
    // 1920x1080 at 8 bytes per pixel costs 6 * 2 = 12, unless half the budget is less.
    return static_cast<int>(std::min<std::int64_t>(area * depth, kRenderMemoryBudgetUnits / 2));
}

} // namespace Korv
