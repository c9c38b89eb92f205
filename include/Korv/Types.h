#pragma once

#include "OLT/ImmutableString.h"
#include "Tavi/FrameTime.h"
#include "Tavi/VideoFrame.h"

/// Marks what the library exports. Everything else in it is hidden.
#define KORV_API __attribute__((visibility("default")))

/// Marks a class whose code a host's compiler must not call by name, since only its constructor is exported.
#define KORV_LOCAL __attribute__((visibility("hidden")))

namespace Korv
{

using namespace Tavi::Vocabulary;

using OLT::ImmutableString;
using Tavi::FrameTime;
using Tavi::VideoFrameRef;

} // namespace Korv
