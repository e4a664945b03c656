// cube_map.cpp - LoadCubeMap from six pictures: the faces checked, then each one's rows through
// the same steps as UploadImage's 2D texture (format, size, level 0, the levels below) into its
// face of one GL_TEXTURE_CUBE_MAP; and the cutting of a cross or a strip into its faces.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "CubeMap.h"
#include "GLContext.h"
#include "GLEnums.h"
#include "OpenGLutils/Texture.h"
#include "PixelConversions.h"
#include "TextureUpload.h"

namespace OpenGLutils {

namespace {

using Detail::PictureRows;
using Detail::PremultiplyBy;
using Gl::Context;
using Gl::Profile;
using Gl::WithError;

// Indexed like the face arrays; the order matches GL's consecutive face targets, which
// UploadCubeRows reaches by adding the index to GL_TEXTURE_CUBE_MAP_POSITIVE_X.
const char* const FaceNames[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};

std::string SizeText(const Image& Picture) {
  return std::to_string(Picture.Width) + " x " + std::to_string(Picture.Height);
}

// A cube map's faces meet at their edges: the default GL_REPEAT would filter each edge with the
// opposite one of the same face.
unsigned CubeWrap(unsigned Wrap) { return Wrap == GL_REPEAT ? GL_CLAMP_TO_EDGE : Wrap; }

}  // namespace

namespace Gl {

// Shapes are compared by cross-multiplying in 64 bits, so nothing is rounded and int sides cannot
// overflow: 400 x 300 gives 1200 == 1200, a horizontal cross, while 401 x 300 gives 1203 against
// 1200 and matches nothing. An exact match also means that CutCubeFaces divides the width by 4 or
// 3 without remainder. Zero sides are turned away first, as 0 x 0 would pass the first test.
CubeLayout CubeLayoutFor(int Width, int Height) {
  if (Width <= 0 || Height <= 0) return CubeLayout::None;
  const int64_t W = Width, H = Height;
  if (W * 3 == H * 4) return CubeLayout::HorizontalCross;
  if (W * 4 == H * 3) return CubeLayout::VerticalCross;
  if (W == H * 6) return CubeLayout::HorizontalStrip;
  if (H == W * 6) return CubeLayout::VerticalStrip;
  return CubeLayout::None;
}

// Copies each cell into a packed face whose first row is the cell's top, whichever row order the
// picture is stored in. Pixels must hold Height packed rows, so the caller checks the picture
// first. On failure Message is set and Faces is left as it was.
Status CutCubeFaces(const Image& Picture, std::array<Image, 6>& Faces, std::string& Message) {
  struct Cell {
    int Column, Row;
  };
  // Cells in face order +X, -X, +Y, -Y, +Z, -Z; rows counted from the top of the picture.
  static const Cell HorizontalCross[6] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
  static const Cell VerticalCross[6] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {1, 3}};
  static const Cell HorizontalStrip[6] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  static const Cell VerticalStrip[6] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};
  // The offsets below count one byte a sample; wider samples would be cut at the wrong places.
  if (Picture.Type != PixelType::UnsignedByte) {
    Message = "LoadCubeMap: only 8-bit samples are uploaded";
    return Status::Unsupported;
  }
  const CubeLayout Layout = CubeLayoutFor(Picture.Width, Picture.Height);
  const Cell* Cells = nullptr;
  int Side = 0;
  switch (Layout) {
    case CubeLayout::HorizontalCross: Cells = HorizontalCross, Side = Picture.Width / 4; break;
    case CubeLayout::VerticalCross: Cells = VerticalCross, Side = Picture.Width / 3; break;
    case CubeLayout::HorizontalStrip: Cells = HorizontalStrip, Side = Picture.Height; break;
    case CubeLayout::VerticalStrip: Cells = VerticalStrip, Side = Picture.Width; break;
    case CubeLayout::None:
      Message = "LoadCubeMap: a " + SizeText(Picture) +
                " picture is neither a cross (4:3, 3:4) nor a strip (6:1, 1:6) of six faces";
      return Status::Unsupported;
  }
  const size_t Channels = size_t(Picture.Channels);
  const size_t PictureRow = size_t(Picture.Width) * Channels, FaceRow = size_t(Side) * Channels;
  for (int F = 0; F < 6; ++F) {
    Image& Face = Faces[size_t(F)];
    Face = Image();
    Face.Width = Face.Height = Side;
    Face.Channels = Picture.Channels;
    Face.Type = Picture.Type;
    Face.Pixels.resize(FaceRow * size_t(Side));
    // In a vertical cross -Z hangs below -Y, so folding the cross leaves it upside down and
    // mirrored against GL's orientation of that face. Reversing both rows and columns turns it by
    // 180 degrees.
    const bool HalfTurn = Layout == CubeLayout::VerticalCross && F == 5;
    for (int Y = 0; Y < Side; ++Y) {
      // For a 300 x 400 vertical cross (Side 100), row 0 of -Z comes from 3 x 100 + 99 = 399, the
      // picture's lowest row; stored bottom row first, that is row 400 - 1 - 399 = 0.
      const int Row = Cells[F].Row * Side + (HalfTurn ? Side - 1 - Y : Y);  // from the top
      const int Stored = Picture.BottomRowFirst ? Picture.Height - 1 - Row : Row;
      const uint8_t* In =
          Picture.Pixels.data() + size_t(Stored) * PictureRow + size_t(Cells[F].Column) * FaceRow;
      uint8_t* Out = Face.Pixels.data() + size_t(Y) * FaceRow;
      if (!HalfTurn) {
        std::memcpy(Out, In, FaceRow);
        continue;
      }
      // Reversed texel by texel, not byte by byte, so that the channels keep their order.
      for (int X = 0; X < Side; ++X)
        std::memcpy(Out + size_t(X) * Channels, In + size_t(Side - 1 - X) * Channels, Channels);
    }
  }
  return Status::Ok;
}

}  // namespace Gl

