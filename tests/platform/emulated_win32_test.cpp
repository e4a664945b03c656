// emulated_win32_test.cpp - the emulated Win32's windows, queue, default handling, keys, pixel
// formats, contexts and display changes, over the scripted backend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WindowQueries.h"
#include "Platform.h"
#include "ScriptedBackend.h"

namespace {

// The first id of the private message range, so no system message has the same number. The answer
// depends on wParam, which lets a test tell a real reply from a default 0.
constexpr UINT WM_USER_ECHO = 0x0400;  // answers twice its wParam

// One entry for each call of the procedure. lParam is kept as a bare number: where it was a
// pointer, as for WM_CREATE, it must not be followed once the call is over.
struct Seen {
  UINT Message;
  WPARAM wParam;
  LPARAM lParam;
};

// What the test window's procedure saw, and how it behaves.
std::vector<Seen> Log;
// Consulted only for messages that TestProc does not answer itself. While false, a WM_PAINT stays
// unvalidated and a system key leads to no further messages.
bool PassToDefault = true;
// The answer to WM_CREATE: 0 lets the creation go on, -1 makes CreateWindowExA give up and return
// null.
LRESULT CreateResult = 0;
bool WindowExistedDuringCreate = false;
// A shallow copy, so its string pointers still refer to memory that this test does not hold. SetUp
// does not reset it, so read it only after a WM_CREATE in the same test.
CREATESTRUCTA CreateSeen;

// Logs before it acts, so a message sent from inside the default handling comes after the one that
// caused it: WM_PAINT, then WM_ERASEBKGND. The tests compare whole sequences and depend on this
// order.
LRESULT CALLBACK TestProc(HWND Window, UINT Message, WPARAM wParam, LPARAM lParam) {
  Log.push_back({Message, wParam, lParam});
  switch (Message) {
    case WM_CREATE:
      WindowExistedDuringCreate = IsWindow(Window);
      // For WM_CREATE lParam points to a structure that is only good during the call, so its
      // contents are copied out here.
      CreateSeen = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
      return CreateResult;
    case WM_USER_ECHO: return static_cast<LRESULT>(wParam * 2);
    default: return PassToDefault ? DefWindowProcA(Window, Message, wParam, lParam) : 0;
  }
}

// Puts the scripted backend under the emulated API for one test. The procedure's log and switches
// are globals, because a window procedure has no access to the fixture, so SetUp has to put them
// back before each test.
class PlatformCore : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so a Fail switch or display mode set in one
  // test does not reach the next.
  ScriptedBackend B;

  void SetUp() override {
    SetPlatformBackend(&B);
    Log.clear();
    PassToDefault = true;
    CreateResult = 0;
    WindowExistedDuringCreate = false;
  }
  // Runs while B still exists. Without it the platform would keep a pointer to a destroyed
  // backend.
  void TearDown() override { SetPlatformBackend(nullptr); }

  // Makes a window of the test class at 10, 20 and returns null when creation fails, which some
  // tests want. The default style has no WS_VISIBLE, so the window starts hidden and has no paint
  // request until ShowWindow.
  HWND MakeWindow(DWORD Style = WS_POPUP, int Width = 320, int Height = 200) {
    WNDCLASSA Class = {};
    Class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    Class.lpfnWndProc = TestProc;
    Class.lpszClassName = "Test Class";
    // A second registration of the same name answers 0 and would fail the check below, so only the
    // first call in a test registers.
    if (!ClassRegistered) {
      EXPECT_NE(RegisterClassA(&Class), 0);
      ClassRegistered = true;
    }
    // The address of Class serves only as a non-null creation parameter for WM_CREATE to show. It
    // points to a local and is dead once this function returns.
    return CreateWindowExA(0, "Test Class", "Test Window", Style, 10, 20, Width, Height, NULL, NULL,
                           GetModuleHandleA(NULL), &Class);
  }

