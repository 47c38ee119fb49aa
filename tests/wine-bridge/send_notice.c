/* A Windows source program in miniature: finds the print manager's window by its class
 * "TFormVentor" and announces a job with WM_COPYDATA, as DAVoda and ZUZire do.
 *
 *   send_notice.exe COMMAND FOLDER FILE [REPEAT]
 *
 * FOLDER is a Windows path ending with '\'. With REPEAT the notice is sent that many times and
 * the mean time of one SendMessage is printed in microseconds (the bridge forwards inside it).
 * Exit status 0 when every notice was sent, 3 when no window was found. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void set_short_string(unsigned char* field, const char* text) {
  size_t n = strlen(text);
  field[0] = (unsigned char)n;
  memcpy(field + 1, text, n);
}

int main(int argc, char** argv) {
  unsigned char record[292];
  COPYDATASTRUCT data;
  HWND window = NULL;
  LARGE_INTEGER frequency, start, end;
  int repeat = argc > 4 ? atoi(argv[4]) : 1, i;
  if (argc < 4 || strlen(argv[2]) > 128 || strlen(argv[3]) > 100) return 2;
  /* The bridge may still be starting. */
  for (i = 0; i < 200 && !window; ++i) {
    window = FindWindowA("TFormVentor", NULL);
    if (!window) Sleep(50);
  }
  if (!window) return 3;
  memset(record, 0, sizeof record);
  set_short_string(record + 8, argv[3]);
  set_short_string(record + 137, argv[2]);
  set_short_string(record + 266, "wine");
  data.dwData = (ULONG_PTR)strtoul(argv[1], NULL, 10);
  data.cbData = sizeof record;
  data.lpData = record;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (i = 0; i < repeat; ++i) SendMessageA(window, WM_COPYDATA, 0, (LPARAM)&data);
  QueryPerformanceCounter(&end);
  if (argc > 4)
    printf("%.0f\n", (double)(end.QuadPart - start.QuadPart) * 1e6 / (double)frequency.QuadPart / repeat);
  return 0;
}
