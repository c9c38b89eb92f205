#pragma once

#include "Tavi/MediaTypes.h"

namespace Tavi
{

enum SourceKind : std::uint32_t
{
    kSourceKind_Moving = 0,
    kSourceKind_Still = 1 ///< Shows the same picture at every time.
};

/// What every reader of a medium answers, whatever it reads.
class ISource : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ISource> kInterfaceID{Guid("AE9C4047-8A9C-479E-A8B7-DFCC8E97538C")};

    virtual TickTime GetDuration() const = 0;
    virtual SourceKind GetSourceKind() const = 0;
};

using SourceRef = OLT::InterfaceRef<ISource>;

} // namespace Tavi
