/* ventor-wine-bridge.exe: the print manager's window as the Windows source programs see it.
 *
 * On a Linux desk the source programs run under Wine. They look the print manager up by its
 * window class "TFormVentor" and send it WM_COPYDATA: dwData the command code, lpData the
 * 292-byte job notice. This program, started by ventor in the user's Wine prefix, owns a
 * hidden top-level window of that class and forwards each notice as a frame to the print
 * manager's local socket, then returns 0 as the print manager's window did.
 *
 *   ventor-wine-bridge.exe --socket UNIX-PATH --ventorctl UNIX-PATH --home UNIX-PATH
 *                          [--road unix|ventorctl]
 *
 * --home is the print manager's program folder, which names its socket for ventorctl.
 *
 * Two roads reach the socket: Wine's Winsock with AF_UNIX (a connect and a write), or starting
 * "ventorctl notify --frame-hex" as a Unix program with the frame as its argument (a process
 * start: about 30 ms a notice under Wine 8.0). The first is tried first and the second taken
 * when it fails: Wine 8.0, Debian 12's, has no AF_UNIX sockets (socket() fails with
 * WSAEAFNOSUPPORT at once), later Wines have them.
 *
 * The Folder of a notice is a Windows path ("C:\DAVODA\BREX\"); the print manager needs the
 * Unix path of the same folder, which Wine knows (wine_get_unix_file_name). A folder whose
 * Unix path does not fit the record's 128 bytes stays as it is, and the print manager drops
 * the notice as one naming no file.
 *
 * Only one bridge serves a Wine prefix: a second finds the window and ends. The bridge ends
 * by itself once the print manager's socket is gone.
 *
 * The other direction: the print manager reaches a window of the maker's Windows tools (the
 * web tool's "TFormVIru") through one short run of the bridge in the prefix,
 *
 *   ventor-wine-bridge.exe --window CLASS (--find | --front | --copydata HEX [--handles])
 *
 * which finds the top-level window of that class and either only reports it, brings it to the
 * front, or sends it WM_COPYDATA (dwData 0) with the bytes of HEX. With --handles the record's
 * first eight bytes become the receiving window's handle and the handle of the print
 * manager's window here (the bridge's own window, or 0 when no bridge runs), both 32 bits,
 * little endian, as a Windows print manager would have written them. Exit status: 0 done,
 * 1 no such window, 2 wrong call.
 */
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <windows.h>
#include <afunix.h>
#include <shellapi.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#define RECORD_SIZE 292
#define FRAME_SIZE (1 + 4 + RECORD_SIZE)
#define FOLDER_OFFSET 137
#define FOLDER_CAPACITY 128
#define ANSWER_TIMEOUT_MS 10000
#define SOCKET_CHECK_MS 5000
#define TIMER_SOCKET_CHECK 1
#define COPYDATA_LIMIT 65536 /* bytes a --copydata request may carry */

static wchar_t g_socket_unix[1024];      /* the socket's Unix path */
static char g_socket_dos[MAX_PATH * 3];  /* the same as a Windows path, for Winsock */
static wchar_t g_ventorctl[1024];        /* ventorctl's Unix path */
static wchar_t g_home[1024];             /* the print manager's program folder */
static int g_road_unix = 1;
/* The one-shot run towards a tool's window. */
static wchar_t g_window_class[256];
static const wchar_t* g_window_action = L"";
static wchar_t* g_copydata_hex;
static int g_handles = 0;

typedef char* (CDECL* unix_name_fn)(LPCWSTR);
typedef WCHAR* (CDECL* dos_name_fn)(LPCSTR);

typedef void (*any_fn)(void);
/* Wine's own functions of kernel32; not there under Windows. */
static any_fn wine_function(const char* name) {
  return (any_fn)GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}

/* The record's Folder as the Unix path Wine maps it to, when it is a Windows path. */
static void translate_folder(unsigned char* record) {
  unsigned char* field = record + FOLDER_OFFSET;
  unsigned length = field[0];
  char folder[FOLDER_CAPACITY + 1];
  WCHAR wide[FOLDER_CAPACITY + 1];
  WCHAR unix_wide[4096];
  char cp1250[4096];
  unix_name_fn to_unix = (unix_name_fn)wine_function("wine_get_unix_file_name");
  char* unix_path;
  int n, ends_with_separator;
  BOOL lossy = FALSE;
  if (length == 0 || length > FOLDER_CAPACITY || !to_unix) return;
  memcpy(folder, field + 1, length);
  folder[length] = 0;
  if (folder[0] == '/') return; /* a Unix path already */
  ends_with_separator = folder[length - 1] == '\\' || folder[length - 1] == '/';
  n = MultiByteToWideChar(1250, 0, folder, -1, wide, FOLDER_CAPACITY + 1);
  if (n <= 0) return;
  unix_path = to_unix(wide);
  if (!unix_path) return;
  n = MultiByteToWideChar(CP_UTF8, 0, unix_path, -1, unix_wide, 4096);
  HeapFree(GetProcessHeap(), 0, unix_path);
  if (n <= 0) return;
  n = WideCharToMultiByte(1250, WC_NO_BEST_FIT_CHARS, unix_wide, -1, cp1250, sizeof cp1250 - 2, NULL, &lossy);
  if (n <= 0 || lossy) return;
  n = (int)strlen(cp1250);
  if (ends_with_separator && (n == 0 || cp1250[n - 1] != '/')) cp1250[n++] = '/';
  if (n > FOLDER_CAPACITY) return;
  memset(field, 0, FOLDER_CAPACITY + 1);
  field[0] = (unsigned char)n;
  memcpy(field + 1, cp1250, (size_t)n);
}

