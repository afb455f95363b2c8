// One scene drawn three ways, for the scene benchmark and the lighting test: every state
// material gets two more techniques, picked by the viewport's material scheme.
//   kReferenceScheme      the general per-pixel lighting the states shipped with before
//                         (programs in tests/assets/reference)
//   kFixedFunctionScheme  the materials' own fallback technique, lit per vertex by the
//                         fixed-function pipeline: the floor of this picture's cost
// The default scheme keeps the shipped lighting. Needs an engine with its resources
// initialised; call on the thread that renders.
#pragma once

#include <string>

namespace support
{

extern const char* const kReferenceScheme;
extern const char* const kFixedFunctionScheme;

// Adds the reference programs' folder to the engine's resources and the two techniques to
// every material whose first technique runs the states' lighting program. Returns the
// number of materials given them.
int AddLightingSchemes(const std::string& referenceFolder);

} // namespace support
