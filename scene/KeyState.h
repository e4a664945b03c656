// KeyState.h - the key state table: written by the shell's window procedure, read by its loop
// (Escape) and by the scene's keyboard controls. It lives beside the scene's operations, which
// the shell sees too, so that the scene needs nothing of the shell.
#pragma once

#include <cstdint>

// 256 entries indexed by virtual-key code; all bits set while the key is down, 0 otherwise.
extern uint32_t KeyState[256];
