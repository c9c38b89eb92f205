#pragma once

#include "Support/Editing.h"

#include <random>

namespace Testing
{

/// A small sequence that mixes all that the back end can describe, and random edits of it. Equal seeds give equal
/// sequences, and every four seeds in a row give each side of its mattes with each kind of final preview.
class RandomSequence
{
public:
    static constexpr std::int64_t kFrameCount = 24;

    struct Edit
    {
        TimeRange mRange;     ///< Of the clip before and after, with its transitions and the clips that they reach.
        bool mIsWide = false; ///< It changed a nested sequence or a whole track, and has no range.
    };

    explicit RandomSequence(std::uint32_t inSeed);

    const Host::SequenceRef& Get() const { return mSequence; }
    Edit EditAtRandom();

    /// From inLeast to inMost.
    int Pick(int inLeast, int inMost) { return std::uniform_int_distribution(inLeast, inMost)(mRandom); }
    bool OneIn(int inCount) { return Pick(1, inCount) == 1; }

    template <class Value>
    Value PickOf(std::initializer_list<Value> inValues)
    {
        return inValues.begin()[Pick(0, static_cast<int>(inValues.size()) - 1)];
    }

private:
    Host::VideoFormat PickFormat();
    Host::MediaRef CreateMedia();
    void Fill(const Host::SequenceRef& ioSequence, int inTrackCount);
    Host::Clip CreateClip(const TimeRange& inRange, int inTrackCount);
    void ChangeTiming(Host::Clip& ioClip);
    void ChangeLook(Host::Clip& ioClip, int inTrackCount);
    TimeRange EditClip(const Host::SequenceRef& ioSequence);
    /// Of the whole cutlist, or of the node at some frame, in either sequence.
    void AddPreview();
    void AddPreview(const Host::SequenceRef& ioSequence, bool inOfWholeCutlist, Host::PreviewGrade inGrade);

    std::mt19937 mRandom;
    bool mMattesBelow = false; ///< Below the clips that they matte, rather than above.
    std::vector<Host::MediaRef> mMedia;
    Host::SequenceRef mNested;
    Host::SequenceRef mSequence;
};

} // namespace Testing
