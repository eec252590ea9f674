#!/usr/bin/python3
"""Turns a JSON file of avlpath_bench (--benchmark_out=run.json
--benchmark_out_format=json) into SVG charts:

  insert.svg, insert_fenced.svg, search.svg, erase.svg, walk.svg
      time per operation (ns) against n, one line per container, a panel
      for random and one for ascending keys;
  ranges.svg
      each range workload's time (us) against n, both on log scales, one
      line per container.

A chart whose rows the run lacks is not written.  A row's figure is the
median of its repetitions (the median aggregate when the run reported
aggregates), rows that failed are left out.  Needs matplotlib (Debian:
python3-matplotlib, with /usr/bin/python3).

  bench/plot.py RUN.json OUTDIR
"""
import json
import os
import statistics
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402 (after the backend is chosen)
from matplotlib.figure import Figure  # noqa: E402
from matplotlib.ticker import FuncFormatter, LogLocator, NullFormatter  # noqa: E402

OPERATIONS = ["insert", "insert_fenced", "search", "erase", "walk"]
ORDERS = ["random", "ascending"]
WORKLOADS = ["cut_middle", "split_median", "join_halves", "del_middle", "del_tree"]
WORKLOAD_TITLES = {
    "cut_middle": "middle half out",
    "split_median": "split at the median",
    "join_halves": "join two halves",
    "del_middle": "delete the middle half",
    "del_tree": "delete the tree",
}
# Containers in legend order, with their labels; others follow by name.
CONTAINERS = {
    "avlpath": "avlpath, C",
    "avlpath_stock": "avlpath, C, stock comparator",
    "avlpath_cxx": "avlpath, C++",
    "std_multiset": "std::multiset",
    "boost_avl_multiset": "Boost avl_multiset",
    "boost_rb_multiset": "Boost multiset (rb)",
    "gtree": "GLib GTree",
    "libavl": "libavl",
}
# What Google Benchmark appends to the name of a row timed otherwise.
TIMING_SUFFIXES = {"manual_time", "real_time", "process_time"}
TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


class Run:
    """The figures of one run: rows[(family, variant, container)][n] = ns,
    family being an operation (variant: the key order) or "range" (variant:
    the workload)."""

    def __init__(self, data):
        samples = defaultdict(list)
        medians = {}
        self.repetitions = 1
        for row in data.get("benchmarks", []):
            if row.get("error_occurred"):
                continue
            key = parse_name(row.get("run_name", row.get("name", "")))
            if key is None:
                continue
            figure = row_ns(row, key[0])
            if figure is None:
                continue
            self.repetitions = max(self.repetitions, int(row.get("repetitions", 1)))
            if row.get("run_type") == "aggregate":
                if row.get("aggregate_name") == "median":
                    medians[key] = figure
            else:
                samples[key].append(figure)
        self.rows = defaultdict(dict)
        for key in set(samples) | set(medians):
            family, variant, n, container = key
            figure = medians.get(key)
            if figure is None:
                figure = statistics.median(samples[key])
            self.rows[(family, variant, container)][n] = figure
        context = data.get("context", {})
        self.date = context.get("date", "")
        load = context.get("load_avg") or []
        self.load = load[0] if load else None

    def lines(self, family, variant):
        """(container, [(n, ns) ...]) for one panel, containers in legend order."""
        found = [(c, sorted(by_n.items())) for (f, v, c), by_n in self.rows.items() if f == family and v == variant]
        order = list(CONTAINERS)
        return sorted(found, key=lambda item: (order.index(item[0]) if item[0] in order else len(order), item[0]))

    def caption(self):
        parts = ["avlpath_bench"]
        if self.date:
            parts.append("run of " + self.date[:16].replace("T", " "))
        if self.load is not None:
            parts.append("load average %.1f at its start" % self.load)
        parts.append("median of %d repetitions" % self.repetitions if self.repetitions > 1 else "one repetition")
        return ", ".join(parts)


def parse_name(name):
    """(family, variant, n, container) of op/keys/n/container or
    range/workload/n/container; None for any other row."""
    parts = name.split("/")
    while len(parts) > 4 and parts[-1] in TIMING_SUFFIXES:
        parts.pop()
    if len(parts) != 4 or not parts[2].isdigit():
        return None
    family, variant, n, container = parts
    if family == "range" and variant in WORKLOADS:
        return family, variant, int(n), container
    if family in OPERATIONS and variant in ORDERS:
        return family, variant, int(n), container
    return None


def row_ns(row, family):
    """Nanoseconds per operation: the per_op counter (seconds) of the
    operation rows, the manual real time of the range rows."""
    if family != "range":
        per_op = row.get("per_op")
        return per_op * 1e9 if isinstance(per_op, (int, float)) else None
    unit = TO_NS.get(row.get("time_unit", "ns"))
    time = row.get("real_time")
    return time * unit if unit is not None and isinstance(time, (int, float)) else None


