// shell_test.cpp - AppMain and MainWndProc over the scripted backend: the class and window they
// ask for, the start-up order, the loop and its idle pass, the close handling, each failure
// with its one message, and the window procedure's table.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "FakeScene.h"
#include "Shell.h"

namespace {

// Runs AppMain and MainWndProc against a scripted backend and checks the calls they leave behind.
// A test queues input on B by frame number, Run drives AppMain until it returns, and the checks
// then read B.Calls. The fake scene records into the same backend through SceneLog, so platform
// calls and scene calls share one ordered list. Whole runs are compared as lists of names pieced
// together from StartUp, Frames and CloseHandling, with names outside this set dropped. The last
// tests call MainWndProc directly, with no window and no loop.
const std::set<std::string> Interesting = {"RegisterClassA", "CreateWindowExA",
                                           "GetDC",          "ChoosePixelFormat",
                                           "SetPixelFormat", "wglCreateContext",
                                           "wglMakeCurrent", "wglDeleteContext",
                                           "ReleaseDC",      "ChangeDisplaySettingsA",
                                           "ShowWindow",     "UpdateWindow",
                                           "SetFocus",       "SwapBuffers",
                                           "SendMessageA",   "PostQuitMessage",
                                           "MessageBoxA",    "InitScene",
                                           "ResizeScene",    "DrawScene",
                                           "HandleKeys"};

class Shell : public ::testing::Test {
 protected:
  ScriptedBackend B;

  void SetUp() override {
    SetPlatformBackend(&B);
    // The fake scene functions dereference SceneLog without a test for null, so it has to be set
    // before Run or a direct MainWndProc call reaches them.
    SceneLog = &B;
    KeysSeenByHandleKeys.clear();
    // KeyState is a global that outlives a test. An Escape left down by the previous run would
    // otherwise still count as held when the next one starts.
    std::memset(KeyState, 0, sizeof KeyState);
    WindowDC = nullptr;
    RenderContext = nullptr;
  }
  void TearDown() override {
    // Checked here so that a loop which ran into the backend's frame limit fails the test even
    // when its own expectations happen to hold.
    EXPECT_FALSE(B.FrameLimitHit) << "the loop did not end";
    SetPlatformBackend(nullptr);
    SceneLog = nullptr;
  }

  // Returns after AppMain has come back, so by then the whole run, start-up to close handling, is
  // in B.Calls.
  int32_t Run(int ShowCommand = SW_SHOWDEFAULT) {
    return AppMain(GetModuleHandleA(NULL), NULL, GetCommandLineA(), ShowCommand);
  }

