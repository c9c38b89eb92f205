/*
 * Holds the small conversions and checks that suite code builds on: registering a table, turning
 * host values into SDK ones and frames into handles. The frame path runs from ToZpix through
 * WrapForPlugIn, which reports by result code where ToZpix fails the call. IsReadable has to pass
 * before ReadPixelFormats may read the array.
 */
#include "Suites/SuiteSupport.h"

#include "Frames/FrameExit.h"

#include <utility>

namespace Korv
{

VxError RegisterSuiteVersions(std::string_view inName, std::int32_t inFirst, std::int32_t inLast, const void* inTable)
{
    // For versions 2 to 4 the loop registers 2 and 3, and the result for 4 is the one returned.
    for (std::int32_t version = inFirst; version < inLast; ++version)
        PelloraSupport::RegisterSuite(inName, version, inTable);
    return PelloraSupport::RegisterSuite(inName, inLast, inTable);
}

Quor::VideoFormatRef GetVideoFormat(const Quor::SequenceRef& inSequence)
{
    return OLT::Require<Quor::ISequenceVideoFormat>(inSequence->GetTrackGroup(Tavi::kMediaType_Video));
}

ImmutableString ToRenderName(const char* inText)
{
    return inText ? ImmutableString::CreateDynamic(inText) : ImmutableString();
}

std::int32_t ToSDKCount(std::size_t inCount)
{
    Expect(std::in_range<std::int32_t>(inCount), kSuiteResult_OutOfMemory);
    return static_cast<std::int32_t>(inCount);
}

ZpixHandle WrapForPlugIn(const VideoFrameRef& inFrame, Result& outFailure) noexcept
{
    outFailure = MakeReadyToLeave(inFrame);
    if (Failed(outFailure))
        return nullptr;
    const ZpixHandle handle = Nilo::NewZpixFromVideoFrame(inFrame);
    outFailure = handle ? kResultOK : kRenderResultOutOfMemory;
    return handle;
}

ZpixHandle ToZpix(const VideoFrameRef& inFrame, WqResult inFailure)
{
    Result failure = kResultOK;
    const ZpixHandle handle = WrapForPlugIn(inFrame, failure);
    return Expect(handle, failure == kRenderResultOutOfMemory ? kSuiteResult_OutOfMemory : inFailure);
}

RenderQuality ToQualityOrHigh(WqRenderQuality inQuality)
{
    // High stands wherever the conversion leaves quality unset.
    RenderQuality quality = kRenderQuality_High;
    ConvertAndValidateForRenderSDKToQuorQuality(inQuality, quality);
    return quality;
}

bool IsReadable(const WqSegmentRenderParams* inParams)
{
    // A null array passes only with a count of zero or less, for which ReadPixelFormats reads
    // nothing and returns an empty list.
    return inParams && (inParams->mPixelFormats || inParams->mPixelFormatCount <= 0);
}

PixelFormatList ReadPixelFormats(const WqSegmentRenderParams& inParams, std::int32_t inMost)
{
    Expect(inParams.mPixelFormatCount <= inMost, kSuiteResult_UnsupportedFormat);
    PixelFormatList formats;
    for (std::int32_t i = 0; i < inParams.mPixelFormatCount; ++i)
        formats.push_back(Nilo::SDKToQuorPixelFormat(inParams.mPixelFormats[i]));
    return formats;
}

} // namespace Korv
