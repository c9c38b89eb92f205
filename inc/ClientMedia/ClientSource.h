#pragma once

#include "Korv/Types.h"
#include "OLT/Component.h"
#include "Quor/VideoSource.h"

namespace Korv
{

/// What the sources of all client media answer alike.
class ClientSource : public Tavi::ISource, public Quor::Deprecated::IVideoSource
{
public:
    using Interfaces = OLT::InterfaceList<ISource, IVideoSource>;

    TickTime GetDuration() const final { return kTime_Max; }

    /// The time that is asked for means nothing to a queue or a stored picture.
    Tavi::SourceKind GetSourceKind() const final { return Tavi::kSourceKind_Still; }

    void GetPixelFormats(PixelFormatList& ioFormats) const final { ioFormats.push_back(kPixelFormat_BGRA_4444_8u); }
    Guid GetFrameID(const Quor::SourceFrameRequest&) const final { return GetModificationID(); }
    Result GetFormatDescription(TickTime, Quor::SourceFrameFormat& ioFormat, const Tavi::BinaryData&) const final;
    Result FillVideoFrame(const Quor::SourceFillRequest& inRequest, const VideoFrameRef& inDestination) final;
    Result GetVideoFrame(const Quor::SourceFrameRequest& inRequest, Quor::ReadMode inMode,
                         VideoFrameRef& outFrame) final;

protected:
    virtual PixelFormat GetPixelFormat() const = 0;
    virtual Result TakeFrame(TickTime inTime, VideoFrameRef& outFrame) = 0;
};

} // namespace Korv
