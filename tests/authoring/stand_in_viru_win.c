/* stand_in_viru_win.exe: the maker's Windows web tool in miniature, for the test under Wine.
 * It owns a window of the class "TFormVIru" and writes the first WM_COPYDATA it receives to
 * the Windows path %STAND_IN_VIRU_RECORD%: the line "copydata <dwData> <cbData> <own window
 * handle, 8 hex digits>" and the data's bytes; then it ends. Without a request it ends after
 * a minute. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdint.h>
#include <stdio.h>

static char g_record[MAX_PATH];

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) {
    const COPYDATASTRUCT* data = (const COPYDATASTRUCT*)lparam;
    char temporary[MAX_PATH + 8];
    FILE* f;
    snprintf(temporary, sizeof temporary, "%s.tmp", g_record);
    f = fopen(temporary, "wb");
    if (f) {
      fprintf(f, "copydata %lu %lu %08lx\n", (unsigned long)data->dwData, (unsigned long)data->cbData,
              (unsigned long)(uintptr_t)window);
      fwrite(data->lpData, 1, data->cbData, f);
      fclose(f);
      MoveFileExA(temporary, g_record, MOVEFILE_REPLACE_EXISTING);
    }
    PostQuitMessage(0);
    return 1;
  }
  if (message == WM_TIMER || message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  WNDCLASSA window_class;
  HWND window;
  MSG message;
  (void)previous;
  (void)command_line;
  (void)show;
  if (!GetEnvironmentVariableA("STAND_IN_VIRU_RECORD", g_record, sizeof g_record)) return 2;
  memset(&window_class, 0, sizeof window_class);
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.lpszClassName = "TFormVIru";
  if (!RegisterClassA(&window_class)) return 1;
  window = CreateWindowExA(0, "TFormVIru", "vIru", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL, NULL, instance, NULL);
  if (!window) return 1;
  SetTimer(window, 1, 60000, NULL);
  while (GetMessageA(&message, NULL, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
