#pragma once

#include "Tavi/RenderableCutlist.h"

namespace Korv
{

/// A rendered preview of part of a cutlist or of a node, in the time of what it shows.
struct PreviewEntry
{
    qelmediatypes::TickTime mStart{};
    qelmediatypes::TickTime mEnd{};
    qelmediatypes::TimeRange mCallersRange{}; ///< Not read by the library.
    OLT::UnknownRef mPreview{};               ///< Answers Quor::Deprecated::IMedia.
};

} // namespace Korv

namespace Tavi
{

inline constexpr Guid kIRenderableCutlistFactoryInterfaceID{"CEA13E9C-E5D4-4662-97A8-D1567606BEBA"};

/// Keyed by the hash of a whole cutlist or of a segment's node.
using PreviewMap = std::map<Guid, std::vector<Korv::PreviewEntry>>;

/// The index of the camera that is selected from each sequence time on.
using CameraSelectionMap = std::map<TickTime, std::uint64_t>;

/// Turns the back end's objects into cutlists, on any thread. The label names the cutlist and selects a stream of the
/// media. An object that lacks an interface that it must have throws OLT::NullInterfaceException.
class IRenderableCutlistFactory : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableCutlistFactory> kInterfaceID{kIRenderableCutlistFactoryInterfaceID};

    using Label = OLT::ImmutableString;

    virtual Result CreateTrackGroupCutlist(const OLT::UnknownRef& inTrackGroup, const Label& inLabel,
                                           CutlistRef& outCutlist) = 0;

    /// Rebuilds what an edit between the two times can have changed, and keeps the rest of the previous cutlist.
    virtual Result CreateTrackGroupCutlistForRanges(const OLT::UnknownRef& inTrackGroup, const Label& inLabel,
                                                    TickTime inFrom, TickTime inTo, const CutlistRef& inPrevious,
                                                    CutlistRef& outCutlist) = 0;
    virtual Result CreateTrackCutlist(const OLT::UnknownRef& inTrack, const Label& inLabel, CutlistRef& outCutlist) = 0;
    virtual Result CreateTrackCutlistForRanges(const OLT::UnknownRef& inTrack, const Label& inLabel, TickTime inFrom,
                                               TickTime inTo, const CutlistRef& inPrevious, CutlistRef& outCutlist) = 0;

    /// The clip's whole source with its effects; time 0 is its in point.
    virtual Result CreateClipCutlist(const OLT::UnknownRef& inTrackItem, const Label& inLabel,
                                     CutlistRef& outCutlist) = 0;
    virtual Result CreateMediaCutlist(const OLT::UnknownRef& inMediaItem, CutlistRef& outCutlist) = 0;
    virtual Result CreatePreviewCutlist(const OLT::UnknownRef& inMediaSource, const Label& inLabel,
                                        CutlistRef& outCutlist) = 0;
    virtual Result CreatePreviewItemCutlist(const OLT::UnknownRef& inVideoStream, const Label& inLabel,
                                            CutlistRef& outCutlist) = 0;
    virtual Result CreateCutlistWithPreviews(CutlistRef inCutlist, const PreviewMap& inPreviews,
                                             CutlistRef& outCutlist) = 0;

    /// The camera monitor of one track. A null base cutlist is built and handed back for the next call.
    virtual Result CreateMulticamCutlist(CutlistRef& ioBase, const Label& inLabel, const OLT::UnknownRef& inTrackGroup,
                                         const OLT::UnknownRef& inTrack, const CameraSelectionMap& inSelection,
                                         bool inShowProgram, bool inRecording, CutlistRef& outCutlist) = 0;
};

using CutlistFactoryRef = OLT::InterfaceRef<IRenderableCutlistFactory>;

/// The process-wide factory: there between the rendering library's start-up and its shutdown, else null.
CutlistFactoryRef GetCutlistFactory();
void SetCutlistFactory(CutlistFactoryRef inFactory);

} // namespace Tavi
