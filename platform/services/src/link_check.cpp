#include "link_check.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace eng::links {

namespace {
// Links longer than this are not opened: no link the game makes comes near it.
constexpr std::size_t kMaxLinkBytes = 8192;

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// RFC 3986 character classes.
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || isOneOf(c, "-._~"); }
bool isSubDelim(char c) { return isOneOf(c, "!$&'()*+,;="); }

// Code points that must not appear in a link a player is shown or sent to: controls, the
// bidirectional formatting marks (which make "moc.live" read as "evil.com") and invisible ones.
bool isForbiddenCodePoint(std::uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f)) return true;
  if (cp == 0x061c || cp == 0x180e || cp == 0xfeff) return true;
  if (cp >= 0x200b && cp <= 0x200f) return true;  // zero-width characters, LRM, RLM
  if (cp >= 0x2028 && cp <= 0x202e) return true;  // line and paragraph separators, embeddings, overrides
  if (cp >= 0x2060 && cp <= 0x2069) return true;  // word joiner, invisible operators, isolates
  if (cp >= 0xfff9 && cp <= 0xfffb) return true;  // interlinear annotation
  return false;
}

// Spaces other than the ASCII one, which read as a gap in the shown link but not to a parser.
bool isUnicodeSpace(std::uint32_t cp) {
  return cp == 0x00a0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) || cp == 0x202f || cp == 0x205f ||
         cp == 0x3000;
}

// Decodes one UTF-8 sequence at `at` (shortest form, no surrogates, at most U+10FFFF); returns
// its length, or 0 when the bytes are not valid UTF-8.
std::size_t decodeUtf8(std::string_view s, std::size_t at, std::uint32_t& cp) {
  const auto b = [&](std::size_t i) { return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0u; };
  const unsigned lead = b(0);
  auto continuation = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xbf) {
    return b(i) >= lo && b(i) <= hi;
  };
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  if (lead >= 0xc2 && lead <= 0xdf && continuation(1)) {
    cp = ((lead & 0x1fu) << 6) | (b(1) & 0x3fu);
    return 2;
  }
  if (lead >= 0xe0 && lead <= 0xef) {
    const unsigned lo = lead == 0xe0 ? 0xa0 : 0x80, hi = lead == 0xed ? 0x9f : 0xbf;
    if (!continuation(1, lo, hi) || !continuation(2)) return 0;
    cp = ((lead & 0x0fu) << 12) | ((b(1) & 0x3fu) << 6) | (b(2) & 0x3fu);
    return 3;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    const unsigned lo = lead == 0xf0 ? 0x90 : 0x80, hi = lead == 0xf4 ? 0x8f : 0xbf;
    if (!continuation(1, lo, hi) || !continuation(2) || !continuation(3)) return 0;
    cp = ((lead & 0x07u) << 18) | ((b(1) & 0x3fu) << 12) | ((b(2) & 0x3fu) << 6) | (b(3) & 0x3fu);
    return 4;
  }
  return 0;
}

// Valid UTF-8 without forbidden code points; `allowed` are controls that may appear anyway.
const char* textProblem(std::string_view s, std::initializer_list<std::uint32_t> allowed = {}) {
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = decodeUtf8(s, i, cp);
    if (n == 0) return "not valid UTF-8";
    bool excused = false;
    for (std::uint32_t a : allowed) excused = excused || a == cp;
    if (isForbiddenCodePoint(cp) && !excused) return "a control or bidirectional formatting character";
    i += n;
  }
  return nullptr;
}

// A link's text as shown: no space of any kind (the link is valid UTF-8 by now).
bool hasSpace(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = decodeUtf8(s, i, cp);
    if (n == 0) return false;
    if (cp == ' ' || isUnicodeSpace(cp)) return true;
    i += n;
  }
  return false;
}

// Percent-decodes a part already checked to hold only well-formed escapes.
std::string percentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && isHex(s[i + 1]) && isHex(s[i + 2])) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Every character of `part` is ASCII from `ascii()`, a well-formed %XX, or (when `wide`) a
// character beyond ASCII, as internationalised links write them.
template <class Ascii>
const char* partProblem(std::string_view part, Ascii ascii, bool wide, const char* what) {
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '%') {
      if (i + 2 >= part.size() || !isHex(part[i + 1]) || !isHex(part[i + 2])) return "a broken % escape";
      i += 2;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      if (!wide) return what;
    } else if (!ascii(c)) {
      return what;
    }
  }
  return nullptr;
}

