#include "Tavi/CutlistFactory.h"

#include "qelcore/ProcessWide.h"

#include <mutex>

namespace Tavi
{
namespace
{

struct InstalledFactory
{
    std::mutex mMutex;
    CutlistFactoryRef mFactory;
};

} // namespace

CutlistFactoryRef GetCutlistFactory()
{
    auto& installed = qelcore::ProcessWide<InstalledFactory>();
    const std::lock_guard lock(installed.mMutex);
    return installed.mFactory;
}

void SetCutlistFactory(CutlistFactoryRef inFactory)
{
    auto& installed = qelcore::ProcessWide<InstalledFactory>();
    const std::lock_guard lock(installed.mMutex);
    std::swap(installed.mFactory, inFactory);
}

} // namespace Tavi
