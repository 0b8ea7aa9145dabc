// Which program file a start of the player stands for. The engine derives
// every name from the program file (its own name with HSK beside it, else
// Game.HSK in a folder named like it), so a game is started by naming its
// program file, its game definition file or its folder.
#pragma once

#include <optional>
#include <string>

namespace hestrel {

struct ProgramIdentity {
  std::string hostFolder;  // the folder that holds the program file (G:\)
  std::string fileName;    // the program file's name in that folder, host encoding
  // PATH names no file or folder: it stands for a game only when a game
  // definition file lies where the program file would be.
  bool pathMissing = false;
};

// path: the PATH argument, empty when none was given. argv0: the name the
// binary was started under. demoFolder: the bundled game's folder.
//   X.HSK (any case, not Game.HSK)  -> X.exe beside it
//   F/Game.HSK                      -> F.exe in F's parent
//   folder F                        -> F/N.exe when F holds exactly one N.HSK
//                                      other than Game.HSK, else F.exe in F's
//                                      parent when F holds Game.HSK
//   anything else                   -> that file itself (pathMissing when
//                                      nothing is there)
//   no PATH                         -> argv0 when its name is not "hestrel",
//                                      else the demo folder as a folder PATH
// A name without a dot gets ".exe".
std::optional<ProgramIdentity> ResolveProgram(const std::string& path, const std::string& argv0,
                                              const std::string& demoFolder,
                                              std::string* error = nullptr);

}  // namespace hestrel