  // Dispatches everything waiting; returns how many messages were handled.
  int DrainMessages() {
    MSG M;
    int N = 0;
    // Peeks without removing, so that a WM_QUIT or WM_PAINT ends the loop and stays for the test
    // to examine. A paint request that the procedure does not validate would otherwise come back
    // for ever.
    while (PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE) && M.message != WM_QUIT &&
           M.message != WM_PAINT) {
      // GetMessageA returns 0 only for WM_QUIT, which the loop condition has just ruled out.
      EXPECT_NE(GetMessageA(&M, NULL, 0, 0), 0);
      DispatchMessageA(&M);
      ++N;
    }
    return N;
  }

  std::vector<UINT> Messages() const {
    std::vector<UINT> Result;
    for (const Seen& S : Log) Result.push_back(S.Message);
    return Result;
  }

  bool ClassRegistered = false;
};

// --- Windows ---------------------------------------------------------------------------------
TEST_F(PlatformCore, CreateDeliversCreateInsideTheCallThenSizeAndMove) {
  HWND W = MakeWindow();
  ASSERT_NE(W, nullptr);
  // The procedure asked IsWindow during WM_CREATE, so the handle has to be valid before
  // CreateWindowExA returns it.
  EXPECT_TRUE(WindowExistedDuringCreate);
  ASSERT_GE(Log.size(), 3u);
  EXPECT_EQ(Log[0].Message, UINT(WM_CREATE));
  EXPECT_EQ(CreateSeen.cx, 320);
  EXPECT_EQ(CreateSeen.cy, 200);
  EXPECT_EQ(CreateSeen.x, 10);
  EXPECT_EQ(CreateSeen.y, 20);
  EXPECT_STREQ(CreateSeen.lpszName, "Test Window");
  EXPECT_NE(CreateSeen.lpCreateParams, nullptr);
  EXPECT_EQ(Log[1].Message, UINT(WM_SIZE));
  EXPECT_EQ(Log[1].wParam, WPARAM(SIZE_RESTORED));
  // The width is in the low word and the height in the high word: 200 x 65536 + 320 = 13107520.
  EXPECT_EQ(Log[1].lParam, MAKELPARAM(320, 200));
  EXPECT_EQ(Log[2].Message, UINT(WM_MOVE));
  EXPECT_EQ(Log.size(), 3u) << "a window created hidden gets nothing more";
}

TEST_F(PlatformCore, CreateThatAnswersMinusOneFailsAndDestroysTheWindow) {
  CreateResult = -1;
  EXPECT_EQ(MakeWindow(), nullptr);
  // The procedure gets WM_DESTROY to undo what it did in WM_CREATE, and neither WM_SIZE nor
  // WM_MOVE comes between.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
}

TEST_F(PlatformCore, ClassRegistrationRules) {
  WNDCLASSA Class = {};
  Class.lpfnWndProc = TestProc;
  Class.lpszClassName = "Some Class";
  EXPECT_NE(RegisterClassA(&Class), 0);
  Class.lpszClassName = "SOME CLASS";
  EXPECT_EQ(RegisterClassA(&Class), 0) << "class names compare without regard to case";
  // A name not used so far, so that the refusal below can only come from the null procedure.
  Class.lpszClassName = "Other";
  Class.lpfnWndProc = nullptr;
  EXPECT_EQ(RegisterClassA(&Class), 0);
  EXPECT_EQ(CreateWindowExA(0, "No Such Class", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL),
            nullptr);
  // "Other" was refused above and is still free, and the procedure is valid again, so only the
  // backend's failure is left to explain the 0.
  B.FailRegisterClass = true;
  Class.lpfnWndProc = TestProc;
  EXPECT_EQ(RegisterClassA(&Class), 0);
}

TEST_F(PlatformCore, WindowCreationFailsWhenTheNativeWindowCannotBeMade) {
  B.FailCreateWindow = true;
  EXPECT_EQ(MakeWindow(), nullptr);
  EXPECT_TRUE(Log.empty()) << "no WM_CREATE without a window";
}

