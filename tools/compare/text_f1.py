#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""text_f1: emfhost text against the text LibreOffice puts in a PDF.

    text_f1.py [--emfhost PATH] [--work DIR] [--emf2svg] [--jobs N] FILE|DIR...

Each metafile is converted with `soffice --headless --convert-to pdf`, and
the PDF's text taken with `pdftotext -layout`. LibreOffice places letters
one by one, so pdftotext spaces them apart ("T a b l e"): both texts are
compared per line with spaces removed, as multisets of character 4-grams
(F1 of the two multisets), which scores the words and their order within
lines. Files without text on either side are left out of the figures.
--emf2svg scores the <text> elements of emf2svg-conv's SVG the same way (one
line per element, in document order), for reference.

Prints one line per file (F1, ours; F1, emf2svg's) and the median and the
worst ten. Conversions are kept in --work (default /tmp/text_f1) and reused.
This measures; it is not a test.
"""
import argparse
import collections
import os
import statistics
import subprocess
import sys
import xml.etree.ElementTree as ET
from concurrent.futures import ThreadPoolExecutor


def grams(text):
    out = collections.Counter()
    for line in text.splitlines():
        s = "".join(line.split())
        for i in range(len(s) - 3):
            out[s[i:i + 4]] += 1
    return out


def f1(ours, ref):
    a, b = grams(ours), grams(ref)
    na, nb = sum(a.values()), sum(b.values())
    if na == 0 and nb == 0:
        return None
    if na == 0 or nb == 0:
        return 0.0
    common = sum((a & b).values())
    return 2.0 * common / (na + nb)


def pdf_text(files, work):
    """The pdftotext -layout text of each file, converting what is missing."""
    todo = [f for f in files if not os.path.exists(os.path.join(work, stem(f) + ".pdf"))]
    # One soffice call converts many files; it refuses to run twice at once.
    for i in range(0, len(todo), 20):
        subprocess.run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", work] + todo[i:i + 20],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    out = {}
    for f in files:
        pdf = os.path.join(work, stem(f) + ".pdf")
        txt = pdf[:-4] + ".txt"
        if os.path.exists(pdf) and not os.path.exists(txt):
            subprocess.run(["pdftotext", "-layout", pdf, txt], stderr=subprocess.DEVNULL)
        out[f] = open(txt, encoding="utf-8", errors="replace").read() if os.path.exists(txt) else None
    return out


def svg_text(f, work):
    svg = os.path.join(work, stem(f) + ".svg")
    if not os.path.exists(svg):
        subprocess.run(["emf2svg-conv", "-i", f, "-o", svg], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)
    try:
        root = ET.parse(svg).getroot()
    except (ET.ParseError, OSError):
        return ""
    lines = []
    for el in root.iter():
        if el.tag.split("}")[-1] == "text":
            lines.append("".join(el.itertext()))
    return "\n".join(lines)


def stem(f):
    return os.path.splitext(os.path.basename(f))[0]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("inputs", nargs="+")
    ap.add_argument("--emfhost", default=os.path.join(os.path.dirname(__file__), "../../build/bin/emfhost"))
    ap.add_argument("--work", default="/tmp/text_f1")
    ap.add_argument("--emf2svg", action="store_true")
    ap.add_argument("--jobs", type=int, default=2)
    a = ap.parse_args()
    files = []
    for i in a.inputs:
        if os.path.isdir(i):
            files += sorted(os.path.join(i, n) for n in os.listdir(i) if n.lower().endswith(".emf"))
        else:
            files.append(i)
    os.makedirs(a.work, exist_ok=True)
    refs = pdf_text(files, a.work)

    def ours(f):
        r = subprocess.run([a.emfhost, "text", f], capture_output=True, timeout=120)
        return r.stdout.decode("utf-8", "replace")

    with ThreadPoolExecutor(a.jobs) as pool:
        mine = dict(zip(files, pool.map(ours, files)))
        svgs = dict(zip(files, pool.map(lambda f: svg_text(f, a.work), files))) if a.emf2svg else {}
    scores, theirs = [], []
    for f in files:
        if refs[f] is None:
            print(f"{stem(f)}  no PDF")
            continue
        s = f1(mine[f], refs[f])
        t = f1(svgs[f], refs[f]) if a.emf2svg else None
        if s is None:
            continue
        scores.append((s, f))
        if t is not None:
            theirs.append(t)
        print(f"{stem(f)}  {s:.3f}" + (f"  emf2svg {t:.3f}" if t is not None else ""))
    if not scores:
        print("no file with text")
        return 1
    print(f"\nfiles with text: {len(scores)}")
    print(f"median F1: {statistics.median(s for s, _ in scores):.3f}")
    if theirs:
        print(f"emf2svg median F1: {statistics.median(theirs):.3f}")
    print("worst ten:")
    for s, f in sorted(scores)[:10]:
        print(f"  {s:.3f}  {f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
