#!/usr/bin/env python3
"""The translators' source: one Qt Linguist file per language, and the row arrays made from it.

Translators edit ravoziv/core/translations/ravoziv_<code>.ts in Qt Linguist (or any editor). The
build runs `generate`, which writes the compiled row files into the build folder; nothing
generated is kept in git. Contexts name the array a message lands in:

  Spoken        sentences the voice speaks                 -> spoken-line array; a line with a
                count is a numerus message whose forms land there as Plurals lays them out
  Interface     labels, headings, buttons, tips, formats    -> UI-string array
  Senses        a short word in one meaning: <source> is the word as shown, <comment> is the
                sense key the lookup asks for              -> UI-string array, keyed by the comment
  Menus         menu titles and entries with mnemonics      -> menu-string array
  Plurals       numerus="yes" messages: <source> is the English plural, <comment> the English
                singular, one form per form Qt's rules give the language -> UI-string array as
                the count lookup reads it: "other" under the plural, each other category under
                "<plural>|plural:<category>", "one" under the singular too unless the singular
                has a message of its own
  Onboarding    the chooser's fixed pairs (es, zh, ko)      -> onboarding base pairs
  PanelTitlesA..D  the four sets of the panel-title array (es, zh, ko)

Message states follow Linguist: a finished row has no type; type="unfinished" is visible to the
translator and compiled when it has a text (as lrelease does); type="vanished" marks a text the
collector no longer finds in the sources (still compiled: a text composed at run time may reach
it); type="obsolete" is retired by a person and is not compiled.

Commands:
  generate --out DIR        .ts files -> row .cpp files (only files whose text changed are written)
  absorb --from-rows DIR [--base DIR]
                            rows of the old C++ form (TranslationRows_*.cpp) -> .ts, overwriting;
                            with --base, only the rows that differ from the base files
  add --tsv FILE...         english TAB locale TAB translation [TAB sense key] -> .ts, overwriting
  plurals                   the flat rows of each text with a count -> one numerus message of the
                            Plurals context, or of Spoken for a spoken line (what the build
                            generates stays the same)
  update                    collector -> .ts: a visible text without a message gets an unfinished
                            one, a message whose text the collector lost is marked vanished
  coverage                  every text the collector finds has a row in every language
  check                     every row whose English holds a term of glossary.tsv uses the
                            language's word for it
  painted                   no text with a row is painted as it stands in the source (an
                            argument of a painting call, a final legend key, a header value)
  revive                    a message marked vanished whose text the collector finds again loses
                            its mark (nothing is newly marked); `add` does it after every list
  files                     no message twice, every numerus message has all its language's forms
                            or is unfinished, no text the collector finds is marked vanished, and
                            Qt's lconvert writes each file back byte for byte (when installed)
A row whose placeholders, mnemonics, separators, line breaks or tabs differ from its English is
refused and named, never written. Standard library only.
"""
import argparse
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import collect_texts as ct  # noqa: E402
from rows_from_tsv import LOCALES, PLACEHOLDER, c_string, refusal  # noqa: E402

CODES = [c for c, _ in LOCALES]
LANGUAGE = dict(LOCALES)
TS_LANGUAGE = {'es': 'es', 'zh': 'zh_CN', 'ko': 'ko', 'de': 'de', 'fr': 'fr', 'ja': 'ja', 'pt': 'pt', 'it': 'it',
               'ar': 'ar'}
SPOKEN, UI, SENSES, MENUS, PLURALS, ONBOARDING = 'Spoken', 'Interface', 'Senses', 'Menus', 'Plurals', 'Onboarding'
PANEL_SETS = ('A', 'B', 'C', 'D')
PANEL_CODES = ('es', 'zh', 'ko')
CONTEXT_ORDER = [SPOKEN, UI, SENSES, MENUS, PLURALS, ONBOARDING] + ['PanelTitles' + s for s in PANEL_SETS]
ARRAY_CONTEXT = {'kSpoken': SPOKEN, 'kUi': UI, 'kMenu': MENUS}
KIND_CONTEXT = {'spoken': SPOKEN, 'ui': UI, 'menu': MENUS, 'sense': SENSES}
# The forms of each language's numerus messages, in their order: the CLDR cardinals for whole
# counts that Qt's tools give the language (Linguist shows these and lconvert keeps exactly
# these). The CLDR "many" of French, Spanish, Italian and Portuguese (a round million) has no
# form in Qt's rules: it stays a row of its own, "<plural>|plural:many", beside the message.
PLURAL_CATEGORIES = {
    'ar': ('zero', 'one', 'two', 'few', 'many', 'other'),
    'ja': ('other',), 'zh': ('other',), 'ko': ('other',),
    'fr': ('one', 'other'), 'pt': ('one', 'other'),
    'es': ('one', 'other'), 'it': ('one', 'other'),
    'de': ('one', 'other'),
}
PLURAL_MARKER = '|plural:'
# The categories that hold a single count in a language (Arabic 0, 1 and 2; German, Spanish and
# Italian 1): a form for one of them may say its count in words ("صفقتان", "صفقة واحدة") and
# leave the number out. French and Portuguese read 0 and 1 alike, so their "one" keeps it.
SINGLE_COUNT = {'ar': ('zero', 'one', 'two'), 'de': ('one',), 'es': ('one',), 'it': ('one',)}
# The forms a text with a count needs beside its singular and plural rows: the ones whose counts
# would otherwise read the plural wrongly ("many" falls back to the plural, as a round million
# written in figures reads).
NEEDED_FORMS = {'ar': ('zero', 'two', 'few', 'many'), 'fr': ('one',), 'pt': ('one',)}


