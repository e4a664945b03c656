// consumer.cpp - a program of its own that links OpenGLutils: it makes its window and GL
// context (SDL2 on Linux; on Windows a hidden window with WGL, as a Windows GL program does),
// loads swatch.bmp from a file, from its embedded resource and from memory, and checks every
// texel of level 0 against the picture (4 x 4, texel (x, y) from the bottom is R = 60x + 10,
// G = 60y + 20, B = 200 - 20(x + y)); then a resource that is not there, with a message handler
// of its own: one message to it, no box, false.
// Usage: consumer DIR_WITH_SWATCH_BMP   (exit 0 when all is right)
#ifdef _WIN32
#include <windows.h>
#else
#include <SDL.h>
#endif

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OpenGLutils.h"

namespace {

int CheckTexture(const char* What, bool Loaded, GLuint Texture) {
  if (!Loaded || !Texture) {
    std::printf("%s: not loaded\n", What);
    return 1;
  }
  glBindTexture(GL_TEXTURE_2D, Texture);
  GLint Width = 0, Height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &Width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &Height);
  if (Width != 4 || Height != 4) {
    std::printf("%s: level 0 is %d x %d\n", What, Width, Height);
    return 1;
  }
  std::vector<unsigned char> Texels(4 * 4 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, Texels.data());
  int Wrong = 0;
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 4; ++X) {
      const unsigned char* T = &Texels[static_cast<size_t>((Y * 4 + X) * 3)];
      int R = 60 * X + 10, G = 60 * Y + 20, B = 200 - 20 * (X + Y);
      if (T[0] != R || T[1] != G || T[2] != B) {
        std::printf("%s: texel (%d, %d) is %d %d %d, not %d %d %d\n", What, X, Y, T[0], T[1], T[2],
                    R, G, B);
        ++Wrong;
      }
    }
  if (!Wrong) std::printf("%s: all 16 texels right\n", What);
  return Wrong ? 1 : 0;
}

struct Messages {
  int Count = 0;
  std::string Caption, Text;
};

void TakeMessage(const char* Caption, const char* Text, void* User) {
  Messages& Seen = *static_cast<Messages*>(User);
  ++Seen.Count;
  Seen.Caption = Caption;
  Seen.Text = Text;
}

int LoadAndCheck(const std::string& Dir) {
  GLuint FromFile = 0, FromResource = 0, FromMemory = 0;
  std::string Path = Dir + "/swatch.bmp";
  bool Loaded = LoadTextureImage(Path, FromFile, GL_NEAREST, GL_NEAREST, false);
  int Failed = CheckTexture("file", Loaded, FromFile);
  // The resource "swatch" of type "BMP", embedded at build time.
  Loaded = LoadTextureImage("swatch.bmp", FromResource, GL_NEAREST, GL_NEAREST, true);
  Failed += CheckTexture("resource", Loaded, FromResource);
  std::ifstream File(Path, std::ios::binary);
  std::vector<char> Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  Loaded = LoadTextureImageFromMemory(Bytes.data(), Bytes.size(), "swatch.bmp", FromMemory,
                                      GL_NEAREST, GL_NEAREST);
  Failed += CheckTexture("memory", Loaded, FromMemory);

  Messages Seen;
  SetTextureMessageHandler(TakeMessage, &Seen);
  GLuint Missing = 77;
  Loaded = LoadTextureImage("absent.bmp", Missing, GL_NEAREST, GL_NEAREST, true);
  SetTextureMessageHandler(nullptr, nullptr);
  if (Loaded || Missing != 77 || Seen.Count != 1 || Seen.Caption != "BMP Texture" ||
      Seen.Text != "File not found in resource - absent.bmp") {
    std::printf("missing resource: %s, %d message(s), last \"%s\" \"%s\"\n",
                Loaded ? "loaded" : "not loaded", Seen.Count, Seen.Caption.c_str(),
                Seen.Text.c_str());
    ++Failed;
  } else {
    std::printf("missing resource: one message to the handler\n");
  }
  return Failed;
}

}  // namespace

#ifdef _WIN32

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer DIR_WITH_SWATCH_BMP\n");
    return 2;
  }
  HINSTANCE Instance = GetModuleHandleA(nullptr);
  WNDCLASSA Class = {};
  Class.style = CS_OWNDC;
  Class.lpfnWndProc = DefWindowProcA;
  Class.hInstance = Instance;
  Class.lpszClassName = "consumer";
  HWND Window = RegisterClassA(&Class)
                    ? CreateWindowExA(0, "consumer", "consumer", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                                      nullptr, nullptr, Instance, nullptr)
                    : nullptr;
  HDC Dc = Window ? GetDC(Window) : nullptr;
  PIXELFORMATDESCRIPTOR Wanted = {};
  Wanted.nSize = sizeof Wanted;
  Wanted.nVersion = 1;
  Wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  Wanted.iPixelType = PFD_TYPE_RGBA;
  Wanted.cColorBits = 24;
  Wanted.cDepthBits = 16;
  int Format = Dc ? ChoosePixelFormat(Dc, &Wanted) : 0;
  HGLRC Context = Format && SetPixelFormat(Dc, Format, &Wanted) ? wglCreateContext(Dc) : nullptr;
  if (!Context || !wglMakeCurrent(Dc, Context)) {
    std::fprintf(stderr, "consumer: no GL context (error %lu)\n", GetLastError());
    return 2;
  }
  int Failed = LoadAndCheck(argv[1]);
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(Context);
  ReleaseDC(Window, Dc);
  DestroyWindow(Window);
  return Failed ? 1 : 0;
}

#else

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer DIR_WITH_SWATCH_BMP\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "consumer: SDL_Init: %s\n", SDL_GetError());
    return 2;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_Window* Window =
      SDL_CreateWindow("consumer", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext Context = Window ? SDL_GL_CreateContext(Window) : nullptr;
  if (!Context) {
    std::fprintf(stderr, "consumer: no GL context: %s\n", SDL_GetError());
    return 2;
  }
  int Failed = LoadAndCheck(argv[1]);
  SDL_GL_DeleteContext(Context);
  SDL_DestroyWindow(Window);
  SDL_Quit();
  return Failed ? 1 : 0;
}

#endif
