#pragma once

namespace qelcore::threads
{

/// What a compare-and-swap loop does after a lost race: 1, 2, 4, 8 and 16 pauses, then a millisecond's sleep.
class Backoff
{
public:
    void Pause();

private:
    int mSpins = 1;
};

} // namespace qelcore::threads