def default_ts_dir(root):
    return os.path.join(root, 'ravoziv', 'core', 'translations')


def ts_path(ts_dir, code):
    return os.path.join(ts_dir, 'ravoziv_%s.ts' % code)


# ---------------------------------------------------------------------------------------------
# The .ts files


class Message:
    __slots__ = ('source', 'comment', 'translation', 'type', 'numerus')

    def __init__(self, source, comment='', translation='', type_=None, numerus=False):
        self.source = source
        self.comment = comment
        self.translation = translation  # a list of forms when numerus
        self.type = type_
        self.numerus = numerus

    def compiled(self):
        """Whether the build compiles this message into a row."""
        if self.type == 'obsolete':
            return False
        if self.numerus:
            return any(self.translation)
        return bool(self.translation)


class TsFile:
    def __init__(self, code):
        self.code = code
        self.contexts = {}  # name -> list of Message, in file order
        self.index = {}  # (context, source, comment) -> Message

    def messages(self, context):
        return self.contexts.get(context, [])

    def find(self, context, source, comment=''):
        return self.index.get((context, source, comment))

    def put(self, context, source, translation, comment='', numerus=False, keep_state=False):
        """Adds the message or overwrites its translation (a correction is an edit). An
        overwritten message is finished; a vanished one stays vanished (its text is still
        lost from the sources)."""
        msg = self.find(context, source, comment)
        if msg is None:
            msg = Message(source, comment, translation, None, numerus)
            self.contexts.setdefault(context, []).append(msg)
            self.index[(context, source, comment)] = msg
            return msg
        msg.translation = translation
        msg.numerus = numerus
        if not keep_state and msg.type in ('unfinished', 'obsolete'):
            msg.type = None
        return msg

    def add_unfinished(self, context, source, comment=''):
        msg = self.find(context, source, comment)
        if msg is None:
            msg = Message(source, comment, '', 'unfinished')
            self.contexts.setdefault(context, []).append(msg)
            self.index[(context, source, comment)] = msg
        elif msg.type == 'vanished':
            msg.type = None if msg.translation else 'unfinished'
        return msg


def _text_of(elem):
    """Text of a Linguist element; <byte value="xN"/> children stand for control characters."""
    out = [elem.text or '']
    for child in elem:
        if child.tag == 'byte':
            v = child.get('value', '')
            out.append(chr(int(v[1:], 16) if v.startswith('x') else int(v)))
        out.append(child.tail or '')
    return ''.join(out)


def read_ts(path, code):
    ts = TsFile(code)
    if not os.path.exists(path):
        return ts
    root = ET.parse(path).getroot()
    for ctx in root.iter('context'):
        name = ctx.findtext('name') or ''
        for m in ctx.iter('message'):
            src_el = m.find('source')
            source = _text_of(src_el) if src_el is not None else ''
            com_el = m.find('comment')
            comment = _text_of(com_el) if com_el is not None else ''
            tr_el = m.find('translation')
            numerus = m.get('numerus') == 'yes'
            type_ = tr_el.get('type') if tr_el is not None else 'unfinished'
            if numerus:
                translation = [_text_of(f) for f in tr_el.iter('numerusform')] if tr_el is not None else []
            else:
                translation = _text_of(tr_el) if tr_el is not None else ''
            msg = Message(source, comment, translation, type_, numerus)
            ts.contexts.setdefault(name, []).append(msg)
            ts.index[(name, source, comment)] = msg
    return ts


_XML_ESC = {'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;'}


def xml_text(text):
    out = []
    for ch in text:
        if ch in _XML_ESC:
            out.append(_XML_ESC[ch])
        elif ord(ch) < 0x20 and ch not in '\n\t':
            out.append('<byte value="x%x"/>' % ord(ch))
        else:
            out.append(ch)
    return ''.join(out)


def write_ts(path, ts):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<!DOCTYPE TS>',
             '<TS version="2.1" language="%s" sourcelanguage="en">' % TS_LANGUAGE[ts.code]]
    names = [c for c in CONTEXT_ORDER if c in ts.contexts] + sorted(c for c in ts.contexts if c not in CONTEXT_ORDER)
    for name in names:
        msgs = ts.contexts[name]
        if not msgs:
            continue
        lines += ['<context>', '    <name>%s</name>' % xml_text(name)]
        for m in msgs:
            lines.append('    <message numerus="yes">' if m.numerus else '    <message>')
            lines.append('        <source>%s</source>' % xml_text(m.source))
            if m.comment:
                lines.append('        <comment>%s</comment>' % xml_text(m.comment))
            attr = ' type="%s"' % m.type if m.type else ''
            if m.numerus:
                lines.append('        <translation%s>' % attr)
                lines += ['            <numerusform>%s</numerusform>' % xml_text(f) for f in m.translation]
                lines.append('        </translation>')
            else:
                lines.append('        <translation%s>%s</translation>' % (attr, xml_text(m.translation)))
            lines.append('    </message>')
        lines.append('</context>')
    lines.append('</TS>')
    write_if_changed(path, '\n'.join(lines) + '\n')


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding='utf-8') as fh:
            if fh.read() == text:
                return False
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as fh:
        fh.write(text)
    os.replace(tmp, path)
    return True


def load_all(ts_dir):
    return {code: read_ts(ts_path(ts_dir, code), code) for code in CODES}


def save_all(ts_dir, files):
    for code, ts in files.items():
        write_ts(ts_path(ts_dir, code), ts)


# ---------------------------------------------------------------------------------------------
# Checked writes


