/* The floor the converter is measured against: the same conversion of
 * DEFS.CON into NAMES.H, in the current directory, with exactly the same
 * file requests (reads of 512 bytes; NAMES.H opened without cutting it, cut
 * at the first write-out, written in 512-byte blocks, each block only when a
 * byte arrives while the buffer is full, the rest at the end), and nothing
 * else: no screen, no key, no reports. A run that korvidal would end with a
 * run-time error writes out what NAMES.H holds and exits with that error's
 * number.
 *
 * Built by bench/run_benchmark.sh (cc -O2); not part of the product.
 *
 * Usage: floor_converter   (in the folder that holds DEFS.CON)
 */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the trailing-space scan counts on little-endian words"
#endif

enum { kBlock = 512, kMaxGathered = 32766, kScanPad = 16 };

static const char kHeader[] =
    "// This names.h file created using KORVIDAL\r\n"
    "// Be careful when changing this file - it is parsed by Editart and Build.\r\n";

static int errno_is_eintr(void) { return errno == EINTR; }

/* Writes out what NAMES.H still holds, as korvidal's ending does, and exits
 * with `code`. */
static _Noreturn void fail(int code);

/* ---- DEFS.CON ---------------------------------------------------------- */

static int in_fd;
/* A block and room behind it for the 16-byte scan to run over its end. */
static unsigned char in_buf[kBlock + kScanPad];
static size_t in_fill, in_pos;
static int data_remaining = 1;

static int refill(void) {
  ssize_t n;
  do n = read(in_fd, in_buf, kBlock);
  while (n < 0 && errno_is_eintr());
  if (n < 0) exit(75);
  in_fill = (size_t)n;
  in_pos = 0;
  in_buf[in_fill] = 0; /* every scan stops here */
  if (n == 0) {
    data_remaining = 0;
    return 0;
  }
  return 1;
}

/* The next byte, or -1 at the end of data (the physical end or a Ctrl-Z). */
static inline int take(void) {
  if (!data_remaining) return -1;
  if (in_pos == in_fill && !refill()) return -1;
  unsigned char b = in_buf[in_pos++];
  if (b == 0x1A) {
    --in_pos;
    data_remaining = 0;
    return -1;
  }
  return b;
}

static void step_back(void) { --in_pos; }

/* How many bytes from in_buf + in_pos come before the first NUL, CR, LF,
 * comma or Ctrl-Z (plain) or NUL, double quote or Ctrl-Z (quoted). The NUL
 * after the filled part ends every scan. */
static size_t scan(int quoted) {
  const unsigned char* start = in_buf + in_pos;
  const unsigned char* p = start;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ctrl_z = _mm_set1_epi8(0x1A);
  const __m128i cr = _mm_set1_epi8(quoted ? '"' : '\r');
  const __m128i lf = _mm_set1_epi8(quoted ? '"' : '\n');
  const __m128i comma = _mm_set1_epi8(quoted ? '"' : ',');
  for (;;) {
    __m128i v = _mm_loadu_si128((const __m128i*)p);
    __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, ctrl_z)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, comma)));
    int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return (size_t)(p - start) + (size_t)__builtin_ctz((unsigned)mask);
    p += 16;
  }
#else
  if (quoted) {
    while (*p != 0 && *p != 0x1A && *p != '"') ++p;
  } else {
    while (*p != 0 && *p != 0x1A && *p != '\r' && *p != '\n' && *p != ',') ++p;
  }
  return (size_t)(p - start);
#endif
}

/* ---- the item ---------------------------------------------------------- */

static unsigned char item[kMaxGathered + 1];
static size_t gathered;

static void gather(const unsigned char* bytes, size_t n) {
  if (n > kMaxGathered - gathered) fail(5);
  memcpy(item + gathered, bytes, n);
  gathered += n;
}

static void gather_byte(int b) {
  if (gathered == kMaxGathered) fail(5);
  item[gathered++] = (unsigned char)b;
}

/* Gathers the run of ordinary bytes from the read buffer after `b`. */
static void gather_run(int quoted) {
  size_t n = scan(quoted);
  if (in_pos + n > in_fill) n = in_fill - in_pos;
  gather(in_buf + in_pos, n);
  in_pos += n;
}

static void finish_line_end(void) {
  int b = take();
  if (b >= 0 && b != '\n') step_back();
}

static void finish_after_text(void) {
  int b = take();
  while (b == ' ') b = take();
  if (b < 0 || b == ',') return;
  if (b == '\r') {
    finish_line_end();
    return;
  }
  step_back();
}

