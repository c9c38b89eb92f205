/*
 * Writes the settings of a medium, its stream and its video source as text properties of the node,
 * and adds the first stages of the chain that reads frames. The state of the medium also goes into
 * mSetup as plain flags. The methods that ask the video source need mSetup->mVideoSource to be set
 * before they are called. RegisterStream has to run before DescribeInterpretation, which writes
 * the ID that it stores.
 */
#include "Nodes/MediaNodeBase.h"

#include "Graph/PropertyText.h"
#include "Nodes/MediaNodeKeys.h"
#include "Ulvane/SDKConversions.h"

namespace Korv
{

using namespace MediaNodeKey;

void MediaNodeBase::SetFlagProperty(const ImmutableString& inKey, bool inValue, Hashed inHashed)
{
    SetProperty(inKey, Int32ToUTF8String(inValue), inHashed);
}

void MediaNodeBase::SetTimeProperty(const ImmutableString& inKey, TickTime inValue, Hashed inHashed)
{
    SetProperty(inKey, Int64ToUTF8String(inValue.GetTicks()), inHashed);
}

void MediaNodeBase::DescribeMedia(const Quor::MediaRef& inMedia, bool inHasStream)
{
    const Quor::OnlineState state = inMedia->GetOnlineState();
    mSetup->mMedia = inMedia;
    // An online medium without a stream counts as offline too. Once offline, only the state
    // kOnlineState_Pending makes it pending; IsImportPending is asked only of an online medium
    // with a stream. Online without a stream thus gives offline true and pending false, whatever
    // the import is doing.
    mSetup->mIsOffline = state != Quor::kOnlineState_Online || !inHasStream;
    mSetup->mIsPending = mSetup->mIsOffline ? state == Quor::kOnlineState_Pending : inMedia->IsImportPending();

    SetProperty(kMediaStreamGroup, UInt64ToUTF8String(inMedia->GetStreamGroup()));
    SetFlagProperty(kMediaIsDraft, inMedia->IsDraft());
    SetFlagProperty(kMediaIsOffline, mSetup->mIsOffline);
    SetFlagProperty(kMediaIsPending, mSetup->mIsPending);
}

void MediaNodeBase::DescribeRate(FrameRate inRate)
{
    // Written as whole ticks per frame, so a larger number means a slower rate.
    SetProperty(kStreamFrameRate, Int64ToUTF8String(inRate.GetTicksPerFrame()));
}

void MediaNodeBase::DescribeShape(const Rect& inBounds, PixelAspectRatio inRatio)
{
    SetProperty(kStreamFrameWidth, Int32ToUTF8String(inBounds.Width()));
    SetProperty(kStreamFrameHeight, Int32ToUTF8String(inBounds.Height()));
    // Kept as two integers, because a quotient written as decimal text could be rounded.
    SetProperty(kStreamPixelAspectRatioNum, UInt32ToUTF8String(inRatio.GetNumerator()));
    SetProperty(kStreamPixelAspectRatioDen, UInt32ToUTF8String(inRatio.GetDenominator()));
}

void MediaNodeBase::DescribeFieldType(FieldType inType)
{
    SetProperty(kStreamFieldType, UInt32ToUTF8String(SDKToQuorFieldType(inType)));
}

void MediaNodeBase::DescribeInterpretation(const Quor::VideoStreamRef& inStream)
{
    const AlphaChannel alpha = inStream->GetAlphaChannel();
    SetProperty(kClipID, Int32ToUTF8String(mSuiteObjectID.Get()), Hashed::No);
    DescribeRate(inStream->GetFrameRate());
    SetProperty(kStreamAlphaType, UInt32ToUTF8String(QuorToSDKAlphaType(alpha, OLT::MatteColor())));
    SetFlagProperty(kStreamIgnoreAlpha, inStream->GetIgnoreAlpha());
    SetFlagProperty(kStreamInvertAlpha, inStream->GetInvertAlpha());
    // The matte colour is written for premultiplied alpha only, so with another alpha type a
    // change of colour leaves the properties as they were.
    if (alpha == kAlphaChannel_Premultiplied)
        SetProperty(kStreamAlphaMatteColor, UInt32ToUTF8String(inStream->GetMatteColor().GetValue()));
    SetFlagProperty(kStreamRemovePulldown, inStream->GetRemovePulldown());
}

void MediaNodeBase::DescribeVideoSource()
{
    const std::u16string state = mSetup->mVideoSource->GetModificationID().AsString();
    // The span points into the local string, which must live until the bytes are encoded. Its
    // length counts bytes, two for each UTF-16 unit: 10 units give 20 bytes.
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(state.data()), state.size() * sizeof(char16_t));
    SetProperty(kMediaModState, Quor::EncodeBinaryDataToUTF8String(bytes));
    SetProperty(kStreamFrameVidSubType, UInt32ToUTF8String(mSetup->mVideoSource->GetVideoSubtype()), Hashed::No);
}

