/*
 * Gives the property keys of media and preview nodes one shared definition, so that the code that
 * writes a property and the code that looks it up use the same text. Each constant wraps a string
 * literal, and that text is the contract with plug-ins: a constant can be renamed together with
 * its users, but a changed string makes lookups by the old text miss, with no compile error. Two
 * constants given the same text would also compile and then name one property.
 */
#pragma once

#include "OLT/ImmutableString.h"

/// The property keys of media and preview nodes, as plug-ins read them.
namespace Korv::MediaNodeKey
{

// Being inline, each key is one object for the whole program, not a copy in every source file that
// includes the header. It is initialised before the static objects defined below the include in
// the same file, so those may use it. The "MediaNode::" prefix is part of the text, not a C++
// scope.
inline const auto kClipID = OLT::ImmutableString::CreateStatic("MediaNode::ClipID");
inline const auto kMediaInstanceString = OLT::ImmutableString::CreateStatic("MediaNode::MediaInstanceString");
inline const auto kMediaStreamGroup = OLT::ImmutableString::CreateStatic("MediaNode::MediaStreamGroup");
inline const auto kMediaStreamLabel = OLT::ImmutableString::CreateStatic("MediaNode::MediaStreamLabel");
inline const auto kMediaIsDraft = OLT::ImmutableString::CreateStatic("MediaNode::MediaIsDraft");
inline const auto kMediaModState = OLT::ImmutableString::CreateStatic("MediaNode::MediaModState");
// Offline and pending are separate states: MediaNodeBase::IsReadable() refuses a medium when
// either is set, so neither flag can stand for the other.
inline const auto kMediaIsOffline = OLT::ImmutableString::CreateStatic("MediaNode::MediaIsOffline");
inline const auto kMediaIsPending = OLT::ImmutableString::CreateStatic("MediaNode::MediaIsPending");
inline const auto kStreamFrameRate = OLT::ImmutableString::CreateStatic("MediaNode::StreamFrameRate");
inline const auto kStreamAlphaType = OLT::ImmutableString::CreateStatic("MediaNode::StreamAlphaType");
inline const auto kStreamIgnoreAlpha = OLT::ImmutableString::CreateStatic("MediaNode::StreamIgnoreAlpha");
inline const auto kStreamInvertAlpha = OLT::ImmutableString::CreateStatic("MediaNode::StreamInvertAlpha");
inline const auto kStreamAlphaMatteColor = OLT::ImmutableString::CreateStatic("MediaNode::StreamAlphaMatteColor");
inline const auto kStreamRemovePulldown = OLT::ImmutableString::CreateStatic("MediaNode::StreamRemovePulldown");
inline const auto kStreamFrameWidth = OLT::ImmutableString::CreateStatic("MediaNode::StreamFrameWidth");
inline const auto kStreamFrameHeight = OLT::ImmutableString::CreateStatic("MediaNode::StreamFrameHeight");
// The ratio takes two keys, one for each term, so they must be written together. If 10:11 became
// 1:1 and only the first were updated, a reader would get 1:11.
inline const auto kStreamPixelAspectRatioNum =
    OLT::ImmutableString::CreateStatic("MediaNode::StreamPixelAspectRatioNum");
inline const auto kStreamPixelAspectRatioDen =
    OLT::ImmutableString::CreateStatic("MediaNode::StreamPixelAspectRatioDen");
inline const auto kStreamFieldType = OLT::ImmutableString::CreateStatic("MediaNode::StreamFieldType");
inline const auto kStreamOpaqueData = OLT::ImmutableString::CreateStatic("MediaNode::StreamOpaqueData");
inline const auto kStreamPullDownCadence = OLT::ImmutableString::CreateStatic("MediaNode::StreamPullDownCadence");
inline const auto kStreamFrameVidSubType = OLT::ImmutableString::CreateStatic("MediaNode::StreamFrameVidSubType");
// The text departs from the pattern of the others by carrying a longer name after the prefix. It
// has to stay as it is, since plug-ins look it up by exactly this string.
inline const auto kStreamIsContinuousTime =
    OLT::ImmutableString::CreateStatic("MediaNode::kVideoSegmentProperty_Media_StreamIsContinuousTime");
inline const auto kStreamIsRollCrawl = OLT::ImmutableString::CreateStatic("MediaNode::StreamIsRollCrawl");
inline const auto kRollCrawlDuration = OLT::ImmutableString::CreateStatic("MediaNode::RollCrawlDuration");
inline const auto kContentStart = OLT::ImmutableString::CreateStatic("MediaNode::ContentStart");
inline const auto kContentEnd = OLT::ImmutableString::CreateStatic("MediaNode::ContentEnd");
inline const auto kStartTimecodeOffset = OLT::ImmutableString::CreateStatic("MediaNode::StartTimecodeOffset");
inline const auto kNestedSequenceHash = OLT::ImmutableString::CreateStatic("MediaNode::NestedSequenceHash");
inline const auto kNestedSequenceTimelineID = OLT::ImmutableString::CreateStatic("MediaNode::NestedSequenceTimelineID");
inline const auto kSelectedMulticamTrack = OLT::ImmutableString::CreateStatic("MediaNode::SelectedMulticamTrack");
inline const auto kSelectedMulticamTrackTimelineID =
    OLT::ImmutableString::CreateStatic("MediaNode::SelectedMulticamTrackTimelineID");
inline const auto kTrackItemIsMuted = OLT::ImmutableString::CreateStatic("MediaNode::TrackItemIsMuted");
inline const auto kClipSpeed = OLT::ImmutableString::CreateStatic("MediaNode::ClipSpeed");
inline const auto kClipBackwards = OLT::ImmutableString::CreateStatic("MediaNode::ClipBackwards");
inline const auto kStreamFrameBlend = OLT::ImmutableString::CreateStatic("MediaNode::StreamFrameBlend");
inline const auto kClipScaleToFramePolicy = OLT::ImmutableString::CreateStatic("MediaNode::ClipScaleToFramePolicy");
inline const auto kStreamReverseFieldDominance =
    OLT::ImmutableString::CreateStatic("MediaNode::StreamReverseFieldDominance");
inline const auto kDeinterlaceAlways = OLT::ImmutableString::CreateStatic("MediaNode::DeinterlaceAlways");
inline const auto kRemoveFlicker = OLT::ImmutableString::CreateStatic("MediaNode::RemoveFlicker");
inline const auto kInterlaceConsecutiveFrames =
    OLT::ImmutableString::CreateStatic("MediaNode::InterlaceConsecutiveFrames");
inline const auto kSelectedColorProfileName = OLT::ImmutableString::CreateStatic("MediaNode::SelectedColorProfileName");
inline const auto kSelectedColorProfileData = OLT::ImmutableString::CreateStatic("MediaNode::SelectedColorProfileData");
inline const auto kScanlineOffsetToImproveVerticalCentering =
    OLT::ImmutableString::CreateStatic("MediaNode::ScanlineOffsetToImproveVerticalCentering");
// Media time differs from node time: without a time transform it is node time minus the input's
// offset. With an offset of 100, node time 150 is media time 50, so convert before comparing the
// two.
inline const auto kInPointMediaTimeAsTicks = OLT::ImmutableString::CreateStatic("MediaNode::InPointMediaTimeAsTicks");
inline const auto kOutPointMediaTimeAsTicks = OLT::ImmutableString::CreateStatic("MediaNode::OutPointMediaTimeAsTicks");

} // namespace Korv::MediaNodeKey
