#pragma once

#include "Korv/RenderFrameRequest.h"
#include "OLT/CriticalSection.h"
#include "Quor/VideoFormat.h"

namespace Korv
{

inline constexpr Guid kIRenderFrameInterfaceID{"C2608A2C-265D-494A-9106-AA8E794703BD"};
inline constexpr Guid kRenderFrameClassID{"6593E8B4-4082-48a4-A816-D02043C80893"};

/// How a host asks for the frames of a sequence: one object for each view or task. A setting applies to the requests
/// made after it. Requests may be made and cancelled on several threads at once, but not while a setting changes.
/// Releasing the object cancels its requests.
///
/// The video segments are the sequence: an object that also answers Tavi::IRenderableCutlistProvider.
class IRenderFrame : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderFrame> kInterfaceID{kIRenderFrameInterfaceID};

    /// A frame that is in the cache comes back at once with kRenderResultSuccess, even from an asynchronous call: then
    /// no ID is written and nobody is called back. Otherwise a synchronous call waits, and gives that code with the
    /// frame or kRenderResultRenderFailed. An asynchronous call gives kRenderResultPending, and the client, or without
    /// one the station, hears the end. The frame may be shared. outRequestID may be null. A null sequence, no formats,
    /// a negative rate, or an output rectangle without a pixel each way (SetOutputRect was never called, or with an
    /// empty one) throw the input-contract violation.
    virtual Result RenderVideoSegments(TickTime inTime, FrameRate inFrameRate, Quor::VideoFormatRef inVideoSegments,
                                       const PixelFormatList& inRequestedFormats, bool inSynchronous,
                                       RenderPriority inPriority, std::uint64_t inClientData, VideoFrameRef& outFrame,
                                       std::uint32_t* outRequestID) = 0;

    /// Never renders.
    virtual bool FindCachedFrame(TickTime inTime, FrameRate inFrameRate, Quor::VideoFormatRef inVideoSegments,
                                 const PixelFormatList& inRequestedFormats, VideoFrameRef& outFrame) = 0;

    /// With the rate and the formats of the last full call. Does nothing when there was none.
    virtual void PrefetchVideoSegments(TickTime inTime, Quor::VideoFormatRef inVideoSegments) = 0;

    /// Reads the frame's source material ahead, and tells nobody when that is done.
    virtual void PrefetchVideoSegments(TickTime inTime, FrameRate inFrameRate, Quor::VideoFormatRef inVideoSegments,
                                       const PixelFormatList& inRequestedFormats) = 0;
    virtual void CancelPrefetchVideoSegments(TickTime inTime, FrameRate inFrameRate,
                                             Quor::VideoFormatRef inVideoSegments,
                                             const PixelFormatList& inRequestedFormats) = 0;

    /// Does nothing: a prefetch needs no unregistering.
    virtual void UnregisterPrefetch(OLT::UnknownRef inPrefetch) = 0;

    /// For the rate and the formats of the last prefetch; false when there was none.
    virtual bool IsPrefetchComplete(TickTime inTime, Quor::VideoFormatRef inVideoSegments) = 0;

    /// A request whose render has begun goes on, and is answered as usual.
    virtual void CancelAllRequests() = 0;
    virtual void CancelRequest(std::uint32_t inRequestID) = 0;

    /// kRenderQuality_High at first. The alternate one is for deinterlacing, and at first follows the other.
    virtual void SetRenderQuality(RenderQuality inQuality) = 0;
    virtual void SetAlternateRenderQuality(RenderQuality inQuality) = 0;

    /// The one setting that has no default.
    virtual void SetOutputRect(const Rect& inRect, PixelAspectRatio inRatio) = 0;

    /// All zero, as it is at first, stands for the sequence's own bounds and ratio.
    virtual void SetSourceRect(const Rect& inRect, PixelAspectRatio inRatio) = 0;

    /// Counts only for a sequence that prescribes none.
    virtual void SetFieldType(FieldType inFieldType) = 0;

    /// Renders only the field that the time falls on.
    virtual void SetRenderField(bool inRenderField) = 0;

    /// Always kRenderResultSuccess.
    virtual Result GetStatus() const = 0;

    /// kCacheFlags_Default at first. With none, even a cached frame comes by way of the queue.
    virtual void SetCacheFlags(CacheFlags inFlags) = 0;

    /// Has no effect.
    virtual void SetUnreadOption(bool inOption) = 0;

    /// True at first. Returns the previous value.
    virtual bool SetCompositeOverBlack(bool inComposite) = 0;

