/*
 * Holds what the client media have in common: one stream group, sources at index 0 only, and an
 * identity built from the station ID and a counter. CreateSource checks the request and leaves the
 * making to the derived class through MakeSource.
 */
#include "ClientMedia/ClientMediaBase.h"

#include "qelcore/Contract.h"

namespace Korv
{

ClientMediaBase::~ClientMediaBase()
{
    OLT::StationRegistry::DisposeStation(mStationID);
}

void ClientMediaBase::RequireSourceType(Guid inType) const
{
    QEL_REQUIRE(inType == Tavi::kMediaType_Video);
}

Tavi::SourceRef ClientMediaBase::CreateSource(Guid inType, std::uint64_t inIndex)
{
    RequireSourceType(inType);
    QEL_REQUIRE(inIndex == 0);
    return MakeSource();
}

Result ClientMediaBase::CreateStreamSource(Guid inType, std::uint64_t inIndex, Tavi::SourceRef& outSource)
{
    outSource = CreateSource(inType, inIndex);
    return kResultOK;
}

void ClientMediaBase::GetFirstStreamsOfGroup(std::uint64_t inGroupIndex, std::uint64_t& outVideoIndex,
                                             std::uint64_t& outAudioIndex) const
{
    QEL_REQUIRE(inGroupIndex == 0);
    outVideoIndex = outAudioIndex = 0;
}

std::u16string ClientMediaBase::GetStreamGroupName(std::uint64_t inStreamGroup) const
{
    QEL_REQUIRE(inStreamGroup == 0);
    return mName;
}

void ClientMediaBase::GetIdentity(Tavi::BinaryData& outIdentity)
{
    const OLT::CriticalSectionLock lock(mLock, "ClientMedia::GetIdentity");
    // Media that are not still may show something else each time, so each call yields a new
    // identity: 4, then 5. A still picture keeps its number until SetVideoFrame raises it.
    if (!IsStillPicture())
        ++mIdentityCounter;
    const std::string text =
        std::string(mStationID.View()) + std::to_string(static_cast<std::int32_t>(mIdentityCounter));
    outIdentity = Tavi::BinaryData(text.data(), text.size());
}

} // namespace Korv
