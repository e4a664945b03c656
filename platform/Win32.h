// Win32.h - the part of the Win32, GDI and WGL interface that envmap uses, declared by us.
// On this platform it is implemented by platform/emulated/ over a backend (SDL2's:
// platform/sdl/); the names, argument orders and results are those of the real API, so the
// program reads the same on both.
// On Windows the real headers stand here instead (platform/win32/).
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max stay usable
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else  // our own declarations, to the end of the file

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#ifndef APIENTRY
#define APIENTRY
#endif

// A 32-bit integer, not the C++ bool: success is any nonzero value, so results are tested against
// zero, not compared with TRUE.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Fixed at 32 bits because long has 64 on the usual 64-bit POSIX systems, which would stretch
// DEVMODEA past the size asserted below.
typedef int32_t LONG;
typedef uint32_t UINT;
typedef uint16_t ATOM;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* LPVOID;
typedef uintptr_t WPARAM;
// Pointer-sized, so that a message can carry an address, as WM_CREATE does with its CREATESTRUCTA.
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// clang-format off
struct HWND__;      typedef HWND__* HWND;
// The tag types stay undefined here; they make each handle a distinct pointer type, so the
// compiler rejects an HDC passed where an HWND belongs.
struct HDC__;       typedef HDC__* HDC;
struct HGLRC__;     typedef HGLRC__* HGLRC;
struct HINSTANCE__; typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HCURSOR__;   typedef HCURSOR__* HCURSOR;
struct HICON__;     typedef HICON__* HICON;
struct HBRUSH__;    typedef HBRUSH__* HBRUSH;
struct HMENU__;     typedef HMENU__* HMENU;
// clang-format on
typedef void* HANDLE;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct POINT {
  LONG x;
  LONG y;
};

// What WM_CREATE carries in lParam: the arguments of CreateWindowExA.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // The height comes before the width and y before x, the reverse of CreateWindowExA's arguments;
  // initialising by position in argument order would swap them.
  int cy;
  int cx;
  int y;
  int x;
  // Signed, although CreateWindowExA takes a DWORD: WS_POPUP alone reads as -2147483648 here, so
  // test bits instead of comparing magnitudes.
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// The process start-up information; only the show-window fields carry anything here.
struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
#define STARTF_USESHOWWINDOW 0x00000001

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// The display-mode record, laid out as the real 156-byte ANSI record.
struct DEVMODEA {
  BYTE dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  // The mask of DM_ bits that says which members a request means. Width and height alone are
  // 0x00080000 | 0x00100000 = 0x00180000; a value stored without its bit does not count as
  // requested.
  DWORD dmFields;
  // The real record overlays these 16 bytes, up to dmDisplayFixedOutput, with printer settings in
  // a union; only the display half is declared.
  LONG dmPositionX;
  LONG dmPositionY;
  DWORD dmDisplayOrientation;
  DWORD dmDisplayFixedOutput;
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[32];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
// The sum without padding: 32 name bytes, 8 of WORDs, 4 of dmFields, 16 of position and
// orientation, 10 of shorts, 32 of form name and 2 of dmLogPixels make 104, a multiple of 4; the
// 13 DWORDs after it add 52.
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA must keep the real layout");

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};
// Two WORDs and a DWORD make 8 bytes, the 20 single bytes bring it to 28, already aligned for the
// three DWORD masks that end it at 40.
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40,
              "PIXELFORMATDESCRIPTOR must keep the real layout");

// Carries a 16-bit number in the pointer itself, so the result is not a string and must not be
// dereferenced. The WORD cast drops higher bits: 65537 becomes 1.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IDC_ARROW MAKEINTRESOURCEA(32512)
// For a WM_SIZE lParam of 0x01E00280 this gives 0x0280 = 640, the width, and HIWORD 0x01E0 = 480.
// Both are unsigned: a WM_MOVE coordinate of -8 arrives as 65528 until cast to a signed 16-bit
// type.
#define LOWORD(l) (static_cast<WORD>(static_cast<uintptr_t>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<uintptr_t>(l) >> 16) & 0xFFFF))
// Each half is cut to 16 bits before joining, so a negative low half cannot spill into the high
// one: (-8, 5) gives 0x0005FFF8. The high half is widened to DWORD before the shift to keep it out
// of a signed int's sign bit.
#define MAKELPARAM(lo, hi)                                          \
  (static_cast<LPARAM>(static_cast<DWORD>((static_cast<WORD>(lo)) | \
                                          (static_cast<DWORD>(static_cast<WORD>(hi)) << 16))))

