// The report engine's own version, shown in the About box after "Version FastReport: ".
#pragma once

#include <string>
#include <string_view>

namespace ventor::report {

inline constexpr std::string_view kEngineVersion = "Ventor report engine 1.0";

// The About box's line for the report engine.
inline std::string engineVersionLine() { return "Version FastReport: " + std::string(kEngineVersion); }

}  // namespace ventor::report
