"""The backend's shared window procedure, tested alone in forwarding_window_test.exe under Wine."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_session import require_tool, session_env, windows_program  # noqa: E402


class ForwardingWindowTest(unittest.TestCase):
    def test_messages_reach_the_owner_only_while_it_holds_the_window(self):
        require_tool("wine")
        run = subprocess.run(["wine", windows_program("forwarding_window_test.exe")], env=session_env(),
                             capture_output=True, timeout=120)
        output = run.stdout.decode("utf-8", "replace") + run.stderr.decode("utf-8", "replace")
        self.assertEqual(run.returncode, 0, output)


if __name__ == "__main__":
    unittest.main()
