/*
 * Caches cutlists by render name and rebuilds only the range that was edited. Invalidate widens
 * that range in each entry, and Get hands it to the factory with the old cutlist, then clears it.
 * Get takes the edit lock itself; Invalidate takes none, so its caller must hold it.
 */
#include "host/CutlistProviders.h"

#include "qelcore/ProcessWide.h"

#include <algorithm>

namespace Host
{
namespace
{

struct EditLock : OLT::CriticalSection
{
};

class FixedCutlist final : public OLT::Component<FixedCutlist, Formatted, Tavi::IRenderableCutlistProvider>
{
public:
    FixedCutlist(const VideoFormat& inFormat, Tavi::CutlistRef inCutlist)
        : Component(inFormat), mCutlist(std::move(inCutlist))
    {
    }

    Tavi::CutlistRef GetCutlist(const OLT::ImmutableString&, bool) override { return mCutlist; }
    Tavi::CutlistRef GetCutlistWithPreviews(const OLT::ImmutableString&, bool) override { return mCutlist; }
    Tavi::CutlistRef GetCutlistWithFinalPreviews(const OLT::ImmutableString&, bool) override { return mCutlist; }

private:
    const Tavi::CutlistRef mCutlist;
};

} // namespace

OLT::CriticalSection& GetEditLock()
{
    return qelcore::ProcessWide<EditLock>();
}

Quor::VideoFormatRef PlayCutlist(const VideoFormat& inFormat, const Tavi::CutlistRef& inCutlist)
{
    return OLT::Create<FixedCutlist>(inFormat, inCutlist);
}

TimeRange Span(const TimeRange& inA, const TimeRange& inB)
{
    return {std::min(inA.mStart, inB.mStart), std::max(inA.mEnd, inB.mEnd)};
}

void CutlistKeeper::Invalidate(const TimeRange& inRange)
{
    // Edits at 10 to 20 and 40 to 50 become one range, 10 to 50. Names not yet asked for need
    // nothing, as a new entry starts out wholly edited.
    for (auto& [name, entry] : mEntries)
        entry.mEdited = Span(entry.mEdited.value_or(inRange), inRange);
}

Tavi::CutlistRef CutlistKeeper::Get(const OLT::UnknownRef& inOwner, const OLT::ImmutableString& inName)
{
    const OLT::CriticalSectionLock lock(GetEditLock(), "CutlistKeeper::Get");
    Entry& entry = mEntries[inName];
    if (!entry.mEdited)
        return entry.mCutlist;
    const Tavi::CutlistFactoryRef factory = Tavi::GetCutlistFactory();
    // The flag covers all names, so a nested request gets null for any entry that needs building.
    if (!factory || mIsBuilding)
        return nullptr;

    mIsBuilding = true;
    // Clears the flag on every way out, also when the build fails.
    const std::unique_ptr<bool, void (*)(bool*)> reset(&mIsBuilding, [](bool* outBuilding) { *outBuilding = false; });
    Tavi::CutlistRef cutlist;
    // On failure the entry keeps its edited range, so the next request tries again.
    if (Failed(((*factory).*mRebuild)(inOwner, inName, entry.mEdited->mStart, entry.mEdited->mEnd, entry.mCutlist,
                                      cutlist)))
        return nullptr;
    entry = {cutlist, std::nullopt};
    return cutlist;
}

} // namespace Host
