#include "PelloraSupport/ActiveSequence.h"

#include "qelcore/ProcessWide.h"

#include <mutex>

namespace Korv
{
namespace
{

struct State
{
    std::mutex mMutex;
    ActiveSequence mActive;
};

} // namespace

ActiveSequence GetActiveSequenceAndTime()
{
    auto& state = qelcore::ProcessWide<State>();
    const std::lock_guard lock(state.mMutex);
    return state.mActive;
}

void SetActiveSequenceAndTime(ActiveSequence inActive)
{
    auto& state = qelcore::ProcessWide<State>();
    const std::lock_guard lock(state.mMutex);
    std::swap(state.mActive, inActive);
}

} // namespace Korv
