/*
 * Counts the users of the library, so that the first Initialize builds the state shared by the
 * process and the Shutdown that balances it takes that state down. StartUp and TearDown both run
 * under sLibraryLock, so a second caller returns only once a start-up in progress is complete.
 * EnableAcceleratedRendering stands apart and touches neither the lock nor the count.
 */
#include "Korv/Vistrel.h"

#include "Accelerated/AcceleratedRendererModuleFactory.h"
#include "Builders/CutlistFactory.h"
#include "ClientMedia/PushPullSignal.h"
#include "Dravik/ImporterHost.h"
#include "Frames/CutlistRenderer.h"
#include "Korv/RenderFrame.h"
#include "Korv/RenderFrameQueue.h"
#include "OLT/ClassFactory.h"
#include "Prefetch/VideoSourcePrefetcher.h"
#include "Suites/PluginVistrel.h"
#include "Suites/Suites.h"
#include "qelcore/Contract.h"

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

void RegisterSuites()
{
    for (const auto registrar : {RegisterStockImageSuite, RegisterClipRenderSuite, RegisterSequenceRenderSuite,
                                 RegisterRollCrawlSuite, RegisterVideoSegmentSuite, RegisterVideoSegmentRenderSuite,
                                 RegisterAcceleratedRenderInvocationSuite, RegisterSmartRenderingSuite})
    {
        const VxError pelerr = registrar();
        QEL_ENSURE(pelerr == kVxNoError);
    }
}

void StartUp()
{
    OLT::ClassFactory::RegisterOLTClass(kRenderFrameClassID, "kRenderFrameClassID", "RenderFrame", CreateRenderFrame,
                                        OLT::OLTGetClassCategories);
    Dravik::Initialize();
    sQueue = RenderFrameQueue::Create();
    OLT::ClassFactory::RegisterOLTClass(kPluginVistrelClassID, "kPluginVistrelClassID", "PluginVistrel",
                                        OLT::CreateClassInstance<PluginVistrel>, OLT::OLTGetClassCategories);
    RegisterSuites();
    InstallLegacyPluginCallbacks();
    RegisterCutlistFactory();
    CutlistRenderer::Initialize();
}

void TearDown()
{
    // Before anything waits for the renders: a render may be waiting for a client that will never push.
    CloseAllPushPullSignals();
    CloseAcceleratedRendererCache();
    CutlistRenderer::Shutdown();
    UnregisterCutlistFactory();
    RemoveLegacyPluginCallbacks();
    ShutdownVideoSourcePrefetcher();
    // The queue is shut down through the reference that StartUp stored, and only then is the
    // reference dropped.
    sQueue->Shutdown();
    sQueue.Reset();
    AnswerPluginFramesThatShutdownDropped();
    ShutdownVideoSegmentSuite();
    ShutdownAcceleratedRenderInvocationSuite();
    Dravik::Shutdown();
}

} // namespace

int Initialize()
{
    // Runs on every call and before the lock is taken, whereas StartUp runs for the first user
    // alone. Shutdown makes the matching call for each user it counts off.
    PelloraSupport::Initialize();
    const OLT::CriticalSectionLock lock(sLibraryLock, "Vistrel::Initialize");
    if (sUseCount == 0)
        StartUp();
    ++sUseCount;
    return 0;
}

int Shutdown()
{
    const OLT::CriticalSectionLock lock(sLibraryLock, "Vistrel::Shutdown");
    // A surplus call ends here, before PelloraSupport::Shutdown. Without this test the unsigned
    // count would wrap from 0 to 4294967295, and the next Initialize would skip StartUp.
    if (sUseCount == 0)
        return 0;
    if (--sUseCount == 0)
        TearDown();
    PelloraSupport::Shutdown();
    return 0;
}

void EnableAcceleratedRendering()
{
    RegisterPluginModuleFactory(kAcceleratedRendererModuleFactoryID, CreateAcceleratedRendererModuleFactory());
}

} // namespace Korv::Vistrel
