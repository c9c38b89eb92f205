#pragma once

#include "Support/ScriptedVideoSource.h"

namespace Testing
{

/// The number that the first film frame with both its fields in the video shows.
inline constexpr int kFirstFilmNumber = 10;

/// Numbered film frames, spread over 29.97 video two and three fields in turn.
inline SourceScript MakeTelecineScript(PulldownCadence inCadence, FieldType inOrder)
{
    // Each cadence starts one video frame later in the cycle than the one before it.
    const auto filmOf = [skipped = 2 * static_cast<int>(inCadence - kPulldownCadence_WWSSW)](int inField) {
        constexpr int kFilmOfField[] = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3};
        return (inField + skipped) / 10 * 4 + kFilmOfField[(inField + skipped) % 10];
    };
    const int offset = kFirstFilmNumber - filmOf(1);
    const auto paint = [=](const Tavi::VideoFrameRef& ioFrame, std::int64_t inFrame) {
        const int first = 2 * static_cast<int>(inFrame);
        PaintNumber(ioFrame, kField_Upper, offset + filmOf(first + (inOrder == kFieldType_LowerFirst)));
        PaintNumber(ioFrame, kField_Lower, offset + filmOf(first + (inOrder == kFieldType_UpperFirst)));
    };
    return {.mFrameRate = kFrameRate_Video2997, .mFieldType = inOrder, .mCadence = inCadence, .mPaint = paint};
}

} // namespace Testing