class Refusals:
    def __init__(self):
        self.count = 0

    def check(self, where, english, translation, code=None, context=None):
        """Whether a row may be taken; a list is a numerus message's forms in the order of the
        language's categories (an empty form is no form)."""
        plural = isinstance(translation, list)
        if plural:
            cats = PLURAL_CATEGORIES.get(code, ('one', 'other'))
            pairs = [(cats[i] if i < len(cats) else None, f) for i, f in enumerate(translation) if f]
        else:
            marked = english.rsplit(PLURAL_MARKER, 1)
            pairs = [(marked[1] if len(marked) == 2 else None, translation)]
            english = marked[0] if len(marked) == 2 else english
        for cat, form in pairs:
            why = refusal(self.told(english, form, cat, code, context), form) \
                if form or not english.strip() else 'empty translation'
            if why:
                self.count += 1
                print('%s: refused (%s): %r -> %r' % (where, why, english, form), file=sys.stderr)
                return False
        return True

    @staticmethod
    def told(english, form, category, code, context=None):
        """The English a form is checked against: a form of a category that holds a single count
        may leave out the count's placeholder, when that is the text's only one (with more, the
        caller's arguments would shift onto the wrong placeholders). A spoken line may leave out
        its last placeholder there ("Heads up. %1 in %2 minutes." -> "... بعد دقيقتين."): the
        voice fills its lines by number, and an arg() chain fills the ones before it first."""
        marks = set(PLACEHOLDER.findall(english))
        if category not in SINGLE_COUNT.get(code, ()):
            return english
        if len(marks) == 1 and not PLACEHOLDER.search(form):
            return PLACEHOLDER.sub('', english)
        last = max(marks, key=lambda m: int(m[1:]), default=None)
        if context == SPOKEN and len(marks) > 1 and last not in form:
            return english.replace(last, '')
        return english


def put_row(files, code, context, english, translation, refusals, where, comment=''):
    """One row into a language's file; the sense comment is the key the lookup asks for."""
    if code not in files:
        return False
    shown = comment if context == SENSES and not english else english
    # A sense row keeps the word's own placeholders and marks; it is checked against the word.
    if not refusals.check(where, shown, translation, code, context):
        return False
    if context != SENSES and put_form(files[code], shown, translation, context):
        return True
    files[code].put(context, shown, translation, comment)
    return True


def put_form(ts, english, translation, context=None):
    """A row of a text with a count ("%1 lots|plural:few", or the plain plural as its "other")
    into the form of its numerus message (a spoken row into the spoken one, any other into the
    Plurals one); false when the text has none or the category has no form there (the row then
    stands on its own)."""
    base, _, cat = english.partition(PLURAL_MARKER)
    cats = PLURAL_CATEGORIES.get(ts.code, ('one', 'other'))
    cat = cat or 'other'
    if cat not in cats:
        return False
    numerus = [m for m in ts.messages(SPOKEN) if m.numerus] if context == SPOKEN else ts.messages(PLURALS)
    for m in numerus:
        if m.source == base:
            forms = (list(m.translation) + [''] * len(cats))[:len(cats)]
            forms[cats.index(cat)] = translation
            m.translation = forms
            if m.type in ('unfinished', 'obsolete') and all(forms):
                m.type = None
            return True
    return False


# ---------------------------------------------------------------------------------------------
# The old C++ row form


def _rows_in(src, type_name):
    for m in re.finditer(r'\b' + type_name + r'\s+(\w+)\s*\[\s*\w*\s*\]\s*=\s*\{', src):
        close = ct.matching_paren(src, m.end() - 1)
        body = src[m.end():close]
        i = 0
        while True:
            j = body.find('{', i)
            if j < 0:
                break
            k = ct.matching_paren(body, j)
            yield m.group(1), [ct.literal_value(c) for c in ct.split_args(body[j + 1:k])]
            i = k + 1


def _file_order(path):
    """Locale files in the order the old index listed them, the vitals rows after them."""
    name = os.path.basename(path)
    m = re.match(r'TranslationRows_([a-z]{2})(?:_(\d+))?\.cpp$', name)
    if m:
        return (0, CODES.index(m.group(1)) if m.group(1) in CODES else 99, int(m.group(2) or 1), name)
    return (1, 0, 0, name)


def old_rows(rows_dir):
    """(type, array, cells) of every row of the old C++ files in a folder, in the old order."""
    out = []
    paths = sorted(glob.glob(os.path.join(rows_dir, 'TranslationRows_*.cpp')), key=_file_order)
    for path in paths:
        with open(path, encoding='utf-8') as fh:
            src = ct.strip_comments(fh.read())
        for type_name in ('TranslationRow', 'PanelTitleRow', 'TranslationPair'):
            for array, cells in _rows_in(src, type_name):
                out.append((type_name, array, tuple(cells), os.path.basename(path)))
    return out


