#include <gmock/gmock.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace
{

/// The tests of such a program shut the library down for good, after which its queue stays shut for the rest of the
/// process. Asked for more than one, it says at once how to run them instead of leaving them to fail or wait.
class OneTestPerProcess final : public testing::Environment
{
public:
    void SetUp() override
    {
        if (CountTestsToRun() <= 1)
            return;
        std::cerr << program_invocation_name
                  << ": each test needs a process of its own, since it shuts the library down for good. Run them "
                     "with CTest (ctest --preset release), or one at a time with --gtest_filter=Suite.Name.\n";
        std::exit(EXIT_FAILURE);
    }

private:
    static int CountTestsToRun()
    {
        const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
        int count = 0;
        for (int suite = 0; suite < tests.total_test_suite_count(); ++suite)
            for (int test = 0; test < tests.GetTestSuite(suite)->total_test_count(); ++test)
                count += tests.GetTestSuite(suite)->GetTestInfo(test)->should_run() ? 1 : 0;
        return count;
    }
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    testing::AddGlobalTestEnvironment(new OneTestPerProcess); // which the framework owns from now on
    return RUN_ALL_TESTS();
}
