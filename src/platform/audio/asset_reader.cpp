/*
 * One process-wide reader, guarded by a mutex, serves asset loads, with the file system as the
 * fallback.
 */
#include "platform/audio/asset_reader.h"

#include <mutex>

#include "platform/fs/file.h"

namespace hestrel::platform {
namespace {

std::mutex g_mutex;
AssetReader g_reader;

}  // namespace

void SetAssetReader(AssetReader reader) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_reader = std::move(reader);
}

bool ReadAsset(const std::string& sjisName, std::vector<uint8_t>& out) {
  out.clear();
  AssetReader reader;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The reader is copied so that it runs without the lock: a slow load blocks nobody, and a
    // replaced reader may still be finishing a call.
    reader = g_reader;
  }
  const bool ok = reader ? reader(sjisName, out) : fs::ReadAll(sjisName, out);
  if (!ok) out.clear();
  return ok;
}

}  // namespace hestrel::platform
