// The drives of engine paths and the process-wide current directory.
//
// Drives: G: is the program (game) folder, W: the per-user folder
// ($XDG_DATA_HOME/hestrel, by default $HOME/.local/share/hestrel) and T: the
// temporary folder ($TMPDIR or /tmp). Other drives and UNC names do not exist.
#pragma once

#include <string>

namespace hestrel::platform::fs {

// Sets the host directory of drive G, W or T (case-insensitive; other letters
// are ignored). An empty hostDir clears it: G is then unset, W and T go back to
// their defaults from the environment.
void SetDriveRoot(char drive, const std::string& hostDir);
// The host directory of a drive; empty when the drive does not exist or G has
// not been set. W and T take their defaults from the environment on first use.
std::string DriveRoot(char drive);

// The process-wide current directory, Windows-shaped ("G:\" at start).
// SetCurrentDirectory accepts an absolute or relative path; it fails and keeps
// the old one unless the path names an existing directory.
bool SetCurrentDirectory(const std::string& sjisPath);
std::string CurrentDirectory();

}  // namespace hestrel::platform::fs
