#pragma once

#include "Korv/Types.h"

namespace Korv
{

/// The names by which effects are known. Opacity and motion place a clip as a layer, and the track matte key takes
/// another track out of the picture; the others mean nothing to the library and are here for the host to compare.
KORV_API extern const ImmutableString kMatchnameOpacity;
KORV_API extern const ImmutableString kMatchnameMotion;
KORV_API extern const ImmutableString kMatchnameTimecode;
KORV_API extern const ImmutableString kMatchnameProcamp;
KORV_API extern const ImmutableString kMatchnameBalance;
KORV_API extern const ImmutableString kMatchnameVolumeMono;
KORV_API extern const ImmutableString kMatchnameVolumeStereo;
KORV_API extern const ImmutableString kMatchnameVolume51;
KORV_API extern const ImmutableString kMatchnameVolumeAdaptive;
KORV_API extern const ImmutableString kMatchnameChannelVolumeStereo;
KORV_API extern const ImmutableString kMatchnameChannelVolume51;
KORV_API extern const ImmutableString kMatchnameChannelVolumeAdaptive;
KORV_API extern const ImmutableString kMatchnameMuteMono;
KORV_API extern const ImmutableString kMatchnameMuteStereo;
KORV_API extern const ImmutableString kMatchnameMute51;
KORV_API extern const ImmutableString kMatchnameMute16Channel;
KORV_API extern const ImmutableString kVelderMatchName;
KORV_API extern const ImmutableString kMatchnameMulticamHilite;
KORV_API extern const ImmutableString kMatchnameCornerPin;
KORV_API extern const ImmutableString kMatchnameGarbageMatte;
KORV_API extern const ImmutableString kMatchnameTransform;
KORV_API extern const ImmutableString kMatchnameAlphaAdjust;
KORV_API extern const ImmutableString kMatchnameKey_Chroma;
KORV_API extern const ImmutableString kMatchnameKey_RGBDifference;
KORV_API extern const ImmutableString kMatchnameKey_Luma;
KORV_API extern const ImmutableString kMatchnameKey_RemoveMatte;
KORV_API extern const ImmutableString kMatchnameKey_ImageMatte;
KORV_API extern const ImmutableString kMatchnameKey_DifferenceMatte;
KORV_API extern const ImmutableString kMatchnameKey_BlueScreen;
KORV_API extern const ImmutableString kMatchnameKey_GreenScreen;
KORV_API extern const ImmutableString kMatchnameKey_Multiply;
KORV_API extern const ImmutableString kMatchnameKey_Screen;
KORV_API extern const ImmutableString kMatchnameKey_TrackMatte;
KORV_API extern const ImmutableString kMatchnameKey_NonRed;
KORV_API extern const ImmutableString kMatchnameVideoLimiter;

} // namespace Korv
