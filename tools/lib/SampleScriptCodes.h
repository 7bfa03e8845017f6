// The script codes the sample's page scripts are written with: statement
// operations, the tokens and the object properties they use.
#pragma once

#include <cstdint>

namespace pwtools::script_codes {

constexpr std::int32_t kOpIfFalse = 2;
constexpr std::int32_t kOpStatement = 4;
constexpr std::int32_t kOpStop = 5;
constexpr std::int32_t kOpTrigger = 6;
constexpr std::int32_t kTokNot = 14;
constexpr std::int32_t kPropDisabled = 8;
constexpr std::int32_t kPropVisible = 30;
constexpr std::int32_t kLogical = 2;

}  // namespace pwtools::script_codes
