// Test entry: every test runs with a headless platform installed; tests that
// need a fresh one install their own with ScopedPlatform.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace {
class HeadlessEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    hestrel::platform::Install(hestrel::platform::headless::MakeHeadless());
  }
  void TearDown() override { hestrel::platform::Install(nullptr); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment);
  return RUN_ALL_TESTS();
}
