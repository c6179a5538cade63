#!/usr/bin/env python3
"""Shoots panels in a locale against the stand-in and lists the texts they painted in English.

Each panel is rendered by the terminal's panel shot (QUORVANE_PANELSHOT) with its painted-text
report on (QUORVANE_PANELSHOT_TEXTS); the reports are merged into two lists:
  english  texts the locale has a row for that a panel painted without the lookup (a fault)
  norow    texts with Latin letters and no row that never reached the lookup (data such as
           symbols, or texts still to be passed through tr_)
  routed   texts with no row that did pass through the lookup (recorded as misses): they only
           need their rows
  missed   the other misses: looked up without a row but not painted as such (spoken lines,
           tooltips, texts composed further before they are shown)
In a locale written in another script (ja, zh, ko, ar), a painted text holding that script is a
translation or a composition of translations and is left out of the norow list.

Usage: painted_texts.py --bin build/ci/bin [--locale ja] [--keys k1,k2 | --keys-file F]
                        [--jobs 8] [--out DIR]
Standard library only.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

OTHER_SCRIPT = {
    'ja': r'[\u3040-\u30ff\u4e00-\u9fff\uff00-\uffef]',
    'zh': r'[\u4e00-\u9fff\uff00-\uffef]',
    'ko': r'[\uac00-\ud7af\u1100-\u11ff]',
    'ar': r'[\u0600-\u06ff\ufb50-\ufdff\ufe70-\ufeff]',
}


def sandbox_env(base, home, extra):
    os.makedirs(os.path.join(home, 'tmp'), exist_ok=True)
    os.chmod(os.path.join(home, 'tmp'), 0o700)
    env = dict(base)
    env.update({
        'QT_QPA_PLATFORM': 'offscreen', 'HOME': home, 'TMPDIR': os.path.join(home, 'tmp'),
        'XDG_CONFIG_HOME': os.path.join(home, 'config'), 'XDG_DATA_HOME': os.path.join(home, 'data'),
        'XDG_CACHE_HOME': os.path.join(home, 'cache'), 'XDG_RUNTIME_DIR': os.path.join(home, 'tmp'),
    })
    env.update(extra)
    return env


def start_standin(bindir, workdir):
    addr = os.path.join(workdir, 'standin-addr.txt')
    out = open(addr, 'w')
    proc = subprocess.Popen([os.path.join(bindir, 'quorvane-standin'), '--exit-with-parent'], stdout=out,
                            stderr=subprocess.DEVNULL)
    urls = {}
    for _ in range(200):
        time.sleep(0.05)
        with open(addr) as f:
            for line in f:
                if '=' in line:
                    k, v = line.strip().split('=', 1)
                    urls[k] = v
        if 'QUORVANE_WS_URL' in urls and 'QUORVANE_BACKEND_URL' in urls:
            return proc, urls
    proc.kill()
    sys.exit('painted_texts: the stand-in did not start')


def list_keys(exe, workdir):
    home = os.path.join(workdir, 'list-home')
    keys = os.path.join(workdir, 'keys.txt')
    subprocess.run([exe], env=sandbox_env(os.environ, home, {
        'QUORVANE_PANELSHOT': os.path.join(home, 'l.png'), 'QUORVANE_PANELSHOT_LIST': keys}),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    with open(keys) as f:
        return [k.strip() for k in f if k.strip()]


def chosen_keys(args, exe, workdir):
    """The panels asked for with --keys or --keys-file, else every panel of the catalogue."""
    if args.keys:
        return [k for k in args.keys.split(',') if k]
    if args.keys_file:
        with open(args.keys_file) as f:
            return [k.strip() for k in f if k.strip()]
    return list_keys(exe, workdir)


def shoot(exe, key, locale, urls, workdir):
    home = os.path.join(workdir, 'home-' + key)
    report = os.path.join(workdir, key + '.txt')
    misses = os.path.join(workdir, key + '.misses')
    env = sandbox_env(os.environ, home, {
        'QUORVANE_LOCALE': locale, 'QUORVANE_PANELSHOT': os.path.join(workdir, key + '.png'),
        'QUORVANE_PANELSHOT_PANEL': key, 'QUORVANE_PANELSHOT_SETTLE_MS': '1500',
        'QUORVANE_PANELSHOT_FETCH_WAIT_MS': '4000', 'QUORVANE_PANELSHOT_TEXTS': report,
        'QUORVANE_I18N_MISSES': misses, **urls})
    try:
        subprocess.run([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=90)
    except subprocess.TimeoutExpired:
        pass
    shutil.rmtree(home, ignore_errors=True)
    lines = []
    if os.path.exists(report):
        with open(report, encoding='utf-8') as f:
            lines = [l.rstrip('\n') for l in f if not l.startswith('#')]
    missed = set()
    if os.path.exists(misses):
        with open(misses, encoding='utf-8') as f:
            missed = {l.rstrip('\n') for l in f}
    return key, lines, os.path.exists(report), missed


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--bin', required=True, help='folder holding quorvane-ravoziv and quorvane-standin')
    ap.add_argument('--locale', default='ja')
    ap.add_argument('--keys', help='comma list of panel keys (default: every key the terminal has)')
    ap.add_argument('--keys-file')
    ap.add_argument('--jobs', type=int, default=8)
    ap.add_argument('--out', help='folder for the per-panel reports and pictures (default: a temp folder)')
    args = ap.parse_args()

    exe = os.path.join(args.bin, 'quorvane-ravoziv')
    workdir = args.out or tempfile.mkdtemp(prefix='painted-texts-')
    os.makedirs(workdir, exist_ok=True)
    standin, urls = start_standin(args.bin, workdir)
    try:
        keys = chosen_keys(args, exe, workdir)
        english, norow, routed, missed_only, missing = {}, {}, {}, {}, []
        script = re.compile(OTHER_SCRIPT[args.locale]) if args.locale in OTHER_SCRIPT else None
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for key, lines, ok, missed in pool.map(lambda k: shoot(exe, k, args.locale, urls, workdir), keys):
                if not ok:
                    missing.append(key)
                for line in lines:
                    kind, _, text = line.partition('\t')
                    if kind == 'english':
                        english.setdefault(text, []).append(key)
                    elif kind == 'norow' and re.search('[A-Za-z]', text) and not (script and script.search(text)):
                        (routed if text in missed else norow).setdefault(text, []).append(key)
                for text in missed:
                    if text and text not in routed:
                        missed_only.setdefault(text, []).append(key)
    finally:
        standin.kill()
    for text in routed:
        missed_only.pop(text, None)
    for kind, table in (('english', english), ('routed', routed), ('missed', missed_only), ('norow', norow)):
        for text in sorted(table):
            keys_of = sorted(table[text])
            more = ' +%d' % (len(keys_of) - 4) if len(keys_of) > 4 else ''
            print('%s\t%s\t%s%s' % (kind, text, ','.join(keys_of[:4]), more))
    for key in missing:
        print('noreport\t%s' % key)
    print('# %d panels, %d english, %d routed, %d missed, %d norow, reports in %s' %
          (len(keys), len(english), len(routed), len(missed_only), len(norow), workdir),
          file=sys.stderr)
    return 1 if english or missing else 0


if __name__ == '__main__':
    sys.exit(main())
