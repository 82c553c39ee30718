// Apartments: entering, counting, changing mode, and which thread is the main
// single-threaded apartment.
#include "tfplatform/apartment/apartment.h"

#include <gtest/gtest.h>

#include <thread>

namespace tf::activation_test {
namespace {

using tf::apartment::Kind;

// Runs the body on a new thread and joins it, so each body finishes within the test and starts
// with no apartment of its own.
template <typename Body>
void OnThread(Body body) {
  std::thread thread(body);
  thread.join();
}

TEST(ApartmentTest, CallsAreCountedAndTheModeIsKept) {
  EXPECT_EQ(tf::apartment::Current(), Kind::kNone);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  // A second entry in the same mode succeeds with S_FALSE and is counted, so two CoUninitialize
  // calls are needed.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);  // not counted
  EXPECT_EQ(tf::apartment::Current(), Kind::kSingleThreaded);
  CoUninitialize();
  // One call has been undone but the count was 2, so the thread is still in its apartment.
  EXPECT_EQ(tf::apartment::Current(), Kind::kSingleThreaded);
  CoUninitialize();
  EXPECT_EQ(tf::apartment::Current(), Kind::kNone);
  CoUninitialize();  // one too many: nothing happens
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // Extra flags beside the multithreaded mode are not a change of mode, so the call is counted.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE), S_FALSE);
  EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
  EXPECT_EQ(tf::apartment::Current(), Kind::kMultiThreaded);
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(tf::apartment::Current(), Kind::kNone);
}

TEST(ApartmentTest, UnknownFlagsAreRefused) {
  // Flags the call does not accept are refused and leave the thread outside any apartment.
  EXPECT_EQ(CoInitializeEx(nullptr, 0x100), E_INVALIDARG);
  EXPECT_EQ(tf::apartment::Current(), Kind::kNone);
}

TEST(ApartmentTest, FirstSingleThreadedApartmentIsTheMainOne) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_TRUE(tf::apartment::IsMainSingleThreaded());
  OnThread([] {
    EXPECT_EQ(tf::apartment::Current(), Kind::kNone);  // apartments are per thread
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // A second single-threaded apartment on another thread is not the main one while the first
    // still exists.
    EXPECT_FALSE(tf::apartment::IsMainSingleThreaded());
    CoUninitialize();
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_FALSE(tf::apartment::IsMainSingleThreaded());
    CoUninitialize();
  });
  CoUninitialize();
  // After the main apartment is left, this thread no longer counts as main.
  EXPECT_FALSE(tf::apartment::IsMainSingleThreaded());

  // With the main apartment gone, the next single-threaded one takes its place.
  OnThread([] {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_TRUE(tf::apartment::IsMainSingleThreaded());
    CoUninitialize();
  });
}

TEST(ApartmentTest, ThreadThatEndsInsideItsApartmentLeavesIt) {
  // The thread ends without calling CoUninitialize; the later checks show its apartment was left
  // and stopped being the main one.
  OnThread([] { ASSERT_EQ(CoInitialize(nullptr), S_OK); });
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  // Because the ended thread's apartment is gone, this thread's apartment becomes the main one.
  EXPECT_TRUE(tf::apartment::IsMainSingleThreaded());
  CoUninitialize();
}

}  // namespace
}  // namespace tf::activation_test
