/*
 * Checks a sequence nested in another as a renderable source. A hand-made sequence acts as the
 * cutlist provider: its cutlist runs a numbered source through scaling and time mixing and records
 * the params of the renders that reach it. A test nests it, renders the outer stage, then reads
 * the numbers off the pixels, or looks at the recorded params, to see what was asked of the inner
 * chain.
 */
#include "Sources/Chains.h"
#include "Support/ChainCutlist.h"

namespace Korv
{
namespace
{

/// Ten frames of a numbered medium in the sequence's own field order. Its final previews show 99.
class Sequence final : public OLT::Component<Sequence, Tavi::IRenderableCutlistProvider, Quor::ISequenceVideoFormat>
{
public:
    explicit Sequence(FieldType inFieldType) : mSource(CreateScriptedSource({.mFieldType = inFieldType})) {}

    Rect GetBounds() const override { return mSource->GetBounds(); }
    PixelAspectRatio GetPixelAspectRatio() const override { return kPixelAspectRatio_Square; }
    FieldType GetFieldType() const override { return mSource->GetFieldType(); }
    FrameRate GetFrameRate() const override { return kFrameRate_Video25; }

    Tavi::CutlistRef GetCutlist(const ImmutableString&, bool) override
    {
        return MakeChainCutlist(TimeMixSource(ScaleAndPARCorrectSource(Read(mSource))), At(10),
                                [this](CutlistRenderParams inParams) {
                                    // inParams is a copy, so clearing the provider here keeps the
                                    // recorded params from pointing back at the sequence that
                                    // stores them.
                                    EXPECT_EQ(std::exchange(inParams.mCutlistProvider, nullptr), GetSelf());
                                    mRenders.push_back(inParams);
                                });
    }

    Tavi::CutlistRef GetCutlistWithPreviews(const ImmutableString&, bool) override { return nullptr; }

    Tavi::CutlistRef GetCutlistWithFinalPreviews(const ImmutableString&, bool) override
    {
        // The frame number is ignored, so every preview frame shows 99, which ten frames of two
        // fields, numbered 0 to 19, cannot show.
        const auto paint = [](const VideoFrameRef& ioFrame, std::int64_t) { PaintNumber(ioFrame, kField_Both, 99); };
        return MakeChainCutlist(Read({.mPaint = paint}), At(10));
    }

    RenderableSourceRef Nest() { return CreateRenderableCutlistSource(GetSelf(), kFrameRate_Video25, {}); }

    const ScriptedSourceRef mSource;
    std::vector<CutlistRenderParams> mRenders;
};

TEST(NestedSequence, KeepsItsFieldsApartAtAnySpeedSizeAndQuality)
{
    // A field's number is twice its time in frames: At(2, 2.5) is upper field 4 and lower field 5.
    // Equal times, as in At(2.5, 2.5), show one field's number on both.
    const std::pair<FrameTime, const char*> frames[] = {
        {At(2, 2.5), "4/5"}, {At(2.5, 2), "5/4"}, {At(2.5, 3), "5/6"}, {At(2.5, 2.5), "5"}, {At(4, 3), "8/6"}};
    for (const FieldType order : {kUpperFirst, kLowerFirst})
        for (const CutlistRenderParams& params :
             {MakeParams(), MakeParams(10, 8), MakeParams(8, 6, kRenderQuality_Low)})
            for (const auto& [time, shown] : frames)
            {
                const auto sequence = OLT::Create<Sequence>(order);
                const auto chain = TimeMixSource(ScaleAndPARCorrectSource(sequence->Nest()));
                const VideoFrameRef frame = Render(chain, time, params);
                EXPECT_EQ(ReadNumbers(frame), shown);
                EXPECT_EQ(frame->GetBounds(), params.GetOutputRect());
                // Compares the prefetches with the reads made by the render above, so that render
                // has to come first.
                EXPECT_TRUE(PrefetchesWhatItRead(Prefetch(chain, time, params), sequence->mSource));
            }
}

TEST(NestedSequence, IsRenderedAtFullSizeWhenItsFieldsOrTheQualityAskForIt)
{
    // The render asks for 10 by 7. For an interlaced sequence low quality raises the odd height to
    // 8 and medium gives the full 16 by 12; a progressive one keeps 10 by 7 at high and gets full
    // size at max.
    const std::tuple<FieldType, RenderQuality, std::uint32_t, std::uint32_t> cases[] = {
        {kUpperFirst, kRenderQuality_Low, 10, 8},
        {kUpperFirst, kRenderQuality_Medium, 16, 12},
        {kProgressive, kRenderQuality_High, 10, 7},
        {kProgressive, kRenderQuality_Max, 16, 12}};
    for (const auto& [fieldType, quality, width, height] : cases)
    {
        const auto sequence = OLT::Create<Sequence>(fieldType);
        CutlistRenderParams params = MakeParams(10, 7, quality);
        // Field and rate differ from the sequence's own, so the tuple below shows that neither is
        // passed down to the nested chain.
        params.mFieldNumber = kFieldNumber_Second;
        params.mFrameRate = kFrameRate_Video2997;
        Render(sequence->Nest(), At(2, 2), params);
        const CutlistRenderParams& nested = sequence->mRenders.at(0);
        EXPECT_EQ(nested.GetOutputRect(), Rect::OfSize(width, height));
        EXPECT_EQ(nested.mScaleY, height / 12.0);
        EXPECT_EQ(std::tie(nested.mFieldType, nested.mFieldNumber, nested.mFrameRate),
                  std::tuple(fieldType, kFieldNumber_WholeFrame, kFrameRate_Video25));
    }
}

TEST(NestedSequence, FollowsTheSegmentModeAndTheCacheFlagsAndIsEmptyBeyondItsEnd)
{
    const auto sequence = OLT::Create<Sequence>(kProgressive);
    const RenderableSourceRef stage = sequence->Nest();
    CutlistRenderParams params = MakeParams();
    EXPECT_TRUE(Shows(Render(stage, At(10, 10), params), kClear));

    EXPECT_FALSE(Render(stage, At(1, 1), params)->IsShared());
    params.mCacheFlags = kCacheFlag_RenderedFrames;
    EXPECT_EQ(Render(stage, At(1, 1), params), Render(stage, At(1.5, 1.5), params));
    // One for the uncached render and one for the first cached one. The other cached time, 1.5,
    // falls in the same progressive frame, and At(10, 10) lies past the end and does not reach the
    // chain.
    EXPECT_EQ(sequence->mRenders.size(), 2u);

    params.mSegmentMode = true;
    EXPECT_EQ(ReadNumbers(Render(stage, At(1, 1), params)), "99");
}

} // namespace
} // namespace Korv
