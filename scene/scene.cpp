// placeholder scene: clears the frame and follows the window size.
#include "Scene.h"
#include "KeyState.h"

uint32_t ObjectIndex = 0;
float SceneDepth = -10.0f;
float RotationX = 0.0f;
float RotationY = 0.0f;
float LightAmbient[4] = {0.75f, 0.75f, 0.75f, 1.0f};
float LightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float LightPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};
bool LightingEnabled = false;
bool LightingKeyLatch = false;
uint32_t ObjectKeyLatch = 0;
uint32_t SweepStart = 0;
uint32_t SweepEnd = 0;
uint32_t SweepStartStep = 0;
uint32_t SweepEndStep = 1;
GLUquadricObj* SceneQuadric = nullptr;
GLuint ReflectTexture = 0;
GLuint BackgroundTexture = 0;

bool LoadSceneTextures() { return false; }
void InitScene() {}
// A height of 0 becomes 1, so 640 by 0 gives a 640 by 1 viewport.
void ResizeScene(int32_t Width, int32_t Height) { glViewport(0, 0, Width, Height ? Height : 1); }
// InitScene sets no clear values, so the context's current ones apply.
void DrawScene() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
void DrawCube() {}
void HandleKeys() {}