def absorb_rows(files, rows_dir, refusals, senses=None, base_dir=None):
    """The rows of the old C++ files in rows_dir, into the .ts files; a row overwrites the
    message it names. With base_dir (the same files as they were before a branch's work), only
    the rows the branch added or changed are taken: its untouched copies of older rows must not
    undo corrections made in the .ts files since. Returns the number of rows taken."""
    senses = senses or {}
    taken = 0
    base = {(t, a, c) for t, a, c, _ in old_rows(base_dir)} if base_dir else set()
    rows = [r for r in old_rows(rows_dir) if (r[0], r[1], r[2]) not in base]
    for type_name, array, cells, where in rows:
        if type_name == 'TranslationRow':
            if len(cells) != 3 or None in cells or array not in ARRAY_CONTEXT:
                continue
            en, code, tr = cells
            context = ARRAY_CONTEXT[array]
            if context == UI and en in senses:
                taken += put_row(files, code, SENSES, senses[en] or '', tr, refusals, where, comment=en)
            else:
                taken += put_row(files, code, context, en, tr, refusals, where)
        elif type_name == 'PanelTitleRow':
            m = re.fullmatch(r'kSet([A-D])', array)
            if not m or len(cells) != 4 or not cells[0]:
                continue
            for code, cell in zip(PANEL_CODES, cells[1:]):
                if cell:
                    taken += put_row(files, code, 'PanelTitles' + m.group(1), cells[0], cell, refusals, where)
        else:
            m = re.fullmatch(r'k(Es|Zh|Ko)', array)
            if not m or len(cells) != 2 or None in cells:
                continue
            taken += put_row(files, m.group(1).lower(), ONBOARDING, cells[0], cells[1], refusals, where)
    return taken


# ---------------------------------------------------------------------------------------------
# Translator lists


def add_tsv(files, paths, refusals, kinds, kind=None):
    taken = 0
    for path in paths:
        with open(path, encoding='utf-8') as fh:
            for n, line in enumerate(fh, 1):
                line = line.rstrip('\n')
                # A comment has no cells: a row's English may start with "#" ("# Analysts").
                if not line.strip() or (line.startswith('#') and '\t' not in line):
                    continue
                cells = line.split('\t')
                if len(cells) < 3:
                    print('%s:%d: needs english, locale and translation' % (path, n), file=sys.stderr)
                    refusals.count += 1
                    continue
                en, code, tr = (ct.unescape(c) for c in cells[:3])
                sense = ct.unescape(cells[3]) if len(cells) > 3 and cells[3] else ''
                if code not in files:
                    print('%s:%d: unknown locale %r' % (path, n, code), file=sys.stderr)
                    refusals.count += 1
                    continue
                where = '%s:%d' % (os.path.basename(path), n)
                if sense:
                    taken += put_row(files, code, SENSES, en, tr, refusals, where, comment=sense)
                else:
                    context = KIND_CONTEXT[kind] if kind else context_of(en, kinds, files[code])
                    taken += put_row(files, code, context, en, tr, refusals, where)
    return taken


def context_of(english, kinds, ts):
    """Where a text without a sense goes: where it already is, else where the collector says."""
    for context in (UI, MENUS, SPOKEN):
        if ts.find(context, english):
            return context
    kind = kinds.get(english)
    if kind == 'spoken':
        return SPOKEN
    if kind == 'menu' or (kind is None and ct.is_mnemonic_text(english)):
        return MENUS
    return UI


# ---------------------------------------------------------------------------------------------
# Collector -> .ts


def update(files, found):
    """Every collected text gets a message in every language (unfinished when new); a message
    of the code-keyed contexts whose text the collector no longer finds is marked vanished."""
    wanted = {}
    for text in found.order:
        kind = found.kind[text]
        if kind == 'sense':
            wanted[(SENSES, found.sense_word.get(text, text), text)] = True
        else:
            wanted[(KIND_CONTEXT[kind], text, '')] = True
    added = vanished = 0
    for code, ts in files.items():
        # A text answered through the capitals of a row needs no message of its own.
        present = row_keys(ts)
        for context in (SPOKEN, UI, MENUS, SENSES, PLURALS):
            for m in ts.messages(context):
                present.add(m.comment if context == SENSES and m.comment else m.source)
        for (context, source, comment) in wanted:
            key = comment if context == SENSES else source
            if key not in present:
                ts.add_unfinished(context, source, comment)
                present.add(key)
                added += 1
        collected = {k if c == SENSES else s for (c, s, k) in wanted}
        for context in (SPOKEN, UI, MENUS, SENSES, PLURALS):
            for m in ts.messages(context):
                key = m.comment if context == SENSES else m.source
                if key not in collected and m.type is None:
                    m.type = 'vanished'
                    vanished += 1
                elif key in collected and m.type == 'vanished':
                    m.type = None if m.compiled() else 'unfinished'
    return added, vanished


def collected_keys(found):
    """The keys the collector's texts are looked up by (a sensed word's is its sense key, the
    comment of its message)."""
    return set(found.order)


def revive(files, found):
    """A message marked vanished whose text the collector finds again loses its mark; nothing is
    newly marked (the composed texts the collector never sees keep their state). `add` and
    `absorb` keep a mark when they overwrite, so a text that came back stayed vanished until a
    whole `update` (which also marks every composed text) was run."""
    collected = collected_keys(found)
    lifted = 0
    for ts in files.values():
        for context in (SPOKEN, UI, MENUS, SENSES, PLURALS):
            for m in ts.messages(context):
                key = m.comment if context == SENSES else m.source
                if m.type == 'vanished' and key in collected:
                    m.type = None if m.compiled() and not _open_forms(m, ts.code) else 'unfinished'
                    lifted += 1
    return lifted


def _open_forms(m, code):
    """Whether a numerus message lacks one of its language's forms (Linguist keeps it unfinished)."""
    if not m.numerus:
        return False
    forms = list(m.translation)
    return len(forms) != len(PLURAL_CATEGORIES.get(code, ('one', 'other'))) or not all(forms)