  // The calls that matter for order, as names.
  std::vector<std::string> Sequence() const {
    std::vector<std::string> Result;
    // DefWindowProcA is recorded too but is not in Interesting, so it does not show up here; tests
    // that care about it count it by name.
    for (const RecordedCall& C : B.Calls)
      if (Interesting.count(C.Name)) Result.push_back(C.Name);
    return Result;
  }
  // The pointers lead into B.Calls and are good until that list is cleared.
  std::vector<const RecordedCall*> All(const std::string& Name) const {
    std::vector<const RecordedCall*> Result;
    for (const RecordedCall& C : B.Calls)
      if (C.Name == Name) Result.push_back(&C);
    return Result;
  }
  // A missing call fails the test but still yields an empty record, so the checks that follow can
  // run without indexing at -1.
  const RecordedCall& First(const std::string& Name) const {
    int I = B.IndexOf(Name);
    EXPECT_GE(I, 0) << Name << " was not called";
    static const RecordedCall None;
    return I >= 0 ? B.Calls[static_cast<size_t>(I)] : None;
  }
};

// The names that N ordinary passes of the loop leave behind: Frames(2) is DrawScene, SwapBuffers,
// HandleKeys, twice over. A pass that ends the run has no HandleKeys and is spelled out by the
// test instead.
std::vector<std::string> Frames(int N, bool WithKeys = true) {
  std::vector<std::string> Result;
  for (int I = 0; I < N; ++I) {
    Result.push_back("DrawScene");
    Result.push_back("SwapBuffers");
    if (WithKeys) Result.push_back("HandleKeys");
  }
  return Result;
}

// Flattens the parts in the order given, which lets a test mix the named lists with short literal
// ones.
std::vector<std::string> Join(std::vector<std::vector<std::string>> Parts) {
  std::vector<std::string> Result;
  for (auto& P : Parts) Result.insert(Result.end(), P.begin(), P.end());
  return Result;
}

// The order matters: InitScene follows wglMakeCurrent because it needs a current context, and
// ResizeScene comes before the display switch and ShowWindow.
const std::vector<std::string> StartUp = {
    "RegisterClassA", "CreateWindowExA",        "GetDC",          "ChoosePixelFormat",
    "SetPixelFormat", "wglCreateContext",       "wglMakeCurrent", "InitScene",
    "ResizeScene",    "ChangeDisplaySettingsA", "ShowWindow",     "UpdateWindow",
    "SetFocus"};
// The context is made non-current before it is deleted, and the device context is released after
// both. The quit message comes last.
const std::vector<std::string> CloseHandling = {"ChangeDisplaySettingsA", "wglMakeCurrent",
                                                "wglDeleteContext", "ReleaseDC", "PostQuitMessage"};

// --- A whole run -----------------------------------------------------------------------------
TEST_F(Shell, EscapeEndsTheRunAfterThePresentedFrameWithoutHandleKeys) {
  // Escape and Right go down together after three frames.
  B.Key(3, VK_RIGHT, true);
  // Both keys are due after frame 3, so they are in the table before frame 4 is drawn.
  B.Key(3, VK_ESCAPE, true);
  EXPECT_EQ(Run(), 1);

  // Frame 4 is drawn and presented, then Escape sends WM_CLOSE in place of HandleKeys.
  std::vector<std::string> Want =
      Join({StartUp, Frames(3), {"DrawScene", "SwapBuffers", "SendMessageA"}, CloseHandling});
  EXPECT_EQ(Sequence(), Want);
  EXPECT_EQ(B.Count("MessageBoxA"), 0);
  EXPECT_EQ(B.Frames, 4u) << "no frame after the closing one";
  // HandleKeys ran for frames 1 to 3, before Right went down, and was skipped in frame 4. No copy
  // of the table can therefore show the key.
  for (const auto& Keys : KeysSeenByHandleKeys)
    EXPECT_EQ(Keys[VK_RIGHT], 0u) << "Right never acted";

  // The calls' arguments.
  EXPECT_EQ(First("InitScene").Value, 1) << "InitScene runs with the context current";
  EXPECT_EQ(First("ResizeScene").Value, 640);
  EXPECT_EQ(First("ResizeScene").Value2, 480);
  EXPECT_EQ(First("ShowWindow").Value, SW_SHOW);
  const RecordedCall& Send = First("SendMessageA");
  EXPECT_EQ(Send.Message, UINT(WM_CLOSE));
  EXPECT_EQ(Send.wParam, 0u);
  EXPECT_EQ(Send.lParam, 0);
  for (const RecordedCall* S : All("SwapBuffers")) EXPECT_EQ(S->DC, WindowDC);

  // The close handling, with the handles of WM_CREATE.
  auto Changes = All("ChangeDisplaySettingsA");
  // An ASSERT, because the lines below index the second entry. The first change is the switch at
  // start-up, the second the return at close, which passes no mode.
  ASSERT_EQ(Changes.size(), 2u);
  EXPECT_FALSE(Changes[1]->HasMode);
  EXPECT_EQ(Changes[1]->Value, 0);
  auto Currents = All("wglMakeCurrent");
  // The first call binds the new context at start-up; the second, at close, passes the same device
  // context with a null context to unbind it.
  ASSERT_EQ(Currents.size(), 2u);
  EXPECT_EQ(Currents[0]->Context, RenderContext);
  EXPECT_EQ(Currents[1]->DC, WindowDC);
  EXPECT_EQ(Currents[1]->Context, nullptr);
  EXPECT_EQ(First("wglDeleteContext").Context, RenderContext);
  EXPECT_EQ(First("ReleaseDC").DC, WindowDC);
  EXPECT_EQ(First("ReleaseDC").Window, First("ShowWindow").Window);
  EXPECT_EQ(First("PostQuitMessage").Value, 0);
  EXPECT_FALSE(B.ContextCurrent());
  EXPECT_EQ(B.LiveContexts(), 0);
}

TEST_F(Shell, TheClassTheWindowAndTheDisplayModeAsked) {
  B.Key(0, VK_ESCAPE, true);
  ASSERT_EQ(Run(), 1);

  const RecordedCall& Register = First("RegisterClassA");
  EXPECT_EQ(Register.ClassName, "OpenGL WinClass");
  EXPECT_EQ(Register.Class.style, 0x23u);
  EXPECT_EQ(Register.Class.lpfnWndProc, &MainWndProc);
  EXPECT_EQ(Register.Class.hInstance, GetModuleHandleA(NULL));
  EXPECT_EQ(Register.Class.hCursor, LoadCursorA(NULL, IDC_ARROW));
  EXPECT_NE(Register.Class.hCursor, nullptr);
  EXPECT_EQ(Register.Class.cbClsExtra, 0);
  EXPECT_EQ(Register.Class.cbWndExtra, 0);
  EXPECT_EQ(Register.Class.hIcon, nullptr);
  EXPECT_EQ(Register.Class.hbrBackground, nullptr);

  const RecordedCall& Create = First("CreateWindowExA");
  EXPECT_EQ(Create.ClassName, "OpenGL WinClass");
  EXPECT_EQ(Create.Text, "Quendrel's GL Code Tutorial ... Tovik '99");
  EXPECT_EQ(Create.Create.dwExStyle, 0u);
  EXPECT_EQ(static_cast<DWORD>(Create.Create.style), 0x86000000u);
  EXPECT_EQ(Create.Create.x, 0);
  EXPECT_EQ(Create.Create.y, 0);
  EXPECT_EQ(Create.Create.cx, 640);
  EXPECT_EQ(Create.Create.cy, 480);
  EXPECT_EQ(Create.Create.hwndParent, nullptr);
  EXPECT_EQ(Create.Create.hMenu, nullptr);
  EXPECT_EQ(Create.Create.hInstance, GetModuleHandleA(NULL));
  EXPECT_EQ(Create.Create.lpCreateParams, nullptr);

  const RecordedCall& Change = First("ChangeDisplaySettingsA");
  ASSERT_TRUE(Change.HasMode);
  EXPECT_EQ(Change.Value, CDS_FULLSCREEN);
  DEVMODEA Want;
  // Zeroed first, so that the comparison of the whole structure also demands zero in the fields
  // not set below.
  std::memset(&Want, 0, sizeof Want);
  Want.dmSize = 156;
  Want.dmPelsWidth = 640;
  Want.dmPelsHeight = 480;
  Want.dmFields = 0x180000;
  EXPECT_EQ(std::memcmp(&Change.Mode, &Want, sizeof Want), 0) << "every other field zero";

  // The descriptor handed to both pixel-format calls.
  unsigned char Expected[40] = {};
  // Offsets are in bytes and the values fit in one byte, so on a little-endian machine the low
  // byte of each field is enough and the rest stay zero.
  Expected[0] = 40;    // nSize
  Expected[2] = 1;     // nVersion
  Expected[4] = 0x25;  // dwFlags
  Expected[9] = 16;    // cColorBits
  Expected[23] = 16;   // cDepthBits
  EXPECT_EQ(std::memcmp(&DesiredPixelFormat, Expected, sizeof Expected), 0);
  EXPECT_EQ(std::memcmp(&First("ChoosePixelFormat").Format, Expected, 40), 0);
  EXPECT_EQ(std::memcmp(&First("SetPixelFormat").Format, Expected, 40), 0);
  EXPECT_EQ(First("SetPixelFormat").Value, 2) << "the scripted device's closest format";
  EXPECT_EQ(First("ChoosePixelFormat").DC, WindowDC);
}

TEST_F(Shell, AHeldKeyIsSeenByEveryFrameUntilReleased) {
  B.Key(1, VK_RIGHT, true);
  B.Key(1, VK_RIGHT, true, 0, true);  // auto-repeat stores all bits again
  B.Key(4, VK_RIGHT, false);
  B.Key(6, VK_ESCAPE, true);
  ASSERT_EQ(Run(), 1);
  // Escape comes after frame 6, so frame 7 is drawn without HandleKeys and six copies remain.
  ASSERT_EQ(KeysSeenByHandleKeys.size(), 6u);
  // Index 0 is frame 1. Right goes down after frame 1 and up after frame 4, so frames 2, 3 and 4
  // see it, and the repeated key-down changes nothing.
  const uint32_t Want[6] = {0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
  for (size_t I = 0; I < 6; ++I)
    EXPECT_EQ(KeysSeenByHandleKeys[I][VK_RIGHT], Want[I]) << "frame " << I + 1;
}

TEST_F(Shell, AKeyPressedAndReleasedBetweenTwoFramesIsNeverSeen) {
  // Down and up are both handled before frame 3 is drawn, so the entry is back to zero when the
  // loop next looks at it. The table holds the present state and keeps no history of presses.
  B.Press(2, 'L');
  B.Press(2, VK_ESCAPE);  // not even Escape
  B.Key(5, VK_ESCAPE, true);
  ASSERT_EQ(Run(), 1);
  // The Escape tapped after frame 2 did not end the run; the one held after frame 5 did, in frame
  // 6.
  EXPECT_EQ(B.Frames, 6u);
  ASSERT_EQ(KeysSeenByHandleKeys.size(), 5u);
  for (const auto& Keys : KeysSeenByHandleKeys) EXPECT_EQ(Keys['L'], 0u);
}

TEST_F(Shell, WaitingMessagesComeBeforeTheNextFrame) {
  B.Post(2, WM_NULL, 0, 0);
  B.Post(2, WM_NULL, 0, 0);
  B.Post(2, WM_NULL, 0, 0);
  B.Key(3, VK_ESCAPE, true);
  ASSERT_EQ(Run(), 1);
  // The three were dispatched (default handling) after frame 2 and before frame 3.
  int Third = B.IndexOf("DrawScene", B.IndexOf("DrawScene", B.IndexOf("DrawScene") + 1) + 1);
  int Defaults = 0;
  // Counts between the second and third DrawScene. A loop that handled one message per frame would
  // show a single WM_NULL here instead of three.
  for (int I = B.IndexOf("DrawScene", B.IndexOf("DrawScene") + 1); I < Third; ++I)
    if (B.Calls[static_cast<size_t>(I)].Name == "DefWindowProcA" &&
        B.Calls[static_cast<size_t>(I)].Message == WM_NULL)
      ++Defaults;
  EXPECT_EQ(Defaults, 3);
}

TEST_F(Shell, AWindowManagerCloseRequestEndsTheRun) {
  B.CloseRequest(3);
  EXPECT_EQ(Run(), 1);
  // Unlike Escape, the request arrives as a message between frames, so no fourth frame is drawn
  // and the program makes no SendMessageA call for it.
  EXPECT_EQ(Sequence(), Join({StartUp, Frames(3), CloseHandling}));
}

TEST_F(Shell, AltF4EndsTheRunAndSystemKeysAreNotRecorded) {
  B.Key(2, VK_MENU, true, KeyAlt);
  B.Key(2, VK_F4, true, KeyAlt);
  EXPECT_EQ(Run(), 1);
  // The close comes out of message handling after frame 2, before another frame can start, hence
  // no DrawScene ahead of SendMessageA.
  EXPECT_EQ(Sequence(), Join({StartUp, Frames(2), {"SendMessageA"}, CloseHandling}));
  EXPECT_EQ(First("SendMessageA").Message, UINT(WM_CLOSE)) << "from the default handling";
  EXPECT_EQ(KeyState[VK_MENU], 0u);
  EXPECT_EQ(KeyState[VK_F4], 0u);
}

TEST_F(Shell, ASecondCloseHandlingDoesNotReleaseTheHandlesAgain) {
  // Two messages that both lead to the close handling wait after frame 2. The second pass may
  // restore the display and post the quit again, but must not touch the context or the device
  // context.
  B.Post(2, WM_DESTROY, 0, 0);
  B.CloseRequest(2);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(
      Sequence(),
      Join({StartUp, Frames(2), CloseHandling, {"ChangeDisplaySettingsA", "PostQuitMessage"}}));
}

TEST_F(Shell, AMinimisedWindowStillGetsItsFrames) {
  B.Minimize(2);
  B.Key(5, VK_ESCAPE, true);
  ASSERT_EQ(Run(), 1);
  auto Sizes = All("ResizeScene");
  // One size from start-up and one from minimising, which arrives as 0 x 0 and is passed on as it
  // is.
  ASSERT_EQ(Sizes.size(), 2u);
  EXPECT_EQ(Sizes[1]->Value, 0);
  EXPECT_EQ(Sizes[1]->Value2, 0);
  EXPECT_EQ(B.Frames, 6u);
}

TEST_F(Shell, TheShowCommandIsNotConsulted) {
  for (int Show : {SW_HIDE, SW_SHOWMINIMIZED, SW_SHOWNORMAL}) {
    B.Calls.clear();
    // Due at the backend's present frame count, so Escape is waiting as soon as this run's loop
    // begins.
    B.Key(B.Frames, VK_ESCAPE, true);
    ASSERT_EQ(Run(Show), 1);
    EXPECT_EQ(First("ShowWindow").Value, SW_SHOW);
    // Escape is still down from the run just finished and would carry over into the next one.
    std::memset(KeyState, 0, sizeof KeyState);
    SetPlatformBackend(&B);  // a fresh platform for the next run
  }
}

TEST_F(Shell, ARefusedDisplaySwitchIsNotReported) {
  B.DisplayChangeResult = DISP_CHANGE_BADMODE;
  B.Key(2, VK_ESCAPE, true);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(B.Count("MessageBoxA"), 0);
  EXPECT_EQ(B.Frames, 3u);
}

// --- Failures --------------------------------------------------------------------------------
struct Failure {
  const char* Name;
  // Points at the flag on the backend that makes one step fail, so a single test body can serve
  // the whole table.
  bool ScriptedBackend::*Switch;
  const char* Text;
  // AppMain's return value: 0 when the class or the window could not be made, 1 when a later step
  // failed, since that path still goes through the message loop.
  int32_t Result;
  std::vector<std::string> Sequence;  // everything of interest, in order
};

class ShellFailure : public Shell, public ::testing::WithParamInterface<Failure> {};

TEST_P(ShellFailure, ShowsItsOneMessageAndTakesItsPath) {
  const Failure& F = GetParam();
  // Set after SetUp has installed the backend and before Run, so the step named by the case fails
  // on its first call.
  B.*(F.Switch) = true;
  EXPECT_EQ(Run(), F.Result);
  EXPECT_EQ(Sequence(), F.Sequence);
  auto Boxes = All("MessageBoxA");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0]->Window, nullptr);
  EXPECT_EQ(Boxes[0]->Text, F.Text);
  EXPECT_EQ(Boxes[0]->Caption, "Error");
  EXPECT_EQ(Boxes[0]->Value, 0x10);
  // The failure happens before the loop: either AppMain returns without entering it, or the quit
  // message is already waiting and is taken before a frame is drawn.
  EXPECT_EQ(B.Frames, 0u) << "no frame is drawn";
}

