#!/usr/bin/env python3
"""Lists every English text the terminal shows, so each one can be given a row per locale.

Two sources: a scan of the C++ sources (the literal arguments of the translation calls, of the
widget and menu setters that the retranslation walks pick up, and the panel catalog's titles),
and, optionally, the files of a translation dump run (menu report, widget report, misses file)
for texts built at run time that no scan can see.

Output: one text per line, newline/tab/backslash escaped as \\n, \\t, \\\\ (the translators'
format). With --kinds, a second column names the array the text belongs in: menu, spoken, sense
or ui. Standard library only.
"""
import argparse
import os
import re
import sys

SOURCE_DIRS = ('ravoziv',)
# Tests and the self-test switches' fixtures are never shown to a trader.
SKIP_PARTS = ('/tests/', '/test/', '/testing/', '/bench/', '/fuzz/', '/app/switches/')

# Calls whose first argument is translated as it is shown.
TR_CALLS = ('tr_', 'trNumbered', 'trStatus', 'trProbe', 'trShown',
            # the chart's trend panel: its rows translate their labels as they are built
            'trendTr', 'trendHeader', 'trendRow', 'trendSide',
            # the gamma panel's glossary tips: kept English in their table, translated as shown
            'jargonText',
            # texts kept English in a table or constant and translated where they are shown
            'QT_TR_NOOP',
            # the ladder's stats box and column heads: their texts translate as they are painted
            'domStatsTr', 'domColumnTr',
            # the wires' empty-state notes and feed statuses, translated where painted
            'shownNote',
            # the chart presets menu: its status lines translate their pattern as they are shown
            'flashStatus',
            # the journal archive's sentences, shown translated beside their English for the log
            'archiveSaid',
            # a panel's kept text, looked up again in whichever language it is read
            'fromEnglish',
            )
# Widget, menu and dialog calls whose literal text the retranslation walks translate later.
UI_SETTERS = (
    'setText', 'setToolTip', 'setStatusTip', 'setWindowTitle', 'setPlaceholderText', 'setTitle',
    'addTab', 'insertTab', 'setTabText', 'addSection', 'setWhatsThis', 'setLabelText',
    'showToast', 'toast', 'flash', 'setStatus', 'showMessage', 'setHeading', 'setCaption',
)
UI_CONSTRUCTORS = ('QLabel', 'QPushButton', 'QCheckBox', 'QRadioButton', 'QToolButton', 'QGroupBox',
                   'QAction')
MENU_CALLS = ('addMenu', 'addAction', 'mbPlain', 'mbWaiting', 'mbSubMenu', 'addEnglishEntry', 'bringEntryToLife',
              'findEntry')
SPOKEN_CALLS = ('announceSessionMark', 'speakLine', 'speak', 'say', 'announce', 'sayLine')
# Speakers that take a line among other arguments: name -> the indexes of the arguments said (a
# narration's category and symbol, a hit's symbol are keys and data).
SPOKEN_LINE_CALLS = {'announceShipSpeak': (0,), 'announceShipWatch': (2,), 'announceHit': (1,),
                     'speakChatReply': (0,), 'm_onSpeak': (0,), 'observe': (2,)}
# A dialog's widget builders whose caption and tip the retranslation walk translates once the
# dialog is built (the settings dialog's check boxes, limits and buttons): name -> the indexes of
# the arguments shown (the object name before them is a key).
UI_BUILDER_CALLS = {'generalCheck': (2, 3), 'riskCheck': (2,), 'riskCap': (2,), 'voiceCheck': (2,),
                    'appearanceButton': (2,),
                    # a drop-down's fixed choice, kept English and written in each language it is shown
                    'addWordChoice': (1,),
                    # a bracketed button's caption, kept English and written in capitals in each language
                    'makeBracketButton': (0,)}
# Calls that paint a text straight onto a surface (QPainter and the canvas layer): a literal
# English argument there is a text the trader reads, so it belongs in the list (and in tr_).
PAINT_CALLS = ('drawText', 'drawString', 'drawCachedText', 'drawSimpleText', 'MakeFromString')

# Painters that look a caption up themselves: name -> the indexes of the arguments they look up.
# A literal handed to one is a text the trader reads in his language (unless the call passes its
# "already final" flag, when the literal is data painted as it is); legend keys are the first
# cells of the key list's pairs.
LOOKING_PAINTERS = {
    'legendFooter': (2,), 'sectionBanner': (4,), 'honestEmpty': (2,), 'statTile': (2,), 'kvRow': (2,),
    'panelHeader': (2, 3), 'securityHeader': (2,), 'drawLegend': (2,), 'fittedCaption': (3,),
    'paintCloseAndRails': (5,),
}
LEGEND_KEYS = {'legendFooter': 3, 'paintCloseAndRails': 6}

