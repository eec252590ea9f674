#!/usr/bin/python3
"""Prints the rows of avlpath_bench JSON runs as tables of ratios.

Each run file (--benchmark_out=FILE --benchmark_out_format=json) gives one
table: every avlpath row (a container whose name starts with avlpath) with
its median and spread over the repetitions, the fastest peer of the same
workload (Boost's AVL and red-black multisets, std::multiset, or the
policy-based tree where it is the only peer) and the ratio of the two
medians, below 1 when ours is faster.  A paired row (vs_..., ends/...)
shows the ratio it measured itself.  Usage: ratios.py [--title TEXT] RUN.json ...
"""

import json
import statistics
import sys

PEERS = ("boost_avl", "boost_rb", "std_multiset", "pbds_tree")
# Name components a row may end with that say how it was run, not what.
SUFFIXES = ("manual_time", "real_time", "iterations:", "min_time:", "repeats:")


def split(name, paired):
    """(workload, container) of a row name: op/keys/n/container and the like.

    A row that times ours against its reference itself (a ratio counter)
    is "paired"; a row that names no container (ends/front/N) is ours."""
    parts = [p for p in name.split("/") if not p.startswith(SUFFIXES)]
    if paired:
        return "/".join(parts), "paired"
    if parts[-1].isdigit():
        return "/".join(parts), "avlpath_cxx"
    return "/".join(parts[:-1]), parts[-1]


def figure(run):
    """A repetition's time in ns: per operation where the row counts them."""
    if "per_op" in run:
        return run["per_op"] * 1e9
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
    return run["real_time"] * scale


def load(path):
    with open(path) as f:
        data = json.load(f)
    rows = {}
    for run in data["benchmarks"]:
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        name = run.get("run_name", run["name"])
        entry = rows.setdefault(name, {"times": [], "ratios": []})
        entry["times"].append(figure(run))
        if "ratio" in run:
            entry["ratios"].append(run["ratio"])
    return data["context"], rows


def shown(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e4:
        return f"{ns / 1e3:.1f} µs"
    return f"{ns:.1f} ns"


def spread(values):
    """low-high in the unit of the median beside it."""
    if len(values) < 2:
        return ""
    number, unit = shown(statistics.median(values)).split(" ")
    div = {"ns": 1.0, "µs": 1e3, "ms": 1e6}[unit]
    digits = len(number.split(".")[1]) if "." in number else 0
    return f" ({min(values) / div:.{digits}f}-{max(values) / div:.{digits}f})"


def table(title, path):
    context, rows = load(path)
    workloads = {}
    for name, entry in rows.items():
        workload, container = split(name, bool(entry["ratios"]))
        workloads.setdefault(workload, {})[container] = entry
    print(f"## {title}\n")
    print(f"{context.get('date', '')}, load average {context.get('load_avg', '?')}, "
          f"{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz; "
          f"median (low-high) of the repetitions\n")
    print("| row | ours | median (low-high) | fastest peer | its median | ratio |")
    print("|---|---|---|---|---|---:|")
    for workload in sorted(workloads, key=order_key):
        by_container = workloads[workload]
        if "paired" in by_container:
            entry = by_container["paired"]
            ratios = entry["ratios"]
            ratio = f"{statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})" if ratios else ""
            times = entry["times"]
            print(f"| {workload} | (paired) | {shown(statistics.median(times))}{spread(times)} | "
                  f"its reference | | {ratio} |")
            continue
        peers = {c: statistics.median(e["times"]) for c, e in by_container.items() if c.startswith(PEERS)}
        core_peers = {c: t for c, t in peers.items() if not c.startswith("pbds_tree")}
        peers = core_peers or peers
        best = min(peers, key=peers.get) if peers else None
        for container in sorted(c for c in by_container if c.startswith("avlpath")):
            times = by_container[container]["times"]
            median = statistics.median(times)
            if best is None:
                print(f"| {workload} | {container} | {shown(median)}{spread(times)} | | | |")
            else:
                print(f"| {workload} | {container} | {shown(median)}{spread(times)} | {best} | "
                      f"{shown(peers[best])} | {median / peers[best]:.2f} |")
    print()


def order_key(workload):
    """Rows in the bench's order: by operation, then keys, then n as a number."""
    parts = workload.split("/")
    return [(0, int(p), "") if p.isdigit() else (1, 0, p) for p in parts]


def main(argv):
    titles = []
    paths = []
    while argv:
        arg = argv.pop(0)
        if arg == "--title":
            titles.append(argv.pop(0))
        else:
            paths.append(arg)
    for i, path in enumerate(paths):
        table(titles[i] if i < len(titles) else path, path)


if __name__ == "__main__":
    main(sys.argv[1:])