/* Reads the next item; its bytes are item[*first .. *end). */
static void read_item(size_t* first, size_t* end) {
  int b = take();
  while (b == ' ') b = take();
  if (b < 0) fail(62);
  gathered = 0;
  if (b == '"') {
    gather_byte(b);
    for (b = take(); b >= 0 && b != '"'; b = take()) {
      if (b != 0) {
        gather_byte(b);
        gather_run(1);
      }
    }
    finish_after_text();
  } else {
    for (;;) {
      if (b < 0) {
        finish_after_text();
        break;
      }
      if (b == '\r') {
        finish_line_end();
        break;
      }
      if (b == ',') break;
      if (b == '\n') {
        do b = take();
        while (b == '\n');
        if (b != '\r') continue;
      } else if (b != 0) {
        gather_byte(b);
        gather_run(0);
      }
      b = take();
    }
  }

  size_t f = 0;
  while (f < gathered && (item[f] == ' ' || item[f] == '\t' || item[f] == '\n')) ++f;
  if (f < gathered && item[f] == '"') {
    const unsigned char* close = memchr(item + f + 1, '"', gathered - f - 1);
    *first = f + 1;
    *end = close ? (size_t)(close - item) : gathered;
    return;
  }
  /* Trailing spaces eight at a time, then the rest a byte at a time. */
  size_t e = gathered;
  while (e - f >= 8) {
    uint64_t eight;
    memcpy(&eight, item + e - 8, 8);
    uint64_t other = eight ^ 0x2020202020202020u;
    if (other != 0) {
      e -= (size_t)__builtin_clzll(other) / 8; /* little-endian: the last byte is the highest */
      break;
    }
    e -= 8;
  }
  while (e > f && item[e - 1] == ' ') --e;
  *first = f;
  *end = e;
}

static int end_of_data(void) {
  if (take() < 0) return 1;
  step_back();
  return 0;
}

/* ---- NAMES.H ----------------------------------------------------------- */

static int out_fd;
static unsigned char out_buf[kBlock];
static size_t out_fill;
static int cut_pending = 1;

static void flush(void) {
  size_t n = out_fill;
  out_fill = 0;
  if (cut_pending) {
    cut_pending = 0;
    if (ftruncate(out_fd, 0) != 0 || lseek(out_fd, 0, SEEK_SET) != 0) exit(75);
  }
  if (n == 0) return;
  ssize_t w;
  do w = write(out_fd, out_buf, n);
  while (w < 0 && errno_is_eintr());
  if (w < 0) exit(75);
  if ((size_t)w < n) exit(61);
}

/* The same as putting each byte in turn into the buffer, writing the full
 * buffer out whenever a byte arrives while it is full. */
static void put(const unsigned char* bytes, size_t n) {
  while (n > 0) {
    if (out_fill == kBlock) flush();
    size_t room = kBlock - out_fill;
    size_t k = n < room ? n : room;
    memcpy(out_buf + out_fill, bytes, k);
    out_fill += k;
    bytes += k;
    n -= k;
  }
}

static _Noreturn void fail(int code) {
  flush();
  close(out_fd);
  exit(code);
}

int main(void) {
  in_fd = open("DEFS.CON", O_RDONLY);
  if (in_fd < 0) exit(53);
  out_fd = open("NAMES.H", O_WRONLY | O_CREAT, 0666);
  if (out_fd < 0) exit(75);
  put((const unsigned char*)kHeader, sizeof kHeader - 1);
  for (;;) {
    size_t first, end;
    read_item(&first, &end);
    size_t length = end - first;
    const unsigned char* text = item + first;
    if (length >= 6 && memcmp(text, "define", 6) == 0) {
      if (out_fill + length + 3 <= kBlock) {
        /* The whole line fits: no block can be due inside it. */
        unsigned char* to = out_buf + out_fill;
        to[0] = '#';
        memcpy(to + 1, text, length);
        to[length + 1] = '\r';
        to[length + 2] = '\n';
        out_fill += length + 3;
      } else {
        put((const unsigned char*)"#", 1);
        put(text, length);
        put((const unsigned char*)"\r\n", 2);
      }
    }
    if (length >= 6 && memcmp(text, "// EOF", 6) == 0) break;
    if (end_of_data()) break;
  }
  flush();
  close(in_fd);
  if (close(out_fd) != 0) exit(75);
  return 0;
}
