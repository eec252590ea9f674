#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets, fuzz/corpus/<target>/<name>,
from the readable operation lists below.  Each seed starts the fuzzer on a
family of operations; the encodings are those of the targets' headers.

    python3 fuzz/make_seeds.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- tree_fuzz: a header [layout, comparator], then [op, handle, k1, k2, x, y]

POLICIES = ["insert", "stabil", "unique", "searchkey", "key", "getkey"]
WALKS = ["succ-in", "pred-in", "succ-pre", "pred-pre", "succ-post", "pred-post"]
MAKES = ["root", "min", "max", "pred", "succ", "predkey", "succkey", "key", "firstkey",
         "lastkey", "less", "equalless", "between-ee", "between-gl", "none"]
RANGES = ["less", "equalless", "greater", "equalgreater", "key", "between-ee",
          "between-gl", "outside-key", "outside-ee", "outside-lg", "tree"]


def bound(v):
    """A range bound or position key: -1..16."""
    return v + 1


def insert(h, key, policy="insert", malloc_null=False, fate=0):
    """fate: Realloc keeps (0), moves (1) or fails (2) the equal record."""
    return [0, h, key, 0, POLICIES.index(policy), 0 if malloc_null else 1 + 16 * fate]


def search(h, key, variant):
    return [2, h, key, 0, variant, 0]


def position(h, make, k1=0, k2=0, walk=None, steps=0, moves=None, then=None, fate=0, own_buffer=False):
    """then: 'get', 'del' (Free: let go / keep / move by fate) or 'string'."""
    y = 0
    if walk is not None:
        y = 1 + 3 * (WALKS.index(walk) + 6 * steps)
    elif moves is not None:
        code = sum({"left": 0, "right": 1, "up": 2}[m] << (2 * i) for i, m in enumerate(moves))
        y = 2 + 3 * code
    t = {None: 0, "get": 1, "del": 2 + 4 * fate, "string": 3 + 12 * own_buffer}[then]
    return [3, h + 3 * t, bound(k1), bound(k2), MAKES.index(make), y]


def remove_end(h, which, fate=0):
    return [4, h, 0, 0, ["getmin", "getmax", "delmin", "delmax"].index(which), fate]


def get(h, rng, k1, k2=0):
    return [5, h, bound(k1), bound(k2), RANGES.index(rng), 0]


def delete(h, rng, k1=0, k2=0):
    return [6, h, bound(k1), bound(k2), RANGES.index(rng), 0]


def concat(h, piece=0, less=True):
    return [7, h, piece, 0, 1 if less else 0, 0]


def handle(h, what, other=0):
    return [8, h, other, 0, ["copy", "dup", "destruktor", "gettree", "install", "release"].index(what), 0]


def measures(h):
    return [9, h, 0, 0, 6, 0]


def write(h, walk, start=None, stop=None, width=0):
    y = (start is not None) + 2 * (stop is not None) + 4 * width
    return [9, h, bound(start or 0), bound(stop or 0), WALKS.index(walk), y]


def fill(h, keys, policy="insert"):
    return [insert(h, k, policy) for k in keys]


SOME = [5, 3, 8, 1, 4, 7, 9, 2, 6, 0, 5, 5, 3, 12, 15, 11, 10, 13, 14, 5]

