// stored_upload.cpp - compressed blocks to GL as stored (StoredUpload.h), with the host's state
// kept as UploadImage keeps it: the binding of the active unit, the pixel-store state, no error
// of the module's own left pending; and the colour encoding a stored texture is given.
#include "StoredUpload.h"

#include <cstring>
#include <string>
#include <vector>

#include "GLContext.h"
#include "GLEnums.h"
#include "TextureUpload.h"

namespace OpenGLutils::Gl {

namespace {

using CompressedTexImage2DProc = void(OPENGLUTILS_GL_API*)(GLenum, GLint, GLenum, GLsizei, GLsizei,
                                                           GLint, GLsizei, const void*);

CompressedTexImage2DProc CompressedEntry() {
#ifdef _WIN32
  PROC Proc = wglGetProcAddress("glCompressedTexImage2D");
  const intptr_t Value = reinterpret_cast<intptr_t>(Proc);
  if (!Proc || Value == 1 || Value == 2 || Value == 3 || Value == -1) return nullptr;
  return reinterpret_cast<CompressedTexImage2DProc>(reinterpret_cast<void (*)()>(Proc));
#else
  return reinterpret_cast<CompressedTexImage2DProc>(&glCompressedTexImage2D);
#endif
}

bool HasFormat(const Context& C, StoredFormat Format, bool Srgb) {
  switch (Format) {
    case StoredFormat::Bc1:
    case StoredFormat::Bc1Alpha:
    case StoredFormat::Bc2:
    case StoredFormat::Bc3:
      if (!C.Has("GL_EXT_texture_compression_s3tc")) return false;
      return !Srgb || C.Has("GL_EXT_texture_sRGB") || C.Has("GL_EXT_texture_compression_s3tc_srgb");
    case StoredFormat::Bc4:
    case StoredFormat::Bc4Signed:
    case StoredFormat::Bc5:
    case StoredFormat::Bc5Signed:
      return (C.Desktop() && C.Version() >= 30) || C.Has("GL_ARB_texture_compression_rgtc") ||
             C.Has("GL_EXT_texture_compression_rgtc");
    case StoredFormat::Bc6hUnsigned:
    case StoredFormat::Bc6hSigned:
    case StoredFormat::Bc7:
      return (C.Desktop() && C.Version() >= 42) || C.Has("GL_ARB_texture_compression_bptc") ||
             C.Has("GL_EXT_texture_compression_bptc");
    default: return false;
  }
}

bool Turnable(StoredFormat Format) {
  switch (Format) {
    case StoredFormat::Bc1:
    case StoredFormat::Bc1Alpha:
    case StoredFormat::Bc2:
    case StoredFormat::Bc3:
    case StoredFormat::Bc4:
    case StoredFormat::Bc4Signed:
    case StoredFormat::Bc5:
    case StoredFormat::Bc5Signed: return true;
    default: return false;
  }
}

bool NeedsTurn(const StoredTexture& T, const TextureOptions& Options) {
  // GL's cube map faces take their first row at the top, as DDS and KTX store them: turned only
  // for the bottom row there.
  if (T.Faces == 6) return Options.FlipVertically;
  return T.BottomRowFirst == Options.FlipVertically;
}

// The same blocks' internal format in the other colour encoding (S3TC and BPTC have both), 0
// where the format has one alone.
unsigned OtherEncoding(unsigned Internal) {
  static const unsigned Pairs[][2] = {
      {0x83F0, 0x8C4C}, {0x83F1, 0x8C4D}, {0x83F2, 0x8C4E}, {0x83F3, 0x8C4F}, {0x8E8C, 0x8E8D}};
  for (const auto& Pair : Pairs) {
    if (Pair[0] == Internal) return Pair[1];
    if (Pair[1] == Internal) return Pair[0];
  }
  return 0;
}

// The internal format T's blocks go up as, Srgb or linear.
unsigned InternalFor(const StoredTexture& T, bool Srgb) {
  return Srgb == T.Srgb ? T.GLInternalFormat : OtherEncoding(T.GLInternalFormat);
}

// The four rows of one 3-bit-index channel (BC3 alpha, BC4, BC5) in the other order.
void TurnChannel(unsigned char* Block) {
  uint64_t Bits = 0;
  for (int I = 0; I < 6; ++I) Bits |= uint64_t(Block[2 + I]) << (8 * I);
  uint64_t Out = 0;
  for (int Row = 0; Row < 4; ++Row) Out |= ((Bits >> (12 * Row)) & 0xFFF) << (12 * (3 - Row));
  for (int I = 0; I < 6; ++I) Block[2 + I] = static_cast<unsigned char>(Out >> (8 * I));
}

void TurnColours(unsigned char* Block) {
  std::swap(Block[4], Block[7]);
  std::swap(Block[5], Block[6]);
}

// One block's rows in the other order.
void TurnBlock(StoredFormat Format, unsigned char* Block) {
  switch (Format) {
    case StoredFormat::Bc1:
    case StoredFormat::Bc1Alpha: TurnColours(Block); break;
    case StoredFormat::Bc2:
      std::swap(Block[0], Block[6]);
      std::swap(Block[1], Block[7]);
      std::swap(Block[2], Block[4]);
      std::swap(Block[3], Block[5]);
      TurnColours(Block + 8);
      break;
    case StoredFormat::Bc3:
      TurnChannel(Block);
      TurnColours(Block + 8);
      break;
    case StoredFormat::Bc4:
    case StoredFormat::Bc4Signed: TurnChannel(Block); break;
    default:  // BC5
      TurnChannel(Block);
      TurnChannel(Block + 8);
      break;
  }
}

// The surface with its block rows and each block's rows turned over.
std::vector<unsigned char> Turned(const StoredTexture& T, const StoredSurface& S) {
  const size_t Rows = size_t(S.Height + 3) / 4;
  std::vector<unsigned char> Out(S.Bytes.size());
  for (size_t Row = 0; Row < Rows; ++Row) {
    unsigned char* To = Out.data() + (Rows - 1 - Row) * S.RowBytes;
    std::memcpy(To, S.Bytes.data() + Row * S.RowBytes, S.RowBytes);
    for (size_t At = 0; At + size_t(T.BlockBytes) <= S.RowBytes; At += size_t(T.BlockBytes))
      TurnBlock(T.Format, To + At);
  }
  return Out;
}

bool NeedsTurn(const StoredTexture& T, const TextureOptions& Options);

// A level of one row reads the same either way up: it goes as stored (turning its blocks
// would bring their unused rows into it).
bool TurnsOver(const StoredSurface& S) { return S.Height > 1; }

// The file's levels, or level 0 alone without mipmaps; turned over, only the leading levels
// whose heights are multiples of 4 or 1 (a block of another level holds rows beyond the
// picture, which a turn would bring into it): the chain then ends there, complete through
// GL_TEXTURE_MAX_LEVEL.
int LevelsToUpload(const StoredTexture& T, const TextureOptions& Options) {
  const int Levels = Options.Mipmaps ? T.Levels : 1;
  if (!NeedsTurn(T, Options)) return Levels;
  int Exact = 0;
  while (Exact < Levels && (T.Surface(Exact).Height % 4 == 0 || !TurnsOver(T.Surface(Exact))))
    ++Exact;
  return Exact;
}

bool IsPowerOfTwo(int N) { return N > 0 && (N & (N - 1)) == 0; }

}  // namespace

TextureOptions ColourFor(const Context& Current, const StoredTexture& T,
                         const TextureOptions& Options) {
  TextureOptions Chosen = Options;
  if (Options.Srgb || T.Format == StoredFormat::Bc6hUnsigned ||
      T.Format == StoredFormat::Bc6hSigned)
    return Chosen;
  switch (Options.Stored) {
    case StoredColour::Linear: break;
    case StoredColour::Srgb: Chosen.Srgb = true; break;
    case StoredColour::FromFile: Chosen.Srgb = T.Srgb && Current.Srgb(); break;
  }
  return Chosen;
}

bool CanUploadStored(const Context& Current, const StoredTexture& T,
                     const TextureOptions& Options) {
  if (!T.Compressed || T.Levels < 1) return false;
  if (Current.Kind == Profile::None || !CompressedEntry()) return false;
  if (InternalFor(T, Options.Srgb) == 0 || !HasFormat(Current, T.Format, Options.Srgb))
    return false;
  if (Options.Channels != 0 || Options.PremultiplyAlpha) return false;
  if (Options.MaxSize > 0 && (T.Width > Options.MaxSize || T.Height > Options.MaxSize))
    return false;
  if (T.Width > Current.MaxTextureSize || T.Height > Current.MaxTextureSize) return false;
  const bool PowerOfTwo = Options.PowerOfTwo || !Current.NonPowerOfTwo();
  if (PowerOfTwo && (!IsPowerOfTwo(T.Width) || !IsPowerOfTwo(T.Height))) return false;
  // Mipmaps from the file: the GL cannot build compressed levels of its own. A 2D texture of
  // one level is decoded so that they can be built; a cube map keeps its faces and its one level.
  if (Options.Mipmaps && T.Levels == 1 && T.Faces == 1 && (T.Width > 1 || T.Height > 1))
    return false;
  // Without GL_TEXTURE_MAX_LEVEL (OpenGL 1.1) only a whole chain makes the texture complete.
  int Whole = 1;
  for (int Side = T.Width > T.Height ? T.Width : T.Height; Side > 1; Side >>= 1) ++Whole;
  if (Options.Mipmaps && !Current.AtLeast(12, 30) && T.Levels < Whole) return false;
  if (NeedsTurn(T, Options)) {
    if (!Turnable(T.Format) || LevelsToUpload(T, Options) < 1) return false;
    if (!Current.AtLeast(12, 30) && LevelsToUpload(T, Options) < (Options.Mipmaps ? Whole : 1))
      return false;
  }
  return true;
}

TextureResult UploadStored(const Context& Current, const StoredTexture& T,
                           const TextureOptions& Options) {
  TextureResult Result;
  Result.SourceWidth = T.Width;
  Result.SourceHeight = T.Height;
  const CompressedTexImage2DProc Compressed = CompressedEntry();
  const bool Cube = T.Faces == 6;
  const GLenum Target = Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  const int Levels = LevelsToUpload(T, Options);
  const bool Turn = NeedsTurn(T, Options);
  const unsigned Internal = InternalFor(T, Options.Srgb);

  PixelStoreGuard PixelStore(Current);
  ErrorScope Errors(Current);
  GLint Previous = 0;
  glGetIntegerv(Cube ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &Previous);
  // Cube maps clamp to their edges: their faces meet there.
  const GLuint Name =
      NewTexture(Current, Target, Options, Options.Mipmaps, Cube ? GL_CLAMP_TO_EDGE : Options.WrapS,
                 Cube ? GL_CLAMP_TO_EDGE : Options.WrapT, Cube, GL_CLAMP_TO_EDGE);
  // The levels the file holds, the last of them the chain's end.
  if (Current.AtLeast(12, 30)) glTexParameteri(Target, GL_TEXTURE_MAX_LEVEL, Levels - 1);
  for (int Level = 0; Level < Levels; ++Level)
    for (int Face = 0; Face < T.Faces; ++Face) {
      const StoredSurface& S = T.Surface(Level, Face);
      const bool TurnThis = Turn && TurnsOver(S);
      const std::vector<unsigned char> Flipped =
          TurnThis ? Turned(T, S) : std::vector<unsigned char>();
      const unsigned char* Data = TurnThis ? Flipped.data() : S.Bytes.data();
      Compressed(Cube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + Face) : GLenum(GL_TEXTURE_2D),
                 Level, Internal, S.Width, S.Height, 0, GLsizei(S.Bytes.size()), Data);
    }
  KeepMinFilter(Target, Options, Options.Mipmaps);
  const GLenum Error = Errors.TakeOwnErrors();
  glBindTexture(Target, static_cast<GLuint>(Previous));
  if (Error != GL_NO_ERROR) {
    glDeleteTextures(1, &Name);
    return WithError(
        Result, Status::GLFailed,
        "LoadTexture: OpenGL refused the compressed levels (error " + Hex(Error) + ")");
  }
  const int Channels = T.Format == StoredFormat::Bc4 || T.Format == StoredFormat::Bc4Signed   ? 1
                       : T.Format == StoredFormat::Bc5 || T.Format == StoredFormat::Bc5Signed ? 2
                       : T.Format == StoredFormat::Bc1 || T.Format == StoredFormat::Bc6hUnsigned ||
                               T.Format == StoredFormat::Bc6hSigned
                           ? 3
                           : 4;
  return WithTexture(Result, Name, Target, T.Width, T.Height, Channels, Internal);
}

}  // namespace OpenGLutils::Gl
