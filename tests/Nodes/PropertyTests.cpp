#include "Korv/MatchNames.h"
#include "NodeFixture.h"
#include "Nodes/RenderableNodePreviewImpl.h"
#include "Nodes/VideoStreamSuiteObject.h"
#include "Support/Reports.h"
#include "Ulvane/CallbackInstanceIDs.h"
#include "qelcore/Debug.h"

#include <gmock/gmock.h>

namespace Testing
{
namespace
{

using NodeProperties = LibraryTest;
using Properties = std::map<std::string, std::string>;
using testing::IsSupersetOf;

/// Only a node's own list says which properties are hashed.
struct NodeInside : Korv::RenderableNodeCommonImpl
{
    static constexpr auto kProperties = &NodeInside::mProperties;
};

/// Without the kind before the keys. The values of the keys named as varying read "*".
Properties Read(const Tavi::NodeRef& inNode, Korv::Hashed inHashed, const std::string& inKind,
                const std::set<std::string>& inVarying = {})
{
    Properties properties;
    for (const auto& [key, value, hashed] :
         dynamic_cast<const Korv::RenderableNodeCommonImpl&>(*inNode).*NodeInside::kProperties)
    {
        if (hashed != inHashed)
            continue;
        EXPECT_TRUE(key.View().starts_with(inKind + "::")) << key.View();
        const std::string name(key.View().substr(inKind.size() + 2));
        properties[name] = inVarying.contains(name) ? "*" : value;
    }
    return properties;
}

std::string Ticks(std::int64_t inFrames)
{
    return std::to_string(Frames(inFrames).GetTicks());
}

Quor::VideoStreamRef StreamOf(const Host::MediaRef& inMedia)
{
    return Quor::VideoStreamRef(inMedia);
}

TEST_F(NodeProperties, OfAMediaNode)
{
    const auto media = NumberedMedia({.mFieldType = kFieldType_UpperFirst,
                                      .mHeight = 18,
                                      .mAlphaChannel = kAlphaChannel_Premultiplied,
                                      .mCadence = kPulldownCadence_WSSWW},
                                     {.mName = "gro\xC3\x9F",
                                      .mContentRange = TimeRange{Frames(2), Frames(50)},
                                      .mInvertAlpha = true,
                                      .mMatteColor = {1, 2, 0},
                                      .mColorProfile = {"profile", std::make_shared<std::vector<std::uint8_t>>(1, 'M')},
                                      .mStreamData = {"Man", 3},
                                      .mStartTimecode = Frames(7),
                                      .mIsDraft = true});
    const auto node = MediaNodeOf({.mMedia = media,
                                   .mInPoint = Frames(2),
                                   .mSpeed = 0.5,
                                   .mFrameBlend = true,
                                   .mFieldProcessing = Quor::kFieldProcessing_RemoveFlicker,
                                   .mIsMuted = true},
                                  {16, 12, kFrameRate_Video25, kFieldType_UpperFirst});
    EXPECT_EQ(node->GetNodeType().View(), "RenderableNodeMediaImpl");
    EXPECT_EQ(Read(node, Korv::Hashed::Yes, "MediaNode", {"MediaModState"}),
              (Properties{{"MediaStreamGroup", "0"},
                          {"MediaIsDraft", "1"},
                          {"MediaModState", "*"},
                          {"MediaIsOffline", "0"},
                          {"MediaIsPending", "0"},
                          {"StreamFrameRate", Ticks(1)},
                          {"StreamAlphaType", "2"},
                          {"StreamIgnoreAlpha", "0"},
                          {"StreamInvertAlpha", "1"},
                          {"StreamAlphaMatteColor", "513"},
                          {"StreamRemovePulldown", "0"},
                          {"StreamFrameWidth", "16"},
                          {"StreamFrameHeight", "18"},
                          {"StreamPixelAspectRatioNum", "1"},
                          {"StreamPixelAspectRatioDen", "1"},
                          {"StreamFieldType", "1"},
                          {"StreamOpaqueData", "TWFu"},
                          {"StreamPullDownCadence", "2"},
                          {"ContentStart", Ticks(2)},
                          {"ContentEnd", Ticks(50)},
                          {"StartTimecodeOffset", Ticks(7)},
                          {"TrackItemIsMuted", "1"},
                          {"StreamFrameBlend", "1"},
                          {"ClipScaleToFramePolicy", "0"},
                          {"StreamReverseFieldDominance", "0"},
                          {"DeinterlaceAlways", "0"},
                          {"RemoveFlicker", "1"},
                          {"InterlaceConsecutiveFrames", "0"},
                          {"SelectedColorProfileName", "profile"},
                          {"SelectedColorProfileData", "TQ=="},
                          {"ScanlineOffsetToImproveVerticalCentering", "1"}}));
    EXPECT_EQ(Read(node, Korv::Hashed::No, "MediaNode", {"ClipID"}),
              (Properties{{"ClipID", "*"},
                          {"MediaInstanceString", "gro\xC3\x9F"},
                          {"StreamFrameVidSubType", "0"},
                          {"kVideoSegmentProperty_Media_StreamIsContinuousTime", "false"},
                          {"ClipSpeed", "0.5"},
                          {"ClipBackwards", "0"},
                          {"InPointMediaTimeAsTicks", Ticks(3)},
                          {"OutPointMediaTimeAsTicks", Ticks(6)}}));
}

TEST_F(NodeProperties, OfMissingMediaAndNestedSequences)
{
    const auto offline = MediaNodeOf({.mMedia = Host::CreateMissingMedia(kSmallFormat, Quor::kOnlineState_Pending)});
    EXPECT_THAT(Read(offline, Korv::Hashed::Yes, "MediaNode"),
                IsSupersetOf(Properties{{"MediaIsOffline", "1"},
                                        {"MediaIsPending", "1"},
                                        {"StreamFrameRate", std::to_string(kFrameRate_Zero.GetTicksPerFrame())}}));
    EXPECT_FALSE(Read(offline, Korv::Hashed::No, "MediaNode").contains("ClipID"));

    const auto inner = Stack({{.mMedia = NumberedMedia(), .mDuration = Frames(9)}});
    const auto camera = MediaNodeOf({.mMedia = Host::NestAsMulticam(inner, 0)});
    EXPECT_THAT(Read(camera, Korv::Hashed::Yes, "MediaNode"),
                IsSupersetOf(Properties{{"NestedSequenceHash", inner->GetCutlist({}, true)->GetHash().AsUTF8()},
                                        {"SelectedMulticamTrack", "0"},
                                        {"StreamFrameWidth", "16"},
                                        {"StreamFrameRate", Ticks(1)},
                                        {"StreamRemovePulldown", "0"}}));
    EXPECT_TRUE(Read(camera, Korv::Hashed::No, "MediaNode").contains("SelectedMulticamTrackTimelineID"));
    EXPECT_FALSE(Read(MediaNodeOf({.mMedia = Host::NestAsMulticam(inner, 1)}), Korv::Hashed::No, "MediaNode")
                     .contains("SelectedMulticamTrackTimelineID"));
}

TEST_F(NodeProperties, AClipIDLivesAsLongAsItsNode)
{
    const auto media = NumberedMedia();
    auto node = MediaNodeOf({.mMedia = media});
    const int id = std::stoi(Read(node, Korv::Hashed::No, "MediaNode").at("ClipID"));
    EXPECT_TRUE(Korv::VideoStreamSuiteObjectRef(Korv::GetRefFromCallbackInstanceID(id))->mVideoStream == media);
    node.Reset();
    EXPECT_FALSE(Korv::GetRefFromCallbackInstanceID(id));
}

TEST_F(NodeProperties, OfAPreviewNode)
{
    const auto film = NumberedMedia(
        {.mFrameRate = kFrameRate_Video2997, .mFieldType = kFieldType_LowerFirst, .mCadence = kPulldownCadence_WWSSW},
        {.mName = "preview", .mRemovePulldown = true});
    const auto node = Korv::CreateRenderableNodePreview(StreamOf(film), kFieldType_Invalid, Quor::kScaleToFrame_Fit);
    EXPECT_EQ(node->GetNodeFlags().Bits(), 0u);
    EXPECT_EQ(Read(node, Korv::Hashed::Yes, "MediaNode", {"MediaModState"}),
              (Properties{{"MediaInstanceString", "preview"},
                          {"MediaStreamGroup", "0"},
                          {"MediaIsDraft", "0"},
                          {"MediaIsOffline", "0"},
                          {"MediaIsPending", "0"},
                          {"StreamFrameRate", std::to_string(kFrameRate_Video23976.GetTicksPerFrame())},
                          {"StreamAlphaType", "0"},
                          {"StreamIgnoreAlpha", "0"},
                          {"StreamInvertAlpha", "0"},
                          {"StreamRemovePulldown", "1"},
                          {"StreamFrameWidth", "16"},
                          {"StreamFrameHeight", "12"},
                          {"StreamPixelAspectRatioNum", "1"},
                          {"StreamPixelAspectRatioDen", "1"},
                          {"MediaModState", "*"},
                          {"StreamPullDownCadence", "1"},
                          {"StreamFieldType", "0"},
                          {"ClipScaleToFramePolicy", "1"},
                          {"StreamReverseFieldDominance", "0"}}));
    EXPECT_EQ(Read(node, Korv::Hashed::No, "MediaNode", {"ClipID"}), (Properties{{"ClipID", "*"},
                                                                                 {"StreamFrameVidSubType", "0"},
                                                                                 {"StreamFrameBlend", "0"},
                                                                                 {"ClipSpeed", "1"},
                                                                                 {"ClipBackwards", "0"}}));

    const auto offline = Korv::CreateRenderableNodePreview(
        StreamOf(Host::CreateMissingMedia(kSmallFormat, Quor::kOnlineState_Offline, {.mName = "gone"})),
        kFieldType_Invalid, Quor::kScaleToFrame_Fit);
    EXPECT_EQ(Read(offline, Korv::Hashed::Yes, "MediaNode").size(), 5u);
    EXPECT_EQ(RenderNode(offline).first, kResultOK);

    const ScopedDebugValue oldRenderer("DisableNewMediaNodeRenderer", "true");
    EXPECT_EQ(RenderNode(Korv::CreateRenderableNodePreview(StreamOf(film), kFieldType_Invalid, Quor::kScaleToFrame_Fit))
                  .first,
              kResultFail);
}

TEST_F(NodeProperties, OfAClipAndItsEffects)
{
    Host::Effect effect = TestEffect({}, true);
    effect.mParameters = {Host::CreateParameter<float>(1.5f),
                          Host::CreateParameter<std::uint32_t>(Quor::kNoTrackID, Quor::kParameterType_LayerReference),
                          Host::CreateParameter<std::uint32_t>(9, Quor::kParameterType_LayerReference)};
    const auto sequence = Stack({{.mMedia = NumberedMedia(),
                                  .mStart = Frames(10),
                                  .mDuration = Frames(10),
                                  .mInPoint = Frames(3),
                                  .mSpeed = 1.0 / 3,
                                  .mTimeRemap = 0.25,
                                  .mHold = Quor::kHold_InPoint,
                                  .mHoldFilters = true,
                                  .mEffects = {effect}}});
    const auto clip = LayerAt(sequence, 10);
    EXPECT_EQ(Read(clip, Korv::Hashed::Yes, "ClipNode"),
              (Properties{{"ClipSpeed", "0.333333"},
                          {"ClipBackwards", "0"},
                          {"FrameHoldFilters", "1"},
                          {"FrameHoldDeinterlace", "0"},
                          {"FrameHoldAtTime", std::to_string(kTicksPerSecond / 4)},
                          {"TimeRemapping", "0.25"}}));
    EXPECT_EQ(Read(clip, Korv::Hashed::No, "ClipNode"), (Properties{{"TrackID", "1"},
                                                                    {"TrackItemStartAsTicks", Ticks(10)},
                                                                    {"TrackItemEndAsTicks", Ticks(20)},
                                                                    {"EffectiveTrackItemStartAsTicks", Ticks(10)},
                                                                    {"EffectiveTrackItemEndAsTicks", Ticks(20)}}));
    EXPECT_EQ(Korv::GetNodeInput(clip, 0).mOffset, -Frames(3)) << "a time-variant effect limits the node to its item";

    const auto node = Korv::GetNodeOperators(clip).at(0);
    EXPECT_EQ(Read(node, Korv::Hashed::Yes, "EffectNode"),
              (Properties{{"FilterMatchName", "Test"},
                          {"EffectDuration", Ticks(10)},
                          {"FilterParams", "3\n1.5\n4294967295\n9\n"},
                          {"LayerInputHashes", "Not Set;" + Guid().AsUTF8() + ";"}}));
    EXPECT_EQ(Read(node, Korv::Hashed::No, "EffectNode", {"RuntimeInstanceID"}),
              (Properties{{"RuntimeInstanceID", "*"}}));
    EXPECT_FALSE(OLT::Query<Korv::IRenderableNodePrefetchProvider>(node));
}

TEST(MatchNames, AreTheTextsThatHostsCompareWith)
{
    const std::pair<const OLT::ImmutableString&, std::string_view> names[] = {
        {Korv::kMatchnameOpacity, "KQ.CRVN Opacity"},
        {Korv::kMatchnameMotion, "KQ.CRVN Motion"},
        {Korv::kMatchnameTimecode, "KQ.CRVN TSRY Timecode"},
        {Korv::kMatchnameProcamp, "KQ.CRVN ProcAmp"},
        {Korv::kMatchnameBalance, "Internal Balance"},
        {Korv::kMatchnameVolumeMono, "Internal Volume Mono"},
        {Korv::kMatchnameVolumeStereo, "Internal Volume Stereo"},
        {Korv::kMatchnameVolume51, "Internal Volume 5.1"},
        {Korv::kMatchnameVolumeAdaptive, "Internal Volume 16 Channel"},
        {Korv::kMatchnameChannelVolumeStereo, "Internal Channel Volume Stereo"},
        {Korv::kMatchnameChannelVolume51, "Internal Channel Volume 5.1"},
        {Korv::kMatchnameChannelVolumeAdaptive, "Internal Channel Volume 16 Channel"},
        {Korv::kMatchnameMuteMono, "Internal Mute Mono"},
        {Korv::kMatchnameMuteStereo, "Internal Mute Stereo"},
        {Korv::kMatchnameMute51, "Internal Mute 5.1"},
        {Korv::kMatchnameMute16Channel, "Internal Mute 16 Channel"},
        {Korv::kVelderMatchName, "TSRY.TimeWarp"},
        {Korv::kMatchnameMulticamHilite, "KQ.CRVN Multicam Hilite"},
        {Korv::kMatchnameCornerPin, "KQ.CRVN Corner Pin"},
        {Korv::kMatchnameGarbageMatte, "KQ.CRVN Garbage Matte"},
        {Korv::kMatchnameTransform, "KQ.CRVN Geometry"},
        {Korv::kMatchnameAlphaAdjust, "KQ.CRVN Alpha Adjust"},
        {Korv::kMatchnameKey_Chroma, "KQ.CRVN Legacy Key Chroma"},
        {Korv::kMatchnameKey_RGBDifference, "KQ.CRVN Legacy Key RGBDifference"},
        {Korv::kMatchnameKey_Luma, "KQ.CRVN Legacy Key Luma"},
        {Korv::kMatchnameKey_RemoveMatte, "KQ.CRVN Legacy Key Remove Matte"},
        {Korv::kMatchnameKey_ImageMatte, "KQ.CRVN Legacy Key Image Matte"},
        {Korv::kMatchnameKey_DifferenceMatte, "KQ.CRVN Legacy Key Difference Matte"},
        {Korv::kMatchnameKey_BlueScreen, "KQ.CRVN Legacy Key BlueScreen"},
        {Korv::kMatchnameKey_GreenScreen, "KQ.CRVN Legacy Key GreenScreen"},
        {Korv::kMatchnameKey_Multiply, "KQ.CRVN Legacy Key Multiply"},
        {Korv::kMatchnameKey_Screen, "KQ.CRVN Legacy Key Screen"},
        {Korv::kMatchnameKey_TrackMatte, "KQ.CRVN Legacy Key Track Matte"},
        {Korv::kMatchnameKey_NonRed, "KQ.CRVN Legacy Key NonRed"},
        {Korv::kMatchnameVideoLimiter, "KQ.CRVN Video Limiter"},
    };
    EXPECT_EQ(std::size(names), 35u);
    for (const auto& [name, text] : names)
        EXPECT_EQ(name.View(), text);
}

TEST_F(NodeProperties, OfATransition)
{
    const Quor::TransitionParameters settings{.mStartPosition = {1, 0},
                                              .mStartPercent = 12.5,
                                              .mBorderColor = 0xFF000000,
                                              .mReverse = true,
                                              .mDirections = {2, 2, 3, 16},
                                              .mAntiAliasQuality = -1,
                                              .mOpaqueData = {"Ma", 2}};
    const auto node = ClipNodeOf({.mMedia = NumberedMedia(),
                                  .mTransitionIn = Host::Transition{.mDuration = Frames(2), .mParameters = settings}});
    EXPECT_EQ(Read(node, Korv::Hashed::Yes, "TransitionNode"),
              (Properties{{"TransitionMatchName", "Host Cross Dissolve"},
                          {"TransitionOpaqueData", "TWE="},
                          {"TransitionStartPosition", "1.000000000000:0.000000000000"},
                          {"TransitionEndPosition", "0.000000000000:0.000000000000"},
                          {"TransitionCenterPosition", "0.000000000000:0.000000000000"},
                          {"TransitionStartPercent", "12.5"},
                          {"TransitionEndPercent", "100"},
                          {"TransitionBorderWidth", "0"},
                          {"TransitionBorderColor", "4278190080"},
                          {"TransitionSwitchSources", "0"},
                          {"TransitionReverse", "1"},
                          {"TransitionDirection", "18"},
                          {"TransitionAntiAliasQuality", "-1"},
                          {"TransitionDuration", Ticks(2)}}));
    EXPECT_EQ(Read(node, Korv::Hashed::No, "TransitionNode"), (Properties{{"RuntimeInstanceID", "0"}}));
}

TEST_F(NodeProperties, FlagsFollowTheMediaAndTheEffects)
{
    const auto still = ColorMedia(kRed);
    const auto fade = Host::Ramp(Frames(0), 0.0f, Frames(5), 100.0f);
    const struct
    {
        const char* mName;
        Host::Clip mClip;
        std::uint32_t mFlags;
    } cases[] = {
        {"an opaque still", {.mMedia = still}, 0x5D},
        {"a small still", {.mMedia = ColorMedia(kRed, {8, 8})}, 0x5C},
        {"moving, with alpha", {.mMedia = NumberedMedia({.mAlphaChannel = kAlphaChannel_Straight})}, 0x54},
        {"backwards", {.mMedia = NumberedMedia(), .mBackwards = true}, 0x45},
        {"neutral motion and opacity", {.mMedia = still, .mMotion = Host::Motion(), .mOpacity = Host::Opacity()}, 0x5D},
        {"half opaque", {.mMedia = still, .mOpacity = Host::Opacity{50}}, 0x5C},
        {"keyframed", {.mMedia = still, .mOpacity = Host::Opacity{fade}}, 0x54},
        {"a time-variant effect", {.mMedia = still, .mEffects = {TestEffect({}, true)}}, 0x44},
        {"a matte", {.mMedia = still, .mEffects = {Host::TrackMatteEffect(7)}}, 0x14},
        {"a transition", {.mMedia = still, .mTransitionIn = Host::Transition{Frames(2)}}, 0x44},
    };
    for (const auto& [name, clip, flags] : cases)
        EXPECT_EQ(ClipNodeOf(clip)->GetNodeFlags().Bits(), flags) << name;
}

} // namespace
} // namespace Testing