namespace Detail {

// The side comes from face +X alone, so callers pass square faces of one size. The rows are
// borrowed and must stay alive until the return.
TextureResult UploadCubeRows(const std::array<PictureRows, 6>& Faces, const TextureOptions& Options,
                             PremultiplyBy Alpha, TextureResult Result) {
  // Grey and colour faces together make a colour cube, faces with and without alpha one with
  // alpha: no face loses what it has.
  bool Colour = false, HasAlpha = false;
  for (const PictureRows& Face : Faces) {
    Colour = Colour || !Core::IsGrey(Face.Order);
    HasAlpha = HasAlpha || Core::HasAlpha(Face.Order);
  }
  // Channels asked for win; otherwise five grey faces and one RGBA face give 3 + 1 = 4, six plain
  // grey ones 1.
  const int Channels = Options.Channels ? Options.Channels : (Colour ? 3 : 1) + (HasAlpha ? 1 : 0);

  const Context Current = Gl::ProbeContext();
  if (Current.Kind == Profile::None)
    return WithError(Result, Status::GLFailed, "LoadCubeMap: no OpenGL context is current");
  if (!Current.CubeMaps())
    return WithError(Result, Status::Unsupported,
                     "LoadCubeMap: the context has no cube map textures");
  if (Options.Srgb && !Current.Srgb())
    return WithError(Result, Status::Unsupported, "LoadCubeMap: the context has no sRGB textures");

  const Gl::TexelFormat Texels = Gl::FormatFor(Current, Channels, Options.Srgb);
  const unsigned WrapS = CubeWrap(Options.WrapS), WrapT = CubeWrap(Options.WrapT),
                 WrapR = CubeWrap(Options.WrapR);
  // Sizes as for 2D textures: GLES 2.0's other sizes (without mipmaps and clamped alone) become
  // powers of two there.
  const bool PowerOfTwo = Options.PowerOfTwo || !Current.NonPowerOfTwo();
  // The smaller limit wins, and a MaxSize of 0 sets none: 1024-texel faces with a MaxSize of 512
  // go up as 512.
  int Limit = std::max(1, int(Current.MaxCubeMapTextureSize));
  if (Options.MaxSize > 0) Limit = std::min(Limit, Options.MaxSize);
  // ChooseSize works on two sides; the second is dropped because a square stays a square.
  int Side = Faces[0].Width, Unused = Faces[0].Height;
  Gl::ChooseSize(PowerOfTwo, Limit, Side, Unused);
  const bool OwnLevels = Gl::BuildsOwnLevels(Current, Texels, Options.Mipmaps);
  const bool TexelsHaveAlpha = Texels.Channels == 2 || Texels.Channels == 4;

  Gl::PixelStoreGuard PixelStore(Current);
  Gl::ErrorScope Errors(Current);
  GLint Previous = 0;
  // NewTexture replaces the host's cube map binding, so it is kept here and put back on success
  // and failure alike.
  glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &Previous);
  const GLuint Name = Gl::NewTexture(Current, GL_TEXTURE_CUBE_MAP, Options, Options.Mipmaps, WrapS,
                                     WrapT, true, WrapR);
  Gl::SetSwizzle(GL_TEXTURE_CUBE_MAP, Texels);
  if (Current.SeamlessPerTexture())
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_SEAMLESS, GL_TRUE);
  bool Prepared = true, Built = true;
  // Stops at the first face that fails. Which flag fell tells the two out-of-memory messages apart
  // below.
  for (int F = 0; F < 6 && Prepared && Built; ++F) {
    const PictureRows& Face = Faces[size_t(F)];
    // GL's faces have their top row at t = 0: rows given top first go up as they are.
    const bool ReverseRows = Face.BottomRowFirst != Options.FlipVertically;
    // An RGBA face uploaded as RGB is still multiplied by its alpha under Picture, but not under
    // Texels, where no alpha is left in the upload.
    const bool Premultiply =
        Options.PremultiplyAlpha &&
        (Alpha == PremultiplyBy::Picture ? Core::HasAlpha(Face.Order) : TexelsHaveAlpha);
    Gl::LevelRows Level;
    // Level may point into Storage, which therefore has to outlive UploadLevels.
    std::unique_ptr<uint8_t[]> Storage;
    Prepared = Gl::PrepareLevel(Current, Face, Channels, Texels, Premultiply, ReverseRows, Side,
                                Side, OwnLevels, Storage, Level);
    if (Prepared)
      Built = Gl::UploadLevels(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + F), Texels, Side, Side,
                               Level, OwnLevels, Options.Srgb);
  }
  // Waits for all six faces: glGenerateMipmap refuses a cube map whose level 0 faces are not all
  // defined alike.
  if (Prepared && Built && Options.Mipmaps && !OwnLevels)
    Current.GenerateMipmap(GL_TEXTURE_CUBE_MAP);
  // Must come before the old binding returns, as it acts on the texture bound to the target.
  Gl::KeepMinFilter(GL_TEXTURE_CUBE_MAP, Options, Options.Mipmaps);
  const GLenum Error = Errors.TakeOwnErrors();
  glBindTexture(GL_TEXTURE_CUBE_MAP, static_cast<GLuint>(Previous));
  if (Error != GL_NO_ERROR || !Prepared || !Built) {
    glDeleteTextures(1, &Name);
    if (Error != GL_NO_ERROR)
      return WithError(Result, Status::GLFailed,
                       "LoadCubeMap: OpenGL refused the cube map (error " + Gl::Hex(Error) + ")");
    return WithError(
        Result, Status::OutOfMemory,
        Prepared ? "LoadCubeMap: out of memory for the levels" : "LoadCubeMap: out of memory");
  }
  // Reports the channels asked for, which can be fewer than the uploaded ones, as when sRGB grey
  // goes up as RGB.
  return Gl::WithTexture(Result, Name, GL_TEXTURE_CUBE_MAP, Side, Side, Channels,
                         unsigned(Texels.Internal));
}

}  // namespace Detail

