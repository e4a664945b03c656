// key_state.cpp - the key state table: the shell writes it, the scene reads it (KeyState.h).
#include "KeyState.h"

uint32_t KeyState[256] = {};