    virtual ImmutableString GetStationID() const = 0;

    /// The client is held weakly, and so must answer OLT::IWeakReferenceCapable.
    virtual void SetClient(RenderFrameClientRef inClient) = 0;

    /// At first every preview stands in for a render. Clear uses none, limit only the final ones.
    virtual void SetClearSegmentMode(bool inClear) = 0;
    virtual void SetLimitSegmentMode(bool inLimit) = 0;

    virtual void SetRenderTag(std::uint64_t inTag) = 0;

    /// What the renderer refuses is rendered in the ordinary way. Returns the previous one.
    virtual AcceleratedRendererRef SetAcceleratedRenderer(AcceleratedRendererRef inRenderer) = 0;

    virtual void SetRenderName(const ImmutableString& inName) = 0;
};

using RenderFrameRef = OLT::InterfaceRef<IRenderFrame>;

/// Made by `RenderFrameRef(new RenderFrame)`, or by the class factory under kRenderFrameClassID, and used through its
/// interface: only the constructor is exported.
class KORV_LOCAL RenderFrame : public OLT::Component<RenderFrame, IRenderFrame>
{
public:
    KORV_API RenderFrame();

private:
    struct PrefetchForm
    {
        FrameRate mFrameRate;
        PixelFormatList mFormats;
    };

    ~RenderFrame() override;

    Result RenderVideoSegments(TickTime inTime, FrameRate inFrameRate, Quor::VideoFormatRef inVideoSegments,
                               const PixelFormatList& inRequestedFormats, bool inSynchronous, RenderPriority inPriority,
                               std::uint64_t inClientData, VideoFrameRef& outFrame,
                               std::uint32_t* outRequestID) override;
    bool FindCachedFrame(TickTime inTime, FrameRate inFrameRate, Quor::VideoFormatRef inVideoSegments,
                         const PixelFormatList& inRequestedFormats, VideoFrameRef& outFrame) override;
    void PrefetchVideoSegments(TickTime inTime, Quor::VideoFormatRef inVideoSegments) override;
    void PrefetchVideoSegments(TickTime inTime, FrameRate inFrameRate, Quor::VideoFormatRef inVideoSegments,
                               const PixelFormatList& inRequestedFormats) override;
    void CancelPrefetchVideoSegments(TickTime inTime, FrameRate inFrameRate, Quor::VideoFormatRef inVideoSegments,
                                     const PixelFormatList& inRequestedFormats) override;
    void UnregisterPrefetch(OLT::UnknownRef inPrefetch) override;
    bool IsPrefetchComplete(TickTime inTime, Quor::VideoFormatRef inVideoSegments) override;
    void CancelAllRequests() override;
    void CancelRequest(std::uint32_t inRequestID) override;
    void SetRenderQuality(RenderQuality inQuality) override;
    void SetAlternateRenderQuality(RenderQuality inQuality) override;
    void SetOutputRect(const Rect& inRect, PixelAspectRatio inRatio) override;
    void SetSourceRect(const Rect& inRect, PixelAspectRatio inRatio) override;
    void SetFieldType(FieldType inFieldType) override;
    void SetRenderField(bool inRenderField) override;
    Result GetStatus() const override;
    void SetCacheFlags(CacheFlags inFlags) override;
    void SetUnreadOption(bool inOption) override;
    bool SetCompositeOverBlack(bool inComposite) override;
    ImmutableString GetStationID() const override;
    void SetClient(RenderFrameClientRef inClient) override;
    void SetClearSegmentMode(bool inClear) override;
    void SetLimitSegmentMode(bool inLimit) override;
    void SetRenderTag(std::uint64_t inTag) override;
    AcceleratedRendererRef SetAcceleratedRenderer(AcceleratedRendererRef inRenderer) override;
    void SetRenderName(const ImmutableString& inName) override;

    RenderRequestSettings GetSettingsFor(TickTime inTime, FrameRate inFrameRate,
                                         const Quor::VideoFormatRef& inVideoSegments,
                                         const PixelFormatList& inRequestedFormats) const;
    RenderFrameRequest MakePrefetchRequest(TickTime inTime, const Quor::VideoFormatRef& inVideoSegments,
                                           const PrefetchForm& inForm) const;
    PrefetchForm GetLastPrefetchForm();

    RenderRequestSettings mSettings; ///< What every request starts from.
    bool mClearSegmentMode = false;
    bool mLimitSegmentMode = false;
    OLT::CriticalSection mPrefetchLock;
    PrefetchForm mLastPrefetch;
};

} // namespace Korv
