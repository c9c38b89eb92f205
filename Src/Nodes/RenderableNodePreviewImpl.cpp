/*
 * Presents a single video stream as a media node, without a clip around it. The constructor does
 * nearly all the work: it registers the stream, records what identifies the media and stream as
 * properties, and adds the read and scale stages if the media can be read. Rendering and
 * prefetching then both go through producers made from the shared mSetup and the node's hash. The
 * factory makes the node immutable before handing it out.
 */
#include "Nodes/RenderableNodePreviewImpl.h"

#include "Graph/PropertyText.h"
#include "Nodes/MediaNodeBase.h"
#include "Nodes/MediaNodeKeys.h"
#include "qelcore/Debug.h"
#include "qelcore/Text.h"

namespace Korv
{
namespace
{

using namespace MediaNodeKey;

class RenderableNodePreviewImpl final : public OLT::Component<RenderableNodePreviewImpl, MediaNodeBase,
                                                              IRenderableNodeProducerProvider, Quor::IPreviewNode>
{
public:
    RenderableNodePreviewImpl(const Quor::VideoStreamRef& inStream, FieldType inSequenceFieldType,
                              Quor::ScaleToFramePolicy inPolicy)
    {
        mSetup->mVideoFormat = Quor::VideoFormatRef(inStream);
        mSetup->mScaleToFramePolicy = inPolicy;
        RegisterStream(inStream, inSequenceFieldType);

        const Quor::MediaRef media = OLT::Require<Quor::IStream>(inStream)->GetSourceObject();
        SetProperty(kMediaInstanceString, qelcore::utility::UTF16to8(media->GetInstanceString()));
        DescribeMedia(media, true);
        // Offline media ends here with only its media properties. No video source is requested,
        // and neither stream properties nor stages are added.
        if (mSetup->mIsOffline)
            return;

        // Must be set before DescribeStream, which goes on to describe the video source.
        mSetup->mVideoSource =
            Quor::GetVideoSource(OLT::Require<Quor::Deprecated::IVideoStream>(Quor::GetVideoStream(media)));
        DescribeStream(inStream);
        DescribeFixedClipSettings();
        // The debug flag leaves out the stages only. The properties are already written by now, so
        // they are the same with or without it.
        if (IsReadable() && !qelcore::debug::GetDebugFlag("DisableNewMediaNodeRenderer"))
        {
            AddReadingStage(inStream, {});
            AddStage(ScaleAndPARCorrectSource(mSetup->mSource), "Scale");
        }
    }

    ImmutableString GetNodeType() const override
    {
        static const auto sType = ImmutableString::CreateStatic("RenderableNodePreviewImpl");
        return sType;
    }

    // The producer is bound to neither the time nor the parameters, so both are ignored and each
    // call makes a new one.
    ProducerRef GetProducer(const FrameTime&, const CutlistRenderParams&) override { return MakeProducer(); }

    Result GetPreviewMedia(Quor::MediaRef& outMedia) const override
    {
        outMedia = mSetup->mMedia;
        return kResultOK;
    }

private:
    // Returns the concrete type because PrefetchSelf calls Prefetch on it. Using one maker for
    // both paths keeps prefetching on the same setup and hash as rendering.
    OLT::InterfaceRef<MediaNodeProducer> MakeProducer() const
    {
        return OLT::Create<MediaNodeProducer>(mSetup, GetHash(), kTime_Invalid);
    }

    void PrefetchSelf(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override
    {
        MakeProducer()->Prefetch(inTime, inParams, ioPrefetches);
    }

    void DescribeStream(const Quor::VideoStreamRef& inStream)
    {
        DescribeInterpretation(inStream);
        DescribeShape(inStream->GetBounds(), inStream->GetPixelAspectRatio());
        SetProperty(kStreamOpaqueData, Quor::EncodeBinaryDataToUTF8String(inStream->GetOpaqueData().Bytes()));
        // What precedes comes from the stream itself. What follows is described only for readable
        // media.
        if (!IsReadable())
            return;
        DescribeVideoSource();
        if (RemovesPulldown(inStream))
            DescribeCadence();
        // Once pulldown is removed the frames are progressive, whatever field type the stream
        // states.
        DescribeFieldType(RemovesPulldown(inStream) ? kFieldType_Progressive : inStream->GetFieldType());
    }

    // With no clip to ask, speed, direction and blending take neutral values: 1.0, forwards and
    // off. Those three stay out of the hash, while the scale policy, which the caller chooses,
    // counts in it.
    void DescribeFixedClipSettings()
    {
        SetFlagProperty(kStreamFrameBlend, false, Hashed::No);
        SetProperty(kClipSpeed, FloatToUTF8String(1.0f), Hashed::No);
        SetFlagProperty(kClipBackwards, false, Hashed::No);
        SetProperty(kClipScaleToFramePolicy, UInt32ToUTF8String(mSetup->mScaleToFramePolicy));
        SetFlagProperty(kStreamReverseFieldDominance, false);
    }
};

} // namespace

NodeRef CreateRenderableNodePreview(const Quor::VideoStreamRef& inStream, FieldType inSequenceFieldType,
                                    Quor::ScaleToFramePolicy inPolicy)
{
    const auto node = OLT::Create<RenderableNodePreviewImpl>(inStream, inSequenceFieldType, inPolicy);
    node->MakeImmutable();
    return node;
}

} // namespace Korv