# Only the arguments of the calls above are read: strings passed to log lines, settings, object
# names, paths and queries never enter the list.

ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '\\': '\\', '"': '"', "'": "'", '?': '?', '0': '\0', 'a': '\a',
           'b': '\b', 'f': '\f', 'v': '\v'}


def decode_literal(body):
    """Decodes the inside of a C++ string literal (UTF-8 source) into text."""
    out = []
    i = 0
    raw = bytearray()

    def flush():
        if raw:
            out.append(raw.decode('utf-8', 'replace'))
            raw.clear()

    while i < len(body):
        c = body[i]
        if c != '\\':
            raw.extend(c.encode('utf-8'))
            i += 1
            continue
        n = body[i + 1] if i + 1 < len(body) else ''
        if n == 'x':
            m = re.match(r'[0-9a-fA-F]+', body[i + 2:])
            raw.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif n in 'uU':
            width = 4 if n == 'u' else 8
            flush()
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        elif n.isdigit() and n != '0' or (n == '0' and i + 2 < len(body) and body[i + 2].isdigit()):
            m = re.match(r'[0-7]{1,3}', body[i + 1:])
            raw.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            flush()
            out.append(ESCAPES.get(n, n))
            i += 2
    flush()
    return ''.join(out)


TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.S)


def _blank(m):
    t = m.group(0)
    if t.startswith('//'):
        return ' ' * len(t)
    if t.startswith('/*'):
        return re.sub(r'[^\n]', ' ', t)
    return t


def strip_comments(src):
    """Blanks comments and keeps string and character literals (positions kept)."""
    return TOKENS.sub(_blank, src)


