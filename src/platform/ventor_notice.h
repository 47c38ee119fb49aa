/* ventor_notice.h: announcing a print job to the running print manager Ventor.
 *
 * A program that has written a report package (.brex) tells the print manager about it with
 * one job notice: a command code and the 292-byte record below, sent over the print manager's
 * local socket. This header is all a sender written in C or C++ needs (POSIX only); the
 * format itself is described in docs/notices.md for senders in other languages.
 *
 *   struct ventor_notice_record n;
 *   ventor_notice_clear(&n);
 *   if (ventor_notice_set(n.folder, sizeof n.folder, "/home/eva/ventor/brex/") != 0 ||
 *       ventor_notice_set(n.file_name, sizeof n.file_name, "faktura.brex") != 0) ...too long
 *   int answer = ventor_notice_send(socket_path, 1, &n, 0, 10000);
 *
 * Texts are in code page 1250. The socket's path is printed by `ventorctl notify --socket`
 * (it depends on the user and the print manager's program folder).
 */
#ifndef VENTOR_NOTICE_H
#define VENTOR_NOTICE_H

#include <errno.h>
#include <poll.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#define VENTOR_NOTICE_RECORD_SIZE 292

/* The command codes with a meaning of their own; any other code (1 is usual) announces a
 * package to preview. */
#define VENTOR_COMMAND_PREVIEW 1
#define VENTOR_COMMAND_CONVERT_LIST 2          /* list file: packages to PDF files */
#define VENTOR_COMMAND_CONVERT_LIST_AND_END 3  /* the same, then the print manager ends */
#define VENTOR_COMMAND_CONVERT_LIST_PROTECTED 4 /* list file with PDF passwords */
#define VENTOR_COMMAND_CONVERT_AND_OPEN 5      /* one package to PDF, opened; then it ends */

/* Short strings: element [0] is the length, then up to sizeof - 1 bytes of text. */
struct ventor_notice_record {
  unsigned char reserved1[8];
  unsigned char file_name[101];       /* the package, or the list file (commands 2 to 4) */
  unsigned char output_subfolder[28]; /* commands 2 to 5: subfolder for the PDF files */
  unsigned char folder[129];          /* the file's folder, ending with '/' */
  unsigned char note[21];             /* shown in braces in the list of current jobs */
  unsigned char flag_a;               /* kept with the job */
  unsigned char flag_b;               /* kept with the job */
  unsigned char reserved2[2];
  unsigned char minimise;             /* nonzero: minimise the print manager, 0: restore it */
};
typedef char ventor_notice_record_size_check[sizeof(struct ventor_notice_record) == VENTOR_NOTICE_RECORD_SIZE ? 1 : -1];

/* The answers of ventor_notice_send. */
#define VENTOR_ANSWER_ACCEPTED 'A'  /* the notice was taken (without waiting) */
#define VENTOR_ANSWER_REFUSED 'R'   /* a malformed record */
#define VENTOR_RESULT_OPENED 'O'    /* waited: the package was loaded and previewed */
#define VENTOR_RESULT_CONVERTED 'C' /* waited: every PDF was written */
#define VENTOR_RESULT_FAILED 'E'    /* waited: the load or a conversion failed */
#define VENTOR_RESULT_DROPPED 'D'   /* waited: empty name or folder, or no such file */
#define VENTOR_RESULT_LISTED 'L'    /* waited: the designer is open, the job is only listed */
#define VENTOR_ERROR_NOT_RUNNING (-1) /* no print manager listens on the socket */
#define VENTOR_ERROR_NO_ANSWER (-2)   /* it did not answer in time, or went away */

static inline void ventor_notice_clear(struct ventor_notice_record* record) { memset(record, 0, sizeof *record); }

/* Sets a short string; -1 (and nothing changed) when the text does not fit: never cut. */
static inline int ventor_notice_set(unsigned char* field, size_t field_size, const char* text) {
  const size_t length = strlen(text);
  if (field_size < 1 || length > field_size - 1 || length > 255) return -1;
  memset(field, 0, field_size);
  field[0] = (unsigned char)length;
  memcpy(field + 1, text, length);
  return 0;
}

/* Waits for one byte, at most timeout_ms (negative: without limit). */
static inline int ventor_notice_read_byte_(int fd, int timeout_ms) {
  struct pollfd p;
  unsigned char byte;
  ssize_t n;
  p.fd = fd;
  p.events = POLLIN;
  p.revents = 0;
  for (;;) {
    const int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return VENTOR_ERROR_NO_ANSWER;
    n = read(fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? byte : VENTOR_ERROR_NO_ANSWER;
  }
}

/* Sends one notice. Without wait the answer is VENTOR_ANSWER_ACCEPTED or _REFUSED; with wait
 * it is _REFUSED or one of the VENTOR_RESULT_ codes, once the print manager has dealt with the
 * job (a preview counts as soon as it is shown). timeout_ms bounds the wait for the
 * acceptance; the wait for a result has no limit. Negative: VENTOR_ERROR_. */
static inline int ventor_notice_send(const char* socket_path, uint32_t command,
                                     const struct ventor_notice_record* record, int wait, int timeout_ms) {
  unsigned char frame[1 + 4 + VENTOR_NOTICE_RECORD_SIZE];
  struct sockaddr_un address;
  size_t sent = 0;
  int fd, answer;
  if (strlen(socket_path) >= sizeof address.sun_path) return VENTOR_ERROR_NOT_RUNNING;
  frame[0] = (unsigned char)(wait ? 'W' : 'J');
  frame[1] = (unsigned char)(command & 0xFF);
  frame[2] = (unsigned char)((command >> 8) & 0xFF);
  frame[3] = (unsigned char)((command >> 16) & 0xFF);
  frame[4] = (unsigned char)((command >> 24) & 0xFF);
  memcpy(frame + 5, record, VENTOR_NOTICE_RECORD_SIZE);
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, socket_path, strlen(socket_path));
  fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return VENTOR_ERROR_NOT_RUNNING;
  if (connect(fd, (const struct sockaddr*)&address, sizeof address) != 0) {
    close(fd);
    return VENTOR_ERROR_NOT_RUNNING;
  }
  while (sent < sizeof frame) {
    const ssize_t n = send(fd, frame + sent, sizeof frame - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return VENTOR_ERROR_NO_ANSWER;
    }
    sent += (size_t)n;
  }
  answer = ventor_notice_read_byte_(fd, timeout_ms);
  if (wait && answer == VENTOR_ANSWER_ACCEPTED) answer = ventor_notice_read_byte_(fd, -1);
  close(fd);
  return answer;
}

#endif /* VENTOR_NOTICE_H */
