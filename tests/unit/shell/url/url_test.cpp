/*
 * Tests the URL parser parse, its href serializer and getters, and domain_to_ascii. href_of parses
 * an input against an optional base and returns the href or the failure marker. expect_cases
 * compares each result and reparses every successful href without a base, checking that it returns
 * to itself. The groups cover numeric and IPv6 hosts, per-component percent-encoding, dot
 * segments, file URLs, relative resolution, credentials and ports, opaque schemes, international
 * domains, error messages, getters and every byte in every position.
 */
#include "shell/url/url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/url/idna.hpp"

namespace mirvo::url {
namespace {

// No href can equal this marker, since every href starts with a scheme followed by a colon and the
// marker has no colon.
constexpr std::string_view failure = "<failure>";

struct Case {
  std::string_view input;
  std::string_view expected;  // the href, or `failure`
  // Because an empty base means no base, href_of cannot test parsing against an empty base string.
  std::string_view base = {};  // empty: no base
};

// Parses `input` against `base` and returns the href or `failure`.
std::string href_of(std::string_view input, std::string_view base = {}) {
  Url base_url;
  if (!base.empty()) {
    auto parsed_base = parse(base);
    // A base that fails gets its own text, so the mismatch points at the base and not the input.
    if (!parsed_base) return "<base failed: " + parsed_base.error().message + ">";
    base_url = *parsed_base;
  }
  // base_url outlives the call that borrows it; nullptr stands for no base.
  auto parsed = parse(input, base.empty() ? nullptr : &base_url);
  return parsed ? parsed->href() : std::string(failure);
}

void expect_cases(const std::vector<Case>& cases) {
  for (const auto& test : cases) {
    std::string actual = href_of(test.input, test.base);
    EXPECT_EQ(actual, test.expected) << "input: " << test.input << "  base: " << test.base;
    // Serializing is a fixed point: the href parses back to itself.
    if (actual != failure) {
      // The href is reparsed with no base, so it must be absolute on its own.
      EXPECT_EQ(href_of(actual), actual) << "reparsing " << actual;
    }
  }
}

// Each dotted part may be hex (0x), octal (leading 0) or decimal, and the last part fills all
// remaining bytes. So 192.11010049 is 192 followed by 0xA80001, which is 168.0.1, and 3232235521
// is 0xC0A80001. A lone 0x is 0.
TEST(UrlParse, Ipv4NumericForms) {
  // A trailing dot is dropped, fullwidth digits are mapped and %30 decoded before the number is
  // read. Limits: 4294967296 is 2^32, one past the maximum; a last part after two others holds at
  // most 16 bits, so 65536 fails. 09 is invalid octal, and because it is the last label it fails
  // the host instead of making a domain. An empty part, as in 1..2, also fails.
  expect_cases({
      {"http://192.168.0.1/", "http://192.168.0.1/"},
      {"http://0xC0.0250.0.1/", "http://192.168.0.1/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://3232235521/", "http://192.168.0.1/"},
      {"http://192.11010049/", "http://192.168.0.1/"},
      {"http://0X7F.0.0.0X1", "http://127.0.0.1/"},
      {"http://0x/", "http://0.0.0.0/"},
      {"http://1.2.3.4./", "http://1.2.3.4/"},
      {"http://4294967295/", "http://255.255.255.255/"},
      {"http://00000000000000000000000000000000000010/", "http://0.0.0.8/"},
      {"http://%30x7f.1/", "http://127.0.0.1/"},
      {"http://１２７.0.0.1/", "http://127.0.0.1/"},
      // Only a last label that is a number makes the host an address.
      {"http://1.2.3.foo/", "http://1.2.3.foo/"},
      {"http://0x1g/", "http://0x1g/"},
      {"http://foo.0x1g/", "http://foo.0x1g/"},
      {"http://4294967296/", failure},
      {"http://0x100000000/", failure},
      {"http://99999999999999999999999999/", failure},
      {"http://256.0.0.1/", failure},
      {"http://1.2.3.256/", failure},
      {"http://1.2.65536/", failure},
      {"http://1.2.3.4.5/", failure},
      {"http://foo.1.2.3.4/", failure},
      {"http://1.2.3.09/", failure},
      {"http://foo.09/", failure},
      {"http://foo.0x/", failure},
      {"http://1..2/", failure},
      // Non-special schemes keep their hosts opaque.
      {"sc://0x7f.1/", "sc://0x7f.1/"},
  });
}

TEST(UrlParse, Ipv6Forms) {
  // The failures include a second ::, a lone colon at either end, seven or nine pieces without ::,
  // a five-digit piece, an IPv4 tail that is short, long, zero-led, over 255 or placed after seven
  // pieces, and text after the closing bracket.
  expect_cases({
      {"http://[::1]/", "http://[::1]/"},
      {"http://[::]/", "http://[::]/"},
      {"http://[0:0:0:0:0:0:0:0]/", "http://[::]/"},
      {"http://[1:2:3:4:5:6:7:8]/", "http://[1:2:3:4:5:6:7:8]/"},
      {"http://[2001:DB8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
      {"http://[1:0:0:2::3:0]/", "http://[1::2:0:0:3:0]/"},
      {"http://[1:0:1:0:1:0:1:0]/", "http://[1:0:1:0:1:0:1:0]/"},
      {"http://[0001:0:0:0:0:0:0:0]/", "http://[1::]/"},
      {"http://[::ffff:192.168.0.1]:8080/", "http://[::ffff:c0a8:1]:8080/"},
      {"http://[1:2:3:4:5:6:1.2.3.4]/", "http://[1:2:3:4:5:6:102:304]/"},
      {"sc://[::1]/", "sc://[::1]/"},
      {"http://[1::2::3]/", failure},
      {"http://[:1]/", failure},
      {"http://[1:]/", failure},
      {"http://[1:2:3:4:5:6:7:8:9]/", failure},
      {"http://[1:2:3:4:5:6:7]/", failure},
      {"http://[12345::]/", failure},
      {"http://[::1.2.3]/", failure},
      {"http://[::1.2.3.4.5]/", failure},
      {"http://[::1.2.3.04]/", failure},
      {"http://[::1.2.3.256]/", failure},
      {"http://[1:2:3:4:5:6:7:1.2.3.4]/", failure},
      {"http://[::.1.2.3]/", failure},
      {"http://[::1/", failure},
      {"http://[g::]/", failure},
      {"http://[::1]x/", failure},
  });
}

// A % that does not start a valid escape, as in %zz, stays as it is, and existing escapes are
// neither decoded nor escaped again.
TEST(UrlParse, PercentEncodeSetsPerComponent) {
  expect_cases({
      // Path: space " # < > ? ^ ` { } and non-ASCII; ' | stay.
      {"http://h/a b\"<>^`{}|'", "http://h/a%20b%22%3C%3E%5E%60%7B%7D|'"},
      {"http://h/é", "http://h/%C3%A9"},
      {"http://h/%41%zz", "http://h/%41%zz"},
      // Query: special schemes also encode '.
      {"http://h/?a b\"<>'`{}", "http://h/?a%20b%22%3C%3E%27`{}"},
      {"sc://h/?a b'", "sc://h/?a%20b'"},
      // Fragment: space " < > ` ; # inside the fragment stays.
      {"http://h/#a b\"<>`'#{}", "http://h/#a%20b%22%3C%3E%60'#{}"},
      // Userinfo: the path set plus / : ; = @ [ \ ] ^ |.
      {"http://a;=[]^|b:c;=|@h/", "http://a%3B%3D%5B%5D%5E%7Cb:c%3B%3D%7C@h/"},
      // Opaque paths and hosts: C0 controls and non-ASCII only.
      {"mailto:a\x01 <é>", "mailto:a%01 <%C3%A9>"},
      {"sc://é%41/", "sc://%C3%A9%41/"},
      // Tabs and newlines vanish anywhere; C0 controls and spaces are trimmed.
      {" \x01 ht\ttp://h\n/a\rb \x1F", "http://h/ab"},
      {"http://h/\x7F", "http://h/%7F"},
  });
}

// %2e in either case counts as a dot, alone or mixed with a real dot, and backslash separates
// segments for special schemes. "..." and an encoded slash are ordinary text. A .. at the end
// leaves a trailing slash, and one before a query still removes the segment.
TEST(UrlParse, DotSegments) {
  expect_cases({
      {"http://h/a/./b/../c", "http://h/a/c"},
      {"http://h/a/b/..", "http://h/a/"},
      {"http://h/a/b/.", "http://h/a/b/"},
      {"http://h/../../a", "http://h/a"},
      {"http://h/%2e/%2E%2e/.%2e/%2e./a", "http://h/a"},
      {"http://h/a/..?q", "http://h/?q"},
      {"http://h/a\\..\\b", "http://h/b"},
      {"http://h/.../a", "http://h/.../a"},
      {"http://h/%2e%2f", "http://h/%2e%2f"},
      {"sc://h/a/../b", "sc://h/b"},
      // A path that would start with "//" without a host keeps a "/." prefix.
      {"sc:/a/..//b", "sc:/.//b"},
      {"sc:/.//b", "sc:/.//b"},
      {"sc:/..//b/..", "sc:/.//"},
  });
}

// C| becomes C:, and a localhost host is dropped in any case. A host that is a drive letter moves
// into the path. .. never climbs above a leading drive letter, and a drive only counts as the
// first segment, so /a/C|/ stays. An empty file URL still gets "///", and a space makes the host
// fail.
TEST(UrlParse, FileUrlsAndDriveLetters) {
  // Against a file base, /x keeps the base's drive D:, a drive-letter input replaces it, and C|x
  // is not a drive, so it resolves as an ordinary segment. An empty input copies the base without
  // its fragment.
  expect_cases({
      {"file:///C|/foo", "file:///C:/foo"},
      {"file:c:\\foo\\bar.html", "file:///c:/foo/bar.html"},
      {"file:/C|/", "file:///C:/"},
      {"file://C:/x", "file:///C:/x"},
      {"file://localhost/x", "file:///x"},
      {"file://LOCALHOST/x", "file:///x"},
      {"file://Host/C:/", "file://host/C:/"},
      {"file://h/../..", "file://h/"},
      {"file:///C:/..", "file:///C:/"},
      {"file:///C:/a/../../..", "file:///C:/"},
      {"file:///./C|/", "file:///C:/"},
      {"file:///a/C|/", "file:///a/C|/"},
      {"file:", "file:///"},
      {"file:?q#f", "file:///?q#f"},
      {"file://[::1]/", "file://[::1]/"},
      {"file://a b/", failure},
      // Relative to a file base.
      {"/x", "file:///D:/x", "file:///D:/y"},
      {"C|/x", "file:///C:/x", "file:///D:/y"},
      {"C|", "file:///C:", "file:///D:/y"},
      {"C|x", "file:///D:/C|x", "file:///D:/y"},
      {"//C|/foo", "file:///C:/foo", "file:///x"},
      {"..", "file:///C:/", "file:///C:/"},
      {"file:..", "file:///C:/", "file:///C:/a/b"},
      {"?q", "file://h/p?q", "file://h/p?x#y"},
      {"", "file://h/p?x", "file://h/p?x#y"},
      {"//other/p", "file://other/p", "file://h/x"},
  });
}

TEST(UrlParse, RelativeResolution) {
  // The base carries credentials, port, query and fragment, so each case shows which of them a
  // relative input keeps.
  constexpr std::string_view base = "http://u:p@h:8080/a/b/c?q#f";
  // A path input keeps the authority and drops query and fragment. #x alone keeps the query.
  // http:d shares the base's special scheme and so is relative, while https:d differs and d
  // becomes its host. A base with an opaque path accepts only a fragment, and with no base every
  // relative input fails.
  expect_cases({
      {"d", "http://u:p@h:8080/a/b/d", base},
      {"./d/", "http://u:p@h:8080/a/b/d/", base},
      {"../../../../d", "http://u:p@h:8080/d", base},
      {"/d", "http://u:p@h:8080/d", base},
      {"\\d", "http://u:p@h:8080/d", base},
      {"//other/d", "http://other/d", base},
      {"\\\\other\\d", "http://other/d", base},
      {"?x", "http://u:p@h:8080/a/b/c?x", base},
      {"#x", "http://u:p@h:8080/a/b/c?q#x", base},
      {"", "http://u:p@h:8080/a/b/c?q", base},
      {"http:d", "http://u:p@h:8080/a/b/d", base},
      {"https:d", "https://d/", base},
      {"http://x/y", "http://x/y", base},
      {"sc:d", "sc:d", base},
      {"d", "sc://h/a/d", "sc://h/a/b"},
      {"//x", "sc://x", "sc://h/a/b"},
      {"#x", "mailto:a?b#x", "mailto:a?b#c"},
      {"x", failure, "mailto:a"},
      {"?x", failure, "mailto:a"},
      {"d", failure},
      {"", failure},
  });
}

// Only the last @ ends the userinfo, so earlier ones become %40, and only the first : splits user
// from password, so later ones become %3A. An empty password drops its colon, and an empty
// userinfo drops the @. Default ports are removed even with leading zeros, but only for their own
// scheme. A port must be decimal digits from 0 to 65535, and a port without a host fails.
TEST(UrlParse, CredentialsAndPorts) {
  expect_cases({
      {"http://user:pass@h/", "http://user:pass@h/"},
      {"http://user:@h/", "http://user@h/"},
      {"http://:pass@h/", "http://:pass@h/"},
      {"http://@h/", "http://h/"},
      {"http://a:b:c@h/", "http://a:b%3Ac@h/"},
      {"http://a@b@h/", "http://a%40b@h/"},
      {"http://a@h:b@c/", "http://a%40h:b@c/"},
      {"http://a:b@/", failure},
      {"http://a@:80/", failure},
      {"http://h:80/", "http://h/"},
      {"https://h:443/", "https://h/"},
      {"https://h:80/", "https://h:80/"},
      {"ws://h:80/", "ws://h/"},
      {"wss://h:443/", "wss://h/"},
      {"ftp://h:21/", "ftp://h/"},
      {"sc://h:80/", "sc://h:80/"},
      {"http://h:0080/", "http://h/"},
      {"http://h:0/", "http://h:0/"},
      {"http://h:65535/", "http://h:65535/"},
      {"http://h:/", "http://h/"},
      {"http://h:65536/", failure},
      {"http://h:99999999999999999999/", failure},
      {"http://h:8a/", failure},
      {"http://h:-1/", failure},
      {"http://:80/", failure},
      {"sc://:80/", failure},
      {"http:///", failure},
  });
}

// A scheme must start with a letter, may hold + - and ., and is lower-cased. Opaque paths keep
// spaces, except that a space right before # becomes %20. Non-special hosts keep escapes such as
// %4a as written, allow an empty host, and fail on space, <, ^ or |.
TEST(UrlParse, OpaquePathsAndHosts) {
  expect_cases({
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"MAILTO:x?subject=a b#c d", "mailto:x?subject=a%20b#c%20d"},
      {"about:blank", "about:blank"},
      {"data:text/plain,a b", "data:text/plain,a b"},
      {"data:text/plain,a #b", "data:text/plain,a%20#b"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"sc:", "sc:"},
      {"a+b-c.d:x", "a+b-c.d:x"},
      {"sc://", "sc://"},
      {"sc://h", "sc://h"},
      {"sc://H%4a/", "sc://H%4a/"},
      {"sc://@/", failure},
      {"sc:///x", "sc:///x"},
      {"sc://a b/", failure},
      {"sc://a<b/", failure},
      {"sc://a^b/", failure},
      {"sc://a|b/", failure},
      {"1a:b", failure},
  });
}

// Non-ASCII labels are mapped (case folding, fullwidth letters, the ideographic full stop as a
// dot) and written as xn-- A-labels, while plain ASCII labels are only lower-cased. Percent
// escapes are decoded before mapping, so %C3%BC works, but %FF is not UTF-8, and %25, %2F, %00 and
// %7F decode to code points forbidden in a host. A host that mapping leaves empty fails.
TEST(UrlParse, InternationalDomains) {
  expect_cases({
      {"http://münchen.de/", "http://xn--mnchen-3ya.de/"},
      {"http://MÜNCHEN.DE/", "http://xn--mnchen-3ya.de/"},
      {"http://xn--mnchen-3ya.DE/", "http://xn--mnchen-3ya.de/"},
      {"http://XN--MNCHEN-3YA.de/", "http://xn--mnchen-3ya.de/"},
      {"http://faß.de/", "http://xn--fa-hia.de/"},
      {"http://ＥＸＡＭＰＬＥ。com/", "http://example.com/"},
      {"http://m%C3%BCnchen.de/", "http://xn--mnchen-3ya.de/"},
      {"http://пример.рф/", "http://xn--e1afmkfd.xn--p1ai/"},
      {"http://a\xC2\xAD" "b.com/", "http://ab.com/"},
      // Plain ASCII labels need no library and pass the hyphen rules.
      {"http://-a-.ab--c.com/", "http://-a-.ab--c.com/"},
      {"http://a_b.com/", "http://a_b.com/"},
      {"http://a..b/", "http://a..b/"},
      {"http://EXAMPLE.com./", "http://example.com./"},
      {"http://a\xE2\x80\x8D" "b.com/", failure},
      {"http://\xFF.com/", failure},
      {"http://%FF.com/", failure},
      {"http://a%25b/", failure},
      {"http://a%2Fb/", failure},
      {"http://a%00b/", failure},
      {"http://a%7Fb/", failure},
      {"http://\xC2\xAD/", failure},
  });
}

// Names that UTS #46 accepts and IDNA2008 refuses load in both engines.
TEST(UrlParse, InternationalDomainsAsTheEnginesTakeThem) {
  // The label is ü plus 70 letters, and its A-label has 78 characters, past the 63-octet DNS label
  // limit; it still converts because lengths are not checked.
  const std::string long_label = "http://ü" + std::string(70, 'a') + ".de/";
  const std::string long_label_ascii = "http://xn--" + std::string(70, 'a') + "-tgh.de/";
  // An ASCII A-label among other ASCII labels passes untouched, and upper-case XN-- is only
  // lowered. The failures show that mapping, the bidi rule, the joiner contexts and the A-label
  // checks apply once any label needs mapping.
  expect_cases({
      {"https://%e2%98%83/", "https://xn--n3h/"},
      {"http://☃.net/", "http://xn--n3h.net/"},
      {"https://xn--ls8h.attacker.example/", "https://xn--ls8h.attacker.example/"},
      {"http://XN--LS8H/", "http://xn--ls8h/"},
      // Hyphen places and DNS lengths are not checked, whether or not a label
      // needs mapping.
      {"http://-ü-.example/", "http://xn-----xka.example/"},
      {"http://ab--ü.example/", "http://xn--ab---3ra.example/"},
      {"http://-a-.ü/", "http://-a-.xn--tda/"},
      {"http://üü..de/", "http://xn--tdaa..de/"},
      {long_label, long_label_ascii},
      // The bidi rule, over the whole name once one label is right-to-left.
      {"http://אב.example/", "http://xn--4dbc.example/"},
      {"http://x.א/", "http://x.xn--4db/"},
      {"http://aא.example/", failure},
      {"http://א.1a/", failure},
      // Joiners only in the contexts that allow them (after a virama here).
      {"http://क्\u200D.example/", "http://xn--11b6iy14e.example/"},
      {"http://क\u200D.example/", failure},
      // Code points forbidden in a host, also when mapping produces them.
      {"http://％４１.com/", failure},
      {"http://a＜b.ü/", failure},
      {"http://ü.a%25b/", failure},
      // In a name that needs mapping, an A-label must decode to a valid label
      // that is neither ASCII nor another A-label.
      {"http://xn--xn---3ra.ü/", failure},
      {"http://xn--xn--a--gua.ß/", failure},
      {"http://xn--a.ü/", failure},
      {"http://xn--a-.ü/", failure},
      {"http://xn--.é/", failure},
      {"http://a.b.c.xn--pokxncvks.ü/", failure},
  });
}

// An all-ASCII name is only lower-cased: its A-labels are not decoded, so
// labels that ToASCII would refuse still make a host.
TEST(UrlParse, AsciiDomainsAreOnlyLowercased) {
  // The 10.0.0 prefix leaves these hosts as domains because their last label is not numeric. Of
  // the two failures, %25 decodes to a forbidden %, and a numeric last label 1 sends xn--a.1 to
  // IPv4 parsing, where it fails.
  expect_cases({
      {"http://a.b.c.xn--pokxncvks/", "http://a.b.c.xn--pokxncvks/"},
      {"http://a.b.c.XN--pokxncvks/", "http://a.b.c.xn--pokxncvks/"},
      {"http://a.b.c.Xn--pokxncvks/", "http://a.b.c.xn--pokxncvks/"},
      {"http://10.0.0.xn--pokxncvks/", "http://10.0.0.xn--pokxncvks/"},
      {"http://10.0.0.XN--pokxncvks/", "http://10.0.0.xn--pokxncvks/"},
      {"http://10.0.0.Xn--pokxncvks/", "http://10.0.0.xn--pokxncvks/"},
      {"https://xn--/", "https://xn--/"},
      {"file://xn--/p", "file://xn--/p"},
      {"http://XN--A/", "http://xn--a/"},
      {"http://xn--1ug.example/", "http://xn--1ug.example/"},
      {"http://xn--zn7c.com/", "http://xn--zn7c.com/"},
      {"http://xn--0.com/", "http://xn--0.com/"},
      {"http://xn--xn---3ra/", "http://xn--xn---3ra/"},
      {"http://xn--a-.com/", "http://xn--a-.com/"},
      // The checks after the name still apply.
      {"http://xn--a%25/", failure},
      {"http://xn--a.1/", failure},
  });
}

// Only a substring of each message is matched, so the wording around the cause may change.
TEST(UrlParse, FailuresNameTheirCause) {
  struct Failure {
    std::string_view input;
    std::string_view message_part;
  };
  const Failure failures[] = {
      {"example.com", "missing scheme"},
      {"http://h:8x/", "invalid port"},
      {"http://h:70000/", "invalid port"},
      {"http://[1::2::3]/", "invalid IPv6 address"},
      {"http://256.1.1.1/", "invalid IPv4 address"},
      {"http://a<b/", "invalid host"},
      {"sc://a b/", "invalid host"},
      {"http:///", "missing host"},
      {"http://u@/", "missing host"},
      {"http://xn--a.ü/", "invalid domain name"},
      {"http://aא.example/", "bidi"},
      {"http://a\u200Db.com/", "joiner"},
      {"http://⒈.com/", "disallowed"},
  };
  for (const auto& test : failures) {
    auto parsed = parse(test.input);
    ASSERT_FALSE(parsed) << test.input;
    EXPECT_NE(parsed.error().message.find(test.message_part), std::string::npos)
        << test.input << " gave \"" << parsed.error().message << "\"";
  }
}

// protocol includes the colon. host_and_port and port_text leave out a default port, so :80 shows
// nowhere. search and hash are empty whether the part is empty or absent, and non-special and file
// URLs may have an empty host or pathname.
TEST(UrlParse, GettersFollowTheUrlApi) {
  struct Getters {
    std::string_view input;
    std::string_view protocol, username, password, host, hostname, port, pathname, search, hash;
  };
  const Getters cases[] = {
      {"https://u:p@Example.com:8443/a/b?c=d#e", "https:", "u", "p", "example.com:8443", "example.com", "8443",
       "/a/b", "?c=d", "#e"},
      {"http://h:80/?#", "http:", "", "", "h", "h", "", "/", "", ""},
      {"http://[::1]:81", "http:", "", "", "[::1]:81", "[::1]", "81", "/", "", ""},
      {"mailto:a@b?x", "mailto:", "", "", "", "", "", "a@b", "?x", ""},
      {"sc:", "sc:", "", "", "", "", "", "", "", ""},
      {"sc://h", "sc:", "", "", "h", "h", "", "", "", ""},
      {"file:///C:/x", "file:", "", "", "", "", "", "/C:/x", "", ""},
  };
  for (const auto& test : cases) {
    auto url = parse(test.input);
    ASSERT_TRUE(url) << test.input;
    EXPECT_EQ(url->protocol(), test.protocol) << test.input;
    EXPECT_EQ(url->username, test.username) << test.input;
    EXPECT_EQ(url->password, test.password) << test.input;
    EXPECT_EQ(url->host_and_port(), test.host) << test.input;
    EXPECT_EQ(url->hostname(), test.hostname) << test.input;
    EXPECT_EQ(url->port_text(), test.port) << test.input;
    EXPECT_EQ(url->pathname(), test.pathname) << test.input;
    EXPECT_EQ(url->search(), test.search) << test.input;
    EXPECT_EQ(url->hash(), test.hash) << test.input;
  }
  // An empty query and fragment still show in the href.
  EXPECT_EQ(parse("http://h/?#")->href(), "http://h/?#");
}

// Only labels holding non-ASCII are converted. ASCII labels, even with edge hyphens or a bare
// xn--, are only lower-cased. Empty input fails, and xn-- beside a Unicode label fails.
TEST(DomainToAscii, MixesAsciiAndUnicodeLabels) {
  EXPECT_EQ(domain_to_ascii("WWW.Bücher.example"), "www.xn--bcher-kva.example");
  EXPECT_EQ(domain_to_ascii("-x-.xn--bcher-kva"), "-x-.xn--bcher-kva");
  EXPECT_FALSE(domain_to_ascii(""));
  EXPECT_EQ(domain_to_ascii("a.XN--"), "a.xn--");
  EXPECT_FALSE(domain_to_ascii("a.xn--.é"));
  // Each "ü." grows to "xn--tda.": the converted name outgrows a first guess
  // at its size.
  std::string many, converted;
  // Each ü is two bytes, so 40 copies of "ü." grow from 120 bytes to 40 × 8 = 320 characters.
  for (int i = 0; i < 40; ++i) many += "ü.", converted += "xn--tda.";
  EXPECT_EQ(domain_to_ascii(many), converted);
}

// Every byte in every part of a URL: the parser fails or succeeds, but never
// crashes, and what it accepts serializes to a fixed point.
TEST(UrlParse, AnyByteAnywhereIsHandled) {
  const std::string_view templates[] = {
      "http://h@{}/p", "http://{}/",     "http://h:{}/", "http://h/{}?{}#{}", "sc://{}/{}",
      "sc:{}",         "file://{}/{}",   "{}:x",         "http://[::{}]/",    "http://1.{}/",
  };
  for (int byte = 0; byte < 256; ++byte) {
    for (std::string_view pattern : templates) {
      std::string input;
      // The loop reads the pattern, not input, so a byte that is itself { or } is inserted
      // literally and never taken as a placeholder; each { gets the same byte.
      for (char c : pattern) {
        if (c == '{') {
          input += static_cast<char>(byte);
        } else if (c != '}') {
          input += c;
        }
      }
      auto url = parse(input);
      // A failed parse is acceptable here; the test only needs each call to return.
      if (url) {
        EXPECT_EQ(href_of(url->href()), url->href()) << "input byte " << byte << " in " << pattern;
      }
    }
  }
}

}  // namespace
}  // namespace mirvo::url
