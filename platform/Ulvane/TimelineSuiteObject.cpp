/*
 * Swaps and copies a timeline's provider, frame rate and sequence as one unit under a mutex, so a
 * reader never sees a mixture of two timelines.
 */
#include "Ulvane/TimelineSuiteObject.h"

namespace Korv
{

void TimelineSuiteObject::SetCutlistProvider(const Tavi::CutlistProviderRef& inProvider, Tavi::FrameRate inFrameRate)
{
    SetContent({inProvider, inFrameRate, nullptr});
}

void TimelineSuiteObject::SetSequence(const Quor::SequenceRef& inSequence)
{
    const Quor::TrackGroupRef tracks = inSequence ? inSequence->GetTrackGroup(Tavi::kMediaType_Video) : nullptr;
    const auto format = OLT::Query<Quor::ISequenceVideoFormat>(tracks);
    SetContent({Tavi::CutlistProviderRef(tracks), format ? format->GetFrameRate() : Tavi::FrameRate(), inSequence});
}

// Each getter takes a copy of its own, so two getter calls in a row may answer from different
// timelines.
TimelineSuiteObject::Content TimelineSuiteObject::GetContent() const
{
    const std::lock_guard lock(mMutex);
    return mContent;
}

void TimelineSuiteObject::SetContent(Content inContent)
{
    const std::lock_guard lock(mMutex);
    // The old content leaves in the parameter, which outlives the lock, so its references are
    // released after the mutex is free.
    std::swap(mContent, inContent);
}

TimelineSuiteObjectRef CreateTimelineSuiteObject()
{
    return OLT::Create<TimelineSuiteObject>();
}

} // namespace Korv
