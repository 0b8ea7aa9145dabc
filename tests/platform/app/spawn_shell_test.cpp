#include "platform/app/spawn_shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace hestrel::platform {
namespace {

namespace stdfs = std::filesystem;

// Children of this process that have ended and were not reaped.
int ZombieChildren() {
  int count = 0;
  const std::string me = std::to_string(::getpid());
  for (const auto& entry : stdfs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "pid (name) state ppid ...": the name may hold blanks, so read after ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    std::string ppid;
    std::istringstream rest(stat.substr(close + 1));
    rest >> state >> ppid;
    if (ppid == me && state == 'Z') ++count;
  }
  return count;
}

class SpawnShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (stdfs::temp_directory_path() / "hestrel-shell-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { stdfs::remove_all(dir_); }

  // Waits up to five seconds for a file to appear with its last line.
  std::string WaitForFile(const stdfs::path& p) {
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(p);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find("end\n") != std::string::npos) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

  stdfs::path dir_;
};

TEST_F(SpawnShellTest, TargetIsOneArgumentAndNothingInItIsRun) {
  // A stand-in opener that writes its arguments out, one a line.
  const stdfs::path opener = dir_ / "opener";
  const stdfs::path out = dir_ / "args";
  std::ofstream(opener) << "#!/bin/sh\n"
                        << "echo noise\n"
                        << "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; echo end; } > '"
                        << out.string() << ".tmp'\n"
                        << "mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
  stdfs::permissions(opener, stdfs::perms::owner_all);
  const std::string target = "https://a.example/?q=1 $(touch " + (dir_ / "ran").string() + "); x";

  SpawnShell shell(opener.string());
  ASSERT_TRUE(shell.Open(target));
  EXPECT_EQ(WaitForFile(out), "1\n" + target + "\nend\n");
  EXPECT_FALSE(stdfs::exists(dir_ / "ran"));

  // The finished opener is reaped without anyone waiting for it.
  int zombies = -1;
  for (int i = 0; i < 200 && zombies != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = ZombieChildren();
  }
  EXPECT_EQ(zombies, 0);
}

TEST_F(SpawnShellTest, MissingOpenerIsReported) {
  SpawnShell missing("hestrel-no-such-opener");
  EXPECT_FALSE(missing.Open("https://example.org"));
  SpawnShell notExecutable((dir_ / "nothing").string());
  EXPECT_FALSE(notExecutable.Open("x"));
}

}  // namespace
}  // namespace hestrel::platform
