// threads_test.cpp - loads on several threads at once, each with its own current OpenGL context
// (EGL, Mesa): files through both file layers, resources while others are registered, images
// from memory, messages through the host's handler while it is set again, the JPEG default set
// meanwhile. Every texture must be the one a single thread makes. Built with ThreadSanitizer by
// `make test-tsan`, which then also sees a race on the module's shared tables.
#include "Platform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "OpenGLutils.h"
#include "ReaderTestSupport.h"
#include "Vcl.h"

namespace {

// A context of its own for the calling thread: EGL on Mesa's surfaceless platform (no display
// server needed), a 1 x 1 pbuffer.
class ThreadContext {
 public:
  // Every early return leaves Current false and the handles not yet made at their EGL_NO_ values,
  // so a caller tests Current and the destructor can run after a failure at any step.
  ThreadContext() {
    Display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (Display == EGL_NO_DISPLAY || !eglInitialize(Display, nullptr, nullptr)) return;
    eglBindAPI(EGL_OPENGL_API);
    const EGLint config[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,   EGL_RED_SIZE,    8,
                             EGL_NONE};
    EGLConfig chosen = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no matching config, so the count is checked as well.
    if (!eglChooseConfig(Display, config, &chosen, 1, &count) || count < 1) return;
    const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    Surface = eglCreatePbufferSurface(Display, chosen, size);
    Context = eglCreateContext(Display, chosen, EGL_NO_CONTEXT, nullptr);
    Current = Surface != EGL_NO_SURFACE && Context != EGL_NO_CONTEXT &&
              eglMakeCurrent(Display, Surface, Surface, Context);
  }
  ~ThreadContext() {
    // The display is not terminated here: the same arguments give every thread the same
    // EGLDisplay, and terminating it would take the other threads' contexts with it. The context
    // is released from the thread before it is destroyed, since EGL puts off destroying one that
    // is still current.
    if (Display == EGL_NO_DISPLAY) return;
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

// Type 2 stores the pixels as they are; any other type gets them as run-length packets, so callers
// pass 2 or 10. The noise seed is W + H, which makes the picture the same on every run.
Bytes TgaOf(int W, int H, int Depth, uint8_t ImageType = 2) {
  TgaFields f;
  f.Width = uint16_t(W);
  f.Height = uint16_t(H);
  f.Depth = uint8_t(Depth);
  f.ImageType = ImageType;
  const Bytes pixels = TgaPixels(NoisePicture(W, H, Depth / 8, unsigned(W + H)));
  if (ImageType == 2) return TgaFile(f, pixels);
  Bytes packets;  // raw packets of one pixel each
  for (size_t i = 0; i < pixels.size(); i += Depth / 8) {
    // Header 0 is a raw packet of one pixel: top bit clear, count minus one in the low seven bits.
    // An 8 x 6 image at 32 bits becomes 48 packets of 5 bytes, 240 in all.
    packets.push_back(0);
    packets.insert(packets.end(), pixels.begin() + std::ptrdiff_t(i),
                   pixels.begin() + std::ptrdiff_t(i + Depth / 8));
  }
  return TgaFile(f, packets);
}

Bytes BmpOf(int W, int H) {
  BmpFields f;
  f.Width = W;
  f.Height = H;
  return BmpFile(f, {}, BmpBlock(NoisePicture(W, H, 3, unsigned(W * H)), 0));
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
  TempDir dir;
  const std::vector<Image> images = {
      {"Noise5x3.tga", TgaOf(5, 3, 24)},
      {"Noise8x6.tga", TgaOf(8, 6, 32, 10)},
      {"Noise7x6.bmp", BmpOf(7, 6)},
      {"Noise16x16.bmp", BmpOf(16, 16)},
      {"Noise9x7.jpg", JpegOf(dir, 9, 7)},
      {"Noise32x20.jpg", JpegOf(dir, 32, 20)},
      {"Noise9x5.png", PngFile(NoisePicture(9, 5, 3, 95))},
      {"Noise6x4.png", PngFile(NoisePicture(6, 4, 4, 64))},
  };
  // All files and resources are in place before the first worker starts; the workers only read
  // these.
  for (const Image& i : images) {
    WriteBytes(dir.Path(i.Name), i.File);
    const std::string extension = i.Name.substr(i.Name.size() - 3);
    const char* type = extension == "jpg"   ? "JPEG"
                       : extension == "bmp" ? "BMP"
                       : extension == "png" ? "PNG"
                                            : "TGA";
    RegisterResourceCopy(ResourceNameOf(i.Name), type, i.File);
  }
  SetTextureMessageHandler(&CountMessage, &MessagesSeen);
  // What one thread makes of each image.
  std::vector<std::vector<uint8_t>> want;
  {
    // This context lives only in this block. The entries of want are in the order of images, and
    // the workers compare by that index.
    ThreadContext context;
    ASSERT_TRUE(context.Current) << "no EGL context";
    for (const Image& i : images) {
      GLuint texture = 0;
      ASSERT_TRUE(Load(i, Source::File, dir, texture)) << i.Name;
      want.push_back(ReadTexture(texture).Rgba);
    }
  }
  constexpr int Threads = 4;
  constexpr int Rounds = 6;
  std::atomic<int> failures{0};
  std::atomic<int> missing{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < Threads; ++t)
    workers.emplace_back([&, t] {
      // Made inside the worker because a context is current only on the thread that made it so.
      ThreadContext context;
      if (!context.Current) {
        // Stands out from load failures: a worker adds at most 10 a round, so four workers over 6
        // rounds reach 240 at most.
        failures.fetch_add(1000);
        return;
      }
      for (int round = 0; round < Rounds; ++round) {
        for (size_t k = 0; k < images.size(); ++k) {
          const Image& image = images[(k + size_t(t)) % images.size()];
          // Thread t starts at image t and wraps round: t = 3, k = 5 gives image 0. For a fixed t
          // and k the source moves on by one each round, so six rounds use file, resource and
          // memory twice each.
          const Source source = Source((round + t + int(k)) % 3);
          GLuint texture = 0;
          // A failed load counts once and its texture is not read back.
          if (!Load(image, source, dir, texture) ||
              ReadTexture(texture).Rgba != want[(k + size_t(t)) % images.size()])
            failures.fetch_add(1);
          glDeleteTextures(1, &texture);
        }
        // The shared tables and settings changed under the other threads' loads.
        RegisterResourceCopy("Thread" + std::to_string(t), "tga", images[0].File);
        // All workers replace this one entry, alternating between the first two images. Both are
        // TGA, so the load of shared.tga below must succeed whichever registration came last.
        RegisterResourceCopy("Shared", "TGA", images[size_t(round) % 2].File);
        InitJPEGDefaults(32);
        SetTextureMessageHandler(&CountMessage, &MessagesSeen);
        GLuint texture = UntouchedName;
        // Both loads must fail, with one message each. The second runs only if the first returned
        // false, as || stops at the first true.
        if (LoadTextureImage(dir.Path("missing.tga"), texture, GL_LINEAR, GL_LINEAR, false) ||
            LoadTextureImage("Missing.bmp", texture, GL_LINEAR, GL_LINEAR, true))
          failures.fetch_add(1);
        missing.fetch_add(2);
        // The name and extension differ in case from the registration above, and the lookup is
        // expected to find it all the same.
        if (!LoadTextureImage("THREAD" + std::to_string(t) + ".TGA", texture, GL_LINEAR, GL_LINEAR,
                              true) ||
            !LoadTextureImage("shared.tga", texture, GL_LINEAR, GL_LINEAR, true))
          failures.fetch_add(1);
      }
    });
  for (std::thread& w : workers) w.join();
  // Done after the joins, because a running worker would set the handler again.
  SetTextureMessageHandler(nullptr, nullptr);
  EXPECT_EQ(failures.load(), 0);
  // With all contexts made, 4 threads x 6 rounds x 2 missing images give 48 messages; a lost or
  // doubled one breaks the equality.
  EXPECT_EQ(MessagesSeen.load(), missing.load()) << "every message reached the handler once";
}

}  // namespace
