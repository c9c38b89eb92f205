#pragma once

#include "Korv/ClientMedia.h"
#include "OLT/Component.h"
#include "OLT/CriticalSection.h"

namespace Korv
{

/// The one ID under which each kind of client media answers the interface that its source reads.
inline constexpr Guid kClientMediaPrivateInterfaceID{"127027F8-8408-4360-905A-34CECAFE52A3"};

/// What all client media answer alike. As it stands it holds video only, and has a new identity whenever it is asked.
class ClientMediaBase : public Quor::Deprecated::IMediaInfo
{
public:
    using Interfaces = OLT::InterfaceList<IMediaInfo>;

    explicit ClientMediaBase(std::u16string inName) : mName(std::move(inName)) {}
    ~ClientMediaBase() override;

    bool SupportsMediaType(Guid inType) const override { return inType == Tavi::kMediaType_Video; }
    Tavi::SourceRef CreateSource(Guid inType, std::uint64_t inIndex) override;
    Result CreateStreamSource(Guid inType, std::uint64_t inIndex, Tavi::SourceRef& outSource) override;
    bool IsStillPicture() const override { return false; }

    std::uint32_t GetStreamGroupCount() const final { return 1; }
    void GetFirstStreamsOfGroup(std::uint64_t inGroupIndex, std::uint64_t& outVideoIndex,
                                std::uint64_t& outAudioIndex) const final;
    std::u16string GetName() const final { return mName; }
    std::u16string GetStreamGroupName(std::uint64_t inStreamGroup) const final;
    ImmutableString GetStationID() const final { return mStationID; }
    void GetIdentity(Tavi::BinaryData& outIdentity) final;

protected:
    virtual void RequireSourceType(Guid inType) const;
    virtual Tavi::SourceRef MakeSource() = 0;

    mutable OLT::CriticalSection mLock;
    std::uint32_t mIdentityCounter = 0;

private:
    const std::u16string mName;
    const ImmutableString mStationID = OLT::StationRegistry::RegisterUniqueStation();
};

} // namespace Korv