/* The frame to the socket through Wine's Winsock; 0 when the print manager took it. */
static int forward_unix(const unsigned char* frame) {
  struct sockaddr_un address;
  SOCKET s;
  char answer = 0;
  DWORD timeout = ANSWER_TIMEOUT_MS;
  int sent = 0, ok = -1;
  if (!g_road_unix || !g_socket_dos[0] || strlen(g_socket_dos) >= sizeof address.sun_path) return -1;
  s = socket(AF_UNIX, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return -1;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  strcpy(address.sun_path, g_socket_dos);
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char*)&timeout, sizeof timeout);
  if (connect(s, (struct sockaddr*)&address, sizeof address) == 0) {
    while (sent < FRAME_SIZE) {
      int n = send(s, (const char*)frame + sent, FRAME_SIZE - sent, 0);
      if (n <= 0) break;
      sent += n;
    }
    if (sent == FRAME_SIZE && recv(s, &answer, 1, 0) == 1) ok = 0;
  }
  closesocket(s);
  return ok;
}

/* The frame through "ventorctl notify --frame-hex HEX", started as a Unix program. The frame
 * (without its kind byte) goes as an argument: Wine gives a Unix program its arguments, but
 * /dev/null for standard input whatever handle the Windows side passes. */
static int forward_ventorctl(const unsigned char* frame) {
  static const wchar_t digits[] = L"0123456789abcdef";
  STARTUPINFOW si;
  PROCESS_INFORMATION pi;
  wchar_t command[4096];
  WCHAR* dos;
  DWORD code = 1;
  dos_name_fn to_dos = (dos_name_fn)wine_function("wine_get_dos_file_name");
  char ventorctl_utf8[3072];
  int n, i;
  if (!g_ventorctl[0] || !g_home[0] || !to_dos) return -1;
  WideCharToMultiByte(CP_UTF8, 0, g_ventorctl, -1, ventorctl_utf8, sizeof ventorctl_utf8, NULL, NULL);
  dos = to_dos(ventorctl_utf8);
  if (!dos) return -1;
  n = _snwprintf(command, 2048, L"\"%ls\" --home \"%ls\" notify --frame-hex ", dos, g_home);
  if (n < 0) {
    HeapFree(GetProcessHeap(), 0, dos);
    return -1;
  }
  for (i = 1; i < FRAME_SIZE; ++i) {
    command[n++] = digits[frame[i] >> 4];
    command[n++] = digits[frame[i] & 15];
  }
  command[n] = 0;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  if (!CreateProcessW(dos, command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
    HeapFree(GetProcessHeap(), 0, dos);
    return -1;
  }
  HeapFree(GetProcessHeap(), 0, dos);
  WaitForSingleObject(pi.hProcess, ANSWER_TIMEOUT_MS);
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return code == 0 ? 0 : -1;
}

static void forward(uint32_t command, const void* data) {
  unsigned char frame[FRAME_SIZE];
  frame[0] = 'J';
  frame[1] = (unsigned char)(command & 0xFF);
  frame[2] = (unsigned char)((command >> 8) & 0xFF);
  frame[3] = (unsigned char)((command >> 16) & 0xFF);
  frame[4] = (unsigned char)((command >> 24) & 0xFF);
  memcpy(frame + 5, data, RECORD_SIZE);
  translate_folder(frame + 5);
  if (forward_unix(frame) != 0) forward_ventorctl(frame);
}

static int socket_exists(void) {
  return GetFileAttributesA(g_socket_dos) != INVALID_FILE_ATTRIBUTES;
}

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COPYDATA: {
      const COPYDATASTRUCT* data = (const COPYDATASTRUCT*)lparam;
      /* Shorter than a record: no source program wrote it; dropped as the print manager
       * drops it. Bytes beyond the record are not read. */
      if (data && data->lpData && data->cbData >= RECORD_SIZE) forward((uint32_t)data->dwData, data->lpData);
      return 0;
    }
    case WM_TIMER:
      if (wparam == TIMER_SOCKET_CHECK && !socket_exists()) PostQuitMessage(0);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

static int hex_digit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

static void put_handle(unsigned char* field, HWND window) {
  uint32_t value = (uint32_t)(uintptr_t)window; /* window handles are 32-bit values */
  field[0] = (unsigned char)(value & 0xFF);
  field[1] = (unsigned char)((value >> 8) & 0xFF);
  field[2] = (unsigned char)((value >> 16) & 0xFF);
  field[3] = (unsigned char)((value >> 24) & 0xFF);
}

/* The one-shot run: 0 done, 1 no window of the class, 2 wrong call. */
static int to_window(void) {
  static unsigned char data[COPYDATA_LIMIT];
  HWND window = FindWindowW(g_window_class, NULL);
  COPYDATASTRUCT copy;
  size_t digits, i;
  if (wcscmp(g_window_action, L"--find") != 0 && wcscmp(g_window_action, L"--front") != 0 &&
      wcscmp(g_window_action, L"--copydata") != 0)
    return 2;
  if (!window) return 1;
  if (wcscmp(g_window_action, L"--find") == 0) return 0;
  if (wcscmp(g_window_action, L"--front") == 0) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    return 0;
  }
  digits = g_copydata_hex ? wcslen(g_copydata_hex) : 0;
  if (digits % 2 != 0 || digits / 2 > COPYDATA_LIMIT) return 2;
  for (i = 0; i < digits / 2; ++i) {
    int high = hex_digit(g_copydata_hex[2 * i]), low = hex_digit(g_copydata_hex[2 * i + 1]);
    if (high < 0 || low < 0) return 2;
    data[i] = (unsigned char)(high * 16 + low);
  }
  if (g_handles) {
    if (digits / 2 < 8) return 2;
    put_handle(data, window);
    put_handle(data + 4, FindWindowW(L"TFormVentor", NULL));
  }
  copy.dwData = 0;
  copy.cbData = (DWORD)(digits / 2);
  copy.lpData = data;
  SendMessageW(window, WM_COPYDATA, 0, (LPARAM)&copy);
  return 0;
}

