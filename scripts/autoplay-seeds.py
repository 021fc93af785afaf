#!/usr/bin/env python3
"""Runs `quorvane --headless --autoplay --seconds 300 --offline` for a range of seeds and reads
each report's summary: the levels played with their outcomes and causes of death, the longest
row of levels with enemies won (a loss or a won level without enemies ends a row), the kills by
bullet and melee, and whether the run shows three levels with enemies won in a row, a loss,
three causes of death and kills by bullet and by melee.

    scripts/autoplay-seeds.py [--binary PATH] [--from N] [--to N] [--seconds S]
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def run(binary, seed, seconds):
    with tempfile.TemporaryDirectory() as folder:
        report = os.path.join(folder, "report.jsonl")
        subprocess.run([binary, "--headless", "--autoplay", "--seconds", str(seconds),
                        "--offline", "--quiet", "--seed", str(seed), "--data-dir",
                        os.path.join(folder, "data"), "--report", report],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(report) as f:
            summary = json.loads(f.read().splitlines()[-1])
    row = longest = lost = bullet = melee = 0
    causes = {}
    played = []
    for level in summary["levels"]:
        outcome = level["outcome"]
        if outcome == "won":
            row = row + 1 if level["enemies"] > 0 else 0
            longest = max(longest, row)
        elif outcome == "lost":
            lost += 1
            row = 0
        died = [cause for cause, n in level["deaths"].items() if n > 0]
        for cause in died:
            causes[cause] = causes.get(cause, 0) + level["deaths"][cause]
        bullet += level["enemies_killed"]["bullet"]
        melee += level["enemies_killed"]["melee"]
        played.append(f"{level['level']}{outcome[0].upper()}" +
                      (f"({','.join(died)})" if died else ""))
    ok = longest >= 3 and lost >= 1 and len(causes) >= 3 and bullet > 0 and melee > 0
    return seed, ok, longest, lost, causes, bullet, melee, " ".join(played)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(HERE, "..", "build", "release", "app",
                                                         "quorvane"))
    parser.add_argument("--from", dest="first", type=int, default=1)
    parser.add_argument("--to", dest="last", type=int, default=10)
    parser.add_argument("--seconds", type=float, default=300)
    args = parser.parse_args()
    seeds = range(args.first, args.last + 1)
    good = 0
    print("seed | all | row | lost | causes of death | kills bullet/melee | levels")
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
        for seed, ok, longest, lost, causes, bullet, melee, played in pool.map(
                lambda s: run(args.binary, s, args.seconds), seeds):
            good += ok
            print(f"{seed:4} | {'yes' if ok else 'no ':3} | {longest:3} | {lost:4} | "
                  f"{', '.join(f'{c} {n}' for c, n in causes.items()) or '-'} | "
                  f"{bullet}/{melee} | {played}")
    print(f"{good} of {len(seeds)} runs show it all")
    return 0


if __name__ == "__main__":
    sys.exit(main())
