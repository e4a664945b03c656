// threads_test.cpp - loads on several threads at once, each with its own current OpenGL context
// (EGL, Mesa): files through both file layers, resources while others are registered, images
// from memory, messages through the host's handler while it is set again, the JPEG default set
// meanwhile. Every texture must be the one a single thread makes. Built with ThreadSanitizer by
// `make test-tsan`, which then also sees a race on the module's shared tables.
#include "Platform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OpenGLutils.h"
#include "ReaderTestSupport.h"
#include "Vcl.h"

namespace {

// Contexts are made and ended one at a time: Mesa's EGL hands its memory between threads
// through synchronisation ThreadSanitizer cannot see (the driver is not instrumented), which it
// would report as races of the driver's own. The loads, which this test is about, still run side
// by side.
std::mutex ContextMaking;

// A context of its own for the calling thread: EGL on Mesa's surfaceless platform (no display
// server needed), a 1 x 1 pbuffer.
class ThreadContext {
 public:
  ThreadContext() {
    const std::lock_guard<std::mutex> Hold(ContextMaking);
    Display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (Display == EGL_NO_DISPLAY || !eglInitialize(Display, nullptr, nullptr)) return;
    eglBindAPI(EGL_OPENGL_API);
    const EGLint Config[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,   EGL_RED_SIZE,    8,
                             EGL_NONE};
    EGLConfig Chosen = nullptr;
    EGLint Count = 0;
    if (!eglChooseConfig(Display, Config, &Chosen, 1, &Count) || Count < 1) return;
    const EGLint Size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    Surface = eglCreatePbufferSurface(Display, Chosen, Size);
    Context = eglCreateContext(Display, Chosen, EGL_NO_CONTEXT, nullptr);
    Current = Surface != EGL_NO_SURFACE && Context != EGL_NO_CONTEXT &&
              eglMakeCurrent(Display, Surface, Surface, Context);
  }
  ~ThreadContext() {
    if (Display == EGL_NO_DISPLAY) return;
    const std::lock_guard<std::mutex> Hold(ContextMaking);
    eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (Context != EGL_NO_CONTEXT) eglDestroyContext(Display, Context);
    if (Surface != EGL_NO_SURFACE) eglDestroySurface(Display, Surface);
    eglReleaseThread();
  }
  ThreadContext(const ThreadContext&) = delete;
  ThreadContext& operator=(const ThreadContext&) = delete;
  bool Current = false;

 private:
  EGLDisplay Display = EGL_NO_DISPLAY;
  EGLSurface Surface = EGL_NO_SURFACE;
  EGLContext Context = EGL_NO_CONTEXT;
};

struct Image {
  std::string Name;  // picks the reader; also the file's and the resource's name
  Bytes File;
};

Bytes TgaOf(int W, int H, int Depth, uint8_t ImageType = 2) {
  TgaFields F;
  F.Width = uint16_t(W);
  F.Height = uint16_t(H);
  F.Depth = uint8_t(Depth);
  F.ImageType = ImageType;
  const Bytes Pixels = TgaPixels(NoisePicture(W, H, Depth / 8, unsigned(W + H)));
  if (ImageType == 2) return TgaFile(F, Pixels);
  Bytes Packets;  // raw packets of one pixel each
  for (size_t I = 0; I < Pixels.size(); I += Depth / 8) {
    Packets.push_back(0);
    Packets.insert(Packets.end(), Pixels.begin() + std::ptrdiff_t(I),
                   Pixels.begin() + std::ptrdiff_t(I + Depth / 8));
  }
  return TgaFile(F, Packets);
}

Bytes BmpOf(int W, int H) {
  BmpFields F;
  F.Width = W;
  F.Height = H;
  return BmpFile(F, {}, BmpBlock(NoisePicture(W, H, 3, unsigned(W * H)), 0));
}

// Each call overwrites the same in.ppm and in.jpg, so the bytes are read back before the next
// call. The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
Bytes JpegOf(const TempDir& Dir, int W, int H) {
  WritePnm(Dir.Path("in.ppm"), MakeTestPicture(W, H, 3));
  EXPECT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " + ShellQuote(Dir.Path("in.jpg")) +
                       " " + ShellQuote(Dir.Path("in.ppm"))),
            0);
  return ReadBytes(Dir.Path("in.jpg"));
}

enum class Source {
  File,
  Resource,
  Memory
};

