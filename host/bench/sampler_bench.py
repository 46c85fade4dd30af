"""Prints what one activity sample costs in the real program: the round trip of
activity_sample from the main window (channel included, so an upper bound of the host's
own time), with xmessage in front. Run it under a display, e.g.
scripts/with-display.sh /usr/bin/python3 host/bench/sampler_bench.py build/host/ombravel
"""

import os
import statistics
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
os.environ.setdefault("OMBRAVEL_BINARY", os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/host/ombravel"))

from harness import ProgramTestCase, WebDriverSession  # noqa: E402

SAMPLES = 300


class SamplerBench(ProgramTestCase):
    def test_print_the_cost_of_a_sample(self):
        front = subprocess.Popen(["xmessage", "in front"], env=self.env)
        self.processes.append(front)
        driver = WebDriverSession(self)
        driver.settled_store(self.data_dir)
        subprocess.run(["xdotool", "search", "--sync", "--name", "xmessage", "windowactivate"], env=self.env)
        # The page's clock is coarse (1 ms), so the calls are timed together.
        rounds = driver.run_async(
            "const rounds = [];"
            "for (let r = 0; r < 5; r++) { const t = performance.now();"
            "  for (let i = 0; i < input[0]; i++) await call('activity_sample');"
            "  rounds.push((performance.now() - t) / input[0]); }"
            "return rounds;", SAMPLES)
        print(f"\nactivity_sample round trip, mean of {SAMPLES} calls in 5 rounds: median {statistics.median(rounds):.3f} ms, "
              f"best {min(rounds):.3f} ms, worst {max(rounds):.3f} ms (goal: host time under 1 ms)")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
