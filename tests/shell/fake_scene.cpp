// fake_scene.cpp - records InitScene (with whether a context is current), ResizeScene (with
// its width and height), DrawScene and HandleKeys (with a copy of the key table).
#include <algorithm>

#include "FakeScene.h"
#include "KeyState.h"
#include "SceneOps.h"

ScriptedBackend* SceneLog = nullptr;
std::vector<std::array<uint32_t, 256>> KeysSeenByHandleKeys;

void InitScene() { SceneLog->Record("InitScene", SceneLog->ContextCurrent()); }
void ResizeScene(int32_t Width, int32_t Height) { SceneLog->Record("ResizeScene", Width, Height); }
void DrawScene() { SceneLog->Record("DrawScene"); }
void HandleKeys() {
  SceneLog->Record("HandleKeys");
  std::array<uint32_t, 256> Copy;
  std::copy(KeyState, KeyState + 256, Copy.begin());
  KeysSeenByHandleKeys.push_back(Copy);
}