TEST_F(PlatformCore, ShowingMakesAPaintRequestThatDefaultHandlingValidates) {
  HWND W = MakeWindow();
  Log.clear();
  // ShowWindow returns whether the window was visible before the call, not whether it worked,
  // hence false here and true at the end of the test.
  EXPECT_FALSE(ShowWindow(W, SW_SHOW));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SHOWWINDOW}));
  MSG M;
  ASSERT_TRUE(PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(M.message, UINT(WM_PAINT));
  EXPECT_EQ(M.hwnd, W);

  // A procedure that does not validate keeps getting the request...
  PassToDefault = false;
  // Retrieving a WM_PAINT does not use it up: the request stands until the window is validated, so
  // the peek after the dispatch finds it again.
  ASSERT_TRUE(GetMessageA(&M, NULL, 0, 0));
  DispatchMessageA(&M);
  ASSERT_TRUE(PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(M.message, UINT(WM_PAINT));

  // ...and the default handling validates it, asking the window to erase first.
  PassToDefault = true;
  Log.clear();
  ASSERT_TRUE(GetMessageA(&M, NULL, 0, 0));
  DispatchMessageA(&M);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_FALSE(PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(ShowWindow(W, SW_SHOW)) << "was visible";
}

TEST_F(PlatformCore, UpdateWindowPaintsAtOnceOnlyWhenARequestIsPending) {
  HWND W = MakeWindow();
  ShowWindow(W, SW_SHOW);
  Log.clear();
  // The message goes straight to the procedure with no GetMessageA or DispatchMessageA. The
  // default handling validates the window, which is why the second UpdateWindow has nothing to do.
  UpdateWindow(W);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  Log.clear();
  UpdateWindow(W);
  EXPECT_TRUE(Log.empty());
}

TEST_F(PlatformCore, NativeSizeChangesAreSentAsWmSize) {
  HWND W = MakeWindow();
  ShowWindow(W, SW_SHOW);
  Log.clear();
  B.Resize(0, 800, 600);
  B.Minimize(0);
  B.Resize(0, 800, 600);
  MSG M;
  // WM_SIZE is sent, not posted, so the log has it although nothing is dispatched here. The result
  // is not checked, as the paint request from ShowWindow may be waiting as well.
  PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE);
  ASSERT_EQ(Log.size(), 3u);
  EXPECT_EQ(Log[0].lParam, MAKELPARAM(800, 600));
  EXPECT_EQ(Log[1].wParam, WPARAM(SIZE_MINIMIZED));
  EXPECT_EQ(Log[1].lParam, 0);
  EXPECT_EQ(Log[2].wParam, WPARAM(SIZE_RESTORED)) << "restoring reports the size again";
  EXPECT_EQ(Log[2].lParam, MAKELPARAM(800, 600));
}

// --- The message queue -----------------------------------------------------------------------
TEST_F(PlatformCore, PeekWithoutRemovingLeavesTheMessageAndGetTakesThemInOrder) {
  HWND W = MakeWindow();
  PostMessageA(W, 0x0401, 1, 0);
  PostMessageA(W, 0x0402, 2, 0);
  MSG M;
  ASSERT_TRUE(PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(M.message, 0x0401u);
  ASSERT_TRUE(PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(M.message, 0x0401u);
  EXPECT_EQ(GetMessageA(&M, NULL, 0, 0), TRUE);
  EXPECT_EQ(M.message, 0x0401u);
  EXPECT_EQ(M.hwnd, W);
  EXPECT_EQ(GetMessageA(&M, NULL, 0, 0), TRUE);
  EXPECT_EQ(M.message, 0x0402u);
  EXPECT_FALSE(PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE));
}

TEST_F(PlatformCore, QuitComesAfterTheWaitingMessagesAndGetReturnsZeroForIt) {
  HWND W = MakeWindow();
  PostMessageA(W, 0x0401, 0, 0);
  // Posted between two messages on purpose: the quit waits until the queue is empty, so 0x0402
  // still comes out first although it was posted later.
  PostQuitMessage(7);
  PostMessageA(W, 0x0402, 0, 0);
  MSG M;
  EXPECT_EQ(GetMessageA(&M, NULL, 0, 0), TRUE);
  EXPECT_EQ(GetMessageA(&M, NULL, 0, 0), TRUE);
  EXPECT_EQ(M.message, 0x0402u);
  ASSERT_TRUE(PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE)) << "a pending quit is reported";
  EXPECT_EQ(M.message, UINT(WM_QUIT));
  ASSERT_TRUE(PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE)) << "and stays until retrieved";
  EXPECT_EQ(GetMessageA(&M, NULL, 0, 0), FALSE);
  EXPECT_EQ(M.message, UINT(WM_QUIT));
  EXPECT_EQ(M.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE));
}

