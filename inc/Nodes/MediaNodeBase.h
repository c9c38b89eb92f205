#pragma once

#include "Graph/RenderableNodeCommonImpl.h"
#include "Nodes/MediaNodeProducer.h"
#include "Nodes/VideoStreamSuiteObject.h"
#include "Ulvane/CallbackInstanceIDs.h"

namespace Korv
{

/// What media nodes and preview nodes share: describing a video stream, and starting a chain that reads it.
class MediaNodeBase : public RenderableNodeCommonImpl
{
protected:
    /// Only the older reading path needs these.
    struct ClipTiming
    {
        TickTime mIn;
        TickTime mOut = kTime_Max;
        double mSpeed = 1.0;
    };

    void SetFlagProperty(const ImmutableString& inKey, bool inValue, Hashed inHashed = Hashed::Yes);
    void SetTimeProperty(const ImmutableString& inKey, TickTime inValue, Hashed inHashed = Hashed::Yes);

    /// Takes the medium with its online state, and writes what any medium can say of itself.
    void DescribeMedia(const Quor::MediaRef& inMedia, bool inHasStream);
    void DescribeRate(FrameRate inRate);
    void DescribeShape(const Rect& inBounds, PixelAspectRatio inRatio);
    void DescribeFieldType(FieldType inType);
    void DescribeInterpretation(const Quor::VideoStreamRef& inStream);
    void DescribeVideoSource();
    void DescribeCadence();

    /// Makes the stream known to plug-ins under a callback instance ID.
    void RegisterStream(const Quor::VideoStreamRef& inStream, FieldType inSequenceFieldType);

    bool IsReadable() const { return !mSetup->mIsOffline && !mSetup->mIsPending && mSetup->mVideoSource; }
    bool RemovesPulldown(const Quor::VideoStreamRef& inStream) const;

    /// Starts the chain, with pulldown removed. True when its frames still need the field stages that they may get.
    bool AddReadingStage(const Quor::VideoStreamRef& inStream, const ClipTiming& inTiming);

    /// The name, with the stage's settings, goes into the chain's hash.
    template <class... Settings>
    void AddStage(const RenderableSourceRef& inStage, std::string_view inName, const Settings&... inSettings)
    {
        mSetup->mSource = inStage;
        mSetup->mChainHash = IdentityHash(inName).Mix(mSetup->mChainHash, inSettings...).ToGuid();
    }

    const std::shared_ptr<MediaSetup> mSetup = std::make_shared<MediaSetup>();
    VideoStreamSuiteObjectRef mSuiteObject;
    CallbackInstanceID mSuiteObjectID;
};

} // namespace Korv
