/*
 * Keeps one application type for the whole process in an atomic, so threads can read and set it
 * without a lock.
 */
#include "Vorn/Application.h"

#include <atomic>

namespace Vorn
{
namespace
{

std::atomic<ApplicationType> sApplicationType = kApplicationType_Editor;

} // namespace

ApplicationType GetApplicationType()
{
    return sApplicationType;
}

void SetApplicationType(ApplicationType inType)
{
    sApplicationType = inType;
}

} // namespace Vorn
