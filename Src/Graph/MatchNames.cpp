/*
 * Defines the match names as constant strings, made once during static initialisation and not
 * changed after. The code here only creates them and looks nothing up. A const at namespace scope
 * is private to its source file unless a declaration already seen says extern, so the include has
 * to stay above the definitions.
 */
#include "Korv/MatchNames.h"

namespace Korv
{

// Within this file the strings are initialised from top to bottom. Between source files C++ fixes
// no such order, so a static object elsewhere should not count on them while it is being built
// itself.
const ImmutableString kMatchnameOpacity = ImmutableString::CreateStatic("KQ.CRVN Opacity");
const ImmutableString kMatchnameMotion = ImmutableString::CreateStatic("KQ.CRVN Motion");
const ImmutableString kMatchnameTimecode = ImmutableString::CreateStatic("KQ.CRVN TSRY Timecode");
const ImmutableString kMatchnameProcamp = ImmutableString::CreateStatic("KQ.CRVN ProcAmp");
const ImmutableString kMatchnameBalance = ImmutableString::CreateStatic("Internal Balance");
const ImmutableString kMatchnameVolumeMono = ImmutableString::CreateStatic("Internal Volume Mono");
const ImmutableString kMatchnameVolumeStereo = ImmutableString::CreateStatic("Internal Volume Stereo");
const ImmutableString kMatchnameVolume51 = ImmutableString::CreateStatic("Internal Volume 5.1");
// The identifier says Adaptive but the text says 16 Channel, as it does for the channel volume
// below. Search for both when tracing a use.
const ImmutableString kMatchnameVolumeAdaptive = ImmutableString::CreateStatic("Internal Volume 16 Channel");
const ImmutableString kMatchnameChannelVolumeStereo = ImmutableString::CreateStatic("Internal Channel Volume Stereo");
const ImmutableString kMatchnameChannelVolume51 = ImmutableString::CreateStatic("Internal Channel Volume 5.1");
const ImmutableString kMatchnameChannelVolumeAdaptive =
    ImmutableString::CreateStatic("Internal Channel Volume 16 Channel");
const ImmutableString kMatchnameMuteMono = ImmutableString::CreateStatic("Internal Mute Mono");
const ImmutableString kMatchnameMuteStereo = ImmutableString::CreateStatic("Internal Mute Stereo");
const ImmutableString kMatchnameMute51 = ImmutableString::CreateStatic("Internal Mute 5.1");
const ImmutableString kMatchnameMute16Channel = ImmutableString::CreateStatic("Internal Mute 16 Channel");
// The one text here that starts with neither KQ.CRVN nor Internal, so a test for those prefixes
// would miss it.
const ImmutableString kVelderMatchName = ImmutableString::CreateStatic("TSRY.TimeWarp");
const ImmutableString kMatchnameMulticamHilite = ImmutableString::CreateStatic("KQ.CRVN Multicam Hilite");
const ImmutableString kMatchnameCornerPin = ImmutableString::CreateStatic("KQ.CRVN Corner Pin");
const ImmutableString kMatchnameGarbageMatte = ImmutableString::CreateStatic("KQ.CRVN Garbage Matte");
// The text says Geometry, not Transform as the identifier does.
const ImmutableString kMatchnameTransform = ImmutableString::CreateStatic("KQ.CRVN Geometry");
const ImmutableString kMatchnameAlphaAdjust = ImmutableString::CreateStatic("KQ.CRVN Alpha Adjust");
// From here to NonRed each text has Legacy Key after the prefix, which the identifiers shorten to
// Key.
const ImmutableString kMatchnameKey_Chroma = ImmutableString::CreateStatic("KQ.CRVN Legacy Key Chroma");
const ImmutableString kMatchnameKey_RGBDifference = ImmutableString::CreateStatic("KQ.CRVN Legacy Key RGBDifference");
const ImmutableString kMatchnameKey_Luma = ImmutableString::CreateStatic("KQ.CRVN Legacy Key Luma");
const ImmutableString kMatchnameKey_RemoveMatte = ImmutableString::CreateStatic("KQ.CRVN Legacy Key Remove Matte");
const ImmutableString kMatchnameKey_ImageMatte = ImmutableString::CreateStatic("KQ.CRVN Legacy Key Image Matte");
const ImmutableString kMatchnameKey_DifferenceMatte =
    ImmutableString::CreateStatic("KQ.CRVN Legacy Key Difference Matte");
// Spelled as one word, unlike Track Matte or Remove Matte. An exact comparison depends on such
// spacing, so it must not be evened out.
const ImmutableString kMatchnameKey_BlueScreen = ImmutableString::CreateStatic("KQ.CRVN Legacy Key BlueScreen");
const ImmutableString kMatchnameKey_GreenScreen = ImmutableString::CreateStatic("KQ.CRVN Legacy Key GreenScreen");
const ImmutableString kMatchnameKey_Multiply = ImmutableString::CreateStatic("KQ.CRVN Legacy Key Multiply");
const ImmutableString kMatchnameKey_Screen = ImmutableString::CreateStatic("KQ.CRVN Legacy Key Screen");
const ImmutableString kMatchnameKey_TrackMatte = ImmutableString::CreateStatic("KQ.CRVN Legacy Key Track Matte");
const ImmutableString kMatchnameKey_NonRed = ImmutableString::CreateStatic("KQ.CRVN Legacy Key NonRed");
const ImmutableString kMatchnameVideoLimiter = ImmutableString::CreateStatic("KQ.CRVN Video Limiter");

} // namespace Korv
