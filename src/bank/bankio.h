// Inside the bank layer: slot access by number and little-endian values.
#pragma once
#include "types.h"

void close_slot(int slot);
bool slot_open(int slot);
int read_record(int slot, void* mas, u16 II, i32 nom);
int write_record(int slot, const void* mas, u16 II, i32 nom);
// Record nom of 4 bytes of the slot's file as a signed value; 0 when it
// cannot be read. read_long(slot, 1) is the file's header value.
i32 read_long(int slot, i32 nom);

inline i32 get_i32(const u8* b) {
    return static_cast<i32>(static_cast<u32>(b[0]) | static_cast<u32>(b[1]) << 8 |
                            static_cast<u32>(b[2]) << 16 | static_cast<u32>(b[3]) << 24);
}

// Scratch buffers shared by the sequence, text and name readers.
extern u8 MAS_[1000];
extern u8 MAS_S[1000];
