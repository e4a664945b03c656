// CubeMap.h - one picture that holds a cube map's six faces (a cross or a strip), cut into the
// faces LoadCubeMap uploads; the upload of six faces' rows wherever they are (pictures, or a
// stored texture's faces). Internal to the module.
#pragma once

#include <array>
#include <string>

#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"
#include "PictureUpload.h"

namespace OpenGLutils::Gl {

enum class CubeLayout {
  None,
  HorizontalCross,
  VerticalCross,
  HorizontalStrip,
  VerticalStrip
};

// The layout a Width x Height picture is read as: 4:3 a horizontal cross, 3:4 a vertical cross,
// 6:1 and 1:6 strips; None for any other shape.
CubeLayout CubeLayoutFor(int Width, int Height);

// Picture's six faces in GL's order (+X, -X, +Y, -Y, +Z, -Z), each square, its rows top first,
// as docs/API.md draws the layouts: the vertical cross's -Z turned half a turn, so that it reads
// as the other faces do. Status::Ok, or Unsupported (with Message) for a shape that is no layout.
// Picture must hold Width x Height x Channels bytes of 8-bit samples.
Status CutCubeFaces(const Image& Picture, std::array<Image, 6>& Faces, std::string& Message);

}  // namespace OpenGLutils::Gl

namespace OpenGLutils::Detail {

// LoadCubeMap of six faces' rows, 8-bit samples, square and of one size (which the caller has
// checked, with their bytes): a face's rows go as they are where GL reads them so, else through
// one conversion; the cube has colour if any face has, alpha if any face has (or Options'
// Channels). Result keeps what the caller filled in (the source's size).
TextureResult UploadCubeRows(const std::array<PictureRows, 6>& Faces, const TextureOptions& Options,
                             PremultiplyBy Alpha, TextureResult Result);

}  // namespace OpenGLutils::Detail
