#pragma once

#include "Quor/Clip.h"
#include "host/VideoFormat.h"

namespace Host
{

/// What a clip plays. It never changes: a medium that is interpreted anew is another one.
using MediaRef = Quor::MediaSourceRef;

/// How the editor interprets what a reader delivers. What is not set is as the reader says.
struct MediaSettings
{
    std::string mName{};
    std::optional<FrameRate> mFrameRate{};
    std::optional<FieldType> mFieldType{};
    std::optional<PixelAspectRatio> mPixelAspectRatio{};
    std::optional<TimeRange> mContentRange{};
    bool mRemovePulldown = false; ///< Only for a reader that knows the phase of its 3:2 pulldown.

    /// The phase, where the reader cannot tell it: a .y4m header has no word for it. A reader that tells it keeps it.
    std::optional<PulldownCadence> mPulldownCadence{};
    bool mIgnoreAlpha = false;
    bool mInvertAlpha = false;
    OLT::MatteColor mMatteColor{};
    ColorProfile mColorProfile{};
    Tavi::BinaryData mStreamData{};
    Tavi::BinaryData mPrivateData{};
    TickTime mStartTimecode{};
    bool mIsDraft = false;
    bool mIsImportPending = false;
};

/// The source must also answer Tavi::ISource. Settings that contradict the source throw std::invalid_argument.
MediaRef CreateMedia(const Quor::VideoSourceRef& inSource, const MediaSettings& inSettings = {});

/// A medium that is offline or pending, and shows as such for any length of time.
MediaRef CreateMissingMedia(const VideoFormat& inFormat, Quor::OnlineState inState = Quor::kOnlineState_Offline,
                            const MediaSettings& inSettings = {});

} // namespace Host