// Class styles
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC 0x0020

// Window styles
#define WS_POPUP 0x80000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_VISIBLE 0x10000000u
// Two bits, border and dialog frame, so a window has a caption only when (style & WS_CAPTION) ==
// WS_CAPTION; a nonzero test also accepts a plain border.
#define WS_CAPTION 0x00C00000u

// Messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
// A request, not the end: default handling answers it with DestroyWindow, which sends WM_DESTROY,
// where a program usually calls PostQuitMessage.
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
// Windows uses the low four bits of WM_SYSCOMMAND's wParam itself, so mask with 0xFFF0 before
// comparing: 0xF063 becomes 0xF060.
#define SC_CLOSE 0xF060
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
// The cast makes it the most negative int, since positions and sizes are passed as int; no
// sensible coordinate collides with it.
#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// PeekMessage
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
// Stands for the wShowWindow value that the process was started with.
#define SW_SHOWDEFAULT 10

// Display settings
#define CDS_TEST 0x00000002
#define CDS_FULLSCREEN 0x00000004
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DM_BITSPERPEL 0x00040000
#define DM_PELSWIDTH 0x00080000
#define DM_PELSHEIGHT 0x00100000
#define DM_DISPLAYFREQUENCY 0x00400000

// Message boxes
#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define IDOK 1

// Pixel formats
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_GENERIC_FORMAT 0x00000040
// The two DONTCARE bits belong in a request to ChoosePixelFormat; they do not describe a format.
#define PFD_DEPTH_DONTCARE 0x20000000
#define PFD_DOUBLEBUFFER_DONTCARE 0x40000000
#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0

// Device capabilities
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
// Colour depth is BITSPIXEL times PLANES: 32 x 1 = 32 on a packed screen, 1 x 4 = 4 on a planar
// one.
#define PLANES 14

// Files
#define GENERIC_READ 0x80000000u
// The POSIX CreateFileA ignores the share mode, so these bits keep nobody else out there.
#define FILE_SHARE_READ 0x00000001u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_WRITE 0x00000002u
// The dispositions are alternatives, not bits to combine. CREATE_NEW fails on an existing file,
// CREATE_ALWAYS empties it and OPEN_ALWAYS keeps its contents; OPEN_EXISTING and TRUNCATE_EXISTING
// fail when there is none.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
// What CreateFileA returns on failure. It is not null, so a null test would take a failed open for
// a good handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
// All bits set, FILE_ATTRIBUTE_DIRECTORY included: compare with this value before testing bits, or
// a missing file looks like a directory.
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(0xFFFFFFFFu))
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

// Virtual-key codes
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
// '0'..'9' are 0x30..0x39 and 'A'..'Z' 0x41..0x5A, as their characters.
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The keypad digits follow in order, so digit 7 is 0x60 + 7 = 0x67.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// The characters noted here are those of the US layout; other layouts put others on these keys, so
// text is better taken from WM_CHAR.
#define VK_OEM_1 0xBA     // ;:
#define VK_OEM_PLUS 0xBB  // =+
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF    // /?
#define VK_OEM_3 0xC0    // `~
#define VK_OEM_4 0xDB    // [{
#define VK_OEM_5 0xDC    // \|
#define VK_OEM_6 0xDD    // ]}
#define VK_OEM_7 0xDE    // '"
#define VK_OEM_102 0xE2  // the extra key left of Z on 102-key keyboards

// The calls live in namespace OpenGLutils::Win32, so that none of them reaches the global names
// of a program that links the texture module (its own CreateFileA, or Wine's); the
// using-declarations after them give the program's code the real API's names.
namespace OpenGLutils::Win32 {

// kernel32
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
LPSTR WINAPI GetCommandLineA();
void WINAPI GetStartupInfoA(STARTUPINFOA* lpStartupInfo);
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          void* lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Reaching the end is success with a short count: asking 16 bytes of a 10-byte file returns TRUE
// with 10, and the next call TRUE with 0. FALSE after a read error still reports the bytes copied
// before it.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     DWORD* lpNumberOfBytesRead, void* lpOverlapped);
BOOL WINAPI CloseHandle(HANDLE hObject);
// The executable's own path (hModule NULL; there is no other module here).
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);

