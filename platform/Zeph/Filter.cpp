/*
 * Finds, for each output, the inputs under its window and the share of the window that each one
 * fills. A first pass measures the longest run, which becomes the tap count for all outputs. A
 * second pass fills one table of weights, stored tap by tap.
 */
#include "Zeph/Filter.h"

#include <algorithm>
#include <cmath>

namespace Zeph
{

Filter::Filter(std::int32_t inInputCount, std::int32_t inOutputCount, Box inBox) : mFirstInputs(inOutputCount)
{
    const auto windowStart = [&](std::int32_t inOutput) {
        return inBox.mStart + (inOutput + 0.5) * inBox.mStep - inBox.mWidth / 2;
    };
    const auto inputAt = [&](double inPosition) {
        return static_cast<std::int32_t>(std::clamp<double>(inPosition, 0, inInputCount - 1));
    };
    const auto lastInput = [&](double inStart) { return inputAt(std::ceil(inStart + inBox.mWidth) - 1); };

    for (std::int32_t i = 0; i < inOutputCount; ++i)
        mTapCount = std::max(mTapCount, lastInput(windowStart(i)) - inputAt(windowStart(i)) + 1);

    mWeights.resize(mFirstInputs.size() * mTapCount);
    for (std::int32_t i = 0; i < inOutputCount; ++i)
    {
        const double start = windowStart(i);
        const double end = start + inBox.mWidth;
        // Near the far edge the run moves back to stay among the inputs: 5 inputs reduced by 2
        // start output 2 at 3 instead of 4, with weights 0 and 1.
        mFirstInputs[i] = std::min(inputAt(start), inInputCount - mTapCount);
        for (double cell = std::floor(start); cell < end; ++cell)
        {
            const double overlap = std::min(end, cell + 1) - std::max(start, cell);
            const std::int32_t tap = inputAt(cell) - mFirstInputs[i];
            // Cells beyond an edge land on the edge's tap, hence the sum.
            mWeights[tap * mFirstInputs.size() + i] += static_cast<float>(overlap / inBox.mWidth);
        }
    }

    const std::int32_t factor = inInputCount / inOutputCount;
    if (inBox.mStart == 0 && inBox.mStep == factor && inBox.mWidth == factor && factor * inOutputCount == inInputCount)
        mExactFactor = factor;
}

} // namespace Zeph
