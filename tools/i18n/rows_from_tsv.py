#!/usr/bin/env python3
"""Merges translator files into the compiled row arrays, so a text change is a data change.

Input: files named <code>.tsv or <code>-<anything>.tsv (english TAB translation, \\n \\t \\\\ escaped)
and the sense rows (tools/i18n/senses.tsv: sense key TAB code TAB translation). Output: the row
files ravoziv/core/TranslationRows_<code>.cpp, split into _2, _3... where one would pass 1,000
lines, and TranslationRowIndex.cpp listing them for the table builder.

Every row already in a locale's files is kept and wins over a new row for the same English. A new
row is refused (and named on stderr) when its placeholders, mnemonics, " · " separators, line
breaks or tabs differ from the English, when it uses non-ASCII digits, or when it is empty. Menu texts go
to the menu array, spoken lines to the spoken array, the rest to the UI array. Standard library only.
"""
import argparse
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import collect_texts as ct  # noqa: E402

LOCALES = [('es', 'Spanish'), ('zh', 'Chinese'), ('ko', 'Korean'), ('de', 'German'), ('fr', 'French'),
           ('ja', 'Japanese'), ('pt', 'Portuguese'), ('it', 'Italian'), ('ar', 'Arabic')]
KINDS = ('spoken', 'ui', 'menu')
ARRAY_OF = {'spoken': 'kSpoken', 'ui': 'kUi', 'menu': 'kMenu'}
MAX_LINES = 1000
HEADER_LINES = 16  # comment, include, namespaces, array openers and closers, the source object

PLACEHOLDER = re.compile(r'%\d+')
ENTITY = re.compile(r'&(nbsp|mdash|ndash|amp|lt|gt|quot|copy|middot|hellip|times|rarr|larr|#\d+);')
FOREIGN_DIGIT = re.compile(r'[\u0660-\u0669\u06f0-\u06f9\uff10-\uff19]')


def mnemonic_count(text):
    return ENTITY.sub('', text.replace('&&', '')).count('&')


def refusal(english, translation):
    """Why a row cannot be taken, or None."""
    if not translation.strip() and english.strip():
        return 'empty translation'
    if english.count('\t') != translation.count('\t'):
        return 'tab count differs'  # a tab parts a menu label from its shortcut
    if sorted(PLACEHOLDER.findall(english)) != sorted(PLACEHOLDER.findall(translation)):
        return 'placeholders differ'
    if mnemonic_count(english) != mnemonic_count(translation):
        return 'mnemonic count differs'
    if english.count(' \u00b7 ') != translation.count(' \u00b7 '):
        return 'separator count differs'
    if english.count('\n') != translation.count('\n'):
        return 'line-break count differs'
    if FOREIGN_DIGIT.search(translation):
        return 'non-ASCII digits'
    return None


def c_string(text):
    out = []
    for ch in text:
        if ch == '\\':
            out.append('\\\\')
        elif ch == '"':
            out.append('\\"')
        elif ch == '\n':
            out.append('\\n')
        elif ch == '\t':
            out.append('\\t')
        elif ord(ch) < 0x20:
            out.append('\\%03o' % ord(ch))
        else:
            out.append(ch)
    return '"' + ''.join(out) + '"'


def row_files(core, code):
    first = os.path.join(core, 'TranslationRows_%s.cpp' % code)
    rest = sorted(glob.glob(os.path.join(core, 'TranslationRows_%s_[0-9]*.cpp' % code)),
                  key=lambda p: int(re.search(r'_(\d+)\.cpp$', p).group(1)))
    return ([first] if os.path.exists(first) else []) + rest


def existing_rows(core, code):
    """kind -> list of (english, translation), in file order, from the locale's row files."""
    rows = {k: [] for k in KINDS}
    for kind, en, tr in existing_flat(core, code):
        rows[kind].append((en, tr))
    return rows


