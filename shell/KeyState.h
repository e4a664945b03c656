// KeyState.h - the key state table: written by the window procedure, read by the loop and the
// keyboard controls.
#pragma once

#include <cstdint>

// 256 entries indexed by virtual-key code; all bits set while the key is down, 0 otherwise.
extern uint32_t KeyState[256];