// What still runs after a failed pixel-format or context step: the window is shown although the
// quit message has been posted.
const std::vector<std::string> Shown = {"ChangeDisplaySettingsA", "ShowWindow", "UpdateWindow",
                                        "SetFocus"};
// The calls shared by the four later failures. Each case adds the steps that succeeded after
// these, then its message box; InitScene is absent from them.
const std::vector<std::string> Created = {"RegisterClassA", "CreateWindowExA", "GetDC",
                                          "ChoosePixelFormat"};

// The last argument turns Name into the test's suffix, so names must be unique and hold only
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Steps, ShellFailure,
    ::testing::Values(
        Failure{"RegisterClass",
                &ScriptedBackend::FailRegisterClass,
                "Failed To Register The Window Class.",
                0,
                {"RegisterClassA", "MessageBoxA"}},
        Failure{"CreateWindow",
                &ScriptedBackend::FailCreateWindow,
                "Window Creation Error.",
                0,
                {"RegisterClassA", "CreateWindowExA", "MessageBoxA"}},
        Failure{"ChoosePixelFormat", &ScriptedBackend::FailChoosePixelFormat,
                "Cant't Find A Suitable PixelFormat.", 1,
                Join({Created, {"MessageBoxA", "PostQuitMessage", "ResizeScene"}, Shown})},
        Failure{"SetPixelFormat", &ScriptedBackend::FailSetPixelFormat,
                "Can't Set The PixelFormat.", 1,
                Join({Created,
                      {"SetPixelFormat", "MessageBoxA", "PostQuitMessage", "ResizeScene"},
                      Shown})},
        Failure{"CreateContext", &ScriptedBackend::FailCreateContext,
                "Can't Create A GL Rendering Context.", 1,
                Join({Created,
                      {"SetPixelFormat", "wglCreateContext", "MessageBoxA", "PostQuitMessage",
                       "ResizeScene"},
                      Shown})},
        Failure{"MakeCurrent", &ScriptedBackend::FailMakeCurrent, "Can't activate GLRC.", 1,
                Join({Created,
                      {"SetPixelFormat", "wglCreateContext", "wglMakeCurrent", "MessageBoxA",
                       "PostQuitMessage", "ResizeScene"},
                      Shown})}),
    [](const ::testing::TestParamInfo<Failure>& Info) { return std::string(Info.param.Name); });