TEST_F(PlatformCore, AQuitPendingComesBeforeAPaintRequest) {
  HWND W = MakeWindow();
  ShowWindow(W, SW_SHOW);
  PostQuitMessage(0);
  MSG M;
  // ShowWindow has left a paint request, so a GetMessageA that looked at paint first would return
  // TRUE here.
  EXPECT_EQ(GetMessageA(&M, NULL, 0, 0), FALSE);
}

TEST_F(PlatformCore, TheQueueKeepsItsOrderWhileItGrows) {
  HWND W = MakeWindow();
  MSG M;
  PostMessageA(W, 0x0401, 0, 0);
  GetMessageA(&M, NULL, 0, 0);  // the ring's start is no longer its first slot
  // wParam numbers the messages, so an entry lost, doubled or moved while the ring grows shows at
  // the first wrong number, where the ASSERT stops the test.
  for (WPARAM I = 0; I < 1000; ++I) PostMessageA(W, 0x0401, I, 0);
  for (WPARAM I = 0; I < 1000; ++I) {
    ASSERT_EQ(GetMessageA(&M, NULL, 0, 0), TRUE);
    ASSERT_EQ(M.wParam, I);
  }
  EXPECT_FALSE(PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE));
}

TEST_F(PlatformCore, SendIsSynchronousAndDispatchReturnsTheProceduresResult) {
  HWND W = MakeWindow();
  EXPECT_EQ(SendMessageA(W, WM_USER_ECHO, 21, 0), 42);
  // This message was never in the queue: DispatchMessageA works from the structure's fields alone.
  MSG M = {};
  M.hwnd = W;
  M.message = WM_USER_ECHO;
  M.wParam = 5;
  EXPECT_EQ(DispatchMessageA(&M), 10);
  // A non-null address that is no window, so a plain null test would not catch it. Had the
  // procedure been called, the answer would be 2.
  EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(&M), WM_USER_ECHO, 1, 0), 0) << "not a window";
}

TEST_F(PlatformCore, DestroyingAWindowDropsItsWaitingMessages) {
  HWND W = MakeWindow();
  PostMessageA(W, 0x0401, 0, 0);
  EXPECT_TRUE(DestroyWindow(W));
  EXPECT_FALSE(IsWindow(W));
  MSG M;
  EXPECT_FALSE(PeekMessageA(&M, NULL, 0, 0, PM_NOREMOVE));
  // The old handle value is still in W, but it no longer gives a device context.
  EXPECT_EQ(GetDC(W), nullptr);
}