// What an escaped part decodes to may be any bytes (data for the server), but no control or
// bidirectional formatting character: the page that echoes it, or a header it lands in, would act
// on it ("%0d%0a" starts a header line, "%E2%80%AE" turns the text round).
const char* escapedProblem(std::string_view part) {
  if (part.find('%') == std::string_view::npos) return nullptr;
  const std::string decoded = percentDecoded(part);
  for (std::size_t i = 0; i < decoded.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = decodeUtf8(decoded, i, cp);
    if (n == 0) {
      ++i;  // a byte that starts no character: plain data
      continue;
    }
    if (isForbiddenCodePoint(cp)) return "an escaped control or bidirectional formatting character";
    i += n;
  }
  return nullptr;
}

// Browsers read a host whose last label is a number (decimal, octal or 0x hex) as an IPv4
// address in shorthand ("0x7f.1" and "2130706433" are 127.0.0.1), and each in its own way; only a
// plain dotted quad says which address the link goes to.
bool endsInNumber(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  const std::size_t dot = host.rfind('.');
  std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    last.remove_prefix(2);
    return std::all_of(last.begin(), last.end(), isHex);
  }
  return !last.empty() && std::all_of(last.begin(), last.end(), isDigit);
}

bool isDottedQuad(std::string_view host) {
  int parts = 0;
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t dot = host.find('.', start);
    if (dot == std::string_view::npos) dot = host.size();
    const std::string_view part = host.substr(start, dot - start);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    int value = 0;
    for (char c : part) {
      if (!isDigit(c)) return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255 || ++parts > 4) return false;
    start = dot + 1;
  }
  return parts == 4;
}

// A DNS name in ASCII: labels of letters, digits and inner hyphens (international names come as
// "xn--" labels), with an optional final dot.
bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  if (host.back() == '.') host.remove_suffix(1);
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t dot = host.find('.', start);
    if (dot == std::string_view::npos) dot = host.size();
    const std::string_view label = host.substr(start, dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!isAlpha(c) && !isDigit(c) && c != '-') return false;
    start = dot + 1;
  }
  return true;
}

bool isIpLiteral(std::string_view inside) {  // what goes between [ and ]
  if (inside.empty() || inside.size() > 45) return false;
  for (char c : inside)
    if (!isHex(c) && c != ':' && c != '.') return false;
  return inside.find(':') != std::string_view::npos;
}

