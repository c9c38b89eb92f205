#pragma once

#include "Quor/Sequence.h"

namespace Korv
{

/// What the host's user is looking at. The sequence may be null, and is held until another is set. For any thread.
struct ActiveSequence
{
    Quor::SequenceRef mSequence{};
    Tavi::TickTime mTime{};
};

ActiveSequence GetActiveSequenceAndTime();
void SetActiveSequenceAndTime(ActiveSequence inActive);

} // namespace Korv
