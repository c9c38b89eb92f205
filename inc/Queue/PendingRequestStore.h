#pragma once

#include "Queue/QueuedRequest.h"
#include "Queue/ReaderWriterLock.h"

#include <array>

namespace Korv
{

/// The queue's staging buffer. Any number of threads push at once without waiting for each other, into one of two
/// buffers; one consumer at a time empties the other.
class PendingRequestStore
{
public:
    void Push(QueuedRequestPtr&& inRequest);

    /// Appends what was pushed before the call, in the order in which the pushes began.
    void DrainInto(RequestList& ioRequests);

private:
    static constexpr std::size_t kSlotsPerBlock = 32;

    /// A chain only grows, so that a steady flow of requests allocates no slots.
    struct Block
    {
        Block& GetOrAddNext();

        std::array<QueuedRequestPtr, kSlotsPerBlock> mSlots;
        std::atomic<Block*> mNext = nullptr;
    };

    struct Buffer
    {
        ~Buffer();
        void MoveInto(RequestList& ioRequests);

        Block mHead;
        std::atomic<std::size_t> mClaimed = 0;
    };

    Buffer mBufferA;
    Buffer mBufferB;
    ReaderWriterLock mBufferLock; ///< Shared while a slot is claimed and filled, exclusive for the swap.
    Buffer* mWriteBuffer = &mBufferA;
    Buffer* mReadBuffer = &mBufferB;
};

} // namespace Korv