LITERAL = re.compile(r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
WRAPPERS = re.compile(r'\b(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromUtf8|QString::fromLatin1|'
                      r'QStringView|QString|QByteArrayLiteral|u8|QT_TR_NOOP)\s*\(')


BRACKETS = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|[()\[\]{}]')


def matching_paren(src, open_at):
    """Index of the bracket closing the one at open_at, skipping literals; -1 when unclosed."""
    depth = 0
    for m in BRACKETS.finditer(src, open_at):
        c = m.group(0)
        if len(c) != 1:
            continue
        if c in '([{':
            depth += 1
        else:
            depth -= 1
            if depth == 0:
                return m.start()
    return -1


SPLIT_TOKENS = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|[()\[\]{},]')


def split_args(text):
    """Top-level comma split of an argument list."""
    parts, depth, start = [], 0, 0
    for m in SPLIT_TOKENS.finditer(text):
        c = m.group(0)
        if len(c) != 1:
            continue
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        elif depth == 0:
            parts.append(text[start:m.start()])
            start = m.end()
    parts.append(text[start:])
    return [p.strip() for p in parts]


def literal_value(expr):
    """The text of an expression that is only a (wrapped, concatenated) string literal, else None."""
    e = expr.strip()
    while True:
        m = WRAPPERS.match(e)
        if not m:
            break
        close = matching_paren(e, m.end() - 1)
        if close != len(e) - 1:
            return None
        e = e[m.end():close].strip()
    pos = 0
    pieces = []
    while pos < len(e):
        m = LITERAL.match(e, pos)
        if not m:
            return None
        pieces.append(decode_literal(m.group(1)))
        pos = m.end()
        while pos < len(e) and e[pos].isspace():
            pos += 1
    return ''.join(pieces) if pieces else None


def all_literals_exprs(expr):
    """Each pair's first literal in a brace list of {"english", "translation"} pairs."""
    out = []
    i = 0
    while True:
        j = expr.find('{', i)
        if j < 0:
            return out
        k = matching_paren(expr, j)
        cells = split_args(expr[j + 1:k])
        if cells:
            out.append(cells[0])
        i = k + 1


def all_literals(expr):
    return [decode_literal(m.group(1)) for m in LITERAL.finditer(expr)]


CONST_DEF = re.compile(
    r'\b(?:static\s+)?(?:inline\s+)?(?:constexpr|const)\s+(?:char\s+const\s*\*|const\s+char\s*\*|char\s*\*|'
    r'auto|QString|QLatin1String|QStringView|std::string_view|const\s+char|char)\s*(?:const\s+)?\*?\s*'
    r'(k[A-Z]\w*|[a-z]\w*Text|[a-z]\w*Tip)\s*(\[\s*\w*\s*\])*\s*(=|\{|\()')


def constants_of(src):
    """Named constants with literal values: name -> list of texts (an array gives several)."""
    consts = {}
    for m in CONST_DEF.finditer(src):
        name = m.group(1)
        start = m.end() - 1
        if m.group(3) == '=':
            end = src.find(';', start)
            body = src[start + 1:end]
        else:
            close = matching_paren(src, start)
            body = src[start + 1:close]
        if m.group(2) or body.lstrip().startswith('{'):
            vals = all_literals(body)
        else:
            v = literal_value(body)
            vals = [v] if v is not None else []
        if vals:
            consts.setdefault(name, []).extend(vals)
    return consts


def argument_texts(arg, consts):
    v = literal_value(arg)
    if v is not None:
        return [v]
    m = re.fullmatch(r'(?:QString::fromUtf8\(\s*|QString::fromLatin1\(\s*|QLatin1String\(\s*)?'
                     r'([A-Za-z_]\w*)(?:\s*\[[^\]]*\])?(?:\.\w+)?\s*\)?', arg.strip())
    if m and m.group(1) in consts:
        return consts[m.group(1)]
    # A choice between two literals (cond ? "a" : "b").
    if '?' in arg and ':' in arg:
        lits = all_literals(arg)
        if lits and re.fullmatch(r'[^"]*\?\s*(?:\w+\()?\s*"(?:[^"\\]|\\.)*"\s*\)?\s*:\s*(?:\w+\()?\s*"(?:[^"\\]|\\.)*"'
                                 r'\s*\)?\s*', arg, re.S):
            return lits
    return []


def calls(src, names):
    """Calls of any of the names, free, qualified or as members; yields name, offset, arguments."""
    names = [n for n in names if n in src]
    if not names:
        return
    pat = re.compile(r'\b(' + '|'.join(map(re.escape, names)) + r')\s*\(')
    for m in pat.finditer(src):
        if m.start() > 0 and src[m.start() - 1] in '_$':
            continue
        open_at = m.end() - 1
        close = matching_paren(src, open_at)
        if close < 0:
            continue
        yield m.group(1), m.start(), split_args(src[open_at + 1:close])


def new_calls(src, names):
    names = [n for n in names if n in src]
    if not names:
        return
    pat = re.compile(r'\bnew\s+(' + '|'.join(names) + r')\s*\(|\b(' + '|'.join(names) + r')\s+\w+\s*\(')
    for m in pat.finditer(src):
        open_at = m.end() - 1
        close = matching_paren(src, open_at)
        if close > 0:
            yield m.group(1) or m.group(2), split_args(src[open_at + 1:close])


def has_letters(text):
    return any(ch.isalpha() for ch in text)


DATA_LOOK = re.compile(r'^(?:[a-z][\w.-]*/[\w./-]*|[\w.-]+\.(?:db|json|tsv|csv|png|wav|mp3|mp4|ini|txt|log|sqlite|'
                       r'html|svg|ttf|qml|xml)|https?://\S*|[a-z][a-z0-9]*[A-Z]\w*|[a-z_]+_[a-z_]+|#[0-9a-fA-F]{3,8}|'
                       r'[A-Z_]{2,}_[A-Z_]+|QUORVANE\w*|[A-Z]{3}/[A-Z]{3}|[a-z0-9]+(?:-[a-z0-9]+)+)$')


# A statement, not a heading such as "DELETE CONNECTION" or "SELECT ALL".
SQL_LOOK = re.compile(r'^(?:SELECT\b.*\bFROM\b|INSERT\s+(?:OR\s+\w+\s+)?INTO\b|UPDATE\s+\w+\s+SET\b|DELETE\s+FROM\b|'
                      r'CREATE\s+(?:TEMP\s+|UNIQUE\s+)?(?:TABLE|INDEX|VIEW|TRIGGER)\b|ATTACH\s+DATABASE\b)', re.S)


def is_data(text):
    """A text that is a key, a file name, a path, a colour or an identifier, never shown as words."""
    t = text.strip()
    if not t or not has_letters(t):
        return True
    if DATA_LOOK.match(t):
        return True
    if t.startswith(('<!', 'PRAGMA ')) or SQL_LOOK.match(t):
        return True
    if re.fullmatch(r'[\w-]+:\s*[^ ]+;.*', t):  # style sheet
        return True
    return False


STATUS_ASSIGN = re.compile(r'(?<![\w.>])(?:m_)?status(?:Text)?\s*=\s*([^;=][^;]*);')
PRINTF_SPEC = re.compile(r'%[-+ #0]*[0-9.*]*(?:l|ll|h|z)?[sdifgGeExXcuop]')


def is_paint_data(text):
    """A painted literal that is data rather than words: a single letter or a short code with one
    letter (a unit, a key like "z" or "|z|"), a number with its unit ("24h", "30D", "-10%"), a
    format string, Greek signs, the product's own name."""
    t = text.strip()
    if sum(ch.isalpha() for ch in t) <= 1:
        return True
    if PRINTF_SPEC.search(t.replace('%%', '')):
        return True
    if re.fullmatch(r'[-+$]?[0-9][0-9.,]*\s*[A-Za-z]{1,2}%?', t) or re.fullmatch(r'[-+]?[0-9.]+%', t):
        return True
    # Greek-letter signs ("-γ · +γ") and a word mark spelled out in spaced capitals.
    if all(not ch.isalpha() or '\u0370' <= ch <= '\u03ff' for ch in t):
        return True
    if re.fullmatch(r'(?:[A-Z] )+[A-Z]', t):
        return True
    return t.startswith('QUORVANE')


class Found:
    def __init__(self):
        self.kind = {}
        self.order = []
        self.sense_word = {}  # sense key -> the word it is shown for
        self.counts = {}  # English plural of a text with a count -> its English singular

    def add_sense(self, word, key):
        self.add(key, 'sense')
        if word and key and not is_data(key):
            self.sense_word.setdefault(key, word)

    def add_count(self, one, other):
        if one and other and not is_data(other):
            self.counts.setdefault(other, one)

    def add(self, text, kind):
        if text is None or is_data(text):
            return
        if text not in self.kind:
            self.order.append(text)
            self.kind[text] = kind
        elif kind == 'sense' or (kind in ('menu', 'spoken') and self.kind[text] == 'ui'):
            self.kind[text] = kind


def is_mnemonic_text(text):
    stripped = text.replace('&&', '')
    return bool(re.search(r'&[^\s&;]', stripped)) and not re.search(r'&(?:nbsp|amp|lt|gt|mdash|ndash|#\d+);',
                                                                    stripped)


def catalog_texts(src, found):
    """The panel catalog: title, menu text, category and heading of each row (nulls derived)."""
    m = re.search(r'kCatalogRows\[\]\s*=\s*\{', src)
    if not m:
        return
    close = matching_paren(src, m.end() - 1)
    body = src[m.end():close]
    i = 0
    while True:
        j = body.find('{', i)
        if j < 0:
            break
        k = matching_paren(body, j)
        cells = split_args(body[j + 1:k])
        i = k + 1
        if len(cells) < 6:
            continue
        title = literal_value(cells[1])
        menu = literal_value(cells[2])
        category = literal_value(cells[3])
        heading = literal_value(cells[5])
        if title:
            found.add(title, 'ui')
            # A heading left null is the title in capitals, which the upper-case variant answers.
            if heading:
                found.add(heading, 'ui')
            found.add(menu if menu else '&' + title, 'menu')
        if category:
            found.add(category, 'ui')


# Row types of the menu and panel tables: which cells are entry texts (menu) and which are shown
# otherwise (tips, dock titles: ui).
ROW_TABLES = {'MenuEntry': ((0,), (5, 6)), 'SubMenu': ((0,), ()), 'SlotPanelRow': ((), (3,))}
MENU_ARRAYS = ('kTopLevel',)


def table_rows(src, type_name):
    if type_name not in src:
        return
    for m in re.finditer(r'\b' + type_name + r'\s+\w+\s*\[\s*\w*\s*\]\s*=\s*\{', src):
        close = matching_paren(src, m.end() - 1)
        body = src[m.end():close]
        i = 0
        while True:
            j = body.find('{', i)
            if j < 0:
                break
            k = matching_paren(body, j)
            yield split_args(body[j + 1:k])
            i = k + 1


def menu_tables(code, found, consts):
    for type_name, (menu_cells, tip_cells) in ROW_TABLES.items():
        for cells in table_rows(code, type_name):
            for idx, kind in [(c, 'menu') for c in menu_cells] + [(c, 'ui') for c in tip_cells]:
                if idx < len(cells):
                    found.add(literal_value(cells[idx]), kind)
    for name in MENU_ARRAYS:
        for m in re.finditer(r'\b' + name + r'\s*\[\s*\]\s*=\s*\{', code):
            close = matching_paren(code, m.end() - 1)
            for t in all_literals(code[m.end():close]):
                found.add(t, 'menu')


# The command palette's tables: title and category cells. A title shows as its whole row when
# it has one; else the palette puts "Prefix: rest" together from the prefix and the rest (or
# "Toggle %1" and the name), and a trailing " (…)" stays as it is: such a title needs its
# whole row, the others need their parts.
PALETTE_TABLES = {'ActionCommandRow': (1, 2), 'PanelCommandRow': (1, 2)}


def palette_title_texts(title):
    colon = title.find(': ')
    if colon <= 0:
        return [title]
    prefix, rest = title[:colon], title[colon + 2:]
    paren = rest.rfind(' (')
    if rest.endswith(')') and paren > 0:
        return [title]
    if rest.startswith('Toggle '):
        return [prefix, 'Toggle %1', rest[7:]]
    return [prefix, rest]


def palette_tables(code, found):
    for type_name, (title_cell, category_cell) in PALETTE_TABLES.items():
        rows = list(table_rows(code, type_name))
        if not rows and type_name + '&' not in code and 'using Row = ' + type_name in code:
            rows = list(table_rows(code, 'Row'))
        for cells in rows:
            if len(cells) <= max(title_cell, category_cell):
                continue
            title = literal_value(cells[title_cell])
            if title:
                for t in palette_title_texts(title):
                    found.add(t, 'ui')
            found.add(literal_value(cells[category_cell]), 'ui')


# Record tables read and translated in other files: type, the cells that are shown.
# A menu entry's "&" is doubled so the menu shows it rather than take it for an access letter.
SHOWN_TABLES = {
    'WorkspacePresetDef': ((1, 'menu entry'), (3, 'text')),  # the desk in the Workspace menu, its tip
}


def shown_tables(code, found):
    for type_name, cells_shown in SHOWN_TABLES.items():
        for cells in table_rows(code, type_name):
            for cell, role in cells_shown:
                text = literal_value(cells[cell]) if cell < len(cells) else None
                if text and role == 'menu entry':
                    text = text.replace('&', '&&')
                found.add(text, 'ui')


# Tables of the voice whose lines are spoken where another file reads them: file, record type,
# the cell that is said. The speaker looks each line up as a spoken line.
SPOKEN_TABLES = (
    ('voice/VoiceLines.cpp', 'Row', 1),                    # the day arc and the milestones
    ('voice/narration/ShipWatch_Structure.cpp', 'Moment', 3),  # the moments of the trading day
    ('voice/SquawkVocabulary.cpp', 'SpokenSymbolName', 1),   # the words a desk says for a root
)


def spoken_tables(path, code, found):
    where = path.replace(os.sep, '/')
    for suffix, type_name, cell in SPOKEN_TABLES:
        if where.endswith('/' + suffix):
            for cells in table_rows(code, type_name):
                if cell < len(cells):
                    found.add(literal_value(cells[cell]), 'spoken')


STRUCT_DEF = re.compile(r'\bstruct\s+(\w+)\s*\{')
MEMBER_ARG = re.compile(r'^(?:(?:QLatin1String|QLatin1StringView|QString::fromUtf8|QString::fromLatin1|QString)\s*\(\s*)*'
                        r'[\w:]+(?:\(\))?(?:\[[^\]]*\])?(?:\.|->)(\w+)\s*\)*$')


def struct_fields(src):
    """struct name -> its data members in order (brace-initialised rows name them by place)."""
    out = {}
    for m in STRUCT_DEF.finditer(src):
        close = matching_paren(src, m.end() - 1)
        if close < 0:
            continue
        fields = []
        for decl in split_statements(src[m.end():close]):
            d = re.sub(r'\s*=.*$', '', decl, flags=re.S).strip()
            if not d or '(' in d or d.startswith(('using ', 'static ', 'friend ', 'enum ', 'struct ', 'public', 'private')):
                continue
            for name in d.split(','):
                nm = re.search(r'(\w+)\s*(?:\[[^\]]*\])?\s*$', name)
                if nm:
                    fields.append(nm.group(1))
        out[m.group(1)] = fields
    return out


def split_statements(body):
    parts, depth, start = [], 0, 0
    for m in re.finditer(r'"(?:[^"\\\n]|\\.)*"|[{}();]', body):
        c = m.group(0)
        if c in '{(':
            depth += 1
        elif c in '})':
            depth -= 1
        elif c == ';' and depth == 0:
            parts.append(body[start:m.start()])
            start = m.end()
    return parts


def array_tables(src, type_name):
    """Rows of `Type name[] = {...}` and `std::array<Type, N> name = {{...}}` tables."""
    yield from table_rows(src, type_name)
    for m in re.finditer(r'std::array\s*<\s*' + type_name + r'\s*,[^>]*>\s*\w+\s*=\s*\{\s*\{', src):
        close = matching_paren(src, m.end() - 1)
        body = src[m.end():close]
        i = 0
        while True:
            j = body.find('{', i)
            if j < 0:
                break
            k = matching_paren(body, j)
            yield split_args(body[j + 1:k])
            i = k + 1


def member_tables(code, found, arg_lists):
    """A table of records whose text member a translation call reads (tr_(row.sub)): the
    member's column of every table of that record type in the file is shown."""
    members = set()
    for kind, args in arg_lists:
        m = MEMBER_ARG.match(args[0].strip()) if args and args[0] else None
        if m:
            members.add((m.group(1), kind))
    if not members:
        return
    for type_name, fields in struct_fields(code).items():
        for member, kind in members:
            if member not in fields:
                continue
            col = fields.index(member)
            for cells in array_tables(code, type_name):
                if col < len(cells):
                    found.add(literal_value(cells[col]), kind)


def sensed_words(code, name):
    """The literal words a variable is compared with just before it is sensed."""
    return [decode_literal(m.group(1)) for m in
            re.finditer(r'\b' + re.escape(name) + r'\s*==\s*(?:QLatin1String|QStringLiteral)\(\s*"([^"]*)"', code)]


SPOKEN_DIRS = ('/ravoziv/voice/',)


class SpokenFound:
    """Texts of the voice layer are spoken lines unless they are menu texts or senses."""

    def __init__(self, found):
        self.found = found

    def add(self, text, kind):
        self.found.add(text, 'spoken' if kind == 'ui' else kind)

    def add_sense(self, word, key):
        self.found.add_sense(word, key)

    def add_count(self, one, other):
        self.found.add_count(one, other)


def scan_source(path, code, found, consts):
    if any(d in path.replace(os.sep, '/') for d in SPOKEN_DIRS):
        found = SpokenFound(found)
    menu_tables(code, found, consts)
    palette_tables(code, found)
    spoken_tables(path, code, found)
    shown_tables(code, found)
    translated = []
    for name, _, args in calls(code, TR_CALLS):
        if args and args[0]:
            translated.append(('ui', args))
            for t in argument_texts(args[0], consts):
                found.add(t, 'ui')
    # A text with a count: its singular and its plural are both shown, and the plural keys
    # the forms of the count's other categories.
    for name, _, args in calls(code, ('trCount', 'trCountArg', 'trCountDecimal', 'archiveSaidCount')):
        pair = [argument_texts(a, consts) for a in args[:2]]
        for texts in pair:
            for t in texts:
                found.add(t, 'ui')
        if len(pair) == 2 and len(pair[0]) == 1 and len(pair[1]) == 1:
            found.add_count(pair[0][0], pair[1][0])
    for name, _, args in calls(code, ('trSense', 'setSensedText')):
        first = 1 if name == 'setSensedText' else 0
        if len(args) >= first + 2:
            words = argument_texts(args[first], consts)
            for t in words:
                found.add(t, 'ui')
            for t in argument_texts(args[first + 1], consts):
                found.add_sense(words[0] if len(words) == 1 else None, t)
            # A key built from the word ("NET" + " P&L") names one sense per word it is built from.
            m = re.fullmatch(r'(\w+)\s*\+\s*(.+)', args[first + 1])
            suffix = literal_value(m.group(2)) if m else None
            if suffix:
                for word in sensed_words(code, m.group(1)):
                    found.add_sense(word, word + suffix)
    for name, _, args in calls(code, UI_SETTERS):
        for a in args[:2]:
            for t in argument_texts(a, consts):
                found.add(t, 'menu' if is_mnemonic_text(t) else 'ui')
    for name, _, args in calls(code, MENU_CALLS):
        for a in args[:3]:
            for t in argument_texts(a, consts):
                found.add(t, 'menu')
    for name, _, args in calls(code, SPOKEN_CALLS):
        for a in args[:2]:
            for t in argument_texts(a, consts):
                found.add(t, 'spoken')
    for name, _, args in calls(code, tuple(SPOKEN_LINE_CALLS)):
        for index in SPOKEN_LINE_CALLS[name]:
            if index < len(args):
                for t in argument_texts(args[index], consts):
                    found.add(t, 'spoken')
    for name, _, args in calls(code, tuple(UI_BUILDER_CALLS)):
        for index in UI_BUILDER_CALLS[name]:
            if index < len(args):
                for t in argument_texts(args[index], consts):
                    found.add(t, 'ui')
                # A record's member handed over (addWordChoice(box, row.label)) shows that column.
                translated.append(('ui', args[index:]))
    # A view's column heads, kept English and written in each language they are shown in.
    for _, _, args in calls(code, ('setWordHeaders',)):
        if len(args) > 1:
            for t in all_literals(args[1]):
                found.add(t, 'ui')
    member_tables(code, found, translated)
    for name, args in new_calls(code, UI_CONSTRUCTORS):
        if args:
            for t in argument_texts(args[0], consts):
                found.add(t, 'menu' if name == 'QAction' or is_mnemonic_text(t) else 'ui')
    # A panel's status word is set as English and translated where the header paints it.
    for m in STATUS_ASSIGN.finditer(code):
        for t in argument_texts(m.group(1), {}):
            if not is_paint_data(t):
                found.add(t, 'ui')
    for name, _, args in calls(code, PAINT_CALLS):
        for a in args:
            v = literal_value(a)
            if v is not None and not is_paint_data(v):
                found.add(v, 'ui')
    for name, _, args in calls(code, tuple(LOOKING_PAINTERS)):
        if args and args[-1].strip() == 'true':
            continue
        for index in LOOKING_PAINTERS[name]:
            if index < len(args):
                for t in argument_texts(args[index], consts):
                    if not is_paint_data(t):
                        found.add(t, 'ui')
        if name in LEGEND_KEYS and LEGEND_KEYS[name] < len(args):
            keys = args[LEGEND_KEYS[name]].strip()
            if keys.startswith('{') and matching_paren(keys, 0) == len(keys) - 1:
                keys = keys[1:-1]
            for cell in all_literals_exprs(keys):
                v = literal_value(cell)
                if v is not None and not is_paint_data(v):
                    found.add(v, 'ui')
    record_labels(code, found, consts)
    if path.endswith('CatalogEntries.cpp'):
        catalog_texts(code, found)


# A header field or a legend key kept in a list before it is handed to the painter that looks it
# up: a braced record whose first cell is the English label and whose third (a field) or second
# (a key) is its colour. A field told its label is final (a fourth cell `true`) is data.
RECORD_COLOUR = re.compile(r'QColor\b|^k[A-Z]\w*$|colou?r|Colou?r|rgba|^0x[0-9a-fA-F]+$|::k[A-Z]\w*$')
RECORD_OPEN = re.compile(r'\{\s*(?=QStringLiteral\s*\(|QLatin1String\s*\(|u?")')


def record_labels(code, found, consts):
    if 'HeaderField' not in code and 'LegendKey' not in code:
        return
    for m in RECORD_OPEN.finditer(code):
        close = matching_paren(code, m.start())
        if close < 0:
            continue
        cells = split_args(code[m.start() + 1:close])
        if not 2 <= len(cells) <= 4:
            continue
        colour = cells[2] if len(cells) >= 3 else cells[1]
        if not RECORD_COLOUR.search(colour.strip()):
            continue
        if len(cells) == 4 and cells[3].strip() == 'true':
            continue
        for t in argument_texts(cells[0], consts):
            if not is_paint_data(t):
                found.add(t, 'ui')


def source_files(root):
    for top in SOURCE_DIRS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            rel = '/' + os.path.relpath(dirpath, root).replace(os.sep, '/') + '/'
            if any(part in rel for part in SKIP_PARTS):
                continue
            for f in sorted(filenames):
                if f.endswith(('.cpp', '.h')) and not f.startswith('TranslationRows_'):
                    yield os.path.join(dirpath, f)


def scan_tree(root, found=None):
    found = found or Found()
    files = list(source_files(root))
    texts = {}
    # Constants are resolved within their file and, for headers, across the tree.
    header_consts = {}
    for path in files:
        with open(path, encoding='utf-8', errors='replace') as fh:
            texts[path] = fh.read()
        texts[path] = strip_comments(texts[path])
        if path.endswith('.h'):
            for k, v in constants_of(texts[path]).items():
                header_consts.setdefault(k, v)
    for path in files:
        consts = dict(header_consts)
        consts.update(constants_of(texts[path]))
        scan_source(path, texts[path], found, consts)
    return found


# ---------------------------------------------------------------------------------------------
# Texts painted as they stand
#
# A text a painter draws exactly as given never meets the lookup, so a row for it is never shown:
# the trader reads the English however the language is set. These are the places where such a
# text sits in the source itself: an argument of a painting call, a key or the note of a legend
# footer or the text of a section banner told that its texts are final, the value of a header
# field (its label is translated by the header, its value is not). Texts built elsewhere and handed over in a variable (a table of
# column heads, a status kept in a member) are out of reach here; the painted-text report of a
# panel shot finds those.

# Calls that look their texts up beside the plain translation calls: sensed words, counted
# texts, date formats.
LOOKUP_CALLS = ('trSense', 'trCount', 'trCountArg', 'trCountDecimal', 'archiveSaidCount', 'uiDate', 'uiDateTime',
                'statusTranslation')
BUILT_LITERAL = re.compile(r'\bQStringLiteral\s*\(\s*((?:(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"\s*)+)\)')


# Calls a shown literal may sit in and still be shown: composing it into the painted text.
COMPOSING_CALLS = ('arg', 'replace')


def enclosing_calls(expr, offset):
    """The names of the calls whose brackets hold the offset, innermost first ('' for a bare
    grouping bracket)."""
    names = []
    depth_opens = []
    for m in SPLIT_TOKENS.finditer(expr, 0, offset):
        c = m.group(0)
        if c == '(':
            before = re.search(r'([A-Za-z_]\w*)\s*$', expr[:m.start()])
            depth_opens.append(before.group(1) if before else '')
        elif c == ')' and depth_opens:
            depth_opens.pop()
    names = list(reversed(depth_opens))
    return names


def shown_as_they_stand(expr):
    """The texts of the QStringLiteral()s an expression shows without a lookup: each one in
    either branch of a choice ("absorbing ? tr_(..) : QStringLiteral(..)") or composed into the
    text (".arg(QStringLiteral(..))"), never one handed to another call, which may translate it."""
    out = []
    for m in BUILT_LITERAL.finditer(expr):
        if any(name not in COMPOSING_CALLS and name != '' for name in enclosing_calls(expr, m.start())):
            continue
        text = ''.join(all_literals(m.group(1)))
        if not is_data(text) and not is_paint_data(text):
            out.append(text)
    return out


def painted_as_they_stand(path, code):
    """(line, text) of every English literal the file paints as it stands."""
    found = []

    def keep(offset, exprs):
        line = code.count('\n', 0, offset) + 1
        for e in exprs:
            found.extend((line, t) for t in shown_as_they_stand(e))

    for name, start, args in calls(code, PAINT_CALLS):
        keep(start, args)
    for name, start, args in calls(code, ('legendFooter',)):
        if len(args) >= 5 and args[4].strip() == 'true':
            inner = args[3].strip()
            keep(start, [args[2]] + (split_args(inner[1:-1]) if inner.startswith('{') else [inner]))
    for name, start, args in calls(code, ('sectionBanner',)):
        if len(args) >= 7 and args[6].strip() == 'true':
            keep(start, [args[4]])
    for m in re.finditer(r'\bHeaderField\s*\{', code):
        close = matching_paren(code, m.end() - 1)
        cells = split_args(code[m.end():close]) if close > 0 else []
        if len(cells) >= 2:
            keep(m.start(), [cells[1]])
    return found


def painted_literals(root):
    """(path relative to root, line, text) of every English literal painted as it stands."""
    out = []
    for path in source_files(root):
        with open(path, encoding='utf-8', errors='replace') as fh:
            code = strip_comments(fh.read())
        rel = os.path.relpath(path, root).replace(os.sep, '/')
        out.extend((rel, line, text) for line, text in painted_as_they_stand(path, code))
    return out


def unescape(line):
    out, i = [], 0
    while i < len(line):
        if line[i] == '\\' and i + 1 < len(line):
            out.append({'n': '\n', 't': '\t', '\\': '\\'}.get(line[i + 1], line[i + 1]))
            i += 2
        else:
            out.append(line[i])
            i += 1
    return ''.join(out)


def escape(text):
    return text.replace('\\', '\\\\').replace('\n', '\\n').replace('\t', '\\t')


def read_run_file(path, found):
    """A menu report, widget report or misses file of a translation dump run."""
    with open(path, encoding='utf-8', errors='replace') as fh:
        lines = fh.read().split('\n')
    head = lines[0] if lines else ''
    if head.startswith('# Quorvane desktop') and 'widget chrome' in head:
        for line in lines[1:]:
            if line.startswith('#') or '\t' not in line:
                continue
            shown, _kind, status = (line.split('\t') + ['', ''])[:3]
            # Only texts still shown in English are English; a translated one is not ours to add.
            if status != 'ok':
                found.add(shown, 'ui')
    elif head.startswith('# Quorvane desktop'):
        for line in lines[1:]:
            if line.startswith('#') or '\t' not in line:
                continue
            cells = line.split('\t')
            english = cells[0]
            tooltip = len(cells) > 3 and cells[3].endswith(' [tooltip]')
            if len(cells) > 2 and cells[2] == 'POISONED-KEY':
                continue
            found.add(english, 'ui' if tooltip else 'menu')
    else:
        for line in lines:
            if line:
                found.add(unescape(line), 'ui')


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--root', default=os.path.normpath(os.path.join(os.path.dirname(__file__), '..', '..')))
    ap.add_argument('--run', nargs='*', default=[], help='menu report, widget report or misses file of a dump run')
    ap.add_argument('--not-in', nargs='*', default=[], help='lists whose texts are left out of the output')
    ap.add_argument('--kinds', action='store_true', help='write the array kind as a second column')
    ap.add_argument('--counts', help='also write the texts with a count here: plural TAB singular')
    ap.add_argument('-o', '--output', default='-')
    args = ap.parse_args(argv)

    found = scan_tree(args.root)
    for path in args.run:
        read_run_file(path, found)
    known = set()
    for path in args.not_in:
        with open(path, encoding='utf-8') as fh:
            known.update(unescape(l.rstrip('\n').split('\t')[0]) for l in fh if l.strip())
    # A text in capitals stays in the list even when its mixed-case form is known: only some
    # tables answer capitals through an upper-case variant (not the menu rows, not a row kept in
    # English), so whether one does is the lookup's to say, not the list's.
    out = sys.stdout if args.output == '-' else open(args.output, 'w', encoding='utf-8')
    for text in found.order:
        if text in known:
            continue
        out.write(escape(text) + ('\t' + found.kind[text] if args.kinds else '') + '\n')
    if out is not sys.stdout:
        out.close()
    if args.counts:
        with open(args.counts, 'w', encoding='utf-8') as fh:
            for other, one in found.counts.items():
                fh.write('%s\t%s\n' % (escape(other), escape(one)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
