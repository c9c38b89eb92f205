/*
 * Keeps one process-wide pair of sequence and time, which is read and replaced as a whole, so
 * callers pass both together.
 */
#include "PelloraSupport/ActiveSequence.h"

#include "qelcore/ProcessWide.h"

namespace Korv
{
namespace
{

struct State : qelcore::LockedValue<ActiveSequence>
{
};

} // namespace

ActiveSequence GetActiveSequenceAndTime()
{
    return qelcore::ProcessWide<State>().Get();
}

void SetActiveSequenceAndTime(ActiveSequence inActive)
{
    qelcore::ProcessWide<State>().Set(std::move(inActive));
}

} // namespace Korv