void MediaNodeBase::DescribeCadence()
{
    SetProperty(kStreamPullDownCadence,
                UInt32ToUTF8String(QELToSDKPulldownCadence(mSetup->mVideoSource->GetPulldownCadence())));
}

void MediaNodeBase::RegisterStream(const Quor::VideoStreamRef& inStream, FieldType inSequenceFieldType)
{
    mSuiteObject = CreateVideoStreamWithSequenceFieldTypeSuiteObject(inStream, inSequenceFieldType);
    mSuiteObjectID = CallbackInstanceID(mSuiteObject);
}

bool MediaNodeBase::RemovesPulldown(const Quor::VideoStreamRef& inStream) const
{
    return inStream->GetRemovePulldown() && mSetup->mVideoSource->HasPulldown();
}

// Returns true only if the source accepts the stream's data and no pulldown is removed. Otherwise
// the stages differ: a source that refuses the data gets a single stage, which takes the in and
// out points, the speed and the pulldown removal itself.
bool MediaNodeBase::AddReadingStage(const Quor::VideoStreamRef& inStream, const ClipTiming& inTiming)
{
    // Pulldown spreads four film frames over five video frames. A stream that plays at 24 frames a
    // second once it is removed is therefore read at 24 * 1.25 = 30.
    constexpr double kVideoFramesPerFilmFrame = 1.25;
    const Quor::VideoSourceRef& source = mSetup->mVideoSource;
    const Quor::Deprecated::IVideoStream& stream = *inStream;
    const bool removesPulldown = RemovesPulldown(inStream);
    const FrameRate rate = stream.GetFrameRate() * (removesPulldown ? kVideoFramesPerFilmFrame : 1.0);
    const Tavi::BinaryData data = stream.GetOpaqueData();

    if (!source->AcceptsStreamData(data))
    {
        AddStage(CreateRenderableGetVideoSource(source, data, inTiming.mIn, inTiming.mOut, stream.GetMatteColor(),
                                                stream.GetAlphaChannel(), stream.GetIgnoreAlpha(),
                                                stream.GetInvertAlpha(), removesPulldown, inTiming.mSpeed, rate),
                 "GetVideo", inTiming.mIn, inTiming.mOut, inTiming.mSpeed);
        return false;
    }

    const ColorProfile profile = stream.GetColorProfile();
    AddStage(CreateRenderableSource(source, data, stream.GetAlphaChannel(), stream.GetMatteColor(),
                                    stream.GetIgnoreAlpha(), stream.GetInvertAlpha(), rate, stream.GetFieldType(),
                                    stream.GetPixelAspectRatio(), profile),
             "Read", stream.GetFieldType(), profile.mName,
             profile.mData ? Quor::EncodeBinaryDataToUTF8String(*profile.mData) : std::string());
    // This stage takes mSetup->mSource as its input, so it has to follow the reading stage.
    if (removesPulldown)
        AddStage(RemovePulldownFromSource(mSetup->mSource, source->GetPulldownCadence()), "RemovePulldown");
    return !removesPulldown;
}

} // namespace Korv
