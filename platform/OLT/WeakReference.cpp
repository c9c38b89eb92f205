/*
 * Counts strong references apart from the object, so that weak references can ask for it after its
 * end. Zero is final: TryAddRef never raises it.
 */
#include "OLT/WeakReference.h"

#include "qelcore/Backoff.h"
#include "qelcore/Contract.h"

namespace OLT
{

void OLTReferenceBroker::Attach(OLTUnknown* inObject)
{
    QEL_REQUIRE(inObject != NULL);
    QEL_REQUIRE(mObject == NULL);
    mObject = inObject;
    mStrongCount = 1;
}

void OLTReferenceBroker::Detach()
{
    mStrongCount = 0;
    mObject = nullptr;
}

OLTUnknown* OLTReferenceBroker::TryAddRef()
{
    for (qelcore::threads::Backoff backoff;; backoff.Pause())
    {
        std::uint32_t count = mStrongCount.load();
        if (count == 0)
            return nullptr;
        // Fails if another thread changed the count since the load; the loop then looks again for
        // zero.
        if (mStrongCount.compare_exchange_strong(count, count + 1))
            return mObject;
    }
}

bool OLTReferenceBroker::Release()
{
    if (!mObject || mStrongCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    // The object may own the last share of this broker, so nothing follows its deletion.
    delete std::exchange(mObject, nullptr);
    return true;
}

} // namespace OLT
