// Alignment and orientation, shared by the template model and the prepared pages.
#pragma once

#include <cstdint>

namespace ventor::report {

enum class HAlign : uint8_t { Left, Right, Center, Block };
enum class VAlign : uint8_t { Top, Center, Bottom };
enum class Orientation : uint8_t { Portrait, Landscape };

}  // namespace ventor::report
