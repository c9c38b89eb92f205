/*
 * Counts the owners of a block; the destructor that brings the count to zero deletes it.
 */
#include "Tavi/BinaryData.h"

namespace Tavi
{

BinaryData::BinaryData(const BinaryData& inOther) : mBlock(inOther.mBlock)
{
    if (mBlock)
        ++mBlock->mShares;
}

// The parameter holds its own share, so self-assignment keeps the block.
BinaryData& BinaryData::operator=(BinaryData inOther)
{
    std::swap(mBlock, inOther.mBlock);
    return *this;
}

BinaryData::~BinaryData()
{
    if (mBlock && --mBlock->mShares == 0)
        delete mBlock;
}

} // namespace Tavi
