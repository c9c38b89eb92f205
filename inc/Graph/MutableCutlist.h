#pragma once

#include "Graph/NodeInterfaces.h"
#include "OLT/Component.h"

namespace Korv
{

/// The node's time at cutlist time t is mOffset + (t − mStart).
struct CutlistSegment
{
    TickTime mStart;
    TickTime mEnd;
    TickTime mOffset;
    Guid mNodeHash;

    bool IsEmpty() const { return mEnd <= mStart; }

    /// Cuts off what lies before the time, so that the node shows the same frame at every time that is left.
    void TrimStart(TickTime inTime)
    {
        if (inTime <= mStart)
            return;
        mOffset += inTime - mStart;
        mStart = inTime;
    }

    bool operator==(const CutlistSegment&) const = default;
};

inline constexpr Guid kIMutableCutlistInterfaceID{"396E71DB-1CEF-499D-8E7B-27DEED22306B"};

/// A cutlist under construction. Once frozen it no longer answers this interface.
class IMutableCutlist : public Tavi::IRenderableCutlist
{
public:
    static constexpr OLT::InterfaceID<IMutableCutlist> kInterfaceID{kIMutableCutlistInterfaceID};
    using Interfaces = OLT::InterfaceList<Tavi::IRenderableCutlist, IMutableCutlist>;

    /// In any order. An empty segment is ignored, and where two overlap the earlier one wins.
    virtual void AddSegment(TickTime inStart, TickTime inEnd, TickTime inOffset, const NodeRef& inNode) = 0;

    /// Sorts and merges the segments, and works out the hash and the still ranges.
    virtual void MakeImmutable() = 0;

    /// Makes it a cutlist of previews laid over the given one, which a render that they do not preview takes instead.
    virtual void SetCutlistUnderPreviews(const CutlistRef& inCutlist) = 0;
};

using MutableCutlistRef = OLT::InterfaceRef<IMutableCutlist>;

inline constexpr Guid kIPreviewedCutlistInterfaceID{"A29C6E29-3A57-4245-AD92-255C3CCEF6C1"};

/// A frozen cutlist, which may hold previews laid over another.
class IPreviewedCutlist : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IPreviewedCutlist> kInterfaceID{kIPreviewedCutlistInterfaceID};

    /// Null when it holds no previews.
    virtual CutlistRef GetCutlistUnderPreviews() const = 0;
};

/// The cutlist that renders with the parameters. A preview stands only for the render that it previews, that of the
/// whole stack: a render that a render tag restricts takes the cutlist under the previews.
CutlistRef SelectCutlistForRender(const CutlistRef& inCutlist, const CutlistRenderParams& inParams);

MutableCutlistRef CreateMutableCutlist(const ImmutableString& inName);

/// Every segment of a frozen cutlist, in order.
std::vector<CutlistSegment> GetSegments(const CutlistRef& inCutlist);

} // namespace Korv
