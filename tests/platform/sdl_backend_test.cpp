// sdl_backend_test.cpp - the Win32 calls over the real SDL backend with no display (SDL's
// offscreen driver, a real Mesa context): pixel formats as GL reports them, context currency,
// presenting, the refused display switch, a switch to the scripted backend, and notices on the
// standard error.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "WindowQueries.h"
#include "Platform.h"
#include "ScriptedBackend.h"
#include "SdlBackend.h"

namespace {

// Runs the Win32 window, pixel format, WGL and message calls over the real SDL backend and checks
// what GL and the message queue report back. The fixture sets the backend, then registers a class
// and makes a 640 x 480 popup, in that order, while Proc logs what arrives into these two vectors.
// They are shared by the whole file, so SetUp empties them. A test that draws goes from a
// descriptor to a chosen format to a context, which it must make current before GL answers. The
// tests outside the fixture use no window.
std::vector<UINT> Seen;
std::vector<LPARAM> Sizes;

LRESULT CALLBACK Proc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
  Seen.push_back(Message);
  if (Message == WM_SIZE) Sizes.push_back(lParam);
  // Zero from WM_CREATE lets creation go on; -1 would make CreateWindowExA return null.
  return Message == WM_CREATE ? 0 : DefWindowProcA(Window, Message, wParam, lParam);
}

// Depth and Stencil are narrowed to a BYTE, so they must lie in 0 to 255. Alpha bits stay 0, which
// the descriptor test expects to read back.
PIXELFORMATDESCRIPTOR Ask(int Depth, int Stencil) {
  PIXELFORMATDESCRIPTOR P = {};
  P.nSize = sizeof P;
  P.nVersion = 1;
  P.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  P.iPixelType = PFD_TYPE_RGBA;
  P.cColorBits = 16;
  P.cDepthBits = static_cast<BYTE>(Depth);
  P.cStencilBits = static_cast<BYTE>(Stencil);
  return P;
}

class SdlWindow : public ::testing::Test {
 protected:
  HWND Window = nullptr;
  HDC Dc = nullptr;

  void SetUp() override {
    SetPlatformBackend(&SdlPlatformBackend());
    // Must come before CreateWindowExA, which delivers the first messages before it returns.
    Seen.clear();
    Sizes.clear();
    WNDCLASSA Class = {};
    // CS_OWNDC gives the window one device context for its whole life, so Dc can be kept across
    // calls without a ReleaseDC.
    Class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    Class.lpfnWndProc = Proc;
    Class.lpszClassName = "SDL Test";
    ASSERT_NE(RegisterClassA(&Class), 0);
    Window = CreateWindowExA(0, "SDL Test", "sdl test", WS_POPUP, 0, 0, 640, 480, NULL, NULL,
                             GetModuleHandleA(NULL), NULL);
    ASSERT_NE(Window, nullptr) << "no SDL video with the offscreen driver";
    Dc = GetDC(Window);
  }
  void TearDown() override { SetPlatformBackend(nullptr); }

  // Returns a context that is not yet current. The checks are EXPECT because ASSERT needs a void
  // function, so after a failure it still runs on and may return null: callers test the result.
  HGLRC ContextFor(const PIXELFORMATDESCRIPTOR& P) {
    int Format = ChoosePixelFormat(Dc, &P);
    EXPECT_NE(Format, 0);
    EXPECT_TRUE(SetPixelFormat(Dc, Format, &P));
    HGLRC Rc = wglCreateContext(Dc);
    EXPECT_NE(Rc, nullptr);
    return Rc;
  }
};

// Both backends in one program, as a test that switches them has it: each keeps its own window
// records, and a switch releases what the former one held.
TEST_F(SdlWindow, SwitchingToAnotherBackendReleasesTheWindowsAndStartsAfresh) {
  ScriptedBackend Scripted;
  SetPlatformBackend(&Scripted);
  EXPECT_FALSE(IsWindow(Window));
  WNDCLASSA Class = {};
  Class.lpfnWndProc = Proc;
  Class.lpszClassName = "SDL Test";
  ASSERT_NE(RegisterClassA(&Class), 0) << "the class went with the former backend";
  HWND Scripted1 =
      CreateWindowExA(0, "SDL Test", "scripted", WS_POPUP, 0, 0, 32, 16, NULL, NULL, NULL, NULL);
  ASSERT_NE(Scripted1, nullptr);
  EXPECT_EQ(Scripted.Count("CreateWindowExA"), 1);
  // Scripted is a local of this test, so another backend has to take its place before it goes out
  // of scope.
  SetPlatformBackend(&SdlPlatformBackend());
  EXPECT_FALSE(IsWindow(Scripted1));
  Window = nullptr;
}

