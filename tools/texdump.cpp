// texdump - loads one image through the texture module (LoadTextureImage) into a hidden GL
// context, prints what GL made of it and writes level 0 as read back from GL. The formats the
// classic readers do not take (Radiance HDR, PFM, PNM, QOI, GIF, WebP, DDS, KTX, KTX2, found by
// their bytes) go through the modern interface (LoadTexture) instead, and the line says the
// target too: "texture N WxH target=GL_TEXTURE_2D internal=0xXXXX levels=L" (or
// GL_TEXTURE_CUBE_MAP, whose +X face OUT then shows); a failure there is one stderr line
// "texdump: MESSAGE".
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

#include "FormatTable.h"
#include "OpenGLutils.h"
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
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

constexpr GLenum CubeMap = 0x8513, CubeMapPositiveX = 0x8515;

// Bind is the texture's target; Image the one its levels are queried and read through (a cube
// map's +X face).
TextureInfo DescribeTexture(GLuint Texture, GLenum Bind = GL_TEXTURE_2D,
                            GLenum Image = GL_TEXTURE_2D) {
  TextureInfo T;
  glBindTexture(Bind, Texture);
  glGetTexLevelParameteriv(Image, 0, GL_TEXTURE_WIDTH, &T.Width);
  glGetTexLevelParameteriv(Image, 0, GL_TEXTURE_HEIGHT, &T.Height);
  glGetTexLevelParameteriv(Image, 0, GL_TEXTURE_INTERNAL_FORMAT, &T.Internal);
  glGetTexLevelParameteriv(Image, 0, GL_TEXTURE_ALPHA_SIZE, &T.AlphaBits);
  // Past the implementation's last level the query fails and leaves the value alone, so each
  // one starts from 0.
  for (GLint W = T.Width, H = T.Height; T.Levels < 32 && W > 0 && H > 0; ++T.Levels) {
    W = H = 0;
    glGetTexLevelParameteriv(Image, T.Levels + 1, GL_TEXTURE_WIDTH, &W);
    glGetTexLevelParameteriv(Image, T.Levels + 1, GL_TEXTURE_HEIGHT, &H);
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  return T;
}

// Level 0 of the bound texture as GL gives it back.
Picture ReadLevelZero(const TextureInfo& Info, GLenum Image = GL_TEXTURE_2D) {
  Picture P;
  P.Width = Info.Width;
  P.Height = Info.Height;
  P.Channels = Info.AlphaBits > 0 ? 4 : 3;
  P.Texels.resize(P.RowBytes() * P.Height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(Image, 0, P.Channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, P.Texels.data());
  return P;
}

// 0, or 2 having said why OUT was not written.
int WriteOut(const Options& Run, const TextureInfo& Info, GLenum Image = GL_TEXTURE_2D) {
  std::string Out = PrintableText(Run.Out);
  if (Info.Width == 0 || Info.Height == 0) {
    std::fprintf(stderr, "texdump: level 0 holds no image; %s not written\n", Out.c_str());
    return 0;
  }
  Picture Picture = ReadLevelZero(Info, Image);
  std::string Why;
  bool Saved = SaveFile(
      Run.Out,
      [&](const ByteSink& Sink) {
        return Run.OutIsPng ? WritePng(Picture, Sink) : WritePam(Picture, Sink);
      },
      Why);
  if (Saved) return 0;
  std::fprintf(stderr, "texdump: cannot write %s: %s\n", Out.c_str(), Why.c_str());
  return 2;
}

// The formats only the modern interface reads (the format table's rows no classic reader
// takes), found by their bytes.
bool ModernOnly(const std::string& Image) {
  const OpenGLutils::InfoResult Info = OpenGLutils::ReadImageInfo(Image);
  if (Info) return !OpenGLutils::Core::EntryOf(Info.Info.Format)->Classic;
  // A DDS or KTX file that DecodeImage refuses may still be one: its header says.
  const OpenGLutils::StoredTextureResult Stored = OpenGLutils::ReadStoredTexture(Image);
  return Stored.Error != OpenGLutils::Status::UnknownFormat &&
         Stored.Error != OpenGLutils::Status::NotFound &&
         Stored.Error != OpenGLutils::Status::ReadFailed;
}

int LoadModern(const Options& Run) {
  OpenGLutils::TextureOptions Load;
  Load.MagFilter = Run.MagFilter;
  Load.MinFilter = Run.MinFilter;
  const OpenGLutils::TextureResult R = OpenGLutils::LoadTexture(Run.Image, Load);
  if (!R) {
    std::fprintf(stderr, "texdump: %s\n", PrintableText(R.Message).c_str());
    return 1;
  }
  const bool Cube = R.Target == CubeMap;
  const GLenum Image = Cube ? CubeMapPositiveX : GL_TEXTURE_2D;
  TextureInfo Info = DescribeTexture(R.Texture, R.Target, Image);
  std::printf("texture %u %dx%d target=%s internal=0x%04X levels=%d\n", R.Texture, Info.Width,
              Info.Height, Cube ? "GL_TEXTURE_CUBE_MAP" : "GL_TEXTURE_2D",
              static_cast<unsigned>(Info.Internal), Info.Levels);
  std::fflush(stdout);
  return Run.Out.empty() ? 0 : WriteOut(Run, Info, Image);
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: a standard stream texdump was started without is opened on /dev/null, so that
  // neither the image, nor OUT, nor GL's files take its number.
  KeepStandardStreamsOpen();
  Options Run;
  switch (ParseOptions(argc, argv, Run)) {
    case Request::Help: std::fputs(Usage, stdout); return 0;
    case Request::Version: std::printf("texdump %s\n", ENVMAP_VERSION); return 0;
    case Request::Bad: return 2;
    case Request::Load: break;
  }
  int Status = 0;
  if (HandOffToCopyWithResources(Run.Embeds, Status)) return Status;

  // Set-up: a GL context, resources, the JPEG component's start-up default, message boxes.
  if (!CreateHiddenGLContext()) {
    std::fprintf(stderr, "texdump: no OpenGL context\n");
    return 2;
  }
  if (!AddResources(Run.Embeds)) return 2;
  InitJPEGDefaults(Run.ScreenDepth);
  SetMessageBoxHandler(PrintBox, nullptr);

  if (!Run.FromResource && !HasReader(Run.Image) && ModernOnly(Run.Image)) {
    SetMessageBoxHandler(nullptr, nullptr);
    return LoadModern(Run);
  }

  GLuint Texture = 0;
  bool Loaded =
      LoadTextureImage(Run.Image, Texture, Run.MagFilter, Run.MinFilter, Run.FromResource);
  SetMessageBoxHandler(nullptr, nullptr);
  // The context is left to the end of the process: tearing it down unloads the GL driver, and
  // its lifetime allocations could then no longer be told apart from leaks of our own.
  if (!Loaded) {
    if (!BoxShown) SayWhyNoTexture(Run.Image);
    return 1;
  }

  TextureInfo Info = DescribeTexture(Texture);
  std::printf("texture %u %dx%d internal=0x%04X levels=%d\n", Texture, Info.Width, Info.Height,
              static_cast<unsigned>(Info.Internal), Info.Levels);
  std::fflush(stdout);
  return Run.Out.empty() ? 0 : WriteOut(Run, Info);
}