// user32
HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
// The window procedure runs with WM_CREATE before this returns, so it must use the HWND it is
// passed, not the variable that awaits the result.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam);
BOOL WINAPI DestroyWindow(HWND hWnd);
// Returns whether the window was visible before, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
BOOL WINAPI UpdateWindow(HWND hWnd);
HWND WINAPI SetFocus(HWND hWnd);
// Returns FALSE at once when nothing is waiting, which lets a render loop go on. WM_QUIT comes out
// as a message with TRUE, so the loop must look for it.
BOOL WINAPI PeekMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg);
// Waits for a message and returns 0 for WM_QUIT, which ends the usual loop.
BOOL WINAPI GetMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// Queues the WM_CHAR for a key-down and leaves the message itself unchanged; without this call
// before DispatchMessageA no characters arrive.
BOOL WINAPI TranslateMessage(const MSG* lpMsg);
LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Only makes the loop receive WM_QUIT, with the exit code in wParam; the caller goes on running.
void WINAPI PostQuitMessage(int nExitCode);
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
HDC WINAPI GetDC(HWND hWnd);
int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags);
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// gdi32
int WINAPI GetDeviceCaps(HDC hdc, int index);
// Returns the nearest format's index, counted from 1, or 0 on failure; the nearest may still lack
// something that was asked for.
int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
// Must come before wglCreateContext, and a window's format can be set only once on Windows;
// another format needs a new window.
BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);
BOOL WINAPI SwapBuffers(HDC hdc);

// opengl32
HGLRC WINAPI wglCreateContext(HDC hdc);
// A null hglrc leaves the calling thread without a current context, the usual step before
// wglDeleteContext.
BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC hglrc);
BOOL WINAPI wglDeleteContext(HGLRC hglrc);
HGLRC WINAPI wglGetCurrentContext();

}  // namespace OpenGLutils::Win32

using OpenGLutils::Win32::ChangeDisplaySettingsA;
using OpenGLutils::Win32::ChoosePixelFormat;
using OpenGLutils::Win32::CloseHandle;
using OpenGLutils::Win32::CreateFileA;
using OpenGLutils::Win32::CreateWindowExA;
using OpenGLutils::Win32::DefWindowProcA;
using OpenGLutils::Win32::DestroyWindow;
using OpenGLutils::Win32::DispatchMessageA;
using OpenGLutils::Win32::GetCommandLineA;
using OpenGLutils::Win32::GetDC;
using OpenGLutils::Win32::GetDeviceCaps;
using OpenGLutils::Win32::GetFileAttributesA;
using OpenGLutils::Win32::GetMessageA;
using OpenGLutils::Win32::GetModuleFileNameA;
using OpenGLutils::Win32::GetModuleHandleA;
using OpenGLutils::Win32::GetStartupInfoA;
using OpenGLutils::Win32::LoadCursorA;
using OpenGLutils::Win32::MessageBoxA;
using OpenGLutils::Win32::PeekMessageA;
using OpenGLutils::Win32::PostQuitMessage;
using OpenGLutils::Win32::ReadFile;
using OpenGLutils::Win32::RegisterClassA;
using OpenGLutils::Win32::ReleaseDC;
using OpenGLutils::Win32::SendMessageA;
using OpenGLutils::Win32::SetFocus;
using OpenGLutils::Win32::SetPixelFormat;
using OpenGLutils::Win32::ShowWindow;
using OpenGLutils::Win32::SwapBuffers;
using OpenGLutils::Win32::TranslateMessage;
using OpenGLutils::Win32::UpdateWindow;
using OpenGLutils::Win32::wglCreateContext;
using OpenGLutils::Win32::wglDeleteContext;
using OpenGLutils::Win32::wglGetCurrentContext;
using OpenGLutils::Win32::wglMakeCurrent;

#endif  // _WIN32
