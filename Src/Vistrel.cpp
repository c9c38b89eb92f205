#include "Korv/Vistrel.h"

#include "Builders/CutlistFactory.h"
#include "Frames/CutlistRenderer.h"
#include "Korv/RenderFrame.h"
#include "Korv/RenderFrameQueue.h"
#include "OLT/ClassFactory.h"
#include "Prefetch/VideoSourcePrefetcher.h"

namespace Korv::Vistrel
{
namespace
{

OLT::CriticalSection sLibraryLock;
std::uint32_t sUseCount = 0;
RenderFrameQueueRef sQueue;

void CreateRenderFrame(OLT::UnknownRef& outObject)
{
    outObject = RenderFrameRef(new RenderFrame);
}

void StartUp()
{
    OLT::ClassFactory::RegisterOLTClass(kRenderFrameClassID, "kRenderFrameClassID", "RenderFrame", CreateRenderFrame,
                                        OLT::OLTGetClassCategories);
    sQueue = RenderFrameQueue::Create();
    RegisterCutlistFactory();
    CutlistRenderer::Initialize();
}

void TearDown()
{
    CutlistRenderer::Shutdown();
    UnregisterCutlistFactory();
    ShutdownVideoSourcePrefetcher();
    sQueue->Shutdown();
    sQueue.Reset();
}

} // namespace

int Initialize()
{
    const OLT::CriticalSectionLock lock(sLibraryLock, "Vistrel::Initialize");
    if (sUseCount == 0)
        StartUp();
    ++sUseCount;
    return 0;
}

int Shutdown()
{
    const OLT::CriticalSectionLock lock(sLibraryLock, "Vistrel::Shutdown");
    if (sUseCount == 0)
        return 0;
    if (--sUseCount == 0)
        TearDown();
    return 0;
}

} // namespace Korv::Vistrel
