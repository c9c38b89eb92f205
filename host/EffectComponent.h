#pragma once

#include "Tavi/RenderableCutlist.h"
#include "host/Effects.h"

namespace Host
{

/// What an effect needs to know of the clip that it is on.
struct EffectContext
{
    VideoFormat mFormat{};
    bool mIsOnAdjustmentLayer = false;
    std::function<Tavi::CutlistRef(TrackID)> mGetTrackCutlist{}; ///< Null for a track that cannot be read.
};

/// An entry of a clip's effect list.
OLT::UnknownRef CreateEffectComponent(const Effect& inEffect, const EffectContext& inContext);

/// The track that one of the effect's parameters names as a layer.
std::optional<TrackID> FindLayerTrack(const Effect& inEffect);

} // namespace Host
