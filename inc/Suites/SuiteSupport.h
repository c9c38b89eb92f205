#pragma once

#include "Korv/Types.h"
#include "Nilo/SDKPixelFormats.h"
#include "Nilo/Zpix.h"
#include "Quor/Sequence.h"
#include "Suites/Suites.h"
#include "Ulvane/CallbackInstanceIDs.h"
#include "Ulvane/SDKConversions.h"
#include "Ulvane/SuiteEntry.h"

/// What the entries of several suites have in common. Those that can fail end the entry with a SuiteError.
namespace Korv
{

/// Registers one table under every version in turn.
VxError RegisterSuiteVersions(std::string_view inName, std::int32_t inFirst, std::int32_t inLast, const void* inTable);

/// Null when the ID is unknown or names something else.
template <class T>
OLT::InterfaceRef<T> FindInstance(std::int32_t inID)
{
    return OLT::Query<T>(GetRefFromCallbackInstanceID(inID));
}

/// The video tracks, which are what is rendered of a sequence. Throws OLT::NullInterfaceException without any.
Quor::VideoFormatRef GetVideoFormat(const Quor::SequenceRef& inSequence);

/// Null stands for the empty name.
ImmutableString ToRenderName(const char* inText);

std::int32_t ToSDKCount(std::size_t inCount);

/// The one way in which a frame is wrapped for a plug-in: a handle that the plug-in owns, of the frame made ready to
/// leave the library (MakeReadyToLeave). Null, with the failure in outFailure, when the making fails or memory runs
/// out; a null frame counts as memory that has run out, as the image that could not be made.
ZpixHandle WrapForPlugIn(const VideoFrameRef& inFrame, Result& outFailure) noexcept;

/// The same, for an entry that ends with the failure: kSuiteResult_OutOfMemory when memory runs out, else inFailure.
ZpixHandle ToZpix(const VideoFrameRef& inFrame, WqResult inFailure = kSuiteResult_Failed);

RenderQuality ToQualityOrHigh(WqRenderQuality inQuality);

/// True when the record is there, with the formats that it counts.
bool IsReadable(const WqSegmentRenderParams* inParams);

/// The formats as they are, valid or not. More than the most give kSuiteResult_UnsupportedFormat.
PixelFormatList ReadPixelFormats(const WqSegmentRenderParams& inParams, std::int32_t inMost);

} // namespace Korv
