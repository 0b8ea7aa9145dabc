// Loading by name for the kit's sound objects. Every sound file, MIDI file
// and ripped CD track is read whole through one reader, which the engine
// points at its data-file object so that archives and scrambled files work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hestrel::platform {

using AssetReader = std::function<bool(const std::string& sjisName, std::vector<uint8_t>& out)>;

// Installs the reader; an empty function puts back the default, fs::ReadAll.
void SetAssetReader(AssetReader reader);
// Reads a whole file through the installed reader; false (and out empty) when
// it cannot be read.
bool ReadAsset(const std::string& sjisName, std::vector<uint8_t>& out);

}  // namespace hestrel::platform
