#pragma once

#include "Korv/RenderableNodePrefetch.h"
#include "Quor/Media.h"
#include "WqTypes.h"

#include <optional>

namespace Korv
{

/// The source frame that holds a clip's frame, and under 3:2 pulldown perhaps the one before it too.
struct PulldownSourceTimes
{
    TickTime mTime{};
    std::optional<TickTime> mPreviousTime{};
};

/// What a clip ID leads to, for the length of one entry. Whatever is missing ends it with kSuiteResult_UnknownID,
/// unless the operation says otherwise.
class SuiteClip
{
public:
    explicit SuiteClip(WqClipID inClipID);

    const Quor::VideoStreamRef& GetVideoStream() const { return mVideoStream; }
    FieldType GetSequenceFieldType() const { return mSequenceFieldType; }

    OLT::InterfaceRef<Quor::IStream> GetStream() const;
    Quor::VideoSourceRef GetVideoSource() const;

    /// Null unless the source can read ahead by itself just now.
    OLT::InterfaceRef<Quor::IAsyncVideoReader> GetAvailableAsyncReader() const;

    bool IsMediaPending() const;

    Quor::SourceFrameRequest MakeRequest(TickTime inSourceTime, const Quor::SourceFrameFormat& inFormat) const;
    PulldownSourceTimes MapPulldownSourceTimes(TickTime inTime) const;

private:
    Quor::VideoStreamRef mVideoStream;
    FieldType mSequenceFieldType;
};

/// The prefetch of the clip's frame, a film frame under pulldown. When the source cannot prefetch it is null, or, for a
/// frame that is split over two, throws OLT::NullInterfaceException from every operation.
PrefetchRef MakeClipFramePrefetcher(const SuiteClip& inClip, const Quor::SourceFrameFormat& inFormat, TickTime inTime);

} // namespace Korv
