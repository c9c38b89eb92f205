#pragma once

#include "OLT/Allocator.h"
#include "OLT/ImmutableString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>

namespace OLT
{

/// Never 0.
using MessageID = std::uint64_t;

MessageID HashMessageTypeNameToMessageID(const char* inTypeName);

class Message
{
public:
    virtual ~Message() = default;
    virtual std::unique_ptr<Message> Copy() const = 0;

    MessageID GetID() const { return mID; }

    /// The message as the given class, or null when it is another.
    template <class Class>
    const Class* As() const
    {
        return mID == Class::GetMessageID() ? static_cast<const Class*>(this) : nullptr;
    }

protected:
    explicit Message(MessageID inID) : mID(inID) {}

private:
    MessageID mID;
};

/// The base of a message class: `class Changed : public OLT::MessageImpl<Changed>`.
template <class Class>
class MessageImpl : public Message, public Allocated<Class>
{
public:
    MessageImpl() : Message(GetMessageID()) {}

    static MessageID GetMessageID()
    {
        static const MessageID sID = HashMessageTypeNameToMessageID(typeid(Class).name());
        return sID;
    }

    std::unique_ptr<Message> Copy() const override { return std::make_unique<Class>(static_cast<const Class&>(*this)); }
};

/// Stations are the addresses of messages. Their IDs are Guid texts.
class StationRegistry
{
public:
    static ImmutableString UniqueStationID();
    static void RegisterStation(const ImmutableString& inStationID);
    static ImmutableString RegisterUniqueStation();
    static void DisposeStation(const ImmutableString& inStationID);
};

/// Hears a station's messages, on the thread that pumps them, for as long as it lives. Destruction on another thread
/// waits for a delivery that is under way.
class StationListener
{
public:
    using Handler = std::function<void(const Message&)>;

    StationListener(const ImmutableString& inStationID, Handler inHandler);
    ~StationListener();

    StationListener(const StationListener&) = delete;
    StationListener& operator=(const StationListener&) = delete;

    struct Connection;

private:
    ImmutableString mStationID;
    std::shared_ptr<Connection> mConnection;
};

class StationUtils
{
public:
    /// Queues a copy until the host pumps it. A message for a station that is disposed of, or that nobody listens to,
    /// is dropped.
    static void PostMessageToUIThread(const ImmutableString& inStationID, const Message& inMessage);

    /// Delivers the messages queued so far, in order, and returns how many found a listener. The host calls this on
    /// its user-interface thread.
    static std::size_t PumpMessages();
};

} // namespace OLT
