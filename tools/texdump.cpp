// texdump - loads one image through the texture module (LoadTextureImage) into a hidden GL
// context, prints what GL made of it and writes level 0 as read back from GL.
//
//   texdump [--from-resource] [--embed NAME TYPE PATH]... [--screen-depth BITS]
//           [--mag F] [--min F] [--] IMAGE [OUT.png|OUT.pam]
//   texdump --help | -h | --version          (texdump.exe: /? too)
//
// On success it prints "texture N WxH internal=0xXXXX levels=L" and writes OUT (if given) with
// the texture's top row first, so that the picture stands upright: RGB for a texture without
// alpha, RGB + alpha otherwise. OUT is written beside itself and renamed into place, so a
// failed or interrupted write leaves no partial picture (System.h). Every message box of the
// module becomes one stderr line "CAPTION: TEXT"; a load that fails without one is said on
// stderr too, as a name the module has no reader for or "texdump: no texture made from NAME"
// (the module itself stays silent). Names and texts are printed with their control bytes
// escaped (PrintableText.h), one line each. Exit code 0 when LoadTextureImage returned true (and
// for --help and --version), 1 when false, 2 for bad arguments, an --embed file that cannot be
// read (or is larger than the module's largest image buffer), OUT that cannot be written (with
// the system's reason), or no GL context. Without --screen-depth the JPEG component sees a
// 32-bit screen; F defaults to GL_LINEAR.
#include "Platform.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "OpenGLutils.h"
#include "Options.h"
#include "PrintableText.h"
#include "Resources.h"
#include "System.h"
#include "Vcl.h"
#include "Writers.h"

namespace {

bool BoxShown = false;

void PrintBox(void*, LPCSTR Text, LPCSTR Caption, UINT) {
  std::fprintf(stderr, "%s: %s\n", PrintableText(Caption).c_str(), PrintableText(Text).c_str());
  BoxShown = true;
}

// The front end's rule: the last four characters, upper-cased, name the reader.
bool HasReader(const std::string& Name) {
  return EndsWithNoCase(Name, ".bmp") || EndsWithNoCase(Name, ".jpg") ||
         EndsWithNoCase(Name, ".png") || EndsWithNoCase(Name, ".tga");
}

// Says why a load that showed no box made no texture.
void SayWhyNoTexture(const std::string& Image) {
  if (!HasReader(Image))
    std::fprintf(stderr,
                 "texdump: no reader for %s: the module reads names ending in .bmp, .jpg, .png or "
                 ".tga (any case)\n",
                 PrintableText(Image).c_str());
  else std::fprintf(stderr, "texdump: no texture made from %s\n", PrintableText(Image).c_str());
}

struct TextureInfo {
  GLint Width = 0, Height = 0, Internal = 0, AlphaBits = 0;
  int Levels = 0;  // levels with an image, counted from 0
};

TextureInfo DescribeTexture(GLuint Texture) {
  TextureInfo t;
  glBindTexture(GL_TEXTURE_2D, Texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.Width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.Height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &t.Internal);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &t.AlphaBits);
  // Past the implementation's last level the query fails and leaves the value alone, so each
  // one starts from 0.
  for (GLint w = t.Width, h = t.Height; t.Levels < 32 && w > 0 && h > 0; ++t.Levels) {
    w = h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, t.Levels + 1, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, t.Levels + 1, GL_TEXTURE_HEIGHT, &h);
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  return t;
}

// Level 0 of the bound texture as GL gives it back.
Picture ReadLevelZero(const TextureInfo& Info) {
  Picture p;
  p.Width = Info.Width;
  p.Height = Info.Height;
  p.Channels = Info.AlphaBits > 0 ? 4 : 3;
  p.Texels.resize(p.RowBytes() * p.Height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, p.Channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                p.Texels.data());
  return p;
}

// 0, or 2 having said why OUT was not written.
int WriteOut(const Options& Run, const TextureInfo& Info) {
  std::string out = PrintableText(Run.Out);
  if (Info.Width == 0 || Info.Height == 0) {
    std::fprintf(stderr, "texdump: level 0 holds no image; %s not written\n", out.c_str());
    return 0;
  }
  Picture picture = ReadLevelZero(Info);
  std::string why;
  bool saved = SaveFile(
      Run.Out,
      [&](const ByteSink& Sink) {
        return Run.OutIsPng ? WritePng(picture, Sink) : WritePam(picture, Sink);
      },
      why);
  if (saved) return 0;
  std::fprintf(stderr, "texdump: cannot write %s: %s\n", out.c_str(), why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: a standard stream texdump was started without is opened on /dev/null, so that
  // neither the image, nor OUT, nor GL's files take its number.
  KeepStandardStreamsOpen();
  Options run;
  switch (ParseOptions(argc, argv, run)) {
    case Request::Help: std::fputs(Usage, stdout); return 0;
    case Request::Version: std::printf("texdump %s\n", ENVMAP_VERSION); return 0;
    case Request::Bad: return 2;
    case Request::Load: break;
  }
  int status = 0;
  if (HandOffToCopyWithResources(run.Embeds, status)) return status;

  // Set-up: a GL context, resources, the JPEG component's start-up default, message boxes.
  if (!CreateHiddenGLContext()) {
    std::fprintf(stderr, "texdump: no OpenGL context\n");
    return 2;
  }
  if (!AddResources(run.Embeds)) return 2;
  InitJPEGDefaults(run.ScreenDepth);
  SetMessageBoxHandler(PrintBox, nullptr);

  GLuint texture = 0;
  bool loaded =
      LoadTextureImage(run.Image, texture, run.MagFilter, run.MinFilter, run.FromResource);
  SetMessageBoxHandler(nullptr, nullptr);
  // The context is left to the end of the process: tearing it down unloads the GL driver, and
  // its lifetime allocations could then no longer be told apart from leaks of our own.
  if (!loaded) {
    if (!BoxShown) SayWhyNoTexture(run.Image);
    return 1;
  }

  TextureInfo info = DescribeTexture(texture);
  std::printf("texture %u %dx%d internal=0x%04X levels=%d\n", texture, info.Width, info.Height,
              static_cast<unsigned>(info.Internal), info.Levels);
  std::fflush(stdout);
  return run.Out.empty() ? 0 : WriteOut(run, info);
}