// --- Keys and default handling ---------------------------------------------------------------
TEST_F(PlatformCore, KeyMessagesAndTheirFlags) {
  // Each row is one native key event and the message it must become. Alt's own release arrives
  // with no modifier left, yet it is still WM_SYSKEYUP, only without bit 29.
  struct Case {
    UINT Vk;
    bool Down, Repeat;
    unsigned Modifiers;
    UINT Message;
    uint32_t Flags;  // bits 24..31 of lParam that must be set; repeat count is always 1
  } Cases[] = {
      {'A', true, false, 0, WM_KEYDOWN, 0},
      {'A', true, true, 0, WM_KEYDOWN, 1u << 30},  // auto-repeat: was down
      {'A', false, false, 0, WM_KEYUP, (1u << 30) | (1u << 31)},
      {VK_F10, true, false, 0, WM_SYSKEYDOWN, 0},  // F10 alone is a system key
      {VK_F10, false, false, 0, WM_SYSKEYUP, (1u << 30) | (1u << 31)},
      {VK_MENU, true, false, KeyAlt, WM_SYSKEYDOWN, 1u << 29},
      {'X', true, false, KeyAlt, WM_SYSKEYDOWN, 1u << 29},
      {'X', false, false, KeyAlt, WM_SYSKEYUP, (1u << 29) | (1u << 30) | (1u << 31)},
      {VK_MENU, false, false, 0, WM_SYSKEYUP, (1u << 30) | (1u << 31)},
      {'X', true, false, KeyAlt | KeyControl, WM_KEYDOWN, 0},  // Ctrl+Alt (AltGr) is not
      {VK_ESCAPE, true, false, KeyShift, WM_KEYDOWN, 0},
  };
  HWND W = MakeWindow();
  // Keeps the default handling from turning a system key into further messages, so that each case
  // leaves exactly one log entry.
  PassToDefault = false;
  for (const Case& C : Cases) {
    Log.clear();
    NativeKey(W, C.Vk, C.Down, C.Repeat, false, C.Modifiers);
    DrainMessages();
    ASSERT_EQ(Log.size(), 1u) << "vk " << C.Vk;
    EXPECT_EQ(Log[0].Message, C.Message) << "vk " << C.Vk;
    EXPECT_EQ(Log[0].wParam, C.Vk);
    uint32_t Bits = static_cast<uint32_t>(Log[0].lParam);
    EXPECT_EQ(Bits & 0xFFFF, 1u);
    // Only the top three bits are compared: 29 for Alt held, 30 for the key having been down, 31
    // for a release. X released under Alt sets all three, 0xE0000000. The scan code and the
    // extended bit are not checked.
    EXPECT_EQ(Bits & 0xE0000000u, C.Flags) << "vk " << C.Vk;
  }
  Log.clear();
  NativeKey(W, 0, true, false, false, 0);
  NativeKey(W, 255, true, false, false, 0);
  DrainMessages();
  EXPECT_TRUE(Log.empty()) << "codes outside 1..254 make no message";
}

TEST_F(PlatformCore, AltF4BecomesACloseRequestThroughTheDefaultHandling) {
  HWND W = MakeWindow();
  Log.clear();
  B.Key(0, VK_MENU, true, KeyAlt);
  B.Key(0, VK_F4, true, KeyAlt);
  DrainMessages();
  DrainMessages();
  std::vector<UINT> Got = Messages();
  // Each step comes from the default handling of the one before: Alt with F4 gives WM_SYSCOMMAND,
  // that gives WM_CLOSE, and closing destroys the window. The first WM_SYSKEYDOWN is the Alt key
  // itself.
  std::vector<UINT> Want = {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY};
  EXPECT_EQ(Got, Want);
  EXPECT_FALSE(IsWindow(W)) << "the default handling of WM_CLOSE destroys the window";
}

TEST_F(PlatformCore, F4WithoutAltOrWithCtrlAltClosesNothing) {
  HWND W = MakeWindow();
  Log.clear();
  B.Key(0, VK_F4, true, 0);
  B.Key(0, VK_F4, true, KeyAlt | KeyControl);
  DrainMessages();
  DrainMessages();
  // Ctrl+Alt makes an ordinary WM_KEYDOWN, so F4 never reaches the system key handling that would
  // close the window.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN}));
  EXPECT_TRUE(IsWindow(W));
}

