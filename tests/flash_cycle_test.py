#!/usr/bin/env python3
"""Runs tools/check-flashes over a whole cycle of the demo and holds README.md to what it
finds: the lines the checker prints must stand, word for word, in the README's block that
begins with "$ tools/check-flashes". So the figures the README gives, and where the demo
would go over three flashes a second the warning of where, cannot go stale: change what
the demo shows, and this fails until the README says what the checker now says.

usage: flash_cycle_test.py BUILD_DIR"""
import os
import resource
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROMPT = "$ tools/check-flashes"


def stated(readme):
    """The lines of the README's block that begins with the prompt, the prompt left out."""
    lines = readme.splitlines()
    for i, line in enumerate(lines):
        if line.strip() == PROMPT:
            block = []
            for following in lines[i + 1:]:
                if following.startswith("```"):
                    return block
                block.append(following)
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    env = dict(os.environ, BRINKHOEF_BUILD=build)
    started = time.monotonic()
    run = subprocess.run([os.path.join(ROOT, "tools", "check-flashes")], env=env, capture_output=True, text=True)
    wall = time.monotonic() - started
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(run.stdout, end="")
    print(run.stderr, end="", file=sys.stderr)
    print("flash check: %.0f s, %.0f s of processor time (the program and the checker)"
          % (wall, used.ru_utime + used.ru_stime))
    # 0: within the limit, 1: over it; both are results the README must state.
    if run.returncode not in (0, 1):
        sys.exit("flash check: tools/check-flashes could not run (exit status %d)" % run.returncode)

    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        block = stated(f.read())
    if block is None:
        sys.exit("flash check: README.md has no block beginning with '%s' to hold the result" % PROMPT)
    found = run.stdout.splitlines()
    if block != found:
        sys.exit("flash check: README.md's flash figures are not what the checker finds now; put these lines "
                 "under '%s' (and, if the demo goes over the limit, say where on the page's start card):\n%s"
                 % (PROMPT, "\n".join(found)))
    print("flash check: README.md states this result")


if __name__ == "__main__":
    main()
