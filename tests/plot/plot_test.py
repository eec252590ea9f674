"""bench/plot.py on a small run of avlpath_bench (sample.json: three
containers, a few operations and range workloads, one row repeated with a
median aggregate, one repeated without, a failed row and a row of another
program).

  plot_test.py PLOT_PY SAMPLE_JSON
"""
import contextlib
import io
import json
import os
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

PLOT_PY, SAMPLE = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.dirname(os.path.abspath(PLOT_PY)))
import plot  # noqa: E402  (the script under test, from its own folder)

SVG = "{http://www.w3.org/2000/svg}"


def sample():
    with open(SAMPLE, encoding="utf-8") as f:
        return json.load(f)


def run_main(*args):
    """plot.main's status, with what it printed to stdout and stderr."""
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        status = plot.main(["plot.py", *args])
    return status, out.getvalue(), err.getvalue()


def texts(path):
    return [t.text or "" for t in ET.parse(path).getroot().iter(SVG + "text")]


class Figures(unittest.TestCase):
    def test_each_row_gives_one_figure_in_ns(self):
        data = sample()
        rows = plot.Run(data).rows
        cases = [
            # (family, variant, container, n, ns): the median aggregate over
            # its repetitions (40, 60) and the mean (50); the median of three
            # repetitions given alone (100, 300, 200).
            ("search", "random", "avlpath", 1000, 45.0),
            ("erase", "random", "std_multiset", 1000, 200.0),
        ]
        for family, variant, container, n, ns in cases:
            with self.subTest(row="%s/%s/%d/%s" % (family, variant, n, container)):
                self.assertAlmostEqual(rows[(family, variant, container)][n], ns, places=6)
        # A range row is its manual time, converted from its unit.
        [cut] = [b for b in data["benchmarks"] if b["run_name"] == "range/cut_middle/100000/avlpath_cxx/manual_time"]
        self.assertEqual(cut["time_unit"], "us")
        self.assertAlmostEqual(rows[("range", "cut_middle", "avlpath_cxx")][100000], cut["real_time"] * 1e3)

    def test_failed_and_foreign_rows_are_left_out(self):
        rows = plot.Run(sample()).rows
        self.assertNotIn("broken_peer", {container for _, _, container in rows})
        self.assertEqual({family for family, _, _ in rows}, {"insert", "search", "erase", "walk", "range"})
        self.assertEqual(sorted(rows[("insert", "random", "avlpath")]), [1000, 100000, 1000000])

    def test_names(self):
        cases = [
            ("insert/random/1000/avlpath", ("insert", "random", 1000, "avlpath")),
            ("range/del_tree/1000000/std_multiset/manual_time", ("range", "del_tree", 1000000, "std_multiset")),
            ("insert/sideways/1000/avlpath", None),
            ("range/insert/1000/avlpath", None),
            ("insert/random/many/avlpath", None),
            ("BM_Other/8", None),
        ]
        for name, parsed in cases:
            with self.subTest(name=name):
                self.assertEqual(plot.parse_name(name), parsed)


class Charts(unittest.TestCase):
    def test_charts_of_the_rows_present(self):
        with tempfile.TemporaryDirectory() as out:
            status, printed, _ = run_main(SAMPLE, out)
            self.assertEqual(status, 0)
            # The sample has no insert_fenced rows, so no such chart.
            names = ["insert.svg", "search.svg", "erase.svg", "walk.svg", "ranges.svg"]
            self.assertEqual(sorted(os.listdir(out)), sorted(names))
            self.assertEqual(printed.split(), [os.path.join(out, n) for n in names])
            for name in names:
                with self.subTest(chart=name):
                    self.assertEqual(ET.parse(os.path.join(out, name)).getroot().tag, SVG + "svg")
            insert = texts(os.path.join(out, "insert.svg"))
            for wanted in ["insert, random keys", "insert, ascending keys", "avlpath, C", "avlpath, C++",
                           "std::multiset", "ns per operation"]:
                self.assertIn(wanted, insert)
            self.assertTrue(any("run of 2026-12-25 00:17" in t for t in insert), "the caption names the run")
            # One panel where only random keys were run.
            self.assertNotIn("search, ascending keys", texts(os.path.join(out, "search.svg")))
            ranges = texts(os.path.join(out, "ranges.svg"))
            self.assertIn("middle half out (cut_middle)", ranges)
            self.assertIn("delete the tree (del_tree)", ranges)
            self.assertNotIn("join two halves (join_halves)", ranges)
            self.assertNotIn("broken_peer", " ".join(insert + ranges))

    def test_the_same_run_gives_the_same_files(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            self.assertEqual(run_main(SAMPLE, first)[0], 0)
            self.assertEqual(run_main(SAMPLE, second)[0], 0)
            for name in os.listdir(first):
                with open(os.path.join(first, name), "rb") as a, open(os.path.join(second, name), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)

    def test_refuses_input_without_rows(self):
        with tempfile.TemporaryDirectory() as scratch:
            empty = os.path.join(scratch, "empty.json")
            with open(empty, "w", encoding="utf-8") as f:
                json.dump({"context": {}, "benchmarks": [{"name": "BM_Other/8", "real_time": 1.0}]}, f)
            broken = os.path.join(scratch, "broken.json")
            with open(broken, "w", encoding="utf-8") as f:
                f.write('{"benchmarks": [')
            out = os.path.join(scratch, "charts")
            cases = [(empty, "holds no avlpath_bench rows"), (broken, "cannot read"),
                     (os.path.join(scratch, "missing.json"), "cannot read")]
            for source, message in cases:
                with self.subTest(source=os.path.basename(source)):
                    status, _, err = run_main(source, out)
                    self.assertEqual(status, 1)
                    self.assertIn(message, err)
                    self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