bool Load(const Image& I, Source S, const TempDir& Dir, GLuint& Texture) {
  switch (S) {
    case Source::File:
      return LoadTextureImage(Dir.Path(I.Name), Texture, GL_LINEAR, GL_LINEAR, false);
    case Source::Resource: return LoadTextureImage(I.Name, Texture, GL_LINEAR, GL_LINEAR, true);
    case Source::Memory:
      return LoadTextureImageFromMemory(I.File.data(), I.File.size(), I.Name, Texture, GL_LINEAR,
                                        GL_LINEAR);
  }
  return false;
}

std::atomic<int> MessagesSeen{0};
// Runs on whichever thread is loading, so the counter that arrives through User has to be atomic.
void CountMessage(const char*, const char*, void* User) {
  static_cast<std::atomic<int>*>(User)->fetch_add(1);
}

TEST(Threads, LoadsOnSeveralThreadsEachWithItsOwnContextGiveTheSingleThreadedTextures) {
  TempDir Dir;
  const std::vector<Image> Images = {
      {"Noise5x3.tga", TgaOf(5, 3, 24)},
      {"Noise8x6.tga", TgaOf(8, 6, 32, 10)},
      {"Noise7x6.bmp", BmpOf(7, 6)},
      {"Noise16x16.bmp", BmpOf(16, 16)},
      {"Noise9x7.jpg", JpegOf(Dir, 9, 7)},
      {"Noise32x20.jpg", JpegOf(Dir, 32, 20)},
      {"Noise9x5.png", PngFile(NoisePicture(9, 5, 3, 95))},
      {"Noise6x4.png", PngFile(NoisePicture(6, 4, 4, 64))},
  };
  for (const Image& I : Images) {
    WriteBytes(Dir.Path(I.Name), I.File);
    const std::string Extension = I.Name.substr(I.Name.size() - 3);
    const char* Type = Extension == "jpg"   ? "JPEG"
                       : Extension == "bmp" ? "BMP"
                       : Extension == "png" ? "PNG"
                                            : "TGA";
    RegisterResourceCopy(ResourceNameOf(I.Name), Type, I.File);
  }
  SetTextureMessageHandler(&CountMessage, &MessagesSeen);
  // What one thread makes of each image.
  std::vector<std::vector<uint8_t>> Want;
  {
    ThreadContext Context;
    ASSERT_TRUE(Context.Current) << "no EGL context";
    for (const Image& I : Images) {
      GLuint Texture = 0;
      ASSERT_TRUE(Load(I, Source::File, Dir, Texture)) << I.Name;
      Want.push_back(ReadTexture(Texture).Rgba);
    }
  }
  constexpr int Threads = 4;
  constexpr int Rounds = 6;
  std::atomic<int> Failures{0};
  std::atomic<int> Missing{0};
  std::vector<std::thread> Workers;
  for (int T = 0; T < Threads; ++T)
    Workers.emplace_back([&, T] {
      ThreadContext Context;
      if (!Context.Current) {
        Failures.fetch_add(1000);
        return;
      }
      for (int Round = 0; Round < Rounds; ++Round) {
        for (size_t K = 0; K < Images.size(); ++K) {
          const Image& Picked = Images[(K + size_t(T)) % Images.size()];
          const Source From = Source((Round + T + int(K)) % 3);
          GLuint Texture = 0;
          if (!Load(Picked, From, Dir, Texture) ||
              ReadTexture(Texture).Rgba != Want[(K + size_t(T)) % Images.size()])
            Failures.fetch_add(1);
          glDeleteTextures(1, &Texture);
        }
        // The shared tables and settings changed under the other threads' loads.
        RegisterResourceCopy("Thread" + std::to_string(T), "tga", Images[0].File);
        RegisterResourceCopy("Shared", "TGA", Images[size_t(Round) % 2].File);
        InitJPEGDefaults(32);
        SetTextureMessageHandler(&CountMessage, &MessagesSeen);
        GLuint Texture = UntouchedName;
        if (LoadTextureImage(Dir.Path("missing.tga"), Texture, GL_LINEAR, GL_LINEAR, false) ||
            LoadTextureImage("Missing.bmp", Texture, GL_LINEAR, GL_LINEAR, true))
          Failures.fetch_add(1);
        Missing.fetch_add(2);
        if (!LoadTextureImage("THREAD" + std::to_string(T) + ".TGA", Texture, GL_LINEAR, GL_LINEAR,
                              true) ||
            !LoadTextureImage("shared.tga", Texture, GL_LINEAR, GL_LINEAR, true))
          Failures.fetch_add(1);
      }
    });
  for (std::thread& W : Workers) W.join();
  SetTextureMessageHandler(nullptr, nullptr);
  EXPECT_EQ(Failures.load(), 0);
  EXPECT_EQ(MessagesSeen.load(), Missing.load()) << "every message reached the handler once";
}

}  // namespace
