// The player's entry point: finds the program file the start stands for,
// makes sure only one copy of that game runs, and runs the application.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/headless_run.h"
#include "app/program_identity.h"
#include "core/game_system.h"
#include "platform/app/app_startup.h"
#include "platform/app/instance_mutex.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/text/sjis.h"

#ifndef HESTREL_DEMO_DIR
#define HESTREL_DEMO_DIR "games/demo"
#endif

namespace {

const char kUsage[] =
    "usage: hestrel [PATH]\n"
    "       hestrel --headless [--frames N] [--input FILE] [--shot-every K --shot-dir DIR]\n"
    "               [--shot-at FRAME:FILE.png ...] [--answer yes|no ...] [--font synthetic]\n"
    "               [PATH]\n"
    "PATH is the game's program file, its .HSK file or its folder.\n";

// What Parse fills in. An empty path means that no PATH was given; run is read just for a headless
// start.
struct CommandLine {
  bool headless = false;
  std::string path;
  hestrel::HeadlessRunOptions run;
};

// Accepts a whole decimal number from zero up: "12" passes, while "", "12x" and "-1" are refused
// and leave out as it was. The default of -1 frames can therefore not be typed.
bool ParseNumber(const char* text, int64_t& out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (!end || *end != '\0' || end == text || v < 0) return false;
  out = v;
  return true;
}

// A false result has two meanings: with a text in error the command line is wrong, with an empty
// one help was asked for. The caller must pass error in empty.
bool Parse(int argc, char** argv, CommandLine& cl, std::string& error) {
  const char* env = std::getenv("HESTREL_HEADLESS");
  // The environment sets the starting value, and no option turns it off again. Values other than
  // exactly "1" count as unset.
  cl.headless = env && std::strcmp(env, "1") == 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the value, so the loop does not see it as an option of its own. The next
    // argument is taken whatever it looks like: "--input --frames" reads a file named "--frames".
    auto value = [&](const char*& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--frames") {
      // The comma sets the message and then yields false. It also replaces the "needs a value"
      // text that the lambda may have left.
      if (!value(v) || !ParseNumber(v, cl.run.frames)) return error = "--frames wants a number", false;
    } else if (a == "--input") {
      if (!value(v)) return false;
      cl.run.inputFile = v;
    } else if (a == "--shot-every") {
      if (!value(v) || !ParseNumber(v, cl.run.shotEvery)) return error = "--shot-every wants a number", false;
    } else if (a == "--shot-dir") {
      if (!value(v)) return false;
      cl.run.shotDir = v;
    } else if (a == "--shot-at") {
      if (!value(v)) return false;
      const std::string s = v;
      // The split is at the first colon, so the file name may hold more of them: "30:out:a.png" is
      // frame 30 and file "out:a.png". An empty file name is refused.
      const size_t colon = s.find(':');
      hestrel::HeadlessRunOptions::Shot shot;
      if (colon == std::string::npos || !ParseNumber(s.substr(0, colon).c_str(), shot.frame) ||
          colon + 1 == s.size()) {
        return error = "--shot-at wants FRAME:FILE.png", false;
      }
      shot.file = s.substr(colon + 1);
      cl.run.shotAt.push_back(shot);
    } else if (a == "--answer") {
      if (!value(v)) return false;
      const std::string s = v;
      if (s == "yes") cl.run.answers.push_back(hestrel::platform::MbResult::kYes);
      else if (s == "no") cl.run.answers.push_back(hestrel::platform::MbResult::kNo);
      else if (s == "ok") cl.run.answers.push_back(hestrel::platform::MbResult::kOk);
      else return error = "--answer wants yes, no or ok", false;
    } else if (a == "--font") {
      if (!value(v)) return false;
      const std::string s = v;
      using Font = hestrel::platform::headless::HeadlessOptions::Font;
      if (s == "synthetic") cl.run.font = Font::kSynthetic;
      else if (s == "freetype") cl.run.font = Font::kFreeType;
      else return error = "--font wants synthetic or freetype", false;
    } else if (a == "--help" || a == "-h") {
      error.clear();
      return false;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      error = "unknown option " + a;
      return false;
    } else if (cl.path.empty()) {
      cl.path = a;
    } else {
      error = "only one PATH can be given";
      return false;
    }
  }
  return true;
}

// The program file the start stands for, as the engine sees it.
void SetProgram(const hestrel::ProgramIdentity& id) {
  // Just the file name is converted to Shift-JIS; the host folder is passed on as it stands.
  hestrel::platform::AppStartup::SetProgram(id.hostFolder,
                                            hestrel::platform::Utf8ToSjis(id.fileName));
}