TEST_F(SdlWindow, CreateAndSizeArriveInsideCreateWindowEx) {
  // Guards the two indexed reads below; without it an empty log would be read out of bounds.
  ASSERT_GE(Seen.size(), 2u);
  EXPECT_EQ(Seen[0], UINT(WM_CREATE));
  EXPECT_EQ(Seen[1], UINT(WM_SIZE));
  ASSERT_FALSE(Sizes.empty());
  // The width is in the low word and the height in the high word: 640 is 0x280 and 480 is 0x1E0,
  // giving 0x01E00280.
  EXPECT_EQ(Sizes[0], MAKELPARAM(640, 480));
}

TEST_F(SdlWindow, TheDemosDescriptorGivesADoubleBufferedRgbaContextWithDepth) {
  PIXELFORMATDESCRIPTOR Want = Ask(16, 0);
  int Format = ChoosePixelFormat(Dc, &Want);
  ASSERT_NE(Format, 0);
  PIXELFORMATDESCRIPTOR Got = {};
  ASSERT_NE(DescribePixelFormat(Dc, Format, sizeof Got, &Got), 0);
  EXPECT_TRUE(Got.dwFlags & PFD_DOUBLEBUFFER);
  EXPECT_TRUE(Got.dwFlags & PFD_SUPPORT_OPENGL);
  EXPECT_EQ(Got.iPixelType, PFD_TYPE_RGBA);
  EXPECT_EQ(Got.cDepthBits, 16);
  EXPECT_EQ(Got.cAlphaBits, 0);
  EXPECT_EQ(Got.cStencilBits, 0);

  HGLRC Rc = ContextFor(Want);
  ASSERT_NE(Rc, nullptr);
  EXPECT_EQ(glGetString(GL_VERSION), nullptr) << "a new context is not current";
  ASSERT_TRUE(wglMakeCurrent(Dc, Rc));
  ASSERT_NE(glGetString(GL_VERSION), nullptr);
  // SDL's offscreen driver draws into EGL pbuffers, which have one buffer only; a window
  // system gives the double buffer asked for.
  const char* X = std::getenv("DISPLAY");
  if (X && *X) {
    GLboolean Double = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &Double);
    EXPECT_EQ(Double, GL_TRUE);
  }
  // The start values would fail the checks below, so a query that writes nothing is caught.
  GLint Depth = 0, Red = 0, Index = 1;
  glGetIntegerv(GL_DEPTH_BITS, &Depth);
  glGetIntegerv(GL_RED_BITS, &Red);
  glGetIntegerv(GL_INDEX_MODE, &Index);
  EXPECT_GE(Depth, 16);
  // Sixteen colour bits split 5-6-5 or 5-5-5 leave red at least five.
  EXPECT_GE(Red, 5);
  EXPECT_EQ(Index, 0) << "RGBA, not colour-index";

  // Draws into the back buffer and presents it.
  glViewport(0, 0, 640, 480);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char Pixel[4] = {};
  // Read before SwapBuffers, since the back buffer's contents are undefined after a swap.
  glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, Pixel);
  EXPECT_EQ(Pixel[0], 255);
  EXPECT_EQ(Pixel[1], 0);
  EXPECT_TRUE(SwapBuffers(Dc));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  EXPECT_TRUE(wglMakeCurrent(Dc, NULL));
  EXPECT_EQ(glGetString(GL_VERSION), nullptr) << "no context is current";
  EXPECT_TRUE(wglDeleteContext(Rc));
}