TEST_F(PlatformCore, DefaultHandlingOfPaintAndEraseDrawsNothingAndReturnsZero) {
  HWND W = MakeWindow();
  // Calls the default handling directly, past TestProc. For WM_ERASEBKGND the 0 means that the
  // background was not erased.
  EXPECT_EQ(DefWindowProcA(W, WM_ERASEBKGND, 0, 0), 0);
  EXPECT_EQ(DefWindowProcA(W, WM_PAINT, 0, 0), 0);
  EXPECT_EQ(DefWindowProcA(W, WM_CHAR, 'a', 0), 0);
  EXPECT_TRUE(IsWindow(W));
}

// --- Device contexts, pixel formats, rendering contexts --------------------------------------
PIXELFORMATDESCRIPTOR Ask(DWORD Flags, int Color, int Depth, int Stencil = 0,
                          BYTE Type = PFD_TYPE_RGBA) {
  // Fields not set below stay zero and so ask for nothing. The size and version must be filled in
  // for the structure to be a valid request.
  PIXELFORMATDESCRIPTOR P = {};
  P.nSize = sizeof P;
  P.nVersion = 1;
  P.dwFlags = Flags;
  P.iPixelType = Type;
  P.cColorBits = static_cast<BYTE>(Color);
  P.cDepthBits = static_cast<BYTE>(Depth);
  P.cStencilBits = static_cast<BYTE>(Stencil);
  return P;
}

TEST_F(PlatformCore, ChoosePixelFormatTakesTheClosestFormat) {
  // The scripted device: 1 double 24/8, 2 double 16/0, 3 single 16/0 (depth/stencil).
  const DWORD GL = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  // Index is the expected format, counted from 1, with 0 for no match. A request for 16 bits of
  // depth takes format 2, which fits exactly, over the larger format 1; a request for 32, more
  // than either double-buffered format has, takes the 24 of format 1.
  struct Case {
    PIXELFORMATDESCRIPTOR Want;
    int Index;
  } Cases[] = {
      {Ask(GL | PFD_DOUBLEBUFFER, 16, 16), 2},
      {Ask(GL | PFD_DOUBLEBUFFER, 32, 24, 8), 1},
      {Ask(GL | PFD_DOUBLEBUFFER, 24, 32), 1},
      {Ask(GL, 16, 16), 3},
      {Ask(GL, 16, 24, 8), 3},  // single buffering outweighs the buffers' sizes
      {Ask(GL | PFD_DOUBLEBUFFER_DONTCARE, 16, 24, 8), 1},
      {Ask(GL, 16, 16, 0, PFD_TYPE_COLORINDEX), 0},
  };
  HWND W = MakeWindow();
  HDC Dc = GetDC(W);
  for (const Case& C : Cases) EXPECT_EQ(ChoosePixelFormat(Dc, &C.Want), C.Index);
  EXPECT_EQ(ChoosePixelFormat(Dc, nullptr), 0);
  EXPECT_EQ(ChoosePixelFormat(nullptr, &Cases[0].Want), 0);
  // Cases[0] gave 2 above, so the 0 below can only come from the backend's failure.
  B.FailChoosePixelFormat = true;
  EXPECT_EQ(ChoosePixelFormat(Dc, &Cases[0].Want), 0);
}

TEST_F(PlatformCore, SetPixelFormatOnceAndDescribeIt) {
  HWND W = MakeWindow();
  HDC Dc = GetDC(W);
  EXPECT_EQ(GetDC(W), Dc) << "the window keeps its own device context";
  PIXELFORMATDESCRIPTOR P = Ask(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 16, 16);
  // The device has formats 1 to 3, so 0 and 4 are the nearest values outside the range on either
  // side.
  EXPECT_FALSE(SetPixelFormat(Dc, 0, &P));
  EXPECT_FALSE(SetPixelFormat(Dc, 4, &P));
  EXPECT_FALSE(SetPixelFormat(GetDC(NULL), 2, &P)) << "not on the screen";
  EXPECT_TRUE(SetPixelFormat(Dc, 2, &P));
  EXPECT_EQ(GetPixelFormat(Dc), 2);
  // Setting the same format again is accepted; only a different one is refused.
  EXPECT_TRUE(SetPixelFormat(Dc, 2, &P));
  EXPECT_FALSE(SetPixelFormat(Dc, 1, &P)) << "the format cannot change";
  PIXELFORMATDESCRIPTOR D = {};
  // The return value is the number of formats the device has, not the index asked for.
  EXPECT_EQ(DescribePixelFormat(Dc, 2, sizeof D, &D), 3);
  EXPECT_TRUE(D.dwFlags & PFD_DOUBLEBUFFER);
  EXPECT_EQ(D.cDepthBits, 16);
  EXPECT_EQ(ReleaseDC(W, Dc), 1);
  // The screen's device context does not belong to W, so nothing is released and the answer is 0.
  EXPECT_EQ(ReleaseDC(W, GetDC(NULL)), 0);
}