// A PATH that names nothing on disk is a game only when its game definition
// file exists; otherwise one line says what was looked for. Runs before any
// device is opened or any file is made.
bool GameIsThere(const hestrel::ProgramIdentity& id, const std::string& path) {
  if (!id.pathMissing) return true;
  SetProgram(id);
  // An engine object used for its file names alone: g_system is not pointed at it, and RunGame
  // makes its own.
  hestrel::HGameSystem names;
  names.TakeProgramNames();
  const auto places = names.GameDefinitionPlaces();
  for (const std::string& place : places) {
    if (hestrel::HGameSystem::FileExists(place)) return true;
  }
  // For the root folder the name is emptied, since the format adds a slash itself and would print
  // "//".
  const std::string folder = id.hostFolder == "/" ? std::string() : id.hostFolder;
  // The text uses places[0] and places[1], so GameDefinitionPlaces has to return at least two
  // entries.
  std::fprintf(stderr,
               "hestrel: no game at %s: no such file or folder, and neither %s/%s nor %s/%s "
               "exists\n",
               path.c_str(), folder.c_str(), hestrel::platform::SjisToUtf8(places[0]).c_str(),
               folder.c_str(), hestrel::platform::SjisToUtf8(places[1]).c_str());
  return false;
}

int RunGame(const hestrel::ProgramIdentity& id) {
  namespace platform = hestrel::platform;
  SetProgram(id);

  hestrel::HGameSystem system;
  // The window code reaches the engine through this pointer, so it must be set before the
  // application runs. The object lives on this stack frame and outlasts the application.
  hestrel::g_system = &system;
  {
    // The guard's name is the program's full path with every "\" as "+".
    std::string guardName = platform::AppStartup::ProgramPath();
    for (char& c : guardName) {
      if (c == '\\') c = '+';
    }
    // Declared outside the application's scope, so the guard is held until the application has
    // been destroyed.
    platform::InstanceMutex guard;
    guard.Open(guardName);
    // A second copy of the same game skips the run and still ends with status 0, without a
    // message.
    if (guard.IsFirstInstance()) {
      hestrel::GameApp app;
      app.Run();
    }
  }
  hestrel::g_system = nullptr;
  // The surface belonged to the window object's screen, which is gone by now, so the pointer must
  // not be left behind.
  hestrel::g_screen_surface = nullptr;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  std::string error;
  if (!Parse(argc, argv, cl, error)) {
    if (!error.empty()) std::fprintf(stderr, "hestrel: %s\n", error.c_str());
    // Help that was asked for goes to stdout with status 0; a wrong command line puts the usage on
    // stderr with status 2.
    std::fputs(kUsage, error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }

  // Some systems allow a start with no arguments at all, hence the fixed name in place of argv[0].
  auto identity = hestrel::ResolveProgram(cl.path, argc > 0 ? argv[0] : "hestrel",
                                          HESTREL_DEMO_DIR, &error);
  if (!identity) {
    std::fprintf(stderr, "hestrel: %s\n", error.c_str());
    return 1;
  }
  if (!GameIsThere(*identity, cl.path)) return 1;

  if (cl.headless) {
    std::vector<hestrel::ScriptedEvent> events;
    if (!cl.run.inputFile.empty()) {
      // Opened as binary so that the bytes reach the parser unchanged; it drops the CR of CR LF
      // endings itself.
      std::ifstream in(cl.run.inputFile, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "hestrel: cannot read %s\n", cl.run.inputFile.c_str());
        return 2;
      }
      std::stringstream text;
      text << in.rdbuf();
      if (!hestrel::ParseInputScript(text.str(), events, &error)) {
        std::fprintf(stderr, "hestrel: %s: %s\n", cl.run.inputFile.c_str(), error.c_str());
        return 2;
      }
    }
    // The runner must exist before RunGame, because its constructor installs the platform the game
    // runs on, and must last until the game has ended.
    hestrel::HeadlessRunner runner(cl.run, std::move(events));
    const int status = RunGame(*identity);
    // A screenshot that could not be written makes the status 1 even when the game itself ended
    // normally.
    return runner.ShotFailures() ? 1 : status;
  }

  // A named object, so the platform stays installed until RunGame has returned.
  hestrel::platform::ScopedPlatform real(hestrel::platform::sdl::MakeSdlPlatform());
  return RunGame(*identity);
}