TEST_F(SdlWindow, AFormatWithStencilGivesAStencilBuffer) {
  PIXELFORMATDESCRIPTOR Want = Ask(24, 8);
  HGLRC Rc = ContextFor(Want);
  ASSERT_NE(Rc, nullptr);
  ASSERT_TRUE(wglMakeCurrent(Dc, Rc));
  GLint Stencil = 0, Depth = 0;
  glGetIntegerv(GL_STENCIL_BITS, &Stencil);
  glGetIntegerv(GL_DEPTH_BITS, &Depth);
  // At least, not exactly: GL may give deeper buffers than were asked for.
  EXPECT_GE(Stencil, 8);
  EXPECT_GE(Depth, 24);
  // The context is still current here; wglDeleteContext releases the calling thread's own current
  // context first.
  EXPECT_TRUE(wglDeleteContext(Rc));
}

TEST_F(SdlWindow, AShownWindowReachesIdleOnceItsPaintIsValidated) {
  ShowWindow(Window, SW_SHOW);
  UpdateWindow(Window);
  SetFocus(Window);
  MSG M;
  int Handled = 0;
  // WM_PAINT keeps coming back while any part of the window is invalid, so a paint that is never
  // validated would run to the limit of 1000. Peeking without removal keeps GetMessageA from
  // blocking on an empty queue.
  while (PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE) && Handled < 1000) {
    ASSERT_TRUE(GetMessageA(&M, NULL, 0, 0));
    TranslateMessage(&M);
    DispatchMessageA(&M);
    ++Handled;
  }
  EXPECT_LT(Handled, 1000) << "the queue never ran dry";
}

TEST_F(SdlWindow, ADisplayWithoutA640x480ModeRefusesQuietly) {
  HDC Screen = GetDC(NULL);
  int Width = GetDeviceCaps(Screen, HORZRES), Height = GetDeviceCaps(Screen, VERTRES);
  EXPECT_GE(GetDeviceCaps(Screen, BITSPIXEL), 16);
  EXPECT_EQ(GetDeviceCaps(Screen, PLANES), 1);
  // Asking for the mode already in force could succeed, so a refusal can't be tested there.
  if (Width == 640 && Height == 480) GTEST_SKIP() << "the display is 640 x 480 already";
  DEVMODEA Mode = {};
  Mode.dmSize = sizeof Mode;
  Mode.dmPelsWidth = 640;
  Mode.dmPelsHeight = 480;
  Mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  testing::internal::CaptureStderr();
  LONG Result = ChangeDisplaySettingsA(&Mode, CDS_FULLSCREEN);
  std::string Said = testing::internal::GetCapturedStderr();
  EXPECT_NE(Result, DISP_CHANGE_SUCCESSFUL) << "the offscreen display has one mode";
  EXPECT_EQ(Said, "");
  EXPECT_EQ(GetDeviceCaps(Screen, HORZRES), Width);
  // A null mode goes back to the default settings, which must succeed even though no switch took
  // place.
  EXPECT_EQ(ChangeDisplaySettingsA(NULL, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST(SdlNotice, WithoutADisplayANoticeIsOneLineOnStandardError) {
  SetPlatformBackend(nullptr);
  testing::internal::CaptureStderr();
  // The line is the caption, a colon and the text; with MB_OK the only answer is IDOK.
  EXPECT_EQ(MessageBoxA(NULL, "Can't activate GLRC.", "Error", MB_OK | MB_ICONERROR), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Can't activate GLRC.\n");
}

TEST(SdlHidden, HiddenContextForToolsIsCurrent) {
  SetPlatformBackend(nullptr);
  ASSERT_TRUE(CreateHiddenGLContext());
  EXPECT_NE(glGetString(GL_RENDERER), nullptr);
  DestroyHiddenGLContext();
}

// A tool's hidden context and the backend share SDL's video: the backend's stop must leave the
// context working (a test that ends the backend mid-run, a tool that shows a window and stops it).
TEST(SdlHidden, TheHiddenContextOutlivesTheBackendsStop) {
  SetPlatformBackend(nullptr);
  ASSERT_TRUE(CreateHiddenGLContext());
  SetPlatformBackend(&SdlPlatformBackend());
  // No window is made here, so the backend is started by hand to give ReleasePlatformCore
  // something to stop.
  ActivePlatformBackend().Startup();
  ReleasePlatformCore();
  SetPlatformBackend(nullptr);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char Pixel[4] = {};
  // A clear ignores the viewport and pixel (0, 0) exists at any surface size, so the hidden
  // surface's dimensions don't matter.
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, Pixel);
  EXPECT_EQ(Pixel[1], 255) << "the hidden context still draws";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  DestroyHiddenGLContext();
}

}  // namespace