TEST_F(PlatformCore, SetPixelFormatFailsWhenTheWindowCannotHaveIt) {
  B.FailSetPixelFormat = true;
  HDC Dc = GetDC(MakeWindow());
  PIXELFORMATDESCRIPTOR P = Ask(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 16, 16);
  EXPECT_FALSE(SetPixelFormat(Dc, 2, &P));
  EXPECT_EQ(GetPixelFormat(Dc), 0);
}

TEST_F(PlatformCore, RenderingContextLifecycle) {
  HWND W = MakeWindow();
  HDC Dc = GetDC(W);
  EXPECT_EQ(wglCreateContext(Dc), nullptr) << "no pixel format yet";
  PIXELFORMATDESCRIPTOR P = Ask(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 16, 16);
  ASSERT_TRUE(SetPixelFormat(Dc, 2, &P));
  HGLRC Rc = wglCreateContext(Dc);
  ASSERT_NE(Rc, nullptr);
  EXPECT_FALSE(B.ContextCurrent()) << "a new context is not current";
  EXPECT_TRUE(wglMakeCurrent(Dc, Rc));
  EXPECT_TRUE(B.ContextCurrent());
  EXPECT_EQ(wglGetCurrentContext(), Rc);
  EXPECT_EQ(wglGetCurrentDC(), Dc);
  EXPECT_TRUE(SwapBuffers(Dc));
  EXPECT_EQ(B.Frames, 1u);
  // A null context releases the current one, even with a valid device context.
  EXPECT_TRUE(wglMakeCurrent(Dc, NULL));
  EXPECT_FALSE(B.ContextCurrent());
  EXPECT_EQ(wglGetCurrentContext(), nullptr);

  B.FailMakeCurrent = true;
  EXPECT_FALSE(wglMakeCurrent(Dc, Rc));
  EXPECT_FALSE(B.ContextCurrent());
  B.FailMakeCurrent = false;

  ASSERT_TRUE(wglMakeCurrent(Dc, Rc));
  EXPECT_TRUE(wglDeleteContext(Rc));
  EXPECT_FALSE(B.ContextCurrent()) << "deleting the current context leaves none current";
  EXPECT_EQ(B.LiveContexts(), 0);
  // Rc still holds the old handle value, so both calls have to recognise it as stale.
  EXPECT_FALSE(wglDeleteContext(Rc)) << "a deleted context is not deleted again";
  EXPECT_FALSE(wglMakeCurrent(Dc, Rc));

  // Dc still has its pixel format, so the null below comes from the backend and not from the check
  // at the top of the test.
  B.FailCreateContext = true;
  EXPECT_EQ(wglCreateContext(Dc), nullptr);
}

TEST_F(PlatformCore, ScreenCapabilities) {
  // Set after SetUp has installed the backend, so the values must be asked of it later and not
  // taken from a copy made at installation.
  B.Desktop = {1280, 1024, 16, 60};
  HDC Screen = GetDC(NULL);
  EXPECT_EQ(GetDeviceCaps(Screen, BITSPIXEL), 16);
  EXPECT_EQ(GetDeviceCaps(Screen, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(Screen, HORZRES), 1280);
  EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 0);
}

