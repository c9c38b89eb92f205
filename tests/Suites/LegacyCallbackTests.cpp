/*
 * Tests the legacy calls that fetch a frame of a clip or a timeline, or draw a clip into a frame
 * that the caller owns. Two fixture helpers make the calls and turn the handles into frames, whose
 * number or colour tells which moment and which track was rendered. What a timeline call shows
 * depends on state kept outside its arguments: the calling context and importer track of the
 * instance, the previews of the sequence and the active sequence. The tests set that state before
 * each call and check its effect on the picture.
 */
#include "SuiteFixture.h"

#include "Nilo/Zpix.h"
#include "PelloraSupport/ActiveSequence.h"

namespace Testing
{
namespace
{

/// A frame of it is too many of the legacy units to count.
constexpr FrameRate kRateWithoutScale = FrameRate::Create(kTicksPerSecond / 25 + 1);

/// Has no area, so nothing can be copied onto it.
class EmptyFrame final : public OLT::Component<EmptyFrame, Tavi::IVideoFrame>
{
    // The empty rectangle is what the test needs; the other members only make the class complete
    // and answer with default values.
    Rect GetBounds() const override { return {}; }
    bool HasBounds(const Rect&) const override { return {}; }
    PixelAspectRatio GetPixelAspectRatio() const override { return {}; }
    void SetPixelAspectRatio(PixelAspectRatio) override {}
    PixelFormat GetPixelFormat() const override { return {}; }
    FieldType GetFieldType() const override { return {}; }
    void SetFieldType(FieldType) override {}
    AlphaChannel GetAlphaChannel() const override { return {}; }
    void SetAlphaChannel(AlphaChannel) override {}
    Result CreateSimilarFrame(VideoFrameRef&) const override { return {}; }
    bool GetAttachedValue(AttachedValue&) const override { return {}; }
    void SetAttachedValue(const AttachedValue&) override {}
    bool IsAlphaInUse() const override { return {}; }
    void NotifyAlphaChanged() override {}
    void NotifyOpaque() override {}
    Rect GetVisibleArea() const override { return {}; }
    Point GetOriginOffset() const override { return {}; }
    void SetOriginOffset(Point) override {}
    bool IsShared() const override { return {}; }
    void MarkShared() override {}
    std::int32_t GetRenderMilliseconds() const override { return {}; }
    void SetRenderMilliseconds(std::int32_t) override {}
};

class LegacyCallbacks : public SuiteFixture
{
protected:
    // Drops the code of the call, so a refusal shows only in what TakeFrame makes of a handle left
    // at null.
    VideoFrameRef GetClipFrame(const Host::MediaRef& inMedia, std::int32_t inTime)
    {
        ZpixHandle frame = nullptr;
        mLegacy.LegacyGetClipVideoFrame(inTime, &frame, &kSDKRect, &kSDKBGRA, 1, 1, 1, RegisterClip(inMedia));
        return TakeFrame(frame);
    }

