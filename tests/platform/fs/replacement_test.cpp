// Replacing whole files: the new file takes the old one's place only when it
// is complete, a failure or a kill on the way leaves the old file whole, and
// nothing is left beside the target.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fs/file.h"
#include "platform/fs/fs_rig.h"

namespace hestrel::platform::fs {
namespace {

using namespace fs_test;

class ReplacementTest : public FsTest {
 protected:
  // The names in a host folder under the temporary directory, sorted.
  std::vector<std::string> Names(const std::string& rel) const {
    std::vector<std::string> out;
    for (const auto& e : stdfs::directory_iterator(Host(rel))) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string Pattern(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>("ab\ncd\r\n"[i % 7]);
    return s;
  }
};

TEST_F(ReplacementTest, TheNewFileTakesThePlaceOfTheOldOne) {
  struct Case {
    const char* what;
    std::string old;  // empty: no file before
    const char* mode;
    bool durable;
    std::string write, onDisk;
  };
  const std::string big = Pattern(3 * File::kBufferSize + 11);
  const std::vector<Case> cases = {
      {"new file, binary", "", "wb", false, "a\nb", "a\nb"},
      {"new file, durable", "", "wb", true, big, big},
      {"old file, text mode", "old\r\n", "w", false, "x\ny\n", "x\r\ny\r\n"},
      {"old file, durable text", "old", "wt", true, big, [&] {
         std::string s;
         for (char c : big) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return s;
       }()},
      {"emptied", "old", "wb", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove_all(Host("game/dir"));
    stdfs::create_directory(Host("game/dir"));
    // The old file is found without case, and keeps its name and mode bits.
    if (!c.old.empty()) {
      Put("game/dir/Name.INI", c.old);
      ASSERT_EQ(chmod(Host("game/dir/Name.INI").c_str(), 0640), 0);
    }
    FileReplacement out;
    ASSERT_TRUE(out.Begin("G:\\DIR\\name.ini", c.mode, c.durable));
    EXPECT_EQ(out.Write(c.write.data(), c.write.size()), c.write.size());
    // Nothing reaches the target before the commit.
    EXPECT_EQ(Raw("game/dir/" + std::string(c.old.empty() ? "name.ini" : "Name.INI")), c.old);
    ASSERT_TRUE(out.Commit());
    EXPECT_FALSE(out.IsActive());
    const std::string name = c.old.empty() ? "name.ini" : "Name.INI";
    EXPECT_EQ(Names("game/dir"), std::vector<std::string>{name});
    EXPECT_EQ(Raw("game/dir/" + name), c.onDisk);
    if (!c.old.empty()) {
      struct stat st;
      ASSERT_EQ(stat(Host("game/dir/" + name).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
  }

  // A link is followed: the file it names is replaced, the link stays.
  Put("game/real.dat", "old");
  stdfs::create_symlink(Host("game/real.dat"), Host("game/link.dat"));
  ASSERT_TRUE(ReplaceAll("G:\\link.dat", "new", 3, false));
  EXPECT_TRUE(stdfs::is_symlink(Host("game/link.dat")));
  EXPECT_EQ(Raw("game/real.dat"), "new");
  // A Shift-JIS name, and T: made on the first write.
  stdfs::remove_all(Host("temp"));
  ASSERT_TRUE(ReplaceAll("T:\\" + kSource + ".dat", "t", 1, true));
  EXPECT_EQ(Raw("temp/ソース.dat"), "t");
}

TEST_F(ReplacementTest, FailuresLeaveTheOldFileAndNothingBeside) {
  struct Case {
    const char* what;
    const char* target;
    const char* mode;
  };
  const std::vector<Case> cases = {
      {"read-only target", "G:\\dir\\ro.txt", "w"},
      {"target is a folder", "G:\\dir\\sub", "w"},
      {"missing folder", "G:\\dir\\none\\x.txt", "w"},
      {"folder without write bits", "G:\\locked\\keep.txt", "wb"},
      {"the drive root", "G:\\", "wb"},
      {"reading mode", "G:\\dir\\keep.txt", "r"},
      {"appending mode", "G:\\dir\\keep.txt", "a"},
      {"update mode", "G:\\dir\\keep.txt", "w+"},
  };
  Put("game/dir/ro.txt", "ro");
  ASSERT_EQ(chmod(Host("game/dir/ro.txt").c_str(), 0444), 0);
  Put("game/dir/keep.txt", "keep");
  stdfs::create_directory(Host("game/dir/sub"));
  Put("game/locked/keep.txt", "locked");
  ASSERT_EQ(chmod(Host("game/locked").c_str(), 0555), 0);
  const std::vector<std::string> before = Names("game/dir");
  auto unchanged = [&] {
    EXPECT_EQ(Names("game/dir"), before);
    EXPECT_EQ(Raw("game/dir/ro.txt"), "ro");
    EXPECT_EQ(Raw("game/dir/keep.txt"), "keep");
    EXPECT_EQ(Names("game/locked"), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(Raw("game/locked/keep.txt"), "locked");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileReplacement out;
    EXPECT_FALSE(out.Begin(c.target, c.mode, true));
    EXPECT_EQ(out.Write("new", 3), 0u);
    EXPECT_FALSE(out.Commit());
    // The faults of the target fail the binary replacement too.
    if (c.mode[0] == 'w' && c.mode[1] != '+') {
      EXPECT_FALSE(ReplaceAll(c.target, "new", 3, false));
    }
    unchanged();
  }
  ASSERT_EQ(chmod(Host("game/locked").c_str(), 0755), 0);

  // Dropped before the commit, by Abandon or by going away.
  {
    FileReplacement out;
    ASSERT_TRUE(out.Begin("G:\\dir\\keep.txt", "w", true));
    EXPECT_EQ(out.Write("new", 3), 3u);
    out.Abandon();
    EXPECT_FALSE(out.Commit());
    unchanged();
    ASSERT_TRUE(out.Begin("G:\\dir\\new.txt", "w", false));
    EXPECT_EQ(out.Write("new", 3), 3u);
  }
  unchanged();
  // A commit counts once.
  FileReplacement out;
  ASSERT_TRUE(out.Begin("G:\\dir\\keep.txt", "wb", false));
  ASSERT_TRUE(out.Commit());
  EXPECT_FALSE(out.Commit());
  EXPECT_EQ(Raw("game/dir/keep.txt"), "");
}

TEST_F(ReplacementTest, AWriteThatFailsMidwayLeavesTheOldFile) {
  Put("game/keep.dat", "old");
  const std::string data = Pattern(3 * File::kBufferSize);
  // The child may write no file beyond 1000 bytes, so the write fails part
  // of the way; the commit must say so and keep the old file.
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    FileReplacement out;
    if (!out.Begin("G:\\keep.dat", "w", true)) _exit(3);
    out.Write(data.data(), data.size());
    _exit(out.Commit() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Raw("game/keep.dat"), "old");
  EXPECT_EQ(Names("game"), std::vector<std::string>{"keep.dat"});
}

int g_stopPipe = -1;

// Tells the parent that the new file is complete, then waits to be killed.
void StopBeforeTheRename() {
  const char c = 'w';
  if (write(g_stopPipe, &c, 1) != 1) _exit(4);
  for (;;) pause();
}

TEST_F(ReplacementTest, AKillBeforeTheRenameLeavesTheOldFileWhole) {
  const std::string old = Pattern(2 * File::kBufferSize + 3);
  const std::string next = Pattern(5 * File::kBufferSize) + "end";
  for (const bool durable : {false, true}) {
    SCOPED_TRACE(durable ? "durable" : "not durable");
    Put("game/Game.SPL", old);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      g_stopPipe = ready[1];
      SetReplacementHook(StopBeforeTheRename);
      ReplaceAll("G:\\game.spl", next.data(), next.size(), durable);
      _exit(5);  // the hook never returns
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the child did not reach the rename";
    close(ready[0]);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(Raw("game/Game.SPL"), old);
    // The kill came after the whole new file was written: it lies beside.
    std::vector<std::string> names = Names("game");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "Game.SPL");
    EXPECT_EQ(names[0].rfind(".Game.SPL.new-", 0), 0u) << names[0];
    EXPECT_EQ(Raw("game/" + names[0]), next);

    // The next replacement is not hindered by what the killed one left.
    ASSERT_TRUE(ReplaceAll("G:\\game.spl", "done", 4, durable));
    EXPECT_EQ(Raw("game/Game.SPL"), "done");
    stdfs::remove(Host("game/" + names[0]));
  }
}

}  // namespace
}  // namespace hestrel::platform::fs
