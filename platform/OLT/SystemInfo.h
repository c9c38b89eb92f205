/*
 * Reports SSE2 only when the build targets it and the running processor has it.
 */
#pragma once

namespace OLT::SystemInfo
{

inline bool ProcessorSupportsSSE2()
{
#ifdef __SSE2__
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

} // namespace OLT::SystemInfo
