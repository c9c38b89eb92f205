#pragma once

#include "Nilo/VideoFrame.h"

namespace Nilo
{

inline constexpr std::uint32_t kCachePriority_Low = 0;
inline constexpr std::uint32_t kCachePriority_Normal = 10;
inline constexpr std::size_t kDefaultCacheBudget = std::size_t{512} << 20;

/// The process-wide cache of frames, for any thread. Over its budget it lets go of the lower priority first, and
/// within a priority of the least recently used.
class SharedVideoFrameCache
{
public:
    using NotificationFunction = void (*)(const Guid& inKey);

    static Tavi::VideoFrameRef RetrieveFromCache(const Guid& inKey);

    /// Sets the frame's shared mark, then calls the notification function outside the cache's lock.
    static void InsertIntoCache(const Tavi::VideoFrameRef& inFrame, const Guid& inKey, std::uint32_t inPriority);

    /// While a key has a dependency, its frame is never let go. The frame need not be there yet.
    static void RegisterDependencyOnFrame(const Guid& inKey);
    static void UnregisterDependencyOnFrame(const Guid& inKey);

    static void SetNotificationFunction(NotificationFunction inFunction);

    /// kDefaultCacheBudget unless the host sets another.
    static void SetBudget(std::size_t inBytes);

    /// Lets go of every frame without a dependency.
    static void Clear();

    /// Lets go of the frame that is next to go. False when there is none.
    static bool EvictOne();
};

} // namespace Nilo
