#include "Nodes/ClipTimeMapping.h"

#include "Graph/TimeRanges.h"
#include <algorithm>
#include <cmath>

namespace Korv
{
namespace
{

/// The name of the marker that a hold at a marker holds at.
constexpr std::u16string_view kHoldMarkerName = u"0";

TickTime FindMarkerHoldTime(const Quor::ClipSourceRef& inSource)
{
    const auto markers = OLT::Query<Quor::IMarkerOwner>(inSource);
    const auto marker = markers ? markers->FindMarker(kHoldMarkerName) : std::nullopt;
    const Tavi::TimeTransformRef toMediaTime = marker ? inSource->GetMarkerTimeTransform() : nullptr;
    return toMediaTime ? toMediaTime->TransformTime(*marker - inSource->GetInPoint()) : inSource->GetMediaInPoint();
}

std::optional<TickTime> FindHoldTime(Quor::HoldSetting inSetting, const Quor::ClipSourceRef& inSource)
{
    switch (inSetting)
    {
    case Quor::kHold_InPoint:
        return inSource->GetMediaInPoint();
    case Quor::kHold_OutPoint:
        return inSource->GetMediaOutPoint().AddFrames(-1, inSource->GetFrameRate());
    case Quor::kHold_Marker:
        return FindMarkerHoldTime(inSource);
    default:
        return std::nullopt;
    }
}

/// The clip duration is the length in clip time, rounded to a tick: times a speed above 1 it can miss the medium's
/// end by a few ticks. When it stands for the medium's own length, that length is the exact one.
TickTime GetMediaLength(const Quor::ClipSourceRef& inSource)
{
    const double speed = inSource->GetSpeed();
    const TickTime length = inSource->GetClipDuration() * speed;
    const Quor::MediaSourceRef media = inSource->GetMediaSource();
    const TickTime mediaLength = media ? media->GetDuration() : length;
    const TickTime roundingError = kTime_OneTick * static_cast<std::int64_t>(std::ceil(speed));
    return mediaLength - roundingError <= length && length <= mediaLength + roundingError ? mediaLength : length;
}

/// The last frame that a hold or a time remapping may show, in media time.
TickTime GetLastFrameStart(const Quor::ClipSourceRef& inSource)
{
    const Quor::MediaSourceRef media = inSource->GetMediaSource();
    const auto format = OLT::Query<Quor::ISequenceVideoFormat>(media);
    return Korv::GetLastFrameStart(media ? media->GetDuration() : GetMediaLength(inSource),
                                   format ? format->GetFrameRate() : FrameRate{});
}

} // namespace

OLT::InterfaceRef<Quor::MultiTimeTransform> CreateMultiTimeTransform()
{
    return OLT::Create<Quor::MultiTimeTransform>();
}

Tavi::TimeTransformRef BuildClipTimeTransform(const Quor::ClipSourceRef& inSource)
{
    // Backwards, the medium runs from its last tick: the mirror of forward play, where a frame starts at its first
    // tick. Any other start, a frame or a field before the end, shows the end for less time than forward play does.
    const TickTime last = GetMediaLength(inSource) - kTime_OneTick;
    const double speed = inSource->GetSpeed();
    const bool isBackwards = inSource->IsBackwards();

    const auto transform = CreateMultiTimeTransform();
    transform->AddTimeTransform(
        Tavi::CreateTimeTransform(isBackwards ? last : kTime_Zero, isBackwards ? -speed : speed, kTime_Zero, last));
    if (const auto remapping = inSource->GetTimeRemapping(); !remapping->IsTimeRemappingOff())
    {
        // A remapped time past the medium is held at its last frame, as a hold is; one before it at its first.
        transform->AddTimeTransform(remapping->GetTimeRemapTransform());
        transform->AddTimeTransform(
            Tavi::CreateTimeTransform(kTime_Zero, 1.0, kTime_Zero, GetLastFrameStart(inSource)));
    }
    return transform;
}

ClipFrameHold ReadClipFrameHold(const Quor::MediaItemRef& inItem)
{
    const Quor::ClipSourceRef source(inItem);
    const auto time = FindHoldTime(inItem->GetHoldSetting(), source);
    if (!time)
        return {};
    return {std::clamp(*time, kTime_Zero, GetLastFrameStart(source)), inItem->GetHoldFilters(),
            inItem->GetHoldDeinterlace()};
}

Quor::TransitionRef GetTransitionIfPresent(const OLT::UnknownRef& inItem)
{
    const Quor::TransitionRef transition(inItem);
    return transition && transition->GetEffect() ? transition : nullptr;
}

TimeRange GetEffectiveItemRange(const Quor::TrackItemRef& inItem)
{
    const Quor::ClipItemRef clip(inItem);
    TimeRange range{inItem->GetStart(), inItem->GetEnd()};
    if (const auto head = GetTransitionIfPresent(clip->GetHeadTransition()))
        range.mStart = std::min(range.mStart, OLT::Require<Quor::ITimeSpan>(head)->GetStart());
    if (const auto tail = GetTransitionIfPresent(clip->GetTailTransition()))
        range.mEnd = std::max(range.mEnd, OLT::Require<Quor::ITimeSpan>(tail)->GetEnd());
    return range;
}

ClipNodeRange ComputeClipNodeRange(const Quor::TrackItemRef& inItem, const Quor::ClipSourceRef& inSource,
                                   bool inForTransition, bool inRestrictToItemRange)
{
    const TimeRange item{inItem->GetStart(), inItem->GetEnd()};
    const TimeRange effective = GetEffectiveItemRange(inItem);
    const TickTime origin = item.mStart - inSource->GetInPoint();
    const TickTime mediaEnd = std::min(origin + inSource->GetDuration(), item.mEnd + inSource->GetExtensionLimit());

    TimeRange range = inForTransition || inRestrictToItemRange ? effective : item;
    if (!inRestrictToItemRange)
        range = {std::min(origin, range.mStart), std::max(range.mEnd, mediaEnd)};

    const TickTime inputOffset = (origin - range.mStart).AlignToFrame(inSource->GetFrameRate());
    return {item, effective, inputOffset, range.Duration() - std::max(inputOffset, kTime_Zero)};
}

} // namespace Korv