def file_faults(files, found=None):
    """What Qt's tools and the terminal rely on in the .ts files, as (code, fault) pairs: no
    (context, source, comment) twice; every numerus message has each form of its language filled,
    or is unfinished as Linguist means a message with an empty form; with the collector's texts,
    no message of a text it finds is marked vanished."""
    faults = []
    collected = collected_keys(found) if found is not None else set()
    for code, ts in sorted(files.items()):
        seen = set()
        for context, msgs in ts.contexts.items():
            for m in msgs:
                where = '%s "%s"' % (context, ct.escape(m.source))
                if (context, m.source, m.comment) in seen:
                    faults.append((code, '%s is in the file twice' % where))
                seen.add((context, m.source, m.comment))
                if m.type not in ('unfinished', 'obsolete') and _open_forms(m, code):
                    faults.append((code, '%s has an empty form but is not unfinished' % where))
                key = m.comment if context == SENSES else m.source
                if m.type == 'vanished' and key in collected:
                    faults.append((code, '%s is marked vanished, yet the sources show it' % where))
    return faults


LCONVERT_PATHS = ('/usr/lib/qt6/bin/lconvert', '/usr/bin/lconvert')


def lconvert_faults(ts_dir, out_dir):
    """(code, fault) for each file Qt's lconvert does not write back byte for byte."""
    tool = next((p for p in LCONVERT_PATHS if os.path.exists(p)), None)
    if tool is None:
        return None
    import subprocess
    faults = []
    for code in CODES:
        path = ts_path(ts_dir, code)
        if not os.path.exists(path):
            continue
        again = os.path.join(out_dir, os.path.basename(path))
        done = subprocess.run([tool, '-i', path, '-o', again], capture_output=True)
        if done.returncode != 0:
            faults.append((code, 'lconvert refused the file: %s' % done.stderr.decode(errors='replace').strip()))
            continue
        with open(path, 'rb') as a, open(again, 'rb') as b:
            if a.read() != b.read():
                faults.append((code, 'lconvert writes the file back otherwise'))
    return faults


# ---------------------------------------------------------------------------------------------
# .ts -> row files


HEADER = ('// Generated by tools/i18n/ts_rows.py from ravoziv/core/translations/%s at build time.\n'
          '// Edit the .ts file, never this one.\n// clang-format off\n#include "core/TranslationRowPacking.h"\n')


def row_lines(rows, code):
    return ['{%s, "%s", %s},' % (c_string(en), code, c_string(tr)) for en, tr in rows]


def locale_rows(ts):
    """kind -> [(english, translation)] of one language, in file order."""
    spoken = [(m.source, m.translation) for m in ts.messages(SPOKEN) if m.compiled() and not m.numerus]
    spoken += plural_rows_of(ts, ts.messages(SPOKEN), SPOKEN)
    ui = [(m.source, m.translation) for m in ts.messages(UI) if m.compiled()]
    ui += [(m.comment or m.source, m.translation) for m in ts.messages(SENSES) if m.compiled()]
    menu = [(m.source, m.translation) for m in ts.messages(MENUS) if m.compiled()]
    ui += plural_rows(ts)
    return spoken, ui, menu


def plural_rows(ts):
    """The count rows of the language's numerus messages: "other" under the plural, each other
    category under "<plural>|plural:<category>", and the singular's own row from the "one" form
    (from the only form in a language without categories) where it has the singular's
    placeholders."""
    return plural_rows_of(ts, ts.messages(PLURALS), UI)


def plural_rows_of(ts, messages, own_context):
    rows = []
    cats = PLURAL_CATEGORIES.get(ts.code, ('one', 'other'))
    for m in messages:
        if not (m.compiled() and m.numerus):
            continue
        forms = dict(zip(cats, m.translation))
        for cat, form in zip(cats, m.translation):
            if not form:
                continue
            rows.append((m.source if cat == 'other' else m.source + PLURAL_MARKER + cat, form))
        singular = forms.get('one') if 'one' in cats else forms.get('other')
        # A singular with a message of its own keeps it ("%1 symbol" beside the Arabic one form
        # "رمز واحد" that says the count in words).
        own = ts.find(own_context, m.comment) if m.comment else None
        if m.comment and singular and not (own and own.compiled()) and \
                sorted(PLACEHOLDER.findall(m.comment)) == sorted(PLACEHOLDER.findall(singular)):
            rows.append((m.comment, singular))
    return rows


def fold_plurals(files, counts):
    """Each text with a count becomes one numerus message, as Linguist shows and edits it: its
    English plural the source, its singular the comment, a form per category of the language. A
    text of the interface goes to the Plurals context; a spoken line stays in Spoken, where the
    voice reads it, and is a count text in every language once one language gives it forms. The
    flat rows it replaces ("<plural>|plural:<category>" and the plain plural) leave their context;
    the singular's row leaves it when the "one" form says the same. A form with no row stays
    empty and the message unfinished, for the translator to fill. What the build generates is
    unchanged. Returns the messages made, per language."""
    spoken = [m.source.rsplit(PLURAL_MARKER, 1)[0] for ts in files.values() for m in ts.messages(SPOKEN)
              if PLURAL_MARKER in m.source]
    made = {}
    for code, ts in files.items():
        plurals = [m.source.rsplit(PLURAL_MARKER, 1)[0] for m in ts.messages(UI) if PLURAL_MARKER in m.source]
        plurals += list(counts)
        done = 0
        for plural in dict.fromkeys(spoken + [p for p in counts if ts.find(SPOKEN, p)]):
            done += fold_one(ts, code, SPOKEN, SPOKEN, plural, counts.get(plural, ''))
        for plural in dict.fromkeys(plurals):
            done += fold_one(ts, code, UI, PLURALS, plural, counts.get(plural, ''))
        made[code] = done
    return made


