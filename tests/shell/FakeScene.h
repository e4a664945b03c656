// FakeScene.h - the shell tests' stand-in for the scene: its four operations only record
// themselves, in order with the platform calls, in the active scripted backend.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ScriptedBackend.h"

extern ScriptedBackend* SceneLog;
// The key table as each HandleKeys call found it.
extern std::vector<std::array<uint32_t, 256>> KeysSeenByHandleKeys;
