// glu_failure_test.cpp - when GLU (or OpenGL underneath it) cannot build the levels: the load
// gives false without a message, the caller's variable keeps its value, the texture made for it
// is gone and texdump exits 1. GLU fails on demand through glu_on_demand.cpp, linked ahead of it.
#include "Platform.h"

#include <cstdlib>
#include <string>

#include "OpenGLutils.h"
#include "ReaderTestSupport.h"

extern "C" GLuint GluOnDemandTexture;

namespace {

class GluFailureTest : public GLTextureTest {
 protected:
  void TearDown() override { unsetenv("ENVMAP_GLU_FAIL"); }
};

Bytes TgaOf(int W, int H, int Depth) {
  TgaFields F;
  F.Width = uint16_t(W);
  F.Height = uint16_t(H);
  F.Depth = uint8_t(Depth);
  return TgaFile(F, TgaPixels(NoisePicture(W, H, Depth / 8, 7)));
}

Bytes BmpOf(int W, int H) {
  BmpFields F;
  F.Width = W;
  F.Height = H;
  return BmpFile(F, {}, BmpBlock(NoisePicture(W, H, 3, 9), 0));
}

// The kinds decoded into pixel buffers of their own: a grey TGA, an 8-bit palette BMP.
Bytes GreyTgaOf(int W, int H) {
  TgaFields F;
  F.ImageType = 3;
  F.Width = uint16_t(W);
  F.Height = uint16_t(H);
  F.Depth = 8;
  return TgaFile(F, NoisePicture(W, H, 1, 5).Pixels);
}

Bytes PaletteBmpOf(int W, int H) {
  BmpFields F;
  F.Width = W;
  F.Height = H;
  F.BitCount = 8;
  return BmpFile(F, BmpPalette(NoiseColours(256, 3, 3)), BmpRows(NoisePicture(W, H, 1, 4), 8));
}

Bytes JpegOf(const TempDir& Dir, int W, int H) {
  WritePnm(Dir.Path("in.ppm"), MakeTestPicture(W, H, 3));
  EXPECT_EQ(RunCommand(std::string(CJPEG_PROGRAM) + " -outfile " + ShellQuote(Dir.Path("in.jpg")) +
                       " " + ShellQuote(Dir.Path("in.ppm"))),
            0);
  return ReadBytes(Dir.Path("in.jpg"));
}

TEST_F(GluFailureTest, EveryReaderGivesFalseWithoutAMessageAndLeavesNoTexture) {
  TempDir Dir;
  const struct {
    const char* Fail;  // ENVMAP_GLU_FAIL
    std::string Name;
    Bytes File;
  } Cases[] = {
      // Shapes that GLU builds (powers of two both ways get the module's own build, and so do
      // the shapes GLU would read past the rows of, such as 4 x 6 and 8 x 6).
      {"build", "5x6.bmp", BmpOf(5, 6)},
      {"build", "5x3.tga", TgaOf(5, 3, 24)},
      {"build", "6x6-32.tga", TgaOf(6, 6, 32)},
      {"build", "9x7.jpg", JpegOf(Dir, 9, 7)},
      {"scale", "5x4.tga", TgaOf(5, 4, 24)},  // level 0 by gluScaleImage
      {"scale", "3x8.bmp", BmpOf(3, 8)},
      {"level", "6x7.tga", TgaOf(6, 7, 32)},
      {"level", "7x5.bmp", BmpOf(7, 5)},
      {"level", "9x7.jpg", JpegOf(Dir, 9, 7)},
      {"build", "5x3-grey.tga", GreyTgaOf(5, 3)},
      {"build", "5x6-palette.bmp", PaletteBmpOf(5, 6)},
      {"level", "7x5-palette.bmp", PaletteBmpOf(7, 5)},
      {"build", "6x5.png", PngFile(NoisePicture(6, 5, 3, 65))},
      {"scale", "5x4-rgba.png", PngFile(NoisePicture(5, 4, 4, 54))},
      {"level", "6x7.png", PngFile(NoisePicture(6, 7, 3, 86))},
  };
  MessageBoxRecorder Boxes;
  GLuint Host = 0;  // what the host had bound
  glGenTextures(1, &Host);
  for (const auto& C : Cases) {
    for (bool FromFile : {false, true}) {
      SCOPED_TRACE(std::string(C.Fail) + " " + C.Name +
                   (FromFile ? " from a file" : " from memory"));
      glBindTexture(GL_TEXTURE_2D, Host);
      setenv("ENVMAP_GLU_FAIL", C.Fail, 1);
      GluOnDemandTexture = 0;
      GLuint Texture = UntouchedName;
      bool Loaded = false;
      if (FromFile) {
        WriteBytes(Dir.Path(C.Name), C.File);
        Loaded =
            LoadTextureImage(Dir.Path(C.Name), Texture, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, false);
      } else {
        Loaded = LoadTextureImageFromMemory(C.File.data(), C.File.size(), C.Name, Texture,
                                            GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR);
      }
      EXPECT_FALSE(Loaded);
      EXPECT_EQ(Texture, UntouchedName) << "the caller's variable was written";
      EXPECT_TRUE(Boxes.Boxes().empty()) << Boxes.Boxes().front().Text;
      if (std::string(C.Fail) != "scale") {
        ASSERT_NE(GluOnDemandTexture, 0u) << "GLU on demand was not called";
        EXPECT_FALSE(glIsTexture(GluOnDemandTexture)) << "the failed texture is still there";
      }
      EXPECT_EQ(BoundTexture2D(), Host) << "the host's binding is not back";
      // The same load with GLU working.
      unsetenv("ENVMAP_GLU_FAIL");
      EXPECT_TRUE(LoadTextureImageFromMemory(C.File.data(), C.File.size(), C.Name, Texture,
                                             GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR));
      EXPECT_NE(Texture, UntouchedName);
      glDeleteTextures(1, &Texture);
    }
  }
  glDeleteTextures(1, &Host);
  // UploadTexture itself: 0, with the new texture deleted.
  setenv("ENVMAP_GLU_FAIL", "build", 1);
  uint8_t Pixels[5 * 6 * 4] = {};
  EXPECT_EQ(UploadTexture(5, 6, GL_RGBA, Pixels, GL_LINEAR, GL_LINEAR), 0u);
  EXPECT_FALSE(glIsTexture(GluOnDemandTexture));
  // An empty image is still a texture without image: GLU refuses it whatever.
  EXPECT_NE(UploadTexture(0, 4, GL_RGBA, Pixels, GL_LINEAR, GL_LINEAR), 0u);
}

TEST_F(GluFailureTest, TexdumpExitsOneWhenGluFails) {
  TempDir Dir;
  WriteBytes(Dir.Path("a.tga"), TgaOf(5, 3, 24));
  const char* Preload = std::getenv("LD_PRELOAD");
  const std::string Command = "LD_PRELOAD=" +
                              ShellQuote(std::string(GLU_ON_DEMAND_LIBRARY) +
                                         (Preload && *Preload ? std::string(":") + Preload : "")) +
                              " " + TEXDUMP_PROGRAM + " " + ShellQuote(Dir.Path("a.tga")) + " >" +
                              ShellQuote(Dir.Path("out.txt")) + " 2>&1";
  setenv("ENVMAP_GLU_FAIL", "build", 1);
  EXPECT_EQ(RunCommand(Command), 1);
  const std::vector<uint8_t> Out = ReadBytes(Dir.Path("out.txt"));
  const std::string Text(Out.begin(), Out.end());
  // No "texture N ..." line; texdump's own line for a load that failed without a box.
  EXPECT_NE(Text.compare(0, 8, "texture "), 0) << Text;
  EXPECT_EQ(Text.find("\ntexture "), std::string::npos) << Text;
  EXPECT_NE(Text.find("texdump: no texture made from " + Dir.Path("a.tga") + "\n"),
            std::string::npos)
      << Text;
  unsetenv("ENVMAP_GLU_FAIL");
  EXPECT_EQ(RunCommand(Command), 0);
}

}  // namespace