// --- Display mode ----------------------------------------------------------------------------
TEST_F(PlatformCore, DisplayChangesAskOnlyForWhatTheFieldsName) {
  DEVMODEA Mode = {};
  Mode.dmSize = sizeof Mode;
  Mode.dmPelsWidth = 640;
  Mode.dmPelsHeight = 480;
  Mode.dmBitsPerPel = 8;  // not named in dmFields: ignored
  Mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  EXPECT_EQ(ChangeDisplaySettingsA(&Mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(B.Display.Width, 640);
  EXPECT_EQ(B.Display.BitsPerPixel, 32) << "the depth stays";
  EXPECT_EQ(GetDeviceCaps(GetDC(NULL), HORZRES), 640);
  // A null mode goes back to the desktop's own mode, which is 1024 wide here.
  EXPECT_EQ(ChangeDisplaySettingsA(NULL, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(B.Display.Width, 1024);

  B.DisplayChangeResult = DISP_CHANGE_BADMODE;
  EXPECT_EQ(ChangeDisplaySettingsA(&Mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
  EXPECT_EQ(B.Display.Width, 1024);
  // The backend is still set to answer DISP_CHANGE_BADMODE. The change succeeds all the same
  // because 1024 x 768 is the current mode.
  Mode.dmPelsWidth = 1024;
  Mode.dmPelsHeight = 768;
  EXPECT_EQ(ChangeDisplaySettingsA(&Mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL)
      << "the mode it is in";
}

// --- Message boxes and process facts ---------------------------------------------------------
TEST_F(PlatformCore, MessageBoxesGoToTheHandlerWithTheirExactTexts) {
  struct Box {
    std::string Text, Caption;
    UINT Type;
  };
  std::vector<Box> Boxes;
  // The lambda captures nothing so that it can become a plain function pointer, and Boxes reaches
  // it through User. It builds std::string objects, so a null caption must already have been
  // replaced before the handler is called.
  SetMessageBoxHandler(
      [](void* User, LPCSTR Text, LPCSTR Caption, UINT Type) {
        static_cast<std::vector<Box>*>(User)->push_back({Text, Caption, Type});
      },
      &Boxes);
  EXPECT_EQ(MessageBoxA(NULL, "Can't Set The PixelFormat.", "Error", MB_OK | MB_ICONERROR), IDOK);
  EXPECT_EQ(MessageBoxA(NULL, "text", NULL, MB_OK), IDOK);
  // Boxes is a local, so the handler must be taken away before the test ends and its pointer dies.
  SetMessageBoxHandler(nullptr, nullptr);
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, "Can't Set The PixelFormat.");
  EXPECT_EQ(Boxes[0].Caption, "Error");
  // MB_OK is 0, so only the 0x10 of MB_ICONERROR shows.
  EXPECT_EQ(Boxes[0].Type, 0x10u);
  EXPECT_EQ(Boxes[1].Caption, "Error") << "the default caption";
}

TEST_F(PlatformCore, ModuleHandleAndCommandLine) {
  EXPECT_NE(GetModuleHandleA(NULL), nullptr);
  EXPECT_EQ(GetModuleHandleA(NULL), GetModuleHandleA(NULL));
  EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
  std::string Line = GetCommandLineA();
  // Looks for the test program's own name, so renaming the executable breaks this check.
  EXPECT_NE(Line.find("emulated_win32_test"), std::string::npos) << Line;
  STARTUPINFOA Info;
  // Filled with a pattern so that a field left unwritten shows. STARTF_USESHOWWINDOW is 1 and 0xAB
  // is odd, so an untouched dwFlags would have that bit set and fail the last check.
  std::memset(&Info, 0xAB, sizeof Info);
  GetStartupInfoA(&Info);
  EXPECT_EQ(Info.cb, sizeof Info);
  EXPECT_EQ(Info.dwFlags & STARTF_USESHOWWINDOW, 0u);
}

}  // namespace
