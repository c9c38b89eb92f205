#pragma once

#include "OLT/WeakReference.h"
#include "Tavi/TimeTransform.h"

namespace Quor
{

/// Applies its pieces in the order in which they were added. They are all added before it is shared.
class MultiTimeTransform final : public OLT::WeakComponent<MultiTimeTransform, Tavi::ITimeTransform>
{
public:
    /// A null piece is ignored.
    void AddTimeTransform(const Tavi::TimeTransformRef& inPiece)
    {
        if (inPiece)
            mPieces.push_back(inPiece);
    }

    qelmediatypes::TickTime TransformTime(qelmediatypes::TickTime inTime) const override
    {
        for (const Tavi::TimeTransformRef& piece : mPieces)
            inTime = piece->TransformTime(inTime);
        return inTime;
    }

private:
    std::vector<Tavi::TimeTransformRef> mPieces;
};

} // namespace Quor