TREE_SEEDS = {
    "inserts": (0, 0, fill(0, SOME) + [insert(0, 5, p, fate=f) for p in POLICIES for f in range(3)]
                + [insert(1, 4, malloc_null=True), measures(0)]),
    "searches": (1, 1, fill(0, SOME) + [search(0, k, v) for v in range(11) for k in (0, 5, 16)]),
    "positions": (2, 2, fill(0, SOME) + [position(0, m, 5, 9) for m in MAKES]
                  + [position(0, m, 6, 6, then="string", own_buffer=True) for m in MAKES[:10]]),
    "walks": (0, 1, fill(0, SOME, "stabil") + [position(0, m, 5, 10, walk=w) for m in ("none", "key", "less", "between-ee")
                                                for w in WALKS]
              + [position(0, "key", 6, walk="succ-in", steps=3, then="del", fate=2),
                 position(0, "min", moves=["right", "left", "up"], then="get"),
                 position(0, "key", 16, walk="pred-post")]),
    "removals": (2, 0, fill(0, SOME) + [position(0, "firstkey", 5, then="get"), position(0, "lastkey", 5, then="del"),
                                        position(0, "key", 3, then="del", fate=1), position(0, "pred", 9, then="del", fate=2)]
                 + [remove_end(0, w, f) for w in ("getmin", "getmax", "delmin", "delmax") for f in range(3)]),
    "ranges": (1, 2, fill(0, SOME) + [x for r in RANGES[:10] for x in (get(0, r, 4, 9), concat(0, 0, True),
                                                                         concat(0, 0, False), handle(0, "install"))]),
    "deletions": (0, 2, [x for r in RANGES for x in fill(1, SOME[:8]) + [delete(1, r, 3, 6), measures(1)]]),
    "handles": (2, 1, fill(0, SOME) + [handle(0, "dup"), handle(0, "gettree"), handle(1, "copy", 0), handle(1, "install"),
                                      handle(0, "destruktor"), get(1, "greater", 7), concat(2), handle(2, "release")]),
    "writers": (1, 0, fill(2, SOME) + [write(2, w, s, t, width) for w in WALKS for (s, t, width) in
                                      ((None, None, 0), (6, None, 3), (12, 3, 4), (None, 9, 7))]),
}

# ---- list_fuzz: a header [layout], then [op, list, a, b]


def linsert(l, rec, head=False):
    return [0 if head else 1, l, rec, 0]


def lget(l, head=True):
    return [3, l, 0 if head else 1, 0]


def ldel(l, pick, form):
    return [4, l, pick, ["node", "prev", "succ"].index(form)]


def ltest(l, rec, from_tail=False):
    return [5, l, rec, int(from_tail)]


def lwalk(l, pick):
    return [6, l, pick, 0]


def lremove_walking(l, parity, forward=True):
    return [7, l, parity, 0 if forward else 1]


def lconcat(l, other, by_copy=False):
    return [8, l, other, int(by_copy)]


def lhandle(l, what, other=0):
    return [9, l, other, ["dup", "destruktor", "copy"].index(what)]


def lwrite(l, forward=True):
    return [10, l, 0, 0 if forward else 1]


def lfill(l, n, head=False):
    return [linsert(l, 0, head) for _ in range(n)]


LIST_SEEDS = {
    "inserts": (0, lfill(0, 6) + lfill(1, 4, head=True) + [linsert(2, 15), lget(0), lget(1, False), lwalk(0, 2)]),
    "removals": (1, lfill(0, 10) + [ldel(0, p, f) for p, f in ((0, "node"), (3, "prev"), (4, "succ"), (15, "node"))]
                 + [lremove_walking(0, 1), lremove_walking(0, 0, False)]),
    "members": (2, lfill(0, 5) + lfill(1, 5) + [ltest(l, r, t) for l in (0, 1) for r in (0, 3, 7, 40) for t in (False, True)]),
    "concat": (0, lfill(0, 3) + lfill(1, 4) + [lconcat(0, 0), lfill(2, 2)[0], lconcat(2, 1, True), lwrite(0), lwrite(2, False)]),
    "handles": (1, lfill(0, 3) + [lhandle(0, "dup"), lhandle(0, "destruktor"), lhandle(1, "copy", 0), lhandle(0, "copy", 1),
                                 lwrite(0)]),
}


def emit(target, seeds, header_len):
    out = os.path.join(HERE, "corpus", target)
    os.makedirs(out, exist_ok=True)
    for name, seed in seeds.items():
        header, ops = list(seed[:header_len]), seed[header_len]
        data = bytes(header + [b & 0xFF for op in ops for b in op])
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


# ---- damaged_fuzz: [records (and the comparator, see below), keys...],
# [damage count, (record, field, value)...], then operations [k1, k2, op];
# fields: 0 left, 1 right (a record number, 64 or more for null), 2 balance
# (two bytes), 3 root.

def damage(record, field, *value):
    return [record, field, *value]


