#pragma once

#include "Nodes/MediaNodeBase.h"

namespace Korv
{

inline constexpr Guid kRenderableNodeMediaClassID{"EA9CBDA2-1136-4ABC-90A4-01ED03ABC127"};

/// The sequence that a medium is played in. The default is none.
struct MediaOutputFormat
{
    FieldType mFieldType = kFieldType_Invalid;
    Rect mBounds{};
    PixelAspectRatio mPixelAspectRatio = kPixelAspectRatio_Square;
    FrameRate mFrameRate = kFrameRate_Zero;
};

/// The leaf of a render graph: one video stream of a file, or a nested sequence.
class RenderableNodeMediaImpl final
    : public OLT::Component<RenderableNodeMediaImpl, MediaNodeBase, IRenderableNodeProducerProvider>
{
public:
    static constexpr Guid kClassID = kRenderableNodeMediaClassID;

    void Initialize(const Quor::MediaItemRef& inItem, const ImmutableString& inLabel, bool inIsMuted,
                    const MediaOutputFormat& inOutput);

    ImmutableString GetNodeType() const override;
    ProducerRef GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams) override;
    void GetExtendedStillRanges(const TimeRange& inRange, Tavi::TimeRangeList& ioRanges) override;
    void GetSmartRenderSegments(const TimeRange& inRange, PixelFormat inFormat, bool inUsePreviews,
                                Tavi::SmartRenderSegmentMap& ioSegments) override;

    /// The rows by which the centred picture must move to keep its field order.
    std::int32_t GetScanlineOffset() const { return mScanlineOffset; }
    bool IsTallerThanOutput() const { return mMediaTaller; }
    Rect GetConformedRect(const CutlistRenderParams& inParams) const
    {
        return Korv::GetConformedRect(*mSetup, inParams);
    }

    /// True when the frame rendered with the parameters reduced by the factor (a power of two) is the whole frame so
    /// reduced, with the picture in the same place: a progressive medium read from a file, whose conformed size
    /// shrinks by exactly the factor. Only the chain's scaler then works at the other size.
    bool RendersReduced(const CutlistRenderParams& inParams, std::uint32_t inFactor) const;

private:
    void MixNodeType(IdentityHash& ioHash) const override;
    NodeFlags ComputeNodeFlags() const override;
    void PrefetchSelf(const FrameTime& inTime, const CutlistRenderParams& inParams,
                      PrefetchList& ioPrefetches) override;

    TickTime FindHoldTime(const FrameTime& inTime, FrameRate inRate) const;
    bool PlaysUntouched() const;

    void ReadClipSettings(const Quor::MediaItemRef& inItem, const Quor::ClipSourceRef& inClip);
    void InitializeFileMedia(const Quor::MediaSourceRef& inMedia, const ImmutableString& inLabel,
                             const MediaOutputFormat& inOutput);
    void DescribeOnlineMedia(const Quor::VideoStreamRef& inStream, FieldType inSequenceFieldType);
    void DescribeStream(const Quor::VideoStreamRef& inStream);
    void DescribeReader();
    void InitializeNestedSequence(const Quor::MediaSourceRef& inMedia, const ImmutableString& inLabel);
    void PlayNestedCutlists(const Tavi::CutlistProviderRef& inProvider, FrameRate inRate,
                            const ImmutableString& inLabel);
    void CentreVertically(std::int32_t inExtraRows);
    void DescribeClipSettings(bool inIsMuted);
    void FindStillRanges();

    void AddFileStages(const Quor::VideoStreamRef& inStream, const MediaOutputFormat& inOutput);
    void AddFieldStages(const Quor::VideoStreamRef& inStream, const MediaOutputFormat& inOutput);
    void AddScaleAndTimeStages();

    ClipTiming mTiming;
    Tavi::TimeTransformRef mTimeTransform;
    Quor::HoldSetting mHoldSetting = Quor::kHold_None;
    Quor::FieldProcessing mFieldProcessing = Quor::kFieldProcessing_None;
    bool mReverseFieldDominance = false;
    bool mFrameBlend = false;
    bool mClipBackwards = false;
    bool mIsOpaque = false;
    bool mCoversOutput = false;
    bool mMatchesOutput = false; ///< In aspect ratio, field type and frame rate.
    bool mMediaTaller = false;
    std::int32_t mScanlineOffset = 0;
    Tavi::TimeRangeList mStillRanges;
    OLT::UnknownRef mTimeline;
    CallbackInstanceID mTimelineID;
};

using MediaNodeRef = OLT::InterfaceRef<RenderableNodeMediaImpl>;

NodeRef CreateRenderableNodeMedia(const Quor::MediaItemRef& inItem, const ImmutableString& inLabel, bool inIsMuted,
                                  const MediaOutputFormat& inOutput);

/// Null for a clip without a media item.
NodeRef CreateRenderableNodeMediaForClip(const Quor::ClipItemRef& inItem, const ImmutableString& inLabel);

} // namespace Korv
