#!/usr/bin/env python3
"""Shoots every panel in English and in Arabic and compares where their texts stand.

An Arabic desk reads a panel from the right: the header's title at the right edge, each table
row's first cell at the right. Each panel is shot at its opening size by the terminal's panel
shot against the stand-in, with its painted-place report on (QUORVANE_PANELSHOT_PLACES: every
text run the panel's own painters put down, with its box), once per language. Then:
  header  the English title's run nearest the left edge of the top band (22 px) stands, in
          Arabic, as far from the right edge (within the slack)
  rows    each English line below the band that holds two or more runs and starts in the left
          quarter has an Arabic line at the same height that ends as far from the right edge
The report says what each run is laid against. A run placed by a chart's axis ("axis": a date
where its moment falls, a figure at its value, the value scale) stands where every desk has it, a
chart's time running left to right in every language: it is left out. A run laid against a plot
inside the panel ("plot": a chart's key, a pane's caption) is measured from that plot's edges, in
English and in Arabic, as the panel's other lines are from the panel's; lines are formed among the
runs of one frame, so a key beside a table row is two lines. A report without the place column
reads every run as laid against the panel.
A panel "mirrors" when its header does (or it has none) and every compared row does; "partly"
when some rows keep their English place (`--why` lists them); "left" when the header or every
row keeps it; "none" when nothing could be compared (a chart alone, a widget panel, an empty
panel).

Usage: mirror_scan.py --bin build/ci/bin [--keys k1,k2 | --keys-file F] [--jobs 3] [--out DIR]
Prints one line per panel (verdict, key, header, rows mirrored/compared) and the counts.
Standard library only.
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import painted_texts  # noqa: E402  (the stand-in, sandbox and key list are shared)

BAND = 22      # the header band's height
SLACK = 6      # pixels of difference still read as the same distance from an edge
LINE = 3       # pixels between two runs' middles still read as one line


PANEL = ('panel', None)


def place_of(column):
    """A report's place column as (kind, frame): ('panel', None), ('axis', None) or
    ('plot', (left, top, width, height))."""
    if column.startswith('plot '):
        return 'plot', tuple(int(x) for x in column[5:].split())
    return (column, None) if column == 'axis' else PANEL


def place(run):
    """What a run is laid against; a run read from a report without the column, the panel."""
    return run[6] if len(run) > 6 else PANEL


def read_places(path):
    """(width, height, [(left, top, width, height, cls, text, place)]) or None; `place` as `place_of`
    gives it."""
    if not os.path.exists(path):
        return None
    size, runs = None, []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('# size '):
                w, h = line[7:].split()
                size = (int(w), int(h))
                continue
            # Texts hold no tabs (the report turns them to blanks), so seven fields carry a place.
            parts = line.split('\t', 6)
            if len(parts) < 6:
                continue
            where, text = (place_of(parts[5]), parts[6]) if len(parts) == 7 else (PANEL, parts[5])
            if text.strip():
                runs.append((int(parts[0]), int(parts[1]), int(parts[2]), int(parts[3]), parts[4], text, where))
    return (size[0], size[1], runs) if size else None


def has_letters(text):
    return any(c.isalpha() for c in text)


def lines_of(runs):
    """Runs grouped by the middle of their height: [(middle, [runs])], top to bottom."""
    out = []
    for r in sorted(runs, key=lambda r: r[1] + r[3] / 2):
        mid = r[1] + r[3] / 2
        if out and abs(out[-1][0] - mid) <= LINE:
            out[-1][1].append(r)
        else:
            out.append((mid, [r]))
    return out


def framed_lines(runs, width):
    """The lines below the band as (middle, frame kind, frame left, frame width, runs): the runs of
    each frame (the panel, or one plot) grouped by height; axis runs are left out."""
    frames = {}
    for r in runs:
        kind, box = place(r)
        if kind != 'axis' and r[1] + r[3] / 2 >= BAND:
            frames.setdefault((kind, box), []).append(r)
    out = []
    for (kind, box), framed in frames.items():
        left, span = (box[0], box[2]) if box else (0, width)
        out += [(mid, kind, left, span, rs) for mid, rs in lines_of(framed)]
    return sorted(out, key=lambda line: line[0])


def piece_end(run, line):
    """The right end of the piece `run` starts: it and the runs of its line that follow it with
    no gap (within 2 px)."""
    end = run[0] + run[2]
    for r in sorted(line, key=lambda r: r[0]):
        if r[0] >= run[0] and r[0] <= end + 2:
            end = max(end, r[0] + r[2])
    return end


def row_verdicts(en, ar):
    """[(mirrored, English line)] for each English line compared: it holds two or more runs and starts
    in the left quarter of its frame; it mirrors when an Arabic line of the same frame kind at its
    height ends as far from that frame's right edge."""
    width, _, en_runs = en
    ar_width, _, ar_runs = ar
    ar_lines = framed_lines(ar_runs, ar_width)
    out = []
    for mid, kind, left, span, runs in framed_lines(en_runs, width):
        gap = min(r[0] for r in runs) - left
        if len(runs) < 2 or gap > span / 4:
            continue
        same = [(a_left + a_span, rs) for m, a_kind, a_left, a_span, rs in ar_lines
                if a_kind == kind and abs(m - mid) <= LINE]
        # The line's first run painted alike in both (a figure, a ticker) must itself stand at the
        # right: a line that spans the width ends at the right edge whether or not it turned. The
        # run is read with the runs it touches, as one piece ("Σ" and "V 872,798" read left to
        # right as a piece that stands at the right).
        first = min(runs, key=lambda r: r[0])[5].strip()
        twins = [right - piece_end(r, rs) for right, rs in same for r in rs if r[5].strip() == first]
        ends = twins or [right - max(r[0] + r[2] for r in rs) for right, rs in same]
        out.append((any(abs(end - gap) <= SLACK for end in ends), (mid, gap, runs)))
    return out