def dops(*codes, k1=10, k2=30):
    return [[k1, k2, c] for c in codes]


def damaged(keys, harm, ops):
    return [len(keys) - 1] + keys + [len(harm)] + [b for h in harm for b in h] + [b for op in ops for b in op]


KEYS = [(7 * i) % 40 for i in range(30)]
DAMAGED_SEEDS = {
    "sound": damaged(KEYS, [], dops(*range(40))),
    "balances": damaged(KEYS, [damage(i, 2, 0xFF, 0x7F - i) for i in range(0, 30, 3)], dops(*range(40))),
    "cycle": damaged(KEYS, [damage(5, 0, 0), damage(9, 1, 2)], dops(0, 5, 9, 21, 24, 26, 31, 34, 36, 0x40 | 7)),
    "chain": damaged(KEYS, [damage(i, 1, i + 1) for i in range(29)] + [damage(i, 0, 64) for i in range(30)] + [damage(0, 3, 0)],
                     dops(*range(40))),
    "shared": damaged(KEYS, [damage(3, 0, 7), damage(4, 1, 7), damage(8, 3, 3)], dops(4, 14, 20, 37, 38)),
}


# The first byte's top bits: 2 answers from the input's bytes, 3 reverses
# the order every few calls.
DAMAGED_SEEDS.update({
    f"hostile-{mode}-{name}": [DAMAGED_SEEDS[name][0] | bits << 6] + DAMAGED_SEEDS[name][1:]
    for mode, bits in (("random", 2), ("flipping", 3))
    for name in ("sound", "balances", "chain")
})


def emit_damaged():
    out = os.path.join(HERE, "corpus", "damaged_fuzz")
    os.makedirs(out, exist_ok=True)
    for name, seed in DAMAGED_SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(bytes(b & 0xFF for b in seed))


# ---- cxx_tree_fuzz: [op, a, b] triples; op % 19 names the operation, a and
# b give keys (% 32), the range form (% 10) and positions.

def cxx_fill(count):
    return [[0, (5 * i) % 32, i] for i in range(count)]


CXX_SEEDS = {
    "inserts": cxx_fill(40) + [[op, 3 * op, op] for op in range(1, 5)],
    "ranges": cxx_fill(40) + [[op, a, b] for op in (7, 8, 9) for a, b in ((4, 20), (20, 4), (9, 9), (0, 31))],
    "every_kind": cxx_fill(30) + [[op, 7 * op + 1, 11 * op + 2] for op in range(19) for _ in range(2)],
    # positional and hinted insertion, the set operations with a second
    # tree, and the sorted builds
    "bulk": cxx_fill(30) + [[op, a, b] for op in (16, 17, 18) for a in range(8) for b in (3, 7, 15)],
}

# Hostile comparators: comparator byte 3 * 4 (answers from the tape) or
# 3 * 5 (the keys' order, reversed every few calls), then the tape
# [length - 1, bytes...] before the operations.
TAPE = [10, 200, 13, 99, 1, 2, 250, 31, 64, 128, 5, 77]
HOSTILE = {"random": 12, "flipping": 15}
TREE_SEEDS.update({
    f"hostile-{mode}-{name}": (TREE_SEEDS[name][0], comparator, [TAPE] + TREE_SEEDS[name][2])
    for mode, comparator in HOSTILE.items()
    for name in ("inserts", "positions", "ranges", "deletions", "writers")
})

emit("tree_fuzz", TREE_SEEDS, 2)
# A hostile comparator: [mode (odd; 3 answers from the tape, 1 reverses the
# order every few calls), tape length - 1, tape...] before the triples,
# making the length no multiple of three.
assert (2 + len(TAPE)) % 3 != 0
CXX_SEEDS.update({
    f"hostile-{mode}-{name}": [[first, len(TAPE) - 1] + TAPE] + CXX_SEEDS[name]
    for mode, first in (("random", 3), ("flipping", 1))
    for name in ("inserts", "ranges", "every_kind", "bulk")
})

emit("cxx_tree_fuzz", {name: [ops] for name, ops in CXX_SEEDS.items()}, 0)
emit("list_fuzz", LIST_SEEDS, 1)
emit_damaged()
