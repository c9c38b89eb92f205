#pragma once

#include "Tavi/MediaTypes.h"

namespace Quor
{

using namespace Tavi::Vocabulary;

/// The video format of a sequence, a track, a medium or a stream.
class ISequenceVideoFormat : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ISequenceVideoFormat> kInterfaceID{Guid("DD0D9EEA-2665-4332-AF1B-8C9E56ECE56D")};

    virtual Rect GetBounds() const = 0;
    virtual PixelAspectRatio GetPixelAspectRatio() const = 0;

    /// kFieldType_Any when it prescribes none.
    virtual FieldType GetFieldType() const = 0;
    virtual FrameRate GetFrameRate() const = 0;
};

using VideoFormatRef = OLT::InterfaceRef<ISequenceVideoFormat>;

} // namespace Quor
