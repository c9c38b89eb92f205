/*
 * Checks a bitmap medium as its client sees it: identity, still flag, bounds and frames while it
 * holds a picture, has a frame function set, or has lost its picture. The fixture builds one
 * medium, one video source on it and a listener on the medium's station. Tests change the medium
 * through mBitmap and look at the effect through mSource and mMedia. Change messages are counted
 * when CountMessages pumps them.
 */
#include "ClientMedia/ClientMediaFixture.h"

namespace Korv
{
namespace
{

/// Grey by the second, starting from the context; fails before time zero.
Result PaintByTime(std::int64_t inContext, const TickTime& inTime, VideoFrameRef& outPicture)
{
    if (inTime < kTime_Zero)
        return kResultOutOfMemory;
    // The context is a base level: 100 at 20 seconds gives Grey(120), so a single shade shows that
    // both values arrived.
    outPicture = MakeFrame(2, 2, Grey(static_cast<int>(inContext + inTime.GetSeconds())));
    return kResultOK;
}

class Bitmap : public testing::Test
{
protected:
    int CountMessages()
    {
        OLT::StationUtils::PumpMessages();
        // Reading also resets, so a test sees just the messages since its last call.
        return std::exchange(mMessages, 0);
    }

    const VideoFrameRef mPicture = MakeClientFrame();
    const Quor::MediaInfoRef mMedia = CreateBitmapMedia(mPicture, nullptr, 0, u"title");
    const OLT::InterfaceRef<IBitmapMedia> mBitmap{mMedia};
    const Quor::VideoSourceRef mSource = MakeVideoSource(mMedia);
    int mMessages = 0;
    // Declared last because it needs mMedia's station and writes to mMessages, which must be
    // initialised by then.
    const OLT::StationListener mListener{mMedia->GetStationID(), [this](const OLT::Message& inMessage) {
                                             mMessages += !!inMessage.As<Quor::Deprecated::MediaInfoChangedMessage>();
                                         }};
};

TEST_F(Bitmap, KeepsItsIdentityUntilThePictureIsReplaced)
{
    const std::string identity = GetIdentity(mMedia);
    EXPECT_EQ(GetIdentity(mMedia), identity);
    EXPECT_EQ(ReadFrame(mSource), mPicture);
    EXPECT_TRUE(mPicture->IsShared());
    EXPECT_EQ(mSource->GetModificationID(), mSource->GetModificationID());
    EXPECT_NE(mSource->GetModificationID(), MakeVideoSource(mMedia)->GetModificationID());

    mBitmap->SetVideoFrame(MakeFrame(6, 8, kBlue));
    EXPECT_NE(GetIdentity(mMedia), identity);
    EXPECT_EQ(CountMessages(), 1);
    EXPECT_EQ(mSource->GetBounds(), Rect::OfSize(6, 8));
    EXPECT_TRUE(Shows(ReadFrame(mSource), kBlue));
}

TEST_F(Bitmap, AFrameFunctionSuppliesEachPictureWhileItIsSet)
{
    mBitmap->SetFrameProc(PaintByTime, 100);
    EXPECT_EQ(CountMessages(), 1);
    EXPECT_FALSE(mMedia->IsStillPicture());
    EXPECT_NE(GetIdentity(mMedia), GetIdentity(mMedia));
    EXPECT_EQ(mSource->GetBounds(), mPicture->GetBounds());
    Quor::MediaInfoRef clone;
    mMedia->Clone(clone);
    // Reading through the clone shows that the function and its context were carried over.
    EXPECT_TRUE(Shows(ReadFrame(MakeVideoSource(clone), kTime_OneSecond * 20), Grey(120)));

    const VideoFrameRef destination = MakeFrame(2, 2, kGreen);
    // At minus one second PaintByTime fails; its own result comes back unchanged and the
    // destination keeps its green.
    EXPECT_EQ(mSource->FillVideoFrame({.mTime = -kTime_OneSecond}, destination), kResultOutOfMemory);
    EXPECT_TRUE(Shows(destination, kGreen));

    mBitmap->SetFrameProc(nullptr, 0);
    EXPECT_EQ(CountMessages(), 0);
    EXPECT_TRUE(mMedia->IsStillPicture());
    EXPECT_EQ(ReadFrame(mSource), mPicture);
}

TEST_F(Bitmap, WithoutAPictureItCanBeNeitherMadeNorClonedNorDescribed)
{
    // A frame function does not stand in for the picture, which still supplies the bounds.
    EXPECT_EQ(ViolatedContract([] { CreateBitmapMedia(nullptr, PaintByTime, 0, {}); }), "inVideoFrame != NULL");
    mBitmap->SetVideoFrame(nullptr);
    Quor::MediaInfoRef clone;
    EXPECT_EQ(ViolatedContract([&] { mMedia->Clone(clone); }), "inVideoFrame != NULL");
    EXPECT_THROW(mSource->GetBounds(), OLT::NullInterfaceException);
}

} // namespace
} // namespace Korv