// All six faces are checked before any GL call, so a bad one leaves the context untouched.
TextureResult LoadCubeMap(const std::array<Image, 6>& Faces, const TextureOptions& Options) {
  TextureResult Result;
  Result.SourceWidth = Faces[0].Width;
  Result.SourceHeight = Faces[0].Height;
  std::array<PictureRows, 6> Rows;
  for (int F = 0; F < 6; ++F) {
    const Image& Face = Faces[size_t(F)];
    const std::string Caller = std::string("LoadCubeMap: face ") + FaceNames[F];
    std::string Message;
    const Status Checked = Gl::CheckPicture(Face, Options, Caller.c_str(), Message);
    if (Checked != Status::Ok) return WithError(Result, Checked, Message);
    if (Face.Width != Face.Height)
      return WithError(Result, Status::Unsupported,
                       Caller + " is " + SizeText(Face) + ": cube map faces are square");
    // Widths suffice, since each face has just been found square.
    if (Face.Width != Faces[0].Width)
      return WithError(Result, Status::Unsupported,
                       Caller + " is " + SizeText(Face) + ", face +X " + SizeText(Faces[0]) +
                           ": cube map faces are all of one size");
    Rows[size_t(F)] = Gl::RowsOf(Face);
  }
  return Detail::UploadCubeRows(Rows, Options, Detail::PremultiplyBy::Texels, Result);
}

// The picture is checked before cutting, because CutCubeFaces trusts its sizes when it reads the
// pixels. The cut faces live here until the six-picture overload has uploaded them.
TextureResult LoadCubeMap(const Image& Picture, const TextureOptions& Options) {
  TextureResult Result;
  Result.SourceWidth = Picture.Width;
  Result.SourceHeight = Picture.Height;
  std::string Message;
  const Status Checked = Gl::CheckPicture(Picture, Options, "LoadCubeMap", Message);
  if (Checked != Status::Ok) return WithError(Result, Checked, Message);
  std::array<Image, 6> Faces;
  const Status Cut = Gl::CutCubeFaces(Picture, Faces, Message);
  if (Cut != Status::Ok) return WithError(Result, Cut, Message);
  return LoadCubeMap(Faces, Options);
}

}  // namespace OpenGLutils
