#pragma once

#include <cstdint>

namespace Testing
{

/// Makes one allocation through operator new throw std::bad_alloc (or give null, for the nothrow kind) while it lives:
/// the n-th that the chosen threads make after it was made. The program's operator new is replaced for that, and
/// forwards to malloc, so the sanitizers still see every block.
class FailingAllocation
{
public:
    enum class Threads
    {
        Any,
        This,  ///< The thread that made the object.
        Others ///< Any but the thread that made the object.
    };

    explicit FailingAllocation(std::int64_t inNth, Threads inThreads = Threads::Any);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    /// Whether the chosen allocation has been made, and failed.
    bool HasFailed() const;
};

} // namespace Testing
