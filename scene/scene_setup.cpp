// scene_setup.cpp - the scene's state, its one-time OpenGL set-up and the projection that follows
// the window size.
#include <string>
#include <vector>

#include "OpenGLutils.h"
#include "Scene.h"
#include "Win32.h"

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

// The name to load one of the demo's images by. The working directory comes first: an image
// there, by its plain name, is the one loaded, whatever it holds. A program started from another
// folder (a shortcut's "Start in", `build/bin/envmap` from the repository's root,
// `wine some/folder/envmap.exe`) still has its images beside its executable: an image that is
// not in the working directory but lies there, as a file, is loaded from there, by that path.
// Where neither has it, the plain name, which the loader's message then gives.
std::string SceneImageName(const char* Name) {
  if (GetFileAttributesA(Name) != INVALID_FILE_ATTRIBUTES) return Name;
  std::vector<char> Program(512);
  DWORD Length;
  while ((Length = GetModuleFileNameA(nullptr, Program.data(),
                                      static_cast<DWORD>(Program.size()))) == Program.size() &&
         Program.size() < 65536)
    Program.resize(Program.size() * 2);
  if (Length == 0 || Length >= Program.size()) return Name;
  std::string Folder(Program.data(), Length);
#ifdef _WIN32
  size_t End = Folder.find_last_of("\\/");
#else
  size_t End = Folder.find_last_of('/');
#endif
  if (End == std::string::npos) return Name;
  std::string Beside = Folder.substr(0, End + 1) + Name;
  DWORD Attributes = GetFileAttributesA(Beside.c_str());
  bool IsFile = Attributes != INVALID_FILE_ATTRIBUTES && !(Attributes & FILE_ATTRIBUTE_DIRECTORY);
  return IsFile ? Beside : Name;
}

// Both images are files, never resources. Only the background decides: without a reflection map
// the objects are drawn with texture 0 bound.
bool LoadSceneTextures() {
  LoadTextureImage(SceneImageName("Reflect.jpg"), ReflectTexture, GL_LINEAR, GL_LINEAR, false);
  return LoadTextureImage(SceneImageName("BG.jpg"), BackgroundTexture, GL_LINEAR, GL_LINEAR, false);
}

void InitScene() {
  // Without a background the context keeps its default state and no quadric is made; the
  // loader has already told the user why.
  if (!LoadSceneTextures()) return;

  glEnable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

  // A directional light with a zero direction until A, D, W or S move it; GL_LIGHTING stays off
  // until the L key.
  glLightfv(GL_LIGHT1, GL_AMBIENT, LightAmbient);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, LightDiffuse);
  glLightfv(GL_LIGHT1, GL_POSITION, LightPosition);
  glEnable(GL_LIGHT1);

  SceneQuadric = gluNewQuadric();
  gluQuadricNormals(SceneQuadric, GLU_SMOOTH);
  gluQuadricTexture(SceneQuadric, static_cast<GLboolean>(0xFF));

  // Generation itself is switched on only around the object, frame by frame.
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
}

void ResizeScene(int32_t Width, int32_t Height) {
  if (Height == 0) Height = 1;
  glViewport(0, 0, Width, Height);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The quotient of the two sides, each taken as a float, is formed in extended precision and
  // rounded once to the double GLU takes. A width of 0 gives an aspect of 0, which GLU refuses,
  // leaving the identity.
  const long double Aspect = static_cast<long double>(static_cast<float>(Width)) /
                             static_cast<long double>(static_cast<float>(Height));
  gluPerspective(45.0, static_cast<double>(Aspect), 0.1, 100.0);

  // The modelview matrix is left as it is; every frame loads the identity first.
  glMatrixMode(GL_MODELVIEW);
}
