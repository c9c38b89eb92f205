#pragma once

#include "Builders/TrackRecords.h"
#include "Tavi/CutlistFactory.h"

namespace Korv
{

struct MulticamMonitorState
{
    const Tavi::CameraSelectionMap& mSelection;
    bool mShowProgram;
    bool mRecording;
};

/// The camera monitor wherever the track holds a multicam clip, and the base elsewhere. A null base is built from
/// the track.
CutlistRef BuildMulticamCutlist(CutlistRef& ioBase, const ImmutableString& inLabel, const Quor::TrackGroupRef& inGroup,
                                const OLT::InterfaceRef<Quor::ITrackItemList>& inTrack,
                                const MulticamMonitorState& inMonitor);

} // namespace Korv