def fold_one(ts, code, flat, context, plural, singular):
    """One text's flat rows of `flat` into its numerus message of `context`; 1 when made."""
    cats = PLURAL_CATEGORIES.get(code, ('one', 'other'))
    if PLURAL_MARKER in plural or any(m.numerus and m.source == plural for m in ts.messages(context)):
        return 0
    parts = {cat: ts.find(flat, plural if cat == 'other' else plural + PLURAL_MARKER + cat) for cat in cats}
    parts = {cat: m for cat, m in parts.items() if m is None or not m.numerus}
    # A text the same for every count ("%1 %2 armed a protective stop") has no singular of its
    # own: its one row is the plural's.
    if singular == plural:
        singular = ''
    own = ts.find(flat, singular) if singular else None
    # A language whose "one" holds the single count 1 reads it from the singular's row.
    if 'one' in cats and not parts.get('one') and own and own.compiled() and \
            (code in SINGLE_COUNT and 'one' in SINGLE_COUNT[code]):
        parts['one'] = own
    taken = [m for m in parts.values() if m is not None]
    if not any(m.compiled() for m in taken):
        return 0
    forms = [parts[c].translation if parts.get(c) and parts[c].compiled() else '' for c in cats]
    states = {m.type for m in taken}
    type_ = 'unfinished' if '' in forms or 'unfinished' in states else \
        'vanished' if states == {'vanished'} else None
    for m in taken:
        if m is not own:
            drop(ts, flat, m)
    # The singular's row goes when the numerus message gives it back as it was.
    said = dict(zip(cats, forms)).get('one' if 'one' in cats else 'other')
    if own and own.compiled() and said == own.translation and \
            sorted(PLACEHOLDER.findall(singular)) == sorted(PLACEHOLDER.findall(said)):
        drop(ts, flat, own)
    msg = Message(plural, singular, forms, type_, True)
    ts.contexts.setdefault(context, []).append(msg)
    ts.index[(context, plural, singular)] = msg
    return 1


def drop(ts, context, msg):
    ts.contexts[context] = [m for m in ts.contexts[context] if m is not msg]
    ts.index.pop((context, msg.source, msg.comment), None)


def locale_source(ts):
    code = ts.code
    spoken, ui, menu = locale_rows(ts)
    ns = 'rows_%s' % code
    out = [HEADER % os.path.basename(ts_path('', code)).lstrip('/'), 'namespace quorvane {', 'namespace %s {' % ns]
    views = []
    for name, rows in (('kSpoken', spoken), ('kUi', ui), ('kMenu', menu)):
        if rows:
            out.append('constexpr TranslationRow %s[] = {' % name)
            out += row_lines(rows, code)
            out.append('};')
            # The rows above are read by the compiler alone; the program holds them packed.
            out.append('constexpr auto %sPacked = rowpacking::pack<rowpacking::textBytes(%s)>(%s);' % (name, name, name))
            views.append('rowpacking::view(%s::%sPacked)' % (ns, name))
        else:
            views.append('{}')
    out += ['} // namespace %s' % ns,
            'extern const PackedTranslationRowFile kTranslationRows_%s;' % code,
            'const PackedTranslationRowFile kTranslationRows_%s{"%s", %s};' % (code, code, ', '.join(views)),
            '} // namespace quorvane']
    return '\n'.join(out) + '\n'


def panels_source(files):
    out = ['// Generated by tools/i18n/ts_rows.py from the PanelTitles contexts of the es, zh and ko files.',
           '// Edit the .ts files, never this one.', '// clang-format off', '#include "core/TranslationTables.h"',
           'namespace quorvane {', 'namespace {']
    for s in PANEL_SETS:
        context = 'PanelTitles' + s
        order, cells = [], {}
        for code in PANEL_CODES:
            for m in files[code].messages(context):
                if m.source not in cells:
                    order.append(m.source)
                    cells[m.source] = {}
                if m.compiled():
                    cells[m.source][code] = m.translation
        out.append('constexpr PanelTitleRow kSet%s[] = {' % s)
        for en in order:
            row = [c_string(en)] + [c_string(cells[en][c]) if c in cells[en] else 'nullptr' for c in PANEL_CODES]
            out.append('{%s},' % ', '.join(row))
        if not order:
            out.append('{nullptr, nullptr, nullptr, nullptr},')
        out.append('};')
    sizes = ['std::span<const PanelTitleRow>(kSet%s%s)' % (s, '' if any(
        files[c].messages('PanelTitles' + s) for c in PANEL_CODES) else ', 0') for s in PANEL_SETS]
    out += ['} // namespace', 'extern const PanelTitleSets kPanelTitleRows;',
            'const PanelTitleSets kPanelTitleRows{%s};' % ', '.join(sizes), '} // namespace quorvane']
    return '\n'.join(out) + '\n'


def onboarding_source(files):
    out = ['// Generated by tools/i18n/ts_rows.py from the Onboarding contexts of the es, zh and ko files.',
           '// Edit the .ts files, never this one.', '// clang-format off', '#include "core/TranslationTables.h"',
           'namespace quorvane {', 'namespace {']
    for code in PANEL_CODES:
        rows = [(m.source, m.translation) for m in files[code].messages(ONBOARDING) if m.compiled()]
        out.append('constexpr TranslationPair k%s[] = {' % code.capitalize())
        out += ['{%s, %s},' % (c_string(en), c_string(tr)) for en, tr in rows] or ['{nullptr, nullptr},']
        out.append('};')
    out.append('} // namespace')
    for code in PANEL_CODES:
        out.append('extern const std::span<const TranslationPair> kOnboardingPairs_%s;' % code)
    for code in PANEL_CODES:
        has = any(m.compiled() for m in files[code].messages(ONBOARDING))
        out.append('const std::span<const TranslationPair> kOnboardingPairs_%s{k%s%s};' %
                   (code, code.capitalize(), '' if has else ', 0'))
    out.append('} // namespace quorvane')
    return '\n'.join(out) + '\n'