def existing_flat(core, code):
    """(kind, english, translation) of the locale's row files, file after file."""
    rows = []
    for path in row_files(core, code):
        with open(path, encoding='utf-8') as fh:
            src = ct.strip_comments(fh.read())
        for kind in KINDS:
            pat = re.compile(r'\bTranslationRow\s+' + ARRAY_OF[kind] + r'\s*\[\s*\]\s*=\s*\{')
            for m in pat.finditer(src):
                close = ct.matching_paren(src, m.end() - 1)
                body = src[m.end():close]
                i = 0
                while True:
                    j = body.find('{', i)
                    if j < 0:
                        break
                    k = ct.matching_paren(body, j)
                    cells = ct.split_args(body[j + 1:k])
                    i = k + 1
                    if len(cells) == 3:
                        en, cd, tr = (ct.literal_value(c) for c in cells)
                        if en is not None and cd == code and tr is not None:
                            rows.append((kind, en, tr))
    return rows


def array_rows(path, type_name):
    """Cells of every row of the arrays of one row type in a file."""
    if not os.path.exists(path):
        return
    with open(path, encoding='utf-8') as fh:
        src = ct.strip_comments(fh.read())
    for cells in ct.table_rows(src, type_name):
        yield [ct.literal_value(c) for c in cells]


def rows_elsewhere(core):
    """code -> English texts that other data files already translate: the panel titles, the
    onboarding pairs and the vitals rows. Those rows win, so a new row for them is not taken."""
    taken = {code: set() for code, _ in LOCALES}
    for cells in array_rows(os.path.join(core, 'TranslationRows_panels.cpp'), 'PanelTitleRow'):
        for code, cell in zip(('es', 'zh', 'ko'), cells[1:4]):
            if cells[0] and cell:
                taken[code].add(cells[0])
    onboarding = os.path.join(core, 'TranslationRows_onboarding.cpp')
    if os.path.exists(onboarding):
        with open(onboarding, encoding='utf-8') as fh:
            src = ct.strip_comments(fh.read())
        for code in ('es', 'zh', 'ko'):
            m = re.search(r'\bTranslationPair\s+k' + code.capitalize() + r'\s*\[\s*\]\s*=\s*\{', src)
            if m:
                body = src[m.end():ct.matching_paren(src, m.end() - 1)]
                taken[code].update(v for v in (ct.literal_value(c) for c in ct.all_literals_exprs(body)) if v)
    for cells in array_rows(os.path.join(core, 'TranslationRows_vitals.cpp'), 'TranslationRow'):
        if len(cells) == 3 and cells[1] in taken and cells[0]:
            taken[cells[1]].add(cells[0])
    return taken


def read_translations(paths):
    rows = []
    for path in paths:
        with open(path, encoding='utf-8') as fh:
            for line in fh:
                line = line.rstrip('\n')
                if not line or '\t' not in line:
                    continue
                en, tr = line.split('\t', 1)
                rows.append((ct.unescape(en), ct.unescape(tr), path))
    return rows


def read_senses(path):
    senses = {}
    if path and os.path.exists(path):
        with open(path, encoding='utf-8') as fh:
            for line in fh:
                line = line.rstrip('\n')
                if not line or line.startswith('#'):
                    continue
                key, code, tr = line.split('\t')
                senses.setdefault(code, []).append((ct.unescape(key), ct.unescape(tr)))
    return senses


def kind_of(text, kinds):
    k = kinds.get(text)
    if k == 'spoken':
        return 'spoken'
    if k == 'menu' or (k is None and ct.is_mnemonic_text(text)):
        return 'menu'
    return 'ui'


def chunks(rows, size):
    for i in range(0, len(rows), size):
        yield rows[i:i + size]


