// The runtime's own name and version, as the help menu's system-version box
// shows them.
#pragma once

namespace hestrel {

inline constexpr char kRuntimeName[] = "Hestrel";
inline constexpr char kRuntimeVersion[] = "0.1";

}  // namespace hestrel
