#!/usr/bin/env python3
"""Runs a driver with an input file on stdin and compares its output, line by
line, with an expected-output file.

    compare_output.py INPUT EXPECTED DRIVER [ARG...]
"""
import subprocess
import sys


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    input_path, expected_path, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(input_path, "rb") as stdin:
        run = subprocess.run(command, stdin=stdin, capture_output=True, timeout=60)
    if run.returncode != 0:
        sys.exit(f"{command[0]} exited with {run.returncode}: {run.stderr.decode(errors='replace')}")
    with open(input_path, encoding="utf-8") as f:
        inputs = [line.rstrip("\n") for line in f if line.strip()]
    with open(expected_path, encoding="utf-8") as f:
        expected = f.read().splitlines()
    actual = run.stdout.decode("utf-8", errors="replace").splitlines()

    failures = 0
    for i in range(max(len(expected), len(actual))):
        want = expected[i] if i < len(expected) else "<nothing>"
        got = actual[i] if i < len(actual) else "<nothing>"
        if want != got:
            failures += 1
            source = inputs[i] if i < len(inputs) else "?"
            print(f"line {i + 1}: {source}\n  expected: {want}\n  actual:   {got}")
    if failures:
        sys.exit(f"{failures} of {len(expected)} lines differ")
    print(f"{len(expected)} lines match")


if __name__ == "__main__":
    main()