const char* webProblem(std::string_view rest) {
  // "//" authority, then path, query and fragment.
  if (!rest.starts_with("//")) return "no address after the scheme";
  rest.remove_prefix(2);
  const std::size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  const std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
  if (authority.find('@') != std::string_view::npos) return "user information in the address";
  std::string_view host = authority, port;
  if (authority.starts_with("[")) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || !isIpLiteral(authority.substr(1, close - 1))) return "a malformed host";
    host = authority.substr(0, close + 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return "a malformed host";
    if (!after.empty()) port = after.substr(1);
    if (!after.empty() && port.empty()) return "an empty port";
  } else {
    if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (port.empty()) return "an empty port";
    }
    if (host.empty()) return "no host";
    if (!isHostName(host)) return "a malformed host";
    if (endsInNumber(host) && !isDottedQuad(host)) return "a numeric host other than a dotted quad";
  }
  if (!port.empty()) {
    if (port.size() > 5) return "a malformed port";
    unsigned value = 0;
    for (char c : port) {
      if (!isDigit(c)) return "a malformed port";
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return "a malformed port";
  }

  const std::size_t hash = tail.find('#');
  const std::size_t question = tail.substr(0, hash).find('?');
  const std::string_view path = tail.substr(0, std::min(question, hash));
  const std::string_view query = question == std::string_view::npos ? std::string_view{}
                                                                     : tail.substr(question + 1, hash - question - 1);
  const std::string_view fragment = hash == std::string_view::npos ? std::string_view{} : tail.substr(hash + 1);
  auto pchar = [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@'; };
  if (const char* p = partProblem(path, [&](char c) { return pchar(c) || c == '/'; }, true, "a character links may not hold"))
    return p;
  auto queryChar = [&](char c) { return pchar(c) || c == '/' || c == '?'; };
  if (const char* p = partProblem(query, queryChar, true, "a character links may not hold")) return p;
  if (const char* p = partProblem(fragment, queryChar, true, "a character links may not hold")) return p;
  for (std::string_view part : {path, query, fragment})
    if (const char* p = escapedProblem(part)) return p;
  return nullptr;
}

// mailto: addresses, then only a subject and a body (RFC 6068). Other header fields (attach,
// cc, bcc, from, reply-to, ...) would let a link add recipients or files to what the player sends.
const char* mailProblem(std::string_view rest) {
  const std::size_t question = rest.find('?');
  const std::string_view to = rest.substr(0, question);
  if (to.empty()) return "no address";
  std::size_t start = 0;
  while (start <= to.size()) {
    std::size_t comma = to.find(',', start);
    if (comma == std::string_view::npos) comma = to.size();
    const std::string_view address = to.substr(start, comma - start);
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0 || at > 64 || address.find('@', at + 1) != std::string_view::npos)
      return "a malformed address";
    for (char c : address.substr(0, at))
      if (!isAlpha(c) && !isDigit(c) && !isOneOf(c, ".!$'*+-_~=")) return "a malformed address";
    if (!isHostName(address.substr(at + 1))) return "a malformed address";
    start = comma + 1;
  }
  if (question == std::string_view::npos) return nullptr;

  bool seenSubject = false, seenBody = false;
  std::string_view fields = rest.substr(question + 1);
  start = 0;
  while (start <= fields.size()) {
    std::size_t amp = fields.find('&', start);
    if (amp == std::string_view::npos) amp = fields.size();
    const std::string_view field = fields.substr(start, amp - start);
    start = amp + 1;
    const std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) return "a malformed header field";
    const std::string_view name = field.substr(0, eq), value = field.substr(eq + 1);
    const bool subject = equalsIgnoringCase(name, "subject"), body = equalsIgnoringCase(name, "body");
    if (!subject && !body) return "a header field other than subject and body";
    if ((subject && seenSubject) || (body && seenBody)) return "a repeated header field";
    (subject ? seenSubject : seenBody) = true;
    auto qchar = [](char c) { return isUnreserved(c) || isOneOf(c, "!$'()*+,;:@/?"); };
    if (const char* p = partProblem(value, qchar, true, "a character links may not hold")) return p;
    // What the mail program shows: a subject is one line; a body may break lines.
    const std::string decoded = percentDecoded(value);
    if (const char* p = subject ? textProblem(decoded) : textProblem(decoded, {'\r', '\n', '\t'})) return p;
  }
  return nullptr;
}
}  // namespace

const char* problem(std::string_view url) {
  if (url.empty()) return "an empty link";
  if (url.size() > kMaxLinkBytes) return "too long";
  if (const char* p = textProblem(url)) return p;
  if (hasSpace(url)) return "a space";
  for (char c : url)
    if (c == '\\') return "a backslash";  // browsers read it as "/", which moves the host
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAlpha(url[0])) return "no scheme";
  const std::string_view scheme = url.substr(0, colon);
  for (char c : scheme)
    if (!isAlpha(c) && !isDigit(c) && !isOneOf(c, "+-.")) return "no scheme";
  const std::string_view rest = url.substr(colon + 1);
  if (equalsIgnoringCase(scheme, "http") || equalsIgnoringCase(scheme, "https")) return webProblem(rest);
  if (equalsIgnoringCase(scheme, "mailto")) return mailProblem(rest);
  return "only http, https and mailto links are opened";
}

std::string printable(std::string_view url, std::size_t maxBytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : url.substr(0, maxBytes)) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7f || c == '\\' || c == '"') {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0f];
    } else {
      out += c;
    }
  }
  if (url.size() > maxBytes) out += "...";
  return out;
}

}  // namespace eng::links