def index_source():
    objs = ['kTranslationRows_%s' % c for c in CODES]
    out = ['// Generated by tools/i18n/ts_rows.py: the row files the table builder scans, in order.',
           '#include "core/TranslationRowPacking.h"', 'namespace quorvane {']
    out += ['extern const PackedTranslationRowFile %s;' % o for o in objs]
    out += ['namespace {', 'constexpr const PackedTranslationRowFile* kRowFiles[] = {']
    out += ['    &%s,' % o for o in objs]
    out += ['};', '} // namespace',
            'std::span<const PackedTranslationRowFile* const> compiledTranslationRowFiles() { return kRowFiles; }',
            '} // namespace quorvane']
    return '\n'.join(out) + '\n'


def generated_names():
    return ['TranslationRows_%s.cpp' % c for c in CODES] + ['TranslationRows_panels.cpp',
                                                            'TranslationRows_onboarding.cpp',
                                                            'TranslationRowIndex.cpp']


def generate(files, out_dir, refusals):
    """Writes the row files; a message the checks refuse is named and left out."""
    checked = {}
    for code, ts in files.items():
        c = TsFile(code)
        for context, msgs in ts.contexts.items():
            kept = []
            for m in msgs:
                if m.compiled():
                    english = m.source
                    ok = refusals.check('%s %s' % (code, context), english, m.translation, code, context)
                    if not ok:
                        continue
                kept.append(m)
                c.index[(context, m.source, m.comment)] = m
            c.contexts[context] = kept
        checked[code] = c
    written = []
    for code in CODES:
        path = os.path.join(out_dir, 'TranslationRows_%s.cpp' % code)
        if write_if_changed(path, locale_source(checked[code])):
            written.append(path)
    for name, text in (('TranslationRows_panels.cpp', panels_source(checked)),
                       ('TranslationRows_onboarding.cpp', onboarding_source(checked)),
                       ('TranslationRowIndex.cpp', index_source())):
        if write_if_changed(os.path.join(out_dir, name), text):
            written.append(name)
    return written


# ---------------------------------------------------------------------------------------------
# Coverage


def row_keys(ts):
    """The texts a language's compiled rows answer, with the capitals the UI table adds."""
    keys = set()
    for context, msgs in ts.contexts.items():
        for m in msgs:
            if m.compiled() and not m.numerus:
                key = m.comment if context == SENSES and m.comment else m.source
                keys.add(key)
                if context in (UI, SENSES):
                    keys.add(key.upper())
    for key, _ in plural_rows(ts):
        keys.update((key, key.upper()))
    for key, _ in plural_rows_of(ts, ts.messages(SPOKEN), SPOKEN):
        keys.add(key)
    return keys


def coverage_gaps(files, found):
    """code -> collected texts without a row in that language, in the collector's order; a text
    with a count also names each form its language needs and lacks ("%1 lots|plural:two")."""
    gaps = {}
    counts = getattr(found, 'counts', {})
    for code, ts in files.items():
        keys = row_keys(ts)
        missing = [t for t in found.order if t not in keys]
        for plural in counts:
            missing += [plural + PLURAL_MARKER + cat for cat in NEEDED_FORMS.get(code, ())
                        if plural + PLURAL_MARKER + cat not in keys]
        if missing:
            gaps[code] = missing
    return gaps


def shown_rows(ts):
    """english -> the translation the language shows for it (UI, sense and menu rows, and the
    capitals the UI table derives from a row)."""
    spoken, ui, menu = locale_rows(ts)
    rows = {}
    for english, translation in ui + menu:
        rows.setdefault(english.upper(), translation.upper())
    rows.update(dict(ui + menu))
    return rows


def painted_faults(files, painted):
    """(path, line, text, code, translation) of each literal painted as it stands whose row says
    something else in that language: the trader there reads the English instead of the row."""
    tables = {code: shown_rows(ts) for code, ts in sorted(files.items())}
    faults = []
    for path, line, text in painted:
        for code, rows in tables.items():
            translation = rows.get(text)
            if translation is not None and translation != text:
                faults.append((path, line, text, code, translation))
                break
    return faults


# ---------------------------------------------------------------------------------------------
# The trading glossary


def read_glossary(path):
    """[(term, code, [words])] of the glossary file."""
    rows = []
    with open(path, encoding='utf-8') as fh:
        for line in fh:
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            term, code, words = line.split('\t')[:3]
            rows.append((term, code, [w for w in words.split('|') if w]))
    return rows


def term_pattern(term):
    """The term as a whole phrase in any case; a hyphen in it matches a hyphen or a blank
    ("stop-loss", "stop loss"), a blank only a blank ("as of", not the noun "as-of stamp")."""
    body = r'[- ]'.join(re.escape(w) for w in term.split('-'))
    return re.compile(r'(?<![\w-])' + body + r'(?![\w-])', re.I)


def glossary_faults(files, glossary):
    """(code, english, translation, word) of every compiled row whose English holds a glossary
    term and whose translation uses none of the language's forms of its word."""
    faults = []
    for term, code, words in glossary:
        if code not in files:
            continue
        pat = term_pattern(term)
        lowered = [w.lower() for w in words]
        for context, msgs in files[code].contexts.items():
            for m in msgs:
                if not m.compiled():
                    continue
                english = m.comment if context == SENSES and m.comment else m.source
                if not pat.search(english):
                    continue
                forms = m.translation if m.numerus else [m.translation]
                for form in forms:
                    if form and not any(w in form.lower() for w in lowered):
                        faults.append((code, english, form, '|'.join(words)))
    return faults