def compare(en, ar):
    """(verdict, header, mirrored rows, compared rows) of one panel's two reports."""
    if not en or not ar:
        return 'noreport', '-', 0, 0
    width, _, en_runs = en
    ar_width, _, ar_runs = ar
    header = '-'
    band_en = [r for r in en_runs if r[1] + r[3] / 2 < BAND and has_letters(r[5]) and place(r)[0] != 'axis']
    if band_en:
        gap = min(r[0] for r in band_en)
        if gap <= 40:
            band_ar = [r for r in ar_runs if r[1] + r[3] / 2 < BAND and r[5].strip() and place(r)[0] != 'axis']
            header = 'ok' if any(abs(ar_width - (r[0] + r[2]) - gap) <= SLACK for r in band_ar) else 'left'
    verdicts = row_verdicts(en, ar)
    compared = len(verdicts)
    mirrored = sum(1 for ok, _ in verdicts if ok)
    if header == '-' and compared == 0:
        return 'none', header, mirrored, compared
    if header == 'left' or (compared > 0 and mirrored == 0):
        return 'left', header, mirrored, compared
    return ('mirrors' if mirrored == compared else 'partly'), header, mirrored, compared


def kept_rows(en, ar):
    """The English lines whose Arabic line does not end where the English one starts, as text (x is
    the line's distance from its frame's left edge)."""
    return ['y %d x %d: %s' % (mid, gap, ' | '.join(r[5].strip() for r in sorted(runs))[:120])
            for ok, (mid, gap, runs) in row_verdicts(en, ar) if not ok]


def overlaps(places):
    """Pairs of runs of one line that share pixels ("a" runs 4 px into "b"), as text: a text run
    into its neighbour. The same text laid twice at one place (a shadow) is not one."""
    if not places:
        return []
    runs = [r for r in places[2] if r[5].strip()]
    out = []
    for i, a in enumerate(runs):
        for b in runs[i + 1:]:
            if a[5] == b[5] and abs(a[0] - b[0]) + abs(a[1] - b[1]) < 4:
                continue
            across = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
            down = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
            if across > 2 and down > 0.5 * min(a[3], b[3]):
                out.append('"%s" runs %d px into "%s"' % (a[5].strip()[:40], across, b[5].strip()[:40]))
    return out