TEST_F(Shell, AFailedMakeCurrentLeavesTheNewContextUndeleted) {
  B.FailMakeCurrent = true;
  EXPECT_EQ(Run(), 1);
  // Counts the context that was created and not deleted; it stays alive because this path goes
  // without the close handling.
  EXPECT_EQ(B.LiveContexts(), 1);
  EXPECT_NE(RenderContext, nullptr) << "the handle was stored before it was tested";
  EXPECT_EQ(B.Count("wglDeleteContext"), 0);
}

// --- The window procedure's table ------------------------------------------------------------
TEST_F(Shell, KeyMessagesWriteTheTableAndNothingElse) {
  // The rows run in order on one table, so the repeated rows show that a second key-down leaves
  // the entry set and a second key-up leaves it clear.
  struct Case {
    UINT Message;
    WPARAM Key;
    uint32_t Entry;  // the entry afterwards
  } Cases[] = {
      {WM_KEYDOWN, 'A', 0xFFFFFFFFu},
      {WM_KEYDOWN, 'A', 0xFFFFFFFFu},
      {WM_KEYUP, 'A', 0},
      {WM_KEYUP, 'A', 0},
      {WM_KEYDOWN, 0, 0xFFFFFFFFu},
      {WM_KEYDOWN, 255, 0xFFFFFFFFu},
      {WM_KEYUP, 255, 0},
      {WM_SYSKEYDOWN, 'B', 0},
      {WM_CHAR, 'c', 0},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(MainWndProc(NULL, C.Message, C.Key, 0x12345678), 0);
    EXPECT_EQ(KeyState[C.Key], C.Entry) << "message " << C.Message << " key " << C.Key;
  }
  EXPECT_EQ(B.Count("DefWindowProcA"), 2) << "only the system key and the character go on";

  // Entry 0 is still set from the table above. If 256 or 0x10000 were cut down to a byte, it would
  // become 0, and the key-up would clear that entry and be noticed.
  uint32_t Before[256];
  std::memcpy(Before, KeyState, sizeof Before);
  for (WPARAM Key : {WPARAM(256), WPARAM(0x10000), ~WPARAM(0)}) {
    EXPECT_EQ(MainWndProc(NULL, WM_KEYDOWN, Key, 0), 0);
    EXPECT_EQ(MainWndProc(NULL, WM_KEYUP, Key, 0), 0);
  }
  EXPECT_EQ(std::memcmp(Before, KeyState, sizeof Before), 0)
      << "codes beyond the table write nothing";
  EXPECT_EQ(B.Count("DefWindowProcA"), 2);
}

