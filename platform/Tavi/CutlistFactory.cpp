/*
 * Holds one factory reference for the process, which the getter and the setter reach through the
 * same locked value.
 */
#include "Tavi/CutlistFactory.h"

#include "qelcore/ProcessWide.h"

namespace Tavi
{
namespace
{

struct InstalledFactory : qelcore::LockedValue<CutlistFactoryRef>
{
};

} // namespace

CutlistFactoryRef GetCutlistFactory()
{
    return qelcore::ProcessWide<InstalledFactory>().Get();
}

void SetCutlistFactory(CutlistFactoryRef inFactory)
{
    qelcore::ProcessWide<InstalledFactory>().Set(std::move(inFactory));
}

} // namespace Tavi
