// The bytes that matter when DEFS.CON is read item by item, and what each
// does: the one statement of the item rules (kItemBytes below). The
// reader's steps, the scans that skip over ordinary bytes (byte_scan.h) and
// the trimming all take their bytes from it, so a changed rule is a changed
// row. Every byte not in the table is gathered unchanged wherever it stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvidal::textfile {

// The two kinds of item: a plain one runs to a line end or a comma; a quoted
// one, whose first byte after spaces is a double quote, to the next quote.
enum class RunKind : std::uint8_t { kPlain, kQuoted };

// What a byte does while an item is gathered.
enum class ByteRole : std::uint8_t {
  kGathered,     // taken into the item unchanged
  kDropped,      // never part of an item
  kLineFeed,     // dropped with the line feeds after it and a line end after those
  kLineEnd,      // ends the item; a line feed right after it belongs to it
  kSeparator,    // ends the item and is used up
  kClosesQuote,  // ends the text of a quoted item; as the first byte (after spaces) it opens one
  kEndsData,     // the end of the data, except from a character device
};

// What a byte is to the trimming of the gathered bytes.
enum class Blank : std::uint8_t {
  kNone,
  kLeading,  // trimmed from the front only
  kSpace,    // trimmed from both ends; also skipped before an item and after a closing quote
};

struct ItemByte {
  std::uint8_t byte;
  ByteRole in_plain;
  ByteRole in_quoted;
  Blank blank;
};

// clang-format off
inline constexpr std::array<ItemByte, 8> kItemBytes = {{
    // byte  in a plain item       in a quoted item        as a blank
    {0x00,   ByteRole::kDropped,   ByteRole::kDropped,     Blank::kNone},     // NUL
    {0x09,   ByteRole::kGathered,  ByteRole::kGathered,    Blank::kLeading},  // TAB
    {0x0A,   ByteRole::kLineFeed,  ByteRole::kGathered,    Blank::kLeading},  // LF
    {0x0D,   ByteRole::kLineEnd,   ByteRole::kGathered,    Blank::kNone},     // CR
    {0x1A,   ByteRole::kEndsData,  ByteRole::kEndsData,    Blank::kNone},     // Ctrl-Z
    {0x20,   ByteRole::kGathered,  ByteRole::kGathered,    Blank::kSpace},    // space
    {0x22,   ByteRole::kGathered,  ByteRole::kClosesQuote, Blank::kNone},     // double quote
    {0x2C,   ByteRole::kSeparator, ByteRole::kGathered,    Blank::kNone},     // comma
}};
// clang-format on

namespace item_bytes_detail {

struct Roles {
  ByteRole in_plain = ByteRole::kGathered;
  ByteRole in_quoted = ByteRole::kGathered;
  Blank blank = Blank::kNone;
};

constexpr std::array<Roles, 256> roles_of_every_byte() {
  std::array<Roles, 256> roles{};
  for (const ItemByte& b : kItemBytes) roles[b.byte] = Roles{b.in_plain, b.in_quoted, b.blank};
  return roles;
}

inline constexpr std::array<Roles, 256> kRoles = roles_of_every_byte();

// The one byte that has `role` in a plain item, or else in a quoted one.
constexpr std::uint8_t byte_with_role(ByteRole role) {
  for (const ItemByte& b : kItemBytes) {
    if (b.in_plain == role) return b.byte;
  }
  for (const ItemByte& b : kItemBytes) {
    if (b.in_quoted == role) return b.byte;
  }
  return 0;
}

constexpr std::size_t count_with_role(ByteRole role) {
  std::size_t n = 0;
  for (const ItemByte& b : kItemBytes) n += b.in_plain == role || b.in_quoted == role;
  return n;
}

constexpr std::size_t count_with_blank(Blank blank) {
  std::size_t n = 0;
  for (const ItemByte& b : kItemBytes) n += b.blank == blank;
  return n;
}

constexpr std::uint8_t byte_with_blank(Blank blank) {
  for (const ItemByte& b : kItemBytes) {
    if (b.blank == blank) return b.byte;
  }
  return 0;
}

}  // namespace item_bytes_detail

template <RunKind kind>
constexpr ByteRole role(std::uint8_t byte) {
  if constexpr (kind == RunKind::kPlain) {
    return item_bytes_detail::kRoles[byte].in_plain;
  } else {
    return item_bytes_detail::kRoles[byte].in_quoted;
  }
}

constexpr Blank blank(std::uint8_t byte) { return item_bytes_detail::kRoles[byte].blank; }

// The bytes that the reader's shortcuts look for by value. Each rule has
// exactly one byte, so each can be found by a single compare.
static_assert(item_bytes_detail::count_with_role(ByteRole::kEndsData) == 1);
static_assert(item_bytes_detail::count_with_role(ByteRole::kLineEnd) == 1);
static_assert(item_bytes_detail::count_with_role(ByteRole::kLineFeed) == 1);
static_assert(item_bytes_detail::count_with_role(ByteRole::kClosesQuote) == 1);
static_assert(item_bytes_detail::count_with_blank(Blank::kSpace) == 1);

// Ends the data, in either kind of item and between items.
inline constexpr std::uint8_t kDataEndByte = item_bytes_detail::byte_with_role(ByteRole::kEndsData);
static_assert(role<RunKind::kPlain>(kDataEndByte) == ByteRole::kEndsData &&
              role<RunKind::kQuoted>(kDataEndByte) == ByteRole::kEndsData);
// Ends a line; the line feed is the one that may follow it.
inline constexpr std::uint8_t kLineEndByte = item_bytes_detail::byte_with_role(ByteRole::kLineEnd);
inline constexpr std::uint8_t kLineFeedByte = item_bytes_detail::byte_with_role(ByteRole::kLineFeed);
// Opens a quoted item as its first byte, and closes it.
inline constexpr std::uint8_t kQuoteByte = item_bytes_detail::byte_with_role(ByteRole::kClosesQuote);
// Skipped before an item and trimmed from both ends of it.
inline constexpr std::uint8_t kSpaceByte = item_bytes_detail::byte_with_blank(Blank::kSpace);

// The bytes on which a run of gathered bytes in an item of `kind` stops: all
// that do anything else than being gathered.
template <RunKind kind>
constexpr auto stopping_bytes() {
  constexpr std::size_t count = [] {
    std::size_t n = 0;
    for (const ItemByte& b : kItemBytes) n += role<kind>(b.byte) != ByteRole::kGathered;
    return n;
  }();
  std::array<std::uint8_t, count> bytes{};
  std::size_t i = 0;
  for (const ItemByte& b : kItemBytes) {
    if (role<kind>(b.byte) != ByteRole::kGathered) bytes[i++] = b.byte;
  }
  return bytes;
}

}  // namespace korvidal::textfile