# ---------------------------------------------------------------------------------------------


def sense_words(root):
    """Sense key -> the word it is shown for, as the sources call trSense and setSensedText, and
    the keys of the hand-kept sense list of the old form (the key stands for its word there)."""
    words = dict(ct.scan_tree(root).sense_word)
    old = os.path.join(HERE, 'senses.tsv')
    if os.path.exists(old):
        with open(old, encoding='utf-8') as fh:
            for line in fh:
                if line.strip() and not line.startswith('#'):
                    words.setdefault(ct.unescape(line.split('\t')[0]), None)
    return words


def main(argv):
    root = os.path.normpath(os.path.join(HERE, '..', '..'))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--root', default=root)
    ap.add_argument('--ts-dir', help='folder of the .ts files (default: ravoziv/core/translations)')
    sub = ap.add_subparsers(dest='command', required=True)
    g = sub.add_parser('generate', help='.ts files -> row .cpp files')
    g.add_argument('--out', required=True)
    g.add_argument('--stamp', help='file touched after a run, for the build')
    a = sub.add_parser('absorb', help='old C++ row files -> .ts')
    a.add_argument('--from-rows', required=True)
    a.add_argument('--base', help='the same row files before the branch: only its new or changed rows are taken')
    t = sub.add_parser('add', help='translator lists -> .ts')
    t.add_argument('--tsv', nargs='+', required=True)
    t.add_argument('--kind', choices=('spoken', 'ui', 'menu'), help='the array every row of the lists goes to')
    sub.add_parser('plurals', help='flat count rows -> numerus messages')
    sub.add_parser('update', help='collector -> .ts (unfinished and vanished messages)')
    sub.add_parser('revive', help='a vanished message whose text the collector finds loses its mark')
    sub.add_parser('files', help='the .ts files as Qt\'s tools keep them: forms, marks, no twins, lconvert')
    sub.add_parser('coverage', help='every text the collector finds has a row in every language')
    sub.add_parser('painted', help='no text with a row is painted as it stands, past the lookup')
    c = sub.add_parser('check', help='every row holding a glossary term uses the glossary word')
    c.add_argument('--glossary', default=os.path.join(HERE, 'glossary.tsv'))
    args = ap.parse_args(argv)
    ts_dir = args.ts_dir or default_ts_dir(args.root)
    files = load_all(ts_dir)
    refusals = Refusals()

    if args.command == 'generate':
        written = generate(files, args.out, refusals)
        if args.stamp:
            with open(args.stamp, 'w', encoding='utf-8') as fh:
                fh.write('%d files written\n' % len(written))
        if refusals.count:
            print('ts_rows: %d messages refused' % refusals.count, file=sys.stderr)
            return 1
        return 0
    if args.command == 'coverage':
        gaps = coverage_gaps(files, ct.scan_tree(args.root))
        for code, missing in gaps.items():
            print('%s: %d texts without a row' % (code, len(missing)))
            for text in missing[:40]:
                print('    ' + ct.escape(text))
        return 1 if gaps else 0
    if args.command == 'painted':
        faults = painted_faults(files, ct.painted_literals(args.root))
        for path, line, text, code, translation in faults:
            print('%s:%d: "%s" is painted as it stands; %s shows it as "%s"' %
                  (path, line, ct.escape(text), code, ct.escape(translation)))
        print('%d texts painted past the lookup' % len(faults))
        return 1 if faults else 0
    if args.command == 'files':
        faults = file_faults(files, ct.scan_tree(args.root))
        import tempfile
        with tempfile.TemporaryDirectory() as out_dir:
            converted = lconvert_faults(ts_dir, out_dir)
        if converted is None:
            print('lconvert (qt6-l10n-tools) is not installed: the round trip was not tried')
        faults += converted or []
        for code, fault in faults:
            print('%s: %s' % (code, fault))
        print('%d faults in the .ts files' % len(faults))
        return 1 if faults else 0
    if args.command == 'check':
        faults = glossary_faults(files, read_glossary(args.glossary))
        for code, english, form, word in faults:
            print('%s: %r -> %r does not use %r' % (code, english, form, word))
        print('%d rows off the glossary' % len(faults))
        return 1 if faults else 0
    if args.command == 'absorb':
        n = absorb_rows(files, args.from_rows, refusals, sense_words(args.root), args.base)
        print('absorbed %d rows' % n)
    elif args.command == 'add':
        found = ct.scan_tree(args.root)
        n = add_tsv(files, args.tsv, refusals, found.kind, args.kind)
        # A row given to a text the sources show again: its message is live, not vanished.
        lifted = revive(files, found)
        print('added %d rows' % n + (', %d vanished marks lifted' % lifted if lifted else ''))
    elif args.command == 'plurals':
        made = fold_plurals(files, ct.scan_tree(args.root).counts)
        print(', '.join('%s %d' % (code, n) for code, n in sorted(made.items())) + ' numerus messages made')
    elif args.command == 'update':
        added, vanished = update(files, ct.scan_tree(args.root))
        print('%d unfinished messages added, %d marked vanished' % (added, vanished))
    elif args.command == 'revive':
        print('%d vanished marks lifted' % revive(files, ct.scan_tree(args.root)))
    save_all(ts_dir, files)
    if refusals.count:
        print('refused rows: %d' % refusals.count, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
