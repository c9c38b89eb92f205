/*
 * Lets a plug-in ask about a rolling or crawling title and have one frame of it drawn. The clip ID
 * leads to the stream, which gives both the source that does the work and the private data that
 * the source needs with each call. Both entries look this up afresh, so no state is held between
 * calls.
 */
#include "Nilo/VideoFrame.h"
#include "Suites/SuiteClip.h"
#include "Suites/SuiteSupport.h"
#include "WqRollCrawlSuite.h"

#include <algorithm>

namespace Korv
{
namespace
{

/// The bit of each of the host's flags.
constexpr std::uint32_t kFlagBits[] = {0x1, 0x8, 0x2, 0x4};

struct Title
{
    Tavi::SourceRef mSource;
    Tavi::BinaryData mPrivateData;

    // A source that does not offer the interface is not a title of this kind, and the call is
    // refused with kSuiteResult_Failed.
    OLT::InterfaceRef<Quor::IHostRollCrawl> GetRollCrawl() const
    {
        return Expect(OLT::Query<Quor::IHostRollCrawl>(mSource), kSuiteResult_Failed);
    }
};

Title FindTitle(WqClipID inClipID)
{
    const auto stream = SuiteClip(inClipID).GetStream();
    // Checked before its private data is read, since a stream may have no source object.
    const Quor::MediaRef media = Expect(stream->GetSourceObject());
    return {stream->GetStreamSource(), media->GetPrivateData()};
}

WqResult GetRollCrawlInfo(WqClipID inClipID, RollCrawlInfoRecord* outInfo)
{
    CheckArguments(outInfo);
    const Title title = FindTitle(inClipID);
    Quor::RollCrawlInfo info;
    if (Failed(title.GetRollCrawl()->QueryRollCrawlInfo(title.mPrivateData, info)))
        return kSuiteResult_Failed;

    outInfo->mFlags = 0;
    // The table's order is not the order of the bits: flags 0 and 1 give 0x1 and 0x8, so a title
    // with just these two reports 0x9.
    for (std::size_t i = 0; i < std::size(kFlagBits); ++i)
        outInfo->mFlags |= info.mFlags[i] ? kFlagBits[i] : 0;
    std::ranges::copy(info.mValues, outInfo->mValues);
    return kSuiteResult_Success;
}

// The plug-in's order of preference decides, not the source's: for a request of A, B, C and a
// source that renders C and B, the answer is B.
PixelFormat ChooseFormat(const Quor::VideoSourceRef& inSource, const WqPixelFormat* inFormats, std::int32_t inCount)
{
    PixelFormatList requested, rendered;
    CheckResult(ConvertAndValidateForRenderSDKToQuorPixelFormatList(inFormats, inCount, requested));
    inSource->GetPixelFormats(rendered);
    const auto common = std::ranges::find_first_of(requested, rendered);
    Expect(common != requested.end(), kSuiteResult_UnsupportedFormat);
    return *common;
}

WqResult RenderRollCrawlFrame(WqClipID inClipID, std::uint32_t inValue, std::uint32_t inWidth, std::uint32_t inHeight,
                              const WqPixelFormat* inFormats, std::int32_t inFormatCount,
                              std::uint32_t inAspectNumerator, std::uint32_t inAspectDenominator, ZpixHandle* outFrame)
{
    CheckArguments(inAspectNumerator, inAspectDenominator, outFrame, inFormats);
    const Title title = FindTitle(inClipID);
    const auto source = Expect(Quor::VideoSourceRef(title.mSource), kSuiteResult_Failed);

    VideoFrameRef frame;
    if (Failed(Nilo::CreateVideoFrame(frame, ChooseFormat(source, inFormats, inFormatCount), inWidth, inHeight,
                                      {inAspectNumerator, inAspectDenominator})))
        return kSuiteResult_OutOfMemory;
    // The source draws into the frame allocated above. The caller's handle is written only after
    // this succeeds.
    if (Failed(title.GetRollCrawl()->DrawRollCrawlFrame(title.mPrivateData, frame, inValue)))
        return kSuiteResult_Failed;
    *outFrame = ToZpix(frame);
    return kSuiteResult_Success;
}

constexpr RollCrawlSuite kSuite{.GetRollCrawlInfo = kSuiteEntry<GetRollCrawlInfo>,
                                .RenderRollCrawlFrame = kSuiteEntry<RenderRollCrawlFrame>};

} // namespace

VxError RegisterRollCrawlSuite()
{
    return PelloraSupport::RegisterSuite(kRollCrawlSuiteName, kRollCrawlSuiteVersion, &kSuite);
}

} // namespace Korv
