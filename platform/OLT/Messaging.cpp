/*
 * Carries messages from posters to listeners through process-wide state: a map from station ID to
 * connections and one queue for all stations. A station must be registered before a listener is
 * built on it. Posting appends a copy to the queue; pumping takes the queue and looks up each
 * message's listeners only then. The state's mutex is never held while a handler runs; each
 * connection has its own lock for that.
 */
#include "OLT/Messaging.h"

#include "OLT/CriticalSection.h"
#include "OLT/MixHash.h"
#include "qelcore/Guid.h"
#include "qelcore/ProcessWide.h"

#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace OLT
{

// Shared by the listener, the station's list and the copies that deliveries work on, so it
// outlives a listener destroyed in mid-delivery.
struct StationListener::Connection
{
    CriticalSection mDelivery; ///< Held while the handler runs.
    Handler mHandler;
    bool mConnected = true;
};

namespace
{

using Connections = std::vector<std::shared_ptr<StationListener::Connection>>;

struct PostedMessage
{
    ImmutableString mStationID;
    std::unique_ptr<Message> mMessage;
};

struct Stations
{
    std::mutex mMutex;
    std::map<ImmutableString, Connections> mListeners;
    std::deque<PostedMessage> mPosted;
};

// Returns a copy, so that the caller can walk the list unlocked while listeners come and go. An
// unknown station gives an empty list.
Connections GetListeners(const ImmutableString& inStationID)
{
    auto& stations = qelcore::ProcessWide<Stations>();
    const std::lock_guard lock(stations.mMutex);
    const auto found = stations.mListeners.find(inStationID);
    return found == stations.mListeners.end() ? Connections() : found->second;
}

bool Deliver(const PostedMessage& inPosted)
{
    bool heard = false;
    for (const auto& connection : GetListeners(inPosted.mStationID))
    {
        const CriticalSectionLock lock(connection->mDelivery, "StationUtils::PumpMessages");
        // Read before the call, under the lock that guards the flag; a listener destroyed since
        // the list was copied is skipped.
        heard |= connection->mConnected;
        if (connection->mConnected)
            connection->mHandler(*inPosted.mMessage);
    }
    return heard;
}

} // namespace

MessageID HashMessageTypeNameToMessageID(const char* inTypeName)
{
    HashValue hash;
    MixHash::MixInData(hash, inTypeName, std::strlen(inTypeName));
    // The widening comes before the shift, or w0 would be lost. The final 1 sets the lowest bit,
    // so the ID cannot be 0.
    return MessageID{hash.w0} << 32 | hash.w1 | 1;
}

ImmutableString StationRegistry::UniqueStationID()
{
    return ImmutableString::CreateDynamic(qelcore::utility::Guid::CreateUnique().AsUTF8());
}

void StationRegistry::RegisterStation(const ImmutableString& inStationID)
{
    auto& stations = qelcore::ProcessWide<Stations>();
    const std::lock_guard lock(stations.mMutex);
    // Registering a station again keeps its listeners.
    stations.mListeners.try_emplace(inStationID);
}

ImmutableString StationRegistry::RegisterUniqueStation()
{
    ImmutableString stationID = UniqueStationID();
    RegisterStation(stationID);
    return stationID;
}

void StationRegistry::DisposeStation(const ImmutableString& inStationID)
{
    auto& stations = qelcore::ProcessWide<Stations>();
    const std::lock_guard lock(stations.mMutex);
    stations.mListeners.erase(inStationID);
}

StationListener::StationListener(const ImmutableString& inStationID, Handler inHandler)
    : mStationID(inStationID), mConnection(std::make_shared<Connection>())
{
    mConnection->mHandler = std::move(inHandler);
    auto& stations = qelcore::ProcessWide<Stations>();
    const std::lock_guard lock(stations.mMutex);
    // On an unregistered station the listener stays unconnected, even if the station is registered
    // later.
    if (const auto found = stations.mListeners.find(mStationID); found != stations.mListeners.end())
        found->second.push_back(mConnection);
}

StationListener::~StationListener()
{
    {
        const CriticalSectionLock lock(mConnection->mDelivery, "StationListener::~StationListener");
        mConnection->mConnected = false;
    }
    auto& stations = qelcore::ProcessWide<Stations>();
    const std::lock_guard lock(stations.mMutex);
    if (const auto found = stations.mListeners.find(mStationID); found != stations.mListeners.end())
        std::erase(found->second, mConnection);
}

void StationUtils::PostMessageToUIThread(const ImmutableString& inStationID, const Message& inMessage)
{
    // Dropped at once, so that a host that never pumps does not pile up frames.
    if (GetListeners(inStationID).empty())
        return;
    PostedMessage posted{inStationID, inMessage.Copy()};
    auto& stations = qelcore::ProcessWide<Stations>();
    const std::lock_guard lock(stations.mMutex);
    stations.mPosted.push_back(std::move(posted));
}

std::size_t StationUtils::PumpMessages()
{
    auto& stations = qelcore::ProcessWide<Stations>();
    std::deque<PostedMessage> posted;
    {
        const std::lock_guard lock(stations.mMutex);
        // Messages that handlers post during this pump land in the emptied queue and wait for the
        // next one.
        posted.swap(stations.mPosted);
    }
    std::size_t heard = 0;
    // Adds at most 1 per message: one message with two listeners counts 1.
    for (const PostedMessage& message : posted)
        heard += Deliver(message);
    return heard;
}

} // namespace OLT
