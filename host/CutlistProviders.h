#pragma once

#include "OLT/CriticalSection.h"
#include "Tavi/CutlistFactory.h"
#include "host/VideoFormat.h"

#include <functional>
#include <optional>

namespace Host
{

/// Guards every sequence. It is one lock for all because a build reaches into nested sequences, which may nest each
/// other in any order.
OLT::CriticalSection& GetEditLock();

/// Something to render that always shows the given cutlist.
Quor::VideoFormatRef PlayCutlist(const VideoFormat& inFormat, const Tavi::CutlistRef& inCutlist);

/// The cutlists of a sequence or a track, one for each render name, rebuilt when next asked for and only where they
/// were edited. The edit lock guards it.
class CutlistKeeper
{
public:
    using Rebuild = decltype(&Tavi::IRenderableCutlistFactory::CreateTrackCutlistForRanges);

    explicit CutlistKeeper(Rebuild inRebuild) : mRebuild(inRebuild) {}

    void Invalidate(const TimeRange& inRange);

    /// Null while the library is not started, and when asked again from within its own build.
    Tavi::CutlistRef Get(const OLT::UnknownRef& inOwner, const OLT::ImmutableString& inName);

private:
    struct Entry
    {
        Tavi::CutlistRef mCutlist;
        std::optional<TimeRange> mEdited = TimeRange{kTime_Min, kTime_Max};
    };

    const Rebuild mRebuild;
    std::map<OLT::ImmutableString, Entry> mEntries;
    bool mIsBuilding = false;
};

/// The smallest range that holds both.
TimeRange Span(const TimeRange& inA, const TimeRange& inB);

} // namespace Host