TEST_F(Shell, SizeMessagesPassTheWordsZeroExtended) {
  // Width is the low word and height the high word. 0xFFFF8000 must give 32768 and 65535; a signed
  // reading would give -32768 and -1.
  struct Case {
    LPARAM lParam;
    int32_t Width, Height;
  } Cases[] = {
      {0, 0, 0},
      {MAKELPARAM(640, 480), 640, 480},
      {static_cast<LPARAM>(0xFFFF8000u), 32768, 65535},
      {static_cast<LPARAM>(0x7FFF0001u), 1, 32767},
  };
  for (const Case& C : Cases) {
    B.Calls.clear();
    // SIZE_MINIMIZED goes with every row, also with 640 x 480, so the sizes must come from lParam
    // alone.
    EXPECT_EQ(MainWndProc(NULL, WM_SIZE, SIZE_MINIMIZED, C.lParam), 0);
    ASSERT_EQ(B.Count("ResizeScene"), 1);
    EXPECT_EQ(First("ResizeScene").Value, C.Width);
    EXPECT_EQ(First("ResizeScene").Value2, C.Height);
    EXPECT_EQ(B.Count("DefWindowProcA"), 0);
  }
}

TEST_F(Shell, OtherMessagesGetTheDefaultHandlingsResult) {
  for (UINT Message :
       {UINT(WM_PAINT), UINT(WM_ERASEBKGND), UINT(WM_SETFOCUS), UINT(WM_SYSCOMMAND)}) {
    B.Calls.clear();
    EXPECT_EQ(MainWndProc(NULL, Message, 0, 0), DefWindowProcA(NULL, Message, 0, 0));
    // One call comes from MainWndProc passing the message on, the other from the line above asking
    // for the expected result.
    EXPECT_EQ(B.Count("DefWindowProcA"), 2) << Message;
  }
}

}  // namespace
