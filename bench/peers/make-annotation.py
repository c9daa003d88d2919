#!/usr/bin/env python3
"""Writes the annotation of the example sequences as GenBank flat files.

Each example file's title names its source entry and bases ("bases A-B");
its letters are found in that entry of the training data on one of the two
strands, and the entry's CDS parts inside the window are written on the
example's own direct strand. Usage: make-annotation.py GENES.gb.gz OUTDIR EXAMPLE.seq...
"""
import gzip
import os
import re
import sys

COMP = str.maketrans("ACGTRYKMBDHVN", "TGCAYRMKVHDBN")


def revcomp(s):
    return s.translate(COMP)[::-1]


def entries(path):
    """(name, letters, [(key, location, qualifier text)]) of every entry."""
    with gzip.open(path, "rt") as f:
        text = f.read()
    for block in text.split("\n//"):
        m = re.search(r"^LOCUS\s+(\S+)", block, re.M)
        if not m:
            continue
        head, _, origin = block.partition("\nORIGIN")
        letters = re.sub(r"[^A-Za-z]", "", origin).upper()
        feats, cur = [], None
        in_table = False
        for line in head.split("\n"):
            if line.startswith("FEATURES"):
                in_table = True
                continue
            if not in_table:
                continue
            if line[:1] not in (" ", ""):
                break
            if line[5:6] != " " and line.strip():
                cur = [line[5:21].strip(), line[21:].strip(), ""]
                feats.append(cur)
            elif cur is not None:
                rest = line[21:].strip()
                if rest.startswith("/") or cur[2]:
                    cur[2] += " " + rest
                else:
                    cur[1] += rest
        yield m.group(1), letters, feats


def parts(location):
    """(first, last) pairs of a location and whether it is complemented."""
    pairs = [(int(a), int(b)) for a, b in re.findall(r"<?(\d+)\.\.>?(\d+)", location)]
    return pairs, "complement" in location


def main():
    genes, outdir, examples = sys.argv[1], sys.argv[2], sys.argv[3:]
    db = {name: (letters, feats) for name, letters, feats in entries(genes)}
    os.makedirs(outdir, exist_ok=True)
    for path in examples:
        with open(path) as f:
            title = f.readline().strip()
            seq = re.sub(r"[^A-Za-z]", "", f.read()).upper()
        m = re.match(r">(\S+).*bases (\d+)-(\d+)", title)
        name, a, b = m.group(1), int(m.group(2)), int(m.group(3))
        letters, feats = db[name]
        window = letters[a - 1:b]
        inverted = window != seq
        if inverted and revcomp(window) != seq:
            sys.exit(f"{path}: letters not found in {name} {a}-{b}")
        cds = []
        for key, loc, quals in feats:
            if key != "CDS" or "/pseudo" in quals:
                continue
            pairs, comp = parts(loc)
            inside = [(max(p, a), min(q, b)) for p, q in pairs if q >= a and p <= b]
            if not inside:
                continue
            if inverted:
                inside = [(b - q + 1, b - p + 1) for p, q in inside][::-1]
                comp = not comp
            else:
                inside = [(p - a + 1, q - a + 1) for p, q in inside]
            gene = re.search(r'/gene="([^"]*)"', quals)
            cds.append((inside, comp, gene.group(1) if gene else ""))
        base = os.path.splitext(os.path.basename(path))[0]
        with open(os.path.join(outdir, base + ".gb"), "w") as out:
            out.write(f"LOCUS       {base:<16} {len(seq):>11} bp    DNA     linear\n")
            out.write(f"DEFINITION  {title[1:]}\n")
            out.write("FEATURES             Location/Qualifiers\n")
            out.write(f"     source          1..{len(seq)}\n")
            for inside, comp, gene in cds:
                loc = ",".join(f"{p}..{q}" for p, q in inside)
                if len(inside) > 1:
                    loc = f"join({loc})"
                if comp:
                    loc = f"complement({loc})"
                out.write(f"     CDS             {loc}\n")
                if gene:
                    out.write(f'                     /gene="{gene}"\n')
            out.write("ORIGIN\n")
            for i in range(0, len(seq), 60):
                groups = " ".join(seq[j:j + 10].lower() for j in range(i, min(i + 60, len(seq)), 10))
                out.write(f"{i + 1:>9} {groups}\n")
            out.write("//\n")


if __name__ == "__main__":
    main()