def write_locale(core, code, language, flat):
    """Writes the locale's row files, rows in the given order (new rows last, so the files that
    hold only older rows stay as they are); returns the source object names in order."""
    per_file = MAX_LINES - HEADER_LINES
    parts = list(chunks(flat, per_file)) or [[]]
    names = []
    for old in row_files(core, code):
        os.remove(old)
    for n, part in enumerate(parts, 1):
        suffix = '' if n == 1 else '_%d' % n
        ns = 'rows_%s%s' % (code, suffix)
        obj = 'kTranslationRows_%s%s' % (code, suffix)
        names.append(obj)
        lines = ['// %s rows of the spoken-line, UI-string and menu-string arrays (file %d of %d). Data only,' %
                 (language, n, len(parts)),
                 '// merged by tools/i18n/rows_from_tsv.py: a row is English, locale code, translation.',
                 '// clang-format off',
                 '#include "core/TranslationTables.h"',
                 'namespace quorvane {',
                 'namespace %s {' % ns]
        spans = []
        for kind in KINDS:
            rows = [(en, tr) for k, en, tr in part if k == kind]
            if not rows:
                spans.append('{}')
                continue
            lines.append('constexpr TranslationRow %s[] = {' % ARRAY_OF[kind])
            lines += ['{%s, "%s", %s},' % (c_string(en), code, c_string(tr)) for en, tr in rows]
            lines.append('};')
            spans.append('%s::%s' % (ns, ARRAY_OF[kind]))
        lines += ['} // namespace %s' % ns,
                  'extern const TranslationRowSource %s;' % obj,
                  'const TranslationRowSource %s{%s};' % (obj, ', '.join(spans)),
                  '} // namespace quorvane']
        with open(os.path.join(core, 'TranslationRows_%s%s.cpp' % (code, suffix)), 'w', encoding='utf-8') as fh:
            fh.write('\n'.join(lines) + '\n')
    return names


def write_index(core, objects):
    lines = ['// The row files the table builder scans, in order: each locale\'s files, then the vitals rows.',
             '// Written by tools/i18n/rows_from_tsv.py together with the row files.',
             '#include "core/TranslationTables.h"',
             '',
             'namespace quorvane {',
             '']
    for obj in objects:
        lines.append('extern const TranslationRowSource %s;' % obj)
    lines += ['',
              'namespace {',
              'constexpr const TranslationRowSource* kRowFiles[] = {']
    lines += ['    &%s,' % obj for obj in objects]
    lines += ['};',
              '} // namespace',
              '',
              'std::span<const TranslationRowSource* const> compiledTranslationRowSources() { return kRowFiles; }',
              '',
              '} // namespace quorvane']
    with open(os.path.join(core, 'TranslationRowIndex.cpp'), 'w', encoding='utf-8') as fh:
        fh.write('\n'.join(lines) + '\n')


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.normpath(os.path.join(here, '..', '..'))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('inputs', nargs='*', help='translator files or folders holding <code>.tsv files')
    ap.add_argument('--root', default=root)
    ap.add_argument('--senses', default=os.path.join(here, 'senses.tsv'))
    ap.add_argument('--only', nargs='*', default=[], help='locales to merge (default: all with input)')
    ap.add_argument('--kind', choices=KINDS, help='the array every new row goes to, whatever the collector says '
                    '(spoken lines that live in line tables rather than in a speaking call)')
    args = ap.parse_args(argv)

    core = os.path.join(args.root, 'ravoziv', 'core')
    files = {}
    for item in args.inputs:
        paths = sorted(glob.glob(os.path.join(item, '*.tsv'))) if os.path.isdir(item) else [item]
        for p in paths:
            m = re.match(r'([a-z]{2})(?:[-_.].*)?\.tsv$', os.path.basename(p))
            if m and m.group(1) in dict(LOCALES):
                files.setdefault(m.group(1), []).append(p)
    kinds = ct.scan_tree(args.root).kind
    senses = read_senses(args.senses)
    objects = []
    refused = 0
    elsewhere = rows_elsewhere(core)
    for code, language in LOCALES:
        flat = existing_flat(core, code)
        if not args.only or code in args.only:
            have = {en for _, en, _ in flat} | elsewhere[code]
            for key, tr in senses.get(code, []):
                if key not in have:
                    flat.append(('ui', key, tr))
                    have.add(key)
            for en, tr, path in read_translations(files.get(code, [])):
                if en in have:
                    continue
                why = refusal(en, tr)
                if why:
                    refused += 1
                    print('%s: refused (%s): %r -> %r' % (os.path.basename(path), why, en, tr), file=sys.stderr)
                    continue
                flat.append((args.kind or kind_of(en, kinds), en, tr))
                have.add(en)
        objects += write_locale(core, code, language, flat)
        print('%s: %s' % (code, ', '.join('%d %s' % (sum(1 for k, _, _ in flat if k == kind), kind) for kind in KINDS)))
    objects.append('kTranslationRows_vitals')
    write_index(core, objects)
    print('refused rows: %d' % refused)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
