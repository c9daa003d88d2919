// Integer widths the system's arithmetic and storage depend on:
// its int is 16-bit, uint 16-bit unsigned, long 32-bit.
#pragma once
#include <cstdint>

using i8 = std::int8_t;
using u8 = std::uint8_t;
using i16 = std::int16_t;
using u16 = std::uint16_t;
using i32 = std::int32_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