def shoot_batch(exe, keys, locale, urls, workdir, tag):
    """Shoots `keys` in one terminal; the reports land as <workdir>/<locale>/<key>.places."""
    folder = os.path.join(workdir, locale)
    os.makedirs(folder, exist_ok=True)
    batch = os.path.join(workdir, 'batch-%s-%s.txt' % (locale, tag))
    with open(batch, 'w') as f:
        for key in keys:
            f.write('%s\tQUORVANE_PANELSHOT=%s\tQUORVANE_PANELSHOT_PLACES=%s\tQUORVANE_PANELSHOT_FETCH_WAIT_MS=4000\n' %
                    (key, os.path.join(folder, key + '.png'), os.path.join(folder, key + '.places')))
    home = os.path.join(workdir, 'home-%s-%s' % (locale, tag))
    env = painted_texts.sandbox_env(os.environ, home, {
        'QUORVANE_LOCALE': locale, 'QUORVANE_PANELSHOT': os.path.join(folder, 'batch.png'),
        'QUORVANE_PANELSHOT_BATCH': batch, **urls})
    try:
        subprocess.run([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120 + 60 * len(keys))
    except subprocess.TimeoutExpired:
        pass
    return locale


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--bin', required=True, help='folder holding quorvane-ravoziv and quorvane-standin')
    ap.add_argument('--keys', help='comma list of panel keys (default: every key the terminal has)')
    ap.add_argument('--keys-file')
    ap.add_argument('--jobs', type=int, default=3)
    ap.add_argument('--out', help='folder for the reports and pictures (default: a temp folder)')
    ap.add_argument('--why', action='store_true', help='under each panel, the rows that keep their English place')
    ap.add_argument('--reuse', action='store_true', help='compare the reports already in --out, shooting nothing')
    ap.add_argument('--overlaps', action='store_true',
                    help='list instead the Arabic runs that run into a neighbour where the English ones do not')
    args = ap.parse_args()

    exe = os.path.join(args.bin, 'quorvane-ravoziv')
    workdir = args.out or tempfile.mkdtemp(prefix='mirror-scan-')
    os.makedirs(workdir, exist_ok=True)
    if args.reuse:
        keys = sorted(n[:-len('.places')] for n in os.listdir(os.path.join(workdir, 'en')) if n.endswith('.places'))
        if args.keys:
            keys = [k for k in args.keys.split(',') if k]
        return report(keys, workdir, args.why, args.overlaps)
    standin, urls = painted_texts.start_standin(args.bin, workdir)
    try:
        keys = painted_texts.chosen_keys(args, exe, workdir)
        # Each language's keys in as many batches as jobs, so the terminals run side by side.
        chunks = max(1, args.jobs)
        work = [(locale, str(i), keys[i::chunks]) for locale in ('en', 'ar') for i in range(chunks) if keys[i::chunks]]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            list(pool.map(lambda w: shoot_batch(exe, w[2], w[0], urls, workdir, w[1]), work))
    finally:
        standin.kill()
    return report(keys, workdir, args.why, args.overlaps)


def report(keys, workdir, why, overlapping=False):
    if overlapping:
        total = 0
        for key in keys:
            english = len(overlaps(read_places(os.path.join(workdir, 'en', key + '.places'))))
            arabic = overlaps(read_places(os.path.join(workdir, 'ar', key + '.places')))
            if len(arabic) > english:
                total += 1
                print('%s\t%d in ar, %d in en' % (key, len(arabic), english))
                for line in arabic:
                    print('\t\t' + line)
        print('# %d panels overlap more in Arabic than in English' % total, file=sys.stderr)
        return 0
    counts = {}
    for key in keys:
        verdict, header, mirrored, compared = compare(
            read_places(os.path.join(workdir, 'en', key + '.places')),
            read_places(os.path.join(workdir, 'ar', key + '.places')))
        counts[verdict] = counts.get(verdict, 0) + 1
        print('%s\t%s\theader %s\trows %d/%d' % (verdict, key, header, mirrored, compared))
        if why and verdict in ('partly', 'left'):
            for line in kept_rows(read_places(os.path.join(workdir, 'en', key + '.places')),
                                  read_places(os.path.join(workdir, 'ar', key + '.places'))):
                print('\t\t' + line)
    print('# %d panels: %s; reports in %s' % (
        len(keys), ', '.join('%s %d' % (k, counts[k]) for k in sorted(counts)), workdir), file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main())
