#pragma once

#include <cstdint>

namespace Vorn
{

enum ApplicationType : std::int32_t
{
    kApplicationType_Editor = 1,
    kApplicationType_Player = 2
};

/// The editor, unless the host says otherwise.
ApplicationType GetApplicationType();
void SetApplicationType(ApplicationType inType);

} // namespace Vorn
