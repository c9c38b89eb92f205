#pragma once

namespace qelcore
{

/// The one object of a state class, made on first use and never destroyed: worker threads may still reach it while
/// the process exits. The class must be private to one source file, or each shared library would get its own.
template <class State>
State& ProcessWide()
{
    static State* const sState = new State;
    return *sState;
}

} // namespace qelcore
