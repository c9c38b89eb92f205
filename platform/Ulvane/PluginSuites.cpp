/*
 * Supplies the table of functions that plug-ins call, with entries to create a frame, describe it
 * and open its pixels for writing. Plug-ins hold frames as handles, which each entry turns back
 * into a frame before working on it. Bad arguments end a call by an exception, which the
 * kSuiteEntry wrapper turns into a result code.
 */
#include "Ulvane/PluginSuites.h"

#include "Marrow/Memory.h"
#include "Nilo/SDKPixelFormats.h"
#include "Nilo/VideoFrame.h"
#include "Nilo/Zpix.h"
#include "PelloraSupport/SuiteRegistry.h"
#include "Ulvane/SDKConversions.h"
#include "Ulvane/SuiteEntry.h"

namespace Korv
{
namespace
{

// Throws SuiteError when the handle leads to no frame, so callers need no null check, but must
// themselves run inside a kSuiteEntry wrapper.
Tavi::VideoFrameRef FindFrame(ZpixHandle inHandle)
{
    const Tavi::VideoFrameRef frame = Nilo::GetZpixHandFrameMapping(inHandle);
    CheckArguments(frame);
    return frame;
}

WqResult CreateZpix(WqPixelFormat inFormat, std::uint32_t inWidth, std::uint32_t inHeight,
                    std::uint32_t inAspectNumerator, std::uint32_t inAspectDenominator, ZpixHandle* outFrame)
{
    CheckArguments(outFrame);
    Tavi::VideoFrameRef frame;
    const Result result =
        Nilo::CreateVideoFrame(frame, Nilo::SDKToQuorPixelFormat(inFormat), inWidth, inHeight,
                               {inAspectNumerator, inAspectDenominator}, Nilo::FrameFill::TransparentBlack);
    // Plug-ins can tell only two failures apart here: whatever is not a lack of memory is put down
    // to their parameters.
    if (Failed(result))
        return result == kResultOutOfMemory ? kSuiteResult_OutOfMemory : kSuiteResult_InvalidParameter;
    *outFrame = Expect(Nilo::NewZpixFromVideoFrame(frame), kSuiteResult_OutOfMemory);
    return kSuiteResult_Success;
}

WqResult GetZpixInfo(ZpixHandle inFrame, WqZpixInfo* outInfo)
{
    CheckArguments(outInfo);
    const Tavi::VideoFrameRef frame = FindFrame(inFrame);
    // The local reference ends on return, so the pixel address in the info is good only for as
    // long as something else holds the frame.
    const Zeph_ConstImage pixels = Nilo::ReadPixels(frame);
    *outInfo = {.mPixels = pixels.mBase,
                .mRowBytes = static_cast<std::int32_t>(pixels.mRowBytes),
                .mWidth = static_cast<std::uint32_t>(pixels.mWidth),
                .mHeight = static_cast<std::uint32_t>(pixels.mHeight),
                .mPixelFormat = Nilo::QuorToSDKPixelFormat(frame->GetPixelFormat()),
                .mAspectNumerator = frame->GetPixelAspectRatio().GetNumerator(),
                .mAspectDenominator = frame->GetPixelAspectRatio().GetDenominator(),
                .mFieldType = QuorToSDKFieldType(frame->GetFieldType())};
    return kSuiteResult_Success;
}

WqResult GetWritableZpixPixels(ZpixHandle ioFrame, std::uint8_t** outPixels, std::int32_t* outRowBytes)
{
    CheckArguments(outPixels, outRowBytes, FindFrame(ioFrame));
    // Others may be reading a shared frame. The address is therefore taken from what
    // MakeZpixWriteable returns, not from the frame that FindFrame found.
    const Zeph_Image pixels = Nilo::WritePixels(Nilo::MakeZpixWriteable(ioFrame));
    *outPixels = pixels.mBase;
    *outRowBytes = static_cast<std::int32_t>(pixels.mRowBytes);
    return kSuiteResult_Success;
}

// The initialisers go by position, so their order must follow the fields of WqZpixFunctions.
constexpr WqZpixFunctions kZpixFunctions{kSuiteEntry<CreateZpix>, kSuiteEntry<GetZpixInfo>,
                                         kSuiteEntry<GetWritableZpixPixels>, Nilo::DisposeZpixFromVideoFrame};

constinit WqLegacyCallbacks sLegacyCallbacks{};

// With constinit the table is filled before any dynamic initialisation runs, so static
// constructors elsewhere can already use it. All callers share this one instance, and none of them
// frees it.
constinit piSuites sSuites{.mVersion = 1,
                           .GetSuite = PelloraSupport::GetSuite,
                           .NewPtr = WqNewPtr,
                           .DisposePtr = WqDisposePtr,
                           .mZpix = &kZpixFunctions,
                           .mLegacyCallbacks = &sLegacyCallbacks};

} // namespace

piSuites* GetPluginSuitePtr()
{
    return &sSuites;
}

} // namespace Korv