    // Without an ID it asks for the fixture's own timeline. inExact asks for a render that uses no
    // preview.
    VideoFrameRef GetTimelineFrame(std::int32_t inTime, std::optional<WqTimelineID> inID = {}, bool inExact = false)
    {
        ZpixHandle frame = nullptr;
        mLegacy.LegacyGetTimelineFrame(inID.value_or(GetTimelineID()), inTime, &frame, &kSDKRect, &kSDKBGRA, 1, 1, 1,
                                       inExact);
        return TakeFrame(frame);
    }
};

TEST_F(LegacyCallbacks, TimesAreInTheUnitsOfTheFrameRate)
{
    // At 25 frames per second a frame is one unit, so 7 is frame 7. At 29.97 it is 1001 units: 7 *
    // 1001 + 1000 = 8007 is the last unit of frame 7, as frame 8 begins at 8008, so times round
    // down. At the rate whose frame has too many units to count, 7 units still lie in frame 0.
    for (const auto& [rate, time, number] : {std::tuple(kFrameRate_Video25, 7, "7"),
                                             {kFrameRate_Video2997, 7 * 1001 + 1000, "7"},
                                             {kRateWithoutScale, 7, "0"}})
    {
        const Host::MediaRef media = NumberedMedia({.mFrameRate = rate});
        UseSequence(Stack({{.mMedia = media, .mDuration = kTime_OneSecond}}, {16, 12, rate}));
        EXPECT_EQ(ReadNumbers(GetClipFrame(media, time)), number);
        EXPECT_EQ(ReadNumbers(GetTimelineFrame(time)), number);
    }
    // A medium with a frame rate of zero has no unit to count in, yet any time must give its
    // picture.
    EXPECT_TRUE(Shows(GetClipFrame(ColorMedia(kHalfRed, {16, 12, kFrameRate_Zero}), 7), kHalfRed));
}

TEST_F(LegacyCallbacks, AClipIsDrawnOverTheWholeOfAFrameThatIsThePluginsOwn)
{
    const WqClipID clip = RegisterClip(NumberedMedia({.mPixelAspectRatio = {4, 3}}));
    WqRect bounds{};
    std::uint32_t numerator = 0, denominator = 0;
    mLegacy.LegacyGetClipVideoBounds(clip, &bounds, &numerator, &denominator);
    EXPECT_EQ(std::tie(bounds.mRight, bounds.mBottom, numerator, denominator), std::tuple(16u, 12u, 4u, 3u));

    // The handle is disposed of after the call while the caller's reference keeps the frame, so
    // its pixels can be examined afterwards.
    const auto drawInto = [&](const VideoFrameRef& ioFrame) {
        const ZpixHandle handle = Nilo::NewZpixFromVideoFrame(ioFrame);
        const WqResult result =
            mLegacy.LegacyGetClipVideoIntoZpix(9, handle, &bounds, kWqLegacyFlag_ClipAspectRatio, clip);
        mHost.mZpix->Dispose(handle);
        return result;
    };
    // Differs from the 16 by 12 clip in size, shape and pixel format, so a readable 9 shows that
    // the picture was scaled and converted. The frame also takes on the clip's pixel aspect ratio
    // of 4:3.
    const VideoFrameRef frame = MakeFrame(40, 20, kRed, kPixelFormat_VUYA_4444_8u);
    EXPECT_EQ(drawInto(frame), kSuiteResult_Success);
    EXPECT_EQ(ReadNumbers(frame), "9");
    EXPECT_EQ(frame->GetPixelAspectRatio(), PixelAspectRatio(4, 3));

    // A frame marked as shared must no longer be drawn into, and the call refuses it with -1, as
    // it does a frame without area.
    frame->MarkShared();
    EXPECT_EQ(drawInto(frame), -1);
    EXPECT_EQ(drawInto(OLT::Create<EmptyFrame>()), -1);
}

TEST_F(LegacyCallbacks, WhatATimelineShowsDependsOnWhoIsBeingCalled)
{
    // What lies under an opaque clip is not in the cutlist at all.
    UseSequence(Stack({{.mMedia = ColorMedia(kRed), .mDuration = Frames(1)},
                       {.mMedia = ColorMedia(kGreen.WithAlpha(254)), .mDuration = Frames(1)},
                       {.mMedia = ColorMedia(kBlue.WithAlpha(254)), .mDuration = Frames(1)}}));
    // With no context the track index is ignored and the top clip shows. Effects and transitions
    // get black. An importer on track n sees the tracks below n: none for 0, red for 1, and green
    // over red for 2.
    for (const auto& [context, track, color] : {std::tuple(kCallingContext_None, 1, kBlue),
                                                {kCallingContext_Effect, 1, kBlack},
                                                {kCallingContext_Transition, 1, kBlack},
                                                {kCallingContext_Importer, 0, kBlack},
                                                {kCallingContext_Importer, 1, kRed},
                                                {kCallingContext_Importer, 2, kGreen}})
    {
        mInstance->GetTimeline().SetCallingContext(context);
        mInstance->GetTimeline().SetImporterTrackIndex(track);
        EXPECT_TRUE(Shows(GetTimelineFrame(0), color)) << context << ", track " << track;
    }
}

TEST_F(LegacyCallbacks, AnImporterSeesTheTracksBelowItWhenTheSequenceHasAPreview)
{
    // An importer on the third track asks for the two below it.
    constexpr std::uint32_t kTracksBelowTheImporter = 2;
    // A preview can be filed under the hash of the whole cutlist or under that of the root node at
    // a frame. Either one could wrongly replace the partial stack that the importer is meant to
    // see, so both are tried.
    for (const bool ofTheRootNode : {false, true})
    {
        UseSequence(Stack({{.mMedia = ColorMedia(kRed), .mDuration = Frames(4)},
                           {.mMedia = ColorMedia(kGreen.WithAlpha(254)), .mDuration = Frames(4)},
                           {.mMedia = ColorMedia(kBlue.WithAlpha(254)), .mDuration = Frames(4)}}));
        mInstance->GetTimeline().SetCallingContext(kCallingContext_Importer);
        mInstance->GetTimeline().SetImporterTrackIndex(kTracksBelowTheImporter);
        EXPECT_TRUE(Shows(GetTimelineFrame(1), kGreen)) << "before the preview";

        const Guid previewed =
            ofTheRootNode ? NodeAt(mSequence, 1)->GetHash() : mSequence->GetCutlist({}, true)->GetHash();
        mSequence->AddPreview(previewed, {Frames(0), Frames(4)}, ColorMedia(kWhite), Host::PreviewGrade::Draft);
        // White here would mean that the preview, which also contains the importer's own track,
        // was used for the tracks below it.
        EXPECT_TRUE(Shows(GetTimelineFrame(1), kGreen))
            << "after a preview of the " << (ofTheRootNode ? "root node" : "whole sequence");
        mInstance->GetTimeline().SetCallingContext(kCallingContext_None);
        EXPECT_TRUE(Shows(GetTimelineFrame(1), kWhite)) << "the preview stands for the whole sequence";
    }
}

TEST_F(LegacyCallbacks, AnExactFrameUsesNoPreviewAndTheCallingContextSurvivesTheRender)
{
    // Runs while the medium is being read in the middle of a render, and changes the context as a
    // nested call to an effect would.
    const auto callOtherPlugin = [&](std::int64_t) {
        mInstance->GetTimeline().SetCallingContext(kCallingContext_Effect);
        return kResultOK;
    };
    UseSequence(Stack({{.mMedia = NumberedMedia({.mOnRead = callOtherPlugin}), .mDuration = Frames(4)}}));
    mSequence->AddPreview(mSequence->GetCutlist({}, true)->GetHash(), {Frames(0), Frames(4)}, ColorMedia(kBlue),
                          Host::PreviewGrade::Draft);
    // The order matters. The exact render reads the medium and so triggers the change of context;
    // the next call then shows the blue preview only if the old context was put back, since an
    // effect would get black.
    EXPECT_EQ(ReadNumbers(GetTimelineFrame(3, {}, true)), "3");
    EXPECT_TRUE(Shows(GetTimelineFrame(3), kBlue));
}

TEST_F(LegacyCallbacks, AnUnknownTimelineIsTheActiveSequenceAtItsOwnTime)
{
    constexpr WqTimelineID kUnknown = -1;
    // No sequence is active yet, so there is nothing to show but black.
    EXPECT_TRUE(Shows(GetTimelineFrame(1, kUnknown), kBlack));
    SetActiveSequenceAndTime({mSequence, Frames(3)});
    // The fixture's clip starts at its source frame 5, so sequence frame 3 shows 8. The requested
    // time 1 would have shown 6, which proves that it is ignored.
    EXPECT_EQ(ReadNumbers(GetTimelineFrame(1, kUnknown)), "8");
    // The active sequence is not part of the fixture's timeline, so it is cleared here lest it
    // outlast the test.
    SetActiveSequenceAndTime({});
}

} // namespace
} // namespace Testing
