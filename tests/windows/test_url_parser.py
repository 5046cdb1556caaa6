"""The URL parser of the Windows build under Wine.

Wine has no icu.dll, so the parser's fallback, IdnToAscii, runs the shared
fixtures of the unit tests; the rows where it answers otherwise than UTS #46
are listed with what it gives. With a stand-in icu.dll in System32 the parser
must use that DLL instead, with the URL settings and their reading of ICU's
error bits.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import HERE, SERVICE, require_tool, session_env, windows_program  # noqa: E402

FIXTURES = os.path.join(HERE, "..", "unit", "shell", "url")
FAILURE = "<failure>"

# Inputs of conformance.jsonl for which Wine's IdnToAscii, an IDNA2003 one,
# differs from UTS #46: the href it gives instead.
FALLBACK_DIFFERENCES = {
    # Hyphens at the ends or in the third and fourth places are refused.
    "http://-\u00fc-.ab--\u00fc.example/": FAILURE,
    # No bidi rule.
    "http://a\u05d0.example/": "http://xn--a-0hc.example/",
    # U+200D is mapped to nothing instead of being judged in context.
    "http://a\u200db.example/": "http://ab.example/",
}


def href_or_failure(line):
    result = json.loads(line)
    return FAILURE if result.get("failure") else result["href"]


class UrlParserTest(unittest.TestCase):
    def setUp(self):
        require_tool("wine")
        self.env = session_env()
        self.driver = windows_program("url-conformance.exe")
        self.system_icu = os.path.join(self.env["WINEPREFIX"], "drive_c", "windows", "system32", "icu.dll")

    def run_driver(self, stdin, *args):
        run = subprocess.run(["wine", self.driver, *args], input=stdin, env=self.env, capture_output=True,
                             timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr.decode("utf-8", "replace"))
        return run.stdout.decode("utf-8", "replace").replace("\r\n", "\n").splitlines()

    def test_fixtures_through_idn_to_ascii(self):
        self.assertFalse(os.path.exists(self.system_icu), "this Wine brings an icu.dll: the fallback is not reached")
        with open(os.path.join(FIXTURES, "conformance.jsonl"), "rb") as f:
            cases = f.read()
        with open(os.path.join(FIXTURES, "conformance.expected"), encoding="utf-8") as f:
            expected = f.read().splitlines()
        actual = self.run_driver(cases)
        inputs = [json.loads(line)["input"] for line in cases.decode("utf-8").splitlines() if line.strip()]
        self.assertEqual(len(actual), len(inputs))
        for source, want, got in zip(inputs, expected, actual):
            with self.subTest(source):
                if source in FALLBACK_DIFFERENCES:
                    self.assertEqual(href_or_failure(got), FALLBACK_DIFFERENCES[source])
                else:
                    self.assertEqual(got, want)

        with open(os.path.join(FIXTURES, "navigation.txt"), "rb") as f:
            targets = f.read()
        with open(os.path.join(FIXTURES, "navigation.expected"), encoding="utf-8") as f:
            decisions = f.read().splitlines()
        self.assertEqual(self.run_driver(targets, "--navigation", SERVICE), decisions)

    def test_system_icu_comes_first(self):
        shutil.copyfile(windows_program("icu_stand_in.dll"), self.system_icu)
        self.addCleanup(os.remove, self.system_icu)
        many = "\u00fc." * 40
        cases = [
            # IdnToAscii would give "ss": the answer comes from the DLL.
            ("http://\u00df/", "http://xn--zca/"),
            ("http://\u2603.net/", "http://xn--n3h.net/"),
            # Hyphen places do not count; a joiner out of context does.
            ("http://-\u00fc-.example/", "http://xn-----xka.example/"),
            ("http://a\u200db.example/", FAILURE),
            ("http://\u044b.example/", FAILURE),
            # An A-label that decodes to another one, found through ToUnicode.
            ("http://xn--xn---3ra.\u00fc/", FAILURE),
            # The answer outgrows the first buffer.
            ("http://" + many + "/", "http://" + "xn--tda." * 40 + "/"),
            # Plain ASCII never needs the DLL, A-labels included: the one it
            # refuses above is only lower-cased here.
            ("http://-a-.EXAMPLE/", "http://-a-.example/"),
            ("http://XN--xn---3ra/", "http://xn--xn---3ra/"),
        ]
        lines = "".join(json.dumps({"input": source, "base": None}) + "\n" for source, _ in cases)
        actual = self.run_driver(lines.encode("utf-8"))
        self.assertEqual(len(actual), len(cases))
        for (source, want), got in zip(cases, actual):
            with self.subTest(source):
                self.assertEqual(href_or_failure(got), want)

    def test_icu_dll_beside_the_program_is_not_loaded(self):
        # Only System32 counts: a DLL planted in the program's folder or the
        # working directory must not decide what a host is.
        folder = tempfile.mkdtemp(prefix="mirvo-icu-")
        self.addCleanup(shutil.rmtree, folder)
        shutil.copy(self.driver, folder)
        shutil.copyfile(windows_program("icu_stand_in.dll"), os.path.join(folder, "icu.dll"))
        run = subprocess.run(["wine", os.path.join(folder, os.path.basename(self.driver))],
                             input=b'{"input": "http://\\u00df/", "base": null}\n', cwd=folder, env=self.env,
                             capture_output=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr.decode("utf-8", "replace"))
        # Wine's IdnToAscii gives "ss" where ICU (and the stand-in) keep the sharp s.
        self.assertEqual(href_or_failure(run.stdout.decode("utf-8").strip()), "http://ss/")


if __name__ == "__main__":
    unittest.main()
