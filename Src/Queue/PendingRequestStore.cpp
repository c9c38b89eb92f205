#include "Queue/PendingRequestStore.h"

#include <shared_mutex>

namespace Korv
{

PendingRequestStore::Block& PendingRequestStore::Block::GetOrAddNext()
{
    Block* next = mNext;
    if (next)
        return *next;
    auto added = std::make_unique<Block>();
    return mNext.compare_exchange_strong(next, added.get()) ? *added.release() : *next;
}

PendingRequestStore::Buffer::~Buffer()
{
    for (Block* block = mHead.mNext; block;)
        delete std::exchange(block, block->mNext);
}

void PendingRequestStore::Buffer::MoveInto(RequestList& ioRequests)
{
    // A push that ran out of memory has claimed a slot and left it empty, perhaps without its block.
    std::size_t left = mClaimed;
    for (Block* block = &mHead; block && left > 0; block = block->mNext)
        for (std::size_t i = 0; i < kSlotsPerBlock && left > 0; ++i, --left)
            if (block->mSlots[i])
                ioRequests.push_back(std::move(block->mSlots[i]));
    mClaimed = 0;
}

void PendingRequestStore::Push(QueuedRequestPtr&& inRequest)
{
    const std::shared_lock lock(mBufferLock);
    const std::size_t index = mWriteBuffer->mClaimed++;
    Block* block = &mWriteBuffer->mHead;
    for (std::size_t links = index / kSlotsPerBlock; links > 0; --links)
        block = &block->GetOrAddNext();
    block->mSlots[index % kSlotsPerBlock] = std::move(inRequest);
}

void PendingRequestStore::DrainInto(RequestList& ioRequests)
{
    // The read buffer is empty unless the last drain ran out of memory.
    mReadBuffer->MoveInto(ioRequests);
    {
        const std::lock_guard lock(mBufferLock);
        std::swap(mWriteBuffer, mReadBuffer);
    }
    mReadBuffer->MoveInto(ioRequests);
}

} // namespace Korv
