/*
 * Checks that components hand out their interfaces, that classes sharing an ID are kept apart, and
 * that a weak reference can be upgraded while its object dies. Both and Twin carry one class ID on
 * purpose, which the cast test and the factory test rely on. The factory keeps its entries between
 * tests, so the test that registers a class writes the earlier entry back. The last test runs two
 * threads in lockstep and counts destructions through Watched.
 */
#include "OLT/ClassFactory.h"
#include "OLT/WeakReference.h"
#include "Support/Reports.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace OLT
{
namespace
{

struct IFirst : OLTUnknown
{
    static constexpr InterfaceID<IFirst> kInterfaceID{Guid("11111111-0000-0000-0000-000000000000")};
};

struct ISecond : OLTUnknown
{
    static constexpr InterfaceID<ISecond> kInterfaceID{Guid("22222222-0000-0000-0000-000000000000")};
    // Has a body, so Both and Watched can be created without an override of their own.
    virtual int GetValue() const { return 7; }
};

constexpr Guid kSharedClassID{"33333333-0000-0000-0000-000000000000"};

struct Both final : Component<Both, IFirst, ISecond>
{
    static constexpr Guid kClassID = kSharedClassID;
};

struct Twin final : Component<Twin, IFirst>
{
    static constexpr Guid kClassID = kSharedClassID;
};

// Adds one to a counter of the test when it is destroyed, so the counter must outlive it. The
// counter is atomic because either thread may drop the last reference.
struct Watched final : WeakComponent<Watched, IFirst, ISecond>
{
    explicit Watched(std::atomic<int>& ioDestroyed) : mDestroyed(ioDestroyed) {}
    ~Watched() override { ++mDestroyed; }

    std::atomic<int>& mDestroyed;
};

TEST(Component, EveryInterfaceLeadsToOneIdentity)
{
    const InterfaceRef<IFirst> first = Create<Both>();
    const InterfaceRef<ISecond> second(first);
    EXPECT_EQ(second->GetValue(), 7);
    EXPECT_EQ(UnknownRef(first).Get(), UnknownRef(second).Get());
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first == Create<Both>());
}

TEST(Component, AMissingInterfaceIsNullAndThrowsWhenUsed)
{
    const InterfaceRef<IFirst> twin = Create<Twin>();
    // Starts out pointing at itself, so the null seen below must have been written by the failing
    // query.
    void* answer = &answer;
    EXPECT_EQ(twin->QueryInterface(GetInterfaceID<ISecond>(), &answer), kResultNoInterface);
    EXPECT_EQ(answer, nullptr);
    EXPECT_THROW(Query<ISecond>(twin)->GetValue(), NullInterfaceException);
    EXPECT_THROW(Require<ISecond>(twin), NullInterfaceException);
}

TEST(Component, ClassesThatShareAnIDAreNotTakenForEachOther)
{
    const InterfaceRef<IFirst> twin = Create<Twin>();
    EXPECT_TRUE(Query<Twin>(twin));
    EXPECT_FALSE(Query<Both>(twin));
}

TEST(Component, TheClassFactoryMakesRegisteredClassesOnly)
{
    const ClassFactory::ClassInfo before = ClassFactory::GetClassInfo(kSharedClassID);
    EXPECT_FALSE(CreateClassInstanceRef<ISecond>(kSharedClassID));
    ClassFactory::RegisterOLTClass(kSharedClassID, "kSharedClassID", "Both", CreateClassInstance<Both>,
                                   OLTGetClassCategories);
    EXPECT_TRUE(CreateClassInstanceRef<ISecond>(kSharedClassID));

    // Classes stay registered, so the entry is put back as it was: one without a creator, as an unknown ID reads.
    ClassFactory::RegisterOLTClass(kSharedClassID, before.mClassIDText, before.mName, before.mCreator,
                                   before.mGetCategories);
    EXPECT_FALSE(CreateClassInstanceRef<ISecond>(kSharedClassID));
}

TEST(WeakReference, ABrokerTakesOneObjectOnce)
{
    const UnknownRef object = Create<Twin>();
    OLTReferenceBroker broker;
    EXPECT_EQ(Testing::ViolatedContract([&] { broker.Attach(nullptr); }), "inObject != NULL");
    broker.Attach(object.Get());
    EXPECT_EQ(Testing::ViolatedContract([&] { broker.Attach(object.Get()); }), "mObject == NULL");
}

TEST(WeakReference, UpgradesWhileTheLastStrongReferenceIsDropped)
{
    constexpr int kRounds = 2000;
    std::atomic<int> destroyed = 0;
    WeakReference weak;
    std::barrier together(2);

    // Declared last, so it is joined before the barrier, the weak reference and the counter go
    // away.
    std::jthread upgrader([&] {
        for (int round = 0; round < kRounds; ++round)
        {
            together.arrive_and_wait();
            // Goes on until an upgrade fails. While strong is held the object lives, so the count
            // is still that of the rounds before.
            while (const auto strong = weak.Lock<ISecond>())
                EXPECT_EQ(destroyed, round);
            together.arrive_and_wait();
        }
    });
    for (int round = 0; round < kRounds; ++round)
    {
        auto strong = Create<Watched>(destroyed);
        weak = strong->GetWeakReference();
        EXPECT_TRUE(weak.Lock() == strong);
        together.arrive_and_wait();
        strong.Reset();
        // The upgrader arrives here only after an upgrade has failed, so whichever thread dropped
        // the last reference has finished destroying the object: after round 0 the count is 1.
        together.arrive_and_wait();
        EXPECT_EQ(destroyed, round + 1);
    }
}

} // namespace
} // namespace OLT