def style(container):
    """One colour per container in every chart; avlpath's lines solid, the
    peers' dashed."""
    order = list(CONTAINERS)
    index = order.index(container) if container in order else len(order) + sum(map(ord, container))
    return {"color": "C%d" % (index % 10), "linestyle": "-" if container.startswith("avlpath") else "--"}


def draw_lines(axes, lines, scale):
    values = []
    for container, points in lines:
        values += [v / scale for _, v in points]
        axes.plot([n for n, _ in points], [v / scale for _, v in points], marker="o", markersize=4,
                  label=CONTAINERS.get(container, container), **style(container))
    axes.set_xscale("log")
    axes.set_yscale("log")
    # A panel spanning less than two decades gets ticks at 1, 2 and 5 of
    # each, so that its axis still has numbers.
    narrow = max(values) < 100 * min(values)
    axes.yaxis.set_major_locator(LogLocator(subs=(1.0, 2.0, 5.0) if narrow else (1.0,)))
    axes.yaxis.set_major_formatter(FuncFormatter(lambda v, _: "%g" % v))
    axes.yaxis.set_minor_formatter(NullFormatter())
    axes.grid(True, which="major", alpha=0.4)
    axes.set_xlabel("n (records in the tree)")


def legend(where, axes_list):
    """One legend, every container once: right of a figure's panels, or in
    a spare panel."""
    seen = {}
    for ax in axes_list:
        for handle, label in zip(*ax.get_legend_handles_labels()):
            seen.setdefault(label, handle)
    where.legend(list(seen.values()), list(seen), loc="center right" if isinstance(where, Figure) else "center",
                 fontsize=8, frameon=False)


def save(figure, run, path):
    figure.text(0.01, 0.01, run.caption(), fontsize=7, color="0.35")
    figure.savefig(path, format="svg", metadata={"Date": None})
    plt.close(figure)


def operation_chart(run, operation, path):
    panels = [(order, run.lines(operation, order)) for order in ORDERS]
    panels = [(order, lines) for order, lines in panels if lines]
    if not panels:
        return False
    figure, axes = plt.subplots(1, len(panels), figsize=(4.6 * len(panels) + 2.2, 4.2), squeeze=False)
    for ax, (order, lines) in zip(axes[0], panels):
        draw_lines(ax, lines, 1.0)
        ax.set_title("%s, %s keys" % (operation, order))
        ax.set_ylabel("ns per operation")
    legend(figure, axes[0])
    figure.tight_layout(rect=(0, 0.04, 1 - 2.2 / figure.get_figwidth(), 1))
    save(figure, run, path)
    return True


def ranges_chart(run, path):
    panels = [(w, run.lines("range", w)) for w in WORKLOADS]
    panels = [(w, lines) for w, lines in panels if lines]
    if not panels:
        return False
    columns = min(3, len(panels))
    rows = (len(panels) + columns - 1) // columns
    spare = rows * columns > len(panels)
    margin = 0.0 if spare else 2.2
    figure, axes = plt.subplots(rows, columns, figsize=(4.4 * columns + margin, 3.8 * rows), squeeze=False)
    for ax, (workload, lines) in zip(axes.flat, panels):
        draw_lines(ax, lines, 1e3)
        ax.set_title("%s (%s)" % (WORKLOAD_TITLES[workload], workload))
        ax.set_ylabel("µs per operation")
    for ax in list(axes.flat)[len(panels):]:
        ax.axis("off")
    legend(axes.flat[-1] if spare else figure, list(axes.flat)[:len(panels)])
    figure.tight_layout(rect=(0, 0.04, 1 - margin / figure.get_figwidth(), 1))
    save(figure, run, path)
    return True


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: plot.py RUN.json OUTDIR\n")
        return 2
    source, out = argv[1], argv[2]
    try:
        with open(source, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        sys.stderr.write("plot.py: cannot read %s: %s\n" % (source, e))
        return 1
    run = Run(data if isinstance(data, dict) else {})
    if not run.rows:
        sys.stderr.write("plot.py: %s holds no avlpath_bench rows\n" % source)
        return 1
    os.makedirs(out, exist_ok=True)
    plt.rcParams["svg.fonttype"] = "none"  # text stays text: smaller, searchable
    plt.rcParams["svg.hashsalt"] = "avlpath"  # the same run gives the same file
    written = []
    for operation in OPERATIONS:
        path = os.path.join(out, operation + ".svg")
        if operation_chart(run, operation, path):
            written.append(path)
    path = os.path.join(out, "ranges.svg")
    if ranges_chart(run, path):
        written.append(path)
    for path in written:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