static void parse_arguments(void) {
  int argc = 0, i;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return;
  for (i = 1; i < argc; ++i) {
    if (wcscmp(argv[i], L"--find") == 0 || wcscmp(argv[i], L"--front") == 0) g_window_action = argv[i];
    else if (wcscmp(argv[i], L"--handles") == 0) g_handles = 1;
    else if (i + 1 >= argc) break;
    else if (wcscmp(argv[i], L"--socket") == 0) wcsncpy(g_socket_unix, argv[++i], 1023);
    else if (wcscmp(argv[i], L"--ventorctl") == 0) wcsncpy(g_ventorctl, argv[++i], 1023);
    else if (wcscmp(argv[i], L"--home") == 0) wcsncpy(g_home, argv[++i], 1023);
    else if (wcscmp(argv[i], L"--road") == 0) g_road_unix = wcscmp(argv[++i], L"ventorctl") != 0;
    else if (wcscmp(argv[i], L"--window") == 0) wcsncpy(g_window_class, argv[++i], 255);
    else if (wcscmp(argv[i], L"--copydata") == 0) {
      g_window_action = argv[i];
      g_copydata_hex = argv[++i];
    }
  }
  /* argv stays allocated: the hex text of --copydata points into it; the run is short. */
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  WNDCLASSW window_class;
  HWND window;
  MSG message;
  WSADATA wsa;
  (void)previous;
  (void)command_line;
  (void)show;
  parse_arguments();
  if (g_window_class[0]) return to_window();
  if (!g_socket_unix[0]) {
    fprintf(stderr, "ventor-wine-bridge: --socket UNIX-PATH is missing\n");
    return 2;
  }
  if (FindWindowW(L"TFormVentor", NULL)) return 0; /* another bridge serves this prefix */
  {
    dos_name_fn to_dos = (dos_name_fn)wine_function("wine_get_dos_file_name");
    char utf8[3072];
    WCHAR* dos;
    WideCharToMultiByte(CP_UTF8, 0, g_socket_unix, -1, utf8, sizeof utf8, NULL, NULL);
    dos = to_dos ? to_dos(utf8) : NULL;
    if (dos) {
      WideCharToMultiByte(CP_ACP, 0, dos, -1, g_socket_dos, sizeof g_socket_dos, NULL, NULL);
      HeapFree(GetProcessHeap(), 0, dos);
    }
  }
  WSAStartup(MAKEWORD(2, 2), &wsa);
  memset(&window_class, 0, sizeof window_class);
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"TFormVentor";
  if (!RegisterClassW(&window_class)) return 1;
  /* Top-level and never shown: FindWindow finds hidden windows too. */
  window = CreateWindowExW(0, L"TFormVentor", L"Tiskov\x00fd mana\x017e\x0065r Ventor", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                           NULL, NULL, instance, NULL);
  if (!window) return 1;
  SetTimer(window, TIMER_SOCKET_CHECK, SOCKET_CHECK_MS, NULL);
  printf("ventor-wine-bridge: ready\n");
  fflush(stdout);
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  WSACleanup();
  return 0;
}
