#pragma once

#include "host/DrawnMedia.h"

#include <string_view>

/// Media that are drawn in code, so that the example needs no files.
namespace Demo
{

inline constexpr Host::VideoFormat kFormat{.mWidth = 960, .mHeight = 540};

Host::MediaRef Sunset();
Host::MediaRef Aurora();
Host::MediaRef Ball();
Host::MediaRef Silk();

/// Stills that are transparent around their text, which is in capital letters.
Host::MediaRef Title(std::string_view inText);
Host::MediaRef Caption(std::string_view inText);

} // namespace Demo
