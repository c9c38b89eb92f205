#pragma once

#include "OLT/Messaging.h"
#include "Quor/VideoFormat.h"
#include "Tavi/BinaryData.h"
#include "Tavi/Source.h"

namespace Quor
{
namespace Deprecated
{

/// Says what a medium holds, and makes its readers. It may be asked on any thread.
class IMediaInfo : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IMediaInfo> kInterfaceID{Guid("44223F44-5A92-4FD9-8D08-2A9599CC5531")};

    virtual bool SupportsMediaType(Guid inType) const = 0;

    /// The source keeps the medium alive.
    virtual Tavi::SourceRef CreateSource(Guid inType, std::uint64_t inIndex) = 0;

    /// A stream group is a set of streams that play together.
    virtual std::uint32_t GetStreamGroupCount() const = 0;
    virtual void GetFirstStreamsOfGroup(std::uint64_t inGroupIndex, std::uint64_t& outVideoIndex,
                                        std::uint64_t& outAudioIndex) const = 0;
    virtual std::u16string GetName() const = 0;
    virtual std::u16string GetStreamGroupName(std::uint64_t inStreamGroup) const = 0;

    /// Where the medium posts MediaInfoChangedMessage.
    virtual OLT::ImmutableString GetStationID() const = 0;

    /// Two equal answers mean that the content is the same.
    virtual void GetIdentity(Tavi::BinaryData& outIdentity) = 0;

    /// As CreateSource, for a stream that the medium must have.
    virtual Result CreateStreamSource(Guid inType, std::uint64_t inIndex, Tavi::SourceRef& outSource) = 0;
    virtual Result Clone(OLT::InterfaceRef<IMediaInfo>& outClone) = 0;

    /// True when it only stands in for a medium that is yet to come.
    virtual bool IsPlaceholder() const { return false; }

    /// True when it shows one picture at every time.
    virtual bool IsStillPicture() const = 0;
};

/// The medium must be read anew.
class MediaInfoChangedMessage : public OLT::MessageImpl<MediaInfoChangedMessage>
{
};

} // namespace Deprecated

using MediaInfoRef = OLT::InterfaceRef<Deprecated::IMediaInfo>;

} // namespace Quor
